/*
 * Shows the catalogue's duplicate sets in a frameless dialog: the sets list on the left and the
 * files of the chosen set on the right, with commands to open, select, drop from the catalogue,
 * delete or trash files. Sets are built before the first show through addDuplicatePair, whose
 * lookup tables are dropped then. Each set keeps its own chosen files in set->chosen, which
 * survives switching sets; the commands act on the chosen files of every set, and
 * filesListSelectItem writes the list's selection back into the shown set. Deleting or trashing
 * runs a DuplicateRemovalJob on a JobRunner over copies of the records; the records the catalogue
 * disposes of meanwhile go into m_disposed, and removalFinished applies only the rest.
 */
#include "ui/dupfiles.h"

#include "catalogue/filenames.h"
#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "controls/imagebt.h"
#include "controls/panel.h"
#include "controls/pictures.h"
#include "storage/cataloguedocument.h"
#include "ui/borderlesswindow.h"
#include "ui/diskcaptions.h"
#include "ui/duplicatemodels.h"
#include "ui/focusmarkdelegate.h"
#include "ui/hottracking.h"
#include "ui/look.h"
#include "ui/prompts.h"
#include "ui/realfile.h"
#include "ui/recordcolumns.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

constexpr QSize ClientSize(680, 350);
constexpr int SetsListWidth = 285;
// Both lists use this fixed row height.
constexpr int RowHeight = 17;
constexpr int PathColumnMinimum = 160;
constexpr int OtherColumnsAllowance = 377;
// The colour of the focus mark drawn by the sets list's delegate.
const QColor FocusMarkColour(0x80, 0x80, 0xFF);
const QString LineBreak = u"\n"_s;
// How often the progress of a removal is shown.
constexpr int ProgressIntervalMs = 100;
// A summary names this many refused files; it counts the rest.
constexpr int ListedRefusals = 10;

// Shown by every command that finds no file chosen.
QString selectFilesFirstText()
{
    return DupFilesForm::tr("Please select the file(s) and try again.");
}

// Why the check kept a file, for the summary; empty for what the summary counts otherwise.
QString refusalText(const RemovalResult &result)
{
    // The refusals returning nothing are those removalSummary counts on lines of their own or
    // passes over in silence; NotMoved shows the job's own reason as it is.
    switch (result.refusal) {
    case CopyRefusal::SizeChanged: return DupFilesForm::tr("大小已改变");
    case CopyRefusal::ContentChanged: return DupFilesForm::tr("内容已改变");
    case CopyRefusal::Unreadable: return DupFilesForm::tr("无法读取: %1").arg(result.reason);
    case CopyRefusal::NoOtherCopy: return DupFilesForm::tr("磁盘上没有另一份相同的副本");
    case CopyRefusal::NotMoved: return result.reason;
    case CopyRefusal::None:
    case CopyRefusal::BeingDigested:
    case CopyRefusal::Gone:
    case CopyRefusal::SharedDiskFile:
    case CopyRefusal::NoTrash:
    case CopyRefusal::Stopped: break;
    }
    return {};
}

// The files, one a line with why they stayed, the first few of them.
QString refusalLines(const std::vector<const RemovalResult *> &refused)
{
    QString lines;
    // At most ListedRefusals lines are written, each indented and with its reason in brackets.
    for (size_t i = 0; i < refused.size() && i < size_t(ListedRefusals); ++i)
        lines += LineBreak + u"    "_s + readablePath(refused[i]->file.path) + u"  ("_s + refusalText(*refused[i]) + u')';
    // The rest are counted on one line; for example, 13 refused files give 10 lines and one for
    // the other 3.
    if (refused.size() > size_t(ListedRefusals))
        lines += LineBreak + u"    "_s + DupFilesForm::tr("另有 %n 个文件", nullptr, int(refused.size()) - ListedRefusals);
    return lines;
}

QTableView *newList(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    // Gives both lists the same look; the header is not clickable here, and the sets list turns
    // that back on.
    auto *list = new QTableView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    // A fixed section size keeps every row RowHeight high whatever its content.
    list->verticalHeader()->setDefaultSectionSize(RowHeight);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = list->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    QPalette palette = list->palette();
    // The list's background colour comes from the Base role, set here from the window's look.
    palette.setColor(QPalette::Base, Look::ListColour);
    list->setPalette(palette);
    return list;
}

// width is the first size of a column; minimum is the size a user's drag is sent back to.
struct ColumnWidth
{
    int width;
    int minimum;
};

// The header knows one minimum for all its sections; these keep one each.
void setColumnWidths(QHeaderView *header, const std::vector<ColumnWidth> &widths)
{
    // Widths are given by column index in the order of the vector.
    for (size_t column = 0; column < widths.size(); ++column)
        header->resizeSection(int(column), widths[column].width);
    // The vector is captured by copy, so it lives as long as the connection, and the connection
    // goes with the header. Pushing a column back to its minimum raises the signal again with that
    // width, which passes the check, so it does not repeat; for example, dragging a {45, 20}
    // column to 12 px sets it back to 20.
    QObject::connect(header, &QHeaderView::sectionResized, header, [header, widths](int column, int, int width) {
        if (size_t(column) < widths.size() && width < widths[size_t(column)].minimum)
            header->resizeSection(column, widths[size_t(column)].minimum);
    });
}

} // namespace

// ---- The window

