#pragma once

#include "catalogue/diskshelf.h"
#include "disks/disklocator.h"

#include <optional>
#include <vector>

class Catalogue;

// A disk of the shelf as the disks list shows it: what the catalogue holds of it and, while it
// is connected, where it is and how much room it has.
struct ShelfRow
{
    Disk disk;
    qint64 files = 0;
    qint64 bytes = 0;
    std::optional<DiskPlace> place; // its current mount; none while it is not connected
    SpaceFacts space;
};

// The shelf's disks in its order, their records counted in one pass over the catalogue.
std::vector<ShelfRow> shelfRows(const Catalogue &catalogue, const DiskLocator &locator);

// The disk a user means by text: its number, UUID, name or label, asked in that order; a text
// that names several disks the same way names none, and those disks are given in matches.
const Disk *diskNamed(const DiskShelf &shelf, const QString &text, std::vector<const Disk *> *matches = nullptr);
