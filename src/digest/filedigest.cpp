#include "digest/filedigest.h"

#include "catalogue/errors.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "digest/md5engine.h"

#include <QDir>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString fileMessage(QStringView action, const QString &path, const QString &reason)
{
    return u"Cannot %1 file \"%2\": %3"_s.arg(action, QDir::toNativeSeparators(readablePath(path)), reason);
}

QString notRegularReason(mode_t mode)
{
    return S_ISDIR(mode) ? qt_error_string(EISDIR) : u"Not a regular file"_s;
}

// Closes its descriptor on every path, also when InputFile's constructor throws.
struct Descriptor
{
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

// A file opened for reading that only a regular file can become: pipes, devices and sockets
// are refused before they are opened, and the open itself cannot block should the path be
// replaced by a pipe in between.
class InputFile
{
public:
    explicit InputFile(const QString &path)
        : m_path(path)
    {
        const QByteArray name = fileSystemName(path);
        struct stat status;
        if (::stat(name.constData(), &status) != 0)
            throw MissingFileError(fileMessage(u"open", m_path, qt_error_string(errno)));
        if (!S_ISREG(status.st_mode))
            throw MissingFileError(fileMessage(u"open", m_path, notRegularReason(status.st_mode)));

        // O_NONBLOCK only keeps the open from waiting; reads of a regular file ignore it.
        m_descriptor.value =
            ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_descriptor.value < 0 || ::fstat(m_descriptor.value, &status) != 0)
            failWithErrno(u"open");
        if (!S_ISREG(status.st_mode))
            fail(u"open", notRegularReason(status.st_mode));
        m_size = status.st_size;
        m_modified = status.st_mtim;
        ::posix_fadvise(m_descriptor.value, 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    // The size when the file was opened.
    qint64 size() const { return m_size; }
    qint64 modifiedSeconds() const { return m_modified.tv_sec; }
    qint64 modifiedNanoseconds() const { return m_modified.tv_nsec; }
    // Whether the file's size or modification time is no longer what it was when it was opened:
    // what was read may mix two versions.
    bool changedSinceOpened() const
    {
        struct stat status;
        if (::fstat(m_descriptor.value, &status) != 0)
            return true;
        return status.st_size != m_size || status.st_mtim.tv_sec != m_modified.tv_sec
               || status.st_mtim.tv_nsec != m_modified.tv_nsec;
    }

    // Fills target with the next length bytes. A file that ends first changed under us: its
    // digest would be wrong, so that fails like an error of the device.
    void readExactly(unsigned char *target, qint64 length) const
    {
        while (length > 0) {
            const ssize_t count = ::read(m_descriptor.value, target, size_t(length));
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                failWithErrno(u"read");
            }
            if (count == 0)
                fail(u"read", u"The file became shorter while it was read"_s);
            target += count;
            length -= count;
        }
    }

private:
    [[noreturn]] void fail(QStringView action, const QString &reason) const
    {
        throw FileError(fileMessage(action, m_path, reason));
    }

    [[noreturn]] void failWithErrno(QStringView action) const
    {
        fail(action, qt_error_string(errno));
    }

    QString m_path;
    Descriptor m_descriptor;
    qint64 m_size = 0;
    timespec m_modified{};
};

QString upperHex(const std::array<unsigned char, 16> &digest)
{
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest.data()), digest.size())
            .toHex()
            .toUpper());
}

} // namespace

QString digestToEnd(int descriptor, const QString &name)
{
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(DigestBlockSize);
    Md5Context context;
    md5Init(context);
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.get(), size_t(DigestBlockSize));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(fileMessage(u"read", name, qt_error_string(errno)));
        }
        if (count == 0)
            break;
        md5UpdateBuffer(context, buffer.get(), size_t(count));
    }
    return upperHex(md5Final(context));
}

QString digestFile(const QString &path, const std::atomic<bool> &stopRequested, DigestedFile *read)
{
    return digestFile(path, stopRequested, {}, read);
}

namespace {

// One reading of the whole file; empty when stopped.
QString digestOnce(const InputFile &file, unsigned char *buffer, const std::atomic<bool> &stopRequested,
                   const DigestBlockObserver &afterBlock)
{
    Md5Context context;
    md5Init(context);

    const qint64 fullBlocks = file.size() / DigestBlockSize;
    const qint64 rest = file.size() % DigestBlockSize;
    for (qint64 block = 0; block < fullBlocks; ++block) {
        file.readExactly(buffer, DigestBlockSize);
        md5UpdateBuffer(context, buffer, DigestBlockSize);
        if (afterBlock)
            afterBlock(block);
        if (stopRequested)
            break;
    }
    if (!stopRequested && rest > 0) {
        file.readExactly(buffer, rest);
        md5UpdateBuffer(context, buffer, size_t(rest));
    }
    if (stopRequested)
        return {};
    return upperHex(md5Final(context));
}

constexpr int Readings = 3; // a file that changes while it is read is read again, this often

} // namespace

QString digestFile(const QString &path, const std::atomic<bool> &stopRequested,
                   const DigestBlockObserver &afterBlock, DigestedFile *read)
{
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(DigestBlockSize);
    for (int reading = 1;; ++reading) {
        const InputFile file(path);
        const QString digest = digestOnce(file, buffer.get(), stopRequested, afterBlock);
        if (digest.isEmpty() || !file.changedSinceOpened()) {
            if (read)
                *read = {file.size(), file.modifiedSeconds(), exactTimeOf(file.modifiedSeconds(), file.modifiedNanoseconds())};
            return digest;
        }
        if (reading == Readings)
            throw FileError(fileMessage(u"read", path, u"The file kept changing while it was read"_s));
    }
}
