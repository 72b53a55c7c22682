/*
 * Guards and carries out exporting records to a CSV file, refusing a target that is the open
 * catalogue's own file.
 */
#include "ui/cataloguetarget.h"

#include "catalogue/errors.h"
#include "storage/replacementfile.h"
#include "storage/utf8csv.h"
#include "ui/prompts.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

bool refusedAsCatalogueFile(const Workspace &workspace, Prompts &prompts, const QString &target)
{
    if (!workspace.wouldReplaceCatalogue(target))
        return false;
    prompts.error(QCoreApplication::translate("SumvaneForm", "无法导出: \"%1\" 就是当前的效验值文件.").arg(target));
    return true;
}

void saveRecordsAsCsv(const Workspace &workspace, Prompts &prompts, FileDialogRequest request,
                      const std::function<std::vector<FileDat *>()> &rows)
{
    // request is a copy, so filling in the catalogue's folder leaves the caller's request as it
    // was.
    if (request.directory.isEmpty() && !workspace.document().fileName().isEmpty())
        request.directory = QFileInfo(workspace.document().fileName()).absolutePath();
    const FileDialogAnswer answer = prompts.saveFileName(request);
    if (!answer.accepted() || refusedAsCatalogueFile(workspace, prompts, answer.fileName))
        return;
    try {
        // rows() runs only now, after the dialog has closed. An Error from building or writing the
        // file is shown to the user, not thrown.
        writeFileReplacing(answer.fileName, utf8CsvOf(rows()));
    } catch (const Error &error) {
        prompts.error(error.message());
    }
}
