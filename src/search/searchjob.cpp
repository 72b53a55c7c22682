#include "search/searchjob.h"

SearchJob::SearchJob(RecordSearch search, std::vector<SearchedRecord> records)
    : m_search(std::move(search)), m_records(std::move(records))
{
}

bool SearchJob::run(JobControl &control)
{
    JobProgress progress;
    progress.filesTotal = qint64(m_records.size());
    // A name pattern may spend up to its match limit on one record, so the stop is read before
    // every record.
    for (const SearchedRecord &record : m_records) {
        control.advanced(progress);
        if (control.stopRequested().load(std::memory_order_relaxed))
            break;
        try {
            const bool found = m_search.matches(record);
            ++progress.filesDone;
            if (found)
                deliver(static_cast<FileDat *>(record.record));
        } catch (const NamePatternTooComplex &error) {
            m_undecided = Undecided{error.record(), error.place()};
            break;
        }
    }
    const bool completed = progress.filesDone == progress.filesTotal;
    control.advanced(progress);
    m_records = {}; // the copies' memory goes back at once
    return completed;
}
