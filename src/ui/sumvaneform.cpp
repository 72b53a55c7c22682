/*
 * Builds and drives the main window: a title panel, a splitter holding the folder tree and the
 * file list, and a bottom panel with command buttons, a status line and a progress bar, along with
 * the files, folders and options menus. Buttons and menu items both go through runCommand, which
 * refuses them while isBusy holds. Long operations report through progressReport, which moves the
 * bar, lets events run at most every 10 ms and throws WorkStopped once Esc has been pressed. The
 * workspace holds the catalogue and the current folder; foldersTreeChange sets that folder and
 * then refreshes the buttons and the list. Closing asks to save, then shuts down the digest queue
 * and clears the catalogue, in that order.
 */
#include "ui/sumvaneform.h"

#include "catalogue/decodetext.h"
#include "catalogue/support.h"
#include "controls/imagebt.h"
#include "controls/panel.h"
#include "controls/progresscyl.h"
#include "digest/digestqueue.h"
#include "ui/borderlesswindow.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/folderstreeview.h"
#include "ui/foldertreemodel.h"
#include "ui/hottracking.h"
#include "ui/language.h"
#include "ui/look.h"
#include "ui/recordcolumns.h"
#include "ui/diskswindow.h"
#include "ui/searchwindow.h"
#include "ui/prompts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMimeData>
#include <QUrl>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

// This is the client area the borderless frame is built around, and the splitter's first sizes
// divide its width.
constexpr QSize ClientSize(700, 450);
// A status text shown without keep lasts this long before cleTimerTimer puts back the running
// operation's text.
constexpr int StatusClearMs = 5000;
const QColor StatusColour(0xCD, 0xD7, 0xEB);
const QColor StatusTextColour(0x00, 0x40, 0x80);
const QColor HintColour(0xD0, 0xDD, 0xDD);
const QColor CurrentFolderColour(0x80, 0x80, 0xFF);


// Views fill their viewport with Base and the area around it with Window, so both are set to get
// one colour.
void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}



QMenu *newMenu(const char *name, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QLatin1StringView(name));
    menu->setStyleSheet(Look::menuStyle());
    return menu;
}

} // namespace

// The Chinese title is stored encoded, like the program's other fixed texts; a translated
// interface shows its own.
QString SumvaneForm::windowTitleText()
{
    return interfaceLanguage() == Language::Chinese ? titleText() : tr("Sumvane - MD5 效验值");
}

SumvaneForm::SumvaneForm(Workspace &workspace, Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_workspace(workspace),
      m_prompts(prompts),
      m_folderTreeModel(new FolderTreeModel(document().catalogue(), this)),
      m_fileListModel(new FileListModel(document().catalogue(), this)),
      m_borderless(new BorderlessWindow(this, ClientSize, {{2, 2, 200, 28}, {8, 9}, windowTitleText()})),
      m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_scrollTimer(new QTimer(this)),
      m_queueProgressTimer(new QTimer(this)),
      m_followTimer(new QTimer(this)),
      m_cleTimer(new QTimer(this))
{
    setObjectName(u"SumvaneForm"_s);
    setWindowTitle(u"Sumvane"_s);

    // QToolTip::setPalette applies to the whole application, so every hint in the program gets
    // these colours.
    QPalette hintPalette = QToolTip::palette();
    hintPalette.setColor(QPalette::ToolTipBase, HintColour);
    hintPalette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hintPalette);

    m_cleTimer->setObjectName(u"CleTimer"_s);
    m_cleTimer->setInterval(StatusClearMs);
    connect(m_cleTimer, &QTimer::timeout, this, &SumvaneForm::cleTimerTimer);
    // A single-shot timer gathers bursts of requests: starting it while it waits restarts the 40
    // ms wait, so scrollToShownRecord runs once, after the last request.
    m_scrollTimer->setSingleShot(true);
    m_scrollTimer->setInterval(40);
    connect(m_scrollTimer, &QTimer::timeout, this, &SumvaneForm::scrollToShownRecord);
    m_queueProgressTimer->setInterval(250); // a few times a second is all the eye can follow
    connect(m_queueProgressTimer, &QTimer::timeout, this, &SumvaneForm::showQueueProgress);
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(40); // as often as the list repaints
    connect(m_followTimer, &QTimer::timeout, this, &SumvaneForm::followCurrentDigest);
    connectDigestQueue();
    connect(&m_workspace, &Workspace::recordCommandRequested, this, &SumvaneForm::runRecordCommand);
    connect(&m_workspace, &Workspace::showFolderRequested, this, &SumvaneForm::showFolder);
    // Esc only sets m_stopRequested, and the running operation sees the flag at its next progress
    // report. The shortcut stays off until allowStop turns it on, so Esc does nothing outside an
    // operation that can be stopped.
    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopShortcut->setContext(Qt::WindowShortcut);
    m_stopShortcut->setEnabled(false);
    connect(m_stopShortcut, &QShortcut::activated, this, [this] { m_stopRequested = true; });

    // The layout below needs m_topPanel, m_splitter and m_bottomPanel, which these steps create,
    // so they run first.
    buildMenus();
    buildTitlePanel();
    buildWorkArea();
    buildBottomPanel();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topPanel);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_bottomPanel);

    // The save button follows every change of the document's modified flag.
    connect(&document(), &CatalogueDocument::modifiedChanged, this, &SumvaneForm::updateSaveCommand);

}