DupFilesForm::DupFilesForm(Prompts &prompts, Workspace &workspace, const QString &dateCaption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_prompts(prompts),
      m_workspace(workspace),
      m_borderless(new BorderlessWindow(this, ClientSize, {{1, 1, 200, 30}, {8, 10}, tr("副本文件")})),
      m_setsModel(new DuplicateSetsModel(this)),
      m_listedSets(new ListedSetsModel(m_setsModel, this)),
      m_filesModel(new DuplicateFilesModel(dateCaption, this)),
      m_progressTimer(new QTimer(this))
{
    setObjectName(u"DupFilesForm"_s);
    setWindowTitle(tr("副本文件"));
    Look::setColour(this, QPalette::Window, Look::WindowColour);
    setAutoFillBackground(true);

    // The menu comes first: the bottom panel's keep-one button shares m_keepMenu, and the files
    // list's context menu shows m_popupMenu.
    buildMenu();
    buildTitlePanel();
    buildLists();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_topPanel);
    box->addWidget(m_splitter, 1);
    box->addWidget(buildProgressPanel());
    box->addWidget(buildBottomPanel());
    // The labels read zero sets and nothing chosen until sets are added and the window is shown.
    showTotals();
    showSelectionTotals();

    // The window sees the keys before its controls do.
    for (QObject *control : {static_cast<QObject *>(this), static_cast<QObject *>(m_setsList),
                             static_cast<QObject *>(m_filesList)})
        control->installEventFilter(this);

    // The progress is read from the runner every 100 ms rather than signalled by the job.
    m_progressTimer->setInterval(ProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &DupFilesForm::showRemovalProgress);
    m_workspace.catalogue().addObserver(this);
    // Disk captions in the files list follow disks being connected or removed.
    connect(&m_workspace, &Workspace::mountsChanged, this, &DupFilesForm::showDisks);
    showDisks();
}

DupFilesForm::~DupFilesForm()
{
    if (m_removal)
        delete m_removal->runner; // stops the job and waits for the file at hand
    // The catalogue would otherwise still call this window after it is destroyed.
    m_workspace.catalogue().removeObserver(this);
}

void DupFilesForm::buildTitlePanel()
{
    // The title panel belongs to the borderless frame; the close button is placed on it.
    m_topPanel = m_borderless->title().panel;

    m_closeBt = Look::newTitleButton("CloseBt", {655, 6}, tr("关闭"), Picture::Close, m_topPanel);
    m_topPanel->anchor(m_closeBt, Qt::TopEdge | Qt::RightEdge);
    // reject goes through done, which during a removal only asks the job to stop.
    connect(m_closeBt, &ImageBt::clicked, this, &QDialog::reject);
}

void DupFilesForm::buildLists()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"Splitter1"_s);
    // Neither list can be squeezed to nothing by the splitter.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(3);

    m_setsList = newList(u"SetsList"_s, m_listedSets, m_splitter);
    m_setsList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_setsList->setShowGrid(false);
    m_setsList->setItemDelegate(new FocusMarkDelegate(m_setsList, FocusMarkColour));
    // The first column of the sets list cannot be narrowed below 70 px; the others stop at 20.
    setColumnWidths(m_setsList->horizontalHeader(), {{70, 70}, {45, 20}, {75, 20}, {75, 20}});
    // Sorted by the column the user clicks; by their numbers at first, in the order they came.
    m_setsList->setSortingEnabled(true);
    m_setsList->horizontalHeader()->setSectionsClickable(true);
    m_setsList->sortByColumn(DuplicateSetsModel::NumberColumn, Qt::AscendingOrder);
    // The viewport's clicks are filtered so a click beside the rows lets go of the set.
    m_setsList->viewport()->installEventFilter(this);
    // Selecting a set shows its files; clearing the selection empties the files list.
    connect(m_setsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DupFilesForm::setsListSelectItem);
    // A set chosen by mouse or keys hands the focus to its files.
    connect(m_setsList, &QAbstractItemView::clicked, this, [this] { m_filesList->setFocus(); });
    connect(m_setsList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_filesList->setFocus(); });

    m_filesList = newList(u"FilesList"_s, m_filesModel, m_splitter);
    m_filesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_filesList->setShowGrid(true);
    m_filesList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The path column starts at 160 px and cannot go below PathColumnMinimum; the last four
    // columns keep only the header's own 20 px minimum.
    setColumnWidths(m_filesList->horizontalHeader(),
                    {{160, 160}, {160, PathColumnMinimum}, {90, 90}, {100, 100}, {250, 0}, {80, 0}, {80, 0}, {120, 0}});
    RecordColumns::fitCaptionIfTranslated(m_filesList->horizontalHeader(), DuplicateFilesModel::DateColumn);
    // Resize events of the list reach filesListResize through this filter.
    m_filesList->viewport()->installEventFilter(this);
    // Resting the pointer on a row selects it, as long as that throws away no selection but that
    // of one file of the set shown.
    new HotTracking(m_filesList, [this] {
        // here is how many files of the shown set are chosen; m_chosenCount counts the chosen
        // files of every set.
        const qsizetype here = m_shownSet ? m_shownSet->chosen.size() : 0;
        // True refuses selection by hovering: during a removal, with more than one file chosen, or
        // with a file chosen in a set not shown. For example, one file chosen in the shown set
        // gives 1 == 1 and lets hovering move it; one chosen elsewhere gives 1 != 0 and refuses.
        return isRemoving() || m_chosenCount > 1 || m_chosenCount != here;
    });
    connect(m_filesList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DupFilesForm::filesListSelectItem);
    // The position comes in viewport coordinates, so it is mapped to global ones for the popup.
    connect(m_filesList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu->popup(m_filesList->viewport()->mapToGlobal(pos)); });

    m_splitter->addWidget(m_setsList);
    m_splitter->addWidget(m_filesList);
    // On resize the sets list keeps its width and the files list takes the rest; at first they get
    // 285 px and 680 - 285 - 3 = 392 px.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({SetsListWidth, ClientSize.width() - SetsListWidth - m_splitter->handleWidth()});
}

