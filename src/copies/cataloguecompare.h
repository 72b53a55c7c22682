#pragma once

#include "catalogue/filedat.h"

#include <QString>

#include <vector>

class Catalogue;
class Folder;

// One side of a comparison: the records of a folder and every folder below it, or of the whole
// catalogue when the folder is none. A record's place on its side is its folder's path below that
// folder, then its name.
struct ComparedSide
{
    const Catalogue *catalogue = nullptr;
    const Folder *top = nullptr;
};

// Two records at the same place on both sides whose contents differ.
struct DifferingPair
{
    FileDat *a = nullptr;
    FileDat *b = nullptr;
};

// What two sides hold, by content: MD5 code and size. A record without a digest has no known
// content: it is equal to nothing, and it is listed as unknown rather than as only on its side,
// since its file may well be the same as one of the other side.
struct CatalogueComparison
{
    std::vector<FileDat *> onlyInA; // records whose content the other side lacks, in tree order
    std::vector<FileDat *> onlyInB;
    std::vector<DifferingPair> differing; // both with a digest, in B's tree order
    std::vector<FileDat *> unknownInA; // without a digest
    std::vector<FileDat *> unknownInB;
    qint64 contentsInBoth = 0; // distinct contents found on both sides
    qint64 recordsInBoth = 0;  // records of either side whose content the other side has

    // Nothing is only on one side, differs at one place or is unknown.
    bool isEqualInContent() const
    {
        return onlyInA.empty() && onlyInB.empty() && differing.empty() && unknownInA.empty() && unknownInB.empty();
    }
};

// Compares the two sides in one pass over each, with a hash table of contents and one of the
// folders of A by place: linear in the number of records. The results point at the records,
// which must stay while they are used.
CatalogueComparison compareCatalogues(const ComparedSide &a, const ComparedSide &b);

// The record's place on its side: its folder's path below top (a catalogue path, each name
// followed by a backslash), then its name.
QString comparedPlace(const FileDat &record, const Folder *top);
// The same below the folder of that path, for whoever keeps the path rather than the folder,
// which may go meanwhile: empty for the whole catalogue.
QString comparedPlace(const FileDat &record, const QString &topPath);
QString comparedTopPath(const Folder *top);
