#include "storage/cataloguedocument.h"

#include "catalogue/errors.h"
#include "catalogue/support.h"
#include "storage/csvexport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

CatalogueDocument::CatalogueDocument(QObject *parent) : QObject(parent)
{
    m_catalogue.addObserver(this);
}

CatalogueDocument::~CatalogueDocument()
{
    m_catalogue.removeObserver(this);
}

void CatalogueDocument::markChanged(MarkedAnyway)
{
    setModified(true);
}

void CatalogueDocument::changed()
{
    if (m_unmarked == 0)
        setModified(true);
}

void CatalogueDocument::recordChanged(FileDat *, RecordChange change)
{
    if (change == RecordChange::Stored)
        changed();
}

void CatalogueDocument::setModified(bool modified)
{
    if (modified && m_saving)
        m_changedWhileSaving = true;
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
        releaseFile(); // the catalogue is that of no file
        throw;
    }
    m_catalogue.takeFrom(loaded);
    m_fileName = fileName;
    m_stamp = stampOf(fileName);
    return totals;
}

SavedCatalogue CatalogueDocument::save(const QString &fileName, const ProgressReport &progress)
{
    m_fileName = fileName;
    SavedCatalogue saved;
    // A change made while the file is written (a digest that arrives) may have missed it: the
    // catalogue then stays modified.
    m_saving = true;
    m_changedWhileSaving = false;
    try {
        holdFile(fileName);
        if (m_catalogue.hasFolders())
            saved.backup = saveCatalogueFile(m_catalogue, fileName, saved.totals, progress);
        else
            moveToBackup(fileName);
    } catch (const Error &) {
        m_saving = false;
        setModified(true); // nothing was saved
        throw;
    }
    m_saving = false;
    m_stamp = stampOf(fileName);
    setModified(m_changedWhileSaving);
    return saved;
}

namespace {
// A lock file that names no owner was left by a process killed while it was writing it: a live
// one writes its owner at once. Older than this, it holds nothing.
constexpr qint64 OwnerlessLockMs = 1000;

bool ownerlessLockIsLeft(const QString &lockFile)
{
    const QDateTime written = QFileInfo(lockFile).lastModified();
    return written.isValid() && written.msecsTo(QDateTime::currentDateTime()) >= OwnerlessLockMs;
}
} // namespace

QString CatalogueDocument::canonicalName(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QString real = file.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : real;
}

QString CatalogueDocument::lockName(const QString &fileName)
{
    const QFileInfo target(canonicalName(fileName));
    return target.absolutePath() + u'/' + catalogueLockName(target.fileName());
}

void CatalogueDocument::releaseFile()
{
    m_lock.reset();
    m_lockedFile.clear();
}

bool CatalogueDocument::holdsFile(const QString &fileName) const
{
    return m_lock && m_lockedFile == lockName(fileName);
}

void CatalogueDocument::holdFile(const QString &fileName)
{
    if (holdsFile(fileName))
        return;
    auto lock = std::make_unique<QLockFile>(lockName(fileName));
    lock->setStaleLockTime(0); // only a lock whose process is gone is stale, however old
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return; // no lock can be made there; reading and writing will tell what is wrong
        qint64 pid = 0;
        QString host;
        QString application;
        if (!lock->getLockInfo(&pid, &host, &application) && ownerlessLockIsLeft(lockName(fileName))
            && lock->removeStaleLockFile() && lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_lockedFile = lockName(fileName);
            return;
        }
        throw FileError(u"The catalogue \"%1\" is in use by another program (%2, process %3)"_s.arg(
            fileName, application.isEmpty() ? u"?"_s : application, QString::number(pid)));
    }
    m_lock = std::move(lock);
    m_lockedFile = lockName(fileName);
}

std::optional<CatalogueDocument::FileStamp> CatalogueDocument::stampOf(const QString &fileName)
{
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                     quint64(status.st_dev), quint64(status.st_ino)};
}

bool CatalogueDocument::changedOnDisk(const QString &fileName) const
{
    // The same file by any name: the window may have opened it by a relative one.
    if (!m_stamp || m_fileName.isEmpty() || canonicalName(fileName) != canonicalName(m_fileName))
        return false;
    return stampOf(fileName) != m_stamp;
}

qint64 CatalogueDocument::exportCsv(const QString &path, const ProgressReport &progress) const
{
    progress.setTotal(m_catalogue.folderCount());
    return ::exportCsv(m_catalogue, path, progress.step);
}

qint64 CatalogueDocument::exportCsv(QFile &file, const ProgressReport &progress) const
{
    progress.setTotal(m_catalogue.folderCount());
    return ::exportCsv(m_catalogue, file, progress.step);
}
