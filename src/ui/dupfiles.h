#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/duplicates.h"
#include "catalogue/filedat.h"
#include "verify/lastcopy.h"
#include "workspace/jobrunner.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class BorderlessWindow;
class DuplicateFilesModel;
class DuplicateSetsModel;
class ImageBt;
class ListedSetsModel;
class Panel;
class Prompts;
struct DuplicateSetRow;
class QAction;
class QCheckBox;
class QItemSelection;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class Workspace;

// The result of a duplicate search, modal: the duplicate sets on the left, one row per MD5
// text, numbered in the order they came, with what their extra copies cost; the records of the
// selected set on the right. Each set remembers which of its files are selected, so the commands
// act on the selected files of every set: open, remove records from the catalogue, delete files
// from disk or move them to the trash, and select all but one file of every set by a rule. A file
// leaves the disk only while another copy of its content stays there; that is checked by a job,
// while the window stays free. Its first messages are English; those of the later commands are
// Chinese, as everywhere else.
class DupFilesForm : public QDialog, private CatalogueObserver
{
    Q_OBJECT

public:
    // dateCaption: the caption of the main file list's date column, which this list repeats.
    DupFilesForm(Prompts &prompts, Workspace &workspace, const QString &dateCaption, QWidget *parent = nullptr);
    ~DupFilesForm() override;

    // Files two records whose MD5 texts are equal, first before second in the search's order;
    // key is their hashText() value. They join the set of that key and text, or start a new set
    // of first. Sets are added before the window is shown.
    void addDuplicatePair(quint32 key, FileDat *first, FileDat *second);
    int setCount() const;
    // A set row's records, in order.
    const std::vector<FileDat *> &setRecords(int row) const;
    bool isDragging() const;
    // Files are being checked and removed from disk.
    bool isRemoving() const { return m_removal != nullptr; }
    // Given to every check and removal of files this window starts from now on; for tests.
    void setRemovalGate(JobRunner::Gate gate) { m_removalGate = std::move(gate); }

Q_SIGNALS:
    // A removal ran, whether or not it took records out of the catalogue: the main window shows
    // its folder again.
    void removalDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Every way of closing ends here: the set lists are let go. While files are being removed,
    // closing stops the removal after the file at hand, and the window closes once it has told
    // what became of the files.
    void done(int result) override;

private:
    using SetKey = std::pair<quint32, QStringView>; // the key and a view of the set's own text
    struct Member
    {
        FileDat *record;
        DuplicateSetRow *set;
    };
    // A removal from disk under way: its job and what its end needs.
    struct Removal
    {
        RemovalMethod method;
        int analysed;
        int withoutPath; // left out: nothing to remove
        QHash<const FileDat *, DuplicateSetRow *> setOf;
        JobRunner *runner;
        DuplicateRemovalJob *job;
    };

    void buildTitlePanel();
    void buildLists();
    void buildMenu();
    QWidget *buildProgressPanel();
    QWidget *buildBottomPanel();
    void formShow();
    bool formKeyDown(int key, QObject *receiver);
    void setsListSelectItem(const QItemSelection &selected, const QItemSelection &deselected);
    void filesListSelectItem(const QItemSelection &selected, const QItemSelection &deselected);
    void filesListResize();
    void shellopenClick();
    void selectallBtClick();
    void removefilesBtClick();
    void deletefilesClick();
    void trashfilesClick();
    void keepOnePerSet(KeepRule rule);
    void ignoreEmptyFilesClick(bool ignore);

    // Lists a set's members with its chosen ones selected; none empties the list.
    void showSet(DuplicateSetRow *set);
    // The files list's selected rows, in list order.
    QList<int> selectedFileRows() const;
    // The selected files of every set, set after set in their numbers' order.
    std::vector<Member> chosenMembers() const;
    // The same, or none after the message that files must be selected: the commands act only
    // while a set is shown.
    std::vector<Member> selectionToProcess();
    // What a confirmation adds to its question: the files it takes from sets not shown, and the
    // sets the last keep rule left alone. Empty, or lines each after a line break.
    QString confirmationNotes(const std::vector<Member> &chosen) const;
    void forgetChoices();
    // Changes what the sets hold or show; the shown set is shown again if it is still listed.
    void changeSets(const std::function<void()> &change);
    void showTotals();
    void showSelectionTotals();
    // Takes the records out of their sets and the files list, and drops the sets left empty.
    void takeOutOfSets(const std::vector<Member> &members);
    // Takes records out of their sets and disposes of them; the catalogue has changed.
    void removeFromCatalogue(const std::vector<Member> &members);
    // Starts deleting or trashing the selected files that pass the last-copy check.
    void removeFromDisk(RemovalMethod method);
    // Checks and removes file after file as a job, with progress and a stop.
    void startRemoval(std::vector<DuplicateRemoval> removals, Removal removal);
    void showRemovalProgress();
    // Applies what the job did to the catalogue and tells the outcome.
    void removalFinished();
    void setCommandsEnabled(bool enabled);
    QString removalSummary(const Removal &removal, const std::vector<RemovalResult> &results) const;

    // The files list names the disks as the shelf and the mounts are now.
    void showDisks();

    // Records disposed of by others leave the sets at once; the catalogue has them no more.
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void shelfChanged() override { showDisks(); }

    Prompts &m_prompts;
    Workspace &m_workspace;
    BorderlessWindow *m_borderless;
    bool m_shown = false;
    // While the sets are built: each set by its key and text, and the records already filed.
    QHash<SetKey, DuplicateSetRow *> m_setKeys;
    QSet<const FileDat *> m_filed;

    DuplicateSetsModel *m_setsModel;
    ListedSetsModel *m_listedSets;
    DuplicateFilesModel *m_filesModel;
    DuplicateSetRow *m_shownSet = nullptr;
    bool m_showingSet = false; // the files list is being filled: its selection is not the user's
    int m_chosenCount = 0;
    // The numbers of the sets that keeping the files of a folder left without a choice.
    QSet<int> m_leftAlone;

    // A removal from disk; none when no removal runs.
    std::unique_ptr<Removal> m_removal;
    bool m_closeRequested = false;
    JobRunner::Gate m_removalGate;
    QTimer *m_progressTimer;
    // The records of the removal under way that were disposed of meanwhile.
    QSet<const FileDat *> m_disposed;

    Panel *m_topPanel;
    ImageBt *m_closeBt;
    QSplitter *m_splitter;
    QTableView *m_setsList;
    QTableView *m_filesList;
    QMenu *m_popupMenu;
    QMenu *m_keepMenu;
    QAction *m_removefilesBt;
    QWidget *m_progressPanel;
    QLabel *m_removalLabel;
    QProgressBar *m_removalProgress;
    QPushButton *m_stopBt;
    QToolButton *m_keepOneBt;
    QCheckBox *m_ignoreEmptyBox;
    QLabel *m_selectionLabel;
    QLabel *m_totalsLabel;
};
