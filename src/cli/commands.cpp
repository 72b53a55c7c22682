#include "cli/commands.h"

#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/duplicates.h"
#include "catalogue/support.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/interruption.h"
#include "digest/digestqueue.h"
#include "digest/filedigest.h"
#include "storage/cataloguedocument.h"
#include "storage/md5sumformat.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace Qt::StringLiterals;

namespace {

// A record as one line: its catalogue folder path and name, a tab, its real file.
QString recordLine(const FileDat &record)
{
    const QString realFile = record.realPath.isEmpty() ? QString() : record.filePath();
    return Catalogue::folderPath(record.folder) + record.name + u'\t' + realFile;
}

struct DigestCounts
{
    qint64 queued = 0;
    qint64 digested = 0;
    qint64 unreadable = 0;
};

const DigestProgress::Wording ProgressLineWording{u"digesting: %1 files (%2) left"_s, u", %1/s, about %2 left"_s,
                                                 u"h"_s, u"min"_s, u"s"_s};

// The digest queue worked off as the window does, from the first record queued on: while disk
// folders are still being read, the worker digests what was found. A record whose file is gone
// or cannot be read becomes missing, as in the window; here the reason is told. An interruption
// stops the digests: the record being digested and those after it stay pending.
class DigestRun : public RecordQueue
{
public:
    DigestRun(DigestQueue &queue, Console &console, const Interruption &interruption)
        : m_queue(queue)
    {
        QObject::connect(&queue, &DigestQueue::done, &m_context, [this] { ++m_counts.digested; });
        QObject::connect(&queue, &DigestQueue::failed, &m_context, [this, &console](FileDat *, const QString &reason) {
            ++m_counts.unreadable;
            console.complain(reason);
        });
        QObject::connect(&queue, &DigestQueue::drained, &m_context, [this] { m_loop.quit(); });
        QObject::connect(&interruption, &Interruption::requested, &m_context, [this] {
            m_queue.stop();
            m_loop.quit();
        });
        m_sinceEvents.start();
        if (!interruption.happened())
            m_queue.start();
    }

    void enqueue(FileDat *record) override
    {
        ++m_counts.queued;
        m_queue.enqueue(record);
    }

    // The report of other work, letting events run now and then so the queue keeps the worker fed.
    ProgressReport keepingTheQueueGoing(ProgressReport report)
    {
        report.step = [this, step = std::move(report.step)](qint64 value) {
            if (step)
                step(value);
            if (m_sinceEvents.elapsed() >= 5) {
                QCoreApplication::processEvents();
                m_sinceEvents.restart();
            }
        };
        return report;
    }

    // Waits until every record queued is digested, or the run is interrupted.
    DigestCounts finish(const Interruption &interruption)
    {
        if (m_queue.isEmpty() || interruption.happened())
            return m_counts;
        TerminalProgress progress(u"digesting"_s);
        QTimer ticker;
        ticker.setInterval(250);
        QObject::connect(&ticker, &QTimer::timeout, &m_context, [&] { progress.showLine(DigestProgress::describe(m_queue.progress(), ProgressLineWording)); });
        ticker.start();
        m_queue.start(); // it may have run dry while the folders were read
        m_loop.exec();
        return m_counts;
    }

private:
    DigestQueue &m_queue;
    DigestCounts m_counts;
    QObject m_context; // the connections end with the run
    QEventLoop m_loop;
    QElapsedTimer m_sinceEvents;
};

// The summary's tail and the status when a signal cut the digests short.
ExitStatus interruptedEnd(const QString &catalogueFile, const DigestCounts &counts, Console &console)
{
    console.complain(u"interrupted: %1 records digested and saved, %2 left pending; "
                     u"'sumvane-cli digest %3' digests them"_s
                         .arg(counts.digested)
                         .arg(counts.queued - counts.digested - counts.unreadable)
                         .arg(catalogueFile));
    return ExitInterrupted;
}

} // namespace

ExitStatus infoCommand(const CommandInput &input, Console &console)
{
    CatalogueDocument document;
    const CatalogueTotals totals = loadCatalogue(input.operands[0], document);
    const Catalogue &catalogue = document.catalogue();
    qint64 withDigest = 0;
    catalogue.forEachFolder([&](const Folder *folder) {
        for (const auto &record : folder->records())
            withDigest += record->md5.isEmpty() ? 0 : 1;
    });
    console.print(u"folders: "_s + QString::number(catalogue.folderCount()));
    console.print(u"records: "_s + QString::number(totals.records));
    console.print(u"size: "_s + formatSize(totals.size, true));
    console.print(u"with digest: "_s + QString::number(withDigest));
    console.print(u"without digest: "_s + QString::number(totals.records - withDigest));
    return ExitSuccess;
}

ExitStatus dupsCommand(const CommandInput &input, Console &console)
{
    CatalogueDocument document;
    loadCatalogue(input.operands[0], document);
    const Catalogue &catalogue = document.catalogue();
    std::vector<FileDat *> candidates;
    if (const std::optional<QString> folder = input.option(u"--folder"_s))
        gatherDuplicateCandidates(*existingFolder(catalogue, *folder), candidates);
    else
        gatherDuplicateCandidates(catalogue, candidates);

    const std::vector<DuplicateSet> sets = findDuplicateSets(candidates);
    if (sets.empty()) {
        console.complain(u"no duplicate files found"_s);
        return ExitNothingFound;
    }
    for (size_t i = 0; i < sets.size(); ++i) {
        if (i > 0)
            console.print(QString());
        console.print(sets[i].records.front()->md5.toString());
        for (const FileDat *record : sets[i].records)
            console.print(recordLine(*record));
    }
    return ExitSuccess;
}

