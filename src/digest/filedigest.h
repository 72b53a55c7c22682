#pragma once

#include "catalogue/errors.h"
#include "catalogue/filedat.h"

#include <QString>

#include <atomic>
#include <functional>

// The size of each read from a file being digested.
constexpr qint64 DigestBlockSize = 31744;

// The size and modification time (seconds since 1970, and exactly) of the version of a file
// that a digest read.
struct DigestedFile
{
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 exactTime = NoExactTime;
};

// No regular file stands at the path: nothing there, a folder, a device or a pipe.
class MissingFileError : public FileError
{
public:
    using FileError::FileError;
};

// The MD5 of the regular file at path as 32 upper-case hexadecimal digits, or empty text when
// stopRequested was set before the digest was complete; the flag is polled after every full
// block and before the last partial one. Throws MissingFileError when no regular file stands at
// the path, FileError when the file cannot be opened or read, and when it ends before the size
// it had when opened.
// Linux has no share modes: a file that another process is writing can still be opened. So a
// file whose size or modification time changed while it was read is read again, a few times;
// one that keeps changing fails: a digest never mixes two versions. read, when given, receives
// the size and time of the version the digest is of.
QString digestFile(const QString &path, const std::atomic<bool> &stopRequested, DigestedFile *read = nullptr);

// The MD5 of everything that can be read from an open descriptor until its end, as md5sum reads:
// pipes, standard input, and files whose size says nothing of their content (/proc). name is the
// file's name for the error; throws FileError when reading fails.
QString digestToEnd(int descriptor, const QString &name);

// Called after each full block has been fed, with the block's index from 0, before the stop
// flag is polled: lets tests act at an exact point of the reading.
using DigestBlockObserver = std::function<void(qint64 blockIndex)>;
QString digestFile(const QString &path, const std::atomic<bool> &stopRequested,
                   const DigestBlockObserver &afterBlock, DigestedFile *read = nullptr);
