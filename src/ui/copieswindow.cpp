/*
 * Builds the copies window: a disks table whose current row fills the at-risk records list and the
 * retire sentence below it, a folders table, and the duplicate-folders pane as a third tab.
 * Counting runs in two stages. First, refresh creates a CopiesInputReader, and readSlice advances
 * it on a zero-interval timer. Then its input goes to a CopiesJob run by a JobRunner, whose
 * finished signal leads through countFinished to apply, which fills the models. The catalogue
 * observer callbacks either mark the figures old or drop them with everything that points into the
 * catalogue. Progress is polled every ProgressMs and split between reading and counting.
 */
#include "ui/copieswindow.h"

#include "catalogue/support.h"
#include "copies/copiesjob.h"
#include "ui/cataloguetarget.h"
#include "ui/commandbutton.h"
#include "ui/copiesmodels.h"
#include "ui/diskcaptions.h"
#include "ui/duplicatefolderspane.h"
#include "ui/look.h"
#include "ui/toolwindowframe.h"
#include "ui/prompts.h"
#include "ui/searchresultsmodel.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Default client area handed to the frame; restoreSize may replace it with the size remembered
// under SizeKey.
constexpr QSize ClientSize(1040, 580);
const QString SizeKey = u"windows/copiesSize"_s;
// How often the state label is updated while reading or counting.
constexpr int ProgressMs = 100;
// Records read from the catalogue between the window's events: a few milliseconds' work.
constexpr qsizetype ReadSlice = 20000;
// The share of the progress that reading the catalogue takes; counting takes the rest.
constexpr int ReadingPercent = 20;

// The parts of a disk's bytes, left to right: only here, safe elsewhere, duplicated within,
// without a digest.
const QColor PartColours[] = {QColor(0xd0, 0x4a, 0x3c), QColor(0x4c, 0xa0, 0x58), QColor(0xe0, 0xb0, 0x3c),
                              QColor(0xa8, 0xa8, 0xa8)};

// The distribution column: a horizontal bar of a disk's bytes by what its loss would cost.
class PartsBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The normal item background is painted first, so selection and alternate row colours still
    // show, and then the bar on a white ground inset by 3 pixels. Each share is clamped to 0..1,
    // and any parts beyond the four colours are skipped. Each part starts where the previous one
    // ended: in a 180-pixel cell (174 inside), shares 0.5, 0.3, 0.2 and 0 give widths 87, 52.2,
    // 34.8 and 0. Where the shares sum below 1, white shows at the right.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget); // the row's background
        const QList<double> parts = index.data(CopyFiguresModel::PartsRole).value<QList<double>>();
        // With an empty list, the cell keeps only its background.
        if (parts.isEmpty())
            return;
        const QRectF bar = QRectF(option.rect).adjusted(3, 3, -3, -3);
        painter->save();
        painter->fillRect(bar, Qt::white);
        double left = bar.left();
        for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(PartColours)); ++i) {
            const double width = bar.width() * std::clamp(parts[i], 0.0, 1.0);
            painter->fillRect(QRectF(left, bar.top(), width, bar.height()), PartColours[i]);
            left += width;
        }
        painter->setPen(option.palette.color(QPalette::Mid));
        // The outline is shrunk by one pixel so that its right and bottom edges stay inside the
        // bar.
        painter->drawRect(bar.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// Puts a disk name inside the translatable quote marks used by the retire sentences.
QString quoted(const QString &name)
{
    return CopiesWindow::tr("“%1”").arg(name);
}

} // namespace

