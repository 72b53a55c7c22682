#include "ui/dupfiles.h"

#include "catalogue/catalogue.h"
#include "catalogue/realfiles.h"
#include "catalogue/support.h"
#include "controls/imagebt.h"
#include "controls/panel.h"
#include "controls/pictures.h"
#include "storage/cataloguedocument.h"
#include "ui/borderlesswindow.h"
#include "ui/duplicatemodels.h"
#include "ui/focusmarkdelegate.h"
#include "ui/hottracking.h"
#include "ui/look.h"
#include "ui/prompts.h"
#include "ui/recordcolumns.h"

#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

constexpr QSize ClientSize(680, 350);
constexpr int SetsListWidth = 100;
constexpr int RowHeight = 17;
constexpr int PathColumnMinimum = 160;
constexpr int OtherColumnsAllowance = 377;
const QColor FocusMarkColour(0x80, 0x80, 0xFF);
const QString LineBreak = u"\n"_s;
QString selectFilesFirstText()
{
    return DupFilesForm::tr("Please select the file(s) and try again.");
}

QTableView *newList(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    auto *list = new QTableView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(RowHeight);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = list->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Look::ListColour);
    list->setPalette(palette);
    return list;
}

struct ColumnWidth
{
    int width;
    int minimum;
};

// The header knows one minimum for all its sections; these keep one each.
void setColumnWidths(QHeaderView *header, const std::vector<ColumnWidth> &widths)
{
    for (size_t column = 0; column < widths.size(); ++column)
        header->resizeSection(int(column), widths[column].width);
    QObject::connect(header, &QHeaderView::sectionResized, header, [header, widths](int column, int, int width) {
        if (size_t(column) < widths.size() && width < widths[size_t(column)].minimum)
            header->resizeSection(column, widths[size_t(column)].minimum);
    });
}

} // namespace

// ---- The window

DupFilesForm::DupFilesForm(Prompts &prompts, CatalogueDocument &document, const QString &dateCaption,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_prompts(prompts),
      m_document(document),
      m_borderless(new BorderlessWindow(this, ClientSize, {{1, 1, 200, 30}, {8, 10}, tr("副本文件")})),
      m_setsModel(new DuplicateSetsModel(this)),
      m_filesModel(new DuplicateFilesModel(dateCaption, this))
{
    setObjectName(u"DupFilesForm"_s);
    setWindowTitle(tr("副本文件"));
    Look::setColour(this, QPalette::Window, Look::WindowColour);
    setAutoFillBackground(true);

    buildMenu();
    buildTitlePanel();
    buildLists();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_topPanel);
    box->addWidget(m_splitter, 1);

    // The window sees the keys before its controls do.
    for (QObject *control : {static_cast<QObject *>(this), static_cast<QObject *>(m_setsList),
                             static_cast<QObject *>(m_filesList)})
        control->installEventFilter(this);
}

DupFilesForm::~DupFilesForm() = default;

void DupFilesForm::buildTitlePanel()
{
    m_topPanel = m_borderless->title().panel;

    m_closeBt = Look::newTitleButton("CloseBt", {655, 6}, tr("关闭"), Picture::Close, m_topPanel);
    m_topPanel->anchor(m_closeBt, Qt::TopEdge | Qt::RightEdge);
    connect(m_closeBt, &ImageBt::clicked, this, &QDialog::reject);
}

void DupFilesForm::buildLists()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"Splitter1"_s);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(3);

    m_setsList = newList(u"SetsList"_s, m_setsModel, m_splitter);
    m_setsList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_setsList->setShowGrid(false);
    m_setsList->setItemDelegate(new FocusMarkDelegate(m_setsList, FocusMarkColour));
    setColumnWidths(m_setsList->horizontalHeader(), {{70, 70}});
    m_setsList->viewport()->installEventFilter(this);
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
    setColumnWidths(m_filesList->horizontalHeader(),
                    {{160, 160}, {160, PathColumnMinimum}, {90, 90}, {100, 100}, {250, 0}, {80, 0}, {80, 0}});
    RecordColumns::fitCaptionIfTranslated(m_filesList->horizontalHeader(), DuplicateFilesModel::DateColumn);
    m_filesList->viewport()->installEventFilter(this);
    new HotTracking(m_filesList);
    connect(m_filesList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DupFilesForm::filesListSelectItem);
    connect(m_filesList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu->popup(m_filesList->viewport()->mapToGlobal(pos)); });

    m_splitter->addWidget(m_setsList);
    m_splitter->addWidget(m_filesList);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({SetsListWidth, ClientSize.width() - SetsListWidth - m_splitter->handleWidth()});
}