SumvaneForm::~SumvaneForm()
{
    // An editor that closes with the window must not reach a window half taken down.
    m_folderTreeModel->renamed = nullptr;
    m_folderTreeModel->dropped = nullptr;
    // Whatever watches the catalogue goes before the document that holds it, and a reading of
    // the disk gives its disks back while the digest queue is still there to take them up.
    closeVerifyWindows();
    delete m_searchWindow;
    delete m_disksWindow;
    delete m_fileListModel;
    delete m_folderTreeModel;
}

Catalogue &SumvaneForm::catalogue()
{
    return document().catalogue();
}

const Catalogue &SumvaneForm::catalogue() const
{
    return m_workspace.catalogue();
}

const QString &SumvaneForm::fileName() const
{
    return m_workspace.document().fileName();
}

void SumvaneForm::buildTitlePanel()
{
    // The panel belongs to the borderless frame, and the title buttons are placed on it.
    m_topPanel = m_borderless->title().panel;

    m_minimizeBt = Look::newTitleButton("MinimizeBt", {652, 5}, tr("最小化"), Picture::Minimize, m_topPanel);
    m_exitBt = Look::newTitleButton("ExitBt", {675, 5}, tr("退出"), Picture::Exit, m_topPanel);
    m_topPanel->anchor(m_minimizeBt, Qt::TopEdge | Qt::RightEdge);
    m_topPanel->anchor(m_exitBt, Qt::TopEdge | Qt::RightEdge);
    connect(m_minimizeBt, &ImageBt::clicked, this, &SumvaneForm::minimizeBtClick);
    connect(m_exitBt, &ImageBt::clicked, this, &SumvaneForm::exitBtClick);
}

void SumvaneForm::buildWorkArea()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"Splitter1"_s);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(3);

    m_foldersTree = new FoldersTreeView(m_splitter);
    m_foldersTree->setObjectName(u"FoldersTree"_s);
    m_foldersTree->setModel(m_folderTreeModel);
    m_foldersTree->selectionLocked = [this] { return isBusy(); };
    m_foldersTree->setEditTriggers(QAbstractItemView::SelectedClicked);
    m_foldersTree->setDragEnabled(true);
    m_foldersTree->setAcceptDrops(true);
    m_foldersTree->setDropIndicatorShown(true);
    m_foldersTree->setDragDropMode(QAbstractItemView::DragDrop);
    m_foldersTree->setDefaultDropAction(Qt::MoveAction);
    m_foldersTree->setDragDropOverwriteMode(true); // a drop lands on the folder under the pointer
    // The model calls back into the window when a rename ends and when something is dropped;
    // records tells a drop of file-list rows apart from a drop of folders.
    m_folderTreeModel->renamed = [this](Folder *folder, const QString &name) { foldersTreeEdited(folder, name); };
    m_folderTreeModel->dropped = [this](Folder *target, bool records) {
        foldersTreeDragDrop(target, records ? DragSource::FilesList : DragSource::FoldersTree);
    };
    // The current folder stands out, also while the tree has no focus.
    QPalette treePalette = m_foldersTree->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        treePalette.setColor(group, QPalette::Highlight, CurrentFolderColour);
        treePalette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_foldersTree->setPalette(treePalette);
    m_foldersTree->setHeaderHidden(true);
    m_foldersTree->setIndentation(19);
    m_foldersTree->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_foldersTree->setContextMenuPolicy(Qt::CustomContextMenu);
    setBackground(m_foldersTree, Look::ListColour);
    // Menus open through popupUnlessBusy, so a right-click during a long operation shows nothing.
    connect(m_foldersTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupUnlessBusy(m_foldersMenu, m_foldersTree->viewport()->mapToGlobal(pos)); });

    m_filesList = new QTableView(m_splitter);
    m_filesList->setObjectName(u"FilesList"_s);
    m_filesList->setModel(m_fileListModel);
    m_filesList->setShowGrid(true);
    m_filesList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_filesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_filesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_filesList->setWordWrap(false);
    m_filesList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_filesList->setDragEnabled(true);
    m_filesList->setDragDropMode(QAbstractItemView::DragOnly);
    m_filesList->setAcceptDrops(true); // files from a file manager; see filesListDrop
    // Drops arrive at the viewport, not at the view, so the viewport accepts them too, and
    // eventFilter handles them there.
    m_filesList->viewport()->setAcceptDrops(true);
    m_filesList->setDefaultDropAction(Qt::MoveAction);
    m_filesList->verticalHeader()->hide();
    // Rows are a fixed 17 pixels high and the user cannot resize them.
    m_filesList->verticalHeader()->setDefaultSectionSize(17);
    m_filesList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setBackground(m_filesList, Look::ListColour);
    connect(m_filesList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SumvaneForm::filesListSelectItem);
    connect(m_filesList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &SumvaneForm::filesListColumnClick);
    connect(m_filesList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupUnlessBusy(m_filesMenu, m_filesList->viewport()->mapToGlobal(pos)); });

    QHeaderView *header = m_filesList->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    // A click on a caption sorts; it does not select the column.
    QObject::disconnect(header, SIGNAL(sectionPressed(int)), m_filesList, SLOT(selectColumn(int)));
    QObject::disconnect(header, SIGNAL(sectionEntered(int)), m_filesList, SLOT(_q_selectColumn(int)));
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    struct ColumnWidth
    {
        int width;
        int minimum;
    };
    // Each entry gives a column's starting width and its own minimum, one entry per column in
    // order. A minimum of 0 leaves only the header's 20 pixels.
    static constexpr ColumnWidth widths[FileListModel::ColumnCount] = {
        {160, 160}, {90, 90}, {100, 100}, {250, 0}, {80, 0}, {80, 0}};
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        header->resizeSection(column, widths[column].width);
    // The header knows one minimum for all sections; the first three columns keep their own.
    connect(header, &QHeaderView::sectionResized, header, [header](int column, int, int width) {
        // Dragging Name, whose minimum is 160, down to 100 fires this and sets it back to 160. The
        // nested resize then sees 160 and does nothing more.
        if (column < FileListModel::ColumnCount && width < widths[column].minimum)
            header->resizeSection(column, widths[column].minimum);
    });

    m_splitter->addWidget(m_foldersTree);
    m_splitter->addWidget(m_filesList);
    // Only the list takes extra width. The tree starts at 180 pixels and the list at 520 of the
    // 700.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({180, ClientSize.width() - 180});

    // Through this filter the window sees the tree's and the list's keys, the list's resizes, and
    // the drag and drop events on the list's viewport.
    m_foldersTree->installEventFilter(this);
    m_filesList->installEventFilter(this);
    m_filesList->viewport()->installEventFilter(this);
    new HotTracking(m_filesList, [this] { return isBusy(); });
    connect(m_foldersTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = m_foldersTree->selectionModel()->selectedIndexes();
        // With nothing selected there is no current folder; otherwise the first selected index
        // names it.
        foldersTreeChange(selected.isEmpty() ? nullptr : FolderTreeModel::folderAt(selected.first()));
    });
}

