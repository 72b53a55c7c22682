/*
 * Runs one verification task (verify, quick check, update from disk or check disk files) on a
 * VerificationSession, shows its results, and lets the user apply what was found to the catalogue.
 * After construction the caller calls verify() or checkDiskFiles(), which hand the session to
 * startReading; that queues beginReading. The runner's resultsReady signal feeds takeResults,
 * which turns each result into a ReportRow for the model, and its finished signal ends in
 * readingFinished. A 250 ms timer polls progress, and m_state moves from Waiting to Reading, then
 * to Stopping, Done or Stopped. Restoring corrupted files from copies runs on a second runner,
 * m_repair. A catalogue reset sets m_replaced, which stops the reading and blocks every apply
 * command.
 */
#include "ui/verifywindow.h"

#include "catalogue/errors.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "controls/imagebt.h"
#include "controls/panel.h"
#include "digest/digestqueue.h"
#include "storage/cataloguedocument.h"
#include "ui/borderlesswindow.h"
#include "ui/commandbutton.h"
#include "ui/look.h"
#include "ui/prompts.h"
#include "verify/cataloguecheck.h"
#include "workspace/jobrunner.h"
#include "workspace/workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>
#include <utility>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

// The close button in buildTitlePanel is placed from this width.
constexpr QSize ClientSize(860, 520);
constexpr int ProgressIntervalMs = 250; // a few times a second is all the eye can follow

QString titleOf(VerifyTask task)
{
    switch (task) {
    case VerifyTask::Verify: return VerifyWindow::tr("校验文件");
    case VerifyTask::QuickCheck: return VerifyWindow::tr("快速检查");
    case VerifyTask::Update: return VerifyWindow::tr("从磁盘更新");
    case VerifyTask::CheckDisk: return VerifyWindow::tr("检查磁盘文件");
    }
    return {};
}

// The outcomes a task can find, in the order of their filter buttons.
std::vector<VerifyOutcome> outcomesOf(VerifyTask task)
{
    using enum VerifyOutcome;
    // QuickCheck and Update share one list. buildCommandButtons uses this list too: an outcome
    // left out here loses both its filter button and its apply button.
    switch (task) {
    case VerifyTask::Verify: return {Corrupted, Modified, Missing, Unreadable, Moved, New, Offline, Digested, Ok};
    case VerifyTask::QuickCheck:
    case VerifyTask::Update: return {Modified, Missing, Moved, New, Offline, Unchanged};
    case VerifyTask::CheckDisk: return {Catalogued, New, Unreadable};
    }
    return {};
}

// The five strings go to DigestProgress::describe in the order of the Wording fields.
DigestProgress::Wording progressWording()
{
    return {VerifyWindow::tr("剩余 %1 个文件 (%2)"), VerifyWindow::tr(", %1/秒, 约需 %2"), VerifyWindow::tr("小时"),
            VerifyWindow::tr("分"), VerifyWindow::tr("秒")};
}

int countText(qint64 count)
{
    // tr's %n takes an int, so larger counts are capped: 3,000,000,000 becomes 2,147,483,647.
    return int(qMin<qint64>(count, INT_MAX));
}

// "Filter" and the outcome's word: FilterCorrupted.
QString filterButtonName(VerifyOutcome outcome)
{
    const QString word = verifyOutcomeName(outcome);
    // Only the first character is upper-cased and the rest is kept as given. An empty name yields
    // just "Filter".
    return u"Filter"_s + word.left(1).toUpper() + word.mid(1);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Both roles are set so that the colour shows whether the widget paints its text as a button
    // or as a window.
    Look::setColour(widget, QPalette::ButtonText, colour);
    Look::setColour(widget, QPalette::WindowText, colour);
}

} // namespace

VerifyWindow::VerifyWindow(Workspace &workspace, Prompts &prompts, VerifyTask task, const QString &scope,
                           const SkipList &skip, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_workspace(workspace),
      m_prompts(prompts),
      m_skip(skip),
      m_catalogue(workspace.catalogue()),
      m_task(task),
      m_borderless(new BorderlessWindow(this, ClientSize, {{1, 1, 200, 30}, {8, 10}, titleOf(task)})),
      m_model(new VerifyResultsModel(this)),
      m_filter(new OutcomeFilter(this)),
      m_progressTimer(new QTimer(this))
{
    setObjectName(u"VerifyWindow"_s);
    setWindowTitle(titleOf(task));
    // The window is deleted when it closes, and its destructor then ends the session.
    setAttribute(Qt::WA_DeleteOnClose);
    Look::setColour(this, QPalette::Window, Look::WindowColour);
    setAutoFillBackground(true);

    // The table views the proxy, not the model. Sorting by SortRole makes sizes and dates compare
    // as numbers and outcomes by rank.
    m_filter->setSourceModel(m_model);
    m_filter->setSortRole(VerifyResultsModel::SortRole);
    m_progressTimer->setInterval(ProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &VerifyWindow::showProgress);

    buildTitlePanel();
    auto *content = new QWidget(this);
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(8, 6, 8, 8);
    box->setSpacing(5);
    auto *scopeLabel = new QLabel(scope, content);
    scopeLabel->setObjectName(u"ScopeLabel"_s);
    box->addWidget(scopeLabel);
    box->addWidget(buildProgressArea());
    box->addWidget(buildFilterButtons());
    box->addWidget(buildTable(), 1);
    m_summaryLabel = new QLabel(content);
    m_summaryLabel->setObjectName(u"SummaryLabel"_s);
    m_summaryLabel->setWordWrap(true);
    box->addWidget(m_summaryLabel);
    box->addWidget(buildCommandButtons());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_borderless->title().panel);
    layout->addWidget(content, 1);

    // The counts on the filter buttons are refreshed whenever a batch of rows is appended.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &VerifyWindow::updateFilterButtons);
    // The catalogue calls catalogueAboutToBeReset on this window. The destructor removes the
    // observer again.
    m_catalogue.addObserver(this);
    // No session exists yet. isReading and pending both check m_session, so the window starts with
    // the apply buttons disabled.
    showState();
    updateFilterButtons();
    updateCommands();
}

