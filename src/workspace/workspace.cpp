/*
 * Ties the workspace's parts together and keeps its cached state valid. The disk locator is
 * dropped whenever the mounts or the disk system change, and rebuilt on the next request. The
 * current folder is cleared when the catalogue removes it or one of its ancestors, or resets.
 */
#include "workspace/workspace.h"

#include "catalogue/support.h"
#include "storage/cataloguesave.h"

Workspace::Workspace(QObject *parent)
    : QObject(parent), m_queue(m_document.catalogue()), m_arbiter(&m_queue), m_mountWatcher(new MountWatcher(this))
{
    catalogue().addObserver(this);
    connect(m_mountWatcher, &MountWatcher::mountsChanged, this, [this] {
        m_locator.reset();
        Q_EMIT mountsChanged();
    });
}

void Workspace::setDiskSystem(std::unique_ptr<DiskSystem> system)
{
    m_diskSystem = std::move(system);
    m_locator.reset();
    Q_EMIT mountsChanged();
}

const DiskLocator &Workspace::diskLocator()
{
    if (!m_locator)
        m_locator = std::make_unique<DiskLocator>(*m_diskSystem);
    return *m_locator;
}

Workspace::~Workspace()
{
    // This runs in the destructor body, so the queue stops while the document whose catalogue it
    // was built on is still alive.
    m_queue.shutDown();
    catalogue().removeObserver(this);
}

void Workspace::setCurrentFolder(Folder *folder)
{
    m_currentFolder = folder;
}

bool Workspace::wouldReplaceCatalogue(const QString &target) const
{
    const QString &file = m_document.fileName();
    if (file.isEmpty())
        return false;
    return inputReplacedBy(target, {file, backupName(file)}).has_value();
}

void Workspace::foldersAboutToBeRemoved(Folder *parent, int first, int last)
{
    if (!m_currentFolder)
        return;
    const auto &siblings = catalogue().childrenOf(parent);
    for (int row = first; row <= last; ++row) {
        const Folder *leaving = siblings[size_t(row)].get();
        // Clears on the first removed sibling that is the current folder or an ancestor of it, so
        // the pointer never outlives its folder.
        if (m_currentFolder == leaving || Catalogue::isBelow(m_currentFolder, leaving)) {
            setCurrentFolder(nullptr);
            return;
        }
    }
}

void Workspace::catalogueAboutToBeReset()
{
    setCurrentFolder(nullptr);
}
