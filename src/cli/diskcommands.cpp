// sumvane-cli disks: the shelf of disks that the catalogue's files are on.

#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/interruption.h"
#include "disks/diskassignment.h"
#include "disks/shelfrows.h"
#include "storage/cataloguedocument.h"
#include "workspace/jobrunner.h"
#include "workspace/workspace.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Empty text becomes JSON null rather than "", so that scripts can tell "none" apart from a value.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QString secondsText(quint32 seconds)
{
    // Zero stands for no time at all and gives empty text, which textOrNull turns into null. Other
    // values are read as UTC seconds.
    return seconds == 0 ? QString() : shelfDateText(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

// The share verified within the period as a whole percentage, rounded down so that 100% means
// every byte; empty for a disk without records.
QString shareText(const ShelfRow &row)
{
    // The cast drops the fraction, so 0.9995 shows as 99% and only a share of exactly 1 shows as
    // 100%.
    const std::optional<double> share = shareVerifiedWithin(row);
    return share ? QString::number(qint64(*share * 100)) + u'%' : QString();
}

// The oldest confirmation: "never" while a record never had one.
QString oldestText(const ShelfRow &row)
{
    // Any never-confirmed record wins over the oldest date, since that record is older than any
    // date.
    return row.coverage.neverConfirmed > 0 ? u"never"_s : secondsText(row.coverage.oldest);
}

QJsonObject diskObject(const ShelfRow &row, const VerifyPeriod &period)
{
    const Disk &disk = row.disk;
    const DiskVerification &verified = disk.lastVerification;
    QJsonObject verification;
    // The verification object is filled only when a verification happened; otherwise
    // "lastVerified" is null.
    if (verified.when.isValid()) {
        verification = {{u"when"_s, shelfDateText(verified.when)},
                        {u"ok"_s, verified.ok},
                        {u"corrupted"_s, verified.corrupted},
                        {u"modified"_s, verified.modified},
                        {u"missing"_s, verified.missing}};
    }
    // A negative capacity means unknown and gives null. "mountPoint" and "free" are null while the
    // disk is not connected, and "free" is also null when it is unknown.
    return {{u"number"_s, disk.number},
            {u"uuid"_s, textOrNull(disk.identity.uuid)},
            {u"source"_s, disk.identity.source},
            {u"filesystem"_s, disk.identity.fileSystem},
            {u"label"_s, disk.label},
            {u"name"_s, disk.displayName()},
            {u"note"_s, disk.note},
            {u"capacity"_s, disk.capacity >= 0 ? QJsonValue(disk.capacity) : QJsonValue()},
            {u"files"_s, row.files},
            {u"bytes"_s, row.bytes},
            {u"mountPoint"_s, row.place ? QJsonValue(row.place->mountPoint) : QJsonValue()},
            {u"free"_s, row.place && row.space.free >= 0 ? QJsonValue(row.space.free) : QJsonValue()},
            {u"lastMountPoint"_s, textOrNull(disk.mountPoint)},
            {u"lastAdded"_s, textOrNull(shelfDateText(disk.lastAdded))},
            {u"lastVerified"_s, verified.when.isValid() ? QJsonValue(verification) : QJsonValue()},
            {u"verifiedWithin"_s,
             QJsonObject{{u"days"_s, period.days},
                         {u"files"_s, row.coverage.filesWithin},
                         {u"bytes"_s, row.coverage.bytesWithin},
                         {u"share"_s, shareVerifiedWithin(row) ? QJsonValue(*shareVerifiedWithin(row)) : QJsonValue()}}},
            {u"oldestConfirmation"_s, textOrNull(secondsText(row.coverage.oldest))},
            {u"neverConfirmed"_s, row.coverage.neverConfirmed}};
}

// Keeps the default days of VerifyPeriod unless --every is given. "90" gives 90, while "0", "-5"
// and "ninety" end the command with a usage error.
VerifyPeriod periodOption(const CommandInput &input)
{
    VerifyPeriod period;
    if (const std::optional<QString> every = input.option(u"--every"_s)) {
        bool number = false;
        period.days = every->toInt(&number);
        if (!number || period.days <= 0)
            throw UsageError(u"--every takes a number of days, as in --every 90"_s);
    }
    return period;
}

// number, name, where it is mounted ("offline" while not connected), files, bytes, label,
// last verified, note, share verified within the period, oldest confirmation.
QString diskLine(const ShelfRow &row)
{
    const Disk &disk = row.disk;
    // Flattens tabs and line breaks for the same reason as in the other commands' lines: one row
    // per line, one field per tab.
    const auto flat = [](QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' '); };
    return QStringList{QString::number(disk.number), flat(disk.displayName()),
                       row.place ? flat(row.place->mountPoint) : u"offline"_s, QString::number(row.files),
                       QString::number(row.bytes), flat(disk.label), shelfDateText(disk.lastVerification.when),
                       flat(disk.note), shareText(row), oldestText(row)}
        .join(u'\t');
}

// The records without a disk get the one their real file is on now.
qint64 assignDisks(Workspace &workspace, const Interruption &interruption)
{
    // Runs the disk-assignment job in a JobRunner under a local event loop until it finishes. A
    // signal stops the runner, and a timer updates the progress line every 250 ms. Returns -1 when
    // the job did not complete; otherwise it returns what assignFoundDisks returns.
    Catalogue &catalogue = workspace.catalogue();
    auto work = std::make_unique<DiskAssignmentJob>(DiskAssignmentJob::candidatesOf(catalogue), workspace.diskSystem());
    // The reference is taken before the unique_ptr is moved into the runner, which keeps the job
    // alive until this function returns.
    const DiskAssignmentJob &job = *work;
    JobRunner runner(std::move(work));
    QEventLoop loop;
    bool completed = false;
    QObject::connect(&runner, &JobRunner::finished, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    // The runner is the context, so the connection ends with it.
    QObject::connect(&interruption, &Interruption::requested, &runner, &JobRunner::stop);
    TerminalProgress progress(u"looking for the disks of files"_s);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const JobProgress now = runner.progress();
        progress.setTotal(now.filesTotal);
        progress.advance(now.filesDone);
    });
    ticker.start(250);
    runner.start();
    loop.exec();
    // An incomplete job assigns nothing, so the catalogue in memory stays unchanged.
    if (!completed)
        return -1;
    return assignFoundDisks(catalogue, job, {});
}

} // namespace

