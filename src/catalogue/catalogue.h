#pragma once

#include "filedat.h"
#include "folder.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

// Told before and after every structural change of the catalogue, so that a view never shows a
// folder or record that is gone.
class CatalogueObserver
{
public:
    virtual void foldersAboutToBeInserted(Folder *parent, int first, int last) = 0;
    virtual void foldersInserted() = 0;
    virtual void foldersAboutToBeRemoved(Folder *parent, int first, int last) = 0;
    virtual void foldersRemoved() = 0;
    virtual void folderAboutToBeMoved(Folder *from, int row, Folder *to, int toRow) = 0;
    virtual void folderMoved() = 0;
    virtual void foldersAboutToBeReordered() = 0;
    virtual void foldersReordered() = 0;
    virtual void folderChanged(Folder *folder) = 0; // its name or picture
    virtual void catalogueAboutToBeReset() = 0;
    virtual void catalogueReset() = 0;

protected:
    ~CatalogueObserver() = default;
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

    void setObserver(CatalogueObserver *observer) { m_observer = observer; }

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
    // The caller first takes their records out of every queue and stops their digest.
    void removeFolder(Folder *folder);
    // Makes a folder, with everything below it, the last child of another (a root folder for
    // none). Its records stay the same objects, so queues and lists keep reaching them.
    void moveFolder(Folder *folder, Folder *newParent);
    // Takes a record out of its folder's list and disposes of it; the folder shows the picture
    // of a folder without records when its last one goes.
    void disposeRecord(FileDat *record);
    // Moves records to the end of the target's list, each out of its own folder's list.
    void moveRecords(const std::vector<FileDat *> &records, Folder *target);
    // Whether folder lies below ancestor.
    static bool isBelow(const Folder *folder, const Folder *ancestor);
    // Orders the children of parent (the root folders for none) by the given comparison;
    // deeper levels keep their order.
    void sortChildren(Folder *parent, const std::function<bool(const Folder *, const Folder *)> &less);
    // Appends a record to a folder's list, which the folder then owns.
    FileDat *appendRecord(Folder *folder, std::unique_ptr<FileDat> record);
    // Sets the folder's picture pair. Loading sets it from the stored file count, which need not
    // match the records found.
    void setFolderPicture(Folder *folder, int imageIndex);

    // The child of parent (a root folder for none) named exactly name, made when missing.
    Folder *findOrAddFolder(Folder *parent, const QString &name);
    // Appends a copy of record to the folder; a pending copy also joins the digest queue.
    FileDat *addRecord(Folder *folder, const FileDat &record, DigestQueue &queue);

    // Finds or creates the folders of path and appends a copy of record to the last one; a
    // pending copy also joins the digest queue. Returns that folder, or none for an empty path.
    Folder *addRecordAtPath(QStringView path, const FileDat &record, DigestQueue &queue);

    // Takes over every folder and record of another catalogue, which is left empty; this
    // catalogue's own are disposed of first.
    void takeFrom(Catalogue &other);
    qint64 folderCount() const;

    // Disposes of every record and folder. The caller first makes sure no worker or queue can
    // still reach a record.
    void clearCatalogue();

    // The folder's path from its root, each name followed by a backslash; empty for none.
    static QString folderPath(const Folder *folder);

    // Visits every folder in the tree's pre-order without recursion.
    template <typename Visit>
    void forEachFolder(Visit visit) const
    {
        std::vector<Folder *> stack;
        for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
            stack.push_back(it->get());
        while (!stack.empty()) {
            Folder *folder = stack.back();
            stack.pop_back();
            visit(folder);
            const auto &children = folder->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(it->get());
        }
    }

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

    Folder::Children m_roots;
    CatalogueObserver *m_observer = nullptr;
};
