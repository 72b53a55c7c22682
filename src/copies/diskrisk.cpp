/*
 * Works out what retiring a disk would cost, either from a count's disk figures or by checking the
 * counted input against a target.
 */
#include "copies/diskrisk.h"

#include <algorithm>

RetireCost retireCost(const ContentCopies &copies, Disk::Number disk)
{
    RetireCost cost;
    cost.records = copies.recordsAtRisk(disk);
    if (const CopyFigures *figures = copies.figuresOf(disk)) {
        // Undigested bytes count too, as no copy of them is known.
        cost.bytes = figures->onlyHereBytes + figures->unknownBytes;
        cost.unknownFiles = figures->unknownFiles;
    }
    return cost;
}

RetireCost retireCost(const ContentCopies &copies, const CopiesInput &input, Disk::Number disk, Disk::Number target)
{
    RetireCost cost;
    for (const CopiesInput::Record &record : input.records) {
        // Skips other disks' records, and digested ones the target already holds.
        if (record.disk != disk || (record.known && copies.isOnDisk(record.key, target)))
            continue;
        cost.records.push_back(record.record);
        // A negative size counts as zero bytes.
        const qint64 size = std::max<qint64>(record.key.size, 0);
        if (!record.known)
            ++cost.unknownFiles;
        if (!record.known || !record.extra) // further copies of a content on the disk are copied with it
            cost.bytes += size;
    }
    return cost;
}