ExitStatus disksCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    // The operands are the catalogue, then an optional action, then the action's own arguments.
    const QString &catalogueFile = input.operands[0];
    const QString action = input.operands.value(1);
    const QStringList arguments = input.operands.mid(2);
    // Rejects any count of arguments other than the one the action takes, naming what it takes.
    const auto expect = [&](qsizetype count, const QString &usage) {
        if (arguments.size() != count)
            throw UsageError(u"disks %1 takes %2"_s.arg(action, usage));
    };
    CatalogueDocument &document = workspace.document();

    // With no action, the disks are listed. The catalogue is only read here and never saved.
    if (action.isEmpty()) {
        loadCatalogue(catalogueFile, document);
        const DiskLocator locator(workspace.diskSystem());
        const VerifyPeriod period = periodOption(input);
        const std::vector<ShelfRow> rows = shelfRows(document.catalogue(), locator, period);
        if (input.has(u"--json"_s)) {
            QJsonArray disks;
            for (const ShelfRow &row : rows)
                disks.append(diskObject(row, period));
            console.printBytes(QJsonDocument(disks).toJson(QJsonDocument::Indented).trimmed());
        } else {
            for (const ShelfRow &row : rows)
                console.print(diskLine(row));
        }
        return rows.empty() ? ExitNothingFound : ExitSuccess;
    }
    // These options only make sense for the list, so they are refused with any action rather than
    // ignored.
    for (const QString &option : {u"--json"_s, u"--every"_s}) {
        if (input.has(option))
            throw UsageError(u"%1 goes with the list of disks, not with disks %2"_s.arg(option, action));
    }

    if (action == u"rename" || action == u"note") {
        expect(2, action == u"rename" ? u"a disk and its new name"_s : u"a disk and its note"_s);
        // Caps a new name or note at 10,000 characters before the catalogue is even opened.
        if (arguments[1].size() > 10'000)
            throw UsageError(u"the text is too long"_s);
        openForChange(catalogueFile, document);
        // The disk is copied, changed and handed back through updateDisk, rather than changed in
        // place.
        Disk disk = namedDisk(document.catalogue(), arguments[0]);
        (action == u"rename" ? disk.name : disk.note) = arguments[1];
        document.catalogue().updateDisk(disk);
    } else if (action == u"forget") {
        expect(1, u"a disk"_s);
        openForChange(catalogueFile, document);
        document.catalogue().forgetDisk(namedDisk(document.catalogue(), arguments[0]).number);
    } else if (action == u"merge") {
        expect(2, u"the disk to merge and the one it merges into"_s);
        openForChange(catalogueFile, document);
        const Disk &from = namedDisk(document.catalogue(), arguments[0]);
        const Disk &into = namedDisk(document.catalogue(), arguments[1]);
        // Compares the numbers before anything is merged, since the two names may name the same
        // disk.
        if (from.number == into.number)
            throw UsageError(u"a disk cannot be merged into itself"_s);
        document.catalogue().mergeDisks(from.number, into.number);
    } else if (action == u"assign") {
        expect(0, u"nothing more"_s);
        // Created only for assign, and before the catalogue is opened, so that a signal during the
        // search is noted rather than ending the process.
        const Interruption interruption;
        openForChange(catalogueFile, document);
        const qint64 assigned = assignDisks(workspace, interruption);
        // Returns before saving, so the file on disk stays as it was.
        if (assigned < 0) {
            console.complain(u"stopped: nothing changed"_s);
            return ExitInterrupted;
        }
        console.complain(u"%1 records got their disk"_s.arg(assigned));
        // No record got a disk: the status is ExitNothingFound and nothing is saved.
        if (assigned == 0)
            return ExitNothingFound;
    } else {
        throw UsageError(u"disks knows no \"%1\": rename, note, forget, merge or assign"_s.arg(action));
    }
    // Reached by every action that changes the catalogue, and by assign only when it gave at least
    // one record a disk.
    saveCatalogue(document, catalogueFile, console);
    return ExitSuccess;
}
