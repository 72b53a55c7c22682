// Commands that compare the catalogue with the disk: verifying records, relocating real paths and
// checking disk files against the catalogue.

#include "cli/commands.h"

#include "catalogue/filenames.h"
#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/digestrun.h"
#include "cli/interruption.h"
#include "digest/digestqueue.h"
#include "storage/cataloguedocument.h"
#include "verify/cataloguecheck.h"
#include "verify/relocation.h"
#include "verify/verificationsession.h"
#include "verify/verificationreport.h"
#include "workspace/jobrunner.h"
#include "workspace/workspace.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The kinds of result --apply takes, in the order they are applied.
const QStringList ApplyKinds{u"modified"_s, u"corrupted"_s, u"missing"_s, u"moved"_s, u"new"_s, u"digested"_s};

// An absent --apply gives an empty list, meaning nothing is applied. Words are split on commas and
// trimmed, and empty pieces are dropped: "modified, missing" gives both kinds, while "," leaves
// nothing and is refused. Duplicates and the user's order do no harm, because verifyCommand walks
// ApplyKinds and only asks whether a kind is listed.
QStringList applyKinds(const std::optional<QString> &option)
{
    if (!option)
        return {};
    QStringList kinds;
    for (const QString &word : option->split(u',', Qt::SkipEmptyParts)) {
        const QString kind = word.trimmed();
        if (!ApplyKinds.contains(kind))
            throw UsageError(u"\"%1\" is no kind to apply; the kinds are %2"_s.arg(kind, ApplyKinds.join(u", "_s)));
        kinds << kind;
    }
    if (kinds.isEmpty())
        throw UsageError(u"--apply needs the kinds to apply, as in --apply modified,missing"_s);
    return kinds;
}

// Ok and Unchanged both count as good: they are not printed, they are only kept for a report, and
// they never spoil the exit status.
bool isOk(VerifyOutcome outcome)
{
    return outcome == VerifyOutcome::Ok || outcome == VerifyOutcome::Unchanged;
}

// A result as the report and the lines tell it. Read while the records are as the snapshot saw
// them: applying may replace moved ones.
ReportRow rowOf(const VerificationSession &session, const VerifyResult &result)
{
    // A result that carries no record gets no stored snapshot and an empty catalogue place.
    if (!result.record)
        return reportRowOf(result, nullptr, {});
    // The place is built from the name in the snapshot, which is why this must run before applying
    // can replace moved records.
    const RecordSnapshot *stored = session.storedOf(result.record);
    return reportRowOf(result, stored, Catalogue::folderPath(result.record->folder) + readablePath(stored->name));
}

// The finding a result is, when the record keeps it.
quint8 findingOf(VerifyOutcome outcome)
{
    // Only Missing and Corrupted map to findings a record keeps; every other outcome gives
    // FindingNone.
    return outcome == VerifyOutcome::Missing ? FindingMissing
        : outcome == VerifyOutcome::Corrupted ? FindingCorrupted
                                              : FindingNone;
}

// Since when an earlier verification found the record as this one did; empty when none did.
QString foundSoSince(const ReportRow &row)
{
    // Empty unless there is a stored snapshot, the outcome is a finding, the stored finding is the
    // same one and it has a time. For example, a record stored as missing and found missing again
    // gets "since" followed by the stored time, formatted in UTC.
    const quint8 finding = findingOf(row.outcome);
    if (!row.stored || finding == FindingNone || row.stored->finding != finding || row.stored->findingSince == 0)
        return {};
    return shelfDateText(QDateTime::fromSecsSinceEpoch(row.stored->findingSince, Qt::UTC));
}

QString resultLine(const ReportRow &row)
{
    // The fields are tab-separated: outcome name, catalogue place and real file. Moved adds the
    // new file, Offline adds the disk's name, and a repeated finding adds "since" followed by its
    // date.
    QString line = verifyOutcomeName(row.outcome) + u'\t' + row.place + u'\t' + row.realFile;
    if (row.outcome == VerifyOutcome::Moved)
        line += u'\t' + row.newFile;
    if (row.outcome == VerifyOutcome::Offline)
        line += u'\t' + row.stored->disk->disk.displayName();
    if (const QString since = foundSoSince(row); !since.isEmpty())
        line += u"\tsince "_s + since;
    return line;
}