QToolButton *SumvaneForm::addCommandButton(const char *name, QPoint place, const QString &caption,
                                           const QString &hint, Picture picture, bool enabled,
                                           void (SumvaneForm::*handler)())
{
    auto *button = new QToolButton(m_bottomPanel);
    button->setObjectName(QLatin1StringView(name));
    // Buttons are placed by hand on the panel, each 120 by 24 pixels at its given point.
    button->setGeometry(QRect(place, QSize(120, 24)));
    button->setText(caption);
    button->setIcon(Pictures::commandIcon(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Clicking a button leaves the focus on the list or the tree, whose keys formKeyDown reads.
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(enabled);
    Look::setHint(button, hint);
    // Every button acts through runCommand, so a click while busy only shows the wait message.
    connect(button, &QToolButton::clicked, this, [this, handler] { runCommand(handler); });
    return button;
}

void SumvaneForm::buildBottomPanel()
{
    // The panel is fixed at 85 pixels: the two button rows sit at y 5 and 33, and the status line
    // and the bar at about 61.
    m_bottomPanel = new Panel(QSize(ClientSize.width(), 85), Look::WindowColour, this);
    m_bottomPanel->setObjectName(u"BottomPanel"_s);
    m_bottomPanel->setFixedHeight(85);

    // At the start only Create, Add folders and Load are on; the others wait for
    // setCommandsEnabled or updateFolderCommands.
    m_createFolderBt = addCommandButton("CreateFolderBt", {5, 5}, tr("新建"), tr("创建新的根文件夹"),
                                        Picture::NewFolder, true, &SumvaneForm::createFolderBtClick);
    m_removeFolderBt = addCommandButton("RemoveFolderBt", {5, 33}, tr("移除"), tr("移除文件夹"),
                                        Picture::RemoveFolder, false, &SumvaneForm::removeFolderBtClick);
    m_addFilesBt = addCommandButton("AddFilesBt", {140, 5}, tr("添加文件"),
                                    tr("添加新文件至效验值 (键 <Insert>)"), Picture::AddFiles, false,
                                    &SumvaneForm::addFilesBtClick);
    m_addFoldersBt = addCommandButton("AddFoldersBt", {140, 33}, tr("添加文件夹"),
                                      tr("添加文件夹构成效验值"), Picture::AddFolder, true,
                                      &SumvaneForm::addFoldersBtClick);
    m_commentsBt = addCommandButton("CommentsBt", {270, 5}, tr("备注"), tr("增加或修改文件备注"),
                                    Picture::Comments, false, &SumvaneForm::commentsBtClick);
    m_removeFilesBt = addCommandButton("RemoveFilesBt", {270, 33}, tr("移除"),
                                       tr("移除效验值中文件 (键<Delete>)"), Picture::RemoveFiles, false,
                                       &SumvaneForm::removeFilesBtClick);
    m_checkDupBt = addCommandButton("CheckDupBt", {400, 5}, tr("查看"),
                                    tr("检查当前文件夹是否有相同文件使用 MD5 码"),
                                    Picture::CheckDuplicates, false, &SumvaneForm::checkDupBtClick);
    m_searchAllDupBt = addCommandButton("SearchAllDupBt", {400, 33}, tr("查看全部"),
                                        tr("在全部文件夹中检查所有使用 MD5 码的副本文件"),
                                        Picture::CheckAllDuplicates, false,
                                        &SumvaneForm::searchAllDupBtClick);
    m_loadMdRegBt = addCommandButton("LoadMdRegBt", {535, 5}, tr("加载效验值"), tr("加载 MD5 效验值"),
                                     Picture::LoadCatalogue, true, &SumvaneForm::loadMdRegBtClick);
    m_saveMdBt = addCommandButton("SaveMdBt", {535, 33}, tr("保存效验值"), tr("保存 MD5 效验值"),
                                  Picture::SaveCatalogue, false, &SumvaneForm::saveMdBtClick);

    // The vertical lines stand in the gaps between button columns: at 131, between the columns at
    // 5 and 140, and at 526, between those at 400 and 535.
    for (const auto &[name, x] : {std::pair{"Bevel1", 131}, std::pair{"Bevel2", 526}}) {
        auto *bevel = new QFrame(m_bottomPanel);
        bevel->setObjectName(QLatin1StringView(name));
        bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        bevel->setGeometry(x, 6, 3, 50);
    }

    m_optionsBt = new QToolButton(m_bottomPanel);
    m_optionsBt->setObjectName(u"OptionsBt"_s);
    m_optionsBt->setGeometry(665, 6, 22, 22);
    m_optionsBt->setAutoRaise(true);
    m_optionsBt->setIcon(Pictures::commandIcon(Picture::MoreOptions));
    m_optionsBt->setFocusPolicy(Qt::NoFocus);
    m_optionsBt->setCursor(Qt::PointingHandCursor);
    Look::setHint(m_optionsBt, tr("更多选项..."));
    connect(m_optionsBt, &QToolButton::clicked, this, &SumvaneForm::optionsBtClick);

    m_statusPanel = new QLabel(m_bottomPanel);
    m_statusPanel->setObjectName(u"StatusPanel"_s);
    m_statusPanel->setGeometry(3, 62, 480, 20);
    m_statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_statusPanel->setAutoFillBackground(true);
    QPalette statusPalette = m_statusPanel->palette();
    statusPalette.setColor(QPalette::Window, StatusColour);
    statusPalette.setColor(QPalette::WindowText, StatusTextColour);
    m_statusPanel->setPalette(statusPalette);
    m_bottomPanel->anchor(m_statusPanel, Qt::LeftEdge | Qt::BottomEdge);

    m_progressBar = new ProgressCyl(m_bottomPanel);
    m_progressBar->setObjectName(u"ProgressBar"_s);
    m_progressBar->setGeometry(485, 61, 210, 20);
    // The bar counts in percent from 0 to 100, and showProgress scales each step to that range.
    m_progressBar->setMax(100);
    m_progressBar->setPosition(0);
    m_progressBar->setStep(1);
    m_progressBar->setShowText(false);
    m_progressBar->setBevelInner(ProgressCyl::BevelCut::None);
    m_progressBar->setBevelOuter(ProgressCyl::BevelCut::None);
    m_progressBar->setBorderWidth(0);
    m_progressBar->setBackColor(QColor(0xDD, 0xE6, 0xEE));
    m_progressBar->setBackBorderColor(Qt::black);
    m_progressBar->setForeColor(QColor(0x00, 0x80, 0xFF));
    m_progressBar->setCylinderEffect(ProgressCyl::CylinderEffect::Medium);
    m_progressBar->setOrientation(Qt::Horizontal);
    m_progressBar->setColor(Look::WindowColour);
    m_bottomPanel->anchor(m_progressBar, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
}

QAction *SumvaneForm::addMenuItem(QMenu *menu, const char *name, const QString &caption,
                                  Picture picture, void (SumvaneForm::*handler)())
{
    QAction *action = menu->addAction(Pictures::commandIcon(picture), caption);
    action->setObjectName(QLatin1StringView(name));
    action->setIconVisibleInMenu(true);
    // A null handler leaves the action unconnected, for the caller to wire.
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { runCommand(handler); });
    return action;
}

void SumvaneForm::runCommand(void (SumvaneForm::*handler)())
{
    if (!refusedWhileBusy())
        (this->*handler)();
}

bool SumvaneForm::refusedWhileBusy()
{
    if (!isBusy())
        return false;
    // The message is not kept, so it clears after StatusClearMs.
    showStatus(tr("请等待当前操作完成"), false);
    return true;
}

void SumvaneForm::buildMenus()
{
    m_filesMenu = newMenu("FilesMenu", this);
    addMenuItem(m_filesMenu, "FilSelectallfiles", tr("选择所有文件"), Picture::SelectAll,
                &SumvaneForm::filSelectallfilesClick);
    addMenuItem(m_filesMenu, "FilCountfiles", tr("统计文件和大小"), Picture::Count,
                &SumvaneForm::filCountfilesClick);
    addMenuItem(m_filesMenu, "FilFilecomments", tr("增加或修改文件备注"), Picture::Comments,
                &SumvaneForm::commentsBtClick);
    QMenu *realPaths = newMenu("FilRealfilepathMenu", m_filesMenu);
    QAction *realPathItem = m_filesMenu->addMenu(realPaths);
    realPathItem->setObjectName(u"FilRealfilepath"_s);
    realPathItem->setText(tr("真实文件路径"));
    realPathItem->setIcon(Pictures::commandIcon(Picture::RealPath));
    addMenuItem(realPaths, "FilCheckexistence", tr("查看文件存在性"), Picture::CheckExistence,
                &SumvaneForm::filCheckexistenceClick);
    addMenuItem(realPaths, "FilShellopen", tr("外壳打开"), Picture::ShellOpen,
                &SumvaneForm::filShellopenClick);
    addMenuItem(realPaths, "FilOpenfolder", tr("打开所在目录"), Picture::OpenFolder,
                &SumvaneForm::filOpenfolderClick);
    addMenuItem(realPaths, "FilRemoverealpath", tr("移除真实路径"), Picture::RemoveRealPath,
                &SumvaneForm::filRemoverealpathClick);
    addMenuItem(realPaths, "FilDeletefiles", tr("删除硬盘文件"), Picture::DeleteFiles,
                &SumvaneForm::filDeletefilesClick);
    QAction *separator = realPaths->addSeparator();
    separator->setObjectName(u"N1"_s);
    // The separator is disabled so it can never be triggered.
    separator->setEnabled(false);
    addMenuItem(realPaths, "FilTip", tr("提示"), Picture::Tip, &SumvaneForm::filTipClick);
    addMenuItem(m_filesMenu, "FilRemovefiles", tr("移除当前文件"), Picture::RemoveFiles,
                &SumvaneForm::removeFilesBtClick);
    addMenuItem(m_filesMenu, "FilCopymd5", tr("复制 MD5 码到剪切板"), Picture::CopyMd5,
                &SumvaneForm::filCopymd5Click);

    m_foldersMenu = newMenu("FoldersMenu", this);
    addMenuItem(m_foldersMenu, "FolCreatenewroot", tr("创建新的根文件夹"), Picture::NewFolder,
                &SumvaneForm::folCreatenewrootClick);
    addMenuItem(m_foldersMenu, "FolAddnewsub", tr("添加新的子目录"), Picture::AddSubfolder,
                &SumvaneForm::folAddnewsubClick);
    m_folChangename = addMenuItem(m_foldersMenu, "FolChangename", tr("重命名文件夹"),
                                  Picture::Rename, &SumvaneForm::folChangenameClick);
    addMenuItem(m_foldersMenu, "FolRemovefolder", tr("移除文件夹"), Picture::RemoveFolder,
                &SumvaneForm::removeFolderBtClick);
    addMenuItem(m_foldersMenu, "FolMovesubfoldertoroot", tr("从根目录中移除子目录"),
                Picture::MoveToRoot, &SumvaneForm::folMovesubfoldertorootClick);
    addMenuItem(m_foldersMenu, "FolCountfiles", tr("统计文件和大小"), Picture::Count,
                &SumvaneForm::folCountfilesClick);
    QMenu *folderPaths = newMenu("FolRealpathsMenu", m_foldersMenu);
    QAction *folderPathsItem = m_foldersMenu->addMenu(folderPaths);
    folderPathsItem->setObjectName(u"FolRealpaths"_s);
    folderPathsItem->setText(tr("真实文件路径"));
    folderPathsItem->setIcon(Pictures::commandIcon(Picture::RealPath));
    addMenuItem(folderPaths, "FolRemoverealpath", tr("移除真实路径"), Picture::RemoveRealPath,
                &SumvaneForm::folRemoverealpathClick);
    folderPaths->addSeparator()->setObjectName(u"N2"_s);
    addMenuItem(folderPaths, "FolTip", tr("提示"), Picture::Tip, &SumvaneForm::filTipClick);
    addMenuItem(m_foldersMenu, "FolSortfolders", tr("整理文件夹"), Picture::Sort,
                &SumvaneForm::folSortfoldersClick);
    addMenuItem(m_foldersMenu, "FolExpandfolders", tr("展开文件夹"), Picture::Expand,
                &SumvaneForm::folExpandfoldersClick);
    addMenuItem(m_foldersMenu, "FolContractfolders", tr("合并文件夹"), Picture::Collapse,
                &SumvaneForm::folContractfoldersClick);
    m_foldersMenu->addSeparator()->setObjectName(u"N4"_s);
    addMenuItem(m_foldersMenu, "FolExportlist", tr("导出校验列表..."), Picture::ExportCsv,
                &SumvaneForm::folExportlistClick);
    addMenuItem(m_foldersMenu, "FolImportlist", tr("导入校验列表..."), Picture::AddFiles,
                &SumvaneForm::folImportlistClick);

    m_optionsPopup = newMenu("OptionsPopup", this);
    addMenuItem(m_optionsPopup, "MorSearchmd5", tr("查找精确 MD5 码"), Picture::SearchMd5,
                &SumvaneForm::morSearchmd5Click);
    addMenuItem(m_optionsPopup, "MorRestartallmd5", tr("重新计算全部 MD5"), Picture::RestartAll,
                &SumvaneForm::morRestartallmd5Click);
    addMenuItem(m_optionsPopup, "MorRecalculatemd5", tr("重新计算已选文件中 MD5"),
                Picture::Recalculate, &SumvaneForm::morRecalculatemd5Click);
    addMenuItem(m_optionsPopup, "MorSkipfilecalculated", tr("跳出已计算的文件"), Picture::Skip,
                &SumvaneForm::morSkipfilecalculatedClick);
    addMenuItem(m_optionsPopup, "MorStopmd5calculation", tr("停止所有 MD5 计算"), Picture::Stop,
                &SumvaneForm::morStopmd5calculationClick);
    addMenuItem(m_optionsPopup, "MorExportregistry", tr("导出效验值 (CSV 格式)"), Picture::ExportCsv,
                &SumvaneForm::exportBtClick);
    addMenuItem(m_optionsPopup, "MorExportlist", tr("导出校验列表..."), Picture::ExportCsv,
                &SumvaneForm::morExportlistClick);
    addMenuItem(m_optionsPopup, "MorImportlist", tr("导入校验列表..."), Picture::AddFiles,
                &SumvaneForm::morImportlistClick);
    QAction *findFiles =
        addMenuItem(m_optionsPopup, "MorFindfiles", tr("查找文件..."), Picture::SearchMd5, &SumvaneForm::morFindfilesClick);
    // QKeySequence::Find is the platform's find key, Ctrl+F on most systems.
    findFiles->setShortcut(QKeySequence::Find);
    addAction(findFiles); // Ctrl+F works while the menu is closed
    buildVerifyMenus();
    buildDisksMenus();
    buildCopiesMenu();
    buildCompareMenus();
    buildSkipMenu();
    buildLanguageMenu();
}

// The language is chosen once, at start: the choice made here is remembered for the next one.
void SumvaneForm::buildLanguageMenu()
{
    m_optionsPopup->addSeparator()->setObjectName(u"N3"_s);
    QMenu *menu = m_optionsPopup->addMenu(tr("语言"));
    menu->setObjectName(u"LanguageMenu"_s);
    menu->menuAction()->setObjectName(u"MorLanguage"_s);
    // A QActionGroup is exclusive by default, so checking one language unchecks the others.
    auto *choices = new QActionGroup(menu);
    struct Choice
    {
        const char *name;
        QString caption;
        LanguageSetting setting;
    };
    // Each language is named in itself, so that it is found whatever the interface speaks.
    const Choice entries[] = {{"LanFollowsystem", tr("跟随系统"), LanguageSetting::FollowSystem},
                              {"LanChinese", u"中文"_s, LanguageSetting::Chinese},
                              {"LanEnglish", u"English"_s, LanguageSetting::English}};
    const LanguageSetting remembered = rememberedLanguageSetting();
    for (const Choice &entry : entries) {
        QAction *action = menu->addAction(entry.caption);
        action->setObjectName(QLatin1StringView(entry.name));
        action->setCheckable(true);
        // The remembered setting is the one checked, even when it differs from the language now in
        // use.
        action->setChecked(entry.setting == remembered);
        choices->addAction(action);
        connect(action, &QAction::triggered, this, [this, setting = entry.setting] {
            rememberLanguageSetting(setting);
            m_prompts.information(tr("所选语言将在下次启动时生效。"));
        });
    }
}

// ---- Lifecycle

void SumvaneForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent arrives on every show, also after restoring from minimised; m_shown limits
    // formShow to the first one.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void SumvaneForm::formShow()
{
    // The date caption follows the system locale and is set once the window is first shown.
    m_fileListModel->setDateCaption(FileListModel::dateCaptionForLocale(QLocale()));
    RecordColumns::fitCaptionIfTranslated(m_filesList->horizontalHeader(), FileListModel::DateColumn);
}

void SumvaneForm::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        // The operation's data must stay until it ends: a catalogue half written or half read
        // must never be left behind.
        event->ignore();
        showStatus(tr("请等待当前操作完成后再关闭"), false);
        return;
    }
    // A cancelled question or a failed save leaves the window open with nothing cleared.
    if (!formCloseQuery()) {
        event->ignore();
        return;
    }
    formClose();
    event->accept();
}

