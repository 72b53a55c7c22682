/*
 * Shows the shelf's disks in a sortable table inside a frameless tool window and turns its buttons
 * and keys into catalogue changes or workspace requests. refresh() fills the model from shelfRows;
 * the table shows it through a proxy that sorts by SortRole, so every row lookup maps a view index
 * back to the model first. Catalogue callbacks and mount changes refresh the rows: record changes
 * go through a 100 ms single-shot timer, shelf and mount changes refresh at once, and nothing is
 * read while the window is hidden, because showEvent reads again. Relocation takes two steps: a
 * RelocationPreview job on a JobRunner counts the records that would change, then
 * relocationPreviewed and applyRelocation ask the user and apply the move only if it still holds.
 */
#include "ui/diskswindow.h"

#include "disks/diskcapture.h"
#include "ui/commandbutton.h"
#include "ui/diskshelfmodel.h"
#include "ui/look.h"
#include "ui/toolwindowframe.h"
#include "ui/prompts.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize ClientSize(900, 360);
const QString SizeKey = u"windows/disksSize"_s;
const QString VerifyPeriodKey = u"verify/everyDays"_s;

// How often every file should be found good again, as the user set it.
int rememberedVerifyPeriod()
{
    // QSettings() reads the application's default store; a missing key yields DefaultDays.
    const int days = QSettings().value(VerifyPeriodKey, VerifyPeriod::DefaultDays).toInt();
    // Zero, a negative number, or text that toInt turns into 0 all fall back to the default, so
    // callers always get a positive period.
    return days > 0 ? days : VerifyPeriod::DefaultDays;
}

// The space column of a connected disk: a bar of the room in use behind the text.
class SpaceBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The value is invalid for a disk that is not connected or whose room is unknown; such a
        // cell paints as plain text through the base delegate.
        const QVariant used = index.data(DiskShelfModel::UsedShareRole);
        if (!used.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws the cell's background and selection with the text removed; the text is
        // then drawn centred over the bar, so the bar does not hide it.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget); // the row's background
        // The bar sits 3 px in from each side and 2 px from the top and bottom of the cell.
        const QRect bar = option.rect.adjusted(3, 2, -3, -2);
        QRect inUse = bar;
        // Clamping keeps a share outside 0..1 from filling past the bar. For example, the 160 px
        // space column gives a bar 154 px wide, and a share of 0.25 fills qRound(38.5) = 39 px.
        inUse.setWidth(qRound(bar.width() * std::clamp(used.toDouble(), 0.0, 1.0)));
        // save and restore keep the pen changes from reaching the cells painted after this one.
        painter->save();
        painter->fillRect(bar, Qt::white);
        painter->fillRect(inUse, Look::TitleColour);
        painter->setPen(Look::TitleColour.darker(130));
        // A one-pixel outline of a QRect covers one pixel past its right and bottom edges, so the
        // rectangle is shrunk by one to keep the frame inside the bar.
        painter->drawRect(bar.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(bar, Qt::AlignCenter, text);
        painter->restore();
    }
};

QString quoted(const QString &name)
{
    // The quotation marks belong to the translatable text, so a translation can use its own marks.
    return DisksWindow::tr("“%1”").arg(name);
}

} // namespace

