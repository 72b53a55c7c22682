// Adding, removing and annotating file records, and the operations on their real files.

#include "ui/sumvaneform.h"

#include "disks/diskcapture.h"

#include "catalogue/filenames.h"
#include "catalogue/realfiles.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "disks/diskstoconnect.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/folderstreeview.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"
#include "ui/realfile.h"
#include "verify/existencecheck.h"
#include "workspace/jobrunner.h"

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

// The caption is read from the list model's header, so other windows show the same date caption as
// the list.
QString SumvaneForm::dateColumnCaption() const
{
    return m_fileListModel->headerData(FileListModel::DateColumn, Qt::Horizontal).toString();
}

// ---- Adding files

void SumvaneForm::addFilesBtClick()
{
    // With no current folder the file picker is not even opened.
    if (!currentFolder())
        return;
    const QStringList chosen = m_prompts.chooseFiles();
    if (currentFolder()) // the folder current when the picker closed receives the files
        addFiles(chosen);
    // Focus returns to the list whether or not any files were added.
    m_filesList->setFocus();
}

namespace {

// Each chosen path lands in exactly one place: the accepted list, the already-present count or the
// missing count.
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
    // Records are keyed by case-folded name and size. A record "Photo.JPG" of 2048 bytes makes
    // ".../photo.jpg" of 2048 bytes count as present, while the same name at 4096 bytes is
    // accepted if the file exists.
    QSet<std::pair<QString, qint64>> present;
    for (const auto &record : target.records())
        present.insert({record->name.toCaseFolded(), record->size});
    FileCandidates candidates;
    for (const QString &path : paths) {
        // The name is the text after the last '/'. A path without a slash gives -1 + 1 = 0, so the
        // whole path is taken as the name.
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        // The match against existing records is tested before existence, so a path matching a
        // record counts as already present and not as missing.
        if (present.contains({name.toCaseFolded(), getFileSizeOf(path)}))
            ++candidates.alreadyPresent;
        else if (!fileExists(path))
            ++candidates.missing;
        else
            candidates.accepted << path;
    }
    return candidates;
}

// Builds a record from a path. "/home/a/x.txt" gives the name "x.txt" and the real path
// "/home/a/", with its trailing slash. When regularFileFacts yields nothing, size and date are -1
// and the exact time is NoExactTime. The record starts in StatePending.
FileDat pendingRecordOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    FileDat record;
    record.name = path.mid(slash + 1);
    const std::optional<RegularFileFacts> facts = regularFileFacts(path);
    record.size = facts ? facts->size : -1;
    record.fileDate = facts ? facts->date : -1;
    record.exactTime = facts ? facts->exactTime : NoExactTime;
    record.realPath = path.left(slash + 1);
    record.state = StatePending;
    return record;
}

} // namespace

void SumvaneForm::addFiles(const QStringList &paths)
{
    // An empty list returns before any long operation or document mark.
    if (paths.isEmpty())
        return;
    // Both callers in this file check the current folder first, so target is not null here.
    Folder *target = currentFolder();
    const FileCandidates candidates = sortFileCandidates(*target, paths);
    {
        LongOperation operation(*this);
        // The capture object is held for the whole block of additions and released when the block
        // ends.
        const DiskCapture capture(catalogue(), m_workspace.diskSystem());
        const ProgressReport progress = operation.progress();
        // The total is the number of accepted paths. Progress advances one-based before each
        // addition, and advance(0) after the loop resets it.
        progress.setTotal(candidates.accepted.size());
        for (qsizetype i = 0; i < candidates.accepted.size(); ++i) {
            progress.advance(i + 1);
            catalogue().addRecord(target, pendingRecordOf(candidates.accepted[i]), digestQueue());
        }
        progress.advance(0);
        // The folder gets the with-records picture after the loop, however many records were
        // added.
        catalogue().setFolderPicture(target, Folder::PictureWithRecords);
    }
    // The document is marked changed even when no file was accepted.
    document().markChanged(CatalogueDocument::MarkedAnyway::FilesAdded);

    // The two kinds of refusal are reported in separate messages, each only when its count is
    // above zero.
    if (candidates.alreadyPresent > 0)
        m_prompts.information(tr("%n 由于一直存在当前文件，文件无法添加 (同样的文件名和大小).", nullptr,
                                 candidates.alreadyPresent));
    if (candidates.missing > 0)
        m_prompts.information(tr("%n 由于不存在或无法读取，文件无法添加", nullptr, candidates.missing));
    // The list and the tree are brought back to the target folder before digesting is asked to
    // start.
    showFolderFiles(target);
    selectFolder(target);
    startDigestsIfIdle();
}

