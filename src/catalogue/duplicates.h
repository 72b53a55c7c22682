#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"

#include <QtGlobal>

#include <vector>

class Catalogue;
class Folder;

// Records that share one MD5 text: members in the order they were gathered. The key is the
// hashText() value of that text, by which the duplicates window files its sets.
struct DuplicateSet
{
    quint32 key = 0;
    std::vector<FileDat *> records;
};

// Appends the folder's records that hold an MD5 code, in list order.
void gatherDuplicateCandidates(const Folder &folder, std::vector<FileDat *> &candidates);

// Appends the candidates of every folder in the tree's pre-order. The total is the number of
// folders, and every fifth folder reports its position.
void gatherDuplicateCandidates(const Catalogue &catalogue, std::vector<FileDat *> &candidates,
                               const ProgressReport &progress = {});

// The sets of candidates whose MD5 texts are equal character for character (case counts),
// ordered by their first members; members keep the candidates' order. Every candidate must
// hold an MD5 code and appear once. Linear in the number of candidates.
std::vector<DuplicateSet> findDuplicateSets(const std::vector<FileDat *> &candidates,
                                            const ProgressReport &progress = {});

// What a set costs: one copy is needed, the others take space for nothing. Members that are one
// disk file (hard links, one path twice) are one copy: they take its space once.
struct DuplicateFigures
{
    qint64 members = 0;
    qint64 diskFiles = 0;  // the distinct disk files among the members
    qint64 memberSize = 0; // the size of one member (the largest, should a stale one differ)
    qint64 wasted = 0;     // the sizes of all disk files but one of the largest

    // Every member is the same disk file: nothing could be freed.
    bool isOneDiskFile() const { return members > 1 && diskFiles == 1; }
};
// Looks at the members' real files to tell disk files apart.
DuplicateFigures duplicateFigures(const DuplicateSet &set);

// Which member of a set stays when the others go.
enum class KeepRule {
    First,        // the first in catalogue order
    Newest,       // the latest date
    Oldest,       // the earliest date
    ShortestPath, // the shortest real file path
    InFolder,     // every member in a given catalogue folder or below it
};

// The members to remove so that the rule's copy stays; ties go to the first member in catalogue
// order. Only members with a real file are removed or kept: a record without one is no copy. With
// InFolder, the members inside keptFolder are never removed, and a set without a copy there is
// left alone: nothing of it is removed.
std::vector<FileDat *> membersToRemove(const DuplicateSet &set, KeepRule rule, const Folder *keptFolder = nullptr);

// Whether a member with a real file lies in the folder or below it.
bool hasCopyInFolder(const DuplicateSet &set, const Folder *folder);
