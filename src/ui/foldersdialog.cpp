/*
 * Builds the folder picker on PickerWindow: it lists only directories and remembers its start
 * folder apart from the file picker's. When no list entry is selected, the folder selected in the
 * tree is taken as the choice. A double-click opens a folder in the list instead of accepting it.
 */
#include "ui/foldersdialog.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The folder of the last accept that chose folders, for the rest of the run.
QString LastFoldersPath;

PickerLayout foldersLayout()
{
    return {u"FoldersDialogForm"_s,
            FoldersDialogForm::tr("选择文件夹"),
            QDir::AllDirs,
            QT_TRANSLATE_N_NOOP("PickerWindow", "%n 文件夹"),
            QT_TRANSLATE_N_NOOP("PickerWindow", "%n 文件夹已选"),
            410,
            440,
            403,
            190};
}

} // namespace

FoldersDialogForm::FoldersDialogForm(Prompts &prompts, QStringList &chosen, QWidget *parent)
    : PickerWindow(foldersLayout(), prompts, chosen, LastFoldersPath, parent)
{
}

bool FoldersDialogForm::isChoosable(const QString &path) const
{
    // Only existing directories can be chosen.
    return QFileInfo(path).isDir();
}

bool FoldersDialogForm::acceptAllowed() const
{
    // Accepting needs only a folder in the tree, even with no list entry selected.
    return !shellTree()->selectedPath().isEmpty();
}

QStringList FoldersDialogForm::choice() const
{
    if (!shellList()->selectedRows().isEmpty())
        return PickerWindow::choice();
    const QString folder = shellTree()->selectedPath();
    if (folder.isEmpty() || !isChoosable(folder))
        return {};
    // Returned with the platform's native separators, such as backslashes on Windows.
    return {QDir::toNativeSeparators(folder)};
}

void FoldersDialogForm::listDblClick(int row)
{
    // Opens the double-clicked folder in the list instead of accepting it.
    showFolder(shellList()->entryPath(row));
}

bool chooseFolders(QWidget *parent, Prompts &prompts, QStringList &chosen)
{
    FoldersDialogForm form(prompts, chosen, parent);
    return form.exec() == QDialog::Accepted;
}
