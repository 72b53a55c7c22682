#pragma once

#include "catalogue/diskfolder.h"
#include "catalogue/progress.h"
#include "cli/commands.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>

class Console;
class DigestQueue;
class Interruption;

struct DigestCounts
{
    qint64 queued = 0;
    qint64 digested = 0;
    qint64 unreadable = 0;
};

// The digest queue worked off as the window does, from the first record queued on: while disk
// folders are still being read, the worker digests what was found. A record whose file is gone
// or cannot be read becomes missing, as in the window; here the reason is told. An interruption
// stops the digests: the record being digested and those after it stay pending.
class DigestRun : public RecordQueue
{
public:
    DigestRun(DigestQueue &queue, Console &console, const Interruption &interruption);

    void enqueue(FileDat *record) override;

    // The report of other work, letting events run now and then so the queue keeps the worker fed.
    ProgressReport keepingTheQueueGoing(ProgressReport report);

    // Waits until every record queued is digested, or the run is interrupted.
    DigestCounts finish(const Interruption &interruption);

private:
    DigestQueue &m_queue;
    DigestCounts m_counts;
    QObject m_context; // the connections end with the run
    QEventLoop m_loop;
    QElapsedTimer m_sinceEvents;
};

// The summary's tail and the status when a signal cut the digests short.
ExitStatus interruptedEnd(const QString &catalogueFile, const DigestCounts &counts, Console &console);
