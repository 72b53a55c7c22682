#include "catalogue.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
constexpr char16_t PathSeparator = u'\\';

Folder *findByName(const Folder::Children &folders, QStringView name)
{
    for (const auto &folder : folders) {
        if (folder->name() == name)
            return folder.get();
    }
    return nullptr;
}
} // namespace

Catalogue::~Catalogue()
{
    m_observer = nullptr;
    clearCatalogue();
}

const Folder::Children &Catalogue::childrenOf(const Folder *parent) const
{
    return parent ? parent->children() : m_roots;
}

Folder::Children &Catalogue::mutableChildrenOf(Folder *parent)
{
    return parent ? parent->m_children : m_roots;
}

Folder *Catalogue::findRootFolder(QStringView name) const
{
    return findByName(m_roots, name);
}

Folder *Catalogue::findChildFolder(const Folder *parent, QStringView name)
{
    return parent ? findByName(parent->children(), name) : nullptr;
}

Folder *Catalogue::addFolder(Folder *parent, const QString &name)
{
    auto &siblings = mutableChildrenOf(parent);
    const int row = int(siblings.size());
    if (m_observer)
        m_observer->foldersAboutToBeInserted(parent, row, row);
    auto folder = std::make_unique<Folder>(name, parent);
    folder->m_row = row;
    Folder *added = folder.get();
    siblings.push_back(std::move(folder));
    if (m_observer)
        m_observer->foldersInserted();
    return added;
}

void Catalogue::setFolderPicture(Folder *folder, int imageIndex)
{
    if (folder->m_imageIndex == imageIndex)
        return;
    folder->m_imageIndex = imageIndex;
    if (m_observer)
        m_observer->folderChanged(folder);
}

void Catalogue::renumber(Folder::Children &children, size_t from)
{
    for (size_t row = from; row < children.size(); ++row)
        children[row]->m_row = int(row);
}

void Catalogue::renameFolder(Folder *folder, const QString &name)
{
    folder->m_name = name;
    if (m_observer)
        m_observer->folderChanged(folder);
}

void Catalogue::removeFolder(Folder *folder)
{
    Folder *parent = folder->parent();
    auto &siblings = mutableChildrenOf(parent);
    const int row = folder->row();
    if (m_observer)
        m_observer->foldersAboutToBeRemoved(parent, row, row);
    // Taken out first, then dismantled deepest and last first by its destructor.
    std::unique_ptr<Folder> removed = std::move(siblings[size_t(row)]);
    siblings.erase(siblings.begin() + row);
    renumber(siblings, size_t(row));
    removed.reset();
    if (m_observer)
        m_observer->foldersRemoved();
}

void Catalogue::moveFolder(Folder *folder, Folder *newParent)
{
    Folder *oldParent = folder->parent();
    auto &from = mutableChildrenOf(oldParent);
    auto &to = mutableChildrenOf(newParent);
    const int row = folder->row();
    const int toRow = int(to.size());
    if (m_observer)
        m_observer->folderAboutToBeMoved(oldParent, row, newParent, toRow);
    std::unique_ptr<Folder> moving = std::move(from[size_t(row)]);
    from.erase(from.begin() + row);
    renumber(from, size_t(row));
    moving->m_parent = newParent;
    moving->m_row = int(to.size());
    to.push_back(std::move(moving));
    if (m_observer)
        m_observer->folderMoved();
}

void Catalogue::disposeRecord(FileDat *record)
{
    Folder *folder = record->folder;
    if (!folder)
        return;
    auto &list = folder->m_records;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &held) { return held.get() == record; });
    if (it != list.end())
        list.erase(it);
    if (list.empty())
        setFolderPicture(folder, Folder::PictureWithoutRecords);
}