VerifyWindow::~VerifyWindow()
{
    m_session.reset(); // stops the reading, waits for its thread and gives its disks back
    m_catalogue.removeObserver(this);
}

// ---- Building

void VerifyWindow::buildTitlePanel()
{
    Panel *panel = m_borderless->title().panel;
    // With a client width of 860, the button starts at x = 835. The anchor keeps it at the right
    // edge as the window resizes.
    ImageBt *closeBt = Look::newTitleButton("CloseBt", {ClientSize.width() - 25, 6}, tr("关闭"), Picture::Close, panel);
    panel->anchor(closeBt, Qt::TopEdge | Qt::RightEdge);
    // Closing goes through closeEvent, so the reading stops and a running repair delays the close.
    connect(closeBt, &ImageBt::clicked, this, &QWidget::close);
}

QWidget *VerifyWindow::buildProgressArea()
{
    auto *area = new QWidget(this);
    auto *grid = new QVBoxLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);

    auto *barRow = new QHBoxLayout;
    m_stateLabel = new QLabel(area);
    m_stateLabel->setObjectName(u"StateLabel"_s);
    m_stateLabel->setMinimumWidth(110);
    m_progressBar = new QProgressBar(area);
    m_progressBar->setObjectName(u"ReadingProgress"_s);
    m_progressBar->setRange(0, 100);
    m_stopBt = new QPushButton(tr("停止"), area);
    m_stopBt->setObjectName(u"StopBt"_s);
    m_stopBt->setIcon(Pictures::commandIcon(Picture::Stop));
    connect(m_stopBt, &QPushButton::clicked, this, &VerifyWindow::stop);
    barRow->addWidget(m_stateLabel);
    barRow->addWidget(m_progressBar, 1);
    barRow->addWidget(m_stopBt);
    grid->addLayout(barRow);

    m_progressLabel = new QLabel(area);
    m_progressLabel->setObjectName(u"ProgressLabel"_s);
    grid->addWidget(m_progressLabel);
    m_currentFileLabel = new QLabel(area);
    m_currentFileLabel->setObjectName(u"CurrentFileLabel"_s);
    // A long path is shortened to the label, never the window widened to the path.
    m_currentFileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_currentFileLabel);
    return area;
}

QWidget *VerifyWindow::buildFilterButtons()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    // A QButtonGroup is exclusive by default, so checking one filter unchecks the one checked
    // before.
    auto *group = new QButtonGroup(this); // one filter at a time
    const auto addFilter = [&](const QString &name, std::optional<VerifyOutcome> outcome) {
        auto *button = new QToolButton(row);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        group->addButton(button);
        box->addWidget(button);
        // The outcome is captured by value. std::nullopt for the "all" button shows every row.
        connect(button, &QToolButton::clicked, this, [this, outcome] { m_filter->showOnly(outcome); });
        return button;
    };
    m_allButton = addFilter(u"FilterAll"_s, std::nullopt);
    // This matches the filter's initial state, in which no outcome is chosen.
    m_allButton->setChecked(true);
    for (VerifyOutcome outcome : outcomesOf(m_task))
        m_filterButtons.emplace_back(outcome, addFilter(filterButtonName(outcome), outcome));
    box->addStretch(1);
    return row;
}

