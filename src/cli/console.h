#pragma once

#include "catalogue/progress.h"

#include <QByteArray>
#include <QString>

// Standard output for results, standard error for messages, both in UTF-8.
class Console
{
public:
    void print(const QString &line);
    // A line whose bytes are given as they are to be written (a file name that is no UTF-8).
    void printBytes(const QByteArray &line);
    // "sumvane-cli: " + message, on standard error.
    void complain(const QString &message);
    // Writes out what is left of the results; false when any of them could not be written
    // (a full disk, a closed output).
    bool finish();
};

// Shows how far a long piece of work has come, on standard error and only when that is a
// terminal, so that scripts and pipes never see it. The line is cleared when the work ends.
class TerminalProgress
{
public:
    explicit TerminalProgress(const QString &label);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    ProgressReport report();
    void setTotal(qint64 total);
    void advance(qint64 step);
    // Shows a line of its own instead of the label and the percentage.
    void showLine(const QString &text);

private:
    void show(int percent);

    QByteArray m_label;
    bool m_active;
    qint64 m_total = 0;
    qint64 m_bytesWritten = 0; // of a file being written, when the work tells it
    int m_shownPercent = -1;
};
