/*
 * Commands that read or change a catalogue: info, dups (of files or of folders), find, add and
 * digest, plus md5, which digests files as md5sum does and reads no catalogue. The catalogue
 * commands load or open the catalogue named by the first operand into the workspace's document,
 * walk its folders and records, print result lines through the Console and return an ExitStatus.
 * They throw UsageError for a request that cannot be carried out. add and digest share one
 * pattern: an Interruption and a DigestRun over the workspace's digest queue, finished before the
 * catalogue is saved, so records digested before a signal are still written.
 */
#include "cli/commands.h"

#include "disks/diskcapture.h"

#include "catalogue/filenames.h"
#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/duplicates.h"
#include "catalogue/realfiles.h"
#include "catalogue/support.h"
#include "copies/duplicatefolders.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/digestrun.h"
#include "cli/interruption.h"
#include "digest/digestqueue.h"
#include "digest/filedigest.h"
#include "search/searchcriteria.h"
#include "storage/cataloguedocument.h"
#include "storage/md5sumformat.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace Qt::StringLiterals;

QString recordLine(const FileDat &record)
{
    // A record without a real path still gets its tab and an empty last column, so every line has
    // the same two columns.
    const QString realFile = record.realPath.isEmpty() ? QString() : readablePath(record.filePath());
    return Catalogue::folderPath(record.folder) + record.name + u'\t' + realFile;
}

ExitStatus infoCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    CatalogueDocument &document = workspace.document();
    // The record total comes from the load's totals, while the digest and size tallies come from
    // walking every folder; "without digest" is the difference of the two.
    const CatalogueTotals totals = loadCatalogue(input.operands[0], document);
    const Catalogue &catalogue = document.catalogue();
    qint64 withDigest = 0;
    qint64 knownSize = 0;
    qint64 ofUnknownSize = 0; // files not found when their records were made: -1 is no size
    catalogue.forEachFolder([&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            // A record counts as digested when its md5 is not empty.
            withDigest += record->md5.isEmpty() ? 0 : 1;
            // Records with a negative size are counted apart and left out of the sum: sizes 10, -1
            // and 5 print size 15 and "of unknown size: 1".
            if (record->size < 0)
                ++ofUnknownSize;
            else
                knownSize += record->size;
        }
    });
    console.print(u"folders: "_s + QString::number(catalogue.folderCount()));
    console.print(u"records: "_s + QString::number(totals.records));
    console.print(u"size: "_s + formatSize(knownSize, true));
    if (ofUnknownSize > 0)
        console.print(u"of unknown size: "_s + QString::number(ofUnknownSize));
    console.print(u"with digest: "_s + QString::number(withDigest));
    console.print(u"without digest: "_s + QString::number(totals.records - withDigest));
    return ExitSuccess;
}

namespace {

// With no --keep there is no rule, and dups lists whole sets; with one, it lists only the members
// to remove.
std::optional<KeepRule> keepRule(const std::optional<QString> &option)
{
    if (!option)
        return std::nullopt;
    static const QHash<QString, KeepRule> rules{{u"first"_s, KeepRule::First},
                                                 {u"newest"_s, KeepRule::Newest},
                                                 {u"oldest"_s, KeepRule::Oldest},
                                                 {u"shortest"_s, KeepRule::ShortestPath}};
    // The match is exact and case-sensitive: "Newest" is refused.
    const auto found = rules.constFind(*option);
    if (found == rules.cend())
        throw UsageError(u"\"%1\" is no rule to keep by: first, newest, oldest or shortest"_s.arg(*option));
    return *found;
}

} // namespace

