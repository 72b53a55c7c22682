#pragma once

#include "catalogue/diskshelf.h"
#include "disks/disklocator.h"

#include <QDateTime>

#include <optional>
#include <vector>

class Catalogue;

// A disk connected at another place than where it was last seen: the real paths that name its
// last mount point (from) would name its files where they are now (to).
struct DiskMove
{
    QString from;
    QString to;
};

// How often every file should be read again and found good, and the moment it is measured at.
struct VerifyPeriod
{
    static constexpr int DefaultDays = 180;
    int days = DefaultDays;
    qint64 now = QDateTime::currentSecsSinceEpoch(); // seconds since 1970 UTC
};

// How recently a disk's records were found good.
struct VerifyCoverage
{
    qint64 filesWithin = 0; // confirmed within the period
    qint64 bytesWithin = 0;
    qint64 neverConfirmed = 0;
    quint32 oldest = 0; // the oldest confirmation of a record; 0 when none was ever confirmed
};

// A disk of the shelf as the disks list shows it: what the catalogue holds of it and, while it
// is connected, where it is and how much room it has.
struct ShelfRow
{
    Disk disk;
    qint64 files = 0;
    qint64 bytes = 0;
    VerifyCoverage coverage;
    std::optional<DiskPlace> place; // its current mount; none while it is not connected
    SpaceFacts space;
    std::optional<DiskMove> move; // none while it is not connected, or where it was last seen
};

// Where the records of a disk seen at one place and connected at another now should point; none
// while it is not connected, when it is where it was last seen, or when no current mount shows
// the folder it was last seen at.
std::optional<DiskMove> moveOf(const Disk &disk, const DiskLocator &locator);

// The shelf's disks in its order, their records counted in one pass over the catalogue.
std::vector<ShelfRow> shelfRows(const Catalogue &catalogue, const DiskLocator &locator, const VerifyPeriod &period = {});

// The share of the disk's bytes confirmed within the period (of its files, when they hold no
// bytes), from 0 to 1; none for a disk without records.
std::optional<double> shareVerifiedWithin(const ShelfRow &row);

// What the entry that a merge keeps knows: its own, with the user's name and note of the
// entry merged into it where it has none.
Disk mergedDisk(const Disk &from, const Disk &into);

// The disk a user means by text: its number, UUID, name or label, asked in that order; a text
// that names several disks the same way names none, and those disks are given in matches.
const Disk *diskNamed(const DiskShelf &shelf, const QString &text, std::vector<const Disk *> *matches = nullptr);
