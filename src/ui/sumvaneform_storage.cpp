// Saving and loading the catalogue, and the CSV export.

#include "ui/cataloguetarget.h"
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

QString catalogueSaveFilter()
{
    return SumvaneForm::tr("MD5 效验值文件(*.dat)|*.dat|所有文件(*.*)|*.*");
}

QString csvFilter()
{
    return SumvaneForm::tr("CSV 文件 (*.csv)|*.csv|全部文件 (*.*)|*.*");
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

QString SumvaneForm::catalogueOpenFilter()
{
    return tr("MD5 效验值文件 (*.dat)|*.dat|全部文件 (*.*)|*.*");
}

QString SumvaneForm::loadFailureCause(const QString &fileName, const Error &error)
{
    const QString file = QDir::toNativeSeparators(fileName);
    if (QFileInfo(fileName).size() == 0)
        return SumvaneForm::tr("\"%1\" 是一个空文件.").arg(file);
    if (dynamic_cast<const CompressionError *>(&error))
        return SumvaneForm::tr("\"%1\" 不是完整的效验值文件 (已损坏、被截断或不是压缩的效验值).").arg(file);
    if (dynamic_cast<const FormatError *>(&error))
        return SumvaneForm::tr("\"%1\" 中的效验值文档无法读取 (已损坏或不是效验值文档).").arg(file);
    return SumvaneForm::tr("\"%1\" 无法读取.").arg(file);
}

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
    const FileDialogAnswer answer = m_prompts.saveFileName(catalogueDialog(tr("保存效验值"), catalogueSaveFilter()));
    if (!answer.accepted())
        return;
    QString fileName = answer.fileName;
    if (answer.filterIndex == 0 && QFileInfo(fileName).suffix().isEmpty())
        fileName += fileName.endsWith(u'.') ? u"dat"_s : u".dat"_s;
    // Held from here on, so that no other program writes there between the question and the save.
    if (const QString inUse = holdCatalogueFile(fileName); !inUse.isEmpty()) {
        m_prompts.error(tr("效验值未保存.") + u'\n' + inUse);
        return;
    }
    // Another program (another window, sumvane-cli) may have saved there since: keeping its
    // file is the answer a hasty Enter gives.
    if (document().changedOnDisk(fileName)
        && m_prompts.confirm(tr("效验值文件在加载或保存后已被其他程序修改, 是否仍然替换它?"), Prompts::Answer::No)
            != Prompts::Answer::Yes)
        return;

    // Nothing to write without folders: the previous file is kept as the backup, quietly.
    const bool writing = catalogue().hasFolders();
    QString done;
    QString backupProblem;
    {
        LongOperation operation(*this, writing ? tr("保存效验值，请等待") : QString());
        ProgressReport progress = operation.progress();
        progress.written = [this](qint64 bytes) { Look::setHint(m_progressBar, tr("已写入 %1").arg(formatSize(bytes))); };
        try {
            const SavedCatalogue saved = document().save(fileName, progress);
            if (writing)
                done = tr("效验值已保存%1 在 %n 文件", nullptr, int(qMin<qint64>(saved.totals.records, INT_MAX)))
                           .arg(formatSize(saved.totals.size));
            if (saved.backup.kind == BackupOutcome::SameName)
                done += tr(" (文件名即备份名, 未保留备份)");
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
        m_prompts.information(tr("效验值已保存, 但无法建立新的备份: %1\n原有的备份文件保持不变.").arg(backupProblem));
}

// ---- Loading

void SumvaneForm::loadMdRegBtClick()
{
    // Unsaved changes are kept unless they were saved or the user let them go.
    if (!offerToSave(tr("效验值尚未保存，是否保存?")))
        return;
    FileDialogRequest request = catalogueDialog(tr("加载效验值"), catalogueOpenFilter());
    request.defaultSuffix = u"dat"_s;
    const FileDialogAnswer answer = m_prompts.openFileName(request);
    if (answer.accepted())
        loadCatalogue(answer.fileName);
}

QString SumvaneForm::holdCatalogueFile(const QString &fileName)
{
    try {
        document().holdFile(fileName);
        return {};
    } catch (const FileError &error) {
        return tr("文件 \"%1\" 正被其他程序使用, 在它结束之前不能保存到此文件.\n%2")
            .arg(QDir::toNativeSeparators(fileName), error.message());
    }
}

void SumvaneForm::loadCatalogue(const QString &fileName)
{
    digestQueue().stop();
    clearCatalogue();
    if (QFileInfo(fileName).isDir()) { // named on the command line, say
        m_prompts.error(tr("\"%1\" 是一个文件夹, 不是效验值文件.").arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    if (!fileExists(fileName))
        return;

    // A file that a running sumvane-cli command holds is still shown; saving waits for it.
    document().releaseFile();
    const QString inUse = holdCatalogueFile(fileName);
    QString done;
    bool stopped = false;
    {
        LongOperation operation(*this, tr("读取效验值, 请等待..."), LongOperation::Stop::ByEscape);
        try {
            const CatalogueTotals totals = document().load(fileName, operation.progress());
            done = tr("效验值准备, %1 in %n files.", nullptr, int(qMin<qint64>(totals.records, INT_MAX)))
                       .arg(formatSize(totals.size));
        } catch (const WorkStopped &) {
            stopped = true; // what was read is dropped: the catalogue stays empty
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message() + u'\n' + loadFailureCause(fileName, error));
        }
    }
    document().setModified(false);
    if (stopped)
        showStatus(tr("已停止读取效验值, 效验值为空."), true);
    if (!done.isEmpty()) {
        showStatus(done, false);
        if (!inUse.isEmpty())
            m_prompts.information(inUse);
    }
}

// ---- CSV export

void SumvaneForm::exportBtClick()
{
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件进行"));
        return;
    }
    FileDialogRequest request{tr("导出效验值"), qtFilter(csvFilter()), {}, u"Sumvane"_s, u"csv"_s};
    if (!fileName().isEmpty()) // beside the current catalogue
        request.directory = QFileInfo(fileName()).absolutePath();
    const FileDialogAnswer answer = m_prompts.saveFileName(request);
    if (!answer.accepted())
        return;
    if (refusedAsCatalogueFile(m_workspace, m_prompts, answer.fileName))
        return;

    QString done;
    {
        LongOperation operation(*this, tr("导出 MD5 效验值, 请等候..."));
        try {
            const qint64 records = document().exportCsv(answer.fileName, operation.progress());
            done = tr("MD5 效验值已导出, %n 记录", nullptr, int(qMin<qint64>(records, INT_MAX)));
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message());
        }
    }
    if (!done.isEmpty())
        showStatus(done, false);
}
