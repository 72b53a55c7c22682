// The digest queue, its worker and the digest commands of the main window.

#include "sumvaneform.h"

#include "filelistmodel.h"
#include "folderstreeview.h"
#include "foldertreemodel.h"
#include "md5thread.h"
#include "prompts.h"
#include "support.h"

#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString LineBreak = u"\n"_s;
const QString NoDigestRunning = u"无 MD5 计算进行."_s;
// A small file is digested in well under this; waiting for it spares a trip through the event
// loop per file and never holds the window noticeably.
constexpr std::chrono::microseconds SmallFileWait(250);
} // namespace

void SumvaneForm::postDigestNext()
{
    QMetaObject::invokeMethod(this, &SumvaneForm::pumpDigestQueue, Qt::QueuedConnection);
}

void SumvaneForm::pumpDigestQueue()
{
    if (!m_queue || m_working)
        return; // closed, or the running worker's end calls again
    if (m_queue->empty()) {
        m_saveMdBt->setEnabled(true);
        showStatus(u"操作完成"_s, false);
        return;
    }
    FileDat *record = m_queue->front();
    m_queue->pop_front();
    if (record && record->state == StatePending) {
        const QString path = record->filePath();
        if (!fileExists(path)) {
            record->state = StateMissing;
            m_fileListModel->recordChanged(record);
        } else {
            record->state = StateComputing;
            m_working = true;
            m_workerRecord = record;
            // The tree follows the record at once: no event runs before the worker exists, so
            // nothing can dispose of the record or its folder meanwhile.
            if (record->folder != m_currentFolder && !m_busy)
                showFolder(record->folder);
            scrollToRecordSoon(record);
            m_fileListModel->recordChanged(record);
            m_worker->start(path);
            m_worker->finishIfDoneWithin(SmallFileWait);
            return;
        }
    }
    postDigestNext();
}

void SumvaneForm::digestFinished(const QString &digest)
{
    FileDat *record = m_workerRecord;
    record->md5 = digest.toLower();
    record->state = StateDone;
    if (m_currentFolder && m_currentFolder == record->folder) {
        scrollToRecordSoon(record);
        m_fileListModel->recordChanged(record);
    }
}

void SumvaneForm::scrollToRecordSoon(const FileDat *record)
{
    m_recordToShow = record;
    if (!m_scrollTimer->isActive())
        m_scrollTimer->start();
}

void SumvaneForm::scrollToShownRecord()
{
    const int row = findListIndexOfRecord(m_recordToShow); // only looked up: it may be gone
    if (row >= 0)
        m_filesList->scrollTo(m_fileListModel->index(row, 0));
}

void SumvaneForm::workerTerminated()
{
    m_workerRecord = nullptr;
    m_working = false;
    postDigestNext();
}

void SumvaneForm::stopWorker()
{
    if (!m_working || !m_worker->isRunning())
        return;
    FileDat *record = m_workerRecord;
    record->state = StatePending;
    record->md5.clear();
    m_fileListModel->recordChanged(record);
    m_worker->stopAndWait();
    m_workerRecord = nullptr;
    m_working = false;
}

int SumvaneForm::findListIndexOfRecord(const FileDat *record) const
{
    return m_fileListModel->rowOf(record);
}

void SumvaneForm::showFolder(Folder *folder)
{
    const QModelIndex index = m_folderTreeModel->indexOf(folder);
    m_foldersTree->scrollTo(index); // expands its ancestors
    m_foldersTree->expand(index);
    m_foldersTree->setCurrentIndex(index);
}

// ---- Digest commands

void SumvaneForm::morSearchmd5Click()
{
    if (!m_catalogue.hasFolders()) {
        m_prompts.error(u"无文件继续进行"_s);
        return;
    }
    const std::optional<QString> input =
        m_prompts.inputText(u"查找 MD5 代码"_s, u"输入第一次查找的代码(32 十六进制代码)"_s, QString());
    if (!input)
        return;
    const QString code = QString(*input).remove(u' ').toLower();
    if (code.size() != Md5Code::Capacity) {
        m_prompts.information(u"输入的代码不是 MD5 有效代码，请重试"_s);
        return;
    }

    m_busy = true;
    setCommandsEnabled(false);
    FileDat *found = m_catalogue.findFirstRecord(
        [&](const FileDat &record) { return record.md5.view() == code; });
    setCommandsEnabled(true);
    m_busy = false;

    if (!found) {
        m_prompts.information(u"MD5 代码无法在效验值中找到."_s);
        return;
    }
    showFolder(found->folder);
    const int row = findListIndexOfRecord(found);
    if (row >= 0) {
        const QModelIndex index = m_fileListModel->index(row, 0);
        m_filesList->scrollTo(index);
        m_filesList->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_filesList->setFocus();
    }
}

void SumvaneForm::queueForDigest(FileDat *record, int &withoutPath, int &missing)
{
    if (record->realPath.isEmpty()) {
        ++withoutPath;
    } else if (fileExists(record->filePath())) {
        record->md5.clear();
        record->state = StatePending;
        m_queue->push_back(record);
    } else {
        record->state = StateMissing;
        ++missing;
    }
    m_fileListModel->recordChanged(record);
}

QString SumvaneForm::analysisReport(int analysed, int withoutPath, int missing) const
{
    QString text = u"结果"_s + QString::number(analysed) + u" 分析文件:"_s + LineBreak + LineBreak;
    if (withoutPath > 0)
        text += QString::number(withoutPath) + u" 由于没有真实文件路径，文件无法进行"_s;
    if (withoutPath > 0 && missing > 0)
        text += LineBreak;
    if (missing > 0)
        text += QString::number(missing) + u" 由于不存在而无法运行的文件做红色标记"_s;
    return text;
}

void SumvaneForm::morRestartallmd5Click()
{
    int total = 0;
    int withoutPath = 0;
    int missing = 0;
    m_catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            ++total;
            if (record->md5.isEmpty())
                queueForDigest(record.get(), withoutPath, missing);
        }
    });
    if (total == 0) {
        m_prompts.error(u"无文件进行"_s);
        return;
    }
    if (m_queue->empty()) {
        m_prompts.information(u"MD5 代码一直在所有文件中计算 ("_s + QString::number(total) + u") 于效验值中."_s);
        return;
    }
    if (withoutPath > 0 || missing > 0)
        m_prompts.information(analysisReport(total, withoutPath, missing));
    postDigestNext();
}

void SumvaneForm::morRecalculatemd5Click()
{
    if (!m_currentFolder) {
        m_prompts.information(u"请选择文件夹并重试"_s);
        return;
    }
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    int withoutPath = 0;
    int missing = 0;
    for (FileDat *record : selected)
        queueForDigest(record, withoutPath, missing);
    m_filesList->clearSelection();
    if (withoutPath > 0 || missing > 0)
        m_prompts.information(analysisReport(int(selected.size()), withoutPath, missing));
    postDigestNext();
}

void SumvaneForm::morSkipfilecalculatedClick()
{
    if (!m_working) {
        m_prompts.information(NoDigestRunning);
        return;
    }
    stopWorker();
    postDigestNext();
}

void SumvaneForm::morStopmd5calculationClick()
{
    if (!m_working) {
        m_prompts.information(NoDigestRunning);
        return;
    }
    m_queue->clear();
    stopWorker();
}
