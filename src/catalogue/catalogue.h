#pragma once

#include "catalogue/diskshelf.h"
#include "catalogue/filedat.h"
#include "catalogue/folder.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

// What changed of a record: only its digest state, which the catalogue file does not keep (loading
// sets it from the digest), a field that the file keeps, or what verification knows of it: kept
// by the file too, but no change the catalogue's owner made, so it rides along with the next save.
enum class RecordChange { State, Stored, Verification };

// Told before and after every change of the catalogue, so that a view never shows a folder or
// record that is gone and whoever holds a record lets go of it in time. Any number of observers
// may watch one catalogue; each overrides what concerns it.
class CatalogueObserver
{
public:
    virtual void foldersAboutToBeInserted(Folder * /*parent*/, int /*first*/, int /*last*/) {}
    virtual void foldersInserted() {}
    virtual void foldersAboutToBeRemoved(Folder * /*parent*/, int /*first*/, int /*last*/) {}
    virtual void foldersRemoved() {}
    virtual void folderAboutToBeMoved(Folder * /*from*/, int /*row*/, Folder * /*to*/, int /*toRow*/) {}
    virtual void folderMoved() {}
    virtual void foldersAboutToBeReordered() {}
    virtual void foldersReordered() {}
    virtual void folderChanged(Folder * /*folder*/) {} // its name or picture
    virtual void catalogueAboutToBeReset() {}
    virtual void catalogueReset() {}

    // Records were appended to the end of a folder's list, first to last.
    virtual void recordsAdded(Folder * /*folder*/, int /*first*/, int /*last*/) {}
    // The records are about to be disposed of, in one batch (a removed folder's with it).
    virtual void recordsAboutToBeRemoved(const std::vector<FileDat *> & /*records*/) {}
    virtual void recordsRemoved() {}
    // The records now belong to the end of the target's list.
    virtual void recordsMoved(const std::vector<FileDat *> & /*records*/, Folder * /*target*/) {}
    // A field of the record changed: state, digest, comment, file facts or real path.
    virtual void recordChanged(FileDat * /*record*/, RecordChange /*change*/) {}
    // A disk of the shelf was added, changed or forgotten.
    virtual void shelfChanged() {}

protected:
    ~CatalogueObserver() = default;
};

// Tells which disk the real file of a record being added is on.
class RecordDisks
{
public:
    virtual Disk::Number diskOf(const FileDat &record) = 0;

protected:
    ~RecordDisks() = default;
};

// The tree of catalogue folders and their records. Catalogue paths name folders from the root
// down, each followed by a backslash: Disk\Photos\2004\.
class Catalogue
{
public:
    Catalogue() = default;
    ~Catalogue();
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;

    void addObserver(CatalogueObserver *observer);
    void removeObserver(CatalogueObserver *observer);

    const Folder::Children &rootFolders() const { return m_roots; }
    // The children of a folder, or the root folders for none.
    const Folder::Children &childrenOf(const Folder *parent) const;
    bool hasFolders() const { return !m_roots.empty(); }

    // Exact, case-sensitive lookups; the first match in display order wins.
    Folder *findRootFolder(QStringView name) const;
    static Folder *findChildFolder(const Folder *parent, QStringView name);

    // Adds a folder after the last child of parent (a root folder for none).
    Folder *addFolder(Folder *parent, const QString &name);
    void renameFolder(Folder *folder, const QString &name);
    // Disposes of a folder with every folder and record below it, the deepest and last first.
    // The observers hear of its records first, so every holder lets go of them.
    void removeFolder(Folder *folder);
    // Makes a folder, with everything below it, the last child of another (a root folder for
    // none). Its records stay the same objects, so queues and lists keep reaching them.
    void moveFolder(Folder *folder, Folder *newParent);
    // Takes records out of their folders' lists and disposes of them, after telling every
    // observer, so the digest queue, the worker and the views let go of them first. A folder
    // shows the picture of a folder without records when its last one goes.
    void disposeRecords(const std::vector<FileDat *> &records);
    // Moves records to the end of the target's list, each out of its own folder's list.
    void moveRecords(const std::vector<FileDat *> &records, Folder *target);
    // Whether folder lies below ancestor.
    static bool isBelow(const Folder *folder, const Folder *ancestor);
    // Orders the children of parent (the root folders for none) by the given comparison;
    // deeper levels keep their order.
    void sortChildren(Folder *parent, const std::function<bool(const Folder *, const Folder *)> &less);
    // Appends a record to a folder's list, which the folder then owns.
    FileDat *appendRecord(Folder *folder, std::unique_ptr<FileDat> record);
    // While set, a record appended without a disk gets the one this tells, before any observer
    // hears of it; none ends it.
    void setRecordDisks(RecordDisks *disks) { m_recordDisks = disks; }

