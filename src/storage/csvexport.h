#pragma once

#include <QString>

#include <functional>

class Catalogue;
class QFile;

// Writes every record of the catalogue as one line of a semicolon-separated text file in GBK,
// after a header line: MD5 code, folder path, name, size, date, comment, real path, each field
// followed by ";", each line by CR LF; a field that holds ";", a quote or a line break is quoted
// (its quotes doubled), no other. Folders come in the tree's pre-order;
// progress is told the folder's position after each folder. The file is in code page 936 (GBK)
// when that has every character of it; otherwise it is wholly in GB18030, so that one decoder
// reads it whole and no character is lost. Returns the number of records written; throws
// FileError when the file cannot be created or written, leaving what was written.
qint64 exportCsv(const Catalogue &catalogue, const QString &path,
                 const std::function<void(qint64 folderIndex)> &progress = {});
// The same into a file that is open for writing already (standard output).
qint64 exportCsv(const Catalogue &catalogue, QFile &file, const std::function<void(qint64 folderIndex)> &progress = {});