DisksWindow::DisksWindow(Workspace &workspace, Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_workspace(workspace),
      m_prompts(prompts),
      m_frame(this, ClientSize, tr("磁盘")),
      m_model(new DiskShelfModel(this)),
      m_sorted(new QSortFilterProxyModel(this)),
      m_refreshTimer(new QTimer(this))
{
    setObjectName(u"DisksWindow"_s);
    m_sorted->setSourceModel(m_model);
    // The proxy compares SortRole values rather than the shown text, so sizes and dates sort as
    // numbers.
    m_sorted->setSortRole(DiskShelfModel::SortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    // start() restarts a running single-shot timer, so a stream of changes keeps pushing the one
    // refresh back until 100 ms after the last change.
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &DisksWindow::refresh);


    // The frame supplies the content layout; its parent widget becomes the parent of the state
    // label.
    QVBoxLayout *box = m_frame.content();
    QWidget *content = box->parentWidget();
    box->addWidget(buildTable(), 1);
    m_stateLabel = new QLabel(content);
    m_stateLabel->setObjectName(u"StateLabel"_s);
    m_stateLabel->setWordWrap(true);
    box->addWidget(m_stateLabel);
    box->addWidget(buildCommandButtons());


    // The size saved by hideEvent under the same key is restored here.
    m_frame.restoreSize(SizeKey);

    // The observer is removed in the destructor; without that the catalogue would still call a
    // destroyed window.
    m_workspace.catalogue().addObserver(this);
    connect(&m_workspace, &Workspace::mountsChanged, this, &DisksWindow::refreshIfShown);
    // Fills the rows before the window is first shown; showEvent reads them again on each show.
    refresh();
    m_table->setFocus();
}

DisksWindow::~DisksWindow()
{
    // The preview job reads the catalogue, so it is stopped and destroyed before the window stops
    // observing the catalogue.
    dropPreview();
    m_workspace.catalogue().removeObserver(this);
}

QTableView *DisksWindow::buildTable()
{
    m_table = new QTableView(this);
    m_table->setObjectName(u"DisksList"_s);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder); // the shelf's order, until a header is clicked
    Look::setUpResultsTable(m_table);
    // The table owns the delegate, and only the space column uses it.
    m_table->setItemDelegateForColumn(DiskShelfModel::SpaceColumn, new SpaceBarDelegate(m_table));
    QHeaderView *header = m_table->horizontalHeader();
    header->resizeSection(DiskShelfModel::NameColumn, 120);
    header->resizeSection(DiskShelfModel::LabelColumn, 90);
    header->resizeSection(DiskShelfModel::PlaceColumn, 120);
    header->resizeSection(DiskShelfModel::FilesColumn, 60);
    header->resizeSection(DiskShelfModel::BytesColumn, 70);
    header->resizeSection(DiskShelfModel::SpaceColumn, 160);
    header->resizeSection(DiskShelfModel::AddedColumn, 110);
    header->resizeSection(DiskShelfModel::VerifiedColumn, 150);
    connect(m_table, &QTableView::doubleClicked, this, &DisksWindow::showFilesClick);
    // The filter lets F2, Delete and Enter reach the window's commands before the table handles
    // them.
    m_table->installEventFilter(this);
    // The state line and the relocate button follow the current disk whenever it changes.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, &DisksWindow::showState);
    return m_table;
}

QWidget *DisksWindow::buildCommandButtons()
{
    auto *row = new QWidget(this);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    addCommandButton(row, "RenameBt", tr("重命名 (F2)"), this, &DisksWindow::renameClick);
    addCommandButton(row, "NoteBt", tr("备注..."), this, &DisksWindow::noteClick);
    addCommandButton(row, "ShowFilesBt", tr("显示文件"), this, &DisksWindow::showFilesClick);
    addCommandButton(row, "VerifyBt", tr("校验..."), this, &DisksWindow::verifyClick);
    addCommandButton(row, "RelocateBt", tr("更改真实路径..."), this, &DisksWindow::relocateClick);
    addCommandButton(row, "VerifyPeriodBt", tr("校验周期..."), this, &DisksWindow::verifyPeriodClick);
    // The stretch pushes the last three buttons to the right end of the row.
    box->addStretch(1);
    addCommandButton(row, "AssignBt", tr("查找磁盘..."), this, &DisksWindow::assignClick);
    addCommandButton(row, "MergeBt", tr("合并..."), this, &DisksWindow::mergeClick);
    addCommandButton(row, "ForgetBt", tr("忘记 (Del)"), this, &DisksWindow::forgetClick);
    return row;
}