    // The record's fields that change after it is made; each change is announced.
    void setRecordState(FileDat *record, quint8 state);
    // A digest (stored in lower case) and the state that goes with it.
    void setRecordDigest(FileDat *record, const QString &md5, quint8 state);
    void setRecordComment(FileDat *record, const QString &comment);
    // The size, date and exact time of the record's file, as they are on disk now.
    void setRecordFile(FileDat *record, qint64 size, double fileDate, qint64 exactTime);
    void setRecordRealPath(FileDat *record, const QString &realPath);
    // The disk (a number on the shelf, or none) that the record's real file is on.
    void setRecordDisk(FileDat *record, Disk::Number disk);
    // What verification knows of the record: when its file was last found good, and what it last
    // found wrong with it since when. Told only when something changes; returns whether it did.
    bool setRecordVerification(FileDat *record, quint32 confirmedAt, quint8 finding, quint32 findingSince);
    // Sets the folder's picture pair. Loading sets it from the stored file count, which need not
    // match the records found.
    void setFolderPicture(Folder *folder, int imageIndex);

    // The child of parent (a root folder for none) named exactly name, made when missing.
    Folder *findOrAddFolder(Folder *parent, const QString &name);
    // Appends a copy of record to the folder; a pending copy also joins the digest queue.
    FileDat *addRecord(Folder *folder, const FileDat &record, RecordQueue &queue);

    // Finds or creates the folders of path and appends a copy of record to the last one; a
    // pending copy also joins the digest queue. Returns that folder, or none for an empty path.
    Folder *addRecordAtPath(QStringView path, const FileDat &record, RecordQueue &queue);

    // The disks that records are on.
    const DiskShelf &shelf() const { return m_shelf; }
    // A disk first seen: it gets the next free number, which is returned (none when the shelf is full).
    Disk::Number addDisk(const Disk &disk);
    // Takes a disk as it is, its number included, as reading a catalogue file does; false when
    // the number is none or taken.
    bool insertDisk(const Disk &disk);
    // What is known of a disk changed (its name, note, where it was seen); false when the shelf
    // has no disk of that number.
    bool updateDisk(const Disk &disk);
    // The disk leaves the shelf; its records keep their files and lose the reference.
    void forgetDisk(Disk::Number number);
    // Two entries that are one disk: the records of from go to into, and from is forgotten.
    void mergeDisks(Disk::Number from, Disk::Number into);

    // Takes over every folder, record and disk of another catalogue, which is left empty; this
    // catalogue's own are disposed of first.
    void takeFrom(Catalogue &other);
    qint64 folderCount() const;

    // Disposes of every record, folder and disk; the observers hear of it first.
    void clearCatalogue();

    // The folder's path from its root, each name followed by a backslash; empty for none.
    static QString folderPath(const Folder *folder);

    // Visits every folder in the tree's pre-order without recursion.
    template <typename Visit>
    void forEachFolder(Visit visit) const
    {
        forEachFolderFrom(nullptr, visit);
    }
    // Visits top and every folder below it in the tree's pre-order without recursion; every
    // folder of the catalogue when top is null.
    template <typename Visit>
    void forEachFolderFrom(const Folder *top, Visit visit) const
    {
        std::vector<Folder *> stack;
        if (top) {
            stack.push_back(const_cast<Folder *>(top)); // one of this catalogue's own folders
        } else {
            for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
                stack.push_back(it->get());
        }
        while (!stack.empty()) {
            Folder *folder = stack.back();
            stack.pop_back();
            visit(folder);
            const auto &children = folder->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(it->get());
        }
    }

    // Every record of top and the folders below it, in the tree's order; every record for none.
    std::vector<FileDat *> recordsFrom(const Folder *top) const;

    // The first record in catalogue order that satisfies the predicate, or none.
    template <typename Predicate>
    FileDat *findFirstRecord(Predicate matches) const
    {
        FileDat *found = nullptr;
        forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records()) {
                if (!found && matches(*record))
                    found = record.get();
            }
        });
        return found;
    }

private:
    Folder::Children &mutableChildrenOf(Folder *parent);
    static void renumber(Folder::Children &children, size_t from);
    template <typename Call>
    void tell(Call call) const
    {
        for (size_t i = 0; i < m_observers.size(); ++i)
            call(m_observers[i]);
    }

    // Gives every record of from the disk to (none forgets it).
    void moveRecordsToDisk(Disk::Number from, Disk::Number to);

    Folder::Children m_roots;
    DiskShelf m_shelf;
    RecordDisks *m_recordDisks = nullptr;
    std::vector<CatalogueObserver *> m_observers;
};
