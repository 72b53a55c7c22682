#pragma once

#include "copies/contentcopies.h"

#include <vector>

// What retiring (wiping, or losing) a disk would cost.
struct RetireCost
{
    std::vector<FileDat *> records; // in catalogue order
    qint64 bytes = 0;        // each content once, and every record without a digest
    qint64 unknownFiles = 0; // records without a digest among them: whether a copy exists is not known

    // Nothing would be lost.
    bool isFree() const { return records.empty(); }
};

// The records of the disk whose every copy is on it, and those without a digest: what losing
// the disk loses.
RetireCost retireCost(const ContentCopies &copies, Disk::Number disk);

// The records of the disk whose content the target does not hold, and those without a digest:
// what must be copied to the target before the disk goes. The input is the one counted.
RetireCost retireCost(const ContentCopies &copies, const CopiesInput &input, Disk::Number disk, Disk::Number target);
