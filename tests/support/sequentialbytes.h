#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

// Bytes behind a device that can only be read once, front to back, as a pipe is: the catalogue
// reader takes such a device to its general parser at once. Opened unbuffered, reads counts
// every read the reader makes.
class SequentialBytes : public QIODevice
{
public:
    explicit SequentialBytes(const QByteArray &bytes, QIODevice::OpenMode extraMode = {})
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly | extraMode);
    }
    bool isSequential() const override { return true; }

    qint64 reads = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        ++reads;
        const qint64 size = std::min(maxSize, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(size));
        m_read += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};
