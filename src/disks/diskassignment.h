#pragma once

#include "disks/disklocator.h"
#include "workspace/job.h"

#include <unordered_set>
#include <vector>

class Catalogue;
struct FileDat;

// Finds, off the window thread, the disk of each record that has none and whose real file
// exists now, by the identity of the mount that holds it. A file that is not there is left
// alone: the path of a disk that is not connected must not be taken for the disk its mount
// point lies on.
class DiskAssignmentJob : public Job
{
public:
    struct Candidate
    {
        FileDat *record; // who it is: followed on the catalogue's thread only
        QString filePath;
    };
    // The records of the catalogue that have a real path and no disk, as the job needs them.
    static std::vector<Candidate> candidatesOf(const Catalogue &catalogue);

    DiskAssignmentJob(std::vector<Candidate> candidates, const DiskSystem &system);

    bool run(JobControl &control) override;
    bool hasResults() const override { return false; } // all at the end

    struct Found
    {
        FileDat *record;
        size_t place; // into places()
    };
    // Read once the run ended.
    const std::vector<DiskPlace> &places() const { return m_places; }
    const std::vector<Found> &found() const { return m_found; }
    const std::vector<SpaceFacts> &spaces() const { return m_spaces; }

private:
    std::vector<Candidate> m_candidates;
    const DiskSystem &m_system;
    std::vector<DiskPlace> m_places;
    std::vector<SpaceFacts> m_spaces;
    std::vector<Found> m_found;
};

// Gives the records the job found, but those disposed of since (gone), their disks; the disks
// join the shelf. Returns how many records got a disk.
qint64 assignFoundDisks(Catalogue &catalogue, const DiskAssignmentJob &job,
                        const std::unordered_set<const FileDat *> &gone);
