/*
 * Builds the rows of a disk shelf view. There is one row per shelf disk, holding where it is
 * mounted now, its room, and whether it has moved. A pass over every catalogue folder then adds
 * each record's count, bytes and confirmation time to its disk's row. Helpers here also merge two
 * shelf disks and find a disk from the user's text.
 */
#include "disks/shelfrows.h"

#include "catalogue/catalogue.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

std::optional<DiskMove> moveOf(const Disk &disk, const DiskLocator &locator)
{
    // A disk never seen mounted has no recorded place to move from.
    if (disk.mountPoint.isEmpty())
        return std::nullopt;
    const QString from = withoutTrailingSeparator(disk.mountPoint);
    const std::optional<QString> to = locator.currentPath(disk, from);
    // There is no move when the disk is not connected, when its folder cannot be followed, or when
    // it is still in the same place.
    if (!to || *to == from)
        return std::nullopt;
    return DiskMove{from, *to};
}

namespace {

void countConfirmation(VerifyCoverage &coverage, const FileDat &record, const VerifyPeriod &period)
{
    // A confirmedAt of 0 means never confirmed; such a record neither sets the oldest time nor
    // counts as within the period.
    if (record.confirmedAt == 0) {
        ++coverage.neverConfirmed;
        return;
    }
    if (coverage.oldest == 0 || record.confirmedAt < coverage.oldest)
        coverage.oldest = record.confirmedAt;
    // Within means no older than period.days days: 30 days allows up to 2,592,000 seconds. A
    // negative size adds nothing.
    if (period.now - qint64(record.confirmedAt) <= qint64(period.days) * 86400) {
        ++coverage.filesWithin;
        coverage.bytesWithin += std::max<qint64>(record.size, 0);
    }
}

} // namespace

std::optional<double> shareVerifiedWithin(const ShelfRow &row)
{
    // Bytes give the share where there are any. A disk whose files all have size 0 falls back to
    // the share of files, and an empty disk has no share.
    if (row.bytes > 0)
        return double(row.coverage.bytesWithin) / double(row.bytes);
    if (row.files > 0)
        return double(row.coverage.filesWithin) / double(row.files);
    return std::nullopt;
}

std::vector<ShelfRow> shelfRows(const Catalogue &catalogue, const DiskLocator &locator, const VerifyPeriod &period)
{
    std::unordered_map<Disk::Number, ShelfRow *> byNumber;
    std::vector<ShelfRow> rows;
    rows.reserve(catalogue.shelf().disks().size());
    for (const Disk &disk : catalogue.shelf().disks()) {
        ShelfRow &row = rows.emplace_back();
        row.disk = disk;
        const std::vector<DiskPlace> places = locator.placesOf(disk.identity);
        if (!places.empty()) {
            // The most recent mount stands for the disk.
            row.place = places.back();
            row.space = locator.spaceOf(*row.place);
            row.move = moveOf(disk, locator);
        }
    }
    // Pointers are taken only after every row is added, since adding a row could otherwise move
    // the earlier ones.
    for (ShelfRow &row : rows)
        byNumber.emplace(row.disk.number, &row);
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            // A record with no disk, or with a number the shelf no longer has, counts on no row.
            if (record->disk == Disk::None)
                continue;
            if (const auto found = byNumber.find(record->disk); found != byNumber.end()) {
                ++found->second->files;
                found->second->bytes += std::max<qint64>(record->size, 0);
                countConfirmation(found->second->coverage, *record, period);
            }
        }
    });
    return rows;
}

Disk mergedDisk(const Disk &from, const Disk &into)
{
    // Everything is taken from into; only its empty name and note are filled from from.
    Disk kept = into;
    if (kept.name.isEmpty())
        kept.name = from.name;
    if (kept.note.isEmpty())
        kept.note = from.note;
    return kept;
}

const Disk *diskNamed(const DiskShelf &shelf, const QString &text, std::vector<const Disk *> *matches)
{
    bool isNumber = false;
    const uint number = text.toUInt(&isNumber);
    // The ways are tried in order: number, UUID ignoring case, display name, label. The first way
    // that matches anything decides: a single match is returned, while several return null and
    // fill matches when it is given.
    const std::function<bool(const Disk &)> ways[] = {
        [&](const Disk &disk) { return isNumber && disk.number == number; },
        [&](const Disk &disk) { return !disk.identity.uuid.isEmpty() && disk.identity.uuid.compare(text, Qt::CaseInsensitive) == 0; },
        [&](const Disk &disk) { return disk.displayName() == text; },
        [&](const Disk &disk) { return !disk.label.isEmpty() && disk.label == text; },
    };
    for (const auto &names : ways) {
        std::vector<const Disk *> found;
        for (const Disk &disk : shelf.disks()) {
            if (names(disk))
                found.push_back(&disk);
        }
        if (found.size() == 1)
            return found.front();
        if (!found.empty()) {
            if (matches)
                *matches = found;
            return nullptr;
        }
    }
    // When no way matches, matches is left untouched.
    return nullptr;
}
