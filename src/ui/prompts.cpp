/*
 * Carries out the Prompts interface with Qt's stock modal dialogs, each parented to the window
 * last set on the object and titled with the application's display name. Message boxes map their
 * buttons onto Prompts::Answer, and the two text inputs turn a cancelled dialog into an empty
 * optional. The open and save requests share one QFileDialog setup that differs only in its accept
 * mode. The picker and catalogue-folder requests go to the free functions of the dialog headers,
 * which fill a fresh list or return the folder.
 */
#include "ui/prompts.h"

#include "ui/cataloguefolderdialog.h"
#include "ui/filesdialog.h"
#include "ui/foldersdialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QString boxTitle()
{
    return QApplication::applicationDisplayName();
}

// Yes and No map straight across; any other button value becomes Cancel.
Prompts::Answer toAnswer(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Prompts::Answer::Yes;
    case QMessageBox::No:
        return Prompts::Answer::No;
    default:
        return Prompts::Answer::Cancel;
    }
}
} // namespace

void QtPrompts::information(const QString &text)
{
    QMessageBox::information(m_parent, boxTitle(), text, QMessageBox::Ok);
}

void QtPrompts::error(const QString &text)
{
    QMessageBox::critical(m_parent, boxTitle(), text, QMessageBox::Ok);
}

Prompts::Answer QtPrompts::confirm(const QString &text, Answer defaultAnswer)
{
    // Only a default of No makes No the default button; Yes and Cancel both leave Enter on Yes.
    const auto button = QMessageBox::question(m_parent, boxTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                              defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    // Closing the box counts as No: the question has no Cancel.
    return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Prompts::Answer QtPrompts::confirmOrCancel(const QString &text)
{
    // Enter picks Yes here; the third button's result comes back as Cancel through toAnswer.
    return toAnswer(QMessageBox::question(m_parent, boxTitle(), text,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                          QMessageBox::Yes));
}

std::optional<QString> QtPrompts::inputText(const QString &caption, const QString &prompt,
                                            const QString &initialText)
{
    bool accepted = false;
    // The accepted flag, not the returned text, tells a cancel from an empty entry: an accepted
    // empty string still comes back as a value.
    const QString text =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, initialText, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompts::inputLines(const QString &caption, const QString &prompt,
                                             const QString &initialText)
{
    bool accepted = false;
    const QString text = QInputDialog::getMultiLineText(m_parent, caption, prompt, initialText, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

FileDialogAnswer QtPrompts::openFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, false);
}

FileDialogAnswer QtPrompts::saveFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, true);
}

FileDialogAnswer QtPrompts::runFileDialog(const FileDialogRequest &request, bool saving)
{
    QFileDialog dialog(m_parent, request.title, request.directory, request.filter);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving replaces a file of the chosen name without a question: the catalogue keeps the
    // previous one as its backup, and an export is written anew.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The open dialog takes names that do not exist yet as well.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // An empty preset leaves the dialog's own file name as it is.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A dialog that is accepted with nothing selected counts as cancelled, and the default answer
    // has an empty fileName.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the first selected file is returned. The filter index is the selected filter's place
    // among the name filters: with "A (*.a);;B (*)" and B chosen it is 1, and indexOf gives -1
    // when the selected filter is not in the list.
    return {dialog.selectedFiles().constFirst(),
            int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()))};
}

QStringList QtPrompts::chooseFiles()
{
    // The :: prefix reaches the free function of the same name rather than this member, which
    // fills the list through its reference.
    QStringList chosen;
    ::chooseFiles(m_parent, *this, chosen);
    return chosen;
}

QStringList QtPrompts::chooseFolders()
{
    QStringList chosen;
    ::chooseFolders(m_parent, *this, chosen);
    return chosen;
}

Folder *QtPrompts::chooseCatalogueFolder(Catalogue &catalogue, const QString &title)
{
    return ::chooseCatalogueFolder(m_parent, catalogue, title);
}