QTableView *VerifyWindow::buildTable()
{
    m_table = new QTableView(this);
    m_table->setObjectName(u"ResultsList"_s);
    m_table->setModel(m_filter);
    Look::setUpResultsTable(m_table);
    QHeaderView *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    // There is one width per column, in Column order. If ColumnCount grew without a new entry
    // here, that column's width would be zero.
    static constexpr int widths[VerifyResultsModel::ColumnCount] = {80, 200, 260, 80, 80, 130, 130, 230, 230, 200};
    for (int column = 0; column < VerifyResultsModel::ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // What needs attention comes first; within an outcome, the order the results came in.
    header->setSortIndicator(VerifyResultsModel::OutcomeColumn, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    return m_table;
}


QWidget *VerifyWindow::buildCommandButtons()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    // Each apply command is tied to the outcome it acts on. Its button is enabled only while that
    // outcome has results pending.
    struct Command
    {
        VerifyOutcome outcome;
        const char *name;
        QString caption;
        void (VerifyWindow::*handler)();
    };
    const Command commands[] = {
        {VerifyOutcome::Modified, "UpdateModifiedBt", tr("更新已修改的文件..."), &VerifyWindow::updateModifiedClick},
        {VerifyOutcome::Digested, "StoreDigestsBt", tr("保存新算出的 MD5..."), &VerifyWindow::storeDigestsClick},
        {VerifyOutcome::Corrupted, "AcceptCorruptedBt", tr("接受所选损坏文件的 MD5..."), &VerifyWindow::acceptCorruptedClick},
        {VerifyOutcome::Corrupted, "RestoreFromCopyBt", tr("从副本恢复..."), &VerifyWindow::restoreFromCopyClick},
        {VerifyOutcome::Missing, "MarkMissingBt", tr("标记找不到的文件..."), &VerifyWindow::markMissingClick},
        {VerifyOutcome::Moved, "MoveMovedBt", tr("更新已移动的文件..."), &VerifyWindow::moveMovedClick},
        {VerifyOutcome::New, "AddNewBt", tr("添加新文件..."), &VerifyWindow::addNewClick},
    };
    // Checking disk files gets no apply buttons, only Save report.
    if (m_task != VerifyTask::CheckDisk) {
        const std::vector<VerifyOutcome> found = outcomesOf(m_task);
        for (const Command &command : commands) {
            // A button is made only for an outcome the task can find. A quick check gets the
            // Modified, Missing, Moved and New buttons, but neither the MD5 button nor the two
            // Corrupted ones.
            if (std::find(found.begin(), found.end(), command.outcome) != found.end())
                m_applyButtons.emplace_back(command.outcome, addCommandButton(row, command.name, command.caption, this, command.handler));
        }
    }
    // The two options belong to restoring from copies, so they exist only alongside the Corrupted
    // buttons, which only the Verify task has.
    if (std::any_of(m_applyButtons.begin(), m_applyButtons.end(),
                    [](const auto &button) { return button.first == VerifyOutcome::Corrupted; })) {
        m_keepCorruptBox = new QCheckBox(tr("保留损坏的文件 (.corrupt)"), row);
        m_keepCorruptBox->setObjectName(u"KeepCorruptBox"_s);
        m_keepCorruptBox->setToolTip(tr("恢复后把损坏的文件以 .corrupt 结尾的名字留在原处, 而不是移到回收站"));
        m_recordedDateBox = new QCheckBox(tr("使用记录的日期"), row);
        m_recordedDateBox->setObjectName(u"RecordedDateBox"_s);
        m_recordedDateBox->setToolTip(tr("恢复的文件使用目录中记录的修改日期, 而不是副本的日期"));
        box->addWidget(m_keepCorruptBox);
        box->addWidget(m_recordedDateBox);
    }
    box->addStretch(1);
    m_saveReportBt = addCommandButton(row, "SaveReportBt", tr("保存报告..."), this, &VerifyWindow::saveReportClick);
    m_saveReportBt->setIcon(Pictures::commandIcon(Picture::ExportCsv));
    return row;
}

// ---- Reading

void VerifyWindow::verify(const SharedSnapshot &snapshot, const VerifySlice &slice)
{
    // The rows' stored fields point into the snapshot, so the model holds it for as long as it
    // shows those rows.
    m_model->keepSnapshot(snapshot);
    // Only Verify reads whole files. QuickCheck and Update both run in Quick mode.
    const VerifyMode mode = m_task == VerifyTask::Verify ? VerifyMode::Full : VerifyMode::Quick;
    auto session = std::make_unique<VerificationSession>(m_catalogue, snapshot, mode, sessionRunner());
    session->setSlice(slice);
    startReading(std::move(session));
}

void VerifyWindow::checkDiskFiles(const QStringList &folders)
{
    // Checking disk files works from a list of folders and has no snapshot.
    startReading(std::make_unique<VerificationSession>(m_catalogue, folders, sessionRunner()));
}

VerificationSession::Runner VerifyWindow::sessionRunner()
{
    // Every session reads its disks through the workspace's disk arbiter.
    return {&m_workspace.diskArbiter(), this};
}

void VerifyWindow::startReading(std::unique_ptr<VerificationSession> session)
{
    // Any earlier session is destroyed by the move.
    m_session = std::move(session);
    m_session->setSkipList(m_skip);
    connect(&m_session->runner(), &JobRunner::resultsReady, this, &VerifyWindow::takeResults);
    connect(&m_session->runner(), &JobRunner::finished, this, &VerifyWindow::readingFinished);
    // Started once the window shows.
    QMetaObject::invokeMethod(this, &VerifyWindow::beginReading, Qt::QueuedConnection);
    showState();
    updateCommands();
}

void VerifyWindow::beginReading()
{
    // Only Waiting advances. If stop() already set Stopping, that state is kept.
    if (m_state == State::Waiting)
        m_state = State::Reading;
    m_session->runner().start();
    m_progressTimer->start();
    showState();
}

bool VerifyWindow::isReading() const
{
    // Done and Stopped count as not reading. Without a session, nothing is being read.
    return m_session && (m_state == State::Waiting || m_state == State::Reading || m_state == State::Stopping);
}

void VerifyWindow::stop()
{
    // Stop acts on a running repair and on the reading alike, so one button and closeEvent serve
    // both.
    if (isRepairing())
        m_repair->stop();
    if (!isReading())
        return;
    m_session->runner().stop();
    m_state = State::Stopping;
    showState();
    updateCommands();
}

void VerifyWindow::takeResults()
{
    // Found results are always taken from the session, even when they are then dropped after a
    // catalogue replacement.
    const std::vector<VerifyResult> found = m_session->takeFound();
    if (m_replaced || found.empty())
        return; // the results of a catalogue that is gone name nothing
    std::vector<ReportRow> rows;
    rows.reserve(found.size());
    for (const VerifyResult &result : found)
        rows.push_back(rowOf(result));
    m_model->append(std::move(rows));
}

ReportRow VerifyWindow::rowOf(const VerifyResult &result) const
{
    // A result whose record has a stored snapshot gets that record's place. Otherwise the places
    // of its holders are sorted and joined with "; ", which gives an empty place when there are no
    // holders.
    if (const RecordSnapshot *stored = result.record ? m_session->storedOf(result.record) : nullptr)
        return reportRowOf(result, stored, placeOf(result.record));
    QStringList places;
    for (const FileDat *holder : result.holders)
        places << placeOf(holder);
    places.sort();
    return reportRowOf(result, nullptr, places.join(u"; "_s));
}

QString VerifyWindow::placeOf(const FileDat *record) const
{
    // After a replacement, or once the session reports the record gone, the record must not be
    // read, so a fixed note stands in for its place.
    if (m_replaced || m_session->isGone(record))
        return tr("(已不在目录中)");
    return Catalogue::folderPath(record->folder) + record->name;
}

void VerifyWindow::readingFinished(bool completed)
{
    // A last batch may be waiting when finished arrives. Taking it first means the summary and
    // counts below include it.
    takeResults();
    m_progressTimer->stop();
    m_state = completed ? State::Done : State::Stopped;
    showProgress();
    showState();
    showSummary();
    updateCommands();
    // After a replacement, the corrupted warning, the per-disk verification times and the update
    // offer are all skipped.
    if (m_replaced)
        return;
    const qint64 corrupted = pending(VerifyOutcome::Corrupted);
    if (corrupted > 0)
        m_prompts.error(tr("发现 %n 个可能已损坏的文件: 大小和日期都没有变, 内容却与记录的 MD5 码不同。", nullptr,
                           countText(corrupted)));
    // Only a reading that ran to its end records, in UTC, when disks were fully verified.
    if (completed)
        m_session->noteCompleteDiskVerifications(QDateTime::currentDateTimeUtc());
    if (m_task == VerifyTask::Update && completed)
        offerUpdate();
}

// ---- Showing

void VerifyWindow::showProgress()
{
    // While a repair runs, its progress takes over the bar and both labels. For example, 3 files
    // done of 8 shows 37 percent.
    if (isRepairing()) {
        const JobProgress progress = m_repair->progress();
        m_progressBar->setValue(progress.filesTotal > 0 ? int(progress.filesDone * 100 / progress.filesTotal) : 0);
        m_progressLabel->setText(tr("正在从副本恢复: %1 / %2 个文件").arg(progress.filesDone).arg(progress.filesTotal));
        m_currentFile = QDir::toNativeSeparators(progress.currentFile);
        m_currentFileLabel->setToolTip(m_currentFile);
        showCurrentFile();
        return;
    }
    const VerifyProgress progress = m_session->runner().progress();
    int percent = 0;
    // Done always shows 100. Otherwise bytes are used when known, falling back to file counts: 1.5
    // GB of 6 GB gives 25.
    if (m_state == State::Done)
        percent = 100;
    else if (progress.bytesTotal > 0)
        percent = int(progress.bytesDone * 100 / progress.bytesTotal);
    else if (progress.filesTotal > 0)
        percent = int(progress.filesDone * 100 / progress.filesTotal);
    // The clamp keeps the bar in range should the done count pass the total.
    m_progressBar->setValue(std::clamp(percent, 0, 100));

    QString text = progress.bytesTotal > 0
        ? tr("已读取 %1 / %2 个文件 (%3 / %4)")
              .arg(progress.filesDone)
              .arg(progress.filesTotal)
              .arg(formatSize(progress.bytesDone), formatSize(progress.bytesTotal))
        : tr("已读取 %1 / %2 个文件").arg(progress.filesDone).arg(progress.filesTotal);
    // The rate and time estimate are added only while reading. Once it ended, only the counts
    // remain.
    if (isReading())
        text += u"; "_s + DigestProgress::describe(m_session->runner().figures(), progressWording());
    m_progressLabel->setText(text);
    // The current file is cleared once the reading ends, which empties its label.
    m_currentFile = isReading() ? QDir::toNativeSeparators(progress.currentFile) : QString();
    m_currentFileLabel->setToolTip(m_currentFile);
    showCurrentFile();
}

void VerifyWindow::showCurrentFile()
{
    const QString text = m_currentFile.isEmpty() ? QString() : tr("当前文件: %1").arg(m_currentFile);
    // The path is elided in the middle to the label's current width. This is why resizeEvent calls
    // this method again.
    m_currentFileLabel->setText(m_currentFileLabel->fontMetrics().elidedText(text, Qt::ElideMiddle,
                                                                              m_currentFileLabel->width()));
}

void VerifyWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showCurrentFile();
}