void DisksWindow::refresh()
{
    // A pending refreshSoon would only read the same rows again, so it is folded into this
    // refresh.
    m_refreshTimer->stop();
    // The current disk is remembered by number, because the rows are replaced below.
    const Disk::Number current = currentRow() ? currentRow()->disk.number : Disk::None;
    VerifyPeriod period;
    period.days = rememberedVerifyPeriod();
    m_model->setPeriodDays(period.days);
    // When the disks change or their order differs, the model starts afresh and the view loses its
    // current row; that case is handled below.
    m_model->setRows(shelfRows(m_workspace.catalogue(), m_workspace.diskLocator(), period));
    // Without a current row, the remembered disk is made current again, or the first row in model
    // order if it has gone; an empty shelf leaves nothing current.
    if (!currentRow()) {
        const std::vector<ShelfRow> &rows = m_model->rows();
        const auto kept = std::find_if(rows.begin(), rows.end(), [&](const ShelfRow &row) { return row.disk.number == current; });
        if (kept != rows.end() || !rows.empty()) {
            const int row = kept != rows.end() ? int(kept - rows.begin()) : 0;
            // The model row goes through mapFromSource because the view shows the sorted proxy,
            // where model row 0 may sit anywhere.
            m_table->setCurrentIndex(m_sorted->mapFromSource(m_model->index(row, 0)));
        }
    }
    // Runs whether or not the current row changed, since the move or the connection of the same
    // disk may have changed.
    showState();
}

void DisksWindow::refreshIfShown()
{
    if (isVisible())
        refresh();
}

void DisksWindow::refreshSoon()
{
    // Hidden, nothing is read; showEvent reads the rows when the window opens.
    if (isVisible())
        m_refreshTimer->start(100); // a batch of changes to records is read once
}

const ShelfRow *DisksWindow::currentRow() const
{
    const QModelIndex current = m_table->currentIndex();
    // The view index belongs to the proxy, so it is mapped back to the model's row before rowAt.
    return current.isValid() ? m_model->rowAt(m_sorted->mapToSource(current).row()) : nullptr;
}

std::vector<const ShelfRow *> DisksWindow::selectedRows() const
{
    // QItemSelectionModel::selectedRows gives one index per fully selected row, whatever the
    // number of columns.
    std::vector<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.push_back(m_sorted->mapToSource(index).row());
    // Sorting by model row puts the result in the shelf's order whatever column the header sorts
    // by; mergeClick relies on this to tell which entry goes into which.
    std::sort(rows.begin(), rows.end());
    std::vector<const ShelfRow *> selected;
    for (int row : rows)
        selected.push_back(m_model->rowAt(row));
    return selected;
}

// The state line: an empty shelf, a preview running, or where the current disk's files are now.
void DisksWindow::showState()
{
    const ShelfRow *row = currentRow();
    QString state;
    // The checks run in order: a running preview first, then an empty shelf, then a disk connected
    // elsewhere, then a disk not connected; a connected disk at its place leaves the line empty.
    if (m_previewing)
        state = tr("正在查看真实文件, 请等待... (Esc 停止)");
    else if (m_model->rowCount() == 0)
        state = tr("目录中还没有磁盘: 从磁盘添加文件时, 文件所在的磁盘会记在这里。");
    else if (row && row->move)
        state = tr("磁盘%1现在连接于 \"%2\", 它的文件的真实路径仍指向 \"%3\"。“更改真实路径”可以改过来。")
                    .arg(quoted(row->disk.displayName()), QDir::toNativeSeparators(row->move->to),
                         QDir::toNativeSeparators(row->move->from));
    else if (row && !row->place)
        state = tr("磁盘%1未连接。").arg(quoted(row->disk.displayName()));
    m_stateLabel->setText(state);
    // The button is found by its object name; it works only for a disk connected elsewhere and
    // only while no preview runs.
    if (QWidget *relocate = findChild<QWidget *>(u"RelocateBt"_s))
        relocate->setEnabled(!m_previewing && row && row->move);
}

bool DisksWindow::refusedWhileBusy()
{
    if (!m_workspace.isBusy())
        return false;
    // Returning true after telling the user lets every caller simply return.
    m_prompts.information(tr("主窗口正在进行其他操作, 请等它完成后再试。"));
    return true;
}

