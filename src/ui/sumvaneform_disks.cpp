// The disks the catalogue's files are on: their window, and what it asks of this one.

#include "ui/sumvaneform.h"

#include "ui/diskswindow.h"
#include "ui/searchwindow.h"
#include "ui/verifywindow.h"
#include "verify/verification.h"

#include <QMenu>

#include <algorithm>

using namespace Qt::StringLiterals;
using Pictures::Picture;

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
    if (!m_disksWindow)
        m_disksWindow = new DisksWindow(m_workspace, m_prompts, this);
    m_disksWindow->show();
    m_disksWindow->raise();
    m_disksWindow->activateWindow();
}

void SumvaneForm::runDiskCommand(Workspace::DiskCommand command, Disk::Number disk)
{
    switch (command) {
    case Workspace::DiskCommand::ShowFiles:
        morFindfilesClick();
        m_searchWindow->showDisk(disk);
        break;
    case Workspace::DiskCommand::Verify: verifyDisk(disk); break;
    }
}

void SumvaneForm::verifyDisk(Disk::Number number)
{
    const Disk *disk = catalogue().shelf().find(number);
    if (!disk || raiseReadingWindow())
        return;
    const SharedSnapshot all = snapshotRecords(catalogue(), nullptr, &m_workspace.diskLocator());
    verifySnapshot(VerifyTask::Verify, recordsOnDisk(all, number), tr("范围: 磁盘“%1”上的文件").arg(disk->displayName()));
}