// Each table sees its model through a sort proxy, so a view row must be mapped to the source
// before calling rowAt. Only the disks model gets the bar column. The refresh timer is made
// single-shot below, so showEvent can defer exactly one refresh until the window is on screen.
CopiesWindow::CopiesWindow(Workspace &workspace, Prompts &prompts, const QString &dateCaption, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_workspace(workspace),
      m_prompts(prompts),
      m_frame(this, ClientSize, tr("副本与备份")),
      m_tabs(new QTabWidget(this)),
      m_disks(new CopyFiguresModel(tr("磁盘"), true, this)),
      m_disksSorted(new QSortFilterProxyModel(this)),
      m_atRisk(new SearchResultsModel(dateCaption, this)),
      m_atRiskSorted(new QSortFilterProxyModel(this)),
      m_folders(new CopyFiguresModel(tr("文件夹"), false, this)),
      m_foldersSorted(new QSortFilterProxyModel(this)),
      m_progressTimer(new QTimer(this)),
      m_refreshTimer(new QTimer(this)),
      m_readTimer(new QTimer(this)),
      m_readSlice(ReadSlice)
{
    setObjectName(u"CopiesWindow"_s);
    // The at-risk proxy is set up here; the two figures proxies get their role in newFiguresTable.
    m_atRiskSorted->setSourceModel(m_atRisk);
    m_atRiskSorted->setSortRole(SearchResultsModel::SortRole);
    m_atRiskSorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    connect(m_progressTimer, &QTimer::timeout, this, &CopiesWindow::showProgress);
    connect(m_readTimer, &QTimer::timeout, this, &CopiesWindow::readSlice);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &CopiesWindow::refresh);


    QVBoxLayout *box = m_frame.content();
    QWidget *content = box->parentWidget();
    auto *stateRow = new QWidget(content);
    auto *stateBox = new QHBoxLayout(stateRow);
    stateBox->setContentsMargins(0, 0, 0, 0);
    m_stateLabel = new QLabel(stateRow);
    m_stateLabel->setObjectName(u"StateLabel"_s);
    m_stateLabel->setWordWrap(true);
    stateBox->addWidget(m_stateLabel, 1);
    m_refreshBt = addCommandButton(stateRow, "RefreshBt", tr("刷新"), this, &CopiesWindow::refresh);
    m_stopBt = addCommandButton(stateRow, "StopBt", tr("停止"), this, &CopiesWindow::stopCounting);
    m_stopBt->setEnabled(false);
    box->addWidget(stateRow);
    m_tabs->setObjectName(u"CopiesTabs"_s);
    m_tabs->addTab(buildDisksPane(), tr("磁盘", "tab"));
    m_tabs->addTab(buildFoldersPane(), tr("文件夹", "tab"));
    m_duplicateFolders = new DuplicateFoldersPane(workspace, prompts, m_tabs);
    m_tabs->addTab(m_duplicateFolders, tr("重复文件夹"));
    box->addWidget(m_tabs, 1);


    // Restored once the tabs are in place, so the remembered size applies to the full layout.
    m_frame.restoreSize(SizeKey);

    // The destructor removes this observer again after stopping the job.
    m_workspace.catalogue().addObserver(this);
    m_disksTable->setFocus();
}

CopiesWindow::~CopiesWindow()
{
    m_job.reset(); // waits for its thread, which stops within a few thousand records
    m_workspace.catalogue().removeObserver(this);
}

// Shared setup for the disks and folders tables. The caller sets the proxy's source model first.
// Sorting uses SortRole, so figure columns compare as numbers rather than as formatted text.
QTableView *CopiesWindow::newFiguresTable(const char *name, QSortFilterProxyModel *sorted)
{
    sorted->setSortRole(CopyFiguresModel::SortRole);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    auto *table = new QTableView(this);
    table->setObjectName(QLatin1StringView(name));
    table->setModel(sorted);
    table->setSortingEnabled(true);
    table->sortByColumn(CopyFiguresModel::OnlyHereBytesColumn, Qt::DescendingOrder); // the largest risk first
    Look::setUpResultsTable(table);
    QHeaderView *header = table->horizontalHeader();
    // The name width is fixed here; the folders pane widens it to 280 afterwards.
    header->resizeSection(CopyFiguresModel::NameColumn, 140);
    // Wide enough for a size, and for its caption in either language.
    for (int column = CopyFiguresModel::FilesColumn; column <= CopyFiguresModel::UnknownColumn; ++column)
        header->resizeSection(column, std::max(86, header->sectionSizeHint(column)));
    return table;
}