void DupFilesForm::buildMenu()
{
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(u"PopupMenu1"_s);
    m_popupMenu->setStyleSheet(Look::menuStyle());
    const auto addItem = [this](const QString &name, const QString &caption, Picture picture,
                                void (DupFilesForm::*handler)()) {
        QAction *action = m_popupMenu->addAction(Pictures::commandIcon(picture), caption);
        action->setObjectName(name);
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    addItem(u"Shellopen"_s, tr("外壳打开"), Picture::ShellOpen, &DupFilesForm::shellopenClick);
    addItem(u"SelectallBt"_s, tr("选择所有文件"), Picture::SelectAll, &DupFilesForm::selectallBtClick);
    m_removefilesBt = addItem(u"RemovefilesBt"_s, tr("从主列表中移除已选文件"), Picture::RemoveFiles,
                              &DupFilesForm::removefilesBtClick);
    addItem(u"Deletefiles"_s, tr("删除硬盘文件"), Picture::DeleteFiles, &DupFilesForm::deletefilesClick);
}

// ---- Filling

void DupFilesForm::addDuplicatePair(quint32 key, FileDat *first, FileDat *second)
{
    DuplicateSetRow *set = m_setKeys.value(SetKey(key, first->md5.view()));
    if (!set) {
        set = m_setsModel->appendSet(key, first);
        m_setKeys.insert(SetKey(key, set->md5.view()), set);
        m_filed.insert(first);
    } else if (m_filed.contains(second)) {
        return;
    }
    set->records.push_back(second);
    m_filed.insert(second);
}

int DupFilesForm::setCount() const
{
    return m_setsModel->setCount();
}

const std::vector<FileDat *> &DupFilesForm::setRecords(int row) const
{
    return m_setsModel->set(row)->records;
}

// ---- Opening and closing

void DupFilesForm::showEvent(QShowEvent *event)
{
    m_setsModel->showNewSets();
    QDialog::showEvent(event);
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
}

void DupFilesForm::done(int result)
{
    m_filesModel->clear();
    m_setsModel->clear();
    QDialog::done(result);
}

// ---- The lists

void DupFilesForm::setsListSelectItem(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!selected.isEmpty()) {
        m_filesModel->showRecords(m_setsModel->set(selected.indexes().constFirst().row())->records);
    } else if (!deselected.isEmpty()) {
        m_setsList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        m_filesModel->clear();
    }
}