bool SumvaneForm::formCloseQuery()
{
    return offerToSave(tr("效验值尚未保存，现在是否保存？"));
}

bool SumvaneForm::offerToSave(const QString &question)
{
    // With nothing unsaved, no question is asked and closing goes ahead.
    if (!document().isModified())
        return true;
    switch (m_prompts.confirmOrCancel(question)) {
    case Prompts::Answer::Cancel:
        return false;
    case Prompts::Answer::Yes:
        // What is saved must be what stays: digests still to come would miss the file. The
        // records waiting keep their place as pending records, digested after the next load.
        digestQueue().stop();
        saveCatalogue();
        return !document().isModified(); // a failed or cancelled save keeps the catalogue
    case Prompts::Answer::No:
        return true;
    }
    // This is reached only for a value outside the three answers.
    return true;
}

void SumvaneForm::formClose()
{
    closeVerifyWindows();
    // Shut down first, so a digest step still waiting in the event queue finds nothing to do.
    digestQueue().shutDown();
    // The catalogue is cleared only after the queue is shut down, so no digest step is left
    // waiting to reach a record.
    clearCatalogue();
    document().releaseFile(); // sumvane-cli may change it now
}

void SumvaneForm::exitBtClick()
{
    close();
}

void SumvaneForm::minimizeBtClick()
{
    showMinimized();
}

