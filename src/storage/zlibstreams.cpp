/*
 * Compresses bytes into a zlib stream written to a file, and inflates a zlib stream read from a
 * device. DeflatingFileSink takes data through write() and lets deflate fill a 1 MiB buffer, which
 * it writes to the file each time the buffer fills. finish() must come last: it ends the stream
 * and writes what remains. Inflater pulls compressed input from its device in chunks as read()
 * needs it. It records a failure as an exception instead of throwing, so a reader sees only an
 * early end; InflatingDevice passes QIODevice reads straight to it.
 */
#include "storage/zlibstreams.h"

#include "catalogue/errors.h"
#include "catalogue/support.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

// On Windows, fileMessage(u"read", "data/a.cat", "Access denied") gives: Cannot read file
// "data\a.cat": Access denied.
QString fileMessage(QStringView action, const QString &name, const QString &reason)
{
    return u"Cannot %1 file \"%2\": %3"_s.arg(action, QDir::toNativeSeparators(name), reason);
}

QString fileMessage(QStringView action, const QFile &file)
{
    return fileMessage(action, file.fileName(), file.errorString());
}

namespace {

constexpr qsizetype OutputBufferSize = 1024 * 1024;
constexpr qsizetype InputBufferSize = 256 * 1024;
constexpr qsizetype DrainBlockSize = 64 * 1024;


CompressionError zlibError(int code)
{
    return CompressionError(QString::fromLatin1(zError(code)));
}

} // namespace

DeflatingFileSink::DeflatingFileSink(const QString &path, std::function<void(qint64 bytes)> written)
    : m_file(path)
    , m_output(size_t(OutputBufferSize))
    , m_written(std::move(written))
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw FileError(fileMessage(u"create", m_file));
    // windowBits 15 asks for the zlib format, a header and an Adler-32 trailer, not gzip or raw
    // deflate.
    const int code =
        deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK)
        throw zlibError(code);
    m_stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
    m_stream.avail_out = uInt(m_output.size());
}

DeflatingFileSink::~DeflatingFileSink()
{
    deflateEnd(&m_stream);
}

void DeflatingFileSink::write(const char *data, qsizetype size)
{
    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream.avail_in = uInt(size);
    deflateInput(Z_NO_FLUSH);
}

void DeflatingFileSink::finish()
{
    deflateInput(Z_FINISH);
    writeOutput();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw FileError(fileMessage(u"write", m_file));
}

// Runs deflate until it has taken all input (and, when finishing, written the stream's end),
// writing the output buffer whenever it fills.
void DeflatingFileSink::deflateInput(int flush)
{
    for (;;) {
        const int code = deflate(&m_stream, flush);
        if (code == Z_STREAM_ERROR)
            throw zlibError(code);
        // A full buffer means deflate may have more to give, so the buffer is written and the loop
        // goes on whatever the input state. Only a pass that left room in the buffer can end the
        // loop.
        if (m_stream.avail_out == 0)
            writeOutput();
        else if (flush == Z_FINISH ? code == Z_STREAM_END : m_stream.avail_in == 0)
            return;
    }
}

void DeflatingFileSink::writeOutput()
{
    // With the 1 MiB buffer and 200 bytes of room left, 1048376 bytes are written.
    const qint64 produced = qint64(m_output.size()) - m_stream.avail_out;
    writeAll(m_file, m_output.data(), produced);
    m_bytesWritten += produced;
    if (m_written)
        m_written(m_bytesWritten);
    m_stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
    m_stream.avail_out = uInt(m_output.size());
}

// A seekable source never gets a buffer larger than itself: a 10-byte file gives 10 bytes, an
// empty one 1, and anything past 256 KiB gives 256 KiB.
Inflater::Inflater(QIODevice &source, const QString &name)
    : m_source(source)
    , m_name(name)
    , m_inputSize(source.isSequential() ? InputBufferSize
                                        : std::clamp<qint64>(source.size(), 1, InputBufferSize))
    , m_input(std::make_unique_for_overwrite<char[]>(size_t(m_inputSize)))
{
    const int code = inflateInit2(&m_stream, 15);
    if (code != Z_OK)
        throw zlibError(code);
}

Inflater::~Inflater()
{
    inflateEnd(&m_stream);
}

void Inflater::drain()
{
    const auto discarded = std::make_unique_for_overwrite<char[]>(DrainBlockSize);
    // fail() sets m_finished too, so this loop ends on damage or a read error as well as at the
    // stream's end.
    while (!m_finished)
        read(discarded.get(), DrainBlockSize);
}

void Inflater::throwIfFailed() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void Inflater::throwUnlessWhole() const
{
    throwIfFailed();
    // What inflate answers when its input ends before the stream does.
    if (m_cutShort)
        throw zlibError(Z_BUF_ERROR);
}

// Fills the buffer unless the stream ends first: the XML reader takes a short read at the
// start of a document for its end.
qint64 Inflater::read(char *data, qint64 maxSize)
{
    qint64 produced = 0;
    while (produced < maxSize && !m_finished) {
        if (m_stream.avail_in == 0 && !m_inputEnded) {
            refillInput();
            if (m_finished)
                break;
        }
        // avail_out is a uInt, so a request over 4 GiB is served in several passes of this loop.
        const qint64 room = std::min<qint64>(maxSize - produced, std::numeric_limits<uInt>::max());
        m_stream.next_out = reinterpret_cast<Bytef *>(data + produced);
        m_stream.avail_out = uInt(room);
        const int code = inflate(&m_stream, Z_NO_FLUSH);
        produced += room - m_stream.avail_out;
        if (code == Z_STREAM_END)
            m_finished = true;
        else if (code != Z_OK && code != Z_BUF_ERROR)
            fail(std::make_exception_ptr(zlibError(code)));
        else if (m_stream.avail_in == 0 && m_inputEnded)
            m_finished = m_cutShort = true;
    }
    return produced;
}

void Inflater::refillInput()
{
    const qint64 count = m_source.read(m_input.get(), m_inputSize);
    if (count < 0) {
        fail(std::make_exception_ptr(FileError(fileMessage(u"read", m_name, m_source.errorString()))));
        return;
    }
    m_inputEnded = count == 0;
    m_stream.next_in = reinterpret_cast<Bytef *>(m_input.get());
    m_stream.avail_in = uInt(count);
}

void Inflater::fail(std::exception_ptr failure)
{
    m_failure = std::move(failure);
    m_finished = true;
    m_inputEnded = true;
}

InflatingDevice::InflatingDevice(Inflater &inflater)
    : m_inflater(inflater)
{
    // Unbuffered, so each read goes straight to readData with the caller's size and QIODevice
    // keeps no inflated bytes of its own.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 InflatingDevice::readData(char *data, qint64 maxSize)
{
    return m_inflater.read(data, maxSize);
}
