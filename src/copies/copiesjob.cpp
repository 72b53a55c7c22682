/*
 * Counts the input's copies, passing record progress to the job control and delivering the count
 * only when it completes.
 */
#include "copies/copiesjob.h"

bool CopiesJob::run(JobControl &control)
{
    JobProgress progress;
    ProgressReport report;
    report.total = [&](qint64 total) {
        progress.filesTotal = total;
        control.advanced(progress);
    };
    report.step = [&](qint64 step) {
        progress.filesDone = step;
        control.advanced(progress);
        // Throwing here ends the count, so nothing is delivered and run returns false.
        if (control.stopRequested().load(std::memory_order_relaxed))
            throw WorkStopped();
    };
    bool completed = true;
    try {
        deliver(ContentCopies::count(m_input, report));
    } catch (const WorkStopped &) {
        completed = false;
    }
    m_input = {}; // its memory goes back at once
    return completed;
}
