/*
 * Turns a set of records into the offline disks that must be connected to reach them. disksOf
 * collects their distinct disk numbers, and disksToConnect keeps those the shelf has and the
 * locator does not see mounted.
 */
#include "disks/diskstoconnect.h"

#include "catalogue/filedat.h"

#include <unordered_set>

std::vector<Disk::Number> disksOf(const std::vector<FileDat *> &records)
{
    std::unordered_set<Disk::Number> seen;
    std::vector<Disk::Number> disks;
    for (const FileDat *record : records) {
        // insert reports whether the number is new, which keeps the order of first sight; None is
        // collected like any other number.
        if (seen.insert(record->disk).second)
            disks.push_back(record->disk);
    }
    return disks;
}

std::vector<const Disk *> disksToConnect(const std::vector<Disk::Number> &disks, const DiskShelf &shelf,
                                         const DiskLocator &locator)
{
    const std::unordered_set<Disk::Number> asked(disks.begin(), disks.end());
    std::vector<const Disk *> offline;
    // Walking the shelf rather than the numbers gives the shelf's order and drops numbers the
    // shelf does not know.
    for (const Disk &disk : shelf.disks()) {
        if (asked.count(disk.number) != 0 && !locator.isOnline(disk.identity))
            offline.push_back(&disk);
    }
    return offline;
}