// Which disks to connect for the records not looked at, and which were read at another place than
// their records' real paths say.
void reportDisks(const Verification &verification, Console &console)
{
    QStringList toConnect;
    // Offline files from all disks are gathered into one request to connect disks, while each disk
    // read at another mount point gets its own notice.
    for (const auto &[number, tally] : verification.disks()) {
        if (tally.offline > 0)
            toConnect << u"\"%1\" (%2 files)"_s.arg(tally.disk.disk.displayName()).arg(tally.offline);
        if (tally.elsewhere > 0)
            console.complain(u"read %1 files of disk \"%2\" at %3, where it is mounted now"_s.arg(tally.elsewhere)
                                 .arg(tally.disk.disk.displayName(), readablePath(tally.disk.mountPoint)));
    }
    if (!toConnect.isEmpty())
        console.complain(u"not verified, their disks are not connected: connect the disks "_s + toConnect.join(u", "_s));
}

// Parts follow the std::map's key order of VerifyOutcome, not the order in which results arrived.
// For example, counts {Ok: 5} with 2 skipped give "verified: 5 <name of Ok>, 2 without a real
// file"; no counts and nothing skipped give "verified: no records".
QString summaryText(const std::map<VerifyOutcome, qint64> &counts, qint64 skipped)
{
    QStringList parts;
    for (const auto &[outcome, count] : counts)
        parts << u"%1 %2"_s.arg(count).arg(verifyOutcomeName(outcome));
    if (skipped > 0)
        parts << u"%1 without a real file"_s.arg(skipped);
    return u"verified: "_s + (parts.isEmpty() ? u"no records"_s : parts.join(u", "_s));
}

// Runs the reading on a thread of its own while this one waits for its results and for Ctrl-C,
// to its end, handing its results to take. Returns false when interrupted. The session keeps the
// work for what it tells once it ended.
bool runReading(VerificationSession &session, const QString &activity, const Interruption &interruption,
                const std::function<void(std::vector<VerifyResult> &&)> &take)
{
    // Every connection uses the loop as its context, so the connections end with the loop. Because
    // of that, a batch can only be taken while loop.exec() is running.
    JobRunner &job = session.runner();
    QEventLoop loop;
    bool completed = false;
    TerminalProgress progress(activity);
    // Format strings that DigestProgress::describe fills from the job's figures, together with the
    // unit letters it uses.
    const DigestProgress::Wording wording{activity + u": %1 files (%2) left"_s, u", %1/s, about %2 left"_s,
                                          u"h"_s, u"min"_s, u"s"_s};
    // Every 250 ms the progress line is redrawn from the runner's current figures.
    QTimer ticker;
    ticker.setInterval(250);
    QObject::connect(&ticker, &QTimer::timeout, &loop,
                     [&] { progress.showLine(DigestProgress::describe(job.figures(), wording)); });
    QObject::connect(&job, &JobRunner::resultsReady, &loop, [&] { take(session.takeFound()); });
    QObject::connect(&job, &JobRunner::finished, &loop, [&](bool done) {
        // Whatever arrived after the last resultsReady is taken here before the loop quits, so no
        // result is lost. completed is false when the job was stopped.
        take(session.takeFound());
        completed = done;
        loop.quit();
    });
    QObject::connect(&interruption, &Interruption::requested, &job, &JobRunner::stop);
    ticker.start();
    job.start();
    // A Ctrl-C that came before the connection above emitted its signal too early to reach stop,
    // so happened() is checked once the job has started.
    if (interruption.happened())
        job.stop();
    loop.exec();
    return completed;
}

QString appliedText(const QString &kind, const VerificationSession::Applied &applied)
{
    // Changed and queued records count together. For example, 3 changed, 2 queued and 1 left alone
    // give "5 modified (1 left alone)".
    QString text = u"%1 %2"_s.arg(applied.changed + applied.queued).arg(kind);
    if (applied.leftAlone > 0)
        text += u" (%1 left alone)"_s.arg(applied.leftAlone);
    return text;
}

