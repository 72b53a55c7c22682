#pragma once

#include "storage/documentwriter.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <exception>
#include <limits>
#include <vector>

#include <zlib.h>

// Compresses what it is given into one zlib stream (level 9, 15-bit window, memory level 8,
// default strategy) and writes the stream into a file, which it creates or truncates.
class DeflatingFileSink : public ByteSink
{
public:
    explicit DeflatingFileSink(const QString &path);
    ~DeflatingFileSink();
    DeflatingFileSink(const DeflatingFileSink &) = delete;
    DeflatingFileSink &operator=(const DeflatingFileSink &) = delete;

    void write(const char *data, qsizetype size) override;
    // Ends the stream and closes the file.
    void finish();

private:
    void deflateInput(int flush);
    void writeOutput();

    QFile m_file;
    std::vector<char> m_output;
    z_stream m_stream{};
};

// The data of the zlib stream a file begins with, inflated as it is read. A stream that ends
// early or breaks reads as ended; throwIfFailed() then tells a broken stream or an unreadable
// file from a short one. Bytes after the stream are ignored.
class InflatingDevice : public QIODevice
{
public:
    explicit InflatingDevice(const QString &path);
    ~InflatingDevice() override;

    bool isSequential() const override { return true; }

    // Lets the following reads deliver at most this many bytes in all; a read beyond them finds
    // the end and marks the limit as reached.
    void limitNextReads(qint64 bytes) { m_allowance = bytes; }
    bool limitReached() const { return m_limitReached; }

    // Inflates the rest of the stream, so that damage behind the point where reading stopped
    // is found too.
    void drain();
    void throwIfFailed() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 inflateInto(char *data, qint64 maxSize);
    void refillInput();
    void fail(std::exception_ptr failure);

    QFile m_file;
    std::vector<char> m_input;
    z_stream m_stream{};
    bool m_inputEnded = false;
    bool m_finished = false;
    bool m_limitReached = false;
    qint64 m_allowance = std::numeric_limits<qint64>::max();
    std::exception_ptr m_failure;
};
