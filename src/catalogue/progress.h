#pragma once

#include "catalogue/errors.h"

#include <QtGlobal>

#include <functional>

// Thrown by a progress callback to stop the work that reports to it: the work unwinds as on an
// error, leaving what it made incomplete, and whoever asked for the stop catches it.
class WorkStopped : public Error
{
public:
    WorkStopped() : Error(QStringLiteral("stopped")) {}
};

// How a long piece of core work reports its progress: the total is announced (again whenever
// it changes), then steps up to it.
struct ProgressReport
{
    std::function<void(qint64 total)> total;
    std::function<void(qint64 step)> step;
    // Called now and then during work that has no steps to show, so a window stays alive.
    std::function<void()> pulse;
    // Work that writes a file tells how many bytes of it are written so far.
    std::function<void(qint64 bytes)> written;

    void setTotal(qint64 value) const
    {
        if (total)
            total(value);
    }
    void advance(qint64 value) const
    {
        if (step)
            step(value);
    }
    void beat() const
    {
        if (pulse)
            pulse();
    }
    void wrote(qint64 bytes) const
    {
        if (written)
            written(bytes);
    }
};
