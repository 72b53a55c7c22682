#pragma once

#include "storage/documentwriter.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <zlib.h>

// "Cannot <action> file "<name>": <reason>", the name in the system's form.
QString fileMessage(QStringView action, const QString &name, const QString &reason);
QString fileMessage(QStringView action, const QFile &file);

// Compresses what it is given into one zlib stream (level 9, 15-bit window, memory level 8,
// default strategy) and writes the stream into a file, which it creates or truncates.
class DeflatingFileSink : public ByteSink
{
public:
    // written, when given, hears the bytes of the file written so far.
    explicit DeflatingFileSink(const QString &path, std::function<void(qint64 bytes)> written = {});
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
    std::function<void(qint64)> m_written;
    qint64 m_bytesWritten = 0;
};

// The data of the zlib stream a device begins with, inflated as it is read. A stream that ends
// early or breaks reads as ended; throwIfFailed() then tells a broken stream or an unreadable
// device from a short one, and throwUnlessWhole() a short one too. Bytes after the stream are
// ignored.
class Inflater
{
public:
    // name is the file's name in messages.
    Inflater(QIODevice &source, const QString &name);
    ~Inflater();
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // Fills the buffer unless the stream ends first; 0 at its end.
    qint64 read(char *data, qint64 maxSize);
    bool atEnd() const { return m_finished; }
    // Inflates the rest of the stream, so that damage behind the point where reading stopped
    // is found too.
    void drain();
    bool failed() const { return bool(m_failure); }
    void throwIfFailed() const;
    // Whether the stream was read to its end, its checksum found right: a file cut short inside
    // the stream, if only in its checksum, is no catalogue, even when its document is complete.
    bool endedWhole() const { return m_finished && !m_failure && !m_cutShort; }
    // Throws what failed, or zlib's error for a stream cut short.
    void throwUnlessWhole() const;

private:
    void refillInput();
    void fail(std::exception_ptr failure);

    QIODevice &m_source;
    QString m_name;
    qint64 m_inputSize; // no larger than the file
    std::unique_ptr<char[]> m_input;
    z_stream m_stream{};
    bool m_inputEnded = false;
    bool m_finished = false;
    bool m_cutShort = false; // the file ended inside the stream
    std::exception_ptr m_failure;
};

// An inflater as a sequential device, for a parser that reads devices.
class InflatingDevice : public QIODevice
{
public:
    explicit InflatingDevice(Inflater &inflater);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Inflater &m_inflater;
};
