#pragma once

#include "catalogue/catalogue.h"
#include "copies/contentcopies.h"
#include "ui/toolwindowframe.h"
#include "workspace/jobrunner.h"

#include <QWidget>

#include <memory>
#include <optional>

class CopiesJob;
class CopyFiguresModel;
class DuplicateFoldersPane;
class Prompts;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTimer;
class SearchResultsModel;
class Workspace;

// The copies window: for each disk, what exists on it only, what has a copy on another disk and
// what is repeated on it, largest risk first; for the disk chosen, its files without a copy and
// whether it can be retired; for each catalogue folder, the same figures. The counting runs off
// the window's thread, from what it takes of the catalogue when it starts; a change of the
// catalogue meanwhile or later makes the figures old until they are counted again (Refresh, or
// opening the window), and records or folders leaving the catalogue take the figures with them.
class CopiesWindow : public QWidget, private CatalogueObserver
{
    Q_OBJECT

public:
    CopiesWindow(Workspace &workspace, Prompts &prompts, const QString &dateCaption, QWidget *parent);
    ~CopiesWindow() override;

    // Counts again, from the catalogue as it is now.
    void refresh();
    // Whether a counting runs, or is about to start as the window was shown.
    bool isCounting() const;
    // Given to every counting this window starts from now on (see JobRunner::setGate); for tests.
    void setCountGate(JobRunner::Gate gate) { m_gate = std::move(gate); }
    // How many records are read from the catalogue between the window's events; for tests.
    void setReadSlice(qsizetype records) { m_readSlice = records; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildDisksPane();
    QWidget *buildFoldersPane();
    QTableView *newFiguresTable(const char *name, QSortFilterProxyModel *sorted);

    void stopCounting();
    void readSlice();
    void countFinished(bool completed);
    void showStopped();
    void showProgress();
    void apply(ContentCopies copies);
    // Lets go of the figures and of what points into the catalogue, telling why.
    void drop(const QString &why);
    void markOld();
    QString diskName(Disk::Number disk) const;
    void showDisk();
    QString retireSentence(const CopyFiguresModel &model, int row) const;

    void showRecordClick();
    void exportClick();
    void showFolderClick();

    void recordsAdded(Folder *folder, int first, int last) override;
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void recordsMoved(const std::vector<FileDat *> &records, Folder *target) override;
    void recordChanged(FileDat *record, RecordChange change) override;
    void foldersInserted() override;
    void foldersAboutToBeRemoved(Folder *parent, int first, int last) override;
    void folderMoved() override;
    void folderChanged(Folder *folder) override;
    void catalogueAboutToBeReset() override;
    void shelfChanged() override;

    Workspace &m_workspace;
    Prompts &m_prompts;
    ToolWindowFrame m_frame;
    QTabWidget *m_tabs;
    DuplicateFoldersPane *m_duplicateFolders;
    CopyFiguresModel *m_disks;
    QSortFilterProxyModel *m_disksSorted;
    QTableView *m_disksTable = nullptr;
    SearchResultsModel *m_atRisk;
    QSortFilterProxyModel *m_atRiskSorted;
    QTableView *m_atRiskTable = nullptr;
    QLabel *m_retireLabel = nullptr;
    CopyFiguresModel *m_folders;
    QSortFilterProxyModel *m_foldersSorted;
    QTableView *m_foldersTable = nullptr;
    QLabel *m_stateLabel;
    QPushButton *m_stopBt;
    QPushButton *m_refreshBt;
    QTimer *m_progressTimer;
    QTimer *m_refreshTimer;

    // The catalogue is read in slices on its thread, then counted by the job on another.
    std::unique_ptr<CopiesInputReader> m_reader;
    QTimer *m_readTimer;
    qsizetype m_readSlice;
    std::unique_ptr<JobRunner> m_job;
    CopiesJob *m_counting = nullptr;
    JobRunner::Gate m_gate;
    std::optional<ContentCopies> m_copies;
    bool m_old = false; // the catalogue changed since the figures were counted
};
