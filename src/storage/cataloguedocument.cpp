#include "storage/cataloguedocument.h"

#include "catalogue/errors.h"
#include "storage/cataloguesave.h"
#include "storage/csvexport.h"

CatalogueDocument::CatalogueDocument(QObject *parent) : QObject(parent) {}

void CatalogueDocument::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

CatalogueTotals CatalogueDocument::load(const QString &fileName, const ProgressReport &progress)
{
    m_catalogue.clearCatalogue();
    setModified(false);
    Catalogue loaded;
    CatalogueTotals totals;
    try {
        readCatalogueFile(fileName, loaded, totals, progress);
    } catch (const Error &) {
        m_fileName.clear();
        throw;
    }
    m_catalogue.takeFrom(loaded);
    m_fileName = fileName;
    return totals;
}

CatalogueTotals CatalogueDocument::save(const QString &fileName, const ProgressReport &progress)
{
    m_fileName = fileName;
    CatalogueTotals totals;
    try {
        if (m_catalogue.hasFolders())
            saveCatalogueFile(m_catalogue, fileName, totals, progress);
        else
            moveToBackup(fileName);
    } catch (const Error &) {
        setModified(true); // nothing was saved
        throw;
    }
    setModified(false);
    return totals;
}

qint64 CatalogueDocument::exportCsv(const QString &path, const ProgressReport &progress) const
{
    progress.setTotal(m_catalogue.folderCount());
    return ::exportCsv(m_catalogue, path, progress.step);
}
