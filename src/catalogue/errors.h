#pragma once

#include <QString>

#include <stdexcept>

// Base of the errors the core throws; the message is the text shown to the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

// A file that cannot be opened, created, read or written.
class FileError : public Error
{
public:
    using Error::Error;
};

// A zlib failure; the message is zlib's text for the error code.
class CompressionError : public Error
{
public:
    using Error::Error;
};