void DupFilesForm::buildMenu()
{
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(u"PopupMenu1"_s);
    m_popupMenu->setStyleSheet(Look::menuStyle());
    // Each item gets an object name, its icon shown in the menu, and a member function to run.
    const auto addItem = [this](const QString &name, const QString &caption, const QIcon &icon,
                                void (DupFilesForm::*handler)()) {
        QAction *action = m_popupMenu->addAction(icon, caption);
        action->setObjectName(name);
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    using Pictures::commandIcon;
    addItem(u"Shellopen"_s, tr("外壳打开"), commandIcon(Picture::ShellOpen), &DupFilesForm::shellopenClick);
    addItem(u"SelectallBt"_s, tr("选择所有文件"), commandIcon(Picture::SelectAll), &DupFilesForm::selectallBtClick);
    // The action is kept so the Delete key triggers the same command, confirmation included.
    m_removefilesBt = addItem(u"RemovefilesBt"_s, tr("从主列表中移除已选文件"), commandIcon(Picture::RemoveFiles),
                              &DupFilesForm::removefilesBtClick);
    addItem(u"Deletefiles"_s, tr("删除硬盘文件"), commandIcon(Picture::DeleteFiles), &DupFilesForm::deletefilesClick);
    // The theme's trash icon is used where the desktop has one, and the delete icon otherwise.
    addItem(u"Trashfiles"_s, tr("移到回收站"),
            QIcon::fromTheme(u"user-trash"_s, commandIcon(Picture::DeleteFiles)), &DupFilesForm::trashfilesClick);
    m_popupMenu->addSeparator();

    m_keepMenu = new QMenu(tr("每组保留一个"), this);
    m_keepMenu->setObjectName(u"KeepMenu"_s);
    m_keepMenu->setStyleSheet(Look::menuStyle());
    m_keepMenu->setIcon(commandIcon(Picture::SelectAll));
    m_keepMenu->menuAction()->setObjectName(u"KeeponeBt"_s);
    m_keepMenu->menuAction()->setIconVisibleInMenu(true);
    const std::pair<const char *, std::pair<QString, KeepRule>> rules[] = {
        {"KeepFirst", {tr("保留目录顺序中的第一个"), KeepRule::First}},
        {"KeepNewest", {tr("保留最新的"), KeepRule::Newest}},
        {"KeepOldest", {tr("保留最旧的"), KeepRule::Oldest}},
        {"KeepShortestpath", {tr("保留路径最短的"), KeepRule::ShortestPath}},
        {"KeepInfolder", {tr("保留某个目录文件夹中的文件..."), KeepRule::InFolder}},
    };
    // Each rule becomes an item of the submenu; the rule is captured by value, so each item keeps
    // its own.
    for (const auto &[name, rule] : rules) {
        QAction *action = m_keepMenu->addAction(rule.first);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, keep = rule.second] { keepOnePerSet(keep); });
    }
    // The submenu is also a popup action, so setCommandsEnabled disables it with the others.
    m_popupMenu->addMenu(m_keepMenu);
}

QWidget *DupFilesForm::buildProgressPanel()
{
    m_progressPanel = new QWidget(this);
    m_progressPanel->setObjectName(u"ProgressPanel"_s);
    auto *row = new QHBoxLayout(m_progressPanel);
    row->setContentsMargins(6, 3, 6, 0);
    m_removalLabel = new QLabel(m_progressPanel);
    m_removalLabel->setObjectName(u"RemovalLabel"_s);
    // A long path is shortened to the label, never the window widened to the path.
    m_removalLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_removalProgress = new QProgressBar(m_progressPanel);
    m_removalProgress->setObjectName(u"RemovalProgress"_s);
    m_removalProgress->setMaximumWidth(160);
    m_stopBt = new QPushButton(Pictures::commandIcon(Picture::Stop), tr("停止"), m_progressPanel);
    m_stopBt->setObjectName(u"StopBt"_s);
    // The button disables itself after one press; a second press would only ask the same job
    // again.
    connect(m_stopBt, &QPushButton::clicked, this, [this] {
        if (m_removal)
            m_removal->runner->stop();
        m_stopBt->setEnabled(false);
    });
    row->addWidget(m_removalLabel, 1);
    row->addWidget(m_removalProgress);
    row->addWidget(m_stopBt);
    // The panel stays hidden until a removal starts, and removalFinished hides it again.
    m_progressPanel->hide();
    return m_progressPanel;
}