void VerifyWindow::showState()
{
    QString text;
    switch (m_state) {
    case State::Waiting:
    case State::Reading: text = tr("正在读取..."); break;
    case State::Stopping: text = tr("正在停止..."); break;
    case State::Done: text = tr("完成"); break;
    case State::Stopped: text = tr("已停止"); break;
    }
    // A replaced catalogue overrides the reading state on the label.
    if (m_replaced)
        text = tr("目录已被替换");
    m_stateLabel->setText(text);
}

void VerifyWindow::showSummary()
{
    QStringList lines;
    if (const CatalogueCheck *check = m_session->check()) {
        const CatalogueCheck::Summary &summary = check->summary();
        lines << tr("已在目录中: %1 个文件 (%2); 不在目录中: %3 个文件 (%4); 无法读取: %5 个文件。")
                     .arg(summary.cataloguedFiles)
                     .arg(formatSize(summary.cataloguedBytes))
                     .arg(summary.newFiles)
                     .arg(formatSize(summary.newBytes))
                     .arg(summary.unreadableFiles);
    }
    const Verification *verification = m_session->verification();
    if (verification && verification->skipped() > 0)
        lines << tr("%n 个记录没有真实路径, 已跳过。", nullptr, countText(verification->skipped()));
    // The per-disk tallies and the unreached count are shown only once reading has ended.
    if (verification && !isReading()) // its tallies are complete once the reading ended
        lines << disksSummary(*verification);
    if (verification && !isReading() && verification->notReached() > 0)
        lines << tr("预算已用完: 还有 %n 个文件留待下次校验, 也没有查找新文件。", nullptr,
                    countText(verification->notReached()));
    // Folders and names that could not be read are listed in full, joined by "; ".
    const DiskReadProblems &problems = m_session->reading().problems();
    if (!problems.unreadableFolders.isEmpty())
        lines << tr("%n 个文件夹无法读取: %1", nullptr, int(problems.unreadableFolders.size()))
                     .arg(problems.unreadableFolders.join(u"; "_s));
    if (!problems.skippedNames.isEmpty())
        lines << tr("%n 个文件的名称无法使用, 已略过: %1", nullptr, int(problems.skippedNames.size()))
                     .arg(problems.skippedNames.join(u"; "_s));
    if (problems.passedOver > 0)
        lines << tr("已跳过 %n 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见主窗口的选项菜单)。", nullptr,
                    countText(problems.passedOver));
    if (m_replaced)
        lines << tr("目录已被替换, 这些结果不能再应用。");
    // Each part of the summary gets its own line.
    m_summaryLabel->setText(lines.join(u'\n'));
}

