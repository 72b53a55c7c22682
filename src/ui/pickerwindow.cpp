/*
 * A frameless dialog for choosing files or folders: a folder tree on the left and the entries of
 * the current folder on the right. Each side has its own QFileSystemModel, and both share one icon
 * provider. Choosing a folder in the tree moves the list to it, and every change signal from the
 * list updates the count label and the accept button. Accepting appends native paths to the
 * caller's list and stores the folder in the caller's string; both are references that must
 * outlive the window. Key presses on the window, the tree, the two list views and the two buttons
 * all pass through one event filter first.
 */
#include "ui/pickerwindow.h"

#include "ui/borderlesswindow.h"
#include "ui/look.h"

#include "controls/panel.h"
#include "ui/prompts.h"

#include <QButtonGroup>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

// Both the borderless frame and the splitter sizes are based on this client size.
constexpr QSize ClientSize(600, 420);
constexpr int TreeWidth = 298;
const QColor StateTextColour(0x80, 0x80, 0x80);

// The windows are laid out in pixels for a 12-pixel SimSun; where that face is missing, a CJK
// face of the same size keeps the layout.

// The style's pictures of folders and files. One serves the whole run, so that it outlives
// every model that asks it for pictures from its background thread.
QFileIconProvider &shellIcons()
{
    // A function-local static is created on first use and destroyed only at program exit.
    static QFileIconProvider provider;
    return provider;
}

QString withSeparator(const QString &path)
{
    // For example, "/home/a" becomes "/home/a/", while a path that already ends in the separator
    // is returned unchanged. The separator is the platform's native one.
    return path.endsWith(QDir::separator()) ? path : path + QDir::separator();
}

} // namespace

// ---- ShellTreeView

ShellTreeView::ShellTreeView(QWidget *parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    // The tree lists folders only, hidden ones included, without . and ..
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // The tree shows the folders as they were when it read them.
    m_model->setOption(QFileSystemModel::DontWatchForChanges);
    m_model->setIconProvider(&shellIcons());
    // Rooting the model at the file system's root makes every folder reachable from the tree.
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    // Only the name column stays visible; the model's other columns are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setIndentation(19);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Folders fill in and are sorted in the background, which pushes the selected one out of
    // sight; it is kept in view until the user scrolls.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ShellTreeView::keepSelectionInView);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ShellTreeView::keepSelectionInView);
    // scrollTo only sets the scroll bar's value, while scroll bar actions come from the user. So
    // only the user's scrolling stops the tree following its selection.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_followSelection = false; });
}

void ShellTreeView::keepSelectionInView()
{
    if (m_followSelection && currentIndex().isValid())
        scrollTo(currentIndex());
}

QString ShellTreeView::selectedPath() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    // The tree allows a single selection, so the first selected row is the only one. With nothing
    // selected the result is an empty string.
    return selected.isEmpty() ? QString() : m_model->filePath(selected.constFirst());
}

void ShellTreeView::selectPath(const QString &path)
{
    // A path the model cannot find leaves the tree as it is.
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    // Choosing a folder here starts following again, even after the user has scrolled.
    m_followSelection = true;
    scrollTo(index); // opens the folders above it
}

void ShellTreeView::collapseSelected()
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty())
        collapseBranch(selected.constFirst());
}

// Children are collapsed before the index itself, so the whole open branch below it closes.
void ShellTreeView::collapseBranch(const QModelIndex &index)
{
    // Only open folders are visited, so a link that leads back up is never walked round.
    for (int row = 0; row < m_model->rowCount(index); ++row) {
        const QModelIndex child = m_model->index(row, 0, index);
        if (isExpanded(child))
            collapseBranch(child);
    }
    collapse(index);
}

// ---- ShellListView

