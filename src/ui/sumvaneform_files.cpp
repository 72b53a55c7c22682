// Adding, removing and annotating file records, and the operations on their real files.

#include "sumvaneform.h"

#include "filelistmodel.h"
#include "folderstreeview.h"
#include "prompts.h"
#include "support.h"

#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

void SumvaneForm::removeFileRecord(FileDat *record)
{
    if (!record)
        return;
    std::erase(*m_queue, record);
    m_catalogue.disposeRecord(record);
}

QString SumvaneForm::dateColumnCaption() const
{
    return m_fileListModel->headerData(FileListModel::DateColumn, Qt::Horizontal).toString();
}

void SumvaneForm::beginRemovingRecords()
{
    m_busy = true;
    m_fileListModel->showRecords(nullptr); // its rows would point at records about to go
}

void SumvaneForm::endRemovingRecords()
{
    m_saveMdBt->setEnabled(true);
    const QModelIndexList selected = m_foldersTree->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        showFolderFiles(m_currentFolder);
    m_busy = false;
}