QStringList VerifyWindow::disksSummary(const Verification &verification)
{
    QStringList lines;
    QStringList toConnect;
    // Offline disks are gathered into one "please connect" line that is placed first. Each disk
    // mounted elsewhere gets a line of its own.
    for (const auto &[number, tally] : verification.disks()) {
        const QString name = tally.disk.disk.displayName();
        if (tally.offline > 0)
            toConnect << tr("“%1” (%n 个文件)", nullptr, countText(tally.offline)).arg(name);
        if (tally.elsewhere > 0)
            lines << tr("磁盘“%1”现在挂载于 %2, 其中 %n 个文件已在那里读取。", nullptr, countText(tally.elsewhere))
                         .arg(name, QDir::toNativeSeparators(tally.disk.mountPoint));
    }
    if (!toConnect.isEmpty())
        lines.prepend(tr("请连接磁盘: %1").arg(toConnect.join(u", "_s)));
    return lines;
}

void VerifyWindow::updateFilterButtons()
{
    m_allButton->setText(tr("全部 (%1)").arg(m_model->rowCount()));
    for (const auto &[outcome, button] : m_filterButtons) {
        const qint64 count = m_model->count(outcome);
        button->setText(u"%1 (%2)"_s.arg(VerifyResultsModel::outcomeText(outcome)).arg(count));
        // The bold red style is set once the first corrupted file arrives. It is never undone,
        // because counts only grow.
        if (outcome == VerifyOutcome::Corrupted && count > 0) {
            QFont bold = button->font();
            bold.setBold(true);
            button->setFont(bold);
            setTextColour(button, QColor(0xD0, 0x00, 0x00));
        }
    }
}

void VerifyWindow::updateCommands()
{
    // Results can be applied only once reading has ended and no repair is running. Each button
    // also needs at least one result of its outcome pending.
    const bool settled = (m_state == State::Done || m_state == State::Stopped) && !isRepairing();
    for (const auto &[outcome, button] : m_applyButtons)
        button->setEnabled(settled && pending(outcome) > 0);
    // Stop is disabled while Stopping, because a second request would add nothing.
    m_stopBt->setEnabled(m_state == State::Waiting || m_state == State::Reading || isRepairing());
    m_saveReportBt->setEnabled(settled);
}

// ---- Applying

qint64 VerifyWindow::pending(VerifyOutcome outcome) const
{
    // Without a session, or after a replacement, nothing is pending, which keeps every apply
    // button disabled.
    if (!m_session || m_replaced)
        return 0;
    return m_session->pending(outcome);
}

