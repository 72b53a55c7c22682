// Saving and loading the catalogue, and the CSV export.

#include "sumvaneform.h"

#include "cataloguefile.h"
#include "cataloguesave.h"
#include "csvexport.h"
#include "errors.h"
#include "progresscyl.h"
#include "prompts.h"
#include "support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>


using namespace Qt::StringLiterals;

namespace {

const QString CatalogueSaveFilter = u"MD5 效验值文件(*.dat)|*.dat|所有文件(*.*)|*.*"_s;
const QString CatalogueOpenFilter = u"MD5 效验值文件 (*.dat)|*.dat|全部文件 (*.*)|*.*"_s;
const QString CsvFilter = u"CSV 文件 (*.csv)|*.csv|全部文件 (*.*)|*.*"_s;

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
        const bool named = description.endsWith(u'(' + patterns + u')');
        filters << (named ? description : description + u" ("_s + patterns + u')');
    }
    return filters.join(u";;"_s);
}

} // namespace

FileDialogRequest SumvaneForm::catalogueDialog(const QString &title, const QString &filter) const
{
    FileDialogRequest request{title, qtFilter(filter), {}, {}, {}};
    if (!m_fileName.isEmpty()) {
        request.directory = QFileInfo(m_fileName).absolutePath();
        request.fileName = m_fileName;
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
        fileName += u".dat"_s;
    m_fileName = fileName;

    m_saveMdBt->setEnabled(false);
    setCommandsEnabled(false);
    if (!m_catalogue.hasFolders()) {
        moveToBackup(fileName); // nothing to write: the previous file is kept as the backup
        setCommandsEnabled(true);
        return;
    }

    m_busy = true;
    showStatus(u"保存效验值，请等待"_s, true);
    QCoreApplication::processEvents();
    CatalogueTotals totals;
    try {
        saveCatalogueFile(m_catalogue, fileName, totals, progressReport());
        m_progressBar->setPosition(0);
        showStatus(u"效验值已保存"_s + formatSize(totals.size) + u" 在 "_s + QString::number(totals.records)
                       + u" 文件"_s,
                   false);
    } catch (const Error &error) {
        m_progressBar->setPosition(0);
        cleTimerTimer();
        m_saveMdBt->setEnabled(true); // nothing was saved
        m_prompts.error(error.message());
    }
    m_busy = false;
    setCommandsEnabled(true);
}

// ---- Loading

void SumvaneForm::loadMdRegBtClick()
{
    if (m_saveMdBt->isEnabled()) {
        switch (m_prompts.confirmOrCancel(u"效验值尚未保存，是否保存?"_s)) {
        case Prompts::Answer::Cancel:
            return;
        case Prompts::Answer::Yes:
            m_saveMdBt->click(); // then on, whatever the save did
            break;
        case Prompts::Answer::No:
            break;
        }
    }
    FileDialogRequest request = catalogueDialog(u"加载效验值"_s, CatalogueOpenFilter);
    request.defaultSuffix = u"dat"_s;
    const FileDialogAnswer answer = m_prompts.openFileName(request);
    if (answer.accepted())
        loadCatalogue(answer.fileName);
}

void SumvaneForm::loadCatalogue(const QString &fileName)
{
    stopWorker();
    m_queue->clear();
    clearCatalogue();
    if (!fileExists(fileName))
        return;

    m_busy = true;
    showStatus(u"读取效验值, 请等待..."_s, true);
    setCommandsEnabled(false);
    QCoreApplication::processEvents();

    // Read aside and taken over only when complete: a damaged file never leaves half a
    // catalogue that could be saved over a good one.
    Catalogue loaded;
    CatalogueTotals totals;
    try {
        readCatalogueFile(fileName, loaded, totals, progressReport());
        m_catalogue.takeFrom(loaded);
        m_fileName = fileName;
        showStatus(u"效验值准备, "_s + formatSize(totals.size) + u" in "_s + QString::number(totals.records)
                       + u" files."_s,
                   false);
    } catch (const Error &error) {
        m_fileName.clear(); // the catalogue on screen is not that of any file
        cleTimerTimer();
        m_prompts.error(error.message());
    }
    m_progressBar->setPosition(0);
    m_saveMdBt->setEnabled(false);
    setCommandsEnabled(true);
    m_busy = false;
}

// ---- CSV export

void SumvaneForm::exportBtClick()
{
    if (!m_catalogue.hasFolders()) {
        m_prompts.error(u"无文件进行"_s);
        return;
    }
    const FileDialogAnswer answer =
        m_prompts.saveFileName({u"导出效验值"_s, qtFilter(CsvFilter), {}, u"Sumvane"_s, u"csv"_s});
    if (!answer.accepted())
        return;

    m_busy = true;
    showStatus(u"导出 MD5 效验值, 请等候..."_s, true);
    setCommandsEnabled(false);
    QCoreApplication::processEvents();
    const ProgressReport progress = progressReport();
    progress.setTotal(m_catalogue.folderCount());
    QString done;
    try {
        const qint64 records = exportCsv(m_catalogue, answer.fileName, progress.step);
        done = u"MD5 效验值已导出, "_s + QString::number(records) + u" 记录"_s;
    } catch (const Error &error) {
        cleTimerTimer();
        m_prompts.error(error.message());
    }
    setCommandsEnabled(true);
    m_busy = false;
    m_progressBar->setPosition(0);
    if (!done.isEmpty())
        showStatus(done, false);
}
