#pragma once

#include "catalogue/catalogue.h"
#include "digest/digestqueue.h"
#include "disks/disklocator.h"
#include "disks/disksystem.h"
#include "disks/mountwatcher.h"
#include "storage/cataloguedocument.h"
#include "workspace/diskarbiter.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The session of one open catalogue, which outlives every window and command that works on it:
// the document (catalogue, file, unsaved state), the queue of records waiting for their digest,
// the arbiter of the disks that jobs and the queue read, and the folder the user works in. Windows and commands take a workspace and nothing of each
// other; what one asks of another (show this record) goes through its signals.
class Workspace : public QObject, private CatalogueObserver
{
    Q_OBJECT

public:
    explicit Workspace(QObject *parent = nullptr);
    ~Workspace() override;

    CatalogueDocument &document() { return m_document; }
    const CatalogueDocument &document() const { return m_document; }
    Catalogue &catalogue() { return m_document.catalogue(); }
    const Catalogue &catalogue() const { return m_document.catalogue(); }
    DigestQueue &digestQueue() { return m_queue; }
    // Who reads which disk: every job's runner asks it, and the digest queue leaves the disks
    // that jobs read.
    DiskArbiter &diskArbiter() { return m_arbiter; }

    // What the machine tells of its disks; tests give a table in its place.
    const DiskSystem &diskSystem() const { return *m_diskSystem; }
    void setDiskSystem(std::unique_ptr<DiskSystem> system);
    // The disks as they are mounted now: read again after mountsChanged() was told.
    const DiskLocator &diskLocator();

    // The catalogue folder the user works in; none when no folder is chosen. It is let go of
    // before the folder is disposed of.
    Folder *currentFolder() const { return m_currentFolder; }
    void setCurrentFolder(Folder *folder);

    // Whether the main window is in a long operation: the catalogue then changes by that
    // operation alone, and other windows leave it as it is until it ends. Operations nest: each
    // begin returns whether it is the outermost one, each end whether it ended the outermost.
    bool isBusy() const { return m_longOperations > 0; }
    bool beginLongOperation() { return m_longOperations++ == 0; }
    bool endLongOperation() { return --m_longOperations == 0; }

    // Whether writing target would replace the open catalogue's file or its backup, by whatever
    // name (a link, a second name) it is given.
    bool wouldReplaceCatalogue(const QString &target) const;

    // The commands that the window showing the catalogue runs on records that another window
    // lists: show the first one (its folder chosen, its row selected), open its real file or its
    // folder, copy its digest, check that each real file exists.
    enum class RecordCommand { Show, OpenFile, OpenFolder, CopyMd5, CheckExistence };
    void request(RecordCommand command, const std::vector<FileDat *> &records)
    {
        Q_EMIT recordCommandRequested(command, records);
    }

    // What the window showing the catalogue does for a disk of the shelf that another window
    // lists: show its files in the find-files window, verify its records; or for every record
    // without a disk: find the disk its file is on now.
    enum class DiskCommand { ShowFiles, Verify, Assign };
    void request(DiskCommand command, Disk::Number disk) { Q_EMIT diskCommandRequested(command, disk); }

    // The window showing the catalogue chooses the folder, opened in the tree, and comes forward.
    void requestShowFolder(Folder *folder) { Q_EMIT showFolderRequested(folder); }

Q_SIGNALS:
    // A filesystem was mounted or unmounted: disks may have come or gone.
    void mountsChanged();
    void recordCommandRequested(Workspace::RecordCommand command, const std::vector<FileDat *> &records);
    void diskCommandRequested(Workspace::DiskCommand command, Disk::Number disk);
    void showFolderRequested(Folder *folder);

private:
    void foldersAboutToBeRemoved(Folder *parent, int first, int last) override;
    void catalogueAboutToBeReset() override;

    CatalogueDocument m_document;
    DigestQueue m_queue;
    DiskArbiter m_arbiter;
    std::unique_ptr<DiskSystem> m_diskSystem = std::make_unique<LocalDiskSystem>();
    std::unique_ptr<DiskLocator> m_locator; // none until asked for, and after a change
    MountWatcher *m_mountWatcher;
    Folder *m_currentFolder = nullptr;
    int m_longOperations = 0; // running, one inside another
};
