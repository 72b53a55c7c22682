#include "catalogue.h"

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

void Catalogue::setPicture(Folder *folder, int imageIndex)
{
    if (folder->m_imageIndex == imageIndex)
        return;
    folder->m_imageIndex = imageIndex;
    if (m_observer)
        m_observer->folderChanged(folder);
}

FileDat *Catalogue::appendRecord(Folder *folder, std::unique_ptr<FileDat> record)
{
    record->folder = folder;
    folder->m_records.push_back(std::move(record));
    setPicture(folder, Folder::PictureWithRecords);
    return folder->m_records.back().get();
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

    FileDat *added = appendRecord(target, std::make_unique<FileDat>(record));
    if (added->state == StatePending)
        queue.push_back(added);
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
