// The disks the catalogue's files are on: their window, and what it asks of this one.

#include "ui/sumvaneform.h"

#include "disks/diskassignment.h"
#include "ui/diskswindow.h"
#include "ui/longoperation.h"
#include "ui/searchwindow.h"
#include "ui/verifywindow.h"
#include "verify/verification.h"

#include <QMenu>

#include <algorithm>

using namespace Qt::StringLiterals;
using Pictures::Picture;

// Two menu entries, one in the folders menu and one in the options popup, open the same disks
// window. The workspace's disk-command signal is routed to runDiskCommand, so commands chosen in
// that window are carried out by this form.
void SumvaneForm::buildDisksMenus()
{
    addMenuItem(m_foldersMenu, "FolDisks", tr("磁盘..."), Picture::CheckExistence, &SumvaneForm::folDisksClick);
    addMenuItem(m_optionsPopup, "MorDisks", tr("磁盘..."), Picture::CheckExistence, &SumvaneForm::morDisksClick);
    connect(&m_workspace, &Workspace::diskCommandRequested, this, &SumvaneForm::runDiskCommand);
}

void SumvaneForm::folDisksClick()
{
    showDisksWindow();
}

void SumvaneForm::morDisksClick()
{
    showDisksWindow();
}

void SumvaneForm::showDisksWindow()
{
    // The window is built only on the first request and kept in m_disksWindow, with this form as
    // parent. Later calls reuse it, so what it shows survives being hidden.
    if (!m_disksWindow)
        m_disksWindow = new DisksWindow(m_workspace, m_prompts, this);
    // Showing, raising and activating together bring the window to the front even when it is
    // already open behind the main window.
    m_disksWindow->show();
    m_disksWindow->raise();
    m_disksWindow->activateWindow();
}

void SumvaneForm::runDiskCommand(Workspace::DiskCommand command, Disk::Number disk)
{
    switch (command) {
    case Workspace::DiskCommand::ShowFiles:
        // The search window is opened through its own menu handler first, and only then narrowed
        // to the files of the chosen disk.
        morFindfilesClick();
        m_searchWindow->showDisk(disk);
        break;
    case Workspace::DiskCommand::Verify: verifyDisk(disk); break;
    case Workspace::DiskCommand::Assign: assignDisks(); break;
    }
}

void SumvaneForm::verifyDisk(Disk::Number number)
{
    const Disk *disk = catalogue().shelf().find(number);
    // An unknown disk number does nothing. A true result from raiseReadingWindow also ends the
    // command before any snapshot is taken.
    if (!disk || raiseReadingWindow())
        return;
    // The whole catalogue is snapshotted with the workspace's disk locator, and recordsOnDisk then
    // narrows it to this disk's records. For example, disk 3 with 40 of 1000 records gets a
    // verification of those 40, under a scope line naming the disk.
    const SharedSnapshot all = snapshotRecords(catalogue(), nullptr, &m_workspace.diskLocator());
    verifySnapshot(VerifyTask::Verify, recordsOnDisk(all, number), tr("范围: 磁盘“%1”上的文件").arg(disk->displayName()));
}

void SumvaneForm::assignDisks()
{
    // An empty candidate list ends with a message and starts no job.
    std::vector<DiskAssignmentJob::Candidate> candidates = DiskAssignmentJob::candidatesOf(catalogue());
    if (candidates.empty()) {
        m_prompts.information(tr("有真实路径的文件都已记下所在的磁盘。"));
        return;
    }
    // The count is taken here because the candidates are moved into the job on the next lines.
    const qint64 looked = qint64(candidates.size());
    qint64 assigned = 0;
    {
        // Escape can stop the search. The operation ends with this block, before the report dialog
        // opens.
        LongOperation operation(*this, tr("正在查找文件所在的磁盘, 请等待..."), LongOperation::Stop::ByEscape);
        auto job = std::make_unique<DiskAssignmentJob>(std::move(candidates), m_workspace.diskSystem());
        // This reference is taken before ownership of the job passes to the runner, so the job's
        // findings can still be read after it runs. It stays valid while the runner lives in this
        // block.
        const DiskAssignmentJob &assignment = *job;
        JobRunner runner(std::move(job), &m_workspace.diskArbiter(), this);
        // A stopped run assigns nothing and reports on the status line only, without a dialog.
        if (!runJob(runner)) {
            showStatus(tr("已停止查找文件所在的磁盘, 没有文件改变。"), false);
            return;
        }
        // The long operation kept every command that disposes of records waiting.
        assigned = assignFoundDisks(catalogue(), assignment, {});
    }
    // Example: 10 candidates looked at and 7 assigned give "7 files..." plus a second line for the
    // 3 left without a disk. When all 10 are assigned, only the first line is shown.
    QString report = tr("%n 个文件记下了所在的磁盘。", nullptr, int(assigned));
    if (looked > assigned)
        report += u'\n' + tr("%n 个文件不存在或所在的磁盘未连接, 仍没有磁盘。", nullptr, int(looked - assigned));
    m_prompts.information(report);
}
