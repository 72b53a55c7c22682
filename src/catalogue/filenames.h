#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// File names as the file system keeps them: bytes, nearly always UTF-8, but not always (names
// from archives made on Chinese Windows are GBK, old disks Latin-1). Paths that reach files are
// held in QString in a lossless form: UTF-8 read as usual, and each byte that is no part of
// valid UTF-8 (always 0x80 and above) as the lone surrogate U+DC00 + byte, which no valid UTF-8
// can give. Such a path reaches its file again through fileSystemName(); what the user sees of
// it is its best reading.

// The lossless form of a name or path as the file system gives it.
QString fromFileSystemName(QByteArrayView bytes);
// The bytes a path in the lossless form names; exact for every path fromFileSystemName gave.
QByteArray fileSystemName(QStringView path);
// Whether a path in the lossless form holds bytes that are not UTF-8.
bool holdsForeignBytes(QStringView path);

// A name's best reading for people: UTF-8 when it is, else GB18030 when that reads it without
// fault, else ISO-8859-1, which reads anything.
QString readableFileName(QByteArrayView bytes);
// A path in the lossless form as people read it, one name at a time, so that a GBK name within
// UTF-8 folders reads right; a path that is all UTF-8 is returned as it is.
QString readablePath(const QString &path);

// The URL of a local file named by a path in the lossless form, its bytes kept exactly.
QUrl localFileUrl(const QString &path);

// The name on disk as the catalogue file keeps it beside the name's reading: its bytes in
// hexadecimal; and back, refusing what could name another place than one file of its folder
// (empty, ".", "..", a separator or a NUL byte).
QString hexOfFileSystemName(QStringView name);
std::optional<QString> fileSystemNameOfHex(QStringView hex);
