// The folder tree's commands: creating, renaming, removing, counting, sorting, expanding,
// removing real paths, moving folders and records, and adding disk folders.

#include "ui/sumvaneform.h"

#include "disks/diskcapture.h"

#include "catalogue/diskfolder.h"
#include "catalogue/realfiles.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/folderstreeview.h"
#include "ui/foldertreemodel.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"
#include "ui/skipsetting.h"

#include <QCollator>
#include <QCoreApplication>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

#include <optional>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {
// This text is shared by every folder command that needs a current folder.
QString selectFolderFirstText()
{
    return SumvaneForm::tr("请选择文件夹并重试");
}

QString newFolderCaption()
{
    return SumvaneForm::tr("新建文件夹");
}

// The folder and every folder below it, in tree order; every folder for none.
std::vector<Folder *> subtree(const Catalogue &catalogue, Folder *top)
{
    std::vector<Folder *> folders;
    catalogue.forEachFolderFrom(top, [&](Folder *folder) { folders.push_back(folder); });
    return folders;
}
} // namespace

// Names are compared without regard to case among the children of parent. A null parent checks the
// root folders. For example, "Music" clashes with an existing "music".
bool SumvaneForm::folderNameExists(Folder *parent, const QString &name) const
{
    for (const auto &child : catalogue().childrenOf(parent)) {
        if (QString::compare(child->name(), name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SumvaneForm::selectFolder(Folder *folder)
{
    // Selection goes through the tree's current index, so the usual folder-change handling
    // follows.
    m_foldersTree->setCurrentIndex(m_folderTreeModel->indexOf(folder));
}

// ---- Creating

void SumvaneForm::createFolderBtClick()
{
    // The button creates a subfolder under the current folder, or a root folder when none is
    // current.
    if (currentFolder())
        createSubFolder(currentFolder());
    else
        createRootFolder();
}

void SumvaneForm::folCreatenewrootClick()
{
    createRootFolder();
}

void SumvaneForm::folAddnewsubClick()
{
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    createSubFolder(currentFolder());
}

void SumvaneForm::createRootFolder()
{
    // A cancelled dialog or an empty name ends silently. A name already used by a root folder is
    // refused with a message.
    const std::optional<QString> name = m_prompts.inputText(newFolderCaption(), tr("输入根文件夹名"), QString());
    if (!name || name->isEmpty())
        return;
    if (folderNameExists(nullptr, *name)) {
        m_prompts.information(tr("文件夹 \"%1\" 一直存在, 无法继续.").arg(*name));
        return;
    }
    // Focus moves to the tree before the new folder is selected.
    m_foldersTree->setFocus();
    selectFolder(catalogue().addFolder(nullptr, *name));
}

void SumvaneForm::createSubFolder(Folder *parent)
{
    const std::optional<QString> name = m_prompts.inputText(newFolderCaption(), tr("输入新的子文件夹名"), QString());
    if (!name || name->isEmpty())
        return;
    if (folderNameExists(parent, *name)) {
        m_prompts.information(tr("文件夹 \"%1\" 一直存在，无法继续").arg(*name));
        return;
    }
    Folder *folder = catalogue().addFolder(parent, *name);
    // The parent is expanded so the new child is visible when it is selected.
    m_foldersTree->expandFolder(m_folderTreeModel->indexOf(parent));
    selectFolder(folder);
}

// ---- Renaming

void SumvaneForm::folChangenameClick()
{
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    // This starts in-place editing; the entered name arrives at foldersTreeEdited.
    m_foldersTree->edit(m_folderTreeModel->indexOf(currentFolder()));
}

void SumvaneForm::foldersTreeEdited(Folder *folder, const QString &name)
{
    if (!folder) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    // An empty or unchanged name, or a busy form, leaves the folder as it is.
    if (name.isEmpty() || name == folder->name() || refusedWhileBusy())
        return;
    if (folderNameExists(folder->parent(), name)) {
        m_prompts.information(tr("文件夹 \"%1\" 一直存在，是否继续").arg(name));
        return;
    }
    catalogue().renameFolder(folder, name);
}

// ---- Removing

void SumvaneForm::removeFolderBtClick()
{
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    removeFolder(currentFolder());
}

void SumvaneForm::removeFolder(Folder *folder)
{
    // The question counts the whole subtree. A single folder is named; more are counted, such as
    // "4 folders" for a folder with three subfolders.
    const std::vector<Folder *> folders = subtree(catalogue(), folder);
    const QString question = folders.size() == 1
        ? tr("文件夹 \"%1\" 将从列表中移除，是否继续?").arg(folder->name())
        : tr("%n 文件夹将从列表中移除，是否继续?", nullptr, int(folders.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;

    // The folder selected next is the parent. A root folder has none, so its previous sibling is
    // taken, otherwise the following one. For roots A, B, C, removing B selects A and removing A
    // selects B.
    Folder *parent = folder->parent();
    const auto &siblings = catalogue().childrenOf(parent);
    Folder *next = parent;
    if (!next && folder->row() > 0)
        next = siblings[size_t(folder->row() - 1)].get();
    if (!next && size_t(folder->row() + 1) < siblings.size())
        next = siblings[size_t(folder->row() + 1)].get();

    // The current folder lets go first; the catalogue makes the queue, the worker and the
    // views let go of the records before they are disposed of.
    m_foldersTree->clearSelection();
    foldersTreeChange(nullptr);
    {
        LongOperation operation(*this);
        // Removing the last folder leaves the catalogue's unsaved state as it was.
        std::optional<CatalogueDocument::UnmarkedChanges> unmarked;
        // Only removing the sole root folder qualifies. The guard lives for the duration of the
        // removal.
        if (catalogue().rootFolders().size() == 1 && folder->parent() == nullptr)
            unmarked.emplace(document());
        catalogue().removeFolder(folder);
    }
    // next stays null when the only root folder was removed, and then nothing is selected.
    if (next)
        selectFolder(next);
}

// ---- Counting, real paths, sorting, expanding

void SumvaneForm::folCountfilesClick()
{
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件总计"));
        return;
    }
    // With no current folder, the subtree is every folder of the catalogue.
    const std::vector<Folder *> folders = subtree(catalogue(), currentFolder());
    qint64 files = 0;
    qint64 total = 0;
    // Example: two folders holding 3 and 2 records of 10 MB each give 5 files and a total of 50
    // MB.
    for (const Folder *folder : folders) {
        files += qint64(folder->records().size());
        for (const auto &record : folder->records())
            total += record->size;
    }
    m_prompts.information(tr("%n 文件夹 包含 %1 f文件, 总计 %2", nullptr, int(folders.size())).arg(QString::number(files), formatSize(total, true)));
}

void SumvaneForm::folRemoverealpathClick()
{
    if (!currentFolder()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    const std::vector<Folder *> folders = subtree(catalogue(), currentFolder());
    const QString question = folders.size() == 1
        ? tr("文件夹中全部文件真实路径 \"%1\" 将被移除, 是否继续?").arg(currentFolder()->name())
        : tr("全部文件的真实路径%n 文件夹将被移除，是否继续?", nullptr, int(folders.size()));
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    {
        LongOperation operation(*this);
        // Each folder's records are gathered into a vector and passed on one folder at a time.
        for (Folder *folder : folders) {
            std::vector<FileDat *> records;
            for (const auto &record : folder->records())
                records.push_back(record.get());
            forgetRealPaths(catalogue(), records);
        }
    }
    // The list is refreshed so it reflects the forgotten paths before the document is marked.
    showFolderFiles(currentFolder());
    document().markChanged(CatalogueDocument::MarkedAnyway::RealPathsRemoved);
    m_prompts.information(tr("操作完成."));
}

void SumvaneForm::folSortfoldersClick()
{
    // Names are compared with the locale's collation, ignoring case, so "apple" sorts before
    // "Banana".
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    catalogue().sortChildren(currentFolder(), [&](const Folder *a, const Folder *b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
}

void SumvaneForm::setSubtreeExpanded(bool expanded)
{
    if (!catalogue().hasFolders())
        return;
    // Only the current folder's subtree is expanded or collapsed.
    m_foldersTree->setSubtreeExpanded(m_folderTreeModel->indexOf(currentFolder()), expanded);
}

void SumvaneForm::folExpandfoldersClick()
{
    setSubtreeExpanded(true);
}

void SumvaneForm::folContractfoldersClick()
{
    setSubtreeExpanded(false);
}

// ---- Moving

void SumvaneForm::folMovesubfoldertorootClick()
{
    // A busy form gets the same select-a-folder message as having no current folder.
    if (!currentFolder() || isBusy()) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    Folder *folder = currentFolder();
    // The confirmation comes before the check for a folder that is already at the root.
    if (m_prompts.confirm(tr("Folder \"%1\" 将要移除根目录，是否继续?").arg(folder->name())) != Prompts::Answer::Yes)
        return;
    if (!folder->parent()) {
        m_prompts.information(tr("Folder \"%1\" 一直位于根目录").arg(folder->name()));
        return;
    }
    // A root folder with the same name, in any case, blocks the move.
    if (folderNameExists(nullptr, folder->name())) {
        m_prompts.information(tr("Folder \"%1\" 一直存在，是否继续").arg(folder->name()));
        return;
    }
    moveFolder(folder, nullptr);
}

void SumvaneForm::moveFolder(Folder *folder, Folder *target)
{
    // After the move the folder's subtree is collapsed, and the folder is revealed in the tree.
    catalogue().moveFolder(folder, target);
    // Moved folders arrive collapsed, and the moved one stays in sight.
    m_foldersTree->setSubtreeExpanded(m_folderTreeModel->indexOf(folder), false);
    revealFolder(folder);
}

void SumvaneForm::foldersTreeDragDrop(Folder *target, DragSource source)
{
    // A drop with no target folder, or while busy, is ignored.
    if (!target || isBusy())
        return;
    if (source == DragSource::FoldersTree) {
        // A folder drag moves the current folder; dropping it on itself does nothing.
        Folder *moving = currentFolder();
        if (!moving || target == moving)
            return;
        if (m_prompts.confirm(tr("文件夹 \"%1\" 将移动到文件夹 \"%2\", 是否继续?").arg(moving->name(), target->name()))
            != Prompts::Answer::Yes)
            return;
        if (folderNameExists(target, moving->name())) {
            m_prompts.information(tr("文件夹 \"%1\" 一直存在，无法继续").arg(moving->name()));
            return;
        }
        // Checked after the confirmation and the name check, so a drop inside its own subtree ends
        // silently.
        if (Catalogue::isBelow(target, moving))
            return; // into its own subtree: there is no place for it there
        moveFolder(moving, target);
        return;
    }

    // A record drag moves the selected records. Dropping them on the folder already shown does
    // nothing.
    const std::vector<FileDat *> records = selectedRecords();
    if (records.empty() || target == currentFolder())
        return;
    if (m_prompts.confirm(tr("%n 文件将被移动到文件夹 \"%1\", 是否继续?", nullptr, int(records.size())).arg(target->name()))
        != Prompts::Answer::Yes)
        return;
    catalogue().moveRecords(records, target);
}

// ---- Adding disk folders

void SumvaneForm::addFoldersBtClick()
{
    // The base may be null when no folder is current; it is passed on as it is.
    Folder *base = currentFolder();
    const QStringList chosen = m_prompts.chooseFolders();
    if (!chosen.isEmpty()) {
        // The skip list is read once and used for every chosen path.
        const SkipList skip = rememberedSkipList();
        QStringList skipped; // names that could not be reached again
        qsizetype passedOver = 0;
        {
            LongOperation operation(*this, tr("读取 %n 文件夹，请等待...", nullptr, int(chosen.size())));
            const DiskCapture capture(catalogue(), m_workspace.diskSystem());
            const ProgressReport progress = operation.progress();
            for (const QString &path : chosen) {
                // Problems from each path are added to the totals, and progress is reset after
                // each path.
                const DiskReadProblems problems = addDiskFolderRecords(catalogue(), base, path, digestQueue(), progress, skip);
                skipped += problems.skippedNames;
                passedOver += problems.passedOver;
                progress.advance(0);
            }
        }
        // The document is marked changed even when some names were skipped.
        document().markChanged(CatalogueDocument::MarkedAnyway::FoldersAdded);
        // What was left out is told: files whose names cannot be reached again, with an example,
        // and how much the skip list passed over.
        QStringList notices;
        if (!skipped.isEmpty())
            notices << tr("已跳过 %n 个名称无效的文件, 例如 %1", nullptr, int(skipped.size())).arg(skipped.constFirst());
        if (passedOver > 0)
            notices << tr("已跳过 %n 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见选项菜单)", nullptr,
                          int(passedOver));
        if (!notices.isEmpty()) {
            // When notices exist, digesting is started here and the function returns, so the call
            // at the end is not made a second time.
            showStatus(notices.join(u"; "_s), true);
            startDigestsIfIdle();
            // The end of the digests would hide it: it is told again then.
            if (!digestQueue().isEmpty())
                m_noticeAfterDigests = notices.join(u"; "_s);
            return;
        }
    }
    // This also runs when the folder picker was cancelled.
    startDigestsIfIdle();
}

// Whether adding disk folders and looking for new files pass over what disks keep for
// themselves, and which names those are; remembered between runs.
void SumvaneForm::buildSkipMenu()
{
    // The separator and the checkable action get object names. The check state comes from the
    // remembered setting, and each toggle stores the new state.
    m_optionsPopup->addSeparator()->setObjectName(u"N7"_s);
    QAction *skipping = m_optionsPopup->addAction(tr("跳过磁盘的系统文件和文件夹"));
    skipping->setObjectName(u"MorSkipsystem"_s);
    skipping->setCheckable(true);
    skipping->setChecked(rememberedSkipping());
    connect(skipping, &QAction::triggered, this, [](bool on) { rememberSkipping(on); });
    addMenuItem(m_optionsPopup, "MorEditskiplist", tr("编辑跳过列表..."), Pictures::Picture::Skip, &SumvaneForm::editSkipListClick);
}

void SumvaneForm::editSkipListClick()
{
    // The dialog opens with the remembered patterns, one per line. A cancelled dialog stores
    // nothing; otherwise the text is turned into patterns by patternsOfText and remembered.
    const std::optional<QString> text =
        m_prompts.inputLines(tr("跳过列表"),
                             tr("添加文件夹和查找新文件时跳过的名称, 每行一个。通配符: * 任意字符, ? 一个字符, "
                                "[abc] 其中之一; 以 / 结尾的只指文件夹; 不区分大小写。清空则恢复默认列表。"),
                             rememberedSkipPatterns().join(u'\n'));
    if (text)
        rememberSkipPatterns(SkipList::patternsOfText(*text));
}