// The disks table sits on top and the at-risk records below it, in a vertical splitter whose lower
// part takes any extra height.
QWidget *CopiesWindow::buildDisksPane()
{
    m_disksSorted->setSourceModel(m_disks);
    m_disksTable = newFiguresTable("DisksList", m_disksSorted);
    m_disksTable->setItemDelegateForColumn(CopyFiguresModel::BarColumn, new PartsBarDelegate(m_disksTable));
    m_disksTable->horizontalHeader()->resizeSection(CopyFiguresModel::BarColumn, 180);
    // Listening to the selection model's current change means keyboard moves, as well as clicks,
    // refill the at-risk list and the retire sentence.
    connect(m_disksTable->selectionModel(), &QItemSelectionModel::currentChanged, this, &CopiesWindow::showDisk);

    auto *lower = new QWidget(this);
    auto *box = new QVBoxLayout(lower);
    box->setContentsMargins(0, 4, 0, 0);
    box->setSpacing(5);
    m_retireLabel = new QLabel(lower);
    m_retireLabel->setObjectName(u"RetireLabel"_s);
    m_retireLabel->setWordWrap(true);
    m_retireLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(m_retireLabel);
    m_atRiskTable = new QTableView(lower);
    m_atRiskTable->setObjectName(u"AtRiskList"_s);
    m_atRiskTable->setModel(m_atRiskSorted);
    m_atRiskTable->setSortingEnabled(true);
    // Column -1 leaves the view unsorted but the header still clickable, so records keep the order
    // in which showDisk appended them.
    m_atRiskTable->sortByColumn(-1, Qt::AscendingOrder); // catalogue order, until a header is clicked
    Look::setUpResultsTable(m_atRiskTable);
    QHeaderView *header = m_atRiskTable->horizontalHeader();
    header->resizeSection(SearchResultsModel::NameColumn, 170);
    header->resizeSection(SearchResultsModel::FolderColumn, 160);
    header->resizeSection(SearchResultsModel::SizeColumn, 80);
    header->resizeSection(SearchResultsModel::DateColumn, 120);
    header->resizeSection(SearchResultsModel::Md5Column, 230);
    // The double-click and the button run the same handler, which reads the selection rather than
    // the clicked index.
    connect(m_atRiskTable, &QTableView::doubleClicked, this, &CopiesWindow::showRecordClick);
    box->addWidget(m_atRiskTable, 1);
    auto *buttons = new QWidget(lower);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    addCommandButton(buttons, "ShowRecordBt", tr("在目录中显示"), this, &CopiesWindow::showRecordClick);
    row->addStretch(1);
    addCommandButton(buttons, "ExportBt", tr("导出 CSV..."), this, &CopiesWindow::exportClick);
    box->addWidget(buttons);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_disksTable);
    splitter->addWidget(lower);
    // Index 1 is the lower part, so resizing the window grows the records list rather than the
    // disks table.
    splitter->setStretchFactor(1, 1);
    return splitter;
}

QWidget *CopiesWindow::buildFoldersPane()
{
    m_foldersSorted->setSourceModel(m_folders);
    m_foldersTable = newFiguresTable("FoldersList", m_foldersSorted);
    m_foldersTable->horizontalHeader()->resizeSection(CopyFiguresModel::NameColumn, 280);
    // Double-click and the button both act on the table's current index.
    connect(m_foldersTable, &QTableView::doubleClicked, this, &CopiesWindow::showFolderClick);
    auto *pane = new QWidget(this);
    auto *box = new QVBoxLayout(pane);
    box->setContentsMargins(0, 4, 0, 0);
    box->setSpacing(5);
    box->addWidget(m_foldersTable, 1);
    auto *buttons = new QWidget(pane);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    addCommandButton(buttons, "ShowFolderBt", tr("在目录中显示"), this, &CopiesWindow::showFolderClick);
    row->addStretch(1);
    box->addWidget(buttons);
    return pane;
}

