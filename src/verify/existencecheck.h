#pragma once

#include "catalogue/filedat.h"
#include "workspace/job.h"

#include <QString>

#include <unordered_set>
#include <vector>

// Looks whether the real files of records are there, as a job: a hung or slow disk holds the
// job, never the window. The paths are taken when it is made, on the catalogue's thread; the
// run looks at the disk only. Its answer is for checkExistence() once the run completed.
class ExistenceCheck : public Job
{
public:
    explicit ExistenceCheck(const std::vector<FileDat *> &records);

    bool run(JobControl &control) override;
    bool hasResults() const override { return false; } // the answer comes whole, at the end

    // Whether the run found the record's real file; records it was not made with were not looked at.
    bool found(const FileDat &record) const { return m_found.count(&record) > 0; }

private:
    struct Place
    {
        const FileDat *record;
        QString realPath;
        QString file;
    };

    std::vector<Place> m_places;
    std::unordered_set<const FileDat *> m_found;
};
