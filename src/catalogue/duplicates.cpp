#include "duplicates.h"

#include "catalogue.h"
#include "folder.h"
#include "support.h"

#include <QHash>
#include <QStringView>

namespace {
constexpr qint64 FolderProgressStride = 5;
// Filing a candidate takes a fraction of a microsecond: the window hears of it now and then,
// often enough to stay responsive, seldom enough that the events cost nothing noticeable.
constexpr qsizetype CandidateProgressStride = 4096;
} // namespace

void gatherDuplicateCandidates(const Folder &folder, std::vector<FileDat *> &candidates)
{
    for (const auto &record : folder.records()) {
        if (record && !record->md5.isEmpty())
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
    const qsizetype count = qsizetype(candidates.size());
    progress.setTotal(count);

    // Each candidate is filed under the first candidate with its text; the records' own codes
    // serve as keys, as they stay where they are.
    std::vector<qsizetype> firstWithText(size_t(count), 0);
    std::vector<qsizetype> sharing(size_t(count), 0); // by first candidate: how many share its text
    {
        QHash<QStringView, qsizetype> firstOf;
        firstOf.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (i % CandidateProgressStride == 0)
                progress.advance(i);
            qsizetype &slot = firstOf[candidates[size_t(i)]->md5.view()]; // 0 for a new text
            if (slot == 0)
                slot = i + 1;
            firstWithText[size_t(i)] = slot - 1;
            ++sharing[size_t(slot - 1)];
        }
    }

    // A set for every text held more than once, in the order of its first member.
    std::vector<DuplicateSet> sets;
    std::vector<qsizetype> setOf(size_t(count), -1); // by first candidate
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype first = firstWithText[size_t(i)];
        if (sharing[size_t(first)] < 2)
            continue;
        if (first == i) {
            setOf[size_t(i)] = qsizetype(sets.size());
            DuplicateSet &set = sets.emplace_back();
            set.key = hashText(candidates[size_t(i)]->md5.view());
            set.records.reserve(size_t(sharing[size_t(i)]));
        }
        sets[size_t(setOf[size_t(first)])].records.push_back(candidates[size_t(i)]);
    }
    return sets;
}