// The counting starts from the catalogue as it is now: what it needs of it (no names or paths)
// is read here, on the catalogue's thread, in slices between the window's events; any change
// meanwhile makes the result old, and records or folders leaving end the reading.
void CopiesWindow::refresh()
{
    // Any earlier reader or job is discarded before a new one is made. m_counting is cleared with
    // the job because it points into the job's work. m_old goes false here, so a catalogue change
    // during reading or counting sets it again, and apply then reports the figures as possibly
    // old.
    m_refreshTimer->stop();
    m_job.reset();
    m_counting = nullptr;
    m_reader = std::make_unique<CopiesInputReader>(m_workspace.catalogue());
    m_old = false;
    m_stopBt->setEnabled(true);
    // Shows 0% at once instead of waiting ProgressMs for the first tick.
    showProgress();
    m_progressTimer->start(ProgressMs);
    m_readTimer->start(0);
}

void CopiesWindow::readSlice()
{
    // With a zero-interval timer, one slice runs per pass of the event loop, so the window stays
    // responsive while reading.
    if (!m_reader->read(m_readSlice))
        return; // the timer comes back for the next slice
    m_readTimer->stop();
    auto work = std::make_unique<CopiesJob>(m_reader->take());
    // The reader goes as the job is made, so the two stages never run together and showProgress
    // can tell them apart.
    m_reader.reset();
    // A plain pointer to the work the runner owns, kept so that countFinished can take its
    // results.
    m_counting = work.get();
    m_job = std::make_unique<JobRunner>(std::move(work));
    // A gate given through setCountGate applies to each job started after it.
    m_job->setGate(m_gate);
    connect(m_job.get(), &JobRunner::finished, this, &CopiesWindow::countFinished);
    m_job->start();
}

bool CopiesWindow::isCounting() const
{
    // The pending refresh timer counts too, so showEvent does not schedule a second refresh during
    // that short wait.
    return m_job || m_reader || m_refreshTimer->isActive();
}

void CopiesWindow::stopCounting()
{
    // Stopping during reading is immediate and shown here; during counting the runner is only
    // asked to stop, and countFinished shows the result.
    if (m_reader) {
        m_reader.reset();
        m_readTimer->stop();
        showStopped();
    } else if (m_job) {
        m_job->stop(); // finished(false) follows
    }
}

void CopiesWindow::showProgress()
{
    int percent = 0;
    // Reading fills the first 20% and counting the remaining 80%. For example, 5,000 of 20,000
    // records read shows 5%, and 300 of 1,200 files counted shows 20 + 20 = 40%. A zero total
    // shows the start of its stage.
    if (m_reader) {
        percent = m_reader->recordsToRead() > 0 ? int(ReadingPercent * m_reader->recordsRead() / m_reader->recordsToRead()) : 0;
    } else if (m_job) {
        const JobProgress progress = m_job->progress();
        percent = ReadingPercent
                + (progress.filesTotal > 0 ? int((100 - ReadingPercent) * progress.filesDone / progress.filesTotal) : 0);
    } else {
        // Nothing is running, so the label keeps its current text.
        return;
    }
    m_stateLabel->setText(tr("正在统计副本... %1% (Esc 停止)").arg(percent));
}

void CopiesWindow::showStopped()
{
    m_progressTimer->stop();
    m_stopBt->setEnabled(false);
    // Makes showEvent count again the next time the window opens.
    m_old = true; // what is shown, if anything, was counted before
    m_stateLabel->setText(tr("已停止: 点“刷新”重新统计。"));
}

void CopiesWindow::countFinished(bool completed)
{
    // Results are taken before the runner is let go, because m_counting points into work that the
    // runner owns.
    std::vector<ContentCopies> counted = m_counting->takeResults();
    // The runner is telling this: it goes once the signal has returned.
    m_job.release()->deleteLater();
    // Once m_job is null, isCounting turns false before apply sets the state text, and markOld may
    // update the label again.
    m_counting = nullptr;
    // A completed run that yields no results is shown the same way as a stop.
    if (!completed || counted.empty()) {
        showStopped();
        return;
    }
    m_progressTimer->stop();
    m_stopBt->setEnabled(false);
    // Only the first result is used.
    apply(std::move(counted.front()));
}

