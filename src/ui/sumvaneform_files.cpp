// Adding, removing and annotating file records, and the operations on their real files.

#include "ui/sumvaneform.h"

#include "catalogue/realfiles.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/folderstreeview.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"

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

QString SumvaneForm::dateColumnCaption() const
{
    return m_fileListModel->headerData(FileListModel::DateColumn, Qt::Horizontal).toString();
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

namespace {

struct FileCandidates
{
    QStringList accepted;
    int alreadyPresent = 0; // same name and size as a record of the folder
    int missing = 0;        // gone or not a regular file
};

// A file of the same name (in any letter case) and size as a record already in the folder is
// not added again.
FileCandidates sortFileCandidates(const Folder &target, const QStringList &paths)
{
    QSet<std::pair<QString, qint64>> present;
    for (const auto &record : target.records())
        present.insert({record->name.toCaseFolded(), record->size});
    FileCandidates candidates;
    for (const QString &path : paths) {
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        if (present.contains({name.toCaseFolded(), getFileSizeOf(path)}))
            ++candidates.alreadyPresent;
        else if (!fileExists(path))
            ++candidates.missing;
        else
            candidates.accepted << path;
    }
    return candidates;
}

FileDat pendingRecordOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    FileDat record;
    record.name = path.mid(slash + 1);
    record.size = getFileSizeOf(path);
    record.fileDate = getFileDateOf(path);
    record.realPath = path.left(slash + 1);
    record.state = StatePending;
    return record;
}

} // namespace

void SumvaneForm::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    Folder *target = m_currentFolder;
    const FileCandidates candidates = sortFileCandidates(*target, paths);
    {
        LongOperation operation(*this);
        const ProgressReport progress = operation.progress();
        progress.setTotal(candidates.accepted.size());
        for (qsizetype i = 0; i < candidates.accepted.size(); ++i) {
            progress.advance(i + 1);
            catalogue().addRecord(target, pendingRecordOf(candidates.accepted[i]), *m_digestQueue);
        }
        progress.advance(0);
        catalogue().setFolderPicture(target, Folder::PictureWithRecords);
    }
    m_document->setModified(true);

    if (candidates.alreadyPresent > 0)
        m_prompts.information(QString::number(candidates.alreadyPresent)
                              + u" 由于一直存在当前文件，文件无法添加 (同样的文件名和大小)."_s);
    if (candidates.missing > 0)
        m_prompts.information(QString::number(candidates.missing) + u" 由于不存在或无法读取，文件无法添加"_s);
    showFolderFiles(target);
    selectFolder(target);
    startDigestsIfIdle();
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
    if (isBusy()) { // nothing joins the catalogue while an operation runs
        event->ignore();
        return true;
    }
    event->acceptProposedAction();
    if (m_currentFolder)
        addFiles(paths);
    m_filesList->setFocus();
    return true;
}

// ---- Removing and annotating

void SumvaneForm::removeFilesBtClick()
{
    std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const QString question = selected.size() == 1
        ? u"文件 \"%1\" 将从列表中移除，是否继续?"_s.arg(selected.front()->name)
        : u"%1 文件将从列表中移除，是否继续?"_s.arg(selected.size());
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    LongOperation operation(*this);
    // The record being digested stays.
    for (FileDat *record : selected) {
        if (record->state == StateComputing)
            m_filesList->selectionModel()->select(m_fileListModel->index(findListIndexOfRecord(record), 0),
                                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    std::erase_if(selected, [](const FileDat *record) { return record->state == StateComputing; });
    catalogue().disposeRecords(selected); // the catalogue has every holder let go of them first
    m_document->setModified(true);
}

void SumvaneForm::commentsBtClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"请选择文件并保存"_s);
        return;
    }
    FileDat *record = selected.front();
    const std::optional<QString> comment =
        m_prompts.inputText(u"文件备注"_s, u"输入新文件备注并按确定,否则按取消按钮"_s, record->comment);
    if (!comment || *comment == record->comment)
        return;
    catalogue().setRecordComment(record, *comment);
    m_document->setModified(true);
}