QWidget *DupFilesForm::buildBottomPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"BottomPanel"_s);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 3, 6, 3);
    m_keepOneBt = new QToolButton(panel);
    m_keepOneBt->setObjectName(u"KeepOneButton"_s);
    m_keepOneBt->setMenu(m_keepMenu);
    // InstantPopup opens the menu on any click of the button.
    m_keepOneBt->setPopupMode(QToolButton::InstantPopup);
    m_keepOneBt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_keepOneBt->setText(m_keepMenu->title());
    m_keepOneBt->setIcon(m_keepMenu->icon());
    // Neither the button nor the box takes the focus on a click, so the keys still go to the
    // lists.
    m_keepOneBt->setFocusPolicy(Qt::NoFocus);
    m_ignoreEmptyBox = new QCheckBox(tr("忽略空文件"), panel);
    m_ignoreEmptyBox->setObjectName(u"IgnoreEmptyBox"_s);
    m_ignoreEmptyBox->setFocusPolicy(Qt::NoFocus);
    Look::setHint(m_ignoreEmptyBox, tr("大小为 0 的文件不列入各组"));
    connect(m_ignoreEmptyBox, &QCheckBox::toggled, this, &DupFilesForm::ignoreEmptyFilesClick);
    m_selectionLabel = new QLabel(panel);
    m_selectionLabel->setObjectName(u"SelectionLabel"_s);
    m_totalsLabel = new QLabel(panel);
    m_totalsLabel->setObjectName(u"TotalsLabel"_s);
    row->addWidget(m_keepOneBt);
    row->addWidget(m_ignoreEmptyBox);
    row->addStretch(1);
    row->addWidget(m_selectionLabel);
    row->addSpacing(12);
    row->addWidget(m_totalsLabel);
    return panel;
}

// ---- Filling

void DupFilesForm::addDuplicatePair(quint32 key, FileDat *first, FileDat *second)
{
    // A set is found by its key and the first record's md5; pairs are expected to come with the
    // same first record's md5 for one set.
    DuplicateSetRow *set = m_setKeys.value(SetKey(key, first->md5.view()));
    if (!set) {
        // A new set starts with the first record; the key kept in the map is built from the set's
        // own md5 rather than the record's.
        set = m_setsModel->appendSet(key, first);
        m_setKeys.insert(SetKey(key, set->md5.view()), set);
        m_filed.insert(first);
    } else if (m_filed.contains(second)) {
        return;
    }
    set->set.records.push_back(second);
    m_filed.insert(second);
}

int DupFilesForm::setCount() const
{
    return m_setsModel->setCount();
}

const std::vector<FileDat *> &DupFilesForm::setRecords(int row) const
{
    return m_setsModel->set(row)->set.records;
}

// ---- Opening and closing

void DupFilesForm::showEvent(QShowEvent *event)
{
    // Runs on every show, before the base showEvent, so the list is filled when the window
    // appears.
    m_setsModel->showNewSets();
    QDialog::showEvent(event);
    // formShow runs on the first show only.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void DupFilesForm::formShow()
{
    // The sets are complete: what served to build them goes.
    m_setKeys = {};
    m_filed = {};
    // The totals count the complete sets now.
    showTotals();
    showSelectionTotals();
}

void DupFilesForm::done(int result)
{
    // While a removal runs, closing is deferred: the job is asked to stop, and removalFinished
    // calls done again because m_closeRequested is set.
    if (m_removal) {
        m_closeRequested = true;
        m_removal->runner->stop();
        return;
    }
    // No pointer to a record stays in the lists once the window has closed.
    m_shownSet = nullptr;
    m_filesModel->clear();
    m_setsModel->clear();
    QDialog::done(result);
}

// ---- The lists

void DupFilesForm::setsListSelectItem(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!selected.isEmpty()) {
        // Single selection: the first selected index gives the set.
        showSet(m_listedSets->setAt(selected.indexes().constFirst()));
    } else if (!deselected.isEmpty()) {
        // Clearing the current index as well keeps the list from showing a current set with
        // nothing selected.
        m_setsList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        showSet(nullptr);
    }
}