// Anything not matched falls through to acceptAllCorrupted, which is correct only because
// applyKinds admits nothing but ApplyKinds, where "corrupted" is the one kind left. The modified,
// moved and new kinds take the queue so they can schedule digests.
VerificationSession::Applied applyKind(const QString &kind, VerificationSession &session, RecordQueue &queue)
{
    if (kind == u"modified")
        return session.updateModified(queue);
    if (kind == u"missing")
        return session.markMissing();
    if (kind == u"moved")
        return session.moveMoved(queue);
    if (kind == u"new")
        return session.addNew(queue);
    if (kind == u"digested")
        return session.storeDigests();
    return session.acceptAllCorrupted();
}

// The slice of the records that --budget and --oldest-first ask for.
VerifySlice sliceOption(const CommandInput &input)
{
    // A budget that budgetOf cannot read is a usage error. --oldest-first is read whether or not a
    // budget is given.
    VerifySlice slice;
    if (const std::optional<QString> budget = input.option(u"--budget"_s)) {
        const std::optional<VerifySlice> read = budgetOf(*budget);
        if (!read)
            throw UsageError(u"\"%1\" is no budget: write bytes with K, M, G or T (as in 50G), or a time with "
                             u"s, m, h or d (as in 90m or 2h)"_s.arg(*budget));
        slice = *read;
    }
    slice.oldestFirst = input.has(u"--oldest-first"_s);
    return slice;
}

// What --repair and the options that go with it ask for.
struct RepairRequest
{
    bool wanted = false;
    bool ask = false; // without --yes, the user says yes on the terminal first
    RepairOptions options;
};

// The checks run in order. Companion options without --repair are refused. A quick run is refused
// because it reads no content. --apply corrupted is refused as a conflicting use of the same
// files. Without --yes, standard input must be a terminal, because the confirmation is read from
// it.
RepairRequest repairOption(const CommandInput &input, VerifyMode mode, const QStringList &kinds)
{
    RepairRequest request;
    request.wanted = input.has(u"--repair"_s);
    const bool yes = input.has(u"--yes"_s);
    const bool keepCorrupt = input.has(u"--keep-corrupt"_s);
    const bool recordedDate = input.has(u"--recorded-date"_s);
    if (!request.wanted) {
        if (yes || keepCorrupt || recordedDate)
            throw UsageError(u"--yes, --keep-corrupt and --recorded-date go with --repair"_s);
        return request;
    }
    if (mode == VerifyMode::Quick)
        throw UsageError(u"--repair needs the content read, which --quick does not"_s);
    if (kinds.contains(u"corrupted"_s))
        throw UsageError(u"--repair restores corrupted files and --apply corrupted takes their new MD5: choose one"_s);
    if (!yes && ::isatty(STDIN_FILENO) != 1)
        throw UsageError(u"--repair asks before it replaces files: give --yes where no one can answer"_s);
    request.ask = !yes;
    request.options.badFile = keepCorrupt ? BadFileKeeping::KeepCorrupt : BadFileKeeping::Trash;
    request.options.date = recordedDate ? RestoredDate::Recorded : RestoredDate::OfCopy;
    return request;
}

// End of input or a failed read counts as no, and so does an empty line. Only "y" or "yes" counts
// as yes, in any case and with surrounding space trimmed.
bool userSaysYes(const QString &question, Console &console)
{
    console.complain(question + u" [y/N]"_s);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    const QString word = QString::fromStdString(answer).trimmed().toLower();
    return word == u"y" || word == u"yes";
}

struct RepairCounts
{
    qint64 restored = 0;
    qint64 notRestored = 0; // no good copy, or changed since it was verified
    qint64 failed = 0;      // could not be written, or read back wrong
    bool interrupted = false;
};

