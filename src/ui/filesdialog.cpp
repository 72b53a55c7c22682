/*
 * Builds the file picker on PickerWindow, giving it a layout that lists files, its own remembered
 * start folder and the tests that decide what may be chosen and when accepting is allowed. The
 * base class does the browsing and passes the chosen paths back through the list it was given. A
 * count button reports how many files the selection, or the whole list, holds and their total
 * size.
 */
#include "ui/filesdialog.h"

#include "catalogue/support.h"
#include "ui/prompts.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The folder of the last accept that chose files, for the rest of the run.
QString LastFilesPath;

PickerLayout filesLayout()
{
    // Object name, title, a filter of files only and the plural texts for the counts, marked for
    // translation under PickerWindow; the numbers after them are passed as they stand.
    return {u"FileDialogForm"_s,
            FileDialogForm::tr("选择文件"),
            QDir::Files,
            QT_TRANSLATE_N_NOOP("PickerWindow", "%n 文件"),
            QT_TRANSLATE_N_NOOP("PickerWindow", "%n 文件已选"),
            380,
            410,
            373,
            220};
}

} // namespace

FileDialogForm::FileDialogForm(Prompts &prompts, QStringList &chosen, QWidget *parent)
    : PickerWindow(filesLayout(), prompts, chosen, LastFilesPath, parent)
{
    QToolButton *countBt = addSmallButton(u"CountBt"_s, 440, tr("统计文件和大小"), Pictures::Picture::Count);
    connect(countBt, &QToolButton::clicked, this, &FileDialogForm::countBtClick);
}

bool FileDialogForm::isChoosable(const QString &path) const
{
    // Only paths that exist as files can be chosen.
    return fileExists(path);
}

bool FileDialogForm::acceptAllowed() const
{
    // Accepting needs at least one selected row.
    return !shellList()->selectedRows().isEmpty();
}

void FileDialogForm::listDblClick(int)
{
    const int current = shellList()->currentRow();
    // A double-click accepts only on a file; on a folder this does nothing.
    if (current >= 0 && !shellList()->isFolder(current))
        acceptBtClick();
}

void FileDialogForm::countBtClick()
{
    const ShellListView *list = shellList();
    if (list->entryCount() == 0) {
        prompts().information(tr("无文件总计 "));
        return;
    }
    QList<int> rows = list->selectedRows();
    // With nothing selected, every entry in the list is counted.
    if (rows.isEmpty()) {
        for (int row = 0; row < list->entryCount(); ++row)
            rows.append(row);
    }
    int files = 0;
    qint64 total = 0;
    for (int row : rows) {
        const QString path = list->entryPath(row);
        // Folders and entries that no longer exist add nothing to the count or the total.
        if (fileExists(path)) {
            ++files;
            total += getFileSizeOf(path);
        }
    }
    prompts().information(tr("标准 %n 文件, 总计 %1", nullptr, files).arg(formatSize(total, true)));
}

bool chooseFiles(QWidget *parent, Prompts &prompts, QStringList &chosen)
{
    FileDialogForm form(prompts, chosen, parent);
    // Runs modally and returns true only when the user accepted.
    return form.exec() == QDialog::Accepted;
}
