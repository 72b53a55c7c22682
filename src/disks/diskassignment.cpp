/*
 * Finds the disk on which each catalogue record without a disk has its file, and shelves those
 * disks in the catalogue. candidatesOf gathers the records and their paths. run stats and locates
 * each file, keeping every distinct mount point once with its space, and each found record with
 * its place's index. assignFoundDisks then shelves each place and gives its number to records that
 * still lack a disk.
 */
#include "disks/diskassignment.h"

#include "catalogue/catalogue.h"
#include "catalogue/filenames.h"
#include "disks/diskcapture.h"

#include <QHash>

#include <sys/stat.h>

std::vector<DiskAssignmentJob::Candidate> DiskAssignmentJob::candidatesOf(const Catalogue &catalogue)
{
    std::vector<Candidate> candidates;
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            if (record->disk == Disk::None && !record->realPath.isEmpty())
                candidates.push_back({record.get(), record->filePath()});
        }
    });
    return candidates;
}

DiskAssignmentJob::DiskAssignmentJob(std::vector<Candidate> candidates, const DiskSystem &system)
    : m_candidates(std::move(candidates)), m_system(system)
{
}

bool DiskAssignmentJob::run(JobControl &control)
{
    const DiskLocator locator(m_system);
    QHash<QString, size_t> placeOfMount;
    JobProgress progress;
    progress.filesTotal = qint64(m_candidates.size());
    // A stop is honoured before a file is looked at, and run returns false; what was found so far
    // stays in the job.
    for (const Candidate &candidate : m_candidates) {
        if (control.stopRequested())
            return false;
        progress.currentFile = candidate.filePath;
        // Reports the file about to be examined, counting only those before it as done; the call
        // after the loop reports all of them.
        control.advanced(progress);
        ++progress.filesDone;
        struct stat facts {};
        if (::stat(fileSystemName(candidate.filePath).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
            continue;
        const std::optional<DiskPlace> place = locator.diskOfExisting(candidate.filePath);
        if (!place || !place->identity.isValid())
            continue;
        // One place per mount point: m_places and m_spaces stay index-aligned, and each Found
        // refers to its place by that index.
        auto known = placeOfMount.constFind(place->mountPoint);
        if (known == placeOfMount.cend()) {
            known = placeOfMount.insert(place->mountPoint, m_places.size());
            m_places.push_back(*place);
            m_spaces.push_back(locator.spaceOf(*place));
        }
        m_found.push_back({candidate.record, *known});
    }
    control.advanced(progress);
    return true;
}

qint64 assignFoundDisks(Catalogue &catalogue, const DiskAssignmentJob &job, const std::unordered_set<const FileDat *> &gone)
{
    std::vector<Disk::Number> numbers;
    for (size_t place = 0; place < job.places().size(); ++place)
        numbers.push_back(shelveDisk(catalogue, job.places()[place], job.spaces()[place], false));
    qint64 assigned = 0;
    for (const DiskAssignmentJob::Found &found : job.found()) {
        // Records in gone, records given a disk since the job ran, and places that shelving gave
        // no number are passed over.
        if (gone.count(found.record) != 0 || found.record->disk != Disk::None || numbers[found.place] == Disk::None)
            continue;
        catalogue.setRecordDisk(found.record, numbers[found.place]);
        ++assigned;
    }
    return assigned;
}
