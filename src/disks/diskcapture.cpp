/*
 * Supplies the catalogue with the disk of each record it adds while a DiskCapture lives:
 * construction registers the capture as the catalogue's record-disk source and destruction removes
 * it. diskOf caches one answer per real path, shelved refreshes each disk's shelf entry once per
 * capture, and shelveDisk writes a mount's facts into the shelf.
 */
#include "disks/diskcapture.h"

DiskCapture::DiskCapture(Catalogue &catalogue, const DiskSystem &system)
    : m_catalogue(catalogue), m_locator(system)
{
    m_catalogue.setRecordDisks(this);
}

DiskCapture::~DiskCapture()
{
    m_catalogue.setRecordDisks(nullptr);
}

Disk::Number DiskCapture::diskOf(const FileDat &record)
{
    // Records that share a realPath cost one lookup; a path that resolves to no disk is cached as
    // None, and every later record with it also counts as unidentified.
    auto known = m_byFolder.constFind(record.realPath);
    if (known == m_byFolder.cend()) {
        const std::optional<DiskPlace> place = record.realPath.isEmpty() ? std::nullopt : m_locator.diskOfExisting(record.realPath);
        known = m_byFolder.insert(record.realPath, place && place->identity.isValid() ? shelved(*place) : Disk::None);
    }
    if (*known == Disk::None)
        ++m_unidentified;
    return *known;
}

Disk::Number DiskCapture::shelved(const DiskPlace &place)
{
    // A disk already refreshed by this capture is reused as is; one the shelf knows but this
    // capture has not yet marked still goes through shelveDisk.
    if (const Disk *known = m_catalogue.shelf().find(place.identity); known && m_marked.count(known->number) != 0)
        return known->number;
    const Disk::Number number = shelveDisk(m_catalogue, place, m_locator.spaceOf(place), true);
    // None means the shelf was full; it is not marked, so the next new folder on that disk tries
    // again.
    if (number != Disk::None)
        m_marked.insert(number);
    return number;
}

Disk::Number shelveDisk(Catalogue &catalogue, const DiskPlace &place, const SpaceFacts &space, bool addingFiles)
{
    const Disk *known = catalogue.shelf().find(place.identity);
    Disk disk = known ? *known : Disk();
    disk.identity = place.identity;
    disk.label = place.label;
    disk.mountPoint = place.mountPoint;
    disk.mountRoot = place.mountRoot;
    if (space.capacity >= 0)
        disk.capacity = space.capacity;
    if (addingFiles)
        disk.lastAdded = QDateTime::currentDateTimeUtc();
    if (!known)
        return catalogue.addDisk(disk);
    catalogue.updateDisk(disk);
    return disk.number;
}
