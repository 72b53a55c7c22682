#pragma once

#include "catalogue/filedat.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The catalogue as a CSV file in UTF-8 that spreadsheets open as it is: a byte-order mark, a
// header row, one row per record; RFC 4180: rows end with CR LF, and a field holding a comma, a
// quote, a CR or an LF is quoted, its quotes doubled. The columns: catalogue folder path, name,
// size in bytes, date (ISO 8601 in local time, yyyy-MM-ddTHH:mm:ss; empty for a record without
// one), MD5, state (its number), comment, real file (full path; empty for a record without one).
// A text field that starts like a formula (=, +, -, @, a tab or a CR) is written quoted behind an
// apostrophe, so that spreadsheets show it as text instead of running it.

// The byte-order mark and the header row.
QByteArray utf8CsvHeader();
// A record's row with its line end; folderPath is its folder's catalogue path.
QString utf8CsvRow(const FileDat &record, const QString &folderPath);
// The whole file for the records given, in their order.
QByteArray utf8CsvOf(const std::vector<FileDat *> &records);
