// Comparing the catalogue with the disk: verifying records (full, quick, update from disk),
// following real files to another place, and checking disk files against the catalogue. Reading
// runs in a results window of its own while this window stays usable.

#include "ui/sumvaneform.h"

#include "catalogue/support.h"
#include "storage/cataloguedocument.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"
#include "ui/skipsetting.h"
#include "ui/verifywindow.h"
#include "verify/relocation.h"
#include "verify/verification.h"
#include "workspace/jobrunner.h"

#include <QDir>
#include <QMenu>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

QString selectFolderFirstText()
{
    return SumvaneForm::tr("请选择文件夹并重试");
}

// The budget of the last slice verified.
const QString VerifyBudgetKey = u"verify/budget"_s;

// Text for the results window. A null top means the whole catalogue; otherwise the folder's
// catalogue path names it together with its subfolders.
QString scopeOf(const Folder *top)
{
    return top ? SumvaneForm::tr("范围: 文件夹 \"%1\" 及其所有子文件夹").arg(Catalogue::folderPath(top))
               : SumvaneForm::tr("范围: 整个目录");
}

// A disk folder as the user typed or chose it, in the form real paths have.
QString diskFolderOf(const QString &typed)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(typed.trimmed()));
}

} // namespace

// The folders-menu items act on the selected folder and the options-popup items act on the whole
// catalogue; only the popup gets the disk-file check.
void SumvaneForm::buildVerifyMenus()
{
    m_foldersMenu->addSeparator()->setObjectName(u"N5"_s);
    addMenuItem(m_foldersMenu, "FolVerify", tr("校验文件..."), Picture::Recalculate, &SumvaneForm::folVerifyClick);
    addMenuItem(m_foldersMenu, "FolVerifyslice", tr("校验一部分 (最久未校验的先)..."), Picture::Recalculate,
                &SumvaneForm::folVerifysliceClick);
    addMenuItem(m_foldersMenu, "FolQuickcheck", tr("快速检查..."), Picture::CheckExistence,
                &SumvaneForm::folQuickcheckClick);
    addMenuItem(m_foldersMenu, "FolUpdate", tr("从磁盘更新"), Picture::RestartAll, &SumvaneForm::folUpdateClick);
    addMenuItem(m_foldersMenu, "FolRelocate", tr("更改真实路径..."), Picture::RealPath, &SumvaneForm::folRelocateClick);

    m_optionsPopup->addSeparator()->setObjectName(u"N6"_s);
    addMenuItem(m_optionsPopup, "MorVerify", tr("校验文件..."), Picture::Recalculate, &SumvaneForm::morVerifyClick);
    addMenuItem(m_optionsPopup, "MorVerifyslice", tr("校验一部分 (最久未校验的先)..."), Picture::Recalculate,
                &SumvaneForm::morVerifysliceClick);
    addMenuItem(m_optionsPopup, "MorQuickcheck", tr("快速检查..."), Picture::CheckExistence,
                &SumvaneForm::morQuickcheckClick);
    addMenuItem(m_optionsPopup, "MorUpdate", tr("从磁盘更新"), Picture::RestartAll, &SumvaneForm::morUpdateClick);
    addMenuItem(m_optionsPopup, "MorRelocate", tr("更改真实路径..."), Picture::RealPath, &SumvaneForm::morRelocateClick);
    addMenuItem(m_optionsPopup, "MorCheckdisk", tr("检查磁盘文件是否已在目录中..."), Picture::SearchMd5,
                &SumvaneForm::morCheckdiskClick);
}

void SumvaneForm::folVerifyClick()
{
    verifyCurrentFolder(VerifyTask::Verify);
}

void SumvaneForm::folVerifysliceClick()
{
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    verifySlice(currentFolder());
}

void SumvaneForm::morVerifysliceClick()
{
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件进行"));
        return;
    }
    verifySlice(nullptr);
}

// A slice within a budget of bytes or time, the records never or longest ago found good first,
// so that slices one after another come round to every file.
void SumvaneForm::verifySlice(const Folder *top)
{
    // Only one disk read runs at a time. If a results window is still reading, it is brought to
    // the front and nothing new starts.
    if (raiseReadingWindow())
        return;
    // The last accepted budget is offered again, and "2h" is offered the first time; cancelling
    // the prompt gives no value and ends here.
    const std::optional<QString> typed = m_prompts.inputText(
        tr("校验一部分"), tr("这次最多读取多少 (如 50G) 或多长时间 (如 90m, 2h):"),
        QSettings().value(VerifyBudgetKey, u"2h"_s).toString());
    if (!typed)
        return;
    // An empty optional means the text was neither a byte count nor a duration. The remembered
    // budget is then left unchanged.
    std::optional<VerifySlice> slice = budgetOf(*typed);
    if (!slice) {
        m_prompts.error(tr("\"%1\" 不是可用的预算: 请写带 K、M、G、T 的字节数 (如 50G), 或带 s、m、h、d 的时间 (如 90m)。")
                            .arg(typed->trimmed()));
        return;
    }
    // The budget is stored only after it parsed, so a bad entry never replaces the remembered one.
    QSettings().setValue(VerifyBudgetKey, typed->trimmed());
    slice->oldestFirst = true;
    verifySnapshot(VerifyTask::Verify, snapshotRecords(catalogue(), top, &m_workspace.diskLocator()),
                   scopeOf(top) + tr(", 预算 %1").arg(typed->trimmed()), &*slice);
}