namespace {

// Options that go with one way of dups only.
void refuseOptionsOfTheOtherWay(const CommandInput &input)
{
    const bool folders = input.has(u"--folders"_s);
    const QStringList ofFiles{u"--folder"_s, u"--min-size"_s, u"--summary"_s, u"--keep"_s};
    const QStringList ofFolders{u"--real-paths"_s, u"--keep-empty"_s, u"--min-share"_s};
    // With --folders the file options are the ones refused, otherwise the folder options: --keep
    // with --folders throws "--keep cannot be given with --folders".
    for (const QString &option : folders ? ofFiles : ofFolders) {
        if (input.has(option))
            throw UsageError(folders ? u"%1 cannot be given with --folders"_s.arg(option)
                                     : u"%1 goes with --folders only"_s.arg(option));
    }
}

int minSharePercent(const std::optional<QString> &option)
{
    // Without --min-share, the default of DuplicateFolderOptions is used.
    if (!option)
        return DuplicateFolderOptions().minSharePercent;
    bool ok = false;
    // Every '%' is removed, so "80%" and "80" both give 80; "0", "101" and "abc" are refused.
    const int percent = QString(*option).remove(u'%').toInt(&ok);
    if (!ok || percent < 1 || percent > 100)
        throw UsageError(u"\"%1\" is no share in percent from 1 to 100"_s.arg(*option));
    return percent;
}

QString matchKindText(const FolderMatch &match)
{
    // Overlapping leaves the switch to show its share, e.g. "share 60%", as does any kind outside
    // the three.
    switch (match.kind) {
    case FolderMatch::Kind::Identical: return u"identical"_s;
    case FolderMatch::Kind::Contained: return u"contained"_s;
    case FolderMatch::Kind::Overlapping: break;
    }
    return u"share %1%"_s.arg(match.sharePercent());
}

ExitStatus duplicateFoldersCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    DuplicateFolderOptions options;
    options.ignoreEmpty = !input.has(u"--keep-empty"_s);
    // Both options are read before the catalogue loads, so a bad share fails without reading it.
    options.minSharePercent = minSharePercent(input.option(u"--min-share"_s));
    loadCatalogue(input.operands[0], workspace.document());
    const Catalogue &catalogue = workspace.catalogue();
    std::vector<QString> paths;
    ContentTree tree;
    // Each tree builder fills the vector whose indexes the matches' first and second refer to;
    // paths is built in that order, so paths[match.first] names the right folder.
    if (input.has(u"--real-paths"_s)) {
        std::vector<RealPathFolder> folders;
        tree = realPathContentTree(catalogue, folders);
        for (const RealPathFolder &folder : folders)
            paths.push_back(readablePath(folder.path));
    } else {
        std::vector<Folder *> folders;
        tree = catalogueContentTree(catalogue, folders);
        for (const Folder *folder : folders)
            paths.push_back(Catalogue::folderPath(folder));
    }
    const DuplicateFolders found = findDuplicateFolders(tree, options);
    if (found.matches.empty()) {
        console.complain(u"no duplicate folders found"_s);
        return ExitNothingFound;
    }
    for (const FolderMatch &match : found.matches) {
        // One line per match: kind, the bytes of the first and second folder, then both paths,
        // separated by tabs.
        console.print(matchKindText(match) + u'\t' + QString::number(match.firstBytes) + u'\t'
                      + QString::number(match.secondBytes) + u'\t' + paths[size_t(match.first)] + u'\t'
                      + paths[size_t(match.second)]);
    }
    return ExitSuccess;
}

} // namespace

ExitStatus dupsCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    // Options of the other way are refused first, so a mixed command fails before anything is
    // read.
    refuseOptionsOfTheOtherWay(input);
    if (input.has(u"--folders"_s))
        return duplicateFoldersCommand(input, workspace, console);
    const std::optional<QString> minSizeText = input.option(u"--min-size"_s);
    // The size is parsed before loading; 0 means no lower limit.
    const qint64 minSize = minSizeText ? parseSize(*minSizeText) : 0;
    const std::optional<KeepRule> keep = keepRule(input.option(u"--keep"_s));
    CatalogueDocument &document = workspace.document();
    loadCatalogue(input.operands[0], document);
    const Catalogue &catalogue = document.catalogue();
    std::vector<FileDat *> candidates;
    if (const std::optional<QString> folder = input.option(u"--folder"_s))
        gatherDuplicateCandidates(*existingFolder(catalogue, *folder), candidates);
    else
        gatherDuplicateCandidates(catalogue, candidates);
    // The filter runs before grouping, so small files cannot form sets; records of unknown size
    // (-1) are dropped as well whenever a minimum is given.
    if (minSize > 0)
        std::erase_if(candidates, [minSize](const FileDat *record) { return record->size < minSize; });

    const std::vector<DuplicateSet> sets = findDuplicateSets(candidates);
    if (sets.empty()) {
        console.complain(u"no duplicate files found"_s);
        return ExitNothingFound;
    }
    // The summary adds each set's member count and wasted bytes and prints three lines instead of
    // the sets.
    if (input.has(u"--summary"_s)) {
        qint64 files = 0;
        qint64 wasted = 0;
        for (const DuplicateSet &set : sets) {
            const DuplicateFigures figures = duplicateFigures(set);
            files += figures.members;
            wasted += figures.wasted;
        }
        console.print(u"sets\t%1"_s.arg(sets.size()));
        console.print(u"files\t%1"_s.arg(files));
        console.print(u"wasted\t%1"_s.arg(wasted));
        return ExitSuccess;
    }
    for (size_t i = 0; i < sets.size(); ++i) {
        // With a rule, only the records that membersToRemove picks are printed, with no MD5 header
        // and no blank lines between sets.
        if (keep) {
            for (const FileDat *record : membersToRemove(sets[i], *keep))
                console.print(recordLine(*record));
            continue;
        }
        // Sets are separated by a blank line, with none before the first.
        if (i > 0)
            console.print(QString());
        // Hard links or one path twice: no copy that could go.
        const QString mark = duplicateFigures(sets[i]).isOneDiskFile() ? u"\tone disk file"_s : QString();
        // The set's first record gives the MD5 shown in the header.
        console.print(sets[i].records.front()->md5.toString() + mark);
        for (const FileDat *record : sets[i].records)
            console.print(recordLine(*record));
    }
    return ExitSuccess;
}

