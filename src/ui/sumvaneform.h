#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/progress.h"
#include "controls/pictures.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"
#include "workspace/workspace.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class BorderlessWindow;
class CompareWindow;
class Error;
class CatalogueDocument;
class DigestQueue;
class CopiesWindow;
class DisksWindow;
class DupFilesForm;
class FileListModel;
class FoldersTreeView;
class FolderTreeModel;
class ImageBt;
class JobRunner;
class Panel;
class ProgressCyl;
class QAbstractItemView;
class QDropEvent;
class QItemSelection;
class QUrl;
class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QSplitter;
class QTableView;
class SearchWindow;
class QTimer;
class QToolButton;
class VerifyWindow;
struct VerifySlice;
enum class VerifyTask;
struct RecordSnapshot;

// The main window: the folder tree, the file list, the command buttons, the status line and
// the progress bar. It shows the workspace's catalogue and turns the user's commands into work on
// it; the models show what it holds. Other windows reach it through the workspace only.
class SumvaneForm : public QWidget, public LongOperationWindow
{
    Q_OBJECT

public:
    // Where a drag onto the folder tree came from.
    enum class DragSource { FoldersTree, FilesList };

    SumvaneForm(Workspace &workspace, Prompts &prompts, QWidget *parent = nullptr);
    ~SumvaneForm() override;

    Workspace &workspace() override { return m_workspace; }
    CatalogueDocument &document() { return m_workspace.document(); }
    Prompts &prompts() { return m_prompts; }
    Catalogue &catalogue();
    const Catalogue &catalogue() const;
    DigestQueue &digestQueue() { return m_workspace.digestQueue(); }
    Folder *currentFolder() const;
    // A long operation runs.
    bool isBusy() const { return m_workspace.isBusy(); }

    // Shows a text in the status line; unless kept, it clears itself after five seconds.
    void showStatus(const QString &text, bool keep);
    // Moves the progress bar to step out of the total the caller stored in the bar's tag, and
    // lets pending events run.
    void showProgress(qint64 step);
    // Switches the command buttons off for a long operation, or back on as the situation allows.
    void setCommandsEnabled(bool enabled);
    // Progress of core work, shown in the progress bar: the total goes to its tag.
    ProgressReport progressReport() override;
    // Runs a job off the window thread, inside a long operation, and returns once it ended: the
    // window handles events meanwhile, the progress bar follows the job's files, and Esc stops it
    // when the operation allows. Returns whether the job completed.
    bool runJob(JobRunner &runner);

    // Adds a copy of the record under the catalogue path; a pending record joins the queue.
    Folder *addRecordAtPath(QStringView path, const FileDat &record);
    // Adds disk files to the current folder as pending records, but those of the same name and
    // size as a record there already and those that do not exist.
    void addFiles(const QStringList &paths);
    // How files and folders are opened with the system's programs; tests replace it.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    // Empties the catalogue and the views that show it.
    void clearCatalogue();
    // Reads a catalogue file in place of the catalogue, as the load command does after its
    // dialog; a name that does not exist leaves the catalogue empty.
    void loadCatalogue(const QString &fileName);
    const QString &fileName() const;
    // Fills the file list with a folder's records, or empties it for none.
    void showFolderFiles(Folder *folder);
    // The list row that shows a record, or -1.
    int findListIndexOfRecord(const FileDat *record) const;
    // Where the options menu opens: just below and right of its button.
    QPoint optionsPopupPoint() const;
    bool isDragging() const;
    // A drop onto a folder of the tree (none: beside every folder).
    void foldersTreeDragDrop(Folder *target, DragSource source);
    // Shows a record: its folder revealed and chosen, its row of the file list selected and
    // scrolled to.
    void showRecord(FileDat *record);
    // The file list's commands on records that another window lists: open the first one's real
    // file or its folder, copy its MD5 code, check that each real file exists (fromFileList: the
    // file list's selection, which is let go).
    void openRealFile(const std::vector<FileDat *> &records);
    void openRealFolder(const std::vector<FileDat *> &records);
    void copyMd5(const std::vector<FileDat *> &records);
    void checkRecordsExistence(const std::vector<FileDat *> &records, bool fromFileList = false);
    // Shows the window of a duplicate search that found sets; none: modally, as the user sees it.
    void setDuplicatesViewer(std::function<void(DupFilesForm &)> viewer) { m_showDuplicates = std::move(viewer); }

public Q_SLOTS:
    void createFolderBtClick();
    void removeFolderBtClick();
    void addFilesBtClick();
    void addFoldersBtClick();
    void commentsBtClick();
    void removeFilesBtClick();
    void checkDupBtClick();
    void searchAllDupBtClick();
    void loadMdRegBtClick();
    void saveMdBtClick();
    void optionsBtClick();
    void exitBtClick();
    void minimizeBtClick();

