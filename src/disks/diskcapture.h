#pragma once

#include "catalogue/catalogue.h"
#include "disks/disklocator.h"

#include <QHash>

#include <set>

// The shelf's number of the disk at place, which joins the shelf when it is new; what is known of
// it is brought up to date (where it is mounted, label, capacity), and, when files are being
// added from it, the time of that. None when the shelf is full.
Disk::Number shelveDisk(Catalogue &catalogue, const DiskPlace &place, const SpaceFacts &space, bool addingFiles);

// While it lives, every record added to the catalogue gets the disk its real file is on: the
// disk of its real folder, looked up once per folder and identified once per mount. A disk that
// the shelf does not know joins it; each disk that gives records is marked as seen now (mount
// point, label, capacity) and as the one files were last added from.
class DiskCapture : private RecordDisks
{
public:
    DiskCapture(Catalogue &catalogue, const DiskSystem &system);
    ~DiskCapture();
    DiskCapture(const DiskCapture &) = delete;
    DiskCapture &operator=(const DiskCapture &) = delete;

    // Records added whose disk could not be told (no real path, a real folder that does not
    // exist, or no mount that names a disk).
    qint64 unidentified() const { return m_unidentified; }

private:
    Disk::Number diskOf(const FileDat &record) override;
    Disk::Number shelved(const DiskPlace &place);

    Catalogue &m_catalogue;
    DiskLocator m_locator;
    QHash<QString, Disk::Number> m_byFolder;
    std::set<Disk::Number> m_marked; // the disks marked as seen by this capture
    qint64 m_unidentified = 0;
};
