/*
 * Runs the duplicate-folder search on the tree given at construction, relays its progress to the
 * job control, and ends the search by WorkStopped when a stop is requested; run returns whether
 * the search finished.
 */
#include "copies/duplicatefoldersjob.h"

DuplicateFoldersJob::DuplicateFoldersJob(ContentTree tree, DuplicateFolderOptions options)
    : m_tree(std::move(tree)), m_options(options)
{
}

bool DuplicateFoldersJob::run(JobControl &control)
{
    JobProgress progress;
    ProgressReport report;
    report.total = [&](qint64 total) { progress.filesTotal = total; };
    report.step = [&](qint64 step) {
        progress.filesDone = step;
        control.advanced(progress);
        // The throw leaves findDuplicateFolders early, so m_found is not assigned.
        if (control.stopRequested().load(std::memory_order_relaxed))
            throw WorkStopped();
    };
    bool completed = true;
    try {
        m_found = findDuplicateFolders(m_tree, m_options, report);
        progress.filesDone = progress.filesTotal;
        control.advanced(progress);
    } catch (const WorkStopped &) {
        completed = false;
    }
    m_tree = {}; // its memory goes back at once
    return completed;
}