ExitStatus findCommand(const CommandInput &input, Console &console)
{
    // The window's search: blanks are dropped and case does not count; only the length is checked.
    const QString code = QString(input.operands[1]).remove(u' ').toLower();
    static const QRegularExpression hex(u"^[0-9a-f]*$"_s);
    if (code.size() != Md5Code::Capacity || !hex.match(code).hasMatch())
        throw UsageError(u"\"%1\" is not an MD5 code of 32 hexadecimal digits"_s.arg(input.operands[1]));
    CatalogueDocument document;
    loadCatalogue(input.operands[0], document);
    const FileDat *found = document.catalogue().findFirstRecord([&](const FileDat &record) { return record.md5.view() == code; });
    if (!found) {
        console.complain(u"the MD5 code %1 is not in the catalogue"_s.arg(code));
        return ExitNothingFound;
    }
    console.print(recordLine(*found));
    return ExitSuccess;
}

ExitStatus addCommand(const CommandInput &input, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const std::optional<QString> under = input.option(u"--under"_s);
    const QStringList base = under ? folderPathNames(*under) : QStringList();
    QStringList diskFolders;
    for (const QString &operand : input.operands.mid(1)) {
        const QFileInfo folder(operand);
        if (!folder.isDir())
            throw UsageError(u"\"%1\" is not a folder"_s.arg(operand));
        // Records keep the absolute folder, so that their real files are found from anywhere.
        diskFolders << QDir::cleanPath(folder.absoluteFilePath());
    }

    const Interruption interruption;
    CatalogueDocument document;
    openForChange(catalogueFile, document);
    Catalogue &catalogue = document.catalogue();
    Folder *baseFolder = under ? addFolderPath(catalogue, base) : nullptr;
    DigestQueue queue(catalogue);
    DigestRun run(queue, console, interruption);
    qint64 leftOut = 0;
    for (const QString &diskFolder : diskFolders) {
        TerminalProgress progress(u"reading "_s + diskFolder);
        const DiskReadProblems problems =
            addDiskFolderRecords(catalogue, baseFolder, diskFolder, run, run.keepingTheQueueGoing(progress.report()));
        leftOut += reportReadProblems(problems, console);
    }
    const DigestCounts counts = run.finish(interruption);
    saveCatalogue(document, catalogueFile, console);
    QString summary = u"added: %1 records, %2 digested, %3 missing"_s.arg(counts.queued)
                          .arg(counts.digested)
                          .arg(counts.unreadable);
    if (leftOut > 0)
        summary += u", %1 left out"_s.arg(leftOut);
    console.print(summary);
    if (interruption.happened())
        return interruptedEnd(catalogueFile, counts, console);
    if (counts.unreadable > 0)
        return ExitFailure;
    return leftOut > 0 ? ExitLeftOut : ExitSuccess;
}

ExitStatus digestCommand(const CommandInput &input, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const Interruption interruption;
    CatalogueDocument document;
    document.holdFile(catalogueFile);
    loadCatalogue(catalogueFile, document);
    DigestQueue queue(document.catalogue());
    DigestRun run(queue, console, interruption);
    qint64 withoutFile = 0;
    document.catalogue().forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            if (!record->md5.isEmpty())
                continue;
            if (record->realPath.isEmpty())
                ++withoutFile;
            else
                run.enqueue(record.get());
        }
    });
    const DigestCounts counts = run.finish(interruption);
    if (counts.queued > 0)
        saveCatalogue(document, catalogueFile, console);
    QString summary = u"digested: %1 of %2 records, %3 missing"_s.arg(counts.digested).arg(counts.queued).arg(counts.unreadable);
    if (withoutFile > 0)
        summary += u", %1 without a real file"_s.arg(withoutFile);
    console.print(summary);
    if (interruption.happened())
        return interruptedEnd(catalogueFile, counts, console);
    return counts.unreadable > 0 ? ExitFailure : ExitSuccess;
}

// As md5sum reads a file: "-" is standard input; anything else is read to its end, whatever its
// size says. A folder is refused.
QString md5sumDigest(const QString &file)
{
    if (file == u"-")
        return digestToEnd(STDIN_FILENO, file);
    const int descriptor = ::open(commandLineBytes(file).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = descriptor < 0 ? errno : EISDIR;
        if (descriptor >= 0)
            ::close(descriptor);
        throw FileError(u"Cannot open file \"%1\": %2"_s.arg(file, qt_error_string(error)));
    }
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    return digestToEnd(descriptor, file);
}

ExitStatus md5Command(const CommandInput &input, Console &console)
{
    ExitStatus status = ExitSuccess;
    for (const QString &file : input.operands) {
        try {
            console.printBytes(commandLineBytes(md5sumLine(md5sumDigest(file).toLower(), file)));
        } catch (const FileError &failure) {
            console.complain(failure.message());
            status = ExitFailure;
        }
    }
    return status;
}
