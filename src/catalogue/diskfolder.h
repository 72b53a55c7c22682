#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"
#include "catalogue/skiplist.h"

#include <QString>
#include <QStringList>

// Reading disk folders for the catalogue. Hidden entries count; only regular files are files;
// symbolic links are never followed nor listed, and devices, pipes and sockets are never
// listed. A folder that cannot be read contributes nothing. Each folder's entries come in name
// order (ignoring letter case, then with it). Paths come in the lossless form of filenames.h: a
// file whose name is not UTF-8 is listed all the same. A folder whose name is not UTF-8, and an
// entry whose name holds a character that the catalogue file cannot carry (control characters
// but tab and line breaks), could not be reached again by its name: it is passed over and, when
// skipped is given, its path (as people read it) is appended there. Entries
// whose names the skip list holds (by default what a disk keeps for itself: trash folders,
// lost+found, Thumbs.db ...) are passed over too, a folder with everything below it, and counted.

// What reading disk folders had to leave out.
struct DiskReadProblems
{
    QStringList skippedNames;      // entries whose names could not be reached again or carried
    QStringList unreadableFolders; // "path: reason" for each folder that could not be read
    qsizetype passedOver = 0;      // entries that the skip list holds: left out on purpose, no problem
    bool isEmpty() const { return skippedNames.isEmpty() && unreadableFolders.isEmpty(); }
};

// Appends the entries of one disk folder to list: its subfolders, or its files. A folder that
// cannot be read to its end (opened, or listed: an entry that cannot be read part way) adds
// nothing; it is told, and false returned. The temporary files of saves that were cut short are
// no entries.
bool scanDiskFolder(const QString &path, bool subfolders, QStringList &list, DiskReadProblems *problems = nullptr,
                    const SkipList &skip = SkipList());

// Every file in root and in all folders below it, breadth-first: root's files, then those of
// each folder of the next level in order, and so on. The progress runs twice: while folders are
// discovered and while their files are listed.
QStringList readDiskFolder(const QString &root, const ProgressReport &progress = {},
                           DiskReadProblems *problems = nullptr, const SkipList &skip = SkipList());

class Catalogue;
class Folder;

// Every file below the disk folder becomes a pending record, queued for its digest, in a
// catalogue folder named like its disk folder, placed under base (a root folder for none).
// Folders are matched by exact name and made when missing; names are kept whole, a name that
// holds a backslash staying one folder. The progress runs a third time while records are made.
// Returns what had to be left out.
DiskReadProblems addDiskFolderRecords(Catalogue &catalogue, Folder *base, const QString &path, RecordQueue &queue,
                                      const ProgressReport &progress = {}, const SkipList &skip = SkipList());

// The catalogue folder name for a chosen disk folder: its last name, or "/" for the root.
QString diskFolderName(const QString &path);