ShellListView::ShellListView(QDir::Filters kinds, QWidget *parent)
    : QStackedWidget(parent),
      m_model(new QFileSystemModel(this)),
      m_iconView(new QListView(this)),
      m_reportView(new QTreeView(this))
{
    // Without QDir::System, pipes, devices, sockets and broken links are left out.
    m_model->setFilter(kinds | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setIconProvider(&shellIcons());
    // Both views share one model and the same settings, so switching style keeps the same entries.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_iconView),
                                    static_cast<QAbstractItemView *>(m_reportView)}) {
        view->setModel(m_model);
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        addWidget(view);
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            // Only entries directly inside the shown folder count. The signal carries the row
            // number that the other row-based methods use.
            if (index.parent() == m_iconView->rootIndex())
                Q_EMIT entryDoubleClicked(index.row());
        });
    }
    m_iconView->setObjectName(u"IconStyleView"_s);
    m_reportView->setObjectName(u"ReportStyleView"_s);
    // Both views show one selection.
    QItemSelectionModel *ownSelection = m_reportView->selectionModel();
    // Setting a new selection model does not delete the old one, so it is deleted here once the
    // swap is done.
    m_reportView->setSelectionModel(m_iconView->selectionModel());
    delete ownSelection;

    m_reportView->setRootIsDecorated(false);
    m_reportView->setItemsExpandable(false);
    m_reportView->setUniformRowHeights(true);
    m_reportView->header()->setSectionsClickable(false); // the order stays by name
    // The name column starts at 200 pixels wide.
    m_reportView->header()->resizeSection(0, 200);

    connect(m_iconView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ShellListView::changed);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ShellListView::changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ShellListView::changed);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ShellListView::changed);
    // The about-to-be-removed signal is needed because the shown folder's index must still be
    // valid while it is checked.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ShellListView::rowsAboutToGo);
    setStyle(Style::List);
}

void ShellListView::rowsAboutToGo(const QModelIndex &parent, int first, int last)
{
    // When the folder shown is deleted, the views would fall back to the model's top level and
    // offer the file system's root as an entry; they show the folder that held it instead.
    for (QModelIndex shown = m_iconView->rootIndex(); shown.isValid(); shown = shown.parent()) {
        if (shown.parent() == parent && shown.row() >= first && shown.row() <= last) {
            showRoot(parent);
            return;
        }
    }
}

void ShellListView::showRoot(const QModelIndex &root)
{
    // Clearing first ensures no selection from the old folder carries over to the new one.
    m_iconView->selectionModel()->clear();
    m_iconView->setRootIndex(root);
    m_reportView->setRootIndex(root);
}

QString ShellListView::folder() const
{
    return m_iconView->rootIndex().isValid() ? m_model->filePath(m_iconView->rootIndex()) : QString();
}

void ShellListView::setFolder(const QString &path)
{
    // cleanPath removes a trailing separator and any "." or ".." parts. setRootPath returns the
    // folder's index and starts loading it in the background. changed is emitted at once so the
    // label updates, and entries that arrive later emit it again through rowsInserted.
    showRoot(m_model->setRootPath(QDir::cleanPath(path)));
    Q_EMIT changed();
}

void ShellListView::setStyle(Style style)
{
    // The report style only switches the page; the icon view keeps its last settings.
    if (style == Style::Report) {
        setCurrentWidget(m_reportView);
        return;
    }
    const bool large = style == Style::LargeIcons;
    m_iconView->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    m_iconView->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // An empty size means no grid for the small-icon and list styles.
    m_iconView->setGridSize(large ? QSize(80, 64) : QSize());
    m_iconView->setWordWrap(large);
    // Icons fill the rows; the list fills columns from top to bottom.
    m_iconView->setFlow(style == Style::List ? QListView::TopToBottom : QListView::LeftToRight);
    m_iconView->setWrapping(true);
    m_iconView->setMovement(QListView::Static);
    m_iconView->setResizeMode(QListView::Adjust);
    // Batched layout places items in groups, so the event loop keeps running while a large folder
    // is laid out.
    m_iconView->setLayoutMode(QListView::Batched); // a folder of many entries keeps the window painting
    setCurrentWidget(m_iconView);
}

QAbstractItemView *ShellListView::currentView() const
{
    // Both pages are item views, so the cast always holds.
    return static_cast<QAbstractItemView *>(currentWidget());
}

bool ShellListView::isView(const QObject *object) const
{
    return object == m_iconView || object == m_reportView;
}

int ShellListView::entryCount() const
{
    // When no folder is shown the count is 0, rather than the model's top-level rows.
    return m_iconView->rootIndex().isValid() ? m_model->rowCount(m_iconView->rootIndex()) : 0;
}