// Remembers which disk the current row shows before the models are reset, then finds that disk's
// row again in the newly sorted view, so a refresh keeps the disk being looked at. The file total
// for the state line is summed over the disk rows. The at-risk captions are rebuilt, because the
// shelf or the mounts may have changed since the last count.
void CopiesWindow::apply(ContentCopies copies)
{
    const QModelIndex current = m_disksTable->currentIndex();
    const int shown = current.isValid() ? int(m_disks->rowAt(m_disksSorted->mapToSource(current).row()).disk) : -1;
    m_copies = std::move(copies);
    std::vector<CopyFiguresModel::Row> disks;
    qint64 files = 0;
    for (const ContentCopies::DiskRow &row : m_copies->disks()) {
        // Disk rows carry no folder and folder rows carry no disk; the other table's handlers read
        // only their own field.
        disks.push_back({diskName(row.disk), row.figures, row.disk, nullptr});
        files += row.figures.files;
    }
    m_disks->setRows(std::move(disks));
    std::vector<CopyFiguresModel::Row> folders;
    for (const ContentCopies::FolderRow &row : m_copies->folders())
        folders.push_back({Catalogue::folderPath(row.folder), row.figures, Disk::None, row.folder});
    m_folders->setRows(std::move(folders));
    m_atRisk->setDiskCaptions(DiskCaptions(m_workspace.catalogue().shelf(), m_workspace.diskLocator()));

    // The disk looked at stays chosen; else the one at the top, the largest risk.
    int row = 0;
    // The source row is mapped through the proxy, because the current index is a row of the sorted
    // view.
    for (int i = 0; i < m_disks->rowCount(); ++i) {
        if (int(m_disks->rowAt(i).disk) == shown)
            row = m_disksSorted->mapFromSource(m_disks->index(i, 0)).row();
    }
    if (m_disks->rowCount() > 0)
        m_disksTable->setCurrentIndex(m_disksSorted->index(row, 0));
    showDisk();
    // The count is clamped to INT_MAX because %n takes an int.
    m_stateLabel->setText(m_old ? tr("目录已改变, 这些数字可能已过时: 点“刷新”重新统计。")
                                : tr("已统计 %n 个文件。", nullptr, int(std::min<qint64>(files, INT_MAX))));
}

// Called from the catalogue's about-to-remove and about-to-reset notifications. It releases
// everything that points into the catalogue: the reader's pending folders, the job and its
// results, the records in the at-risk list, and the folder pointers in the folders rows. Setting
// m_old makes the next showing of the window count again.
void CopiesWindow::drop(const QString &why)
{
    m_refreshTimer->stop();
    m_reader.reset(); // it holds folders still to read
    m_readTimer->stop();
    m_job.reset(); // its results name what is going
    m_counting = nullptr;
    m_progressTimer->stop();
    m_stopBt->setEnabled(false);
    m_copies.reset();
    m_atRisk->clear();
    m_disks->setRows({});
    m_folders->setRows({});
    m_retireLabel->clear();
    m_old = true;
    m_stateLabel->setText(why);
}

// The label changes only while figures are shown and nothing is counting; during a counting, apply
// reads m_old at the end and reports the change then.
void CopiesWindow::markOld()
{
    m_old = true;
    if (!isCounting() && m_copies)
        m_stateLabel->setText(tr("目录已改变, 这些数字可能已过时: 点“刷新”重新统计。"));
}

QString CopiesWindow::diskName(Disk::Number disk) const
{
    if (disk == Disk::None)
        return tr("(无磁盘)");
    const Disk *known = m_workspace.catalogue().shelf().find(disk);
    // A number no longer on the shelf gets a numbered fallback instead of an empty name.
    return known ? known->displayName() : tr("磁盘 #%1").arg(disk);
}