// The line a repair's result prints: what became of the file, its catalogue place and its file;
// a restored one also names the copy it came from. The reasons go to standard error.
void tellRepair(const RepairCandidate &candidate, const RepairResult &result, Console &console, RepairCounts &counts)
{
    // Each outcome adds to exactly one count, except Stopped, which adds to none. Result lines go
    // to standard output and reasons go to standard error.
    const QString place = Catalogue::folderPath(candidate.target.record->folder) + readablePath(candidate.target.name);
    const QString file = readablePath(candidate.path);
    switch (result.outcome) {
    case RepairOutcome::Restored:
        ++counts.restored;
        console.print(u"restored\t"_s + place + u'\t' + file + u'\t' + readablePath(result.copyPath));
        if (!result.keptAs.isEmpty())
            console.complain(u"the corrupted file is kept as \"%1\"%2"_s.arg(
                readablePath(result.keptAs), result.reason.isEmpty() ? QString() : u" (not to the trash: "_s + result.reason + u')'));
        return;
    case RepairOutcome::NoGoodCopy:
        ++counts.notRestored;
        console.print(u"no good copy\t"_s + place + u'\t' + file);
        return;
    case RepairOutcome::TargetChanged:
        ++counts.notRestored;
        console.print(u"not restored\t"_s + place + u'\t' + file);
        console.complain(u"\"%1\" changed since it was verified: left alone"_s.arg(file));
        return;
    case RepairOutcome::WriteFailed:
    case RepairOutcome::ResultDiffers:
        ++counts.failed;
        console.print(u"not restored\t"_s + place + u'\t' + file);
        // WriteFailed and ResultDiffers are both counted as failed. Only ResultDiffers names the
        // file the corrupted content was kept as.
        if (result.outcome == RepairOutcome::ResultDiffers)
            console.complain(u"\"%1\" does not read back as its copy; the corrupted file is kept as \"%2\"%3"_s.arg(
                file, readablePath(result.keptAs), result.reason.isEmpty() ? QString() : u": "_s + result.reason));
        else
            console.complain(u"cannot restore \"%1\": %2"_s.arg(file, result.reason));
        return;
    case RepairOutcome::Stopped:
        return;
    }
}

// Restores the corrupted files the reading found from copies read good now, after asking when
// asked to; the records restored are confirmed.
RepairCounts repairCorrupted(VerificationSession &session, Workspace &workspace, const RepairRequest &request,
                             const Interruption &interruption, Console &console)
{
    RepairCounts counts;
    // Candidates come from the session's results; the disk locator is passed along to find places
    // to read copies from.
    const std::vector<RepairCandidate> candidates = session.repairCandidates({}, &workspace.diskLocator());
    if (candidates.empty())
        return counts;
    if (request.ask) {
        for (const RepairCandidate &candidate : candidates)
            console.complain(u"to restore: "_s + readablePath(candidate.path));
        // On refusal every candidate counts as not restored, and the function returns before any
        // job runs, so applyRepairs is not called.
        if (!userSaysYes(u"restore %1 corrupted files from copies that read good now?"_s.arg(candidates.size()), console)) {
            console.complain(u"repair: nothing restored"_s);
            counts.notRestored = qint64(candidates.size());
            return counts;
        }
    }
    // The job runs under the workspace's disk arbiter, like the other jobs the workspace starts.
    JobRunner runner(std::make_unique<RepairJob>(candidates, request.options), &workspace.diskArbiter());
    QEventLoop loop;
    QObject::connect(&runner, &JobRunner::finished, &loop, [&](bool completed) {
        counts.interrupted = !completed;
        loop.quit();
    });
    QObject::connect(&interruption, &Interruption::requested, &runner, &JobRunner::stop);
    runner.start();
    // As in runReading, this catches a Ctrl-C that arrived before the stop connection existed.
    if (interruption.happened())
        runner.stop();
    loop.exec();
    // The static_cast holds because the runner was built with a RepairJob just above. Result i
    // belongs to candidate i, which the loop below relies on.
    const std::vector<RepairResult> &results = static_cast<RepairJob &>(runner.job()).results();
    for (size_t i = 0; i < results.size(); ++i)
        tellRepair(candidates[i], results[i], console, counts);
    // The records are updated only after every result has been told.
    session.applyRepairs(results);
    console.complain(u"repair: %1 restored, %2 not restored, %3 failed"_s.arg(counts.restored).arg(counts.notRestored).arg(counts.failed));
    return counts;
}

} // namespace