bool VerifyWindow::applyAllowed()
{
    if (m_replaced) {
        m_prompts.information(tr("目录已被替换, 这些结果不能再应用。"));
        return false;
    }
    // Applying while the main window runs another operation is refused.
    if (m_workspace.isBusy()) {
        m_prompts.information(tr("主窗口正在进行其他操作, 请等它完成后再应用结果。"));
        return false;
    }
    return true;
}

void VerifyWindow::applyKind(const QString &question, const std::function<VerificationSession::Applied()> &apply)
{
    // The question is asked only after the checks pass, so the user is never asked about something
    // that would then be refused.
    if (!applyAllowed() || m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    appliedToCatalogue(apply());
}

void VerifyWindow::appliedToCatalogue(const VerificationSession::Applied &applied)
{
    // The document is marked changed only when some record changed. Records that are only queued
    // wait for their digest.
    if (applied.changed > 0)
        m_workspace.document().markChanged(CatalogueDocument::MarkedAnyway::VerificationApplied);
    DigestQueue &queue = m_workspace.digestQueue();
    // The digest queue is started when anything changed or was queued and the queue holds work.
    if (applied.changed + applied.queued > 0 && !queue.isEmpty())
        queue.start(); // the records that wait for their digest
    const QString done = tr("已更改 %n 个记录。", nullptr, applied.changed);
    // The state label reports, for example, "3 records changed" and adds the queued count when it
    // is not zero.
    m_stateLabel->setText(applied.queued == 0
                              ? done
                              : done + u' ' + tr("%n 个记录将在算出新的 MD5 码后更新。", nullptr, applied.queued));
    // Records changed or removed after the reading are left as they are, and the user is told how
    // many.
    if (applied.leftAlone > 0)
        m_prompts.information(done + u'\n'
                              + tr("%n 个记录在读取之后已被更改或移除, 没有动它们。", nullptr, applied.leftAlone));
    updateCommands();
}

void VerifyWindow::updateModifiedClick()
{
    const int count = countText(pending(VerifyOutcome::Modified));
    // A full verify already has each file's new MD5. A quick check or update has to compute it
    // again.
    const QString question = m_task == VerifyTask::Verify
        ? tr("将更新 %n 个已修改的文件的大小、日期和 MD5 码。继续吗?", nullptr, count)
        : tr("将更新 %n 个已修改的文件的大小和日期, 并重新计算它们的 MD5 码。继续吗?", nullptr, count);
    applyKind(question, [this] { return m_session->updateModified(m_workspace.digestQueue()); });
}

void VerifyWindow::storeDigestsClick()
{
    applyKind(tr("将保存 %n 个文件新算出的 MD5 码。继续吗?", nullptr, countText(pending(VerifyOutcome::Digested))),
              [this] { return m_session->storeDigests(); });
}

void VerifyWindow::markMissingClick()
{
    applyKind(tr("将把 %n 个找不到的文件标记为丢失。继续吗?", nullptr, countText(pending(VerifyOutcome::Missing))),
              [this] { return m_session->markMissing(); });
}

void VerifyWindow::moveMovedClick()
{
    applyKind(tr("将把 %n 个已移动的文件的记录指向它们的新位置。继续吗?", nullptr, countText(pending(VerifyOutcome::Moved))),
              [this] { return m_session->moveMoved(m_workspace.digestQueue()); });
}

void VerifyWindow::addNewClick()
{
    applyKind(tr("将把 %n 个新文件添加到目录中, 并计算它们的 MD5 码。继续吗?", nullptr, countText(pending(VerifyOutcome::New))),
              [this] { return m_session->addNew(m_workspace.digestQueue()); });
}

std::vector<ReportRow> VerifyWindow::selectedCorrupted() const
{
    // A selected row counts only if it has a stored snapshot and its record is among the session's
    // Corrupted results.
    std::unordered_set<const FileDat *> waiting;
    for (const VerifyResult &result : m_session->results()) {
        if (result.outcome == VerifyOutcome::Corrupted)
            waiting.insert(result.record);
    }
    std::vector<ReportRow> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows()) {
        // Selections are proxy indices, so they are mapped back to the model to find the row.
        const ReportRow &row = m_model->row(m_filter->mapToSource(index).row());
        if (row.outcome == VerifyOutcome::Corrupted && row.stored && waiting.count(row.stored->record))
            rows.push_back(row);
    }
    return rows;
}

// Each corrupted record is accepted on its own question: the new digest may be that of damage.
void VerifyWindow::acceptCorruptedClick()
{
    if (!applyAllowed())
        return;
    const std::vector<ReportRow> rows = selectedCorrupted();
    if (rows.empty()) {
        m_prompts.information(tr("请先在列表中选择已损坏的文件。"));
        return;
    }
    VerificationSession::Applied total;
    // Each file is asked about separately. Answering No skips only that file, and the totals of
    // the accepted ones are added up.
    for (const ReportRow &row : rows) {
        const QString question =
            tr("\"%1\" 的大小和日期都没有变, 内容却已不同, 文件可能已损坏。\n记录的 MD5 码: %2\n现在的 MD5 码: %3\n"
               "确定要接受现在的 MD5 码吗?")
                .arg(QDir::toNativeSeparators(row.realFile), row.stored->md5.toString(), row.foundDigest);
        if (m_prompts.confirm(question) != Prompts::Answer::Yes)
            continue;
        total += m_session->acceptCorrupted(row.stored->record);
    }
    // The report runs even when every question was declined, showing zero records changed.
    appliedToCatalogue(total);
}

