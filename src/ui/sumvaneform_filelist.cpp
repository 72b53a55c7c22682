// The file list's own handling: selection, width, sorting, select all and count.

#include "ui/sumvaneform.h"

#include "catalogue/support.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/prompts.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// The name column takes the view width left after this allowance for the other columns, but never
// less than the minimum. A 900-pixel view gives 900 − 357 = 543; a 400-pixel view gives 43, which
// is raised to 160.
constexpr int NameColumnMinimum = 160;
constexpr int OtherColumnsAllowance = 357;
} // namespace

// Selected rows are sorted by row number, so the records come in list order whatever order the
// selection model holds them in. Rows for which the model returns no record are left out.
std::vector<FileDat *> SumvaneForm::selectedRecords() const
{
    QModelIndexList rows = m_filesList->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<FileDat *> records;
    records.reserve(size_t(rows.size()));
    for (const QModelIndex &row : rows) {
        if (FileDat *record = m_fileListModel->recordAt(row.row()))
            records.push_back(record);
    }
    return records;
}

void SumvaneForm::filesListSelectItem(const QItemSelection &selected, const QItemSelection &deselected)
{
    QItemSelectionModel *selection = m_filesList->selectionModel();
    // While busy, the current index is cleared without touching the selection, and the buttons
    // keep their state.
    if (isBusy()) {
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    // The buttons follow the last change, even while other rows stay selected.
    const bool rowSelected = !selected.isEmpty();
    // A change that neither selects nor deselects anything leaves everything as it is.
    if (!rowSelected && deselected.isEmpty())
        return;
    m_removeFilesBt->setEnabled(rowSelected);
    m_commentsBt->setEnabled(rowSelected);
    // The current index moves to the last index of the new selection, or to none when rows were
    // only deselected. NoUpdate moves it without changing the selection, and the row comparison
    // skips setting an index that is already current.
    const QModelIndex changed = rowSelected ? selected.indexes().constLast() : QModelIndex();
    if (selection->currentIndex().row() != changed.row())
        selection->setCurrentIndex(changed, QItemSelectionModel::NoUpdate);
}

void SumvaneForm::filesListResize()
{
    m_filesList->horizontalHeader()->resizeSection(
        FileListModel::NameColumn, std::max(NameColumnMinimum, m_filesList->width() - OtherColumnsAllowance));
}

void SumvaneForm::filesListColumnClick(int column)
{
    if (refusedWhileBusy()) // sorting reorders the records in the catalogue
        return;
    // Only a sort that reports a change marks the document. The viewport repaints either way.
    if (m_fileListModel->sortRows(column))
        document().markChanged(CatalogueDocument::MarkedAnyway::ListSorted);
    m_filesList->viewport()->update();
}

void SumvaneForm::filSelectallfilesClick()
{
    // An empty list gives a message instead of an empty selection.
    if (m_fileListModel->rowCount() == 0) {
        m_prompts.information(tr("请选择文件夹并重试"));
        return;
    }
    m_filesList->selectAll();
}

void SumvaneForm::filCountfilesClick()
{
    if (!currentFolder()) {
        m_prompts.information(tr("请选择文件夹并重试"));
        return;
    }
    qint64 total = 0;
    int count = 0;
    // With a selection, only the selected rows are counted and summed, and the selection is then
    // cleared. Without one, every row of the list is. Example: three selected files of 1, 2 and 3
    // MB give a count of 3 and a total of 6 MB, as worded by formatSize.
    if (m_filesList->selectionModel()->hasSelection()) {
        count = int(m_filesList->selectionModel()->selectedRows().size());
        for (const FileDat *record : selectedRecords())
            total += record->size;
        m_filesList->clearSelection();
    } else {
        count = m_fileListModel->rowCount();
        for (int row = 0; row < count; ++row)
            total += m_fileListModel->recordAt(row)->size;
    }
    m_prompts.information(tr("%n 文件, 总计 %1", nullptr, count).arg(formatSize(total, true)));
}