ExitStatus verifyCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    // All options are parsed and checked before anything is loaded, so a usage error leaves the
    // catalogue file untouched.
    const QStringList kinds = applyKinds(input.option(u"--apply"_s));
    const VerifyMode mode = input.options.contains(u"--quick"_s) ? VerifyMode::Quick : VerifyMode::Full;
    const std::optional<QString> reportFile = input.option(u"--report"_s);
    // What the run confirmed and found is kept in the catalogue file unless told otherwise.
    const bool remembers = !input.has(u"--no-record"_s);
    const VerifySlice slice = sliceOption(input);
    const RepairRequest repair = repairOption(input, mode, kinds);
    // A report on standard output takes the place of the result lines: it holds them all.
    const bool reportToStandardOutput = reportFile && namesStandardOutput(*reportFile);

    const Interruption interruption;
    CatalogueDocument &document = workspace.document();
    // The file is held only when this run may save: something to apply, findings to remember or a
    // repair.
    if (!kinds.isEmpty() || remembers || repair.wanted)
        document.holdFile(catalogueFile); // no other writer between reading and saving
    loadCatalogue(catalogueFile, document);
    if (reportFile && !reportToStandardOutput)
        refuseToReplaceCatalogue(workspace, *reportFile, u"report"_s);
    Catalogue &catalogue = document.catalogue();
    const std::optional<QString> folder = input.option(u"--folder"_s);
    const Folder *top = folder ? existingFolder(catalogue, *folder) : nullptr;
    // The snapshot is taken once, and every later step, including rowOf, reads the records as it
    // saw them; --disk narrows it to that disk's records.
    SharedSnapshot snapshot = snapshotRecords(catalogue, top, &workspace.diskLocator());
    if (const std::optional<QString> disk = input.option(u"--disk"_s))
        snapshot = recordsOnDisk(snapshot, namedDisk(catalogue, *disk).number);

    VerificationSession session(catalogue, snapshot, mode);
    session.setSkipList(skipListOption(input));
    session.setSlice(slice);
    if (!remembers)
        session.rememberNothing();
    // What the reading found changes records without counting as a change of the catalogue.
    const auto somethingToKeep = [&] { return remembers && (document.isModified() || session.remembered() > 0); };
    // Without apply or repair, the session can discard results once they have been counted and
    // printed.
    if (kinds.isEmpty() && !repair.wanted)
        session.keepNoResults(); // kept only to be applied or repaired
    const Verification &verification = *session.verification();
    std::vector<ReportRow> report;
    std::map<VerifyOutcome, qint64> counts;
    // Every outcome is counted. A good result is dropped unless a report is wanted. A bad one is
    // printed unless the report goes to standard output, and an unreadable file also has its
    // reason sent to standard error.
    const bool completed = runReading(session, u"verifying"_s, interruption, [&](std::vector<VerifyResult> &&found) {
        for (const VerifyResult &result : found) {
            ++counts[result.outcome];
            if (isOk(result.outcome) && !reportFile)
                continue;
            ReportRow row = rowOf(session, result);
            if (!isOk(result.outcome) && !reportToStandardOutput)
                console.print(resultLine(row));
            if (result.outcome == VerifyOutcome::Unreadable)
                console.complain(u"cannot read \"%1\": %2"_s.arg(readablePath(result.path), result.reason));
            if (reportFile)
                report.push_back(std::move(row));
        }
    });
    // Read problems and the summary are reported even when the reading was interrupted.
    const qsizetype readProblems = reportReadProblems(verification.problems(), console);
    reportPassedOver(verification.problems().passedOver, console);
    console.complain(summaryText(counts, verification.skipped()));
    // When interrupted, no report is written and nothing is applied or repaired; the catalogue is
    // saved only when there are remembered findings or unsaved changes.
    if (!completed) {
        if (somethingToKeep()) {
            saveCatalogue(document, catalogueFile, console);
            console.complain(u"interrupted: nothing applied, no report written; what was verified is kept"_s);
        } else {
            console.complain(u"interrupted: nothing applied, no report written"_s);
        }
        return ExitInterrupted;
    }
    reportDisks(verification, console);
    if (verification.notReached() > 0) {
        console.complain(u"budget spent: %1 records left for another run; no new files were looked for"_s
                             .arg(verification.notReached()));
    }
    // Kept in the catalogue file when this command saves it, as applying does.
    session.noteCompleteDiskVerifications(QDateTime::currentDateTimeUtc());
    // On standard output the whole report is written as one block of bytes, in place of the result
    // lines.
    if (reportToStandardOutput) {
        const QByteArray bytes = verificationReport(report);
        writeAll(standardOutputFile(), bytes.constData(), bytes.size());
    } else if (reportFile) {
        writeVerificationReport(*reportFile, report);
    }

    RepairCounts repaired;
    if (repair.wanted) {
        repaired = repairCorrupted(session, workspace, repair, interruption, console);
        if (repaired.interrupted) {
            // Restored files are already on disk, so their records are saved even though the
            // repair was cut short.
            if (repaired.restored > 0 || somethingToKeep())
                saveCatalogue(document, catalogueFile, console);
            console.complain(u"interrupted: the files restored are kept, nothing applied"_s);
            return ExitInterrupted;
        }
    }

    // Tracks whether the apply step has already saved, to avoid a second save at the end.
    bool saved = false;
    if (!kinds.isEmpty()) {
        DigestQueue &queue = workspace.digestQueue();
        DigestRun run(queue, console, interruption);
        QObject::connect(&queue, &DigestQueue::corrupted, [&](const FileDat *record) {
            console.complain(u"kept the MD5 of \"%1\": its size and date are as recorded, its content is not: "
                             u"it is corrupted"_s.arg(readablePath(record->filePath())));
        });
        QStringList applied;
        int changesToSave = 0;
        // Walking ApplyKinds fixes the order: modified, corrupted, missing, moved, new, digested,
        // whatever order the user gave.
        for (const QString &kind : ApplyKinds) {
            if (!kinds.contains(kind))
                continue;
            const VerificationSession::Applied done = applyKind(kind, session, run);
            applied << appliedText(kind, done);
            // The catalogue file keeps no states (a missing record keeps its finding instead).
            if (kind != u"missing")
                changesToSave += done.changed;
        }
        // Modified records of a quick run change only as their digests come.
        const DigestCounts digests = run.finish(interruption);
        // Saves when applying changed records or digests arrived, or when findings are to be
        // remembered.
        if (changesToSave + digests.digested > 0 || somethingToKeep()) {
            saveCatalogue(document, catalogueFile, console);
            saved = true;
        }
        console.complain(u"applied: "_s + applied.join(u", "_s));
        // A Ctrl-C during digesting still leaves what was applied and saved above, but the run
        // ends as interrupted.
        if (interruption.happened()) {
            console.complain(u"interrupted: %1 of %2 records digested and saved; a modified record not reached "
                             u"keeps its former size, date and MD5, a new one waits for 'sumvane-cli digest %3'"_s
                                 .arg(digests.digested)
                                 .arg(digests.queued)
                                 .arg(catalogueFile));
            return ExitInterrupted;
        }
    }

    // A restored record's date is the restored file's: kept also with --no-record.
    if (!saved && (somethingToKeep() || repaired.restored > 0))
        saveCatalogue(document, catalogueFile, console);

    // Unreadable files, read problems and failed repairs make a failure, which takes precedence
    // over any difference found.
    if (counts.count(VerifyOutcome::Unreadable) > 0 || readProblems > 0 || repaired.failed > 0)
        return ExitFailure;
    // Files of a disk that is not connected were not looked at: nothing of them differs; corrupted
    // files all restored differ no more.
    const bool allOk = std::all_of(counts.begin(), counts.end(), [&](const auto &entry) {
        return isOk(entry.first) || entry.first == VerifyOutcome::Offline
            || (entry.first == VerifyOutcome::Corrupted && repaired.restored == entry.second);
    });
    return allOk ? ExitSuccess : ExitNothingFound;
}

