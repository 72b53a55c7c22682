#pragma once

#include "catalogue/catalogue.h"
#include "disks/shelfrows.h"
#include "ui/toolwindowframe.h"
#include "verify/relocation.h"
#include "workspace/jobrunner.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class DiskShelfModel;
class Prompts;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class RelocationPreview;
class Workspace;

// The disks window: one row per disk of the shelf, with what the catalogue holds of it and
// whether it is connected now; the user renames disks, notes where they are kept, shows or
// verifies their files, points the real paths of a disk connected elsewhere to where it is,
// forgets a disk or merges two entries of one disk. It follows the shelf, the records and the
// disks being connected and removed. It stays open beside the main window.
class DisksWindow : public QWidget, private CatalogueObserver
{
    Q_OBJECT

public:
    DisksWindow(Workspace &workspace, Prompts &prompts, QWidget *parent);
    ~DisksWindow() override;

    DiskShelfModel &model() { return *m_model; }
    // Reads the shelf and the mounts again.
    void refresh();
    // Whether the relocation's preview is looking at the disk.
    bool isPreviewing() const { return m_previewing != nullptr; }
    // Given to every preview this window starts from now on (see JobRunner::setGate); for tests.
    void setPreviewGate(JobRunner::Gate gate) { m_gate = std::move(gate); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTableView *buildTable();
    QWidget *buildCommandButtons();

    // The row of the table's current disk; none when there is none.
    const ShelfRow *currentRow() const;
    // The selected rows, in the shelf's order.
    std::vector<const ShelfRow *> selectedRows() const;
    void showState();
    // Tells the user, and returns true, when the main window's long operation holds the catalogue.
    bool refusedWhileBusy();
    // Reads the shelf and the mounts again unless the window is closed: opening it does.
    void refreshIfShown();
    // Reads the shelf again once the changes that come together are done.
    void refreshSoon();

    void renameClick();
    void noteClick();
    void showFilesClick();
    void verifyClick();
    void relocateClick();
    void verifyPeriodClick();
    void assignClick();
    void forgetClick();
    void mergeClick();
    void relocationPreviewed(bool completed);
    void applyRelocation(const Relocation::Preview &preview);
    void dropPreview();

    void recordsAdded(Folder *folder, int first, int last) override;
    void recordsRemoved() override;
    void recordChanged(FileDat *record, RecordChange change) override;
    void shelfChanged() override;
    void catalogueAboutToBeReset() override;
    void catalogueReset() override;

    Workspace &m_workspace;
    Prompts &m_prompts;
    ToolWindowFrame m_frame;
    DiskShelfModel *m_model;
    QSortFilterProxyModel *m_sorted;
    QTableView *m_table;
    QLabel *m_stateLabel;
    QTimer *m_refreshTimer;

    // The relocation being previewed: its disk, where its real paths go, and the job.
    Disk::Number m_relocatedDisk = Disk::None;
    DiskMove m_move;
    std::unique_ptr<JobRunner> m_previewing;
    RelocationPreview *m_preview = nullptr;
    JobRunner::Gate m_gate;
};
