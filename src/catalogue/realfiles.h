#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"

#include <vector>

class Catalogue;

// The rules for the real files behind records, which every window that acts on them follows.
// The record being digested is always left alone: the worker still reads its file.

struct RealFileSorting
{
    int withoutPath = 0;             // records whose real path was removed
    std::vector<FileDat *> missing;  // no regular file at the place
    std::vector<FileDat *> present;  // a regular file is there
};

// Sorts records by their real file, passing over the record being digested. The progress step
// follows each record examined.
RealFileSorting sortByRealFile(const std::vector<FileDat *> &records, const ProgressReport &progress = {});

// Checks that the records' files exist: a missing one becomes missing, a present one pending or
// done as its digest says. Returns the sorting.
RealFileSorting checkExistence(Catalogue &catalogue, const std::vector<FileDat *> &records);

// Deletes the present files from disk. Every record whose file was there is listed in present,
// whether or not the deletion succeeded: its entry leaves the catalogue all the same.
RealFileSorting deleteRealFiles(const std::vector<FileDat *> &records, const ProgressReport &progress = {});

// Removes the real path of each record but the one being digested.
void forgetRealPaths(Catalogue &catalogue, const std::vector<FileDat *> &records);
