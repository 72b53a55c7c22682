#pragma once

#include "catalogue/diskshelf.h"
#include "catalogue/filedat.h"
#include "catalogue/progress.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

class Catalogue;
class Folder;

// What tells one content from another: its MD5 digest and its size.
struct ContentKey
{
    std::array<quint8, 16> digest{};
    qint64 size = 0;

    friend bool operator==(const ContentKey &a, const ContentKey &b);
};
size_t qHash(const ContentKey &key, size_t seed = 0) noexcept;

// The content of a record: none while it has no digest (or a text that is no MD5 digest), as
// nothing can then be known of its copies.
std::optional<ContentKey> contentKeyOf(const FileDat &record);

// What counting copies reads of the catalogue, taken on the catalogue's thread so that the
// counting may run on another while the catalogue goes on changing. It holds no names or paths:
// the records are only pointed at, to say who they are.
struct CopiesInput
{
    struct Record
    {
        FileDat *record = nullptr; // who it is: followed on the catalogue's thread only
        ContentKey key; // its size is the record's also while known is false
        Disk::Number disk = Disk::None;
        bool known = false; // whether key holds its content
        bool extra = false; // a further copy on its disk: set by the counting
        qint32 content = -1; // its content's entry: set by the counting
    };
    // A folder's records are those from first, count of them; parent is an index into folders
    // (-1 for a root folder), which are in the tree's pre-order.
    struct FolderRange
    {
        Folder *folder = nullptr;
        int parent = -1;
        qsizetype first = 0;
        qsizetype count = 0;
    };
    std::vector<Record> records;
    std::vector<FolderRange> folders;
    std::vector<Disk::Number> shelf; // the shelf's disks in its order
};
// The input of the whole catalogue, at once.
CopiesInput copiesInput(const Catalogue &catalogue);

// Takes the input folder by folder in the tree's pre-order, so that a window can take it in
// slices between its events. The catalogue may change between slices: the reader holds the
// folders it has still to read, so whoever reads starts again when folders leave, and counts
// what it read as old when anything else changed.
class CopiesInputReader
{
public:
    explicit CopiesInputReader(const Catalogue &catalogue);

    // Reads folders until at least that many more records are read, or every folder is; true
    // when every folder is.
    bool read(qsizetype records);
    qsizetype recordsRead() const { return qsizetype(m_input.records.size()); }
    // The records the catalogue held when the reading began.
    qsizetype recordsToRead() const { return m_recordsToRead; }
    CopiesInput take() { return std::move(m_input); }

private:
    void readFolder(Folder *folder);

    CopiesInput m_input;
    qsizetype m_recordsToRead = 0;
    std::vector<Folder *> m_toRead; // the next one last
    std::vector<int> m_path;        // the folders read from a root down to the last one, by index
};

// What a disk (or the records below a folder) holds, told by what its loss would cost. Each
// content counts once per disk: its first record on the disk is "only here" or "safe
// elsewhere", every further one on the same disk is "duplicated within".
struct CopyFigures
{
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 onlyHereFiles = 0; // records whose content is on no other disk, further copies included
    qint64 onlyHereBytes = 0; // that content, each once: what losing the disk loses
    qint64 safeFiles = 0;     // records whose content also is on another disk
    qint64 safeBytes = 0;     // that content, each once
    qint64 withinBytes = 0;   // further copies of a content on the same disk
    qint64 unknownFiles = 0;  // records without a digest: never counted as safe
    qint64 unknownBytes = 0;

    // What is not known to have a copy on another disk.
    bool hasRisk() const { return onlyHereFiles > 0 || unknownFiles > 0; }
    void add(const CopyFigures &other);
    friend bool operator==(const CopyFigures &, const CopyFigures &) = default;
};

// Where the copies of one content are.
struct ContentSpread
{
    qint64 records = 0;
    std::vector<Disk::Number> disks; // distinct, in the order first met; none stands for no disk
};

// The copies of every content of a catalogue, counted in one pass over its records with a
// table of contents: a content on one disk costs one entry; only a content on several disks
// keeps a list of them. Records without a disk form a group of their own ("no disk"), which
// never counts as another disk: a copy there may be on the very disk that holds the other.
class ContentCopies
{
public:
    struct DiskRow
    {
        Disk::Number disk = Disk::None; // none: the records without a disk
        CopyFigures figures;
    };
    struct FolderRow
    {
        Folder *folder = nullptr;
        CopyFigures figures; // of its records and those of every folder below it
    };

    // Counts the input's records and marks its further copies. The progress counts records; a
    // WorkStopped thrown by it ends the counting.
    static ContentCopies count(CopiesInput &input, const ProgressReport &progress = {});

    // The shelf's disks in its order, then disks that records name but the shelf does not know,
    // then the records without a disk, when there are any.
    const std::vector<DiskRow> &disks() const { return m_disks; }
    const CopyFigures *figuresOf(Disk::Number disk) const;
    // The input's folders in its order.
    const std::vector<FolderRow> &folders() const { return m_folders; }
    // The records of each disk that its loss would lose, in catalogue order: those whose content
    // is on no other disk, and those without a digest.
    const std::vector<FileDat *> &recordsAtRisk(Disk::Number disk) const;

    ContentSpread spreadOf(const ContentKey &key) const;
    // Whether a copy of the content is on the disk.
    bool isOnDisk(const ContentKey &key, Disk::Number disk) const;
    qsizetype contentCount() const { return qsizetype(m_contents.size()); }

private:
    // The first disk a content was met on, and the others in a list of their own.
    struct Content
    {
        ContentKey key;
        quint32 records = 0;
        Disk::Number disk = Disk::None;
        quint16 diskCount = 1;
        qint32 moreDisks = -1; // the first node of the others in m_nodes; -1 for none
        bool onNoDisk = false;
    };
    struct DiskNode
    {
        Disk::Number disk;
        qint32 next;
    };

    // Files the record under its content; true when its disk already holds the content.
    bool file(CopiesInput::Record &record);
    // The content's entry, or -1.
    qint32 find(const ContentKey &key) const;
    // The slot of the table where the key is, or the free one where it goes.
    size_t slotOf(const ContentKey &key) const;
    bool isSafeElsewhere(const Content &content, Disk::Number disk) const;
    CopyFigures &figuresFor(Disk::Number disk);
    void sortDiskRows(const std::vector<Disk::Number> &shelf);

    // An open table of indexes into the contents, twice as large as the records need at most:
    // the contents stay where they are, and the records are filed without a node each.
    std::vector<qint32> m_slots;
    std::vector<Content> m_contents;
    std::vector<DiskNode> m_nodes;
    std::vector<std::optional<CopyFigures>> m_byDisk; // by disk number
    std::vector<std::vector<FileDat *>> m_atRisk; // by disk number
    std::vector<DiskRow> m_disks;
    std::vector<FolderRow> m_folders;
};
