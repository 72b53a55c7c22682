// Comparing a folder with another, or the catalogue with another catalogue; merging another
// catalogue into this one.

#include "ui/sumvaneform.h"

#include "catalogue/errors.h"
#include "catalogue/support.h"
#include "copies/cataloguemerge.h"
#include "storage/cataloguedocument.h"
#include "storage/cataloguefile.h"
#include "ui/comparewindow.h"
#include "ui/longoperation.h"

#include <QDir>
#include <QMenu>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {

QString selectFolderFirstText()
{
    // The prompt shown when a folder command is given with no current folder.
    return SumvaneForm::tr("请选择文件夹并重试");
}

} // namespace

void SumvaneForm::buildCompareMenus()
{
    // The folder menu gets the compare item; the options popup gets whole-catalogue comparison and
    // merging.
    addMenuItem(m_foldersMenu, "FolCompare", tr("比较..."), Picture::CheckDuplicates, &SumvaneForm::folCompareClick);
    addMenuItem(m_optionsPopup, "MorComparecatalogue", tr("与目录比较..."), Picture::CheckAllDuplicates,
                &SumvaneForm::morComparecatalogueClick);
    addMenuItem(m_optionsPopup, "MorMergecatalogue", tr("合并目录..."), Picture::LoadCatalogue,
                &SumvaneForm::morMergecatalogueClick);
}

CompareWindow &SumvaneForm::showCompareWindow()
{
    // One compare window is created on first use, parented to the form, and reused afterwards.
    // Showing, raising and activating it brings it to the front each time.
    if (!m_compareWindow)
        m_compareWindow = new CompareWindow(m_workspace, this);
    m_compareWindow->show();
    m_compareWindow->raise();
    m_compareWindow->activateWindow();
    return *m_compareWindow;
}

void SumvaneForm::folCompareClick()
{
    Folder *folder = currentFolder();
    if (!folder) {
        m_prompts.information(selectFolderFirstText());
        return;
    }
    const QString title = tr("选择与“%1”比较的文件夹").arg(folder->name());
    // A null result from the folder chooser means the user cancelled, and nothing is compared.
    if (Folder *other = m_prompts.chooseCatalogueFolder(catalogue(), title))
        showCompareWindow().compareFolders(folder, other);
}

void SumvaneForm::morComparecatalogueClick()
{
    const QString otherFile = chooseOtherCatalogue(tr("与目录比较"));
    // An empty name means the dialog was cancelled.
    if (otherFile.isEmpty())
        return;
    // readOtherCatalogue has already reported any failure. On success, ownership of the loaded
    // catalogue passes to the compare window together with its file name.
    if (std::unique_ptr<Catalogue> other = readOtherCatalogue(otherFile))
        showCompareWindow().compareWithCatalogue(std::move(other), otherFile);
}

void SumvaneForm::morMergecatalogueClick()
{
    const QString otherFile = chooseOtherCatalogue(tr("合并目录"));
    if (otherFile.isEmpty())
        return;
    // Merging the open catalogue file into itself is refused. The check applies only when the
    // current catalogue has a file name.
    if (!fileName().isEmpty() && inputReplacedBy(otherFile, {fileName()})) {
        m_prompts.error(tr("\"%1\" 就是当前的效验值文件, 不能合并到它自己.").arg(QDir::toNativeSeparators(otherFile)));
        return;
    }
    const std::unique_ptr<Catalogue> other = readOtherCatalogue(otherFile);
    if (!other)
        return;
    // The plan is computed before anything changes. The question shows its counts, and
    // mergeCatalogue then carries out the same plan.
    const MergePlan plan = planMerge(catalogue(), *other, otherFile);
    QString question = tr("把“%1”合并到当前目录, 作为根文件夹“%2”:\n文件夹: %3, 文件: %4\n磁盘: %5 个与已有的磁盘相同, %6 个新增")
                           .arg(QDir::toNativeSeparators(otherFile), plan.rootName)
                           .arg(plan.folders)
                           .arg(plan.records)
                           .arg(plan.disksMerged)
                           .arg(plan.disksAdded);
    // When the disk list is full, the disks that do not fit are dropped, and their files keep no
    // disk. Both counts are shown so the user can decline.
    if (plan.disksLeftOut > 0)
        question += u'\n' + tr("磁盘列表已满: %1 个磁盘无法加入, 它们的 %2 个文件将不记所在的磁盘")
                                .arg(plan.disksLeftOut)
                                .arg(plan.recordsWithoutDisk);
    question += u'\n' + tr("是否合并?");
    if (m_prompts.confirm(question) != Prompts::Answer::Yes)
        return;
    // The merged catalogue appears under the folder that mergeCatalogue returns, and that folder
    // is selected.
    selectFolder(mergeCatalogue(catalogue(), *other, plan));
    showStatus(tr("已合并“%1”: %2 个文件").arg(plan.rootName).arg(plan.records), false);
}

QString SumvaneForm::chooseOtherCatalogue(const QString &title)
{
    FileDialogRequest request = catalogueDialog(title, catalogueOpenFilter());
    // A name typed without an extension gets .dat appended.
    request.defaultSuffix = u"dat"_s;
    // Returns the file name from the dialog's answer; the callers treat an empty name as a cancel.
    return m_prompts.openFileName(request).fileName;
}

std::unique_ptr<Catalogue> SumvaneForm::readOtherCatalogue(const QString &fileName)
{
    auto other = std::make_unique<Catalogue>();
    // Escape stops the read. The partly filled catalogue is then discarded along with the
    // unique_ptr.
    LongOperation operation(*this, tr("读取效验值, 请等待..."), LongOperation::Stop::ByEscape);
    try {
        CatalogueTotals totals;
        readCatalogueFile(fileName, *other, totals, operation.progress());
        return other;
    } catch (const WorkStopped &) {
        // A stop is not an error: it only leaves a status note, and null is returned.
        showStatus(tr("已停止读取效验值."), false);
    } catch (const Error &error) {
        clearStatus();
        // The message adds loadFailureCause's explanation for this file to the error's own text.
        m_prompts.error(error.message() + u'\n' + loadFailureCause(fileName, error));
    }
    return nullptr;
}
