#include "catalogue/duplicates.h"

#include "catalogue/catalogue.h"
#include "catalogue/folder.h"
#include "catalogue/realfiles.h"
#include "catalogue/support.h"

#include <QHash>
#include <QSet>
#include <QStringView>

#include <algorithm>

namespace {
constexpr qint64 FolderProgressStride = 5;
// Filing a candidate takes a fraction of a microsecond: the window hears of it now and then,
// often enough to stay responsive, seldom enough that the events cost nothing noticeable.
constexpr int CandidateProgressStride = 4096;
} // namespace

void gatherDuplicateCandidates(const Folder &folder, std::vector<FileDat *> &candidates)
{
    for (const auto &record : folder.records()) {
        if (!record->md5.isEmpty())
            candidates.push_back(record.get());
    }
}

void gatherDuplicateCandidates(const Catalogue &catalogue, std::vector<FileDat *> &candidates,
                               const ProgressReport &progress)
{
    progress.setTotal(catalogue.folderCount());
    qint64 position = 0;
    catalogue.forEachFolder([&](const Folder *folder) {
        if (position % FolderProgressStride == 0)
            progress.advance(position);
        ++position;
        gatherDuplicateCandidates(*folder, candidates);
    });
}

std::vector<DuplicateSet> findDuplicateSets(const std::vector<FileDat *> &candidates,
                                            const ProgressReport &progress)
{
    // Positions as int: a catalogue of 2^31 records would not fit in memory anyway, and the
    // narrower arrays keep a search of a million records light.
    const int count = int(candidates.size());
    progress.setTotal(count);

    // Each candidate is filed under the first candidate with its text; the records' own codes
    // serve as keys, as they stay where they are.
    std::vector<int> firstWithText(size_t(count), 0);
    std::vector<int> sharing(size_t(count), 0); // by first candidate: how many share its text
    {
        QHash<QStringView, int> firstOf;
        firstOf.reserve(count);
        for (int i = 0; i < count; ++i) {
            if (i % CandidateProgressStride == 0)
                progress.advance(i);
            int &slot = firstOf[candidates[size_t(i)]->md5.view()]; // 0 for a new text
            if (slot == 0)
                slot = i + 1;
            firstWithText[size_t(i)] = slot - 1;
            ++sharing[size_t(slot - 1)];
        }
    }

    // A set for every text held more than once, in the order of its first member.
    std::vector<DuplicateSet> sets;
    std::vector<int> setOf(size_t(count), -1); // by first candidate
    for (int i = 0; i < count; ++i) {
        if (i % CandidateProgressStride == 0)
            progress.beat();
        const int first = firstWithText[size_t(i)];
        if (sharing[size_t(first)] < 2)
            continue;
        if (first == i) {
            setOf[size_t(i)] = int(sets.size());
            DuplicateSet &set = sets.emplace_back();
            set.key = hashText(candidates[size_t(i)]->md5.view());
            set.records.reserve(size_t(sharing[size_t(i)]));
        }
        sets[size_t(setOf[size_t(first)])].records.push_back(candidates[size_t(i)]);
    }
    return sets;
}

DuplicateFigures duplicateFigures(const DuplicateSet &set)
{
    DuplicateFigures figures;
    qint64 total = 0;
    QSet<DiskFileKey> counted;
    for (const FileDat *record : set.records) {
        const qint64 size = std::max<qint64>(record->size, 0);
        figures.memberSize = std::max(figures.memberSize, size);
        ++figures.members;
        // A record without a real file is a copy of its own, as far as anyone can tell.
        if (const std::optional<DiskFileKey> file = diskFileKey(*record)) {
            if (counted.contains(*file))
                continue;
            counted.insert(*file);
        }
        total += size;
        ++figures.diskFiles;
    }
    figures.wasted = total - figures.memberSize;
    return figures;
}

namespace {

bool isInFolder(const FileDat &record, const Folder *folder)
{
    return folder && (record.folder == folder || Catalogue::isBelow(record.folder, folder));
}

// Whether a should stay rather than b, the earlier of the two in catalogue order.
bool keptBefore(const FileDat &a, const FileDat &b, KeepRule rule)
{
    switch (rule) {
    case KeepRule::Newest: return a.fileDate > b.fileDate;
    case KeepRule::Oldest: return a.fileDate < b.fileDate;
    case KeepRule::ShortestPath: return a.filePath().size() < b.filePath().size();
    case KeepRule::First:
    case KeepRule::InFolder: break;
    }
    return false;
}

} // namespace

std::vector<FileDat *> membersToRemove(const DuplicateSet &set, KeepRule rule, const Folder *keptFolder)
{
    std::vector<FileDat *> copies;
    for (FileDat *record : set.records) {
        if (!record->realPath.isEmpty())
            copies.push_back(record);
    }
    const bool inFolder = rule == KeepRule::InFolder;
    if (inFolder && !hasCopyInFolder(set, keptFolder))
        return {};
    FileDat *kept = nullptr;
    for (FileDat *record : copies) {
        if (!kept || keptBefore(*record, *kept, rule))
            kept = record;
    }
    std::vector<FileDat *> removed;
    for (FileDat *record : copies) {
        const bool stays = inFolder ? isInFolder(*record, keptFolder) : record == kept;
        if (!stays)
            removed.push_back(record);
    }
    return removed;
}

bool hasCopyInFolder(const DuplicateSet &set, const Folder *folder)
{
    return std::any_of(set.records.begin(), set.records.end(), [folder](const FileDat *record) {
        return !record->realPath.isEmpty() && isInFolder(*record, folder);
    });
}
