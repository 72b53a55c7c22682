#include "catalogue/realfiles.h"

#include "catalogue/catalogue.h"
#include "catalogue/support.h"

#include <QFile>

RealFileSorting sortByRealFile(const std::vector<FileDat *> &records, const ProgressReport &progress)
{
    RealFileSorting sorting;
    for (size_t step = 0; step < records.size(); ++step) {
        FileDat *record = records[step];
        if (record->state == StateComputing) {
            // left as it is: the worker reads it
        } else if (record->realPath.isEmpty()) {
            ++sorting.withoutPath;
        } else if (!fileExists(record->filePath())) {
            sorting.missing.push_back(record);
        } else {
            sorting.present.push_back(record);
        }
        progress.advance(qint64(step));
    }
    return sorting;
}

RealFileSorting checkExistence(Catalogue &catalogue, const std::vector<FileDat *> &records)
{
    const RealFileSorting sorting = sortByRealFile(records);
    for (FileDat *record : sorting.missing)
        catalogue.setRecordState(record, StateMissing);
    for (FileDat *record : sorting.present)
        catalogue.setRecordState(record, record->md5.isEmpty() ? StatePending : StateDone);
    return sorting;
}

RealFileSorting deleteRealFiles(const std::vector<FileDat *> &records, const ProgressReport &progress)
{
    RealFileSorting sorting = sortByRealFile(records);
    progress.setTotal(qint64(sorting.present.size()));
    for (size_t step = 0; step < sorting.present.size(); ++step) {
        QFile::remove(sorting.present[step]->filePath());
        progress.advance(qint64(step));
    }
    return sorting;
}

void forgetRealPaths(Catalogue &catalogue, const std::vector<FileDat *> &records)
{
    for (FileDat *record : records) {
        if (record->state != StateComputing)
            catalogue.setRecordRealPath(record, QString());
    }
}
