// Saving and loading the catalogue, and the CSV export.

#include "ui/sumvaneform.h"

#include "catalogue/errors.h"
#include "catalogue/support.h"
#include "controls/progresscyl.h"
#include "digest/digestqueue.h"
#include "storage/cataloguedocument.h"
#include "ui/longoperation.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>


using namespace Qt::StringLiterals;

namespace {

const QString CatalogueSaveFilter = u"MD5 效验值文件(*.dat)|*.dat|所有文件(*.*)|*.*"_s;
const QString CatalogueOpenFilter = u"MD5 效验值文件 (*.dat)|*.dat|全部文件 (*.*)|*.*"_s;
const QString CsvFilter = u"CSV 文件 (*.csv)|*.csv|全部文件 (*.*)|*.*"_s;

// The second line of a load error: which file, and in plain words what is wrong with it.
QString loadFailureCause(const QString &fileName, const Error &error)
{
    const QString file = u"\""_s + QDir::toNativeSeparators(fileName) + u"\" "_s;
    if (QFileInfo(fileName).size() == 0)
        return file + u"是一个空文件."_s;
    if (dynamic_cast<const CompressionError *>(&error))
        return file + u"不是完整的效验值文件 (已损坏、被截断或不是压缩的效验值)."_s;
    if (dynamic_cast<const FormatError *>(&error))
        return file + u"中的效验值文档无法读取 (已损坏或不是效验值文档)."_s;
    return file + u"无法读取."_s;
}

// Our filters are written as description|pattern pairs; Qt wants "description (patterns)".
// "*.*" means every file, as "*" does here.
QString qtFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        patterns.replace(u"*.*"_s, u"*"_s);
        // Qt reads the patterns from the description's last parentheses: a description that
        // shows its own gets Qt's patterns there, any other gets them appended.
        const qsizetype open = description.lastIndexOf(u'(');
        if (description.endsWith(u')') && open >= 0)
            filters << description.left(open + 1) + patterns + u')';
        else
            filters << description + u" ("_s + patterns + u')';
    }
    return filters.join(u";;"_s);
}

} // namespace

FileDialogRequest SumvaneForm::catalogueDialog(const QString &title, const QString &filter) const
{
    FileDialogRequest request{title, qtFilter(filter), {}, {}, {}};
    if (!fileName().isEmpty()) {
        request.directory = QFileInfo(fileName()).absolutePath();
        request.fileName = fileName();
    }
    return request;
}

// ---- Saving

void SumvaneForm::saveMdBtClick()
{
    saveCatalogue();
}

void SumvaneForm::saveCatalogue()
{
    const FileDialogAnswer answer = m_prompts.saveFileName(catalogueDialog(u"保存效验值"_s, CatalogueSaveFilter));
    if (!answer.accepted())
        return;
    QString fileName = answer.fileName;
    if (answer.filterIndex == 0 && QFileInfo(fileName).suffix().isEmpty())
        fileName += fileName.endsWith(u'.') ? u"dat"_s : u".dat"_s;
    // Another program (another window, sumvane-cli) may have saved there since.
    if (m_document->changedOnDisk(fileName)
        && m_prompts.confirm(u"效验值文件在加载或保存后已被其他程序修改, 是否仍然替换它?"_s) != Prompts::Answer::Yes)
        return;

    // Nothing to write without folders: the previous file is kept as the backup, quietly.
    const bool writing = catalogue().hasFolders();
    QString done;
    QString backupProblem;
    {
        LongOperation operation(*this, writing ? u"保存效验值，请等待"_s : QString());
        ProgressReport progress = operation.progress();
        progress.written = [this](qint64 bytes) { Look::setHint(m_progressBar, u"已写入 %1"_s.arg(formatSize(bytes))); };
        try {
            const SavedCatalogue saved = m_document->save(fileName, progress);
            if (writing)
                done = u"效验值已保存"_s + formatSize(saved.totals.size) + u" 在 "_s
                       + QString::number(saved.totals.records) + u" 文件"_s;
            if (saved.backup.kind == BackupOutcome::SameName)
                done += u" (文件名即备份名, 未保留备份)"_s;
            else if (saved.backup.kind == BackupOutcome::Failed)
                backupProblem = saved.backup.reason;
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message());
        }
    }
    showQueueProgress(); // the bar's hint is the queue's again
    if (!done.isEmpty())
        showStatus(done, false);
    if (!backupProblem.isEmpty())
        m_prompts.information(u"效验值已保存, 但无法建立新的备份: "_s + backupProblem + u"\n原有的备份文件保持不变."_s);
}

// ---- Loading

void SumvaneForm::loadMdRegBtClick()
{
    // Unsaved changes are kept unless they were saved or the user let them go.
    if (!offerToSave(u"效验值尚未保存，是否保存?"_s))
        return;
    FileDialogRequest request = catalogueDialog(u"加载效验值"_s, CatalogueOpenFilter);
    request.defaultSuffix = u"dat"_s;
    const FileDialogAnswer answer = m_prompts.openFileName(request);
    if (answer.accepted())
        loadCatalogue(answer.fileName);
}

void SumvaneForm::loadCatalogue(const QString &fileName)
{
    m_digestQueue->stop();
    clearCatalogue();
    if (QFileInfo(fileName).isDir()) { // named on the command line, say
        m_prompts.error(u"\""_s + QDir::toNativeSeparators(fileName) + u"\" 是一个文件夹, 不是效验值文件."_s);
        return;
    }
    if (!fileExists(fileName))
        return;

    QString done;
    {
        LongOperation operation(*this, u"读取效验值, 请等待..."_s);
        try {
            const CatalogueTotals totals = m_document->load(fileName, operation.progress());
            done = u"效验值准备, "_s + formatSize(totals.size) + u" in "_s + QString::number(totals.records)
                   + u" files."_s;
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message() + u'\n' + loadFailureCause(fileName, error));
        }
    }
    m_document->setModified(false);
    if (!done.isEmpty())
        showStatus(done, false);
}

// ---- CSV export

void SumvaneForm::exportBtClick()
{
    if (!catalogue().hasFolders()) {
        m_prompts.error(u"无文件进行"_s);
        return;
    }
    FileDialogRequest request{u"导出效验值"_s, qtFilter(CsvFilter), {}, u"Sumvane"_s, u"csv"_s};
    if (!fileName().isEmpty()) // beside the current catalogue
        request.directory = QFileInfo(fileName()).absolutePath();
    const FileDialogAnswer answer = m_prompts.saveFileName(request);
    if (!answer.accepted())
        return;
    if (!fileName().isEmpty() && isSameFile(answer.fileName, fileName())) {
        m_prompts.error(u"无法导出: \""_s + answer.fileName + u"\" 就是当前的效验值文件."_s);
        return;
    }

    QString done;
    {
        LongOperation operation(*this, u"导出 MD5 效验值, 请等候..."_s);
        try {
            const qint64 records = m_document->exportCsv(answer.fileName, operation.progress());
            done = u"MD5 效验值已导出, "_s + QString::number(records) + u" 记录"_s;
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message());
        }
    }
    if (!done.isEmpty())
        showStatus(done, false);
}
