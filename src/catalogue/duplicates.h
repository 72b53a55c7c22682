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