void CopiesWindow::showDisk()
{
    // The list is cleared first, so it never keeps another disk's records when there is no current
    // row or no figures.
    m_atRisk->clear();
    const QModelIndex current = m_disksTable->currentIndex();
    if (!current.isValid() || !m_copies) {
        m_retireLabel->clear();
        return;
    }
    const int row = m_disksSorted->mapToSource(current).row();
    m_atRisk->append(m_copies->recordsAtRisk(m_disks->rowAt(row).disk));
    m_retireLabel->setText(retireSentence(*m_disks, row));
}

// Whether the disk can go, in one sentence with the figures that say why.
QString CopiesWindow::retireSentence(const CopyFiguresModel &model, int row) const
{
    // The checks go in order. The no-disk row has its own wording, which adds together the files
    // only there and the files without a digest. Otherwise, any file found only on this disk
    // blocks retiring, and the files without a digest are appended as a remark. Files without a
    // digest alone mean the disk cannot be retired yet, and neither kind means it can. For
    // example, onlyHere 0 and unknown 3 gives the "not yet" sentence. Counts are clamped to
    // INT_MAX for %n.
    const CopyFiguresModel::Row &disk = model.rowAt(row);
    const CopyFigures &figures = disk.figures;
    const int onlyHere = int(std::min<qint64>(figures.onlyHereFiles, INT_MAX));
    const int unknown = int(std::min<qint64>(figures.unknownFiles, INT_MAX));
    if (disk.disk == Disk::None) {
        if (!figures.hasRisk())
            return tr("不知道在哪个磁盘上的文件, 在已知的磁盘上都有副本。");
        return tr("不知道在哪个磁盘上的文件中, %n 个 (%1) 在已知的磁盘上没有副本。", nullptr,
                  int(std::min<qint64>(figures.onlyHereFiles + figures.unknownFiles, INT_MAX)))
            .arg(formatSize(figures.onlyHereBytes + figures.unknownBytes));
    }
    const QString name = quoted(disk.name);
    if (onlyHere > 0) {
        QString sentence = tr("磁盘%1不能停用: %n 个文件 (%2) 只在这个磁盘上。", nullptr, onlyHere).arg(name, formatSize(figures.onlyHereBytes));
        if (unknown > 0)
            sentence += tr("另有 %n 个文件没有 MD5 码, 不知道别处有没有副本。", nullptr, unknown);
        return sentence;
    }
    if (unknown > 0)
        return tr("磁盘%1还不能停用: %n 个文件没有 MD5 码, 不知道别处有没有副本。", nullptr, unknown).arg(name);
    return tr("磁盘%1可以停用: 它的每个文件在其他磁盘上都有副本。").arg(name);
}