// Files dropped from a file manager onto the list join the current folder.
bool SumvaneForm::filesListDrop(QDropEvent *event)
{
    // Returning false leaves the drop to default handling; true means it was handled here. Only
    // URLs of local files are kept.
    if (!event->mimeData()->hasUrls())
        return false;
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return false;
    // A busy form ignores the drop but still returns true, so nothing else handles it.
    if (isBusy()) { // nothing joins the catalogue while an operation runs
        event->ignore();
        return true;
    }
    event->acceptProposedAction();
    // The drop is accepted even without a current folder, in which case nothing is added.
    if (currentFolder())
        addFiles(paths);
    m_filesList->setFocus();
    return true;
}

// ---- Removing and annotating

void SumvaneForm::removeFilesBtClick()
{
    std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    // One record is named in the question; more are counted.
    const QString question = selected.size() == 1
        ? tr("文件 \"%1\" 将从列表中移除，是否继续?").arg(selected.front()->name)
        : tr("%n 文件将从列表中移除，是否继续?", nullptr, int(selected.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    LongOperation operation(*this);
    // The record being digested stays.
    for (FileDat *record : selected) {
        // Records in StateComputing are deselected in the view and then dropped from the vector,
        // so they stay in the list while the others go.
        if (record->state == StateComputing)
            m_filesList->selectionModel()->select(m_fileListModel->index(findListIndexOfRecord(record), 0),
                                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    std::erase_if(selected, [](const FileDat *record) { return record->state == StateComputing; });
    catalogue().disposeRecords(selected); // the catalogue has every holder let go of them first
}

void SumvaneForm::commentsBtClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(tr("请选择文件并保存"));
        return;
    }
    // Only the first selected record's comment is edited, even when several rows are selected.
    FileDat *record = selected.front();
    const std::optional<QString> comment =
        m_prompts.inputText(tr("文件备注"), tr("输入新文件备注并按确定,否则按取消按钮"), record->comment);
    // A cancelled dialog or an unchanged text ends without touching the catalogue.
    if (!comment || *comment == record->comment)
        return;
    catalogue().setRecordComment(record, *comment);
}

// ---- Real files

namespace {
// The lines of a command's summary, each worded with its count.
struct ResultLines
{
    // The opening line always comes first; the other three lines are added according to the
    // counts.
    QString opening;
    QString withoutPath;
    QString missing;
    QString all;
};

// The summary of a command on real files. A record refused for sharing its disk file is counted
// apart, and then not every file was deleted.
QString resultReport(const ResultLines &lines, int selected, int withoutPath, int missing, int shared = 0)
{
    // Example: 5 selected, 1 without a path, none missing and none shared give the opening, the
    // without-path line, then the "all" line, since 5 > 1. With all 5 lacking a path, the "all"
    // line is left out.
    QString text = lines.opening + u'\n';
    if (withoutPath > 0)
        text += u'\n' + lines.withoutPath;
    if (missing > 0)
        text += u'\n' + lines.missing;
    if (shared > 0)
        text += u'\n' + SumvaneForm::tr("%n 文件与另一条目是同一个硬盘文件，未删除", nullptr, shared);
    else if (missing == 0 && selected > withoutPath)
        text += u'\n' + lines.all;
    return text;
}
} // namespace

void SumvaneForm::filCheckexistenceClick()
{
    // True marks the call as coming from the file list, so the list's selection is cleared once
    // the check is done.
    checkRecordsExistence(selectedRecords(), true);
}

void SumvaneForm::checkRecordsExistence(const std::vector<FileDat *> &records, bool fromFileList)
{
    if (records.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    // Declared outside the block so the results outlive the long operation.
    RealFileSorting sorting;
    {
        LongOperation operation(*this, tr("正在检查文件是否存在, 请等待..."), LongOperation::Stop::ByEscape);
        // This reference to the check is taken before the runner takes ownership. The lambda below
        // reads it while the runner is still alive in this block.
        auto job = std::make_unique<ExistenceCheck>(records);
        const ExistenceCheck &check = *job;
        JobRunner runner(std::move(job), &m_workspace.diskArbiter(), this);
        // A stopped check only reports on the status line: no records are sorted and no report
        // dialog opens.
        if (!runJob(runner)) {
            showStatus(tr("已停止检查文件是否存在。"), false);
            return;
        }
        // checkExistence sorts the records using the job's findings. The report wording says
        // missing ones are marked red.
        sorting = checkExistence(catalogue(), records, [&check](const FileDat &record) { return check.found(record); });
    }
    if (fromFileList)
        m_filesList->clearSelection();
    const int checked = int(records.size());
    const int missing = int(sorting.missing.size());
    const ResultLines lines{tr("结果为%n 分析文件:", nullptr, checked),
                            tr("%n 由于没有真实的文件路径，文件无法检查", nullptr, sorting.withoutPath),
                            tr("%n 文件不存在，被标上红色标记", nullptr, missing), tr("所有被检查文件存在")};
    // The disks of missing records are offered for connection before the report dialog opens.
    showDisksToConnect(disksOf(sorting.missing));
    m_prompts.information(resultReport(lines, checked, sorting.withoutPath, missing));
}

void SumvaneForm::filShellopenClick()
{
    openRealFile(selectedRecords());
}

void SumvaneForm::openRealFile(const std::vector<FileDat *> &records)
{
    // The three texts cover no selection, no real path, and a missing file whose path fills %1.
    // The callback shows the disk of a missing record.
    openFirstRealFile(records, m_prompts,
                      {tr("请选择文件夹并重试"), tr("已选文件无真实路径"), tr("错误, 文件不存在。\n\"%1\"")}, m_openUrl,
                      [this](const FileDat &missing) { showDisksToConnect({missing.disk}); });
}

void SumvaneForm::filOpenfolderClick()
{
    openRealFolder(selectedRecords());
}

void SumvaneForm::openRealFolder(const std::vector<FileDat *> &records)
{
    if (records.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    const FileDat *record = records.front();
    // Only the first selected record is considered.
    if (record->realPath.isEmpty()) {
        m_prompts.information(tr("已选文件无真实路径"));
        return;
    }
    // An existing directory is opened as a local-file URL through m_openUrl. Otherwise the
    // record's disk is offered for connection and an error is shown.
    if (QFileInfo(record->realPath).isDir()) {
        m_openUrl(QUrl::fromLocalFile(record->realPath));
        return;
    }
    showDisksToConnect({record->disk});
    m_prompts.error(tr("错误, 文件夹不存在\n\"%1\"").arg(record->realPath));
}

void SumvaneForm::filRemoverealpathClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(tr("清选择文件并重试"));
        return;
    }
    const QString question = selected.size() == 1
        ? tr("文件真实路径\"%1\" 将移除，是否继续?").arg(selected.front()->name)
        : tr("真实路径%n 文件将移除，是否继续", nullptr, int(selected.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    // After the paths are forgotten, the selection is cleared, the document is marked changed and
    // completion is reported.
    forgetRealPaths(catalogue(), selected);
    m_filesList->clearSelection();
    document().markChanged(CatalogueDocument::MarkedAnyway::RealPathsRemoved);
    m_prompts.information(tr("操作完成"));
}

void SumvaneForm::filDeletefilesClick()
{
    const std::vector<FileDat *> selected = selectedRecords();
    if (selected.empty()) {
        m_prompts.information(tr("请选择文件并重试"));
        return;
    }
    const QString question = selected.size() == 1
        ? tr("警告: 文件 \"%1\" 将从硬盘删除，是否继续?").arg(selected.front()->name)
        : tr("警告: %n 文件将从硬盘删除，是否继续?", nullptr, int(selected.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    const int count = int(selected.size());
    RealFileSorting sorting;
    {
        LongOperation operation(*this, tr("删除 %n 文件, 请稍等...", nullptr, count));
        // The catalogue's possible sharers are passed so deleteRealFiles can set aside records
        // whose disk file another record shares; those are counted in sorting.shared.
        sorting = deleteRealFiles(selected, possibleSharers(catalogue(), selected), operation.progress());
        // Records whose files were missing are marked StateMissing and kept. Only the records in
        // sorting.present are disposed of.
        for (FileDat *record : sorting.missing)
            catalogue().setRecordState(record, StateMissing);
        m_filesList->clearSelection();
        // Records whose digest started meanwhile have it cancelled as they go.
        catalogue().disposeRecords(sorting.present);
    }
    cleTimerTimer();
    document().markChanged(CatalogueDocument::MarkedAnyway::FilesDeleted);
    const int missing = int(sorting.missing.size());
    const ResultLines lines{tr("结果 %n 分析文件:", nullptr, count),
                            tr("%n 由于没有真实路径，文件无法删除", nullptr, sorting.withoutPath),
                            tr("%n 由于不存在无法删除的文件，做红色标记", nullptr, missing), tr("所有已选文件已删除")};
    showDisksToConnect(disksOf(sorting.missing));
    // The shared count adds its own line to the report and leaves out the "all deleted" line.
    m_prompts.information(resultReport(lines, count, sorting.withoutPath, missing, int(sorting.shared.size())));
}

void SumvaneForm::filTipClick()
{
    m_prompts.information(tr("关于真实路径: 你可以移除真实路径并保存效验值空间.\n文件在可产出驱动器中可读取"));
}

void SumvaneForm::filCopymd5Click()
{
    copyMd5(selectedRecords());
}

void SumvaneForm::copyMd5(const std::vector<FileDat *> &records)
{
    if (records.empty()) {
        m_prompts.information(tr("清选择文件并重试"));
        return;
    }
    // Only the first record's code is used. An empty string from toString means there is no code,
    // and the clipboard is left untouched.
    const QString code = records.front()->md5.toString();
    if (code.isEmpty())
        m_prompts.information(tr("已选文件不含MD5 代码."));
    else
        QGuiApplication::clipboard()->setText(code);
}