// ---- Real files

namespace {
// The summary of a command on real files. A record refused for sharing its disk file is counted
// apart, and then not every file was deleted.
QString resultReport(const QString &opening, int selected, int withoutPath, int missing,
                     const QString &withoutPathLine, const QString &missingLine, const QString &allLine,
                     int shared = 0)
{
    QString text = opening + QString::number(selected) + u" 分析文件:"_s + u'\n';
    if (withoutPath > 0)
        text += u'\n' + QString::number(withoutPath) + withoutPathLine;
    if (missing > 0)
        text += u'\n' + QString::number(missing) + missingLine;
    if (shared > 0)
        text += u'\n' + QString::number(shared) + u" 文件与另一条目是同一个硬盘文件，未删除"_s;
    else if (missing == 0 && selected > withoutPath)
        text += u'\n' + allLine;
    return text;
}
} // namespace

void SumvaneForm::filCheckexistenceClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const RealFileSorting sorting = checkExistence(catalogue(), selected);
    m_filesList->clearSelection();
    m_prompts.information(resultReport(u"结果为"_s, int(selected.size()), sorting.withoutPath,
                                       int(sorting.missing.size()), u" 由于没有真实的文件路径，文件无法检查"_s,
                                       u" 文件不存在，被标上红色标记"_s, u"所有被检查文件存在"_s));
}

void SumvaneForm::filShellopenClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"请选择文件夹并重试"_s);
        return;
    }
    const FileDat *record = selected.front();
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
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const FileDat *record = selected.front();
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
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"清选择文件并重试"_s);
        return;
    }
    const QString question = selected.size() == 1
        ? u"文件真实路径\""_s + selected.front()->name + u"\" 将移除，是否继续?"_s
        : u"真实路径"_s + QString::number(selected.size()) + u" 文件将移除，是否继续"_s;
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    forgetRealPaths(catalogue(), selected);
    m_filesList->clearSelection();
    m_document->setModified(true);
    m_prompts.information(u"操作完成"_s);
}

void SumvaneForm::filDeletefilesClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"请选择文件并重试"_s);
        return;
    }
    const QString question = selected.size() == 1
        ? u"警告: 文件 \""_s + selected.front()->name + u"\" 将从硬盘删除，是否继续?"_s
        : u"警告: "_s + QString::number(selected.size()) + u" 文件将从硬盘删除，是否继续?"_s;
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    const int count = int(selected.size());
    RealFileSorting sorting;
    {
        LongOperation operation(*this, u"删除 "_s + QString::number(count) + u" 文件, 请稍等..."_s);
        sorting = deleteRealFiles(selected, possibleSharers(catalogue(), selected), operation.progress());
        for (FileDat *record : sorting.missing)
            catalogue().setRecordState(record, StateMissing);
        m_filesList->clearSelection();
        // Records whose digest started meanwhile have it cancelled as they go.
        catalogue().disposeRecords(sorting.present);
    }
    cleTimerTimer();
    m_document->setModified(true);
    m_prompts.information(resultReport(u"结果 "_s, count, sorting.withoutPath, int(sorting.missing.size()),
                                       u" 由于没有真实路径，文件无法删除"_s,
                                       u" 由于不存在无法删除的文件，做红色标记"_s, u"所有已选文件已删除"_s,
                                       int(sorting.shared.size())));
}

void SumvaneForm::filTipClick()
{
    m_prompts.information(u"关于真实路径: 你可以移除真实路径并保存效验值空间.\n文件在可产出驱动器中可读取"_s);
}

void SumvaneForm::filCopymd5Click()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(u"清选择文件并重试"_s);
        return;
    }
    const QString code = selected.front()->md5.toString();
    if (code.isEmpty())
        m_prompts.information(u"已选文件不含MD5 代码."_s);
    else
        QGuiApplication::clipboard()->setText(code);
}
