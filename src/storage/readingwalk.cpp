#include "storage/readingwalk.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Index = DocumentTree::Index;
constexpr Index None = DocumentTree::None;
constexpr qint64 PassStepInterval = 5;

Folder *parentOf(const Folder *folder)
{
    return folder ? folder->parent() : nullptr;
}

class ReadingWalk
{
public:
    ReadingWalk(DocumentTree &tree, Catalogue &catalogue, CatalogueTotals &totals)
        : m_tree(tree)
        , m_catalogue(catalogue)
        , m_totals(totals)
    {}

    void run(const ProgressReport &progress);

private:
    Index firstChildNotNamed(Index element, ElementKind kind) const;
    Folder *readFolderElement(Index element, Folder *parent);

    DocumentTree &m_tree;
    Catalogue &m_catalogue;
    CatalogueTotals &m_totals;
    std::vector<std::unique_ptr<FileDat>> m_records; // one folder's, reused
};

// One pass per step: descend into the first child that is not "Files" when "Folders" is at
// least 1, else go across to the next sibling, else go up to the nearest ancestor with a next
// sibling, which is read as a folder whatever its name.
void ReadingWalk::run(const ProgressReport &progress)
{
    Index element = m_tree.documentElement();
    Folder *folder = nullptr;
    progress.setTotal(std::clamp<qint64>(m_tree.total(), std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
    for (qint64 pass = 0; element != None; ++pass) {
        if (pass % PassStepInterval == 0)
            progress.advance(pass);
        // A count of subfolders with no child to descend to is passed over.
        const Index child =
            m_tree.hasSubfolders(element) ? firstChildNotNamed(element, ElementKind::Files) : None;
        if (child != None) {
            element = child;
            if (m_tree.kind(element) == ElementKind::Folder)
                folder = readFolderElement(element, folder);
        } else if (m_tree.nextSibling(element) != None) {
            element = m_tree.nextSibling(element);
            if (m_tree.kind(element) == ElementKind::Folder)
                folder = readFolderElement(element, parentOf(folder));
        } else {
            element = m_tree.parent(element);
            folder = parentOf(folder);
            while (element != None) {
                if (m_tree.nextSibling(element) != None) {
                    element = m_tree.nextSibling(element);
                    folder = readFolderElement(element, parentOf(folder));
                    break;
                }
                element = m_tree.parent(element);
                folder = parentOf(folder);
            }
        }
    }
}

Index ReadingWalk::firstChildNotNamed(Index element, ElementKind kind) const
{
    Index child = m_tree.firstChild(element);
    while (child != None && m_tree.kind(child) == kind)
        child = m_tree.nextSibling(child);
    return child;
}

// The folder's picture follows its stored file count: with a positive count it is the picture
// of a folder with records even when no record was found.
Folder *ReadingWalk::readFolderElement(Index element, Folder *parent)
{
    const QString name = m_tree.folderName(element);
    const bool hasFileCount = m_tree.hasFileCount(element);
    Folder *folder = m_catalogue.addFolder(parent, name);
    if (!hasFileCount)
        return folder;

    m_records.clear();
    const Index files = firstChildNotNamed(element, ElementKind::Folder);
    if (files != None) {
        for (Index child = m_tree.firstChild(files); child != None;
             child = m_tree.nextSibling(child)) {
            if (m_tree.kind(child) != ElementKind::File)
                continue;
            std::unique_ptr<FileDat> record = m_tree.takeRecord(child);
            if (record->disk != Disk::None && !m_catalogue.shelf().find(record->disk))
                record->disk = Disk::None; // a disk the shelf does not hold is not known
            m_totals.addSize(record->size);
            m_records.push_back(std::move(record));
        }
    }
    if (m_records.empty()) {
        m_catalogue.setFolderPicture(folder, Folder::PictureWithRecords);
        return folder;
    }
    for (auto &record : m_records)
        m_catalogue.appendRecord(folder, std::move(record));
    m_totals.records += qint64(m_records.size());
    return folder;
}

} // namespace

void readCatalogue(DocumentTree &tree, Catalogue &catalogue, CatalogueTotals &totals,
                   const ProgressReport &progress)
{
    const DiskShelf shelf = tree.takeShelf();
    for (const Disk &disk : shelf.disks())
        catalogue.insertDisk(disk);
    ReadingWalk(tree, catalogue, totals).run(progress);
}
