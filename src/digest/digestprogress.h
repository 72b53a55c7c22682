#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <optional>

// How far the digest queue has come since it began a run of work: what is left, how fast the
// files are read, and how long the rest will take at that speed.
class DigestProgress
{
public:
    struct Figures
    {
        qint64 filesLeft = 0;
        qint64 bytesLeft = 0;
        double bytesPerSecond = 0;         // over the run so far; 0 until there is a measure
        std::optional<qint64> secondsLeft; // none until the speed is known
        int percentDone = 0;               // of the bytes of the run
    };

    // A new run: counts from nothing, the clock from now.
    void begin();
    // A file of the run was read to its end (or given up).
    void fileDone(qint64 bytes);

    Figures figures(qint64 filesLeft, qint64 bytesLeft) const;
    // The same at a given time since the run began.
    Figures figuresAfter(qint64 elapsedMs, qint64 filesLeft, qint64 bytesLeft) const;

    // The words a front end shows the figures in: what is left ("%1 files (%2) left": count,
    // size), the speed and time left ("%1/s, about %2 left": size, duration) when known, and the
    // names of the units of a duration, each written after its number.
    struct Wording
    {
        QString left;
        QString speed;
        QString hours;
        QString minutes;
        QString seconds;
    };
    static QString describe(const Figures &figures, const Wording &wording);

private:
    QElapsedTimer m_clock;
    qint64 m_bytesDone = 0;
};
