/*
 * Turns verification results into a CSV report. reportRowOf pairs a result with the record as the
 * snapshot had it and its catalogue place. reportRow lays each row out in eleven columns: negative
 * sizes and dates become empty cells, and the reason is joined with a note on the record's disk.
 * verificationReport puts the header before the rows and a UTF-8 byte-order mark before
 * everything; writeVerificationReport hands those bytes to writeFileReplacing.
 */
#include "verify/verificationreport.h"

#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "storage/csvfield.h"
#include "storage/replacementfile.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

QString isoDate(double days)
{
    // Negative days mean nothing was found, as -1 is the default of VerifyResult and ReportRow, so
    // the cell stays empty; a day count that converts to no valid time gives an empty cell too.
    if (days < 0)
        return {};
    const QDateTime date = fromDayCount(days);
    return date.isValid() ? date.toString(u"yyyy-MM-dd'T'HH:mm:ss") : QString();
}

QString sizeText(qint64 size)
{
    // A size of -1 means nothing was on disk, so the cell is empty rather than showing "-1".
    return size < 0 ? QString() : QString::number(size);
}

// What the report's last column says of the record's disk: not connected, or read where it is now.
QString diskNote(const ReportRow &row)
{
    // A row with no stored record, a file no record names, has no disk and gets no note.
    const SnapshotDisk *disk = row.stored ? row.stored->disk.get() : nullptr;
    // Offline is tested first, so a record not looked at never claims it was read anywhere.
    if (row.outcome == VerifyOutcome::Offline && disk)
        return u"disk \"%1\" is not connected"_s.arg(disk->disk.displayName());
    if (disk && disk->reach == FileReach::Kind::Elsewhere)
        return u"read on disk \"%1\" at %2"_s.arg(disk->disk.displayName(), readablePath(disk->mountPoint));
    return {};
}

QString reportRow(const ReportRow &row)
{
    const RecordSnapshot *stored = row.stored;
    QStringList notes{row.reason, diskNote(row)};
    // Dropping empty parts keeps the join from leaving a stray "; " when only one of reason and
    // note exists.
    notes.removeAll(QString());
    const QString fields[] = {
        verifyOutcomeName(row.outcome),
        row.place,
        row.realFile,
        row.newFile,
        stored ? sizeText(stored->size) : QString(),
        sizeText(row.foundSize),
        stored ? isoDate(stored->date) : QString(),
        isoDate(row.foundDate),
        stored ? stored->md5.toString() : QString(),
        row.foundDigest,
        notes.join(u"; "_s),
    };
    // Sizes are never negative here, so no number is taken for a formula.
    return csvTextRow(fields, u',');
}

} // namespace

QString verifyOutcomeName(VerifyOutcome outcome)
{
    switch (outcome) {
    case VerifyOutcome::Ok: return u"ok"_s;
    case VerifyOutcome::Corrupted: return u"corrupted"_s;
    case VerifyOutcome::Modified: return u"modified"_s;
    case VerifyOutcome::Missing: return u"missing"_s;
    case VerifyOutcome::Offline: return u"offline"_s;
    case VerifyOutcome::Unreadable: return u"unreadable"_s;
    case VerifyOutcome::Digested: return u"digested"_s;
    case VerifyOutcome::Unchanged: return u"unchanged"_s;
    case VerifyOutcome::New: return u"new"_s;
    case VerifyOutcome::Moved: return u"moved"_s;
    case VerifyOutcome::Catalogued: return u"catalogued"_s;
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

ReportRow reportRowOf(const VerifyResult &result, const RecordSnapshot *stored, const QString &place)
{
    ReportRow row;
    row.outcome = result.outcome;
    row.place = place;
    row.stored = stored;
    // For a file no record names, the real-file column holds the path that was found.
    row.realFile = readablePath(stored ? stored->filePath() : result.path);
    // Only a moved record fills the new-file column; a new file's path is already in the real-file
    // column.
    if (stored && result.outcome == VerifyOutcome::Moved)
        row.newFile = readablePath(result.path);
    row.foundSize = result.size;
    row.foundDate = result.date;
    row.foundDigest = result.digest;
    row.reason = result.reason;
    return row;
}

QByteArray verificationReport(const std::vector<ReportRow> &rows)
{
    QString text = u"outcome,place,real file,new file,stored size,found size,stored date,found date,"
                   u"stored md5,found md5,reason\r\n"_s;
    for (const ReportRow &row : rows)
        text += reportRow(row);
    return "\xEF\xBB\xBF" + text.toUtf8();
}

void writeVerificationReport(const QString &path, const std::vector<ReportRow> &rows)
{
    writeFileReplacing(path, verificationReport(rows));
}