ExitStatus findCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    // The window's search: blanks are dropped and case does not count.
    const std::optional<QString> code = md5CodeFromText(input.operands[1]);
    // The code is checked before the catalogue loads, so a bad code fails without reading it.
    if (!code)
        throw UsageError(u"\"%1\" is not an MD5 code of 32 hexadecimal digits"_s.arg(input.operands[1]));
    CatalogueDocument &document = workspace.document();
    loadCatalogue(input.operands[0], document);
    // Only the first record with the code is found and printed; others with the same code are not
    // listed.
    const FileDat *found = document.catalogue().findFirstRecord([&](const FileDat &record) { return record.md5.view() == *code; });
    if (!found) {
        console.complain(u"the MD5 code %1 is not in the catalogue"_s.arg(*code));
        return ExitNothingFound;
    }
    console.print(recordLine(*found));
    return ExitSuccess;
}

namespace {

// A word as a POSIX shell reads it back: in single quotes, a quote inside written as '\''.
QString shellWord(const QString &word)
{
    // it's becomes 'it'\''s'.
    return u'\'' + QString(word).replace(u"'"_s, u"'\\''"_s) + u'\'';
}

// Adding a disk folder again lists each of its files a second time: what changed on the disk
// since is verify's to take in. Checked before anything is added, so that a refusal changes nothing.
void refuseFoldersAddedBefore(const Catalogue &catalogue, const std::optional<QStringList> &base,
                              const QStringList &diskFolders, const QString &catalogueFile)
{
    // The parent is looked up only with --under; when that path is not in the catalogue yet, no
    // target can exist and only the check for a folder given twice applies.
    const Folder *parent = base ? findFolderAtPath(catalogue, *base) : nullptr;
    for (qsizetype i = 0; i < diskFolders.size(); ++i) {
        const QString &diskFolder = diskFolders[i];
        const QString name = diskFolderName(diskFolder);
        const Folder *target = nullptr;
        if (!base)
            target = catalogue.findRootFolder(name);
        else if (parent)
            target = Catalogue::findChildFolder(parent, name);
        // indexOf returns the first occurrence, so an earlier index means this folder was given
        // before; since addCommand cleans absolute paths, "a" and "./a" are caught as the same
        // folder.
        if (diskFolders.indexOf(diskFolder) < i)
            throw UsageError(u"%1 is given twice: its files would be listed twice (--again adds them so)"_s.arg(diskFolder));
        // A catalogue folder of the same name is not enough to refuse: it must hold records of
        // real files within this disk folder.
        if (!target || !holdsRealFilesWithin(*target, diskFolder))
            continue;
        const QString folderPath = (base ? folderPathText(*base) : QString()) + folderPathText({name});
        throw Error(u"%1 is in the catalogue already: the catalogue folder %2 holds records of its files, and "
                    u"adding it again would list each of them twice; verify takes in what changed on the disk: "
                    u"sumvane-cli verify %3 --folder %4 --apply new,modified (--again adds the folder all the same)"_s
                        .arg(diskFolder, folderPath, shellWord(catalogueFile), shellWord(folderPath)));
    }
}

} // namespace