void DupFilesForm::showSet(DuplicateSetRow *set)
{
    // While the files list is refilled, filesListSelectItem must not overwrite set->chosen; the
    // rollback restores the flag on every return.
    const QScopedValueRollback showing(m_showingSet, true);
    m_shownSet = set;
    m_filesModel->showRecords(set ? m_setsModel->shownMembers(*set).records : std::vector<FileDat *>{});
    // No set, or a set with nothing chosen, leaves the files list without a selection.
    if (!set || set->chosen.isEmpty())
        return;
    QItemSelection chosen;
    // Each row whose record the set has chosen is selected across all columns, for one select call
    // and a single selectionChanged.
    for (int row = 0; row < m_filesModel->rowCount(); ++row) {
        if (set->chosen.contains(m_filesModel->recordAt(row)))
            chosen.select(m_filesModel->index(row, 0), m_filesModel->index(row, DuplicateFilesModel::ColumnCount - 1));
    }
    m_filesList->selectionModel()->select(chosen, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DupFilesForm::filesListSelectItem(const QItemSelection &selected, const QItemSelection &deselected)
{
    // With the selection emptied, the current index goes too, so no row stays marked.
    if (selected.isEmpty() && !deselected.isEmpty())
        m_filesList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    if (m_showingSet || !m_shownSet)
        return;
    // The set remembers its selection for when it is shown again and for the commands.
    m_shownSet->chosen.clear();
    // chosen is rebuilt from the selected rows each time, not patched.
    for (int row : selectedFileRows())
        m_shownSet->chosen.insert(m_filesModel->recordAt(row));
    showSelectionTotals();
}

void DupFilesForm::filesListResize()
{
    // The path column takes what the other columns leave; a list 700 px wide gives it 700 - 377 =
    // 323 px, and a narrow one never less than 160.
    m_filesList->horizontalHeader()->resizeSection(
        DuplicateFilesModel::PathColumn, std::max(PathColumnMinimum, m_filesList->width() - OtherColumnsAllowance));
}

QList<int> DupFilesForm::selectedFileRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_filesList->selectionModel()->selectedRows())
        rows << index.row();
    // The rows come out ascending, whatever order the user selected them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<DupFilesForm::Member> DupFilesForm::chosenMembers() const
{
    std::vector<Member> chosen;
    // Every set is looked at, not only the one shown; members come in set order and, within a set,
    // in record order.
    for (int row = 0; row < m_setsModel->setCount(); ++row) {
        DuplicateSetRow *set = m_setsModel->set(row);
        if (set->chosen.isEmpty())
            continue;
        for (FileDat *record : set->set.records) {
            if (set->chosen.contains(record))
                chosen.push_back({record, set});
        }
    }
    return chosen;
}

std::vector<DupFilesForm::Member> DupFilesForm::selectionToProcess()
{
    // Without a set shown the user sees no file at all: nothing is taken unseen.
    std::vector<Member> chosen = m_shownSet ? chosenMembers() : std::vector<Member>{};
    if (chosen.empty())
        m_prompts.information(selectFilesFirstText());
    return chosen;
}

QString DupFilesForm::confirmationNotes(const std::vector<Member> &chosen) const
{
    QString notes;
    QSet<const DuplicateSetRow *> otherSets;
    int otherFiles = 0;
    // Files chosen in sets other than the shown one are counted, along with how many sets they
    // come from.
    for (const Member &member : chosen) {
        if (member.set != m_shownSet) {
            otherSets.insert(member.set);
            ++otherFiles;
        }
    }
    // For example, 2 of the chosen files from two other sets add a line naming 2 files and 2 sets.
    if (otherFiles > 0)
        notes += LineBreak + tr("其中 %1来自当前未显示的 %2。")
                                 .arg(tr("%n 个文件", nullptr, otherFiles), tr("%n 组副本", nullptr, int(otherSets.size())));
    int leftAlone = 0;
    for (int row = 0; row < m_setsModel->setCount(); ++row) {
        const DuplicateSetRow &set = *m_setsModel->set(row);
        // A set counts as left alone if keepOnePerSet found no copy of it in the folder, nothing
        // is chosen in it now, and it is still listed.
        if (m_leftAlone.contains(set.number) && set.chosen.isEmpty() && m_setsModel->isListed(set))
            ++leftAlone;
    }
    if (leftAlone > 0)
        notes += LineBreak + tr("%n 组副本在所选的目录文件夹中没有文件, 保持原样。", nullptr, leftAlone);
    return notes;
}

void DupFilesForm::forgetChoices()
{
    // The notes about sets left alone belong to the choice that is forgotten here.
    m_leftAlone.clear();
    for (int row = 0; row < m_setsModel->setCount(); ++row)
        m_setsModel->set(row)->chosen.clear();
    // Clearing the list's selection also clears the shown set's choice through
    // filesListSelectItem.
    m_filesList->clearSelection();
    showSelectionTotals();
}

void DupFilesForm::changeSets(const std::function<void()> &change)
{
    const int shown = m_shownSet ? m_shownSet->number : 0; // the set itself may go
    // Let go first: the list would select another set by itself when the shown one leaves it.
    m_setsList->selectionModel()->clear();
    change();
    // The sets list is rebuilt after the change, since sets may have left or changed.
    m_listedSets->relist();
    const QModelIndex listed = m_listedSets->indexOfNumber(shown);
    if (listed.isValid())
        m_setsList->selectionModel()->setCurrentIndex(listed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showTotals();
    showSelectionTotals();
}

void DupFilesForm::showTotals()
{
    int listed = 0;
    qint64 wasted = 0;
    for (int row = 0; row < m_setsModel->setCount(); ++row) {
        const DuplicateSetRow &set = *m_setsModel->set(row);
        // Only listed sets count, both in the number and in the wasted bytes.
        if (m_setsModel->isListed(set)) {
            ++listed;
            wasted += set.figures.wasted;
        }
    }
    m_totalsLabel->setText(tr("%n 组副本, 浪费 %1", nullptr, listed).arg(formatSize(wasted)));
}

void DupFilesForm::showSelectionTotals()
{
    int count = 0;
    qint64 bytes = 0;
    for (int row = 0; row < m_setsModel->setCount(); ++row) {
        const DuplicateSetRow &set = *m_setsModel->set(row);
        // Every set's choice counts, listed or not.
        count += int(set.chosen.size());
        for (const FileDat *record : set.chosen)
            bytes += std::max<qint64>(record->size, 0);
    }
    // Read by the hover predicate of the files list.
    m_chosenCount = count;
    m_selectionLabel->setText(tr("已选择 %n 个文件 (%1)", nullptr, count).arg(formatSize(bytes)));
}

void DupFilesForm::takeOutOfSets(const std::vector<Member> &members)
{
    if (members.empty())
        return;
    // The records leaving and the sets holding them are gathered first, so only those sets are
    // looked at.
    QSet<const FileDat *> gone;
    QSet<const DuplicateSetRow *> touched;
    for (const Member &member : members) {
        gone.insert(member.record);
        touched.insert(member.set);
    }
    changeSets([&] {
        // From the last row, so the rows still to look at keep their places.
        for (int row = m_setsModel->setCount() - 1; row >= 0; --row) {
            DuplicateSetRow *set = m_setsModel->set(row);
            if (!touched.contains(set))
                continue;
            std::erase_if(set->set.records, [&](const FileDat *record) { return gone.contains(record); });
            // A record leaving is also dropped from the set's choice.
            set->chosen -= gone;
            if (set->set.records.empty())
                m_setsModel->removeSet(row); // an emptied set leaves; the others keep their numbers
            else
                m_setsModel->refreshFigures(row);
        }
    });
}

void DupFilesForm::removeFromCatalogue(const std::vector<Member> &members)
{
    // Choices in every set are forgotten first, since they would otherwise name files of sets
    // about to change.
    forgetChoices();
    // Out of this window's lists first; the catalogue has every other holder let go of them.
    takeOutOfSets(members);
    std::vector<FileDat *> records;
    for (const Member &member : members)
        records.push_back(member.record);
    // If the catalogue calls recordsAboutToBeRemoved for these records, they are already out of
    // the sets, so nothing is taken twice.
    m_workspace.catalogue().disposeRecords(records);
    // The document is marked changed for a removal of duplicates.
    m_workspace.document().markChanged(CatalogueDocument::MarkedAnyway::DuplicatesRemoved);
    Q_EMIT removalDone();
}

void DupFilesForm::setCommandsEnabled(bool enabled)
{
    // Disabling the splitter disables both lists.
    m_splitter->setEnabled(enabled);
    // Each popup action goes, the keep-one submenu included.
    for (QAction *action : m_popupMenu->actions())
        action->setEnabled(enabled);
    m_keepOneBt->setEnabled(enabled);
    m_ignoreEmptyBox->setEnabled(enabled);
}

// ---- Commands

void DupFilesForm::shellopenClick()
{
    const QList<int> rows = selectedFileRows();
    std::vector<FileDat *> records;
    // Only the first selected file, in row order, is opened.
    if (!rows.isEmpty())
        records.push_back(m_filesModel->recordAt(rows.constFirst()));
    // The three texts are for no file selected, no real path, and a file that does not exist.
    openFirstRealFile(records, m_prompts,
                      {tr("Please select the file and try again."), tr("Selected file doesn't have real path."),
                       tr("Error, file doesn't exist.\n\"%1\"")},
                      [](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

void DupFilesForm::selectallBtClick()
{
    // With no rows there is no set shown, or it has no files to select.
    if (m_filesModel->rowCount() == 0) {
        m_prompts.information(tr("Please select a set and try again."));
        return;
    }
    m_filesList->selectAll();
}

void DupFilesForm::removefilesBtClick()
{
    const std::vector<Member> chosen = selectionToProcess();
    if (chosen.empty())
        return;
    // One file is named; more are counted.
    const QString question = chosen.size() == 1
        ? tr("File \"%1\" will be removed from the main list, continue?").arg(chosen.front().record->name)
        : tr("%n files will be removed from the main list, continue?", nullptr, int(chosen.size()));
    if (m_prompts.confirm(question + confirmationNotes(chosen)) != Prompts::Answer::Yes)
        return;

    std::vector<Member> removed;
    for (const Member &member : chosen) {
        if (member.record->state != StateComputing) // the worker still reads it: it stays
            removed.push_back(member);
    }
    // Files the digest worker is reading stay in the sets and in the catalogue.
    removeFromCatalogue(removed);
}

void DupFilesForm::deletefilesClick()
{
    removeFromDisk(RemovalMethod::Delete);
}

void DupFilesForm::trashfilesClick()
{
    removeFromDisk(RemovalMethod::Trash);
}

void DupFilesForm::removeFromDisk(RemovalMethod method)
{
    const std::vector<Member> chosen = selectionToProcess();
    if (chosen.empty())
        return;
    // Without a trash there is nothing to ask: the user is told before the question.
    if (method == RemovalMethod::Trash && !hasDesktopTrash()) {
        m_prompts.error(tr("桌面没有可用的回收站, 文件没有移动。"));
        return;
    }
    const int count = int(chosen.size());
    // The name of the first chosen file appears only when it is the only one.
    const QString name = chosen.front().record->name;
    const QString question = method == RemovalMethod::Delete
        ? (count == 1 ? tr("Warning: file \"%1\" will be deleted from disk, continue?").arg(name)
                      : tr("Warning: %n files will be deleted from disk, continue?", nullptr, count))
        : (count == 1 ? tr("文件 \"%1\" 将移到回收站, 是否继续?").arg(name)
                      : tr("%n 个文件将移到回收站, 是否继续?", nullptr, count));
    if (m_prompts.confirm(question + confirmationNotes(chosen)) != Prompts::Answer::Yes)
        return;

    Removal removal{method, count, 0, {}, nullptr, nullptr};
    // What the job needs of the sets, copied here: it never reads the catalogue.
    QHash<const DuplicateSetRow *, std::shared_ptr<const DuplicateMembers>> copies;
    // One copy of each set, shared by all its chosen members; three files chosen in one set make
    // one copy.
    for (const Member &member : chosen) {
        if (copies.contains(member.set))
            continue;
        DuplicateMembers setCopies;
        for (FileDat *record : member.set->set.records)
            setCopies.push_back(DuplicateCopy::of(record));
        copies.insert(member.set, std::make_shared<const DuplicateMembers>(std::move(setCopies)));
    }
    // A file the digest worker reads now stays: the worker leaves the disk while the job holds it,
    // and would take the file up again afterwards.
    std::vector<DuplicateRemoval> removals;
    for (const Member &member : chosen) {
        FileDat *record = member.record;
        const bool beingDigested = record->state == StateComputing;
        // A file without a real path is counted for the summary and never reaches the job; a file
        // being digested goes with its flag even without one.
        if (!beingDigested && record->realPath.isEmpty()) {
            ++removal.withoutPath;
            continue;
        }
        // removalFinished finds the set of each removed record here.
        removal.setOf.insert(record, member.set);
        removals.push_back({DuplicateCopy::of(record), copies.value(member.set), beingDigested});
    }
    // removeFromDisk, like the other commands, ends here; the results come in removalFinished.
    startRemoval(std::move(removals), std::move(removal));
}

void DupFilesForm::startRemoval(std::vector<DuplicateRemoval> removals, Removal removal)
{
    auto job = std::make_unique<DuplicateRemovalJob>(std::move(removals), removal.method);
    // The pointer is taken before the runner takes ownership of the job, to read its results at
    // the end.
    removal.job = job.get();
    removal.runner = new JobRunner(std::move(job), &m_workspace.diskArbiter(), this);
    // The gate is empty unless a test has set one.
    removal.runner->setGate(m_removalGate);
    connect(removal.runner, &JobRunner::finished, this, &DupFilesForm::removalFinished);
    m_removal = std::make_unique<Removal>(std::move(removal));
    // Only records disposed of during this job are remembered.
    m_disposed.clear();

    // The lists and commands are disabled for the whole job; only Stop stays usable.
    setCommandsEnabled(false);
    m_stopBt->setEnabled(true);
    m_removalLabel->clear();
    m_removalProgress->reset();
    m_progressPanel->show();
    m_progressTimer->start();
    m_removal->runner->start();
}

void DupFilesForm::showRemovalProgress()
{
    // A tick that arrives after the job has finished does nothing.
    if (!m_removal)
        return;
    const JobProgress progress = m_removal->runner->progress();
    m_removalProgress->setRange(0, int(progress.filesTotal));
    m_removalProgress->setValue(int(progress.filesDone));
    // The label names the next file, counted from 1: with 2 of 5 done it reads 3/5. Once all are
    // done the label keeps its last text.
    if (progress.filesDone < progress.filesTotal)
        m_removalLabel->setText(tr("正在核对 %1/%2: %3")
                                    .arg(progress.filesDone + 1)
                                    .arg(progress.filesTotal)
                                    .arg(readablePath(progress.currentFile)));
}

void DupFilesForm::removalFinished()
{
    m_progressTimer->stop();
    m_progressPanel->hide();
    setCommandsEnabled(true);
    // m_removal is empty from here on, so done below closes instead of deferring again.
    const std::unique_ptr<Removal> removal = std::move(m_removal);
    // The runner is the sender of this call, so it is deleted once the signal has returned.
    removal->runner->deleteLater();
    const std::vector<RemovalResult> results = removal->job->results();

    // Records disposed of meanwhile are no one's to apply anything to.
    std::vector<Member> removed;
    for (const RemovalResult &result : results) {
        // A file counts as removed only if the job refused nothing and the catalogue has not
        // disposed of its record in the meantime.
        if (result.refusal == CopyRefusal::None && !m_disposed.contains(result.file.record))
            removed.push_back({result.file.record, removal->setOf.value(result.file.record)});
    }
    removeFromCatalogue(removed);
    for (const RemovalResult &result : results) {
        // A file found gone stays in the catalogue and in its set, marked missing in the files
        // list.
        if (result.refusal == CopyRefusal::Gone && !m_disposed.contains(result.file.record))
            m_filesModel->markMissing(result.file.record);
    }
    m_disposed.clear();
    m_prompts.information(removalSummary(*removal, results));
    // Closing asked for during the job happens only after the results were applied and shown.
    if (m_closeRequested)
        done(QDialog::Rejected);
}

QString DupFilesForm::removalSummary(const Removal &removal, const std::vector<RemovalResult> &results) const
{
    const int analysed = removal.analysed;
    const bool deleting = removal.method == RemovalMethod::Delete;
    int missing = 0;
    int shared = 0;
    int stopped = 0;
    int noTrash = 0;
    std::vector<const RemovalResult *> refused;
    std::vector<const RemovalResult *> notMoved;
    for (const RemovalResult &result : results) {
        switch (result.refusal) {
        // Each refusal goes to a count, or to a list when the summary names its files.
        case CopyRefusal::None:
        case CopyRefusal::BeingDigested: break; // left alone without a word, as every command does
        case CopyRefusal::Gone: ++missing; break;
        case CopyRefusal::SharedDiskFile: ++shared; break;
        case CopyRefusal::Stopped: ++stopped; break;
        case CopyRefusal::NoTrash: ++noTrash; break;
        case CopyRefusal::NotMoved: notMoved.push_back(&result); break;
        case CopyRefusal::SizeChanged:
        case CopyRefusal::ContentChanged:
        case CopyRefusal::Unreadable:
        case CopyRefusal::NoOtherCopy: refused.push_back(&result); break;
        }
    }
    const int withoutPath = removal.withoutPath;

    QString summary = (deleting ? tr("Results for %n analyzed file(s):", nullptr, analysed)
                                : tr("分析了 %n 个文件:", nullptr, analysed))
                      + LineBreak;
    if (withoutPath > 0)
        summary += LineBreak
                   + (deleting ? tr("%n file(s) wasn't deleted because doesn't have real filepath.", nullptr, withoutPath)
                               : tr("%n 个文件没有真实路径, 未移到回收站。", nullptr, withoutPath));
    if (missing > 0)
        summary += LineBreak
                   + (deleting ? tr("%n file(s) wasn't deleted because doesn't exist, was marked.", nullptr, missing)
                               : tr("%n 个文件不存在, 已做标记。", nullptr, missing));
    if (shared > 0) // refused: another file of the set is the same disk file
        summary += LineBreak
                   + (deleting ? tr("%n file(s) weren't deleted because another file of the set is the same disk file.",
                                    nullptr, shared)
                               : tr("%n 个文件与该组另一文件是同一个硬盘文件, 未移到回收站。", nullptr, shared));
    if (!refused.empty())
        summary += LineBreak + tr("%n 个文件核对未通过, 保持原样:", nullptr, int(refused.size())) + refusalLines(refused);
    if (noTrash > 0)
        summary += LineBreak + tr("桌面没有可用的回收站: %n 个文件和它们的记录都保持原样。", nullptr, noTrash);
    if (!notMoved.empty())
        summary += LineBreak + tr("%n 个文件无法移到回收站, 文件和记录都保持原样:", nullptr, int(notMoved.size()))
                   + refusalLines(notMoved);
    if (stopped > 0)
        summary += LineBreak + tr("已停止: %n 个文件未处理。", nullptr, stopped);
    // All is gone only when nothing was refused or stopped and at least one chosen file had a real
    // path: for example, 5 analysed with 1 without a path gives 5 > 1, while 5 all without a path
    // gives no such line.
    const bool allGone = missing == 0 && shared == 0 && refused.empty() && noTrash == 0 && notMoved.empty()
                         && stopped == 0 && analysed > withoutPath;
    if (allGone)
        summary += LineBreak + (deleting ? tr("All selected files deleted.") : tr("所有选中的文件都已移到回收站。"));
    return summary;
}

void DupFilesForm::keepOnePerSet(KeepRule rule)
{
    const Folder *keptFolder = nullptr;
    // Keeping files of a folder needs the folder first; cancelling the choice changes nothing.
    if (rule == KeepRule::InFolder) {
        keptFolder = m_prompts.chooseCatalogueFolder(m_workspace.catalogue(),
                                                     tr("选择一个目录文件夹: 其中和其下的文件都保留"));
        if (!keptFolder)
            return;
    }
    // A fresh rule forgets the previous one's sets left alone and every set's choice.
    m_leftAlone.clear();
    for (int row = 0; row < m_setsModel->setCount(); ++row) {
        DuplicateSetRow *set = m_setsModel->set(row);
        set->chosen.clear();
        // Sets that are not listed keep nothing chosen.
        if (!m_setsModel->isListed(*set))
            continue;
        const DuplicateSet shown = m_setsModel->shownMembers(*set);
        // A set without a copy in the folder is remembered for the confirmation notes.
        if (rule == KeepRule::InFolder && !hasCopyInFolder(shown, keptFolder))
            m_leftAlone.insert(set->number);
        // membersToRemove gives, for the members shown, the files the rule does not keep; they
        // become the set's choice.
        for (const FileDat *record : membersToRemove(shown, rule, keptFolder))
            set->chosen.insert(record);
    }
    // The shown set is shown again so its new choice is selected in the files list.
    if (m_shownSet)
        showSet(m_shownSet);
    else if (m_listedSets->rowCount() > 0)
        m_setsList->selectRow(0); // what was selected shows at once
    showSelectionTotals();
}

void DupFilesForm::ignoreEmptyFilesClick(bool ignore)
{
    // Through changeSets, the shown set is selected again if it is still listed when empty files
    // are ignored.
    changeSets([&] { m_setsModel->setIgnoreEmptyFiles(ignore); });
}

// ---- Keys and the title drag

bool DupFilesForm::formKeyDown(int key, QObject *receiver)
{
    // Escape closes through reject, which a removal defers.
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key == Qt::Key_Delete && receiver == m_filesList) {
        // trigger() goes through the action, so while the commands are disabled the key does
        // nothing.
        m_removefilesBt->trigger();
        return true;
    }
    // Other keys go on to their control.
    return false;
}

bool DupFilesForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only the keys of the window and of its two lists go to formKeyDown.
        if (watched == this || watched == m_setsList || watched == m_filesList)
            return formKeyDown(static_cast<QKeyEvent *>(event)->key(), watched);
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == m_setsList->viewport() && !m_setsList->indexAt(mouse->position().toPoint()).isValid()) {
            m_setsList->clearSelection(); // a click beside the sets lets go of the set
        }
        break;
    }
    case QEvent::FocusIn:
        // Taking the focus chooses and marks no set: a click or a key does. An explicitly empty
        // current row keeps the view from making its first row current.
        if (watched == m_setsList && !m_setsList->currentIndex().isValid() && !m_setsList->selectionModel()->hasSelection())
            m_setsList->setCurrentIndex({});
        break;
    case QEvent::Resize:
        // The path column is fitted each time the files list changes size.
        if (watched == m_filesList)
            filesListResize();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The catalogue

void DupFilesForm::showDisks()
{
    // Captions are rebuilt from the shelf and the mounts as they are now.
    m_filesModel->setDiskCaptions(DiskCaptions(m_workspace.catalogue().shelf(), m_workspace.diskLocator()));
}

void DupFilesForm::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    const QSet<const FileDat *> leaving(records.begin(), records.end());
    // During a removal, the records leaving are remembered, so removalFinished applies nothing to
    // them.
    if (m_removal)
        m_disposed.unite(leaving);
    std::vector<Member> members;
    // Every set is searched, since a record may sit in a set that is not listed or not shown.
    for (int row = 0; row < m_setsModel->setCount(); ++row) {
        DuplicateSetRow *set = m_setsModel->set(row);
        for (FileDat *record : set->set.records) {
            if (leaving.contains(record))
                members.push_back({record, set});
        }
    }
    takeOutOfSets(members);
}

bool DupFilesForm::isDragging() const
{
    // The drag is that of the borderless frame's title.
    return m_borderless->isDragging();
}