void DupFilesForm::filesListSelectItem(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (selected.isEmpty() && !deselected.isEmpty())
        m_filesList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void DupFilesForm::filesListResize()
{
    m_filesList->horizontalHeader()->resizeSection(
        DuplicateFilesModel::PathColumn, std::max(PathColumnMinimum, m_filesList->width() - OtherColumnsAllowance));
}

int DupFilesForm::selectedSetRow() const
{
    const QModelIndexList rows = m_setsList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

QList<int> DupFilesForm::selectedFileRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_filesList->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> DupFilesForm::selectionToProcess()
{
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty() || selectedSetRow() < 0) {
        m_prompts.information(selectFilesFirstText());
        return {};
    }
    return rows;
}

void DupFilesForm::takeOutOfSet(int setRow, const std::vector<FileDat *> &records)
{
    if (records.empty())
        return;
    const QSet<const FileDat *> gone(records.begin(), records.end());
    DuplicateSetRow *set = m_setsModel->set(setRow);
    std::erase_if(set->records, [&](const FileDat *record) { return gone.contains(record); });
    m_filed -= gone;
    m_filesModel->removeRecords(gone);
    if (m_filesModel->rowCount() > 0)
        return;
    // An emptied set leaves; the others keep their numbers.
    m_setKeys.remove(SetKey(set->key, set->md5.view()));
    m_setsModel->removeSet(setRow);
    m_setsList->selectionModel()->clear(); // the view would select the next set by itself
}

// ---- Commands

void DupFilesForm::shellopenClick()
{
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty()) {
        m_prompts.information(tr("Please select the file and try again."));
        return;
    }
    const FileDat *record = m_filesModel->recordAt(rows.constFirst());
    if (record->realPath.isEmpty()) {
        m_prompts.information(tr("Selected file doesn't have real path."));
        return;
    }
    const QString path = record->filePath();
    if (fileExists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else
        m_prompts.error(tr("Error, file doesn't exist.\n\"%1\"").arg(path));
}

void DupFilesForm::selectallBtClick()
{
    if (m_filesModel->rowCount() == 0) {
        m_prompts.information(tr("Please select a set and try again."));
        return;
    }
    m_filesList->selectAll();
}

void DupFilesForm::removefilesBtClick()
{
    const QList<int> rows = selectionToProcess();
    if (rows.isEmpty())
        return;
    const QString question = rows.size() == 1
        ? tr("File \"%1\" will be removed from the main list, continue?").arg(m_filesModel->recordAt(rows.constFirst())->name)
        : tr("%n files will be removed from the main list, continue?", nullptr, int(rows.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    std::vector<FileDat *> removed;
    for (int row : rows) {
        FileDat *record = m_filesModel->recordAt(row);
        if (record->state != StateComputing) // the worker still reads it: it stays
            removed.push_back(record);
    }
    removeFromCatalogue(removed);
}

void DupFilesForm::removeFromCatalogue(const std::vector<FileDat *> &records)
{
    m_filesList->clearSelection();
    // Out of this window's lists first; the catalogue has every other holder let go of them.
    takeOutOfSet(selectedSetRow(), records);
    m_document.catalogue().disposeRecords(records);
    m_document.setModified(true);
}

void DupFilesForm::deletefilesClick()
{
    const QList<int> rows = selectionToProcess();
    if (rows.isEmpty())
        return;
    const QString question = rows.size() == 1
        ? tr("Warning: file \"%1\" will be deleted from disk, continue?").arg(m_filesModel->recordAt(rows.constFirst())->name)
        : tr("Warning: %n files will be deleted from disk, continue?", nullptr, int(rows.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    std::vector<FileDat *> selected;
    for (int row : rows)
        selected.push_back(m_filesModel->recordAt(row));
    const RealFileSorting sorting = deleteRealFiles(selected, m_setsModel->set(selectedSetRow())->records);
    for (const FileDat *record : sorting.missing)
        m_filesModel->markMissing(record);
    removeFromCatalogue(sorting.present);
    const int withoutPath = sorting.withoutPath;
    const qsizetype missing = qsizetype(sorting.missing.size());
    const qsizetype shared = qsizetype(sorting.shared.size());

    QString summary = tr("Results for %n analyzed file(s):", nullptr, int(rows.size())) + LineBreak;
    if (withoutPath > 0)
        summary += LineBreak + tr("%n file(s) wasn't deleted because doesn't have real filepath.", nullptr, withoutPath);
    if (missing > 0)
        summary += LineBreak + tr("%n file(s) wasn't deleted because doesn't exist, was marked.", nullptr, int(missing));
    if (shared > 0) // refused: another file of the set is the same disk file
        summary += LineBreak
                   + tr("%n file(s) weren't deleted because another file of the set is the same disk file.", nullptr, int(shared));
    else if (missing == 0 && rows.size() > withoutPath)
        summary += LineBreak + tr("All selected files deleted.");
    m_prompts.information(summary);
}

// ---- Keys and the title drag

bool DupFilesForm::formKeyDown(int key, QObject *receiver)
{
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key == Qt::Key_Delete && receiver == m_filesList) {
        m_removefilesBt->trigger();
        return true;
    }
    return false;
}

bool DupFilesForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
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
    case QEvent::Resize:
        if (watched == m_filesList)
            filesListResize();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool DupFilesForm::isDragging() const
{
    return m_borderless->isDragging();
}
