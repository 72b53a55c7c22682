#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/diskshelf.h"
#include "search/searchjob.h"
#include "ui/toolwindowframe.h"
#include "workspace/jobrunner.h"

#include <QWidget>

#include <memory>
#include <unordered_set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class SearchResultsModel;
class Prompts;
class Workspace;
struct SearchTerms;

// The find-files window: criteria (name as text, wildcard or regular expression, size and date
// ranges, comment, MD5 code, state, disk, the current folder or the whole catalogue) and the
// records that meet them all, sortable, each with the disk it is on and whether that disk is
// connected. A result leads to its record in the main window, and the file
// list's commands work on the selected results. It stays open beside the main window; records
// the catalogue disposes of leave its list. The search runs off the window's thread: results
// come in as they are found, and Stop or Escape ends it.
class SearchWindow : public QWidget, private CatalogueObserver
{
    Q_OBJECT

public:
    SearchWindow(Workspace &workspace, Prompts &prompts, const QString &dateCaption, QWidget *parent);
    ~SearchWindow() override;

    // Starts the search the criteria describe, in place of one that runs; a criterion that does
    // not read is told, and the results stay as they were.
    void search();
    // Stops the running search; the results found so far stay.
    void stopSearch();
    bool isSearching() const { return m_job != nullptr; }
    // Given to every search this window starts from now on (see JobRunner::setGate; the progress counts the records looked at); for tests.
    void setSearchGate(JobRunner::Gate gate) { m_gate = std::move(gate); }
    // The terms as the fields hold them.
    SearchTerms terms() const;
    // Fills the fields from terms.
    void setTerms(const SearchTerms &terms);
    // Searches the whole catalogue for every record on the disk, the other criteria cleared.
    void showDisk(Disk::Number disk);
    SearchResultsModel &results() { return *m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildCriteria();
    QTableView *buildTable();
    QWidget *buildCommandButtons();

    // The selected results in the table's order; the current one when none is selected.
    std::vector<FileDat *> selectedRecords() const;
    void showCount();
    void takeFound();
    void searchFinished(bool completed);
    // Lets go of the search without waiting for what it still tells.
    void dropSearch();
    void showSearching(bool searching);
    // The disk criterion's choices and the disk column's names, as the shelf and the mounts are
    // now; the disk chosen stays chosen while the shelf holds it.
    void showDisks();

    void showRecordClick();
    void openClick();
    void openFolderClick();
    void copyMd5Click();
    void checkExistenceClick();
    void exportClick();

    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void catalogueAboutToBeReset() override;
    void catalogueReset() override;
    void shelfChanged() override;

    Workspace &m_workspace;
    Prompts &m_prompts;
    ToolWindowFrame m_frame;
    SearchResultsModel *m_model;
    QSortFilterProxyModel *m_sorted;
    QLineEdit *m_nameEdit;
    QComboBox *m_nameSyntaxBox;
    QLineEdit *m_minSizeEdit;
    QLineEdit *m_maxSizeEdit;
    QLineEdit *m_afterEdit;
    QLineEdit *m_beforeEdit;
    QLineEdit *m_commentEdit;
    QLineEdit *m_md5Edit;
    QComboBox *m_stateBox;
    QComboBox *m_diskBox; // its entries' data: the disk's number, none for any disk
    QLineEdit *m_verifiedAfterEdit;
    QLineEdit *m_verifiedBeforeEdit;
    QComboBox *m_verificationBox;
    QCheckBox *m_currentFolderBox;
    QTableView *m_table;
    QLabel *m_countLabel;
    QPushButton *m_stopBt;

    std::unique_ptr<JobRunner> m_job; // the running search
    SearchJob *m_search = nullptr;    // its work
    std::unique_ptr<JobRunner> m_ended;
    JobRunner::Gate m_gate;
    // While a search runs: the results of the one before, which a pattern that gives up brings
    // back, and the records disposed of since it began, which it may still tell.
    std::vector<FileDat *> m_previous;
    std::unordered_set<const FileDat *> m_gone;
};