void Catalogue::moveRecords(const std::vector<FileDat *> &records, Folder *target)
{
    std::unordered_set<const FileDat *> moving(records.begin(), records.end());
    std::vector<Folder *> sources;
    for (FileDat *record : records) {
        if (std::find(sources.begin(), sources.end(), record->folder) == sources.end())
            sources.push_back(record->folder);
    }
    std::unordered_map<const FileDat *, std::unique_ptr<FileDat>> taken;
    for (Folder *source : sources) {
        auto &list = source->m_records;
        auto kept = std::stable_partition(list.begin(), list.end(),
                                          [&](const auto &record) { return !moving.count(record.get()); });
        for (auto it = kept; it != list.end(); ++it)
            taken.emplace(it->get(), std::move(*it));
        list.erase(kept, list.end());
        if (list.empty())
            setFolderPicture(source, Folder::PictureWithoutRecords);
    }
    for (FileDat *record : records)
        appendRecord(target, std::move(taken.at(record)));
}

bool Catalogue::isBelow(const Folder *folder, const Folder *ancestor)
{
    for (const Folder *above = folder ? folder->parent() : nullptr; above; above = above->parent()) {
        if (above == ancestor)
            return true;
    }
    return false;
}

void Catalogue::sortChildren(Folder *parent, const std::function<bool(const Folder *, const Folder *)> &less)
{
    auto &children = mutableChildrenOf(parent);
    if (m_observer)
        m_observer->foldersAboutToBeReordered();
    std::stable_sort(children.begin(), children.end(),
                     [&](const auto &a, const auto &b) { return less(a.get(), b.get()); });
    renumber(children, 0);
    if (m_observer)
        m_observer->foldersReordered();
}

FileDat *Catalogue::appendRecord(Folder *folder, std::unique_ptr<FileDat> record)
{
    record->folder = folder;
    folder->m_records.push_back(std::move(record));
    setFolderPicture(folder, Folder::PictureWithRecords);
    return folder->m_records.back().get();
}

Folder *Catalogue::findOrAddFolder(Folder *parent, const QString &name)
{
    Folder *found = parent ? findChildFolder(parent, name) : findRootFolder(name);
    return found ? found : addFolder(parent, name);
}

FileDat *Catalogue::addRecord(Folder *folder, const FileDat &record, DigestQueue &queue)
{
    FileDat *added = appendRecord(folder, std::make_unique<FileDat>(record));
    if (added->state == StatePending)
        queue.push_back(added);
    return added;
}

Folder *Catalogue::addRecordAtPath(QStringView path, const FileDat &record, DigestQueue &queue)
{
    Folder *target = nullptr;
    for (qsizetype end = path.indexOf(PathSeparator); end >= 0; end = path.indexOf(PathSeparator)) {
        const QStringView name = path.left(end);
        path = path.mid(end + 1);
        Folder *found = target ? findChildFolder(target, name) : findRootFolder(name);
        target = found ? found : addFolder(target, name.toString());
    }
    if (!target)
        return nullptr;
    addRecord(target, record, queue);
    return target;
}

void Catalogue::clearCatalogue()
{
    if (m_roots.empty())
        return;
    if (m_observer)
        m_observer->catalogueAboutToBeReset();
    m_roots.clear();
    if (m_observer)
        m_observer->catalogueReset();
}

void Catalogue::takeFrom(Catalogue &other)
{
    if (m_observer)
        m_observer->catalogueAboutToBeReset();
    m_roots = std::move(other.m_roots);
    other.m_roots.clear();
    if (m_observer)
        m_observer->catalogueReset();
}

qint64 Catalogue::folderCount() const
{
    qint64 count = 0;
    forEachFolder([&](Folder *) { ++count; });
    return count;
}

QString Catalogue::folderPath(const Folder *folder)
{
    std::vector<const Folder *> chain;
    for (; folder; folder = folder->parent())
        chain.push_back(folder);
    QString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const QString &name = (*it)->name();
        path += name;
        if (!name.endsWith(PathSeparator))
            path += PathSeparator;
    }
    return path;
}
