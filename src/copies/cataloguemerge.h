#pragma once

#include "catalogue/diskshelf.h"

#include <QString>

#include <unordered_map>

class Catalogue;
class Folder;

// What merging one catalogue into another does: its folders go below a new root folder, its
// disks join the shelf. A disk the shelf knows by identity is that entry; another gets a new
// number, unless every number is taken: it is then left out and its records keep no disk.
struct MergePlan
{
    QString rootName;
    qint64 folders = 0; // the new root included
    qint64 records = 0;
    int disksMerged = 0;
    int disksAdded = 0;
    int disksLeftOut = 0;
    qint64 recordsWithoutDisk = 0; // of the disks left out
    // A record whose disk its own shelf does not have keeps no disk either; it is not counted.
    // The number each disk of the merged catalogue takes on the shelf; none for one left out.
    std::unordered_map<Disk::Number, Disk::Number> diskNumbers;
};

// The new root's name: the merged catalogue's file name without its suffix, unique among the
// root folders (letter case ignored, as folder names are among siblings): "name (2)" and so on.
QString mergedRootName(const Catalogue &into, const QString &fromFileName);

// What merging from (read from fromFileName) into into would do; nothing changes.
MergePlan planMerge(const Catalogue &into, const Catalogue &from, const QString &fromFileName);

// Merges a copy of from into into as the plan says: nothing of into changes but the new root
// folder and the disks added to its shelf. Records keep their digests, comments, dates and real
// files; a record without a digest is not queued for one, as after loading. Returns the new root.
// The plan must be made of the catalogues as they are.
Folder *mergeCatalogue(Catalogue &into, const Catalogue &from, const MergePlan &plan);
