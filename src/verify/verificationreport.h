#pragma once

#include "verify/verification.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The outcome's word, as the command line prints it and the report's first column holds it.
QString verifyOutcomeName(VerifyOutcome outcome);

// One result as a report tells it: the record as the snapshot had it beside what the disk holds.
struct ReportRow
{
    VerifyOutcome outcome = VerifyOutcome::Ok;
    QString place;    // catalogue folder path and name; empty for a file no record names
    QString realFile; // the record's real file, or the file found for one no record names
    QString newFile;  // where a moved record's content is now
    const RecordSnapshot *stored = nullptr; // none for a file no record names
    qint64 foundSize = -1;
    double foundDate = -1;
    QString foundDigest;
    QString reason;
};

// A result as a report row: stored is the record as the snapshot had it (none for a file no record
// names), place the catalogue place as the front end names it.
ReportRow reportRowOf(const VerifyResult &result, const RecordSnapshot *stored, const QString &place);

// The report as a CSV file in UTF-8 that spreadsheets open as it is (a byte-order mark, RFC 4180
// rows ending in CR LF), one row per result: outcome, catalogue place, real file, new file,
// stored and found size, date (ISO 8601, local time) and MD5, and the reason a file could not be
// read, or that the record's disk is not connected or was read at another place. Written beside
// path first and put in its place once complete; throws FileError when it cannot be written,
// leaving a previous file as it was.
QByteArray verificationReport(const std::vector<ReportRow> &rows);
void writeVerificationReport(const QString &path, const std::vector<ReportRow> &rows);
