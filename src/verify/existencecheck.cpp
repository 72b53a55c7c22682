/*
 * Looks, as a job, for the real file of each record: records without a real path are dropped when
 * the job is made, and the run claims the distinct folders, checks each file and gathers the found
 * records in a set.
 */
#include "verify/existencecheck.h"

#include "catalogue/support.h"

#include <QSet>

ExistenceCheck::ExistenceCheck(const std::vector<FileDat *> &records)
{
    m_places.reserve(records.size());
    for (const FileDat *record : records) {
        if (!record->realPath.isEmpty())
            m_places.push_back({record, record->realPath, record->filePath()});
    }
}

bool ExistenceCheck::run(JobControl &control)
{
    // Each distinct real path, in the order first seen, is a folder the job claims; if the claim
    // fails, the run ends with nothing found.
    QStringList folders;
    QSet<QString> seen;
    for (const Place &place : m_places) {
        if (!seen.contains(place.realPath)) {
            seen.insert(place.realPath);
            folders << place.realPath;
        }
    }
    if (!control.claimDisks(folders))
        return false;
    constexpr qint64 FilesBetweenTells = 256;
    JobProgress progress;
    progress.filesTotal = qint64(m_places.size());
    for (const Place &place : m_places) {
        // Progress is told at files 0, 256, 512 and so on, and once more at the end, so a long
        // list costs few reports.
        if (progress.filesDone % FilesBetweenTells == 0) {
            progress.currentFile = place.file;
            control.advanced(progress);
        }
        if (control.stopRequested())
            return false;
        if (fileExists(place.file))
            m_found.insert(place.record);
        ++progress.filesDone;
    }
    control.advanced(progress);
    return true;
}
