/*
 * Holds the tree of folders, each folder's records and the disk shelf, and sends every change
 * through Catalogue so that each registered observer hears an about-to call before the change and
 * a done call after it. Folders own their children and records through unique pointers in ordered
 * lists. Each folder caches its position in its parent's list as m_row, which renumber restores
 * after an erase or sort. Root folders live in m_roots, and a null parent stands for that list
 * throughout. Record setters write fields and announce a RecordChange kind, and disk operations
 * edit the shelf and then report shelfChanged.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
// Splits names in addRecordAtPath and ends each name in folderPath.
constexpr char16_t PathSeparator = u'\\';

// Scans in list order, so among siblings with the same name the earliest one is returned; names
// must match exactly.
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
    // Observers are dropped first, so clearCatalogue tells nobody about the reset while the
    // catalogue is being destroyed.
    m_observers.clear();
    clearCatalogue();
}

void Catalogue::addObserver(CatalogueObserver *observer)
{
    m_observers.push_back(observer);
}

void Catalogue::removeObserver(CatalogueObserver *observer)
{
    std::erase(m_observers, observer);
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
    // Unlike childrenOf, a null parent yields nullptr here rather than a root lookup;
    // findOrAddFolder and addRecordAtPath call findRootFolder for that case.
    return parent ? findByName(parent->children(), name) : nullptr;
}

Folder *Catalogue::addFolder(Folder *parent, const QString &name)
{
    auto &siblings = mutableChildrenOf(parent);
    // The new folder always goes last, so its row is the current count: with three siblings it
    // lands at row 3 and observers hear first = last = 3.
    const int row = int(siblings.size());
    tell([&](CatalogueObserver *o) { o->foldersAboutToBeInserted(parent, row, row); });
    auto folder = std::make_unique<Folder>(name, parent);
    folder->m_row = row;
    Folder *added = folder.get();
    siblings.push_back(std::move(folder));
    tell([&](CatalogueObserver *o) { o->foldersInserted(); });
    return added;
}

void Catalogue::setFolderPicture(Folder *folder, int imageIndex)
{
    // An unchanged index returns without notifying, so the repeated calls from appendRecord and
    // moveRecords reach observers only on a real change.
    if (folder->m_imageIndex == imageIndex)
        return;
    folder->m_imageIndex = imageIndex;
    tell([&](CatalogueObserver *o) { o->folderChanged(folder); });
}

// Rows before from keep their slots after an erase at from, so only the tail is rewritten: erasing
// row 1 of four moves old rows 2 and 3 to rows 1 and 2.
void Catalogue::renumber(Folder::Children &children, size_t from)
{
    for (size_t row = from; row < children.size(); ++row)
        children[row]->m_row = int(row);
}

void Catalogue::renameFolder(Folder *folder, const QString &name)
{
    // Announced even when the new name equals the old one.
    folder->m_name = name;
    tell([&](CatalogueObserver *o) { o->folderChanged(folder); });
}

void Catalogue::removeFolder(Folder *folder)
{
    // The whole subtree's records are gathered before anything is touched, so observers can
    // release them while they still exist; a subtree without records skips both record
    // notifications.
    const std::vector<FileDat *> records = recordsFrom(folder);
    if (!records.empty())
        tell([&](CatalogueObserver *o) { o->recordsAboutToBeRemoved(records); });
    Folder *parent = folder->parent();
    auto &siblings = mutableChildrenOf(parent);
    const int row = folder->row();
    tell([&](CatalogueObserver *o) { o->foldersAboutToBeRemoved(parent, row, row); });
    // Taken out first, then dismantled deepest and last first by its destructor.
    std::unique_ptr<Folder> removed = std::move(siblings[size_t(row)]);
    // Erasing the emptied slot shifts later siblings down by one, hence renumbering from the same
    // row.
    siblings.erase(siblings.begin() + row);
    renumber(siblings, size_t(row));
    // The subtree is destroyed before foldersRemoved, so no observer that finishes removal can
    // reach a folder of it.
    removed.reset();
    tell([&](CatalogueObserver *o) { o->foldersRemoved(); });
    // recordsRemoved comes last, closing the pair opened before the folder notifications.
    if (!records.empty())
        tell([](CatalogueObserver *o) { o->recordsRemoved(); });
}

std::vector<FileDat *> Catalogue::recordsFrom(const Folder *top) const
{
    std::vector<FileDat *> records;
    // Pre-order walk, so top's own records come first, then each child's subtree in turn.
    forEachFolderFrom(top, [&](const Folder *folder) {
        for (const auto &record : folder->records())
            records.push_back(record.get());
    });
    return records;
}

void Catalogue::moveFolder(Folder *folder, Folder *newParent)
{
    Folder *oldParent = folder->parent();
    auto &from = mutableChildrenOf(oldParent);
    auto &to = mutableChildrenOf(newParent);
    const int row = folder->row();
    const int toRow = int(to.size());
    tell([&](CatalogueObserver *o) { o->folderAboutToBeMoved(oldParent, row, newParent, toRow); });
    // Ownership leaves the slot before the erase, so the folder and everything below it keep their
    // addresses through the move.
    std::unique_ptr<Folder> moving = std::move(from[size_t(row)]);
    from.erase(from.begin() + row);
    renumber(from, size_t(row));
    moving->m_parent = newParent;
    // Read after the erase, so it is the target list's size at the moment of the push.
    moving->m_row = int(to.size());
    to.push_back(std::move(moving));
    tell([&](CatalogueObserver *o) { o->folderMoved(); });
}

void Catalogue::disposeRecords(const std::vector<FileDat *> &records)
{
    if (records.empty())
        return;
    tell([&](CatalogueObserver *o) { o->recordsAboutToBeRemoved(records); });
    // The set gives quick membership tests while each folder's list is filtered.
    std::unordered_set<const FileDat *> doomed(records.begin(), records.end());
    std::vector<Folder *> folders;
    // Each distinct owning folder is listed once, in first-seen order; records without a folder
    // are skipped.
    for (const FileDat *record : records) {
        if (record->folder && std::find(folders.begin(), folders.end(), record->folder) == folders.end())
            folders.push_back(record->folder);
    }
    for (Folder *folder : folders) {
        // Erasing the owning pointers frees the records, which observers were already told about.
        std::erase_if(folder->m_records, [&](const auto &held) { return doomed.count(held.get()) > 0; });
        // Only a folder left with no records changes picture; one that keeps some keeps its
        // picture.
        if (folder->m_records.empty())
            setFolderPicture(folder, Folder::PictureWithoutRecords);
    }
    tell([](CatalogueObserver *o) { o->recordsRemoved(); });
}

void Catalogue::setRecordState(FileDat *record, quint8 state)
{
    record->state = state;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::State); });
}

void Catalogue::setRecordDigest(FileDat *record, const QString &md5, quint8 state)
{
    // Lower-cased so every stored digest has one case, whatever the caller passes.
    record->md5 = md5.toLower();
    record->state = state;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::Stored); });
}

void Catalogue::setRecordFile(FileDat *record, qint64 size, double fileDate, qint64 exactTime)
{
    record->size = size;
    record->fileDate = fileDate;
    record->exactTime = exactTime;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::Stored); });
}

void Catalogue::setRecordComment(FileDat *record, const QString &comment)
{
    record->comment = comment;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::Stored); });
}

void Catalogue::setRecordRealPath(FileDat *record, const QString &realPath)
{
    record->realPath = realPath;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::Stored); });
}

void Catalogue::setRecordDisk(FileDat *record, Disk::Number disk)
{
    // An unchanged disk returns early, so moveRecordsToDisk announces only records whose disk
    // actually changes.
    if (record->disk == disk)
        return;
    record->disk = disk;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::Stored); });
}

bool Catalogue::setRecordVerification(FileDat *record, quint32 confirmedAt, quint8 finding, quint32 findingSince)
{
    // All three fields equal means no notification and a false result.
    if (record->confirmedAt == confirmedAt && record->finding == finding && record->findingSince == findingSince)
        return false;
    record->confirmedAt = confirmedAt;
    record->finding = finding;
    record->findingSince = findingSince;
    tell([&](CatalogueObserver *o) { o->recordChanged(record, RecordChange::Verification); });
    return true;
}

Disk::Number Catalogue::addDisk(const Disk &disk)
{
    const Disk::Number number = m_shelf.add(disk);
    // Disk::None from the shelf means nothing was added, so nobody is told.
    if (number != Disk::None)
        tell([&](CatalogueObserver *o) { o->shelfChanged(); });
    return number;
}

bool Catalogue::insertDisk(const Disk &disk)
{
    if (!m_shelf.insert(disk))
        return false;
    tell([&](CatalogueObserver *o) { o->shelfChanged(); });
    return true;
}

bool Catalogue::updateDisk(const Disk &disk)
{
    if (!m_shelf.replace(disk))
        return false;
    tell([&](CatalogueObserver *o) { o->shelfChanged(); });
    return true;
}

void Catalogue::forgetDisk(Disk::Number number)
{
    // Disk::None or a number not on the shelf is ignored; records lose the reference before the
    // disk leaves, so each recordChanged arrives while the disk still exists.
    if (number == Disk::None || !m_shelf.find(number))
        return;
    moveRecordsToDisk(number, Disk::None);
    m_shelf.remove(number);
    tell([&](CatalogueObserver *o) { o->shelfChanged(); });
}

void Catalogue::mergeDisks(Disk::Number from, Disk::Number into)
{
    if (from == into || !m_shelf.find(from) || !m_shelf.find(into))
        return;
    // Records are retargeted before from leaves the shelf, the same order forgetDisk uses.
    moveRecordsToDisk(from, into);
    m_shelf.remove(from);
    tell([&](CatalogueObserver *o) { o->shelfChanged(); });
}

void Catalogue::moveRecordsToDisk(Disk::Number from, Disk::Number to)
{
    // Walks every folder and record of the tree, whatever the disk.
    forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            if (record->disk == from)
                setRecordDisk(record.get(), to);
        }
    });
}

void Catalogue::moveRecords(const std::vector<FileDat *> &records, Folder *target)
{
    std::unordered_set<const FileDat *> moving(records.begin(), records.end());
    std::vector<Folder *> sources;
    for (FileDat *record : records) {
        // Each source folder is listed once, so its list is partitioned a single time.
        if (std::find(sources.begin(), sources.end(), record->folder) == sources.end())
            sources.push_back(record->folder);
    }
    std::unordered_map<const FileDat *, std::unique_ptr<FileDat>> taken;
    for (Folder *source : sources) {
        auto &list = source->m_records;
        // stable_partition keeps staying records in order and pushes moving ones to the tail: with
        // A, B, C, D and B and D moving, the list becomes A, C and then B, D are parked in taken.
        auto kept = std::stable_partition(list.begin(), list.end(),
                                          [&](const auto &record) { return !moving.count(record.get()); });
        for (auto it = kept; it != list.end(); ++it)
            taken.emplace(it->get(), std::move(*it));
        list.erase(kept, list.end());
        if (list.empty())
            setFolderPicture(source, Folder::PictureWithoutRecords);
    }
    // The target receives records in the order of the argument, not in their old lists' order.
    for (FileDat *record : records) {
        record->folder = target;
        target->m_records.push_back(std::move(taken.at(record)));
    }
    // Runs after the sources' pictures are set, so a target that was also a source and was just
    // emptied ends with the with-records picture.
    if (!records.empty())
        setFolderPicture(target, Folder::PictureWithRecords);
    tell([&](CatalogueObserver *o) { o->recordsMoved(records, target); });
}

bool Catalogue::isBelow(const Folder *folder, const Folder *ancestor)
{
    // Starts at the parent, so a folder is never below itself; a null folder or null ancestor
    // gives false.
    for (const Folder *above = folder ? folder->parent() : nullptr; above; above = above->parent()) {
        if (above == ancestor)
            return true;
    }
    return false;
}

void Catalogue::sortChildren(Folder *parent, const std::function<bool(const Folder *, const Folder *)> &less)
{
    auto &children = mutableChildrenOf(parent);
    tell([&](CatalogueObserver *o) { o->foldersAboutToBeReordered(); });
    // A stable sort keeps folders that compare equal in their current order; every row may change,
    // so renumbering starts at 0.
    std::stable_sort(children.begin(), children.end(),
                     [&](const auto &a, const auto &b) { return less(a.get(), b.get()); });
    renumber(children, 0);
    tell([&](CatalogueObserver *o) { o->foldersReordered(); });
}

FileDat *Catalogue::appendRecord(Folder *folder, std::unique_ptr<FileDat> record)
{
    record->folder = folder;
    // The disk is filled in before the record enters the list, so recordsAdded already sees it; a
    // record with a disk keeps it.
    if (m_recordDisks && record->disk == Disk::None)
        record->disk = m_recordDisks->diskOf(*record);
    folder->m_records.push_back(std::move(record));
    setFolderPicture(folder, Folder::PictureWithRecords);
    // The index of the record just pushed, announced as a one-record range.
    const int row = int(folder->m_records.size()) - 1;
    tell([&](CatalogueObserver *o) { o->recordsAdded(folder, row, row); });
    return folder->m_records.back().get();
}

Folder *Catalogue::findOrAddFolder(Folder *parent, const QString &name)
{
    Folder *found = parent ? findChildFolder(parent, name) : findRootFolder(name);
    return found ? found : addFolder(parent, name);
}

FileDat *Catalogue::addRecord(Folder *folder, const FileDat &record, RecordQueue &queue)
{
    FileDat *added = appendRecord(folder, std::make_unique<FileDat>(record));
    // The queue gets the folder-owned copy, not the caller's record.
    if (added->state == StatePending)
        queue.enqueue(added);
    return added;
}

Folder *Catalogue::addRecordAtPath(QStringView path, const FileDat &record, RecordQueue &queue)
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
    // Nothing to clear means no reset notifications.
    if (m_roots.empty() && m_shelf.isEmpty())
        return;
    tell([&](CatalogueObserver *o) { o->catalogueAboutToBeReset(); });
    m_roots.clear();
    m_shelf.clear();
    tell([&](CatalogueObserver *o) { o->catalogueReset(); });
}

void Catalogue::takeFrom(Catalogue &other)
{
    // This catalogue's own folders and disks are released by the move assignments inside the reset
    // pair; other's observers are not told.
    tell([&](CatalogueObserver *o) { o->catalogueAboutToBeReset(); });
    m_roots = std::move(other.m_roots);
    // Cleared after the move so other is left empty, whatever state a moved-from container is in.
    other.m_roots.clear();
    m_shelf = std::move(other.m_shelf);
    other.m_shelf.clear();
    tell([&](CatalogueObserver *o) { o->catalogueReset(); });
}

qint64 Catalogue::folderCount() const
{
    qint64 count = 0;
    // Counts by walking the whole tree; no count is cached.
    forEachFolder([&](Folder *) { ++count; });
    return count;
}

QString Catalogue::folderPath(const Folder *folder)
{
    std::vector<const Folder *> chain;
    // Collected from the folder up to its root and then read in reverse, root first; a null folder
    // yields an empty path.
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