// Restores the selected corrupted files from other records' files that read good now, on a job of
// its own with progress and stop; the records restored are confirmed once it ended.
void VerifyWindow::restoreFromCopyClick()
{
    if (!applyAllowed() || isRepairing())
        return;
    const std::vector<ReportRow> rows = selectedCorrupted();
    if (rows.empty()) {
        m_prompts.information(tr("请先在列表中选择已损坏的文件。"));
        return;
    }
    std::vector<const FileDat *> records;
    for (const ReportRow &row : rows)
        records.push_back(row.stored->record);
    // There may be fewer candidates than records selected.
    std::vector<RepairCandidate> candidates = m_session->repairCandidates(records, &m_workspace.diskLocator());
    if (candidates.empty()) {
        m_prompts.information(tr("所选的文件在读取之后已被更改或移除, 没有可恢复的文件。"));
        return;
    }
    QStringList files;
    for (const RepairCandidate &candidate : candidates)
        files << QDir::toNativeSeparators(readablePath(candidate.path));
    // The check box exists here because this command's button exists only with the Corrupted
    // buttons.
    const bool keepCorrupt = m_keepCorruptBox->isChecked();
    const QString question = tr("将从另一个经重新读取确认完好的副本恢复以下 %n 个已损坏的文件:", nullptr, countText(qint64(candidates.size())))
        + u'\n' + files.join(u'\n') + u'\n'
        + (keepCorrupt ? tr("损坏的文件将以 .corrupt 结尾的名字保留在原处。") : tr("损坏的文件将移到回收站。"))
        + u'\n' + tr("继续吗?");
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    const RepairOptions options{keepCorrupt ? BadFileKeeping::KeepCorrupt : BadFileKeeping::Trash,
                                m_recordedDateBox->isChecked() ? RestoredDate::Recorded : RestoredDate::OfCopy};
    // The candidates are moved into the job, so this copy keeps their paths. repairFinished reads
    // results[i] against m_repairing[i].
    m_repairing = candidates;
    // The repair gets its own runner on the same disk arbiter. The shared progress timer shows its
    // progress.
    m_repair = new JobRunner(std::make_unique<RepairJob>(std::move(candidates), options), &m_workspace.diskArbiter(), this);
    connect(m_repair, &JobRunner::finished, this, &VerifyWindow::repairFinished);
    m_repair->start();
    m_progressTimer->start();
    m_stateLabel->setText(tr("正在从副本恢复..."));
    updateCommands();
}

void VerifyWindow::repairFinished()
{
    // m_repair is cleared first so that isRepairing is false from here on. The runner is deleted
    // later because this method runs inside its finished signal.
    JobRunner *runner = std::exchange(m_repair, nullptr);
    runner->deleteLater();
    m_progressTimer->stop();
    const std::vector<RepairResult> &results = static_cast<RepairJob &>(runner->job()).results();
    // The session applies the results to the records before the lists for the user are built.
    const VerificationSession::Applied applied = m_session->applyRepairs(results);
    QStringList restored, noCopy, failed;
    for (size_t i = 0; i < results.size(); ++i) {
        const RepairResult &result = results[i];
        const QString file = QDir::toNativeSeparators(readablePath(m_repairing[i].path));
        switch (result.outcome) {
        case RepairOutcome::Restored:
            restored << (result.keptAs.isEmpty() ? file
                                                 : tr("%1 (损坏的文件保留为 %2)").arg(file, QDir::toNativeSeparators(readablePath(result.keptAs))));
            break;
        case RepairOutcome::NoGoodCopy: noCopy << file; break;
        case RepairOutcome::TargetChanged: failed << tr("%1: 读取之后文件已被更改, 没有动它").arg(file); break;
        case RepairOutcome::WriteFailed: failed << file + u": "_s + result.reason; break;
        case RepairOutcome::ResultDiffers:
            failed << tr("%1: 写入后读出的内容与副本不同, 损坏的文件保留为 %2").arg(file, QDir::toNativeSeparators(readablePath(result.keptAs)));
            break;
        // Stopped files are listed under no heading. They are counted as the remainder further
        // below.
        case RepairOutcome::Stopped: break;
        }
    }
    m_repairing.clear();
    showProgress();
    appliedToCatalogue(applied);
    // A close that was put off during the repair goes through now that the records have been
    // updated.
    if (m_closeAfterRepair) {
        close();
        return;
    }
    QStringList summary;
    summary << tr("已恢复 %n 个文件。", nullptr, countText(qint64(restored.size()))) + (restored.isEmpty() ? QString() : u'\n' + restored.join(u'\n'));
    if (!noCopy.isEmpty())
        summary << tr("%n 个文件没有完好的副本:", nullptr, countText(qint64(noCopy.size()))) + u'\n' + noCopy.join(u'\n');
    if (!failed.isEmpty())
        summary << tr("%n 个文件恢复失败:", nullptr, countText(qint64(failed.size()))) + u'\n' + failed.join(u'\n');
    // Whatever was not listed was stopped. For example, 10 results with 4 restored, 1 without a
    // copy and 2 failed leaves 3 stopped.
    const qint64 stopped = qint64(results.size()) - restored.size() - noCopy.size() - failed.size();
    if (stopped > 0)
        summary << tr("已停止: %n 个文件没有处理。", nullptr, countText(stopped));
    // The summary is shown as an error when any file failed or had no good copy. Stopped files
    // alone do not make it one.
    if (failed.isEmpty() && noCopy.isEmpty())
        m_prompts.information(summary.join(u"\n\n"_s));
    else
        m_prompts.error(summary.join(u"\n\n"_s));
}