void DisksWindow::renameClick()
{
    const ShelfRow *row = currentRow();
    if (!row || refusedWhileBusy())
        return;
    Disk disk = row->disk;
    const std::optional<QString> name =
        m_prompts.inputText(tr("重命名磁盘"), tr("磁盘的名称 (留空则用卷标):"), disk.displayName());
    // Nothing is written on cancel or when the trimmed name equals the name already shown.
    if (!name || name->trimmed() == disk.displayName())
        return;
    // A name typed the same as the label is stored empty, so the label is shown as the prompt
    // tells; for example, " BACKUP " on a disk labelled BACKUP clears its name.
    disk.name = name->trimmed() == disk.label ? QString() : name->trimmed();
    m_workspace.catalogue().updateDisk(disk);
}

void DisksWindow::noteClick()
{
    const ShelfRow *row = currentRow();
    if (!row || refusedWhileBusy())
        return;
    Disk disk = row->disk;
    const std::optional<QString> note =
        m_prompts.inputText(tr("磁盘备注"), tr("磁盘%1的备注 (如存放的地方):").arg(quoted(disk.displayName())), disk.note);
    // An empty note is a valid answer: it clears the note, while cancelling leaves it.
    if (!note || note->trimmed() == disk.note)
        return;
    disk.note = note->trimmed();
    m_workspace.catalogue().updateDisk(disk);
}

void DisksWindow::showFilesClick()
{
    if (const ShelfRow *row = currentRow())
        m_workspace.request(Workspace::DiskCommand::ShowFiles, row->disk.number);
}

void DisksWindow::verifyClick()
{
    if (const ShelfRow *row = currentRow())
        m_workspace.request(Workspace::DiskCommand::Verify, row->disk.number);
}

// Every file should be found good again within the period; the list tells how much was.
void DisksWindow::verifyPeriodClick()
{
    // The current period is offered as the default answer.
    const std::optional<QString> typed = m_prompts.inputText(
        tr("校验周期"), tr("每隔多少天校验一次全部文件:"), QString::number(rememberedVerifyPeriod()));
    if (!typed)
        return;
    bool number = false;
    // toInt fails on text such as "7 days"; " 14 " is trimmed and read as 14.
    const int days = typed->trimmed().toInt(&number);
    // Zero or a negative number is refused, so the stored period stays positive, as
    // rememberedVerifyPeriod also ensures when reading it.
    if (!number || days <= 0) {
        m_prompts.error(tr("\"%1\" 不是正整数天数。").arg(typed->trimmed()));
        return;
    }
    QSettings().setValue(VerifyPeriodKey, days);
    // The coverage column is counted for a period, so the rows are read again with the new one.
    refresh();
}

// The records without a disk get the one their real file is on now; the main window runs it, as
// it reads every such file.
void DisksWindow::assignClick()
{
    // The command concerns all records without a disk rather than one disk, hence Disk::None.
    if (!refusedWhileBusy())
        m_workspace.request(Workspace::DiskCommand::Assign, Disk::None);
}

void DisksWindow::forgetClick()
{
    const ShelfRow *row = currentRow();
    if (!row || refusedWhileBusy())
        return;
    // The plural follows the disk's file count, cast to int for %n; the quoted name fills %1.
    const QString question = tr("要忘记磁盘%1吗?\n它的 %n 个文件仍留在目录中, 只是不再记得在哪个磁盘上。", nullptr, int(row->files))
                                 .arg(quoted(row->disk.displayName()));
    // No is the default answer, so a stray Enter forgets nothing.
    if (m_prompts.confirm(question, Prompts::Answer::No) != Prompts::Answer::Yes)
        return;
    m_workspace.catalogue().forgetDisk(row->disk.number);
}

