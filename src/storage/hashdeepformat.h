#pragma once

#include "storage/checksumline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// hashdeep's lists (audit files): "%%%% HASHDEEP-1.0", "%%%% size,md5,filename" naming the
// columns, "##" lines telling where and how the list was made, then one row per file. hashdeep
// escapes nothing: the file name is the last column and may hold commas; a line break in a name
// cannot be written at all, and a carriage return that ends one is taken for part of a CR LF.

// The header of a list of sizes and md5 digests. invokedFrom is the folder relative names start
// from; command, what made the list.
QByteArray hashdeepHeader(const QString &invokedFrom, const QString &command);
// Whether a row can hold the path so that hashdeep reads it back.
bool hashdeepCanCarry(QStringView path);
QString hashdeepRow(qint64 size, QStringView md5, QStringView path);

// Whether the line is the first line of hashdeep's header.
bool isHashdeepHeader(QStringView line);
// Whether the line belongs to a hashdeep list: a "%%%%" header line, or a row that starts with a
// size.
bool looksLikeHashdeep(QStringView line);

// Reads a hashdeep list line by line, after its first line: the "%%%%" lines name the columns,
// "##" lines hold nothing, the rows hold the entries.
class HashdeepReader
{
public:
    ListLine read(QStringView line);

private:
    ListLine readColumns(QStringView names);
    ListLine readRow(QStringView row) const;

    qsizetype m_columnCount = 0; // none yet
    qsizetype m_sizeColumn = -1;
    qsizetype m_md5Column = -1;
};