ExitStatus relocateCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    // operands[1] is the old disk folder and operands[2] the new one.
    const QString &catalogueFile = input.operands[0];
    // An empty folder would stand for the root: every real path would move (an unset variable).
    for (const QString &diskFolder : input.operands.mid(1)) {
        if (diskFolder.isEmpty())
            throw UsageError(u"OLD and NEW are disk folders, and \"\" names none ('/' is the root)"_s);
    }
    CatalogueDocument &document = workspace.document();
    document.holdFile(catalogueFile); // no other writer between reading and saving
    loadCatalogue(catalogueFile, document);
    Catalogue &catalogue = document.catalogue();
    const std::optional<QString> folder = input.option(u"--folder"_s);
    const Folder *top = folder ? existingFolder(catalogue, *folder) : nullptr;

    // The preview counts the records that would change before anything changes. When none would,
    // nothing is applied or saved and the status is ExitNothingFound.
    const Relocation relocation(top, input.operands[1], input.operands[2]);
    const Relocation::Preview preview = relocation.preview(catalogue);
    if (preview.changing == 0) {
        console.complain(u"no record has its real file in \"%1\""_s.arg(input.operands[1]));
        return ExitNothingFound;
    }
    relocation.apply(catalogue);
    saveCatalogue(document, catalogueFile, console);
    // Of the records changed, the preview also counts how many now point to files that exist.
    console.print(u"relocated: %1 records, %2 of them to existing files"_s.arg(preview.changing).arg(preview.existing));
    return ExitSuccess;
}

