#include "ui/realfile.h"

#include "catalogue/filedat.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "ui/prompts.h"

#include <QUrl>

// Checks the first record step by step: is there a record, does it have a real path, does the file
// exist. It tells the user at the first step that fails, so only an existing file reaches the
// opener.
void openFirstRealFile(const std::vector<FileDat *> &records, Prompts &prompts, const RealFileTexts &texts,
                       const UrlOpener &open, const std::function<void(const FileDat &)> &notFound)
{
    if (records.empty()) {
        prompts.information(texts.nothingSelected);
        return;
    }
    const FileDat *record = records.front();
    if (record->realPath.isEmpty()) {
        prompts.information(texts.withoutRealPath);
        return;
    }
    const QString path = record->filePath();
    if (fileExists(path)) {
        open(localFileUrl(path));
        return;
    }
    // The callback runs before the modal error box is shown.
    if (notFound)
        notFound(*record);
    prompts.error(texts.missing.arg(readablePath(path)));
}
