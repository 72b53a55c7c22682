#pragma once

#include "catalogue/catalogue.h"
#include "copies/duplicatefolders.h"
#include "workspace/jobrunner.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class DuplicateFoldersJob;
class DuplicateFoldersModel;
class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class Workspace;

// Folders that hold the same files, by content whatever the names: identical, one contained in
// the other, or overlapping by at least a chosen share; catalogue folders or the disk folders of
// the records' real files. The search runs off the window's thread with progress; Stop or Escape
// ends it, and so does hiding the pane. Largest first; each folder leads to the catalogue. A
// catalogue folder disposed of leaves the list; a disk folder is looked up again when shown.
class DuplicateFoldersPane : public QWidget, private CatalogueObserver
{
    Q_OBJECT

public:
    DuplicateFoldersPane(Workspace &workspace, Prompts &prompts, QWidget *parent = nullptr);
    ~DuplicateFoldersPane() override;

    enum class Folders { Catalogue, RealPaths };

    // Starts a search with the options shown, in place of one that runs.
    void search();
    // Stops the running search; the list stays as it was before it.
    void stopSearch();
    bool isSearching() const { return m_job != nullptr; }
    // Given to every search this pane starts from now on (see JobRunner::setGate); for tests.
    void setSearchGate(JobRunner::Gate gate) { m_gate = std::move(gate); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildOptions();
    QWidget *buildCommandButtons();

    void searchFinished(bool completed);
    // Lets go of the search without waiting for what it still tells.
    void dropSearch();
    void showSearching(bool searching);
    void showProgress();
    void showCount();

    void showFirstClick();
    void showSecondClick();
    void showFolder(int side);
    void rowDoubleClicked(const QModelIndex &index);

    void foldersAboutToBeRemoved(Folder *parent, int first, int last) override;
    void catalogueAboutToBeReset() override;

    Workspace &m_workspace;
    Prompts &m_prompts;
    DuplicateFoldersModel *m_model;
    QComboBox *m_foldersBox;
    QCheckBox *m_ignoreEmptyBox;
    QSpinBox *m_minShareBox;
    QPushButton *m_searchBt;
    QPushButton *m_stopBt;
    QProgressBar *m_progressBar;
    QTableView *m_table;
    QLabel *m_countLabel;
    QTimer m_progressTimer; // shows the progress while a search runs

    std::unique_ptr<JobRunner> m_job; // the running search
    DuplicateFoldersJob *m_search = nullptr;
    std::unique_ptr<JobRunner> m_ended;
    JobRunner::Gate m_gate;
    // What the running search's folder numbers stand for: catalogue folders (none once disposed
    // of), or disk folders.
    Folders m_searched = Folders::Catalogue;
    std::vector<Folder *> m_catalogueFolders;
    std::vector<RealPathFolder> m_realPathFolders;
};
