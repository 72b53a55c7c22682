/*
 * Works a DigestQueue off from the command line and counts the outcome. The constructor connects
 * the queue's done, failed and drained signals and the interruption's request to counters and to a
 * private event loop, then starts the queue unless a signal already came. enqueue counts and hands
 * records on while other work runs. keepingTheQueueGoing wraps that work's progress step so that
 * events are processed every few milliseconds. finish then runs the loop, with a progress line,
 * until the queue drains or a signal arrives. Every connection uses m_context, so none outlives
 * the run.
 */
#include "cli/digestrun.h"

#include "cli/console.h"
#include "cli/interruption.h"
#include "digest/digestprogress.h"
#include "digest/digestqueue.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Texts handed to DigestProgress::describe for the line shown while finish waits.
const DigestProgress::Wording ProgressLineWording{u"digesting: %1 files (%2) left"_s, u", %1/s, about %2 left"_s,
                                                 u"h"_s, u"min"_s, u"s"_s};

} // namespace

DigestRun::DigestRun(DigestQueue &queue, Console &console, const Interruption &interruption)
    : m_queue(queue)
{
    QObject::connect(&queue, &DigestQueue::done, &m_context, [this] { ++m_counts.digested; });
    QObject::connect(&queue, &DigestQueue::failed, &m_context, [this, &console](FileDat *, const QString &reason) {
        ++m_counts.unreadable;
        console.complain(reason);
    });
    QObject::connect(&queue, &DigestQueue::drained, &m_context, [this] { m_loop.quit(); });
    // Stops the queue and quits the loop. If the loop is not running yet, finish sees happened()
    // and never enters it.
    QObject::connect(&interruption, &Interruption::requested, &m_context, [this] {
        m_queue.stop();
        m_loop.quit();
    });
    m_sinceEvents.start();
    if (!interruption.happened())
        m_queue.start();
}

void DigestRun::enqueue(FileDat *record)
{
    ++m_counts.queued;
    m_queue.enqueue(record);
}

ProgressReport DigestRun::keepingTheQueueGoing(ProgressReport report)
{
    // The previous step is moved into the new one and still called first, so the other work's own
    // progress display keeps working.
    report.step = [this, step = std::move(report.step)](qint64 value) {
        if (step)
            step(value);
        // Processes events at most once every 5 ms, so that the queue's signals are delivered
        // without slowing the calling work.
        if (m_sinceEvents.elapsed() >= 5) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
    };
    return report;
}

DigestCounts DigestRun::finish(const Interruption &interruption)
{
    // Returns the counts without entering the loop when nothing is queued or a signal already
    // came.
    if (m_queue.isEmpty() || interruption.happened())
        return m_counts;
    TerminalProgress progress(u"digesting"_s);
    QTimer ticker;
    ticker.setInterval(250);
    QObject::connect(&ticker, &QTimer::timeout, &m_context,
                     [&] { progress.showLine(DigestProgress::describe(m_queue.progress(), ProgressLineWording)); });
    ticker.start();
    m_queue.start(); // it may have run dry while the folders were read
    m_loop.exec();
    return m_counts;
}

// Pending is queued minus digested minus unreadable; for example, 100 queued, 60 digested and 3
// unreadable leave 37 pending.
ExitStatus interruptedEnd(const QString &catalogueFile, const DigestCounts &counts, Console &console)
{
    console.complain(u"interrupted: %1 records digested and saved, %2 left pending; "
                     u"'sumvane-cli digest %3' digests them"_s
                         .arg(counts.digested)
                         .arg(counts.queued - counts.digested - counts.unreadable)
                         .arg(catalogueFile));
    return ExitInterrupted;
}