void CopiesWindow::showRecordClick()
{
    std::vector<FileDat *> records;
    QModelIndexList rows = m_atRiskTable->selectionModel()->selectedRows();
    // When nothing is selected, the current row is used instead.
    if (rows.isEmpty() && m_atRiskTable->currentIndex().isValid())
        rows << m_atRiskTable->currentIndex();
    // Selection order follows the clicks; sorting by view row passes the records in the order the
    // table shows them.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        records.push_back(m_atRisk->recordAt(m_atRiskSorted->mapToSource(row).row()));
    if (records.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    m_workspace.request(Workspace::RecordCommand::Show, records);
}

void CopiesWindow::exportClick()
{
    // A non-empty list implies a current disk row, because showDisk fills the list only for a
    // valid current index; so the lookup of the disk's name below is used only when a row exists.
    if (m_atRisk->rowCount() == 0) {
        m_prompts.information(tr("没有可导出的文件"));
        return;
    }
    const QString name = m_disks->rowAt(m_disksSorted->mapToSource(m_disksTable->currentIndex()).row()).name;
    // The rows as the table shows them, in its order.
    const auto rows = [this] {
        std::vector<FileDat *> records;
        for (int row = 0; row < m_atRiskSorted->rowCount(); ++row)
            records.push_back(m_atRisk->recordAt(m_atRiskSorted->mapToSource(m_atRiskSorted->index(row, 0)).row()));
        return records;
    };
    // The records are passed as a function that builds them, not as a ready list.
    saveRecordsAsCsv(m_workspace, m_prompts,
                     {tr("导出无副本的文件"), tr("UTF-8 CSV 文件 (*.csv)"), {}, tr("只在%1上的文件").arg(name) + u".csv"_s, u"csv"_s},
                     rows);
}

void CopiesWindow::showFolderClick()
{
    const QModelIndex current = m_foldersTable->currentIndex();
    if (!current.isValid()) {
        m_prompts.information(tr("请选择文件夹并重试"));
        return;
    }
    // The current index belongs to the sorted view, so it is mapped to the source row before its
    // folder is read.
    m_workspace.requestShowFolder(m_folders->rowAt(m_foldersSorted->mapToSource(current).row()).folder);
}

void CopiesWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape stops a running count first; a second Escape then closes the window. Enter shows
    // records only when the at-risk table has focus; any other key goes to QWidget.
    if (event->key() == Qt::Key_Escape && isCounting())
        stopCounting();
    else if (event->key() == Qt::Key_Escape)
        close();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_atRiskTable->hasFocus())
        showRecordClick();
    else
        QWidget::keyPressEvent(event);
}

// Opening the window counts what changed while it was closed.
void CopiesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window counts only when it has no figures or its figures are old, and nothing is already
    // counting or pending.
    if (!isCounting() && (!m_copies || m_old))
        m_refreshTimer->start(0); // once the window is on the screen
}

void CopiesWindow::hideEvent(QHideEvent *event)
{
    // Cancels a refresh scheduled by showEvent that has not started yet.
    m_refreshTimer->stop();
    stopCounting(); // nobody would see what it finds
    m_duplicateFolders->stopSearch(); // also while another tab hides it
    // Saved on each hide, so the next restoreSize picks up the last size.
    m_frame.rememberSize(SizeKey);
    QWidget::hideEvent(event);
}

void CopiesWindow::recordsAdded(Folder *, int, int)
{
    // Additions, moves and edits leave the pointers held in the figures valid, so the figures are
    // kept and only marked old; removals and a reset go through drop instead.
    markOld();
}

void CopiesWindow::recordsAboutToBeRemoved(const std::vector<FileDat *> &)
{
    // Removed records may be held by the at-risk list or by the job, so everything is dropped.
    drop(tr("目录中的文件已移除: 点“刷新”重新统计。"));
}

void CopiesWindow::recordsMoved(const std::vector<FileDat *> &, Folder *)
{
    markOld();
}

void CopiesWindow::recordChanged(FileDat *, RecordChange)
{
    markOld();
}

void CopiesWindow::foldersInserted()
{
    markOld();
}

void CopiesWindow::foldersAboutToBeRemoved(Folder *, int, int)
{
    // Folder rows and the reader hold folder pointers, so everything is dropped.
    drop(tr("目录中的文件夹已移除: 点“刷新”重新统计。"));
}

void CopiesWindow::folderMoved()
{
    markOld();
}

void CopiesWindow::folderChanged(Folder *)
{
    markOld();
}

void CopiesWindow::catalogueAboutToBeReset()
{
    drop(tr("已打开另一个目录: 点“刷新”重新统计。"));
}

// Disks renamed, merged or forgotten: the names are read again, the figures may be old.
void CopiesWindow::shelfChanged()
{
    // Each disk row's name is read again in place, keeping rows, order and selection. The captions
    // and the retire sentence are rebuilt for the new names.
    for (int row = 0; row < m_disks->rowCount(); ++row)
        m_disks->rename(row, diskName(m_disks->rowAt(row).disk));
    m_atRisk->setDiskCaptions(DiskCaptions(m_workspace.catalogue().shelf(), m_workspace.diskLocator()));
    showDisk();
    markOld();
}