// Two entries of one disk (reformatted, or its label changed) become one: the entry that became
// known later, which has the disk's identity now, keeps the files of both.
void DisksWindow::mergeClick()
{
    const std::vector<const ShelfRow *> selected = selectedRows();
    // Exactly two entries must be chosen; one or three gets the hint instead.
    if (selected.size() != 2) {
        m_prompts.information(tr("请选择同一个磁盘的两个条目 (按住 Ctrl 单击), 再合并。"));
        return;
    }
    if (refusedWhileBusy())
        return;
    // The disks are copied by value, so they stay intact whatever the rows become while the
    // question is open. The entry earlier in shelf order is merged into the later one.
    const Disk from = selected[0]->disk;
    const Disk into = selected[1]->disk;
    const QString question =
        tr("磁盘%1和%2是同一个磁盘吗?\n%1的 %n 个文件将归入%2, 然后列表中不再有%1。", nullptr, int(selected[0]->files))
            .arg(quoted(from.displayName()), quoted(into.displayName()));
    if (m_prompts.confirm(question, Prompts::Answer::No) != Prompts::Answer::Yes)
        return;
    Catalogue &catalogue = m_workspace.catalogue();
    // The merged details of the entry that stays are written first; then the files of the other
    // entry are moved into it.
    catalogue.updateDisk(mergedDisk(from, into));
    catalogue.mergeDisks(from.number, into.number);
}

// The disk is connected at another place than its records' real paths say: how many of them
// change, and how many then name existing files, is found off the window's thread; the change is
// made only when the user confirms it.
void DisksWindow::relocateClick()
{
    const ShelfRow *row = currentRow();
    // Only one preview runs at a time.
    if (!row || m_previewing)
        return;
    if (!row->move) {
        m_prompts.information(tr("磁盘%1不在别处连接, 不需要更改真实路径。").arg(quoted(row->disk.displayName())));
        return;
    }
    if (refusedWhileBusy())
        return;
    // The disk's number and the move are kept in members rather than the row, because refreshes
    // replace the rows while the job runs, and applyRelocation checks against them.
    m_relocatedDisk = row->disk.number;
    m_move = *row->move;
    const Relocation relocation(nullptr, m_move.from, m_move.to, m_relocatedDisk);
    auto job = std::make_unique<RelocationPreview>(relocation, m_workspace.catalogue());
    // The runner owns the job; this pointer only reads the job's result once it has finished.
    m_preview = job.get();
    m_previewing = std::make_unique<JobRunner>(std::move(job), &m_workspace.diskArbiter());
    // The gate is empty unless a test has set one.
    m_previewing->setGate(m_gate);
    connect(m_previewing.get(), &JobRunner::finished, this, &DisksWindow::relocationPreviewed);
    // The state line shows the preview and the relocate button is disabled before the job starts.
    showState();
    m_previewing->start();
}

void DisksWindow::relocationPreviewed(bool completed)
{
    // The result is read while the runner, which owns the job, still exists.
    const Relocation::Preview preview = m_preview->preview();
    // The runner is telling this: it goes once the signal has returned.
    m_previewing.release()->deleteLater();
    // The job goes with its runner, so the pointer to it is cleared.
    m_preview = nullptr;
    showState();
    // A preview stopped by Escape or by hiding the window applies nothing.
    if (completed)
        applyRelocation(preview);
}