// ---- Status line and progress

void SumvaneForm::showStatus(const QString &text, bool keep)
{
    // The timer is stopped first, so an earlier text's timeout cannot clear a text shown with keep
    // set.
    m_cleTimer->stop();
    m_statusPanel->setText(text);
    if (!keep)
        m_cleTimer->start();
}

void SumvaneForm::clearStatus()
{
    m_cleTimer->stop();
    m_statusPanel->clear();
}

void SumvaneForm::cleTimerTimer()
{
    // The timer repeats, so it is stopped here and fires once per shown text.
    m_cleTimer->stop();
    m_statusPanel->setText(m_operationStatus); // a running operation's text comes back
}

void SumvaneForm::showProgress(qint64 step)
{
    // The total lives in the bar's tag, set by progressReport's first function. Until the total is
    // above 0 nothing is drawn and nothing is divided by zero.
    const qint64 total = m_progressBar->tag();
    if (total <= 0)
        return;
    // A total of 400 and step 100 show 25; a step past the total is held at 100.
    m_progressBar->setPosition(int(std::min<qint64>(step * 100 / total, 100)));
    letEventsRun();
}

// Pending events run at most a hundred times a second: steps can be far more frequent (one per
// file), and the window needs no more to stay responsive.
void SumvaneForm::letEventsRun()
{
    constexpr qint64 IntervalMs = 10;
    // The elapsed timer starts invalid, so the first call runs events. Calls at 0, 4 and 12 ms
    // then run events at 0 and 12.
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < IntervalMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

ProgressReport SumvaneForm::progressReport()
{
    // The first function stores the total, clamped to fit the int the tag holds. The step and idle
    // functions keep the window responsive and throw WorkStopped after Esc, which unwinds the
    // operation from inside its loop.
    return {[this](qint64 total) { m_progressBar->setTag(int(std::clamp<qint64>(total, INT_MIN, INT_MAX))); },
            [this](qint64 step) {
                showProgress(step);
                throwIfStopRequested();
            },
            [this] {
                letEventsRun();
                throwIfStopRequested();
            },
            {}};
}

void SumvaneForm::allowStop(bool allowed)
{
    // Clearing the flag drops an Esc pressed before this operation began.
    m_stopRequested = false;
    m_stopShortcut->setEnabled(allowed);
    Look::setHint(m_progressBar, allowed ? tr("按 <Esc> 键停止") : QString());
}

void SumvaneForm::throwIfStopRequested()
{
    if (!m_stopRequested)
        return;
    // The flag is cleared before throwing, so one Esc stops one operation.
    m_stopRequested = false;
    throw WorkStopped();
}

// ---- Commands and keys

void SumvaneForm::setCommandsEnabled(bool enabled)
{
    m_loadMdRegBt->setEnabled(enabled);
    m_addFoldersBt->setEnabled(enabled);
    // Disabling turns off every file and folder command except Create, which stays as it was.
    if (!enabled) {
        for (QToolButton *button : {m_addFilesBt, m_checkDupBt, m_removeFilesBt, m_commentsBt,
                                    m_searchAllDupBt, m_removeFolderBt})
            button->setEnabled(false);
        return;
    }
    // Enabling turns on only the commands whose condition holds and leaves the rest as they are.
    if (m_fileListModel->rowCount() > 0)
        m_checkDupBt->setEnabled(true);
    if (m_filesList->selectionModel()->hasSelection()) {
        m_removeFilesBt->setEnabled(true);
        m_commentsBt->setEnabled(true);
    }
    if (currentFolder())
        m_addFilesBt->setEnabled(true);
    if (catalogue().hasFolders()) {
        m_searchAllDupBt->setEnabled(true);
        if (currentFolder())
            m_removeFolderBt->setEnabled(true);
    }
}

// The save button shows unsaved changes that can be saved now: it is off while a long
// operation runs, a save among them, since the command would be refused.
void SumvaneForm::updateSaveCommand()
{
    m_saveMdBt->setEnabled(document().isModified() && !isBusy());
}

bool SumvaneForm::isEditingFolderName() const
{
    return m_foldersTree->isEditingName();
}

void SumvaneForm::formKeyDown(int key, QWidget *focused)
{
    // While a folder name is being edited, Insert, Delete and F2 belong to the editor.
    if (isEditingFolderName())
        return;
    if (focused == m_filesList) {
        if (key == Qt::Key_Insert && m_addFilesBt->isEnabled())
            m_addFilesBt->click();
        else if (key == Qt::Key_Delete && m_removeFilesBt->isEnabled())
            m_removeFilesBt->click();
    } else if (focused == m_foldersTree) {
        // Insert in the tree always creates a folder, a root or a subfolder as the button's hint
        // says, because the Create button is never disabled.
        if (key == Qt::Key_Insert)
            m_createFolderBt->click();
        else if (key == Qt::Key_Delete && m_removeFolderBt->isEnabled())
            m_removeFolderBt->click();
        else if (key == Qt::Key_F2)
            m_folChangename->trigger();
    }
}

bool SumvaneForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_filesList || watched == m_foldersTree)) {
        // Seen before the control, which still receives the key.
        formKeyDown(static_cast<QKeyEvent *>(event)->key(), static_cast<QWidget *>(watched));
        // Returning false lets the control handle the key as well.
        return false;
    }
    if (event->type() == QEvent::Resize && watched == m_filesList)
        filesListResize();
    if (watched == m_filesList->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            // Only drags that carry URLs, such as files from a file manager, are handled here;
            // other drags go on to the view.
            if (drag->mimeData()->hasUrls()) {
                if (isBusy())
                    drag->ignore(); // nothing joins the catalogue while an operation runs
                else
                    drag->acceptProposedAction();
                // Returning true keeps the view from handling the event itself.
                return true;
            }
        } else if (event->type() == QEvent::Drop && filesListDrop(static_cast<QDropEvent *>(event))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SumvaneForm::isDragging() const
{
    return m_borderless->isDragging();
}

QPoint SumvaneForm::optionsPopupPoint() const
{
    // The point lies 23 pixels right and below the button's corner, just past its 22-pixel size.
    // Adding the panel's y turns the button's panel coordinates into the form's.
    return mapToGlobal(QPoint(m_optionsBt->x() + 23, m_bottomPanel->y() + m_optionsBt->y() + 23));
}

void SumvaneForm::optionsBtClick()
{
    popupUnlessBusy(m_optionsPopup, optionsPopupPoint());
}

// While a long operation runs, its data must stay as they are: no menu command may remove a
// folder it is filling or start a second long operation inside it.
void SumvaneForm::popupUnlessBusy(QMenu *menu, const QPoint &globalPos)
{
    if (!isBusy())
        menu->popup(globalPos);
}

// ---- Current folder and file list

void SumvaneForm::foldersTreeChange(Folder *node)
{
    // The workspace gets the folder first, because updateFolderCommands and showFolderFiles both
    // read currentFolder.
    m_workspace.setCurrentFolder(node);
    updateFolderCommands();
    showFolderFiles(currentFolder());
}

void SumvaneForm::updateFolderCommands()
{
    const bool current = currentFolder() != nullptr;
    m_removeFolderBt->setEnabled(current);
    m_addFilesBt->setEnabled(current);
    if (!current)
        m_checkDupBt->setEnabled(false);
    // The hint says what Create will make: a subfolder of the current folder, or a new root when
    // there is none.
    Look::setHint(m_createFolderBt, current ? tr("创建新的子文件夹") : tr("创建新的根文件夹"));
}

void SumvaneForm::showFolderFiles(Folder *folder)
{
    m_fileListModel->showRecords(folder);
    const int rows = m_fileListModel->rowCount();
    // With no folder or an empty one there is no size total; an empty folder also turns off the
    // duplicates check.
    if (!folder || rows == 0) {
        if (folder)
            m_checkDupBt->setEnabled(false);
        cleTimerTimer(); // the status line is cleared at once
        return;
    }
    qint64 total = 0;
    // The list's sizes are summed here, the sum of every record shown.
    for (int row = 0; row < rows; ++row)
        total += m_fileListModel->recordAt(row)->size;
    m_checkDupBt->setEnabled(true);
    const QString size = formatSize(total);
    // Exactly one record has its own text; for 3 records the status reads "3 files," followed by
    // the formatted total.
    showStatus(rows == 1 ? tr("1 file, %1").arg(size) : tr("%1 files, %2").arg(QString::number(rows), size), false);
}

// ---- Catalogue

Folder *SumvaneForm::addRecordAtPath(QStringView path, const FileDat &record)
{
    // The catalogue gets the digest queue along with the record, for a record whose digest is
    // still to be worked out.
    return catalogue().addRecordAtPath(path, record, digestQueue());
}

Folder *SumvaneForm::currentFolder() const
{
    return m_workspace.currentFolder();
}

void SumvaneForm::showFolder(Folder *folder)
{
    if (!folder || isBusy()) // a long operation holds the tree where it is
        return;
    // The folder is revealed before it is selected.
    revealFolder(folder);
    selectFolder(folder);
    activateWindow();
    raise();
}

void SumvaneForm::runRecordCommand(Workspace::RecordCommand command, const std::vector<FileDat *> &records)
{
    switch (command) {
    case Workspace::RecordCommand::Show:
        if (records.empty())
            return;
        // Only the first record is shown, and the window then comes to the front.
        showRecord(records.front());
        activateWindow();
        raise();
        return;
    // Only the existence check is held back while busy; the other commands run at once.
    case Workspace::RecordCommand::OpenFile: openRealFile(records); return;
    case Workspace::RecordCommand::OpenFolder: openRealFolder(records); return;
    case Workspace::RecordCommand::CopyMd5: copyMd5(records); return;
    case Workspace::RecordCommand::CheckExistence:
        if (isBusy()) // the check changes records, which a long operation holds still
            m_prompts.information(tr("正在进行其他操作, 请等它完成后再试。"));
        else
            checkRecordsExistence(records);
        return;
    }
}

void SumvaneForm::clearCatalogue()
{
    m_foldersTree->clearSelection(); // the current folder goes with the catalogue
    // foldersTreeChange runs only when there was a current folder, so the list and the buttons are
    // emptied once.
    if (currentFolder())
        foldersTreeChange(nullptr);
    m_disksOfMissedDigests.clear(); // their numbers are the shelf's that goes
    // The document is cleared last, after nothing points at its folders any more.
    document().clear();
}