void SumvaneForm::folQuickcheckClick()
{
    verifyCurrentFolder(VerifyTask::QuickCheck);
}

void SumvaneForm::folUpdateClick()
{
    verifyCurrentFolder(VerifyTask::Update);
}

void SumvaneForm::morVerifyClick()
{
    verifyCatalogue(VerifyTask::Verify);
}

void SumvaneForm::morQuickcheckClick()
{
    verifyCatalogue(VerifyTask::QuickCheck);
}

void SumvaneForm::morUpdateClick()
{
    verifyCatalogue(VerifyTask::Update);
}

void SumvaneForm::verifyCurrentFolder(VerifyTask task)
{
    // Folder commands need a selected folder. With none, the user is asked to select one and
    // nothing runs.
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    verifyRecords(task, currentFolder());
}

void SumvaneForm::verifyCatalogue(VerifyTask task)
{
    // Whole-catalogue commands refuse an empty catalogue with an error instead of opening an empty
    // results window.
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件进行"));
        return;
    }
    verifyRecords(task, nullptr);
}

void SumvaneForm::verifyRecords(VerifyTask task, const Folder *top)
{
    if (raiseReadingWindow())
        return;
    verifySnapshot(task, snapshotRecords(catalogue(), top, &m_workspace.diskLocator()), scopeOf(top));
}

void SumvaneForm::verifySnapshot(VerifyTask task, SharedSnapshot snapshot, const QString &scope, const VerifySlice *slice)
{
    // A results window opens only if at least one record in the snapshot has a real file. A folder
    // whose records have no real paths just gets a message.
    if (std::none_of(snapshot->begin(), snapshot->end(), [](const RecordSnapshot &record) { return record.hasFile(); })) {
        m_prompts.information(tr("没有带真实路径的文件可以读取。"));
        return;
    }
    VerifyWindow *window = newVerifyWindow(task, scope);
    // The snapshot is moved into the window. A null slice becomes a default VerifySlice, and the
    // conditional copies a given slice, so the caller's slice only has to live through this call.
    window->verify(std::move(snapshot), slice ? *slice : VerifySlice());
    window->show();
}

void SumvaneForm::morCheckdiskClick()
{
    if (raiseReadingWindow())
        return;
    // An empty list means the dialog was cancelled or nothing was chosen.
    const QStringList chosen = m_prompts.chooseFolders();
    if (chosen.isEmpty())
        return;
    QStringList folders;
    // The folders are normalised for the check, while the scope caption shows them as the user
    // chose them.
    for (const QString &folder : chosen)
        folders << diskFolderOf(folder);
    VerifyWindow *window = newVerifyWindow(VerifyTask::CheckDisk, tr("磁盘文件夹: %1").arg(chosen.join(u"; "_s)));
    window->checkDiskFiles(folders);
    window->show();
}

bool SumvaneForm::raiseReadingWindow()
{
    // Only direct child results windows count, so a window that is hidden or has finished reading
    // does not block a new read.
    for (VerifyWindow *window : findChildren<VerifyWindow *>(Qt::FindDirectChildrenOnly)) {
        if (window->isVisible() && window->isReading()) {
            m_prompts.information(tr("另一次磁盘读取正在进行, 请等它完成或停止后再试。"));
            window->raise();
            window->activateWindow();
            return true;
        }
    }
    return false;
}

VerifyWindow *SumvaneForm::newVerifyWindow(VerifyTask task, const QString &scope)
{
    // Each call creates a new window parented to this form. The remembered skip list is read at
    // this moment, so a later change to it does not reach an existing window.
    return new VerifyWindow(m_workspace, m_prompts, task, scope, rememberedSkipList(), this);
}

void SumvaneForm::closeVerifyWindows()
{
    // Deletes every direct child results window, including one that is still reading.
    qDeleteAll(findChildren<VerifyWindow *>(Qt::FindDirectChildrenOnly));
}

// ---- Relocating real files

void SumvaneForm::folRelocateClick()
{
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    relocateRealFiles(currentFolder());
}

void SumvaneForm::morRelocateClick()
{
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件进行"));
        return;
    }
    relocateRealFiles(nullptr);
}