QModelIndex ShellListView::entry(int row) const
{
    // Rows are counted within the shown folder; a row out of range gives an invalid index.
    return m_model->index(row, 0, m_iconView->rootIndex());
}

QString ShellListView::entryPath(int row) const
{
    return m_model->filePath(entry(row));
}

bool ShellListView::isFolder(int row) const
{
    return m_model->isDir(entry(row));
}

int ShellListView::currentRow() const
{
    const QModelIndex current = m_iconView->currentIndex();
    // The result is -1 when the current index lies outside the shown folder.
    return current.isValid() && current.parent() == m_iconView->rootIndex() ? current.row() : -1;
}

QList<int> ShellListView::selectedRows() const
{
    QList<int> rows;
    const QModelIndex root = m_iconView->rootIndex();
    for (const QModelIndex &index : m_iconView->selectionModel()->selectedRows()) {
        // Only entries of the shown folder are kept, and the rows come back in ascending order.
        if (index.parent() == root)
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ShellListView::select(const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(entry(row), entry(row));
    // Select adds these rows to the existing selection rather than replacing it.
    m_iconView->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- PickerWindow

PickerWindow::PickerWindow(const PickerLayout &layout, Prompts &prompts, QStringList &chosen,
                           QString &remembered, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_prompts(prompts),
      m_chosen(chosen),
      m_remembered(remembered),
      m_entriesText(layout.entriesText),
      m_selectedText(layout.selectedText),
      m_borderless(new BorderlessWindow(this, ClientSize, {{1, 1, 200, 30}, {8, 9}, layout.caption}))
{
    setObjectName(layout.objectName);
    setWindowTitle(layout.caption);
    Look::setColour(this, QPalette::Window, Look::WindowColour);
    setAutoFillBackground(true);

    // The work area is built before the bottom panel, and the layout stacks the title, the
    // splitter and the panel in that order.
    buildWorkArea(layout.listKinds);
    buildBottomPanel(layout);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_borderless->title().panel);
    // A stretch of 1 gives the splitter all the extra height.
    box->addWidget(m_splitter, 1);
    box->addWidget(m_bottomPanel);

    // The window sees the keys before its controls do.
    for (QObject *control : {static_cast<QObject *>(this), static_cast<QObject *>(m_tree),
                             static_cast<QObject *>(m_acceptBt), static_cast<QObject *>(m_cancelBt)})
        control->installEventFilter(this);
    // Only direct children are taken, which are the icon and report views that receive the keys.
    for (QAbstractItemView *view : m_list->findChildren<QAbstractItemView *>(Qt::FindDirectChildrenOnly))
        view->installEventFilter(this);

    connect(m_list, &ShellListView::changed, this, &PickerWindow::updateSelectionState);
    connect(m_list, &ShellListView::entryDoubleClicked, this, &PickerWindow::listDblClick);
    // The tree's selection drives the list, which then updates the label and the accept button.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PickerWindow::shellTreeViewChange);}

void PickerWindow::buildWorkArea(QDir::Filters listKinds)
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"Splitter1"_s);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(4);

    m_tree = new ShellTreeView(m_splitter);
    m_tree->setObjectName(u"ShellTreeView"_s);
    m_list = new ShellListView(listKinds, m_splitter);
    m_list->setObjectName(u"ShellListView"_s);

    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_list);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // With a 600-pixel client and a 4-pixel handle, the tree gets 298 pixels and the list gets
    // 298.
    m_splitter->setSizes({TreeWidth, ClientSize.width() - TreeWidth - m_splitter->handleWidth()});
}

QToolButton *PickerWindow::addSmallButton(const QString &name, int left, const QString &hint,
                                          Picture picture)
{
    auto *button = new QToolButton(m_bottomPanel);
    button->setObjectName(name);
    // Each small button is 25 by 25 pixels, placed 13 pixels from the top at the given left edge.
    button->setGeometry(left, 13, 25, 25);
    button->setAutoRaise(true);
    button->setIcon(Pictures::commandIcon(picture));
    // No focus, so clicking one of these buttons leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    Look::setHint(button, hint);
    button->show();
    m_bottomPanel->anchor(button, Qt::TopEdge | Qt::RightEdge);
    return button;
}

void PickerWindow::buildBottomPanel(const PickerLayout &layout)
{
    m_bottomPanel = new Panel(QSize(ClientSize.width(), 48), Look::WindowColour, this);
    m_bottomPanel->setObjectName(u"BottomPanel"_s);
    m_bottomPanel->setFixedHeight(48);

    const auto newButton = [this](const QString &name, int left, const QString &caption,
                                  const QString &hint, Picture picture) {
        auto *button = new QPushButton(Pictures::commandIcon(picture), caption, m_bottomPanel);
        button->setObjectName(name);
        button->setGeometry(left, 6, 100, 36);
        button->setAutoDefault(false); // Enter is the window's key
        Look::setHint(button, hint);
        return button;
    };
    m_acceptBt = newButton(u"AcceptBt"_s, 6, tr("接受"), tr("或者按下 <Enter> 键"), Picture::Accept);
    // The button stays off until updateSelectionState allows accepting.
    m_acceptBt->setEnabled(false);
    connect(m_acceptBt, &QPushButton::clicked, this, &PickerWindow::acceptBtClick);
    m_cancelBt = newButton(u"CancelBt"_s, 112, tr("取消"), tr("或者按下 <Escape> 键"), Picture::Cancel);
    // Cancelling only rejects the dialog; the caller's list stays as formShow left it.
    connect(m_cancelBt, &QPushButton::clicked, this, &QDialog::reject);

    m_stateLabel = new QLabel(m_bottomPanel);
    m_stateLabel->setObjectName(u"StateLabel"_s);
    m_stateLabel->setGeometry(220, 29, 145, 13);
    m_stateLabel->setAlignment(Qt::AlignCenter);
    Look::setColour(m_stateLabel, QPalette::WindowText, StateTextColour);
    m_bottomPanel->anchor(m_stateLabel, Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge);

    auto *bevel = new QFrame(m_bottomPanel);
    bevel->setObjectName(u"Bevel1"_s);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(layout.bevelLeft, 7, layout.bevelWidth, 36);
    m_bottomPanel->anchor(bevel, Qt::TopEdge | Qt::RightEdge);

    m_prevBt = addSmallButton(u"PrevBt"_s, layout.prevLeft, tr("上一个文件夹 (或 <Backspace> 键)"),
                              Picture::PreviousFolder);
    connect(m_prevBt, &QToolButton::clicked, this, &PickerWindow::prevBtClick);
    m_selectAllBt = addSmallButton(u"SelectAllBt"_s, layout.selectAllLeft,
                                   tr("选择全部文件 (或 <Space> 键)"), Picture::SelectAll);
    connect(m_selectAllBt, &QToolButton::clicked, this, &PickerWindow::selectAllBtClick);

    m_viewButtons = new QButtonGroup(this);
    m_viewButtons->setExclusive(true);
    struct ViewButton
    {
        QString name;
        QString hint;
        Picture picture;
    };
    const ViewButton viewButtons[] = {{u"LargeIconsBt"_s, tr("大图标"), Picture::LargeIcons},
                                      {u"SmallIconsBt"_s, tr("小图标"), Picture::SmallIcons},
                                      {u"ListBt"_s, tr("列表"), Picture::ListView},
                                      {u"ReportBt"_s, tr("报告"), Picture::ReportView}};
    // The tag is cast straight to ShellListView::Style, so the order of the array must follow that
    // enum's values. The buttons sit at 470, 500, 530 and 560 pixels.
    for (int tag = 0; tag < 4; ++tag) {
        const ViewButton &view = viewButtons[tag];
        QToolButton *button = addSmallButton(view.name, 470 + 30 * tag, view.hint, view.picture);
        button->setCheckable(true);
        m_viewButtons->addButton(button, tag);
    }
    // The list button starts checked to match the style that ShellListView sets when it is built.
    m_viewButtons->button(int(ShellListView::Style::List))->setChecked(true);
    connect(m_viewButtons, &QButtonGroup::idClicked, this, &PickerWindow::listModeBtClick);
}

// ---- Opening

void PickerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The opening work runs only on the first show, not when the window is shown again.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void PickerWindow::formShow()
{
    // The caller's list is emptied before anything can be chosen.
    m_chosen.clear();
    const QFileInfo remembered(m_remembered);
    // The remembered folder is used only while it still names a directory; otherwise the home
    // folder is shown.
    showFolder(!m_remembered.isEmpty() && remembered.isDir() ? m_remembered : QDir::homePath());
}

void PickerWindow::showFolder(const QString &path)
{
    m_list->setFolder(path);
    // The tree follows the list's cleaned path. Its selection change then finds the list already
    // showing that folder.
    m_tree->selectPath(m_list->folder());
}

void PickerWindow::shellTreeViewChange()
{
    const QString folder = m_tree->selectedPath();
    // Comparing first keeps a tree selection that only mirrors the list from resetting the list
    // and clearing its selection.
    if (!folder.isEmpty() && folder != m_list->folder())
        m_list->setFolder(folder);
    updateSelectionState();
}

void PickerWindow::updateSelectionState()
{
    const qsizetype selected = m_list->selectedRows().size();
    // The count is passed as tr's number argument, so it replaces %n in the text and plural forms
    // can apply.
    if (selected == 0)
        m_stateLabel->setText(tr(m_entriesText, nullptr, m_list->entryCount()));
    else
        m_stateLabel->setText(tr(m_selectedText, nullptr, int(selected)));
    m_acceptBt->setEnabled(acceptAllowed());
}

// ---- Commands

QStringList PickerWindow::choice() const
{
    QStringList paths;
    for (int row : m_list->selectedRows()) {
        const QString path = m_list->entryPath(row);
        // Entries that isChoosable rejects are skipped, and the rest are turned into native paths.
        if (isChoosable(path))
            paths.append(QDir::toNativeSeparators(path));
    }
    return paths;
}

void PickerWindow::acceptBtClick()
{
    const QStringList paths = choice();
    m_chosen += paths;
    const QString folder = m_tree->selectedPath();
    // The folder is remembered only when something was chosen and the tree has a selection. It is
    // stored with native separators and a trailing separator.
    if (!paths.isEmpty() && !folder.isEmpty())
        m_remembered = withSeparator(QDir::toNativeSeparators(folder));
    accept();
}

void PickerWindow::selectAllBtClick()
{
    if (m_list->entryCount() == 0) {
        m_prompts.information(tr("No files to select."));
        return;
    }
    QList<int> rows;
    for (int row = 0; row < m_list->entryCount(); ++row) {
        if (isChoosable(m_list->entryPath(row)))
            rows.append(row);
    }
    // The rows are added to the current selection. The focus then moves to accept, so Enter
    // accepts.
    m_list->select(rows);
    m_acceptBt->setFocus();
}

void PickerWindow::prevBtClick()
{
    // The branch below the current folder is closed before moving up, so the tree does not stay
    // open beneath it.
    m_tree->collapseSelected();
    QDir folder(m_list->folder());
    // cdUp fails at the root, and then nothing changes.
    if (folder.cdUp())
        showFolder(folder.absolutePath());
}

void PickerWindow::listModeBtClick(int tag)
{
    m_list->setStyle(ShellListView::Style(tag));
    // The focus goes to the visible view so that keys reach it.
    m_list->currentView()->setFocus();
}

// ---- Keys and the title drag

bool PickerWindow::formKeyDown(int key, QObject *receiver)
{
    // A key the window acts on goes no further: passed on, a Space would also press the button
    // that select all has just given the focus to.
    switch (key) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Space:
        m_selectAllBt->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While accepting is off, Enter goes on to the control that has the focus.
        if (!m_acceptBt->isEnabled())
            return false;
        m_acceptBt->click();
        return true;
    case Qt::Key_Backspace:
        // Backspace goes up a folder only when a list view has the focus; elsewhere the key goes
        // on to the control.
        if (!m_list->isView(receiver))
            return false;
        m_prevBt->click();
        return true;
    default:
        return false;
    }
}

bool PickerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every key press on the window or a watched control goes to formKeyDown with the object that
    // received it.
    if (event->type() == QEvent::KeyPress)
        return formKeyDown(static_cast<QKeyEvent *>(event)->key(), watched);
    return QDialog::eventFilter(watched, event);
}

bool PickerWindow::isDragging() const
{
    return m_borderless->isDragging();
}
