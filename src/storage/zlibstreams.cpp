#include "storage/zlibstreams.h"

#include "catalogue/errors.h"
#include "catalogue/support.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype OutputBufferSize = 1024 * 1024;
constexpr qsizetype InputBufferSize = 256 * 1024;

QString fileMessage(QStringView action, const QFile &file)
{
    return u"Cannot %1 file \"%2\": %3"_s.arg(action, QDir::toNativeSeparators(file.fileName()),
                                              file.errorString());
}

CompressionError zlibError(int code)
{
    return CompressionError(QString::fromLatin1(zError(code)));
}

} // namespace

DeflatingFileSink::DeflatingFileSink(const QString &path)
    : m_file(path)
    , m_output(size_t(OutputBufferSize))
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw FileError(fileMessage(u"create", m_file));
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
        if (m_stream.avail_out == 0)
            writeOutput();
        else if (flush == Z_FINISH ? code == Z_STREAM_END : m_stream.avail_in == 0)
            return;
    }
}

void DeflatingFileSink::writeOutput()
{
    const qint64 produced = qint64(m_output.size()) - m_stream.avail_out;
    writeAll(m_file, m_output.data(), produced);
    m_stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
    m_stream.avail_out = uInt(m_output.size());
}

InflatingDevice::InflatingDevice(const QString &path)
    : m_file(path)
    , m_input(size_t(InputBufferSize))
{
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(fileMessage(u"open", m_file));
    const int code = inflateInit2(&m_stream, 15);
    if (code != Z_OK)
        throw zlibError(code);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

InflatingDevice::~InflatingDevice()
{
    inflateEnd(&m_stream);
}

void InflatingDevice::drain()
{
    m_allowance = std::numeric_limits<qint64>::max();
    std::vector<char> discarded(static_cast<size_t>(OutputBufferSize));
    while (!m_finished)
        inflateInto(discarded.data(), qint64(discarded.size()));
}

void InflatingDevice::throwIfFailed() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

qint64 InflatingDevice::readData(char *data, qint64 maxSize)
{
    if (m_allowance <= 0) {
        m_limitReached = !m_finished;
        return 0;
    }
    const qint64 produced = inflateInto(data, std::min(maxSize, m_allowance));
    m_allowance -= produced;
    return produced;
}

// Fills the buffer unless the stream ends first: the XML reader takes a short read at the
// start of a document for its end.
qint64 InflatingDevice::inflateInto(char *data, qint64 maxSize)
{
    qint64 produced = 0;
    while (produced < maxSize && !m_finished) {
        if (m_stream.avail_in == 0 && !m_inputEnded) {
            refillInput();
            if (m_finished)
                break;
        }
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
            m_finished = true; // the file ends inside the stream
    }
    return produced;
}

void InflatingDevice::refillInput()
{
    const qint64 count = m_file.read(m_input.data(), qint64(m_input.size()));
    if (count < 0) {
        fail(std::make_exception_ptr(FileError(fileMessage(u"read", m_file))));
        return;
    }
    m_inputEnded = count == 0;
    m_stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
    m_stream.avail_in = uInt(count);
}

void InflatingDevice::fail(std::exception_ptr failure)
{
    m_failure = std::move(failure);
    m_finished = true;
    m_inputEnded = true;
}