// An update applies what a quick check found, all kinds at once, once the user agreed to the list.
void VerifyWindow::offerUpdate()
{
    const qint64 modified = pending(VerifyOutcome::Modified);
    const qint64 missing = pending(VerifyOutcome::Missing);
    const qint64 moved = pending(VerifyOutcome::Moved);
    const qint64 fresh = pending(VerifyOutcome::New);
    // With nothing to apply, the user is only told whether any disks were left unchecked because
    // they were offline.
    if (modified + missing + moved + fresh == 0) {
        const qint64 offline = pending(VerifyOutcome::Offline);
        m_prompts.information(offline == 0 ? tr("目录与磁盘上的文件一致, 无需更新。")
                                            : tr("已连接的磁盘上的文件与目录一致, 无需更新。%n 个文件所在的磁盘未连接, 没有检查。",
                                                 nullptr, countText(offline)));
        return;
    }
    QStringList changes;
    if (modified > 0)
        changes << tr("更新 %n 个已修改的文件的大小和日期, 并重新计算它们的 MD5 码", nullptr, countText(modified));
    if (missing > 0)
        changes << tr("把 %n 个找不到的文件标记为丢失", nullptr, countText(missing));
    if (moved > 0)
        changes << tr("把 %n 个已移动的文件的记录指向它们的新位置", nullptr, countText(moved));
    if (fresh > 0)
        changes << tr("把 %n 个新文件添加到目录中, 并计算它们的 MD5 码", nullptr, countText(fresh));
    const QString question = tr("从磁盘更新将:") + u'\n' + changes.join(u'\n') + u'\n' + tr("继续吗?");
    // All four kinds are applied in one confirmed step, and their totals are added up.
    applyKind(question, [this] {
        DigestQueue &queue = m_workspace.digestQueue();
        VerificationSession::Applied total = m_session->updateModified(queue);
        total += m_session->markMissing();
        total += m_session->moveMoved(queue);
        total += m_session->addNew(queue);
        return total;
    });
}

// ---- The report

void VerifyWindow::saveReportClick()
{
    const QString &catalogueFile = m_workspace.document().fileName();
    FileDialogRequest request{tr("保存报告"), tr("CSV 文件 (*.csv)"), {}, tr("校验报告") + u".csv"_s, u"csv"_s};
    // The dialog opens beside the catalogue file when the catalogue has been saved under a name.
    if (!catalogueFile.isEmpty()) // beside the catalogue
        request.directory = QFileInfo(catalogueFile).absolutePath();
    const FileDialogAnswer answer = m_prompts.saveFileName(request);
    if (!answer.accepted())
        return;
    // Saving over the open catalogue file is refused.
    if (m_workspace.wouldReplaceCatalogue(answer.fileName)) {
        m_prompts.error(tr("无法保存: \"%1\" 就是当前的效验值文件。").arg(QDir::toNativeSeparators(answer.fileName)));
        return;
    }
    // The rows as the table shows them: filtered and in its order.
    std::vector<ReportRow> rows;
    rows.reserve(size_t(m_filter->rowCount()));
    // Rows are read through the proxy, so the report follows the table's filter and order.
    for (int row = 0; row < m_filter->rowCount(); ++row)
        rows.push_back(m_model->row(m_filter->mapToSource(m_filter->index(row, 0)).row()));
    try {
        writeVerificationReport(answer.fileName, rows);
    } catch (const Error &error) {
        m_prompts.error(error.message());
        return;
    }
    m_stateLabel->setText(tr("报告已保存"));
}

// ---- Closing and the catalogue

void VerifyWindow::closeEvent(QCloseEvent *event)
{
    // Stopping ends the reading and asks any repair to stop.
    stop();
    // Files restored must reach their records: the window goes once the repair has ended.
    if (isRepairing()) {
        // The close is refused for now. repairFinished closes the window once the repair has
        // ended.
        m_closeAfterRepair = true;
        event->ignore();
        return;
    }
    event->accept();
}

void VerifyWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window the same way the close button does.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void VerifyWindow::catalogueAboutToBeReset()
{
    // The flag is set first, so that the stop, state and summary below all show the replacement.
    m_replaced = true;
    const bool reading = isReading();
    stop();
    showState();
    updateCommands();
    // While reading, readingFinished writes the summary once the reading has ended.
    if (!reading) // else the end of the reading tells
        showSummary();
}