ExitStatus addCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const std::optional<QString> under = input.option(u"--under"_s);
    const QStringList base = under ? folderPathNames(*under) : QStringList();
    QStringList diskFolders;
    for (const QString &operand : input.operands.mid(1)) {
        const QFileInfo folder(operand);
        // Every operand is checked before the catalogue is opened, so a bad operand changes
        // nothing.
        if (!folder.isDir())
            throw UsageError(u"\"%1\" is not a folder"_s.arg(operand));
        // Records keep the absolute folder, so that their real files are found from anywhere.
        diskFolders << QDir::cleanPath(folder.absoluteFilePath());
    }
    const SkipList skip = skipListOption(input);

    const Interruption interruption;
    CatalogueDocument &document = workspace.document();
    openForChange(catalogueFile, document);
    Catalogue &catalogue = document.catalogue();
    if (!input.has(u"--again"_s))
        refuseFoldersAddedBefore(catalogue, under ? std::optional(base) : std::nullopt, diskFolders, catalogueFile);
    // baseFolder is nullptr when --under is absent; otherwise the missing folders of its path are
    // made here, after the check above.
    Folder *baseFolder = under ? addFolderPath(catalogue, base) : nullptr;
    DigestQueue &queue = workspace.digestQueue();
    DigestRun run(queue, console, interruption);
    qint64 leftOut = 0;
    qint64 passedOver = 0;
    qint64 onNoDisk = 0;
    {
        const DiskCapture capture(catalogue, workspace.diskSystem());
        for (const QString &diskFolder : diskFolders) {
            TerminalProgress progress(u"reading "_s + diskFolder);
            const DiskReadProblems problems = addDiskFolderRecords(catalogue, baseFolder, diskFolder, run,
                                                                   run.keepingTheQueueGoing(progress.report()), skip);
            // reportReadProblems returns how many items were left out, summed over all disk
            // folders.
            leftOut += reportReadProblems(problems, console);
            passedOver += problems.passedOver;
        }
        onNoDisk = capture.unidentified();
    }
    reportPassedOver(passedOver, console);
    // Digests still queued are settled before saving, and the catalogue is saved even after an
    // interruption, so finished digests are kept.
    const DigestCounts counts = run.finish(interruption);
    saveCatalogue(document, catalogueFile, console);
    QString summary = u"added: %1 records, %2 digested, %3 missing"_s.arg(counts.queued)
                          .arg(counts.digested)
                          .arg(counts.unreadable);
    if (leftOut > 0)
        summary += u", %1 left out"_s.arg(leftOut);
    if (onNoDisk > 0)
        summary += u", %1 on no known disk"_s.arg(onNoDisk);
    console.print(summary);
    // An interruption decides the status first, then unreadable files (ExitFailure), then items
    // left out.
    if (interruption.happened())
        return interruptedEnd(catalogueFile, counts, console);
    if (counts.unreadable > 0)
        return ExitFailure;
    return leftOut > 0 ? ExitLeftOut : ExitSuccess;
}

ExitStatus digestCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const Interruption interruption;
    CatalogueDocument &document = workspace.document();
    // The file is held before reading, so that no other writer comes between reading and saving.
    document.holdFile(catalogueFile);
    loadCatalogue(catalogueFile, document);
    DigestQueue &queue = workspace.digestQueue();
    DigestRun run(queue, console, interruption);
    qint64 withoutFile = 0;
    document.catalogue().forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            // Only records without a digest are queued, and only those with a real path; the
            // others are counted as being without a real file.
            if (!record->md5.isEmpty())
                continue;
            if (record->realPath.isEmpty())
                ++withoutFile;
            else
                run.enqueue(record.get());
        }
    });
    const DigestCounts counts = run.finish(interruption);
    // Nothing queued means nothing saved: the catalogue file is left untouched.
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
    // The name goes back to the bytes it came from, so that a file with a non-UTF-8 name still
    // opens.
    const int descriptor = ::open(commandLineBytes(file).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    // fstat checks the descriptor already opened, so the folder test applies to the very file that
    // is read; a failed open reports errno, a folder EISDIR.
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = descriptor < 0 ? errno : EISDIR;
        if (descriptor >= 0)
            ::close(descriptor);
        throw FileError(u"Cannot open file \"%1\": %2"_s.arg(file, qt_error_string(error)));
    }
    // The guard closes the descriptor whether digestToEnd returns or throws.
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    return digestToEnd(descriptor, file);
}

ExitStatus md5Command(const CommandInput &input, Workspace &, Console &console)
{
    ExitStatus status = ExitSuccess;
    // Each file is digested on its own: a failure is reported, the remaining files are still
    // digested, and the status becomes ExitFailure.
    for (const QString &file : input.operands) {
        try {
            // The digest is written in lowercase, and the line goes out as bytes, so that the name
            // is printed as it was given.
            console.printBytes(commandLineBytes(md5sumLine(md5sumDigest(file).toLower(), file)));
        } catch (const FileError &failure) {
            console.complain(failure.message());
            status = ExitFailure;
        }
    }
    return status;
}
