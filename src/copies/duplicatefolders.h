#pragma once

#include "catalogue/diskshelf.h"
#include "catalogue/progress.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class Catalogue;
struct FileDat;
class Folder;

// What the search for duplicate folders knows of one record: its content and the folder that
// holds it. A folder's content is the multiset of (digest, size) of every record in it and below
// it, whatever the names.
struct ContentRecord
{
    quint64 digestHigh = 0;
    quint64 digestLow = 0;
    qint64 size = 0;
    qint32 folder = 0; // into ContentTree::parents
    // Without a digest the content is not known: the record is a content of its own that matches
    // nothing, so a folder holding one is never identical to or contained in another.
    bool hasDigest = false;
};

// Folders as a forest, taken on the catalogue's thread so that the search can run on another:
// each folder's parent (-1 for a root), and the records.
struct ContentTree
{
    std::vector<qint32> parents;
    std::vector<ContentRecord> records;
};

// The record's digest and size as a content; none when its digest is not 32 hexadecimal digits.
ContentRecord contentOf(const FileDat &record, qint32 folder);

// The catalogue's folders; folders receives each one's Folder, by index.
ContentTree catalogueContentTree(const Catalogue &catalogue, std::vector<Folder *> &folders);

// A disk folder that records' real files lie in, or one above such a folder. Records of different
// disks that give one path are in different folders: the path names another place on each.
struct RealPathFolder
{
    QString path; // ends with a separator
    Disk::Number disk = Disk::None;
};
// The disk folders of the records' real files, each with the folders above it up to its root.
ContentTree realPathContentTree(const Catalogue &catalogue, std::vector<RealPathFolder> &folders);

struct DuplicateFolderOptions
{
    // Leaves out empty files, and folders without any other file.
    bool ignoreEmpty = true;
    // The least share, in percent of the larger folder's bytes, for two folders to overlap.
    int minSharePercent = 80;
};

// Two folders that hold the same content, all of it or part.
struct FolderMatch
{
    enum class Kind {
        Identical, // equal content
        Contained, // the first's content is all in the second
        Overlapping, // they share at least the chosen share of the larger one's bytes
    };
    Kind kind = Kind::Identical;
    qint32 first = 0; // folders of the tree searched
    qint32 second = 0;
    qint64 firstBytes = 0;
    qint64 firstFiles = 0;
    qint64 secondBytes = 0;
    qint64 secondFiles = 0;
    qint64 sharedBytes = 0;
    qint64 sharedFiles = 0;

    // The shared bytes in whole percent of the larger folder's bytes.
    int sharePercent() const;
};

struct DuplicateFolders
{
    // Largest shared bytes first. A folder is never paired with one above or below it. Of equal
    // folders, the first in the tree's order is paired with each other one; a folder whose only
    // content is one subfolder's is not listed beside it. A pair of folders inside an identical or
    // contained pair already listed (each below or equal to one of its folders) is left out: it
    // tells nothing new; so is a containment that one listed implies (the folder lies in one that
    // a smaller container holds all of).
    std::vector<FolderMatch> matches;
    // The work spent on counting shared content, one per folder pair met per content.
    qint64 pairVisits = 0;
};

// Finds the folders of the tree that hold the same content, in time about linear in the records
// times the depth of the tree. Folders that only a content found in very many folders links (a
// file that is everywhere) are not paired; see the source. The progress counts the records with a
// digest, twice over; its step may throw WorkStopped.
DuplicateFolders findDuplicateFolders(const ContentTree &tree, const DuplicateFolderOptions &options,
                                      const ProgressReport &progress = {});