void DisksWindow::applyRelocation(const Relocation::Preview &preview)
{
    // Found again by number, since the shelf may have changed while the preview ran.
    const Disk *disk = m_workspace.catalogue().shelf().find(m_relocatedDisk);
    if (!disk)
        return; // forgotten meanwhile
    const QString name = quoted(disk->displayName());
    const QString from = QDir::toNativeSeparators(m_move.from);
    const QString to = QDir::toNativeSeparators(m_move.to);
    // Nothing to change: the user is told and nothing is asked.
    if (preview.changing == 0) {
        m_prompts.information(tr("磁盘%1没有真实路径在 \"%2\" 之中的文件。").arg(name, from));
        return;
    }
    // %n is the number of records that change, %1 the disk, %2 the new place, %3 the old one, and
    // %4 how many of the new paths name existing files; for example 120 changing, 118 existing.
    const QString question =
        tr("磁盘%1现在连接于 \"%2\"。\n将把它的 %n 个文件的真实路径中的 \"%3\" 换成 \"%2\", 其中 %4 个指向存在的文件。\n继续吗?",
           nullptr, preview.changing)
            .arg(name, to, from)
            .arg(preview.existing);
    // The busy check follows the question because the main window may have started an operation
    // while it was open.
    if (m_prompts.confirm(question) != Prompts::Answer::Yes || refusedWhileBusy())
        return;
    // What was looked at must still be so: the disk where it was, its records' paths unchanged.
    const DiskLocator &locator = m_workspace.diskLocator();
    // moveOf is worked out again: if the disk was moved again or removed in the meantime, the
    // counted change no longer fits and nothing is written.
    const std::optional<DiskMove> move = moveOf(*disk, locator);
    if (!move || move->from != m_move.from || move->to != m_move.to) {
        m_prompts.information(tr("磁盘%1的连接已经改变, 真实路径没有改变。").arg(name));
        return;
    }
    std::optional<DiskPlace> place;
    // The place whose mount point holds the new path, by isAtOrBelow, is kept; if several do, the
    // last one found wins.
    for (const DiskPlace &found : locator.placesOf(disk->identity)) {
        if (isAtOrBelow(m_move.to, found.mountPoint))
            place = found;
    }
    Catalogue &catalogue = m_workspace.catalogue();
    // A fresh Relocation with the same disk and paths makes the change the preview counted.
    Relocation(nullptr, m_move.from, m_move.to, m_relocatedDisk).apply(catalogue);
    if (place) // the records now name the disk where it is
        shelveDisk(catalogue, *place, locator.spaceOf(*place), false);
}

void DisksWindow::dropPreview()
{
    m_previewing.reset(); // waits for its thread, which stops within a file
    // The job went with its runner, so the pointer to it is cleared as well.
    m_preview = nullptr;
}

void DisksWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape only asks a running preview to stop; the window closes on an Escape after the preview
    // has finished.
    if (event->key() == Qt::Key_Escape && m_previewing)
        m_previewing->stop();
    else if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

// The list's own keys: F2 renames, Delete forgets, Enter shows the disk's files.
bool DisksWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the table are taken; everything else goes to the base filter.
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_F2: renameClick(); return true;
    case Qt::Key_Delete: forgetClick(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: showFilesClick(); return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DisksWindow::showEvent(QShowEvent *event)
{
    // Refreshes are skipped while hidden, so the rows are read before the window appears.
    refresh(); // what changed while it was closed
    QWidget::showEvent(event);
}

void DisksWindow::hideEvent(QHideEvent *event)
{
    // Stopping leads to relocationPreviewed with completed false, so nothing is applied.
    if (m_previewing)
        m_previewing->stop(); // nobody would see what it finds
    // The size is saved on every hide and restored by the constructor.
    m_frame.rememberSize(SizeKey);
    QWidget::hideEvent(event);
}

void DisksWindow::recordsAdded(Folder *, int, int)
{
    // Adding records may change counts and bytes; a burst of them is read once through the timer.
    refreshSoon();
}

void DisksWindow::recordsRemoved()
{
    refreshSoon();
}

void DisksWindow::recordChanged(FileDat *, RecordChange change)
{
    // A change of kind State alone reads nothing again.
    if (change != RecordChange::State)
        refreshSoon();
}

void DisksWindow::shelfChanged()
{
    // Shelf changes, such as a rename or a forgotten disk, are read at once, not through the
    // timer.
    refreshIfShown();
}

void DisksWindow::catalogueAboutToBeReset()
{
    // The preview reads the catalogue that is about to be reset, so it goes first; the remembered
    // disk number would not fit the new catalogue.
    dropPreview();
    m_relocatedDisk = Disk::None;
}

void DisksWindow::catalogueReset()
{
    // The new catalogue's shelf replaces the rows if the window is open.
    refreshIfShown();
}
