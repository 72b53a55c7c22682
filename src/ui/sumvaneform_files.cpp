// Adding, removing and annotating file records, and the operations on their real files.

#include "sumvaneform.h"

#include "filelistmodel.h"
#include "folderstreeview.h"
#include "progresscyl.h"
#include "prompts.h"
#include "support.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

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

// ---- Adding files

void SumvaneForm::addFilesBtClick()
{
    if (!m_currentFolder)
        return;
    const QStringList chosen = m_prompts.chooseFiles();
    if (m_currentFolder) // the folder current when the picker closed receives the files
        addFiles(chosen);
    m_filesList->setFocus();
}

void SumvaneForm::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    Folder *target = m_currentFolder;
    m_busy = true;
    setCommandsEnabled(false);

    // A file of the same name (in any letter case) and size as a record already there is not
    // added again.
    QSet<std::pair<QString, qint64>> present;
    for (const auto &record : target->records())
        present.insert({record->name.toCaseFolded(), record->size});
    int alreadyPresent = 0;
    int missing = 0;
    QStringList accepted;
    for (const QString &path : paths) {
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        if (present.contains({name.toCaseFolded(), getFileSizeOf(path)}))
            ++alreadyPresent;
        else if (!fileExists(path))
            ++missing;
        else
            accepted << path;
    }

    const ProgressReport progress = progressReport();
    progress.setTotal(accepted.size());
    FileDat record;
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        const QString &path = accepted[i];
        progress.advance(i + 1);
        const qsizetype slash = path.lastIndexOf(u'/');
        record.name = path.mid(slash + 1);
        record.size = getFileSizeOf(path);
        record.fileDate = getFileDateOf(path);
        record.realPath = path.left(slash + 1);
        record.state = StatePending;
        m_catalogue.addRecord(target, record, *m_queue);
    }
    progress.advance(0);
    m_catalogue.setFolderPicture(target, Folder::PictureWithRecords);
    setCommandsEnabled(true);
    m_saveMdBt->setEnabled(true);
    m_busy = false;

    if (alreadyPresent > 0)
        m_prompts.information(QString::number(alreadyPresent)
                              + u" 由于一直存在当前文件，文件无法添加 (同样的文件名和大小)."_s);
    if (missing > 0)
        m_prompts.information(QString::number(missing) + u" 由于不存在或无法读取，文件无法添加"_s);
    showFolderFiles(target);
    selectFolder(target);
    if (!m_working && !m_queue->empty())
        postDigestNext();
}

// Files dropped from a file manager onto the list join the current folder.
bool SumvaneForm::filesListDrop(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return false;
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return false;
    event->acceptProposedAction();
    if (m_currentFolder)
        addFiles(paths);
    m_filesList->setFocus();
    return true;
}

// ---- Removing and annotating

void SumvaneForm::removeFilesBtClick()
{
    QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const QString question = selected.size() == 1
        ? u"文件 \"%1\" 将从列表中移除，是否继续?"_s.arg(selected.first()->name)
        : u"%1 文件将从列表中移除，是否继续?"_s.arg(selected.size());
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    m_busy = true;
    setCommandsEnabled(false);
    // The record being digested stays.
    for (FileDat *record : std::as_const(selected)) {
        if (record->state == StateComputing)
            m_filesList->selectionModel()->select(m_fileListModel->index(findListIndexOfRecord(record), 0),
                                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    selected.removeIf([](const FileDat *record) { return record->state == StateComputing; });
    m_fileListModel->forgetRecords(selected); // the rows let go before the records go
    const ProgressReport progress = progressReport();
    progress.setTotal(selected.size());
    for (qsizetype k = 0; k < selected.size(); ++k) {
        removeFileRecord(selected[k]);
        progress.advance(k);
    }
    m_progressBar->setPosition(0);
    m_saveMdBt->setEnabled(true);
    setCommandsEnabled(true);
    m_busy = false;
}

void SumvaneForm::commentsBtClick()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件并保存"_s);
        return;
    }
    FileDat *record = selected.first();
    const std::optional<QString> comment =
        m_prompts.inputText(u"文件备注"_s, u"输入新文件备注并按确定,否则按取消按钮"_s, record->comment);
    if (!comment || *comment == record->comment)
        return;
    record->comment = *comment;
    m_fileListModel->recordChanged(record);
    m_saveMdBt->setEnabled(true);
}

// ---- Real files

namespace {
QString resultReport(const QString &opening, int selected, int withoutPath, int missing,
                     const QString &withoutPathLine, const QString &missingLine, const QString &allLine)
{
    QString text = opening + QString::number(selected) + u" 分析文件:"_s + u'\n';
    if (withoutPath > 0)
        text += u'\n' + QString::number(withoutPath) + withoutPathLine;
    if (missing > 0)
        text += u'\n' + QString::number(missing) + missingLine;
    else if (selected > withoutPath)
        text += u'\n' + allLine;
    return text;
}
} // namespace

