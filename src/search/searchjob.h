#pragma once

#include "search/recordsearch.h"
#include "workspace/job.h"

#include <optional>
#include <vector>

// A search over records copied beforehand (searchedRecords()), run by a JobRunner, so that the
// catalogue's thread goes on working and changing the catalogue meanwhile. Its results are the
// records found, in the walk's order; they are those of the copies: whoever shows them drops
// those the catalogue disposed of since. The progress counts the records looked at. It reads no
// disk, so it needs no turn on one.
class SearchJob : public ResultsJob<FileDat *>
{
public:
    SearchJob(RecordSearch search, std::vector<SearchedRecord> records);

    bool run(JobControl &control) override;

    // The record whose name the pattern gave up on, which ended the run; read once the run
    // finished.
    struct Undecided
    {
        FileDat *record; // who it was: it may have left the catalogue since
        QString place;   // its catalogue path when the search began
    };
    const std::optional<Undecided> &undecided() const { return m_undecided; }

private:
    const RecordSearch m_search;
    std::vector<SearchedRecord> m_records;
    std::optional<Undecided> m_undecided; // written by the run, read once it ended
};