ExitStatus checkCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    CatalogueDocument &document = workspace.document();
    loadCatalogue(input.operands[0], document);
    QStringList folders;
    // Every folder operand must be an existing directory, and it is made absolute before the
    // check.
    for (const QString &operand : input.operands.mid(1)) {
        if (!QFileInfo(operand).isDir())
            throw UsageError(u"\"%1\" is not a folder"_s.arg(operand));
        folders << QDir(operand).absolutePath();
    }

    VerificationSession session(document.catalogue(), folders);
    session.setSkipList(skipListOption(input));
    const CatalogueCheck &check = *session.check();
    // A catalogued file prints its path and the place of the first record holding it. A new file
    // prints its path alone. Every other outcome is reported on standard error as unreadable with
    // its reason.
    const auto tell = [&](const VerifyResult &result) {
        switch (result.outcome) {
        case VerifyOutcome::Catalogued: {
            const FileDat *first = result.holders.front();
            console.print(u"catalogued\t"_s + readablePath(result.path) + u'\t' + Catalogue::folderPath(first->folder) + first->name);
            break;
        }
        case VerifyOutcome::New:
            console.print(u"new\t"_s + readablePath(result.path));
            break;
        default:
            console.complain(u"cannot read \"%1\": %2"_s.arg(readablePath(result.path), result.reason));
            break;
        }
    };
    const Interruption interruption;
    const bool completed = runReading(session, u"checking"_s, interruption, [&](std::vector<VerifyResult> &&found) {
        for (const VerifyResult &result : found)
            tell(result);
    });
    const DiskReadProblems &problems = check.problems();
    reportReadProblems(problems, console);
    reportPassedOver(problems.passedOver, console);

    const CatalogueCheck::Summary &summary = check.summary();
    console.complain(u"checked: %1 files catalogued (%2 bytes), %3 new (%4 bytes), %5 unreadable"_s
                         .arg(summary.cataloguedFiles)
                         .arg(summary.cataloguedBytes)
                         .arg(summary.newFiles)
                         .arg(summary.newBytes)
                         .arg(summary.unreadableFiles));
    // The summary is printed before an interruption is reported, so the totals for a partial check
    // are still shown.
    if (!completed) {
        console.complain(u"interrupted"_s);
        return ExitInterrupted;
    }
    // Unreadable files or read problems give a failure. Otherwise new files give ExitNothingFound
    // and none give ExitSuccess.
    if (summary.unreadableFiles > 0 || !problems.isEmpty())
        return ExitFailure;
    return summary.newFiles == 0 ? ExitSuccess : ExitNothingFound;
}