    void filSelectallfilesClick();
    void filCountfilesClick();
    void filCheckexistenceClick();
    void filShellopenClick();
    void filOpenfolderClick();
    void filRemoverealpathClick();
    void filDeletefilesClick();
    void filTipClick();
    void filCopymd5Click();

    void folCreatenewrootClick();
    void folAddnewsubClick();
    void folChangenameClick();
    void folMovesubfoldertorootClick();
    void folCountfilesClick();
    void folRemoverealpathClick();
    void folSortfoldersClick();
    void folExpandfoldersClick();
    void folContractfoldersClick();

    void morSearchmd5Click();
    void morRestartallmd5Click();
    void morRecalculatemd5Click();
    void morSkipfilecalculatedClick();
    void morStopmd5calculationClick();
    void exportBtClick();
    void morExportlistClick();
    void morImportlistClick();
    void folExportlistClick();
    void folImportlistClick();

    void folVerifyClick();
    void folVerifysliceClick();
    void folQuickcheckClick();
    void folUpdateClick();
    void folRelocateClick();
    void morVerifyClick();
    void morVerifysliceClick();
    void morQuickcheckClick();
    void morUpdateClick();
    void morRelocateClick();
    void morCheckdiskClick();
    void morFindfilesClick();
    void folDisksClick();
    void morDisksClick();
    void folCompareClick();
    void morComparecatalogueClick();
    void morMergecatalogueClick();
    void morCopiesClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTitlePanel();
    void buildWorkArea();
    void buildBottomPanel();
    void buildMenus();
    static QString windowTitleText();
    void buildLanguageMenu();
    void buildSkipMenu();
    void editSkipListClick();
    QToolButton *addCommandButton(const char *name, QPoint place, const QString &caption,
                                  const QString &hint, Pictures::Picture picture, bool enabled,
                                  void (SumvaneForm::*handler)());
    QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption, Pictures::Picture picture,
                         void (SumvaneForm::*handler)());
    // Runs a command of a button or menu item, unless a long operation runs: the catalogue it
    // works on must stay as it is until it ends.
    void runCommand(void (SumvaneForm::*handler)());
    // Whether a long operation runs; if so, the user is told that the command must wait.
    bool refusedWhileBusy();
    void longOperationBegins() override;
    void showOperationStatus(const QString &status) override;
    // While a stoppable long operation runs, Esc asks it to stop.
    void allowStop(bool allowed) override;
    void longOperationEnded() override;
    void throwIfStopRequested();

    void foldersTreeChange(Folder *node);
    QString dateColumnCaption() const;
    void connectDigestQueue();
    // Runs what another window asks of this one on records it lists.
    void runRecordCommand(Workspace::RecordCommand command, const std::vector<FileDat *> &records);
    void showFolder(Folder *folder);
    // Asks whether to save unsaved changes first; false when the catalogue must stay: the user
    // cancelled, or the save failed or was cancelled.
    bool offerToSave(const QString &question);
    bool folderNameExists(Folder *parent, const QString &name) const;
    void selectFolder(Folder *folder);
    void createRootFolder();
    void createSubFolder(Folder *parent);
    void foldersTreeEdited(Folder *folder, const QString &name);
    void removeFolder(Folder *folder);
    void setSubtreeExpanded(bool expanded);
    void moveFolder(Folder *folder, Folder *target);
    void saveCatalogue();
    // Holds the catalogue file as sumvane-cli does, so that neither writes over the other's
    // changes. Empty when held; else what the user is told: another program holds it (the file
    // held before stays held then).
    QString holdCatalogueFile(const QString &fileName);
    // Checksum lists of top and every folder below it; of the whole catalogue when top is null.
    void exportChecksumLists(const Folder *top);
    void exportChecksumFile(const Folder *top);
    void writeMediaLists(const Folder *top);
    void importChecksumLists(Folder *under);
    FileDialogRequest catalogueDialog(const QString &title, const QString &filter) const;
    // Makes a folder visible in the tree: its ancestors are expanded and the tree scrolls to it.
    void revealFolder(Folder *folder);
    void digestStarted(FileDat *record);
    void followDigest(FileDat *record);
    void followCurrentDigest();
    void digestDone(FileDat *record);
    void digestFoundDamage(FileDat *record);
    void digestDrained();
    // Tells of the files the queue found damaged since it last did.
    void tellDamageFound();
    // While the queue works: files and bytes left, speed and time left in the progress bar's
    // hint, and the share done in the bar unless a long operation holds it.
    void showQueueProgress();
    // Scrolls the list to a record's row a moment later: a stream of digests scrolls once.
    void scrollToRecordSoon(const FileDat *record);
    void scrollToShownRecord();
    // A record whose file is missing names its disk for the end of the digests.
    void queueForDigest(FileDat *record, int &withoutPath, int &missing);
    // The digests missed a file of a record that is on a disk of the shelf.
    void noteDiskOfMissedDigest(const FileDat *record);
    // What the status line adds when files were missed on disks of the shelf that are not
    // connected: which disks to connect; empty when none is offline.
    QString disksToConnectNote(const std::vector<Disk::Number> &disks);
    void showDisksToConnect(const std::vector<Disk::Number> &disks);
    // Starts the digest queue unless it is working already.
    void startDigestsIfIdle();
    QString analysisReport(int analysed, int withoutPath, int missing) const;
    void filesListSelectItem(const QItemSelection &selected, const QItemSelection &deselected);
    void filesListResize();
    bool filesListDrop(QDropEvent *event);
    void filesListColumnClick(int column);
    std::vector<FileDat *> selectedRecords() const;
    void updateFolderCommands();
    void updateSaveCommand();
    void popupUnlessBusy(QMenu *menu, const QPoint &globalPos);
    void letEventsRun();
    void formShow();
    bool formCloseQuery();
    void formClose();
    void cleTimerTimer();
    void clearStatus();
    void formKeyDown(int key, QWidget *focused);
    bool isEditingFolderName() const;

    // Comparing the catalogue with the disk.
    void buildVerifyMenus();
    void verifyCurrentFolder(VerifyTask task);
    void verifyCatalogue(VerifyTask task);
    void verifySlice(const Folder *top);
    // The records of top and every folder below it; of the whole catalogue when top is null.
    void verifyRecords(VerifyTask task, const Folder *top);
    // The records of a snapshot, unless none of them has a real file; scope tells which they are.
    // Reads the records, or the slice of them when one is given.
    void verifySnapshot(VerifyTask task, std::shared_ptr<const std::vector<RecordSnapshot>> snapshot, const QString &scope,
                        const VerifySlice *slice = nullptr);
    void relocateRealFiles(const Folder *top);
    // One reading of the disk at a time: a window still reading is shown instead, with a word why.
    bool raiseReadingWindow();
    VerifyWindow *newVerifyWindow(VerifyTask task, const QString &scope);
    // Stops their readings and closes them: they hold the catalogue and the digest queue.
    void closeVerifyWindows();

    // The disks window, and what it asks of this one.
    void buildDisksMenus();
    void showDisksWindow();
    void runDiskCommand(Workspace::DiskCommand command, Disk::Number disk);
    // The copies window.
    void buildCopiesMenu();
    // Verifies the records on a disk of the shelf.
    void verifyDisk(Disk::Number disk);
    // Gives the records without a disk the disk their real file is on now.
    void assignDisks();

    // Comparing with another folder or catalogue, and merging another catalogue.
    void buildCompareMenus();
    CompareWindow &showCompareWindow();
    // The catalogue file the user chooses to read beside the open one; empty when cancelled.
    QString chooseOtherCatalogue(const QString &title);
    // Reads it as loading does, with progress and Esc to stop; none when stopped or when it
    // cannot be read (the user is told).
    std::unique_ptr<Catalogue> readOtherCatalogue(const QString &fileName);
    static QString catalogueOpenFilter();
    // The second line of a load error: which file, and in plain words what is wrong with it.
    static QString loadFailureCause(const QString &fileName, const Error &error);

    // Duplicate search.
    void collectDuplicates(const std::vector<FileDat *> &candidates, DupFilesForm &window);
    // The window when it holds a set, else the message that none was found.
    void showDuplicates(DupFilesForm &window, const QString &noneFound);
    std::function<void(DupFilesForm &)> m_showDuplicates;

    Workspace &m_workspace;
    Prompts &m_prompts;
    FolderTreeModel *m_folderTreeModel;
    FileListModel *m_fileListModel;
    BorderlessWindow *m_borderless;

    QString m_operationStatus; // the running long operation's status text
    QString m_noticeAfterDigests; // what adding folders left out, told again when its digests end
    // The disks of records whose files the digest commands and the queue missed since the queue
    // last drained, each once: those not connected are named when it drains.
    std::vector<Disk::Number> m_disksOfMissedDigests;
    bool m_shown = false;
    bool m_stopRequested = false; // Esc during a stoppable long operation
    QShortcut *m_stopShortcut;
    QElapsedTimer m_sinceEvents; // since pending events last ran during a long operation
    std::function<bool(const QUrl &)> m_openUrl;
    const FileDat *m_recordToShow = nullptr;
    QTimer *m_scrollTimer;
    QTimer *m_queueProgressTimer;
    QTimer *m_followTimer; // while it runs, the tree and list follow the digests no further
    quint64 m_digestsStarted = 0;
    quint64 m_digestsFollowed = 0; // m_digestsStarted when the window last followed a digest
    QStringList m_damagedFiles;    // found by the queue since the window last told of them

    Panel *m_topPanel;
    ImageBt *m_minimizeBt;
    ImageBt *m_exitBt;
    QSplitter *m_splitter;
    FoldersTreeView *m_foldersTree;
    QTableView *m_filesList;
    Panel *m_bottomPanel;
    QToolButton *m_createFolderBt;
    QToolButton *m_removeFolderBt;
    QToolButton *m_addFilesBt;
    QToolButton *m_addFoldersBt;
    QToolButton *m_commentsBt;
    QToolButton *m_removeFilesBt;
    QToolButton *m_checkDupBt;
    QToolButton *m_searchAllDupBt;
    QToolButton *m_loadMdRegBt;
    QToolButton *m_saveMdBt;
    QToolButton *m_optionsBt;
    QLabel *m_statusPanel;
    ProgressCyl *m_progressBar;
    QTimer *m_cleTimer;
    QMenu *m_filesMenu;
    QMenu *m_foldersMenu;
    QMenu *m_optionsPopup;
    QAction *m_folChangename;
    SearchWindow *m_searchWindow = nullptr;
    DisksWindow *m_disksWindow = nullptr;
    CompareWindow *m_compareWindow = nullptr;
    CopiesWindow *m_copiesWindow = nullptr;
};
