#include "storage/replacementfile.h"

#include "catalogue/errors.h"
#include "catalogue/support.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The mode the new file gets: that of the file it replaces, or for a new one what a newly
// created file gets (everything the umask lets through of read and write).
mode_t replacementMode(const QString &fileName)
{
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a replacement takes the place of: the target of a symbolic link (so the link stays
// one), or the name itself.
QString fileToReplace(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    return info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath();
}

} // namespace

bool syncToDisk(const QString &path, bool folder)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

ReplacementFile::ReplacementFile(const QString &fileName)
    : m_fileName(fileName)
    , m_target(fileToReplace(fileName))
    , m_folder(QFileInfo(m_target).absolutePath())
    , m_temporary(m_folder + u'/' + saveLeftoverPattern(QFileInfo(m_target).fileName()))
{
    struct stat status;
    if (::stat(QFile::encodeName(m_target).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        fail(u"it is not a regular file"_s);
    if (!m_temporary.open())
        throw FileError(u"Cannot create a file in \"%1\": %2"_s.arg(m_folder, m_temporary.errorString()));
    m_temporary.close();
}

void ReplacementFile::fail(const QString &reason) const
{
    throw FileError(u"Cannot write file \"%1\": %2"_s.arg(m_fileName, reason));
}

void ReplacementFile::finish()
{
    // The temporary file was made private; the file it replaces is not.
    if (::chmod(QFile::encodeName(temporaryName()).constData(), replacementMode(m_target)) != 0)
        fail(qt_error_string(errno));
    if (!syncToDisk(temporaryName(), false))
        fail(qt_error_string(errno));
}

void ReplacementFile::commit()
{
    if (::rename(QFile::encodeName(temporaryName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(qt_error_string(errno));
    m_temporary.setAutoRemove(false); // it has become the target
    syncToDisk(m_folder, true); // the new name reaches the disk; the file is in place either way
}

void writeFileReplacing(const QString &path, const QByteArray &bytes)
{
    ReplacementFile replacement(path);
    QFile file(replacement.temporaryName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(u"Cannot write file \"%1\": %2"_s.arg(path, file.errorString()));
    writeAll(file, bytes.constData(), bytes.size());
    if (!file.flush())
        throw FileError(u"Cannot write file \"%1\": %2"_s.arg(path, file.errorString()));
    file.close();
    replacement.finish();
    replacement.commit();
}
