#pragma once

#include "catalogue/catalogue.h"
#include "ui/verifyresultsmodel.h"
#include "verify/verificationsession.h"
#include "verify/verification.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class BorderlessWindow;
class Prompts;
class JobRunner;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class Workspace;

// What a results window does.
enum class VerifyTask {
    Verify,     // every file read and its digest compared
    QuickCheck, // size and date compared
    Update,     // a quick check whose changes are applied together once the user agrees
    CheckDisk,  // disk files looked up in the catalogue by their content
};

// The window of one reading of the disk: its progress while it runs, a stop button, the results
// in a table with a filter button per outcome, the commands that apply them to the catalogue, each
// on the user's say, and the report. It reads on a thread of its own, so the main window stays
// usable meanwhile. The results it keeps guard every apply against records removed or changed since
// they were read; once the catalogue is replaced, reading stops and nothing more can be applied.
class VerifyWindow : public QWidget, private CatalogueObserver
{
    Q_OBJECT

public:
    // scope tells the user what is read: a catalogue folder, the whole catalogue, disk folders;
    // skip, what walking disk folders passes over.
    VerifyWindow(Workspace &workspace, Prompts &prompts, VerifyTask task, const QString &scope, const SkipList &skip,
                 QWidget *parent);
    ~VerifyWindow() override;

    // Verifies the snapshot's records. Reading starts once events run, so the window shows first.
    // All of the records, or the slice of them.
    void verify(const SharedSnapshot &snapshot, const VerifySlice &slice = {});
    // Looks the files below the disk folders up among the catalogue's records.
    void checkDiskFiles(const QStringList &folders);

    // From the call that starts it until its last result is in.
    bool isReading() const;
    void stop();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class State { Waiting, Reading, Stopping, Done, Stopped };

    void buildTitlePanel();
    QWidget *buildProgressArea();
    QWidget *buildFilterButtons();
    QTableView *buildTable();
    QWidget *buildCommandButtons();

    // The reading takes turns on the disks with the workspace's other readers.
    VerificationSession::Runner sessionRunner();
    void startReading(std::unique_ptr<VerificationSession> session);
    void beginReading();
    void takeResults();
    void readingFinished(bool completed);
    void showProgress();
    void showCurrentFile();
    void showState();
    void showSummary();
    // The disks to connect for the files not looked at, and those read at another place.
    static QStringList disksSummary(const Verification &verification);
    void updateFilterButtons();
    void updateCommands();

    ReportRow rowOf(const VerifyResult &result) const;
    // The catalogue place of a record as it is now, or a note that it is gone.
    QString placeOf(const FileDat *record) const;
    // The selected rows of corrupted records whose results are still to be applied.
    std::vector<ReportRow> selectedCorrupted() const;
    qint64 pending(VerifyOutcome outcome) const;
    // Whether the catalogue may take results now; says why not otherwise.
    bool applyAllowed();
    // Asks, applies and tells what became of it.
    void applyKind(const QString &question, const std::function<VerificationSession::Applied()> &apply);
    void appliedToCatalogue(const VerificationSession::Applied &applied);

    void updateModifiedClick();
    void storeDigestsClick();
    void acceptCorruptedClick();
    void restoreFromCopyClick();
    // Applies what the repair restored and tells how each file came out.
    void repairFinished();
    bool isRepairing() const { return m_repair != nullptr; }
    void markMissingClick();
    void moveMovedClick();
    void addNewClick();
    void offerUpdate();
    void saveReportClick();

    void catalogueAboutToBeReset() override;

    Workspace &m_workspace;
    Prompts &m_prompts;
    const SkipList m_skip;
    Catalogue &m_catalogue;
    VerifyTask m_task;
    State m_state = State::Waiting;
    bool m_replaced = false; // the catalogue the results are of is gone
    BorderlessWindow *m_borderless;

    std::unique_ptr<VerificationSession> m_session; // from the start of the reading on

    VerifyResultsModel *m_model;
    OutcomeFilter *m_filter;
    QTimer *m_progressTimer;
    QLabel *m_stateLabel;
    QProgressBar *m_progressBar;
    QLabel *m_progressLabel;
    QLabel *m_currentFileLabel;
    QString m_currentFile; // shown shortened to the label
    std::vector<std::pair<VerifyOutcome, QToolButton *>> m_filterButtons;
    QToolButton *m_allButton;
    QTableView *m_table;
    QLabel *m_summaryLabel;
    QPushButton *m_stopBt;
    QPushButton *m_saveReportBt;
    std::vector<std::pair<VerifyOutcome, QPushButton *>> m_applyButtons;
    QCheckBox *m_keepCorruptBox = nullptr;  // the corrupted file stays beside as name.corrupt
    QCheckBox *m_recordedDateBox = nullptr; // the restored file takes the recorded date
    JobRunner *m_repair = nullptr;          // a child while files are restored from their copies
    std::vector<RepairCandidate> m_repairing;
    bool m_closeAfterRepair = false; // closed while restoring: the files restored are applied first
};
