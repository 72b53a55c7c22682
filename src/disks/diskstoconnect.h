#pragma once

#include "catalogue/diskshelf.h"
#include "disks/disklocator.h"

#include <vector>

struct FileDat;

// The disks of the records, each once.
std::vector<Disk::Number> disksOf(const std::vector<FileDat *> &records);

// Of the disks that files were looked for on, those the shelf knows and that are not connected
// now: where the files are, and what to connect to reach them. Each once, in the shelf's order;
// a number that names no disk of the shelf (none, or forgotten) names none.
std::vector<const Disk *> disksToConnect(const std::vector<Disk::Number> &disks, const DiskShelf &shelf,
                                         const DiskLocator &locator);
