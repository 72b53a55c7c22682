#pragma once

#include "filedat.h"
#include "folder.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// Told before and after every structural change of the catalogue, so that a view never shows a
// folder or record that is gone.
class CatalogueObserver
{
public:
    virtual void foldersAboutToBeInserted(Folder *parent, int first, int last) = 0;
    virtual void foldersInserted() = 0;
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
    // Appends a record to a folder's list, which the folder then owns.
    FileDat *appendRecord(Folder *folder, std::unique_ptr<FileDat> record);

    // Finds or creates the folders of path and appends a copy of record to the last one; a
    // pending copy also joins the digest queue. Returns that folder, or none for an empty path.
    Folder *addRecordAtPath(QStringView path, const FileDat &record, DigestQueue &queue);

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
    void setPicture(Folder *folder, int imageIndex);

    Folder::Children m_roots;
    CatalogueObserver *m_observer = nullptr;
};