// The real paths below a disk folder are made to start with another one (a disk mounted at
// another place). When none of the files is where its record says, the user may show where one
// of their topmost folders is now, and that change is proposed; else both are typed. A preview
// tells how many records change and how many of them then name existing files.
void SumvaneForm::relocateRealFiles(const Folder *top)
{
    // files collects every real path in scope, in snapshot order. missing collects the ones among
    // them that do not exist now.
    QStringList files;
    QStringList missing;
    {
        LongOperation operation(*this, tr("正在查看真实文件, 请等待..."));
        const ProgressReport progress = operation.progress();
        // This snapshot is built without the disk locator, unlike the ones used for verifying.
        const SharedSnapshot snapshot = snapshotRecords(catalogue(), top);
        progress.setTotal(qint64(snapshot->size()));
        qint64 looked = 0;
        for (const RecordSnapshot &record : *snapshot) {
            // Every record advances the progress, including records without a real file, so the
            // count reaches the total set above.
            progress.advance(++looked);
            if (!record.hasFile())
                continue;
            const QString file = record.filePath();
            files << file;
            if (!fileExists(file))
                missing << file;
        }
    }
    if (files.isEmpty()) {
        m_prompts.information(tr("没有带真实路径的文件。"));
        return;
    }
    // The suggested root comes from the missing files, or from all files when none are missing, so
    // it points at the part that most likely moved.
    const QString root = QDir::cleanPath(topmostFolders(missing.isEmpty() ? files : missing).constFirst());
    QString from;
    QString to;
    // Picking the new place is offered only when no file at all is found. If some files exist, or
    // the user answers no, both paths are typed instead.
    if (missing.size() == files.size()
        && m_prompts.confirm(tr("这些文件都找不到了。要选择 \"%1\" 现在所在的文件夹吗?\n选择“否”则输入要替换的路径。")
                                 .arg(QDir::toNativeSeparators(root)))
            == Prompts::Answer::Yes) {
        const QStringList chosen = m_prompts.chooseFolders();
        if (chosen.isEmpty())
            return;
        // One chosen folder replaces one old root, so a choice of several folders is refused.
        if (chosen.size() > 1) {
            m_prompts.information(tr("请只选择一个文件夹。"));
            return;
        }
        from = root;
        to = diskFolderOf(chosen.constFirst());
    } else {
        const std::optional<QString> typedFrom =
            m_prompts.inputText(tr("更改真实路径"), tr("要替换的路径 (磁盘文件夹)"), QDir::toNativeSeparators(root));
        if (!typedFrom || typedFrom->trimmed().isEmpty())
            return;
        // The replacement prompt starts from the typed from-path, so the user only edits the part
        // that changed.
        const std::optional<QString> typedTo = m_prompts.inputText(tr("更改真实路径"), tr("替换为"), *typedFrom);
        if (!typedTo || typedTo->trimmed().isEmpty())
            return;
        // Both paths must be absolute after normalising. A relative entry such as "photos" is
        // refused before anything is scanned.
        for (const QString &typed : {*typedFrom, *typedTo}) {
            if (!QDir::isAbsolutePath(diskFolderOf(typed))) {
                m_prompts.error(tr("\"%1\" 不是完整的路径。").arg(typed.trimmed()));
                return;
            }
        }
        from = diskFolderOf(*typedFrom);
        to = diskFolderOf(*typedTo);
    }

    // The same relocation serves the preview scan and, after the user confirms, the change itself.
    const Relocation relocation(top, from, to);
    Relocation::Preview preview;
    {
        LongOperation operation(*this, tr("正在查看真实文件, 请等待..."), LongOperation::Stop::ByEscape);
        // The runner takes ownership of the job, so scan keeps a reference to it for reading the
        // result. The runner lives until the end of this block, which keeps the job alive until
        // preview has been copied out.
        auto job = std::make_unique<RelocationPreview>(relocation, catalogue());
        const RelocationPreview &scan = *job;
        JobRunner runner(std::move(job), &m_workspace.diskArbiter(), this);
        // Escape can stop the scan through the stop shortcut. A stopped scan returns false, and
        // every real path stays as it was.
        if (!runJob(runner)) {
            showStatus(tr("已停止查看真实文件, 真实路径没有改变。"), false);
            return;
        }
        preview = scan.preview();
    }
    const QString shownFrom = QDir::toNativeSeparators(from);
    // When no real path lies under the from-path, there is nothing to confirm.
    if (preview.changing == 0) {
        m_prompts.information(tr("没有真实路径在 \"%1\" 之中的文件。").arg(shownFrom));
        return;
    }
    // %n takes its plural form from the changing count. The first arg call fills %1 and %2, and
    // the second fills %3 with the number of changed paths that name existing files.
    const QString question = tr("将把真实路径中的 \"%1\" 换成 \"%2\":\n%n 个文件的真实路径将改变, 其中 %3 个指向存在的文件。\n继续吗?",
                                nullptr, preview.changing)
                                 .arg(shownFrom, QDir::toNativeSeparators(to))
                                 .arg(preview.existing);
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    // The catalogue is changed only after a Yes. The status reports the count that apply returns.
    const int changed = relocation.apply(catalogue());
    showStatus(tr("已更改 %n 个文件的真实路径", nullptr, changed), false);
}