void SumvaneForm::filCheckexistenceClick()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    int withoutPath = 0;
    int missing = 0;
    for (FileDat *record : selected) {
        if (record->state == StateComputing)
            continue;
        if (record->realPath.isEmpty()) {
            ++withoutPath;
        } else if (!fileExists(record->filePath())) {
            record->state = StateMissing;
            ++missing;
        } else {
            record->state = record->md5.isEmpty() ? StatePending : StateDone;
        }
        m_fileListModel->recordChanged(record);
    }
    m_filesList->clearSelection();
    m_prompts.information(resultReport(u"结果为"_s, int(selected.size()), withoutPath, missing,
                                       u" 由于没有真实的文件路径，文件无法检查"_s,
                                       u" 文件不存在，被标上红色标记"_s, u"所有被检查文件存在"_s));
}

void SumvaneForm::filShellopenClick()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件夹并重试"_s);
        return;
    }
    const FileDat *record = selected.first();
    if (record->realPath.isEmpty()) {
        m_prompts.information(u"已选文件无真实路径"_s);
        return;
    }
    const QString path = record->filePath();
    if (fileExists(path))
        m_openUrl(QUrl::fromLocalFile(path));
    else
        m_prompts.error(u"错误, 文件不存在。\n\""_s + path + u'"');
}

void SumvaneForm::filOpenfolderClick()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const FileDat *record = selected.first();
    if (record->realPath.isEmpty()) {
        m_prompts.information(u"已选文件无真实路径"_s);
        return;
    }
    if (QFileInfo(record->realPath).isDir())
        m_openUrl(QUrl::fromLocalFile(record->realPath));
    else
        m_prompts.error(u"错误, 文件夹不存在\n\""_s + record->realPath + u'"');
}

void SumvaneForm::filRemoverealpathClick()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"清选择文件并重试"_s);
        return;
    }
    const QString question = selected.size() == 1
        ? u"文件真实路径\""_s + selected.first()->name + u"\" 将移除，是否继续?"_s
        : u"真实路径"_s + QString::number(selected.size()) + u" 文件将移除，是否继续"_s;
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    for (FileDat *record : selected) {
        if (record->state == StateComputing)
            continue; // the worker still reads its path
        record->realPath.clear();
        m_fileListModel->recordChanged(record);
    }
    m_filesList->clearSelection();
    m_saveMdBt->setEnabled(true);
    m_prompts.information(u"操作完成"_s);
}

void SumvaneForm::filDeletefilesClick()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const QString question = selected.size() == 1
        ? u"警告: 文件 \""_s + selected.first()->name + u"\" 将从硬盘删除，是否继续?"_s
        : u"警告: "_s + QString::number(selected.size()) + u" 文件将从硬盘删除，是否继续?"_s;
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    const int count = int(selected.size());
    m_busy = true;
    setCommandsEnabled(false);
    showStatus(u"删除 "_s + QString::number(count) + u" 文件, 请稍等..."_s, true);
    QCoreApplication::processEvents();
    const ProgressReport progress = progressReport();
    progress.setTotal(count);
    int withoutPath = 0;
    int missing = 0;
    QList<FileDat *> deleted;
    for (int step = 0; step < count; ++step) {
        FileDat *record = selected[step];
        if (record->state == StateComputing) {
            // left as it is: the worker reads it
        } else if (record->realPath.isEmpty()) {
            ++withoutPath;
        } else if (!fileExists(record->filePath())) {
            record->state = StateMissing;
            m_fileListModel->recordChanged(record);
            ++missing;
        } else {
            QFile::remove(record->filePath()); // the entry goes whether or not the file did
            deleted << record;
        }
        progress.advance(step);
    }
    m_filesList->clearSelection();
    m_fileListModel->forgetRecords(deleted);
    for (FileDat *record : std::as_const(deleted))
        removeFileRecord(record);
    m_progressBar->setPosition(0);
    cleTimerTimer();
    m_saveMdBt->setEnabled(true);
    setCommandsEnabled(true);
    m_busy = false;
    m_prompts.information(resultReport(u"结果 "_s, count, withoutPath, missing, u" 由于没有真实路径，文件无法删除"_s,
                                       u" 由于不存在无法删除的文件，做红色标记"_s, u"所有已选文件已删除"_s));
}

void SumvaneForm::filTipClick()
{
    m_prompts.information(u"关于真实路径: 你可以移除真实路径并保存效验值空间.\n文件在可产出驱动器中可读取"_s);
}

void SumvaneForm::filCopymd5Click()
{
    const QList<FileDat *> selected = selectedRecords();
    if (selected.isEmpty()) {
        m_prompts.information(u"清选择文件并重试"_s);
        return;
    }
    const QString code = selected.first()->md5.toString();
    if (code.isEmpty())
        m_prompts.information(u"已选文件不含MD5 代码."_s);
    else
        QGuiApplication::clipboard()->setText(code);
}
