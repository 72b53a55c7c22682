#pragma once

// Header-only, for tests that link no test support library.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// Gives a file other bytes of the same length and then its modification time back to the
// nanosecond, as damage in place leaves it: size and date as they were, the content not.
inline bool damageKeepingSizeAndTime(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    bytes[0] = char(bytes[0] ^ 0x10);
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

// Sets a file's modification time to the second given (since 1970) and the nanoseconds given.
inline bool setExactModificationTime(const QString &path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
