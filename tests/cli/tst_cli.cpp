/*
 * Runs the command-line program as a child process against catalogue files built here with the
 * catalogue and storage code, and checks its exit status, standard output, standard error and the
 * files it leaves behind. Helpers in the anonymous namespace build a small sample catalogue, start
 * the program directly, under strace with injected faults, or from an sh script, and turn a
 * catalogue file back into text lines that can be compared. Each TestCli private slot is one QTest
 * case, and a slot ending in _data supplies rows for its partner; every case works inside its own
 * QTemporaryDir. The search cases take their catalogue and rows from searchcases and compare the
 * program's answers with an in-process RecordSearch over the same saved file.
 */
#include "../search/searchcases.h"

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "search/recordsearch.h"
#include "storage/cataloguefile.h"
#include "storage/cataloguesave.h"
#include "storage/csvexport.h"

#include <QCryptographicHash>
#include <QHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>
#include <random>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Two codes whose text order is the reverse of their first appearance in the catalogue.
const QString codeX = u"fedcba9876543210fedcba9876543210"_s;
// Held by b1 and c1, so it forms the second duplicate set of the sample; in find_data its
// upper-case, blank-split form must still reach b1 first.
const QString codeY = u"abcdef0123456789abcdef0123456789"_s;
// Carried only by c2, so the sample has no duplicate set for it and find on it has exactly one
// answer.
const QString codeZ = u"00112233445566778899aabbccddeeff"_s;

// Result of one run of the program. It keeps its defaults, an exit code of -1 and both streams
// empty, when the program did not end normally in time, so every comparison against a real status
// fails instead of passing on stale data.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program with the given arguments and waits up to 120 seconds. A hang or a crash
// returns the default CliRun, never a partial one; both streams are read only after the process
// has ended.
CliRun runCli(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(QString::fromUtf8(SUMVANE_CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A file that cannot be opened reads as the marker text, so comparing it with expected bytes,
// empty ones included, fails visibly instead of matching by accident.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Creates any missing parent folders first, so callers can name files deep in new folders. Returns
// true only when the file opened and every byte was written, which lets QVERIFY catch short
// writes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Builds one record in memory and appends it to the folder. Every record gets the same file date;
// the state follows the digest: no digest makes it pending, a digest makes it done. realPath is
// the folder of the real file, and, as dups_data shows for a3, a missing final separator is
// supplied when the path is joined with the name.
void addRecord(Catalogue &catalogue, Folder *folder, const QString &name, const QString &md5,
               const QString &realPath, qint64 size = 10, const QString &comment = QString())
{
    auto record = std::make_unique<FileDat>();
    record->name = name;
    record->size = size;
    record->fileDate = toDayCount(QDateTime(QDate(2005, 3, 15), QTime(14, 7)));
    record->realPath = realPath;
    record->md5 = md5;
    record->comment = comment;
    record->state = md5.isEmpty() ? StatePending : StateDone;
    catalogue.appendRecord(folder, std::move(record));
}

// A\ a1 (X), a2 (no digest), a3 (X); A\B\ b1 (Y), b2 (X); C\ c1 (Y, no real path), c2 (Z);
// C\D\ without records.
void buildSample(Catalogue &catalogue)
{
    // Folders are created by parent, which fixes the pre-order that every test on the sample
    // relies on: A, A\B, C, C\D.
    Folder *a = catalogue.addFolder(nullptr, u"A"_s);
    Folder *b = catalogue.addFolder(a, u"B"_s);
    Folder *c = catalogue.addFolder(nullptr, u"C"_s);
    catalogue.addFolder(c, u"D"_s);
    addRecord(catalogue, a, u"a1.txt"_s, codeX, u"/data/A/"_s, 100);
    // The only record without a digest, and it holds nearly all of the size; its comment carries a
    // semicolon and Chinese text into the CSV export compared in exportIsTheWindowsCsv.
    addRecord(catalogue, a, u"a2.txt"_s, QString(), u"/data/A/"_s, 1'500'000, u"待定; 以后"_s);
    // A name with a blank and Chinese characters, and a real path without its final separator.
    addRecord(catalogue, a, u"a3 副本.txt"_s, codeX, u"/data/A"_s, 100);
    addRecord(catalogue, b, u"b1.txt"_s, codeY, u"/data/A/B/"_s, 7);
    addRecord(catalogue, b, u"b2.txt"_s, codeX, u"/data/A/B/"_s, 100);
    // No real path: in the dups listing its line ends in an empty second column.
    addRecord(catalogue, c, u"c1.txt"_s, codeY, QString(), 7);
    addRecord(catalogue, c, u"c2.txt"_s, codeZ, u"/data/C/"_s, 3);
}

// Writes the sample as sample.dat in the given folder and returns its path; commands that save it
// make the backup sample.bak beside it, which several tests look for. The totals filled in by the
// save are not used.
QString saveSample(const QTemporaryDir &folder)
{
    Catalogue catalogue;
    buildSample(catalogue);
    const QString path = folder.filePath(u"sample.dat"_s);
    CatalogueTotals totals;
    saveCatalogueFile(catalogue, path, totals);
    return path;
}

// Every folder path of the catalogue in pre-order, each followed by its records: folder path and
// name, digest, state and real file.
QStringList describe(const Catalogue &catalogue)
{
    // One line per folder, such as A\B\, followed by one line per record: folder path and name
    // joined, digest text, state number and real file path. A record without a digest shows two
    // blanks where the digest would be, as the expected lines of digestFinishesPendingRecords
    // show.
    QStringList lines;
    catalogue.forEachFolder([&](Folder *folder) {
        const QString path = Catalogue::folderPath(folder);
        lines << path;
        for (const auto &record : folder->records()) {
            lines << u"%1%2 %3 %4 %5"_s.arg(path, record->name, record->md5.toString())
                         .arg(record->state)
                         .arg(record->filePath());
        }
    });
    return lines;
}

// Errors of readCatalogueFile are not caught here, so a test that reads an unreadable file stops;
// savesSurviveBeingKilled catches the Error itself because it expects half-written files.
QStringList readCatalogue(const QString &path)
{
    Catalogue catalogue;
    CatalogueTotals totals;
    readCatalogueFile(path, catalogue, totals);
    return describe(catalogue);
}

// Lower-case hexadecimal text, the form the program prints and describe shows, so results compare
// directly with the program's output.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Runs the program under strace with the given filter and fault (such as
// {"-P", PATH, "-e", "inject=getdents64:error=EIO"}); none when strace cannot trace here.
std::optional<CliRun> runCliWithFault(const QStringList &straceArguments, const QStringList &arguments,
                                      const QString &workingFolder)
{
    // Without strace, or with an strace that cannot trace (the probe runs true under it), nullopt
    // is returned and callers skip instead of failing.
    if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
        return std::nullopt;
    QProcess probe;
    probe.start(u"strace"_s, {u"-o"_s, u"/dev/null"_s, u"true"_s});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        return std::nullopt;
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    // -f follows child processes too; the trace is sent to /dev/null because only the faults
    // injected by the given arguments and the program's own streams matter.
    process.start(u"strace"_s, QStringList{u"-f"_s, u"-o"_s, u"/dev/null"_s} + straceArguments
                                   + QStringList{QString::fromUtf8(SUMVANE_CLI_PATH)} + arguments);
    CliRun run;
    // As in runCli, a timeout or crash returns the default CliRun with exit code -1.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Runs the program from a shell script that ends in "$@" (the program and its arguments), for
// what only a shell makes: closed streams, names that are no UTF-8.
CliRun runCliFromShell(const QString &script, const QStringList &arguments, const QString &workingFolder)
{
    QProcess shell;
    shell.setWorkingDirectory(workingFolder);
    // With sh -c the word after the script becomes $0, so the program path is $1 and "$@" in the
    // script expands to the program and each of its arguments as separate words.
    shell.start(u"sh"_s, QStringList{u"-c"_s, script, u"sh"_s, QString::fromUtf8(SUMVANE_CLI_PATH)} + arguments);
    CliRun run;
    if (!shell.waitForFinished(120'000) || shell.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = shell.exitCode();
    run.out = shell.readAllStandardOutput();
    run.err = shell.readAllStandardError();
    return run;
}

} // namespace

// QTest runs each private slot as a test case in declared order; a slot whose name ends in _data
// supplies the rows that the slot of the same name fetches.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void info();
    void exportIsTheWindowsCsv();
    void dups_data();
    void dups();
    void find_data();
    void find();
    void addThenInfo();
    void addKeepsTheBackup();
    void addWithoutFoldersWritesNoFile();
    void addLeavesADamagedCatalogueAlone();
    void addSkipsNamesThatCannotBeReached();
    void addHoldsTheCatalogue();
    void addRefusesAFolderItHoldsAlready();
    void dupsCountEachDiskFileOnce();
    void folderPathsEscapeBackslashes();
    void savesSurviveBeingKilled();
    void digestFinishesPendingRecords();
    void anInterruptedAddSavesItsDigests();
    void addNamesWhatItLeftOut();
    void savesReachTheDiskBeforeAndAfterTheRename();
    void exportNeverWritesOntoTheCatalogue();
    void md5MatchesMd5sum();
    void md5TakesNamesThatAreNoUtf8();
    void md5GoesOnPastUnreadableFiles();
    void md5ReadsStandardInput();
    void outputThatCannotBeWrittenFails();
    void exitStatus_data();
    void exitStatus();
    void help();
    void version();
    void helpNamesTheListCommands();
    void importRefusesListsWithBadLines();
    void importAddsRecordsAndSaves();
    void exportMediaLeavesExistingLists();
    void checkTellsWhatIsCatalogued();
    void relocateMovesRealPaths();
    void outputsNeverReplaceInputs_data();
    void outputsNeverReplaceInputs();
    void outputsNeverReplaceTheBackup_data();
    void outputsNeverReplaceTheBackup();
    void aCatalogueThatCannotBeLookedAtIsLeftAlone_data();
    void aCatalogueThatCannotBeLookedAtIsLeftAlone();
    void addNamesFoldersThatFailWhileListed();
    void whatDisksKeepIsPassedOver_data();
    void whatDisksKeepIsPassedOver();
    void exportWritesStandardOutput_data();
    void exportWritesStandardOutput();
    void importOfNothingNewSavesNothing();
    void aClosedStandardOutputIsTold();
    void namesThatAreNoUtf8KeepTheirBytes();
    void infoLeavesUnknownSizesOut();
    // search
    void searchAnswersAsTheCore_data();
    void searchAnswersAsTheCore();
    void searchRefusesBadTerms_data();
    void searchRefusesBadTerms();
    void searchNamesTheRecordAPatternGivesUpOn();
    void searchTakesTheDiskAsTheShelfNamesIt_data();
    void searchTakesTheDiskAsTheShelfNamesIt();
    void searchEndsAtTheFirstOfManyNamesAPatternGivesUpOn();
};

void TestCli::info()
{
    // Runs info on the sample and expects exact counts: four folders (A, B, C and the empty D),
    // seven records, six of them with a digest.
    QTemporaryDir folder;
    const CliRun run = runCli({u"info"_s, saveSample(folder)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // The size is the sum of the seven records: 100 + 1,500,000 + 100 + 7 + 100 + 7 + 3 =
    // 1,500,317 bytes, shown through formatSize as the core shows it.
    const QString expected = u"folders: 4\nrecords: 7\nsize: %1\nwith digest: 6\nwithout digest: 1\n"_s.arg(
        formatSize(1'500'317, true));
    QCOMPARE(QString::fromUtf8(run.out), expected);
}

void TestCli::exportIsTheWindowsCsv()
{
    // The program's CSV must equal, byte for byte, what exportCsv writes for the same catalogue
    // read back, so the command adds or changes nothing in the file.
    QTemporaryDir folder;
    const QString catalogueFile = saveSample(folder);
    const QString ours = folder.filePath(u"cli.csv"_s);
    const CliRun run = runCli({u"export"_s, catalogueFile, ours});
    QCOMPARE(run.exitCode, 0);
    // The summary names the count and the output path as given on the command line.
    QCOMPARE(run.out, QByteArray("exported: 7 records to ") + ours.toUtf8() + '\n');

    Catalogue loaded;
    CatalogueTotals totals;
    readCatalogueFile(catalogueFile, loaded, totals);
    const QString window = folder.filePath(u"window.csv"_s);
    exportCsv(loaded, window);
    QCOMPARE(readFile(ours), readFile(window));
    // a2 has no digest and is still exported: records without a digest are not dropped.
    QVERIFY(readFile(ours).contains("a2.txt"));
}

void TestCli::dups_data()
{
    // Each row gives the options after the catalogue and the whole expected standard output.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");

    // Sets in the order of their first members, members in catalogue order (pre-order); a3's
    // real path lacks its final separator, and c1 has none.
    QTest::newRow("whole catalogue") << QStringList()
                                     << codeX + u"\n"
                                                u"A\\a1.txt\t/data/A/a1.txt\n"
                                                u"A\\a3 副本.txt\t/data/A/a3 副本.txt\n"
                                                u"A\\B\\b2.txt\t/data/A/B/b2.txt\n"
                                                u"\n"_s
                                            + codeY + u"\n"
                                                      u"A\\B\\b1.txt\t/data/A/B/b1.txt\n"
                                                      u"C\\c1.txt\t\n"_s;
    // One folder: its own records, not those of its subfolders.
    QTest::newRow("one folder") << QStringList{u"--folder"_s, u"A\\"_s}
                                << codeX + u"\nA\\a1.txt\t/data/A/a1.txt\nA\\a3 副本.txt\t/data/A/a3 副本.txt\n"_s;
    // The --folder=VALUE spelling must answer exactly as the two-word form above.
    QTest::newRow("one folder, option with =")
        << QStringList{u"--folder=A\\"_s} << codeX + u"\nA\\a1.txt\t/data/A/a1.txt\nA\\a3 副本.txt\t/data/A/a3 副本.txt\n"_s;
}

void TestCli::dups()
{
    // Both the sample file and the expected text are fixed, so any change in order, separators or
    // blank lines between sets shows as a mismatch.
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const CliRun run = runCli(QStringList{u"dups"_s, saveSample(folder)} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), expected);
    // A successful listing writes nothing on standard error.
    QCOMPARE(run.err, QByteArray());
}

void TestCli::find_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // The first in pre-order: A\B\ comes before the root folder C.
    QTest::newRow("upper case with blanks") << u" ABCDEF01 23456789 ABCDEF01 23456789 "_s
                                            << u"A\\B\\b1.txt\t/data/A/B/b1.txt\n"_s;
    // codeZ exists once, so there is no doubt which record answers.
    QTest::newRow("exact") << codeZ << u"C\\c2.txt\t/data/C/c2.txt\n"_s;
    // codeX is held by a1, a3 and b2; the first in pre-order, a1, is the only line printed.
    QTest::newRow("first of a set") << codeX.toUpper() << u"A\\a1.txt\t/data/A/a1.txt\n"_s;
}

void TestCli::find()
{
    // Only the first record in pre-order whose digest equals the code is printed, as catalogue
    // path, tab, real file.
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const CliRun run = runCli({u"find"_s, saveSample(folder), code});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), expected);
}

void TestCli::addThenInfo()
{
    QTemporaryDir folder;
    // The canonical path resolves any symbolic links in the temporary folder's path, so it matches
    // the absolute real paths the program stores.
    const QString root = QDir(folder.path()).canonicalPath();
    // 40,000 bytes; with the two three-byte files and the empty one the total is 3 + 0 + 3 +
    // 40,000 = 40,006.
    const QByteArray big(40'000, 'q');
    QVERIFY(writeFile(root + u"/photos/a b.txt"_s, "abc"));
    // An empty file is still catalogued and digested: its record holds the digest of no bytes.
    QVERIFY(writeFile(root + u"/photos/空.bin"_s, QByteArray()));
    QVERIFY(writeFile(root + u"/photos/2004/c.txt"_s, "abc"));
    QVERIFY(writeFile(root + u"/photos/2004/深 层/d.bin"_s, big));

    // A relative disk folder: the records still hold absolute real paths.
    const CliRun add = runCli({u"add"_s, u"cat.dat"_s, u"photos/"_s}, root);
    QCOMPARE(add.err, QByteArray());
    QCOMPARE(add.exitCode, 0);
    // Four files, all digested; the empty file counts as digested too.
    QCOMPARE(add.out, QByteArray("added: 4 records, 4 digested, 0 missing\n"));

    const QString abc = md5Of("abc");
    const QStringList expected{
        u"photos\\"_s,
        u"photos\\a b.txt %1 0 %2/photos/a b.txt"_s.arg(abc, root),
        u"photos\\空.bin %1 0 %2/photos/空.bin"_s.arg(md5Of({}), root),
        u"photos\\2004\\"_s,
        u"photos\\2004\\c.txt %1 0 %2/photos/2004/c.txt"_s.arg(abc, root),
        u"photos\\2004\\深 层\\"_s,
        u"photos\\2004\\深 层\\d.bin %1 0 %2/photos/2004/深 层/d.bin"_s.arg(md5Of(big), root),
    };
    QStringList catalogue = readCatalogue(root + u"/cat.dat"_s);
    catalogue.sort(); // the order of entries within a disk folder is the file system's
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QCOMPARE(catalogue, sortedExpected);

    const CliRun info = runCli({u"info"_s, root + u"/cat.dat"_s});
    QCOMPARE(info.exitCode, 0);
    // Three folders (photos, 2004 and 深 层) and the sizes traced above.
    QCOMPARE(QString::fromUtf8(info.out),
             u"folders: 3\nrecords: 4\nsize: %1\nwith digest: 4\nwithout digest: 0\n"_s.arg(
                 formatSize(40'006, true)));
}

void TestCli::addKeepsTheBackup()
{
    // Adding to an existing catalogue keeps the previous file, unchanged, as sample.bak, and
    // --under creates the missing folders New and Deeper below A before the disk folder.
    QTemporaryDir folder;
    const QString disk = folder.filePath(u"disk"_s);
    QVERIFY(writeFile(disk + u"/one.txt"_s, "1"));
    QVERIFY(writeFile(disk + u"/sub/two.txt"_s, "2"));
    const QString catalogueFile = saveSample(folder);
    // The sample as read before the add, to compare with the backup.
    const QStringList sample = readCatalogue(catalogueFile);

    const CliRun run = runCli({u"add"_s, catalogueFile, disk, u"--under"_s, u"A\\New\\Deeper\\"_s});
    QCOMPARE(run.exitCode, 0);
    // The backup reads back exactly as the catalogue did before the add.
    QCOMPARE(readCatalogue(folder.filePath(u"sample.bak"_s)), sample);

    const QStringList updated = readCatalogue(catalogueFile);
    const auto startOfB = updated.indexOf(u"A\\B\\"_s);
    const auto startOfNew = updated.indexOf(u"A\\New\\"_s);
    QVERIFY(startOfB > 0);
    QCOMPARE(startOfNew, startOfB + 3); // after B and its two records: the last child of A
    // The new branch in pre-order: New, Deeper, the disk folder named after the folder given, its
    // file, its subfolder and that file, then C as the next root folder.
    QCOMPARE(updated.mid(startOfNew, 7),
             (QStringList{u"A\\New\\"_s, u"A\\New\\Deeper\\"_s, u"A\\New\\Deeper\\disk\\"_s,
                          u"A\\New\\Deeper\\disk\\one.txt %1 0 %2/one.txt"_s.arg(md5Of("1"), disk),
                          u"A\\New\\Deeper\\disk\\sub\\"_s,
                          u"A\\New\\Deeper\\disk\\sub\\two.txt %1 0 %2/sub/two.txt"_s.arg(md5Of("2"), disk),
                          u"C\\"_s}));
    // Six lines more: New, Deeper, disk, one.txt, sub and two.txt.
    QCOMPARE(updated.size(), sample.size() + 6);
}

void TestCli::addWithoutFoldersWritesNoFile()
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(u"empty"_s);
    // Folders without any file: nothing to catalogue.
    QVERIFY(QDir().mkpath(empty + u"/only/folders"_s));

    // A new catalogue stays unwritten.
    const QString fresh = folder.filePath(u"fresh.dat"_s);
    // Success, yet no catalogue and no backup are written for a catalogue that would hold nothing.
    QCOMPARE(runCli({u"add"_s, fresh, empty}).exitCode, 0);
    QVERIFY(!QFileInfo::exists(fresh));
    QVERIFY(!QFileInfo::exists(folder.filePath(u"fresh.bak"_s)));

    // A catalogue file without folders becomes the backup, and nothing takes its name.
    const QString document = folder.filePath(u"tree.xml"_s);
    // A tree document with no folders, compressed with compressFile into a catalogue file: a
    // catalogue that reads but holds nothing.
    QVERIFY(writeFile(document, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Tree Total=\"0\" Folders=\"0\"/>"));
    const QString hollow = folder.filePath(u"hollow.dat"_s);
    compressFile(document, hollow, 3);
    const QByteArray hollowBytes = readFile(hollow);
    QCOMPARE(runCli({u"add"_s, hollow, empty}).exitCode, 0);
    // The empty catalogue moves to the backup name and no new file takes its place.
    QVERIFY(!QFileInfo::exists(hollow));
    QCOMPARE(readFile(folder.filePath(u"hollow.bak"_s)), hollowBytes);
}

// A file whose name is not UTF-8 is catalogued; a folder whose name is not is left out, and a
// warning names it.
void TestCli::addSkipsNamesThatCannotBeReached()
{
    QTemporaryDir folder;
    // The canonical path resolves links in the temporary folder's path, so the message compared
    // below matches what the program prints.
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/good"_s, "abc"));
    const QByteArray disk = QFile::encodeName(root + u"/disk/"_s);
    // The literal is split after \xff because a hexadecimal escape takes every following hex digit
    // and d is one; without the split the byte would not be followed by dir.
    QVERIFY(::mkdir((disk + "bad\xff" "dir").constData(), 0755) == 0);
    // One file with a non-UTF-8 name in the disk folder, one inside the non-UTF-8 folder; they are
    // made through the system calls because a QString cannot carry these bytes.
    for (const QByteArray &name : {QByteArray("bad\xffname"), QByteArray("bad\xff" "dir/inside")}) {
        const int descriptor = ::open((disk + name).constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(descriptor >= 0);
        ::close(descriptor);
    }
    // QDir cannot remove them.
    const auto removeBadNames = qScopeGuard([&] { std::filesystem::remove_all(disk.toStdString()); });
    const CliRun add = runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root);
    QCOMPARE(add.exitCode, 1); // done, but not everything could be read
    // Two records: good and the file named with the 0xff byte; the folder and the file inside it
    // are one entry left out.
    QCOMPARE(add.out, QByteArray("added: 2 records, 2 digested, 0 missing, 1 left out\n"));
    // The skipped folder is shown with its 0xff byte as the character U+00FF in UTF-8; the message
    // must come first on standard error.
    QVERIFY2(add.err.startsWith("sumvane-cli: skipped \"" + (root + u"/disk/bad\u00ffdir"_s).toUtf8() + '"'), add.err.constData());
    QVERIFY(add.err.contains("a folder whose name is not UTF-8, or a name that holds control characters"));
}

// A folder that cannot be read is named, counted in the summary, and the exit status says that
// not everything was read. A save's leftover temporary file goes with the next save.
void TestCli::addNamesWhatItLeftOut()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    // Folders nested beyond the longest path the system takes: the deepest cannot be read.
    const QByteArray name(250, 'n');
    // Each level is made and opened relative to the descriptor of the level above, so no call ever
    // needs the whole path; 20 names of 250 bytes make a path of over 5,000 bytes.
    int at = ::open(QFile::encodeName(root + u"/disk"_s).constData(), O_RDONLY | O_DIRECTORY);
    for (int depth = 0; depth < 20 && at >= 0; ++depth) {
        QVERIFY(::mkdirat(at, name.constData(), 0755) == 0);
        const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = next;
    }
    // A failed openat ends the loop early; this catches it.
    QVERIFY(at >= 0);
    ::close(at);
    // Declared after the QTemporaryDir, so it runs first and removes the deep tree with rm before
    // the temporary folder's own cleanup.
    const auto removeDeepTree = qScopeGuard([&] { QProcess::execute(u"rm"_s, {u"-rf"_s, root + u"/disk"_s}); });

    const CliRun add = runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root);
    QCOMPARE(add.exitCode, 1);
    // Only disk/a is catalogued; the deep branch is one entry left out.
    QCOMPARE(add.out, QByteArray("added: 1 records, 1 digested, 0 missing, 1 left out\n"));
    // Only the first level that cannot be read is named: nothing below it is reached, so standard
    // error has exactly one line.
    QVERIFY2(add.err.startsWith("sumvane-cli: cannot read folder " + (root + u"/disk/"_s).toUtf8()), add.err.constData());
    QCOMPARE(add.err.count('\n'), 1);
}

// Saves killed at any instant: each leaves a complete catalogue under the name or the backup
// name with every record saved before, and the next save leaves no temporary file behind.
void TestCli::savesSurviveBeingKilled()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/new"_s, "abc"));
    Catalogue base;
    Folder *records = base.addFolder(nullptr, u"Base"_s);
    // 20,000 records make each save long enough for kills to land inside it.
    for (int i = 0; i < 20'000; ++i)
        addRecord(base, records, u"file%1"_s.arg(i), codeX, u"/data/"_s);
    CatalogueTotals totals;
    // The starting catalogue is saved in-process, so the count known to be saved starts at 20,000.
    saveCatalogueFile(base, root + u"/cat.dat"_s, totals);

    // Number of records a file reads back with, or -1 when it is missing or cannot be read, so a
    // damaged file never counts as holding what was saved before.
    const auto recordsIn = [](const QString &file) -> qint64 {
        Catalogue catalogue;
        CatalogueTotals read;
        try {
            readCatalogueFile(file, catalogue, read);
        } catch (const Error &) {
            return -1;
        }
        return read.records;
    };
    std::mt19937 random(2026); // the instants vary; what must hold does not
    qint64 saved = 20'000;
    for (int kill = 0; kill < 20; ++kill) {
        QProcess add;
        add.setWorkingDirectory(root);
        // Every run adds the folder again: each is killed while it reads, digests or saves.
        add.start(QString::fromUtf8(SUMVANE_CLI_PATH), {u"add"_s, u"cat.dat"_s, u"disk"_s, u"--again"_s});
        QVERIFY(add.waitForStarted());
        // The kill lands at a random moment in the first 0.4 seconds of the run.
        QThread::usleep(std::uniform_int_distribution<int>(0, 400'000)(random));
        ::kill(pid_t(add.processId()), SIGKILL);
        add.waitForFinished();
        const qint64 underName = recordsIn(root + u"/cat.dat"_s);
        // The file under the name is enough when it holds all records known saved; otherwise the
        // backup must. For example, with saved at 20,000 and the name unreadable (-1), the backup
        // must read back with at least 20,000 records.
        const qint64 recovered = underName >= saved ? underName : recordsIn(root + u"/cat.bak"_s);
        QVERIFY2(recovered >= saved, qPrintable(u"kill %1: %2 records, %3 before"_s.arg(kill).arg(recovered).arg(saved)));
        // Grows only: a run that completed its save before the kill raises what every later check
        // must find.
        saved = std::max(saved, underName);
    }
    // A last run that is not killed must succeed.
    const CliRun last = runCli({u"add"_s, u"cat.dat"_s, u"disk"_s, u"--again"_s}, root);
    QVERIFY2(last.exitCode == 0, last.err.constData());
    // No leftover temporary save file of this catalogue remains after a complete run, hidden files
    // included.
    QCOMPARE(QDir(root).entryList({u".cat.dat.sumvane-*"_s}, QDir::Files | QDir::Hidden), QStringList());
    // The last run added the disk file once more, so the count is above every earlier one.
    QVERIFY(recordsIn(root + u"/cat.dat"_s) > saved);
}

// digest works off every record without a digest that has a real file, and saves.
void TestCli::digestFinishesPendingRecords()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/b"_s, "bcd"));
    Catalogue catalogue;
    Folder *disk = catalogue.addFolder(nullptr, u"disk"_s);
    addRecord(catalogue, disk, u"a"_s, QString(), root + u"/disk/"_s);
    // Already has a digest: digest does not read it again, and its digest stays codeX although the
    // file holds other bytes.
    addRecord(catalogue, disk, u"b"_s, codeX, root + u"/disk/"_s); // has one: left alone
    addRecord(catalogue, disk, u"gone"_s, QString(), root + u"/disk/"_s);
    // No real path at all: counted as without a real file instead of missing.
    addRecord(catalogue, disk, u"nowhere"_s, QString(), QString());
    CatalogueTotals totals;
    saveCatalogueFile(catalogue, root + u"/cat.dat"_s, totals);

    const CliRun run = runCli({u"digest"_s, u"cat.dat"_s}, root);
    QCOMPARE(run.exitCode, 2); // one file could not be digested
    // Two candidates, a and gone: a is digested, gone is missing; nowhere is counted apart.
    QCOMPARE(run.out, QByteArray("digested: 1 of 2 records, 1 missing, 1 without a real file\n"));
    QVERIFY2(run.err.contains("/disk/gone"), run.err.constData());
    QCOMPARE(readCatalogue(root + u"/cat.dat"_s),
             (QStringList{u"disk\\"_s, u"disk\\a %1 0 %2/disk/a"_s.arg(md5Of("abc"), root),
                          u"disk\\b %1 0 %2/disk/b"_s.arg(codeX, root),
                          u"disk\\gone  3 %1/disk/gone"_s.arg(root), u"disk\\nowhere  3 /nowhere"_s}));
    // The catalogue was saved over the old one, so a backup now exists.
    QVERIFY(QFile::exists(root + u"/cat.bak"_s));
}

// Ctrl-C during add, at random moments: the catalogue is saved with every digest made before the
// signal, the rest pending, and exit status 130; digest then finishes them.
void TestCli::anInterruptedAddSavesItsDigests()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    // Enough to read for the signal to land while the files are digested.
    std::mt19937 random(13);
    QHash<QString, QString> truth;
    // 300 files of 1 MiB of random bytes, about 300 MiB to digest, so the signal lands while add
    // is busy.
    QByteArray content(1 << 20, '\0');
    for (int i = 0; i < 300; ++i) {
        for (char &byte : content)
            byte = char(random());
        const QString name = u"f%1"_s.arg(i, 3, 10, QChar(u'0'));
        QVERIFY(writeFile(root + u"/disk/"_s + name, content));
        // The expected digest of each file, by name, to judge every record read back.
        truth.insert(name, md5Of(content));
    }
    // Every record of the saved catalogue: "digested" when its digest is the file's, "pending"
    // without one, else what is wrong.
    const auto recordStates = [&] {
        Catalogue catalogue;
        CatalogueTotals totals;
        readCatalogueFile(root + u"/cat.dat"_s, catalogue, totals);
        QStringList states;
        catalogue.forEachFolder([&](Folder *f) {
            for (const auto &record : f->records()) {
                if (record->md5.isEmpty())
                    states << u"pending"_s;
                else
                    states << (record->md5.toString() == truth.value(record->name) ? u"digested"_s : record->name + u" wrong"_s);
            }
        });
        return states;
    };
    // What a finished run must give: one "digested" for each of the 300 files.
    const QStringList allDigested(truth.size(), u"digested"_s);

    int interrupted = 0;
    for (int round = 0; round < 6 && interrupted < 3; ++round) {
        // Each round starts with no catalogue, so every record read back comes from this run
        // alone.
        QFile::remove(root + u"/cat.dat"_s);
        QProcess add;
        add.setWorkingDirectory(root);
        add.start(QString::fromUtf8(SUMVANE_CLI_PATH), {u"add"_s, u"cat.dat"_s, u"disk"_s});
        QVERIFY(add.waitForStarted());
        // The lock shows that add has begun its work, and heeds the signal from then on.
        QElapsedTimer starting;
        starting.start();
        // Waits for the lock file, polling every half millisecond, for at most 30 seconds.
        while (!QFile::exists(root + u"/.cat.dat.sumvane.lock"_s) && starting.elapsed() < 30'000)
            QThread::usleep(500);
        // Then up to 0.15 seconds more before SIGINT, so the signal lands at varying points of the
        // digesting.
        QThread::usleep(std::uniform_int_distribution<int>(0, 150'000)(random));
        ::kill(pid_t(add.processId()), SIGINT);
        QVERIFY(add.waitForFinished(60'000));
        QCOMPARE(add.exitStatus(), QProcess::NormalExit); // it ended by itself, having saved
        if (add.exitCode() == 0) { // done before the signal came
            QCOMPARE(recordStates(), allDigested);
            continue;
        }
        // 130 is the status of a run ended by the interruption after saving.
        QCOMPARE(add.exitCode(), 130);
        ++interrupted;
        QVERIFY2(add.readAllStandardError().contains("interrupted: "), "the interruption is told");
        const QStringList states = recordStates();
        QCOMPARE(states.size(), truth.size());
        // No record holds a wrong digest: each is either right or pending.
        QCOMPARE(states.count(u"digested"_s) + states.count(u"pending"_s), states.size());
        // A later digest run must finish every pending record with the right digest.
        const CliRun digest = runCli({u"digest"_s, u"cat.dat"_s}, root);
        QCOMPARE(digest.exitCode, 0);
        QCOMPARE(recordStates(), allDigested);
    }
    // Up to six rounds, stopping after three interruptions; at least one round must have been
    // interrupted.
    QVERIFY2(interrupted > 0, "no signal came while add was running");
}

// A backslash inside a folder name is written twice on the command line.
void TestCli::folderPathsEscapeBackslashes()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/b"_s, "abc"));
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s, u"--under"_s, u"x\\\\y\\"_s}, root).exitCode, 0);
    Catalogue catalogue;
    CatalogueTotals totals;
    readCatalogueFile(root + u"/cat.dat"_s, catalogue, totals);
    QCOMPARE(catalogue.rootFolders().front()->name(), u"x\\y"_s);
    // --folder takes the same escaping: x\y, then the disk folder.
    const CliRun dups = runCli({u"dups"_s, u"cat.dat"_s, u"--folder"_s, u"x\\\\y\\disk\\"_s}, root);
    QCOMPARE(dups.exitCode, 0);
    QVERIFY(dups.out.contains("x\\y\\disk\\a"));
}

// Adding a disk folder that its catalogue folder holds already would list every file twice: add
// refuses, before anything is added, and points to verify; --again adds it all the same.
void TestCli::addRefusesAFolderItHoldsAlready()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/sub/b"_s, "bcd"));
    QVERIFY(writeFile(root + u"/elsewhere/disk/c"_s, "cde"));
    QVERIFY(writeFile(root + u"/fresh/d"_s, "def"));
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root).exitCode, 0);
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s, u"--under"_s, u"X\\"_s}, root).exitCode, 0);
    // The catalogue and its backup as they stand; every refusal below must leave both byte for
    // byte.
    const QByteArray saved = readFile(root + u"/cat.dat"_s);
    const QByteArray backup = readFile(root + u"/cat.bak"_s);

    // The full refusal message for a disk folder and the catalogue folder that holds it, including
    // the verify command line it suggests.
    const auto held = [&](const QString &diskFolder, const QString &catalogueFolder) {
        return u"sumvane-cli: %1 is in the catalogue already: the catalogue folder %2 holds records of its files, "
               u"and adding it again would list each of them twice; verify takes in what changed on the disk: "
               u"sumvane-cli verify 'cat.dat' --folder '%2' --apply new,modified (--again adds the folder all the same)\n"_s
            .arg(root + diskFolder, catalogueFolder);
    };
    const QList<std::pair<QStringList, QString>> refusals{
        {{u"disk"_s}, held(u"/disk"_s, u"disk\\"_s)},
        {{u"disk/"_s, u"--under"_s, u"X\\"_s}, held(u"/disk"_s, u"X\\disk\\"_s)},
        {{u"disk/sub"_s, u"--under"_s, u"disk\\"_s}, held(u"/disk/sub"_s, u"disk\\sub\\"_s)},
        // The first alone would be added: nothing is, when one is refused.
        {{u"elsewhere/disk"_s, u"disk"_s}, held(u"/disk"_s, u"disk\\"_s)},
        {{u"fresh"_s, u"./fresh"_s},
         u"sumvane-cli: %1/fresh is given twice: its files would be listed twice (--again adds them so)\n"
         u"sumvane-cli: try 'sumvane-cli --help' for more information\n"_s.arg(root)},
    };
    for (const auto &[arguments, message] : refusals) {
        const CliRun refused = runCli(QStringList{u"add"_s, u"cat.dat"_s} + arguments, root);
        // Every refusal: status 2, nothing on standard output, and catalogue and backup unchanged.
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(refused.out, QByteArray());
        QCOMPARE(QString::fromUtf8(refused.err), message);
        QCOMPARE(readFile(root + u"/cat.dat"_s), saved);
        QCOMPARE(readFile(root + u"/cat.bak"_s), backup);
    }

    // Files of another disk folder of the same name are no records of this one.
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"elsewhere/disk"_s}, root).exitCode, 0);
    const CliRun again = runCli({u"add"_s, u"cat.dat"_s, u"disk"_s, u"--again"_s}, root);
    QCOMPARE(again.exitCode, 0);
    // --again adds disk's two files a and sub/b once more.
    QCOMPARE(again.out, QByteArray("added: 2 records, 2 digested, 0 missing\n"));
    // 2 + 2 from the two adds at the start, 1 from elsewhere/disk and 2 from --again make 7; the
    // second line of info holds the record count.
    QCOMPARE(runCli({u"info"_s, u"cat.dat"_s}, root).out.split('\n').at(1), QByteArray("records: 7"));
    const CliRun help = runCli({u"--help"_s});
    // The help names the --again option in the add synopsis.
    QVERIFY(help.out.contains("add CATALOGUE DIR... [--under PATH] [--again]"));
}

// Hard links and one path twice are one disk file: they waste nothing, and such a set is marked.
void TestCli::dupsCountEachDiskFileOnce()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/c"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/x"_s, "xyz"));
    // b becomes a hard link to a: two names, one disk file.
    QCOMPARE(::link(QFile::encodeName(root + u"/disk/a"_s).constData(), QFile::encodeName(root + u"/disk/b"_s).constData()), 0);
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root).exitCode, 0);
    // a and b are one file, c another: one copy too many.
    QCOMPARE(runCli({u"dups"_s, u"cat.dat"_s, u"--summary"_s}, root).out, QByteArray("sets\t1\nfiles\t3\nwasted\t3\n"));

    // Every path twice: still the two files of three bytes, and x is one file.
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s, u"--again"_s}, root).exitCode, 0);
    // Now abc has six paths and xyz two, eight files in two sets; the extra paths are the same
    // disk files, so the waste stays 3.
    QCOMPARE(runCli({u"dups"_s, u"cat.dat"_s, u"--summary"_s}, root).out, QByteArray("sets\t2\nfiles\t8\nwasted\t3\n"));
    const CliRun listed = runCli({u"dups"_s, u"cat.dat"_s}, root);
    QCOMPARE(listed.exitCode, 0);
    const QString x = u"disk\\x\t%1/disk/x\n"_s.arg(root);
    // xyz's set is two catalogue paths of one disk file: it is marked as such and ends the
    // listing.
    QVERIFY2(listed.out.endsWith((u"\n%1\tone disk file\n"_s.arg(md5Of("xyz")) + x + x).toUtf8()), listed.out.constData());
    // abc's set comes first, as the first set in catalogue order.
    QVERIFY(listed.out.startsWith((md5Of("abc") + u"\n"_s).toUtf8()));
}

// Another process that holds the catalogue keeps add away from it; a lock left by a process
// that is gone is taken over.
void TestCli::addHoldsTheCatalogue()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    {
        // The lock the program uses for cat.dat, held by this test so that add finds it taken.
        QLockFile held(root + u"/.cat.dat.sumvane.lock"_s);
        QVERIFY(held.tryLock(0));
        const CliRun refused = runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root);
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("is in use by another program"), refused.err.constData());
        // Refused before anything was written: no catalogue appears.
        QVERIFY(!QFile::exists(root + u"/cat.dat"_s));
    }
    // A lock file left empty by a process killed as it made it names no owner: once it is older
    // than a live process could take to write it, it holds nothing.
    {
        QFile empty(root + u"/.cat.dat.sumvane.lock"_s);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // An empty lock file dated ten seconds back.
        QVERIFY(empty.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    }
    // The stale empty lock is taken over and the add succeeds.
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root).exitCode, 0);
    // The program removes its lock when it ends.
    QVERIFY(!QFile::exists(root + u"/.cat.dat.sumvane.lock"_s));
    QFile::remove(root + u"/cat.dat"_s);

    // The lock of a process that is gone: a number no process has.
    QVERIFY(writeFile(root + u"/.cat.dat.sumvane.lock"_s, "2147483600\nsumvane-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    const CliRun add = runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root);
    QCOMPARE(add.exitCode, 0);
    QVERIFY(QFile::exists(root + u"/cat.dat"_s));
    QVERIFY(!QFile::exists(root + u"/.cat.dat.sumvane.lock"_s));

    // A save cut short left its temporary file: the next save of the catalogue removes it.
    QVERIFY(writeFile(root + u"/.cat.dat.sumvane-AbC123.tmp"_s, "half"));
    // A leftover of the same form but for another catalogue name.
    QVERIFY(writeFile(root + u"/.other.dat.sumvane-AbC123.tmp"_s, "not ours"));
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s, u"--again"_s}, root).exitCode, 0);
    QVERIFY(!QFile::exists(root + u"/.cat.dat.sumvane-AbC123.tmp"_s));
    // Only leftovers named for this catalogue are removed.
    QVERIFY(QFile::exists(root + u"/.other.dat.sumvane-AbC123.tmp"_s));

    // The lock lies in the folder being read while it is read: it is no file of the disk's.
    QVERIFY(writeFile(root + u"/here/b"_s, "b"));
    const CliRun here = runCli({u"add"_s, u"here/cat.dat"_s, u"here"_s}, root);
    QCOMPARE(here.exitCode, 0);
    // The catalogue and its lock lie inside here/, the folder being added, and only b is counted.
    QCOMPARE(here.out, QByteArray("added: 1 records, 1 digested, 0 missing\n"));
}

// The new catalogue is synced before it takes the name, the folder after: a power cut cannot
// leave an empty file under the name.
void TestCli::savesReachTheDiskBeforeAndAfterTheRename()
{
    if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QProcess strace;
    strace.setWorkingDirectory(root);
    // Only fsync and the rename calls are traced, into trace.txt in the root; -f takes child
    // processes in as well.
    strace.start(u"strace"_s, {u"-f"_s, u"-e"_s, u"trace=fsync,rename,renameat,renameat2"_s, u"-o"_s, u"trace.txt"_s,
                               QString::fromUtf8(SUMVANE_CLI_PATH), u"add"_s, u"cat.dat"_s, u"disk"_s});
    QVERIFY(strace.waitForFinished(120'000));
    // A failing strace that traced nothing means tracing is not possible here.
    if (strace.exitCode() != 0 && readFile(root + u"/trace.txt"_s).isEmpty())
        QSKIP("strace cannot trace here");
    QCOMPARE(strace.exitCode(), 0);
    QStringList calls;
    // One entry per successful fsync, and per successful rename whose line holds a path ending in
    // cat.dat; failed calls (= -1) are left out.
    for (const QByteArray &line : readFile(root + u"/trace.txt"_s).split('\n')) {
        if (line.contains("fsync(") && !line.contains("= -1"))
            calls << u"fsync"_s;
        else if (line.contains("rename") && line.contains("cat.dat\"") && !line.contains("= -1"))
            calls << u"rename"_s;
    }
    const qsizetype rename = calls.indexOf(u"rename"_s);
    // The first such rename must come right after an fsync, and another fsync must follow it.
    QVERIFY2(rename > 0 && calls[rename - 1] == u"fsync"_s, qPrintable(calls.join(u' ')));
    QVERIFY2(calls.indexOf(u"fsync"_s, rename) > rename, qPrintable(calls.join(u' ')));
}

// An output that is an input under another name (a second hard link) is refused.
void TestCli::exportNeverWritesOntoTheCatalogue()
{
    QTemporaryDir folder;
    const QString catalogueFile = saveSample(folder);
    const QByteArray before = readFile(catalogueFile);
    const QString twin = folder.filePath(u"twin.csv"_s);
    // twin.csv is a second hard link to the catalogue: another name, the same file.
    QVERIFY(::link(QFile::encodeName(catalogueFile).constData(), QFile::encodeName(twin).constData()) == 0);
    const CliRun run = runCli({u"export"_s, catalogueFile, twin});
    QCOMPARE(run.exitCode, 2);
    // Refused with status 2 and the catalogue bytes untouched.
    QCOMPARE(readFile(catalogueFile), before);
}

void TestCli::addLeavesADamagedCatalogueAlone()
{
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath(u"disk/one.txt"_s), "1"));
    const QString damaged = folder.filePath(u"damaged.dat"_s);
    QByteArray bytes = readFile(saveSample(folder));
    // Cut to half its bytes, so it no longer reads as a catalogue.
    bytes.truncate(bytes.size() / 2);
    QVERIFY(writeFile(damaged, bytes));

    const CliRun run = runCli({u"add"_s, damaged, folder.filePath(u"disk"_s)});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("cannot read the catalogue"), run.err.constData());
    // The damaged file stays byte for byte and no backup of it is made.
    QCOMPARE(readFile(damaged), bytes);
    QVERIFY(!QFileInfo::exists(folder.filePath(u"damaged.bak"_s)));
}

void TestCli::md5MatchesMd5sum()
{
    if (QStandardPaths::findExecutable(u"md5sum"_s).isEmpty())
        QSKIP("md5sum is not installed");
    QTemporaryDir folder;
    // Names with a blank, Chinese characters, a backslash and a newline; the program's output must
    // equal md5sum's byte for byte, including how md5sum writes the last two names.
    const QList<std::pair<QString, QByteArray>> files{
        {u"abc"_s, "abc"},
        {u"empty"_s, {}},
        {u"with space.bin"_s, QByteArray(31'745, '\x5a')},
        {u"中文 名.txt"_s, "文字"},
        {u"back\\slash"_s, "\\"},
        {u"line\nbreak"_s, "\n"},
    };
    QStringList names;
    for (const auto &[name, bytes] : files) {
        QVERIFY(writeFile(folder.filePath(name), bytes));
        names << name;
    }
    names << folder.filePath(u"abc"_s); // an absolute path is printed as given too
    // Reading /proc/version also checks that the file is read to its end instead of by its
    // reported size.
    names << u"/proc/version"_s;          // its size says 0: read to the end, as md5sum does

    QProcess md5sum;
    md5sum.setWorkingDirectory(folder.path());
    md5sum.start(u"md5sum"_s, names);
    QVERIFY(md5sum.waitForFinished());
    const QByteArray expected = md5sum.readAllStandardOutput();
    // One line per name, so md5sum read every file.
    QCOMPARE(expected.count('\n'), names.size());

    const CliRun run = runCli(QStringList{u"md5"_s} + names, folder.path());
    QCOMPARE(run.exitCode, 0);
    // Same status, and output identical to md5sum's.
    QCOMPARE(run.out, expected);
}

// Names that are no UTF-8 are opened and written by their bytes, as md5sum does. The shell
// makes them: no QString can carry them to a program.
void TestCli::md5TakesNamesThatAreNoUtf8()
{
    if (QStandardPaths::findExecutable(u"md5sum"_s).isEmpty())
        QSKIP("md5sum is not installed");
    QTemporaryDir folder;
    // QDir cannot name these files to remove them.
    const auto removeFiles = qScopeGuard([&] { QProcess::execute(u"rm"_s, {u"-rf"_s, folder.path()}); });
    // The script makes three files whose names come from printf octal escapes, the second also
    // holding a backslash, and runs the given command on them.
    const QString script = u"a=$(printf 'bad\\377name'); b=$(printf 'x\\\\y\\376'); c=$(printf '\\355\\240\\200');"
                           u" printf abc > \"$a\"; printf def > \"$b\"; : > \"$c\"; \"$@\" \"$a\" \"$b\" \"$c\""_s;
    const auto runWith = [&](const QStringList &command) {
        QProcess shell;
        shell.setWorkingDirectory(folder.path());
        shell.start(u"sh"_s, QStringList{u"-c"_s, script, u"sh"_s} + command);
        shell.waitForFinished();
        // Only the exit code and standard output are compared; standard error is not used.
        return std::pair{shell.exitCode(), shell.readAllStandardOutput()};
    };
    const auto [expectedStatus, expected] = runWith({u"md5sum"_s});
    QCOMPARE(expectedStatus, 0);
    // md5sum itself writes the raw bytes of the names.
    QVERIFY2(expected.contains("  bad\377name\n") && expected.contains("  x\\\\y\376"), expected.constData());
    const auto [status, out] = runWith({QString::fromUtf8(SUMVANE_CLI_PATH), u"md5"_s});
    QCOMPARE(status, 0);
    // The program gives the same status and the same bytes as md5sum.
    QCOMPARE(out, expected);
}

// "-" is standard input, as for md5sum.
void TestCli::md5ReadsStandardInput()
{
    QProcess process;
    process.start(QString::fromUtf8(SUMVANE_CLI_PATH), {u"md5"_s, u"-"_s});
    QVERIFY(process.waitForStarted());
    // "abc" is written, then the channel closed so the program sees the end of input.
    process.write("abc");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    // The well-known MD5 of "abc", with "-" as the name.
    QCOMPARE(process.readAllStandardOutput(), QByteArray("900150983cd24fb0d6963f7d28e17f72  -\n"));
}

// Results that cannot be written (a full disk) are no success.
void TestCli::outputThatCannotBeWrittenFails()
{
    QTemporaryDir folder;
    QProcess process;
    // /dev/full fails every write with no space left on the device.
    process.setStandardOutputFile(u"/dev/full"_s);
    process.start(QString::fromUtf8(SUMVANE_CLI_PATH), {u"info"_s, saveSample(folder)});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 2);
    // Status 2 and one message naming the failed write and the system's reason.
    QCOMPARE(process.readAllStandardError(), QByteArray("sumvane-cli: cannot write to standard output: No space left on device\n"));
}

void TestCli::md5GoesOnPastUnreadableFiles()
{
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath(u"abc"_s), "abc"));
    // missing cannot be opened and "." is a folder; abc between them is still digested.
    const CliRun run = runCli({u"md5"_s, u"missing"_s, u"abc"_s, u"."_s}, folder.path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, md5Of("abc").toLatin1() + "  abc\n");
    // One message per unreadable name, in order.
    const QList<QByteArray> messages = run.err.trimmed().split('\n');
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].startsWith("sumvane-cli: ") && messages[0].contains("\"missing\""), run.err.constData());
    QVERIFY2(messages[1].contains("\".\""), run.err.constData());
}

void TestCli::exitStatus_data()
{
    // Each row gives the arguments, the expected status and text that standard error must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");

    const QString sample = u"SAMPLE"_s; // replaced by the sample catalogue's path
    QTest::newRow("no arguments") << QStringList() << 2 << QByteArray("Usage: sumvane-cli");
    // list is not a command of the program.
    QTest::newRow("unknown command") << QStringList{u"list"_s, sample} << 2 << QByteArray("unknown command \"list\"");
    QTest::newRow("too many operands") << QStringList{u"info"_s, sample, sample} << 2
                                       << QByteArray("usage: sumvane-cli info CATALOGUE");
    QTest::newRow("too few operands") << QStringList{u"find"_s, sample} << 2
                                      << QByteArray("usage: sumvane-cli find CATALOGUE CODE");
    QTest::newRow("unknown option") << QStringList{u"find"_s, sample, codeX, u"--folder"_s, u"A\\"_s} << 2
                                    << QByteArray("unknown option \"--folder\"");
    QTest::newRow("option without value") << QStringList{u"dups"_s, sample, u"--folder"_s} << 2
                                          << QByteArray("--folder needs");
    QTest::newRow("option twice") << QStringList{u"dups"_s, sample, u"--folder=A\\"_s, u"--folder=C\\"_s} << 2
                                  << QByteArray("more than once");
    QTest::newRow("path without backslash") << QStringList{u"dups"_s, sample, u"--folder"_s, u"A"_s} << 2
                                            << QByteArray("\"A\" is not a catalogue folder path");
    QTest::newRow("path naming no folder") << QStringList{u"dups"_s, sample, u"--folder"_s, u"A\\X\\"_s} << 2
                                           << QByteArray("no folder \"A\\X\\\"");
    QTest::newRow("names match exactly") << QStringList{u"dups"_s, sample, u"--folder"_s, u"a\\"_s} << 2
                                         << QByteArray("no folder \"a\\\"");
    QTest::newRow("empty folder name") << QStringList{u"dups"_s, sample, u"--folder"_s, u"\\"_s} << 2
                                       << QByteArray("holds an empty folder name");
    // A leading backslash gives an empty first name.
    QTest::newRow("empty first name") << QStringList{u"dups"_s, sample, u"--folder"_s, u"\\A\\"_s} << 2
                                      << QByteArray("holds an empty folder name");
    QTest::newRow("32 characters, not hexadecimal")
        << QStringList{u"find"_s, sample, QString(32, u'z')} << 2 << QByteArray("is not an MD5 code");
    QTest::newRow("missing catalogue") << QStringList{u"info"_s, u"nowhere.dat"_s} << 2
                                       << QByteArray("no catalogue file \"nowhere.dat\"");
    QTest::newRow("not a catalogue") << QStringList{u"info"_s, u"not.dat"_s} << 2
                                     << QByteArray("cannot read the catalogue \"not.dat\"");
    QTest::newRow("code of the wrong length") << QStringList{u"find"_s, sample, u"abc"_s} << 2
                                              << QByteArray("\"abc\" is not an MD5 code");
    // A well-formed code that is not there is status 1, not a usage error.
    QTest::newRow("code not found") << QStringList{u"find"_s, sample, QString(32, u'0')} << 1
                                    << QByteArray("is not in the catalogue");
    // Status 1 also when a folder has no duplicates, or no records at all, as with C\D\.
    QTest::newRow("no duplicates in a folder") << QStringList{u"dups"_s, sample, u"--folder"_s, u"A\\B\\"_s} << 1
                                               << QByteArray("no duplicate files found");
    QTest::newRow("folder without records") << QStringList{u"dups"_s, sample, u"--folder"_s, u"C\\D\\"_s} << 1
                                            << QByteArray("no duplicate files found");
    QTest::newRow("disk folder missing") << QStringList{u"add"_s, sample, u"no-such-folder"_s} << 2
                                         << QByteArray("\"no-such-folder\" is not a folder");
    // Output path equal to the catalogue path.
    QTest::newRow("CSV over the catalogue") << QStringList{u"export"_s, sample, sample} << 2
                                            << QByteArray("would replace the catalogue");

    // Checksum lists.
    const QString list = u"out.md5"_s;
    QTest::newRow("unknown format") << QStringList{u"export"_s, sample, list, u"--format"_s, u"sha1"_s} << 2
                                    << QByteArray("unknown format \"sha1\": the formats are csv-gbk, csv, md5sum, bsd or hashdeep");
    QTest::newRow("format without value") << QStringList{u"export"_s, sample, list, u"--format"_s} << 2
                                          << QByteArray("--format needs a format: csv-gbk, csv, md5sum, bsd or hashdeep");
    QTest::newRow("relative and absolute")
        << QStringList{u"export"_s, sample, list, u"--format=md5sum"_s, u"--relative-to"_s, u"."_s, u"--absolute"_s} << 2
        << QByteArray("--relative-to and --absolute cannot be given together");
    QTest::newRow("switch with a value") << QStringList{u"export"_s, sample, list, u"--format=md5sum"_s, u"--absolute=yes"_s}
                                         << 2 << QByteArray("--absolute takes no value");
    QTest::newRow("paths of the CSV") << QStringList{u"export"_s, sample, list, u"--format"_s, u"csv"_s, u"--absolute"_s}
                                      << 2 << QByteArray("apply to the md5sum, bsd and hashdeep lists");
    QTest::newRow("folder of the window's CSV") << QStringList{u"export"_s, sample, list, u"--folder"_s, u"A\\"_s} << 2
                                                << QByteArray("--folder needs another format than csv-gbk");
    // Same refusal for a checksum list as for the CSV.
    QTest::newRow("list over the catalogue") << QStringList{u"export"_s, sample, sample, u"--format"_s, u"md5sum"_s} << 2
                                             << QByteArray("the list would replace the catalogue");
    QTest::newRow("list of a missing folder")
        << QStringList{u"export"_s, sample, list, u"--format"_s, u"bsd"_s, u"--folder"_s, u"X\\"_s} << 2
        << QByteArray("no folder \"X\\\"");
    QTest::newRow("media list name with a slash") << QStringList{u"export-media"_s, sample, u"--name"_s, u"a/b"_s} << 2
                                                  << QByteArray("\"a/b\" is no file name for the lists");
    QTest::newRow("no media list to write") << QStringList{u"export-media"_s, sample, u"--folder"_s, u"C\\D\\"_s} << 1
                                            << QByteArray("no list to write");
    QTest::newRow("missing list") << QStringList{u"import"_s, sample, u"missing.md5"_s} << 2
                                  << QByteArray("Cannot open file \"missing.md5\"");
    QTest::newRow("catalogue as a list") << QStringList{u"import"_s, sample, sample} << 2
                                         << QByteArray("is the catalogue, not a checksum list");
    // An empty folder argument to relocate is refused in either position.
    QTest::newRow("relocate from an empty folder") << QStringList{u"relocate"_s, sample, QString(), u"/x"_s} << 2
                                                   << QByteArray("\"\" names none");
    QTest::newRow("relocate to an empty folder") << QStringList{u"relocate"_s, sample, u"/data"_s, QString()} << 2
                                                 << QByteArray("\"\" names none");
    QTest::newRow("import without a list") << QStringList{u"import"_s, sample} << 2
                                           << QByteArray("usage: sumvane-cli import CATALOGUE LIST... [--under PATH]");
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    // Each row runs in a fresh temporary folder, so relative names such as not.dat and out.md5
    // land there.
    QTemporaryDir folder;
    const QString sample = saveSample(folder);
    const QByteArray sampleBytes = readFile(sample);
    // Plain text, for the row that expects "not.dat" to be unreadable as a catalogue.
    QVERIFY(writeFile(folder.filePath(u"not.dat"_s), "plain text"));
    // SAMPLE anywhere in the row's arguments becomes the path of the saved sample.
    arguments.replaceInStrings(u"SAMPLE"_s, sample);

    const CliRun run = runCli(arguments, folder.path());
    QCOMPARE(run.exitCode, status);
    QVERIFY2(run.err.contains(message), run.err.constData());
    // Every row leaves standard output empty: messages go only to standard error.
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(readFile(sample), sampleBytes); // a failed command changes no catalogue
}

void TestCli::help()
{
    // --help alone and after a command both print the full usage on standard output with status 0.
    for (const QStringList &arguments : {QStringList{u"--help"_s}, QStringList{u"dups"_s, u"--help"_s}}) {
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: sumvane-cli COMMAND"));
        for (const char *synopsis : {"info CATALOGUE", "export CATALOGUE OUT.csv", "dups CATALOGUE [--folder PATH]",
                                     "find CATALOGUE CODE", "add CATALOGUE DIR... [--under PATH]", "md5 FILE..."})
            QVERIFY2(run.out.contains(synopsis), synopsis);
        QCOMPARE(run.err, QByteArray());
    }
}

void TestCli::version()
{
    const CliRun run = runCli({u"--version"_s});
    QCOMPARE(run.exitCode, 0);
    // The version text is built from SUMVANE_VERSION, known when this test is built.
    QCOMPARE(run.out, QByteArray("sumvane-cli " SUMVANE_VERSION "\n"));
    QCOMPARE(run.err, QByteArray());
    // The usage names the --help and --version forms.
    QVERIFY(runCli({u"--help"_s}).out.contains("sumvane-cli --help | --version\n"));
}

void TestCli::helpNamesTheListCommands()
{
    const CliRun run = runCli({u"--help"_s});
    QCOMPARE(run.exitCode, 0);
    // Each synopsis with its trailing newline, so the whole line must match.
    for (const char *synopsis : {"export CATALOGUE OUT.csv|LIST [--format FORMAT] [--folder PATH] [--relative-to DIR | --absolute]\n",
                                 "export-media CATALOGUE [--folder PATH] [--name NAME] [--replace]\n",
                                 "import CATALOGUE LIST... [--under PATH]\n"})
        QVERIFY2(run.out.contains(synopsis), synopsis);
}

// A list with lines that cannot be read changes nothing: every such line is named with its
// number, and the catalogue file stays as it was, byte for byte, without a backup made.
void TestCli::importRefusesListsWithBadLines()
{
    QTemporaryDir folder;
    const QString catalogueFile = saveSample(folder);
    const QByteArray before = readFile(catalogueFile);
    // One line of a valid md5sum list: codeX, two blanks, a name.
    const QByteArray good = codeX.toLatin1() + "  good.txt\n";
    QVERIFY(writeFile(folder.filePath(u"good.md5"_s), good));
    QVERIFY(writeFile(folder.filePath(u"bad.md5"_s), good + "abc  short\n" + "0123456789abcdeg0123456789abcdef  x\n"
                                                        + codeY.toLatin1() + "x\n" + "\\" + codeY.toLatin1() + "  a\\qb\n" + good));
    QVERIFY(writeFile(folder.filePath(u"headless.txt"_s), "## hashdeep\n4," + codeZ.toLatin1() + ",f\n"));

    // good.md5 is fine, but one bad list means nothing of either is imported.
    const CliRun bad = runCli({u"import"_s, catalogueFile, u"good.md5"_s, u"bad.md5"_s}, folder.path());
    QCOMPARE(bad.exitCode, 2);
    // Each bad line is named with list and line number, then one total.
    QCOMPARE(QString::fromUtf8(bad.err),
             u"sumvane-cli: bad.md5:2: the digest has 3 hexadecimal digits, not 32\n"
             u"sumvane-cli: bad.md5:3: \"g\" is not a hexadecimal digit\n"
             u"sumvane-cli: bad.md5:4: no separator after the digest: two blanks, or a blank and \"*\", come before the file name\n"
             u"sumvane-cli: bad.md5:5: \"\\q\" is no escape sequence (only \\\\, \\n and \\r are)\n"
             u"sumvane-cli: nothing imported: 4 lines cannot be read\n"_s);
    QCOMPARE(bad.out, QByteArray());

    const CliRun headless = runCli({u"import"_s, catalogueFile, u"headless.txt"_s}, folder.path());
    QCOMPARE(headless.exitCode, 2);
    QCOMPARE(headless.err, QByteArray("sumvane-cli: headless.txt:2: hashdeep rows without the \"%%%% HASHDEEP-1.0\" header\n"));

    // After both refusals the catalogue is byte for byte as before, with no backup made.
    QCOMPARE(readFile(catalogueFile), before);
    QVERIFY(!QFile::exists(folder.filePath(u"sample.bak"_s)));
}

// A missing catalogue is made; files that are there become done, the others missing (the
// summary tells: the catalogue file keeps digests, not states); an entry whose record is there
// already is left alone; each save keeps the previous file as the backup. A file whose folder is
// not there has no disk to remember, which the summary counts.
void TestCli::importAddsRecordsAndSaves()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a.txt"_s, "abc"));
    // a.txt exists on disk; sub/gone.bin and its folder do not.
    QVERIFY(writeFile(root + u"/disk/MD5SUMS"_s, md5Of("abc").toLatin1() + "  a.txt\n" + codeX.toLatin1() + "  sub/gone.bin\n"));

    // new.dat does not exist: import makes it.
    const CliRun first = runCli({u"import"_s, u"new.dat"_s, u"disk/MD5SUMS"_s}, root);
    QCOMPARE(first.err, QByteArray());
    QCOMPARE(first.exitCode, 0);
    // a.txt is present, gone.bin missing, and gone.bin's folder sub is on no known disk.
    QCOMPARE(first.out, QByteArray("imported: 2 records, 1 present, 1 missing, 0 already there, 1 on no known disk\n"));
    const QStringList imported{u"disk\\"_s, u"disk\\a.txt %1 0 %2/disk/a.txt"_s.arg(md5Of("abc"), root), u"disk\\sub\\"_s,
                               u"disk\\sub\\gone.bin %1 0 %2/disk/sub/gone.bin"_s.arg(codeX, root)};
    // The records hold the list's digests; gone.bin keeps codeX although there is no file.
    QCOMPARE(readCatalogue(root + u"/new.dat"_s), imported);
    const QByteArray firstSave = readFile(root + u"/new.dat"_s);

    const CliRun again = runCli({u"import"_s, u"new.dat"_s, u"disk/MD5SUMS"_s, u"--under"_s, u"x\\"_s}, root);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QByteArray("imported: 2 records, 1 present, 1 missing, 0 already there, 1 on no known disk\n"));
    // The first save became the backup.
    QCOMPARE(readFile(root + u"/new.bak"_s), firstSave);
    QCOMPARE(readCatalogue(root + u"/new.dat"_s).mid(4),
             (QStringList{u"x\\"_s, u"x\\a.txt %1 0 %2/disk/a.txt"_s.arg(md5Of("abc"), root), u"x\\sub\\"_s,
                          u"x\\sub\\gone.bin %1 0 %2/disk/sub/gone.bin"_s.arg(codeX, root)}));

    const CliRun third = runCli({u"import"_s, u"new.dat"_s, u"disk/MD5SUMS"_s}, root);
    // Both entries are already held at disk\, so nothing is added and the summary line is shorter.
    QCOMPARE(third.out, QByteArray("imported: 0 records, 0 present, 0 missing, 2 already there\n"));
    QCOMPARE(readCatalogue(root + u"/new.dat"_s).mid(0, 4), imported);
}

// Lists go into the topmost disk folders; one that exists is named and left unless --replace,
// and the status then says that not everything was done.
void TestCli::exportMediaLeavesExistingLists()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/one/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/two/sub/b"_s, "b"));
    // One add of two disk folders.
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"one"_s, u"two"_s}, root).exitCode, 0);
    const QByteArray listOne = md5Of("abc").toLatin1() + "  a\n";
    const QByteArray listTwo = md5Of("b").toLatin1() + "  b\n"; // two/ holds no file itself: sub/ is the root
    // Standard output lists each list written, a tab, and its number of entries.
    const QByteArray bothWritten = (root + u"/one/MD5SUMS\t1\n"_s + root + u"/two/sub/MD5SUMS\t1\n"_s).toUtf8();

    const CliRun first = runCli({u"export-media"_s, u"cat.dat"_s}, root);
    QCOMPARE(first.err, QByteArray());
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, bothWritten);
    QCOMPARE(readFile(root + u"/one/MD5SUMS"_s), listOne);
    QCOMPARE(readFile(root + u"/two/sub/MD5SUMS"_s), listTwo);

    // A list of the user's own now stands at one/MD5SUMS.
    QVERIFY(writeFile(root + u"/one/MD5SUMS"_s, "mine\n"));
    const CliRun kept = runCli({u"export-media"_s, u"cat.dat"_s}, root);
    // Both lists exist, so both are left and named, and the status is 1.
    QCOMPARE(kept.exitCode, 1);
    QCOMPARE(kept.out, QByteArray());
    QCOMPARE(QString::fromUtf8(kept.err),
             u"sumvane-cli: \"%1/one/MD5SUMS\" exists: left as it is (--replace replaces it)\n"
             u"sumvane-cli: \"%1/two/sub/MD5SUMS\" exists: left as it is (--replace replaces it)\n"_s.arg(root));
    // The user's file is untouched.
    QCOMPARE(readFile(root + u"/one/MD5SUMS"_s), QByteArray("mine\n"));

    // --replace writes both lists again.
    const CliRun replaced = runCli({u"export-media"_s, u"cat.dat"_s, u"--replace"_s}, root);
    QCOMPARE(replaced.exitCode, 0);
    QCOMPARE(replaced.out, bothWritten);
    QCOMPARE(readFile(root + u"/one/MD5SUMS"_s), listOne);

    const CliRun named = runCli({u"export-media"_s, u"cat.dat"_s, u"--folder"_s, u"two\\"_s, u"--name=SUMS.md5"_s}, root);
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(named.out, (root + u"/two/sub/SUMS.md5\t1\n"_s).toUtf8());
    QCOMPARE(readFile(root + u"/two/sub/SUMS.md5"_s), listTwo);
}

// Builds main without a GUI application; the moc include follows because TestCli is declared in
// this file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

// A copy under another name is catalogued (by content), a file never added is new.
void TestCli::checkTellsWhatIsCatalogued()
{
    // check reads a folder on disk and tells for each file whether the catalogue holds its
    // content.
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a.txt"_s, "abc"));
    QVERIFY(writeFile(root + u"/downloads/copy.txt"_s, "abc"));
    QVERIFY(writeFile(root + u"/downloads/fresh.txt"_s, "xyz")); // the size of a record, not its content
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root).exitCode, 0);

    const CliRun some = runCli({u"check"_s, u"cat.dat"_s, u"downloads"_s}, root);
    // Status 1 when any file is new; the lines are sorted because the listing order is the file
    // system's.
    QCOMPARE(some.exitCode, 1);
    QStringList lines = QString::fromUtf8(some.out).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    // A catalogued file is shown with the catalogue path that holds its content.
    QCOMPARE(lines, (QStringList{u"catalogued\t%1/downloads/copy.txt\tdisk\\a.txt"_s.arg(root),
                                 u"new\t%1/downloads/fresh.txt"_s.arg(root)}));

    const CliRun all = runCli({u"check"_s, u"cat.dat"_s, u"disk"_s}, root);
    // Every file of disk is catalogued: status 0 and only catalogued lines.
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.out, (u"catalogued\t%1/disk/a.txt\tdisk\\a.txt\n"_s.arg(root)).toUtf8());
    // A folder that does not exist is status 2.
    QCOMPARE(runCli({u"check"_s, u"cat.dat"_s, u"nowhere"_s}, root).exitCode, 2);
}

// add, verify and check pass over the trash, lost+found and the file managers' files unless
// --all is given, or the names of a --skip-list file instead, and count them on standard error.
void TestCli::whatDisksKeepIsPassedOver_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("verified"); // %1: the root
    QTest::addColumn<QByteArray>("told");  // on standard error by add and verify; empty for nothing
    // The verify line for b.txt as missing; %1 is filled with the root.
    const QString missing = u"missing\tdisk\\sub\\b.txt\t%1/disk/sub/b.txt\n"_s;
    // By default Thumbs.db, .DS_Store, the trash folder and lost+found are passed over: four,
    // leaving a.txt and b.txt.
    QTest::newRow("the system names") << QStringList() << QByteArray("added: 2 records, 2 digested, 0 missing\n")
                                      << missing
                                      << QByteArray("sumvane-cli: passed over 4 files and folders of the skip list (by "
                                                    "default what disks keep for themselves: trash, lost+found, "
                                                    "Thumbs.db ...); --all reads everything\n");
    // --all reads all five files (lost+found is empty), and verify finds b in the trash as moved.
    QTest::newRow("--all") << QStringList{u"--all"_s} << QByteArray("added: 5 records, 5 digested, 0 missing\n")
                           << u"moved\tdisk\\sub\\b.txt\t%1/disk/sub/b.txt\t%1/disk/.Trash-1000/files/b.txt\n"_s
                           << QByteArray();
    QTest::newRow("--skip-list") << QStringList{u"--skip-list"_s, u"skip.txt"_s}
                                 << QByteArray("added: 3 records, 3 digested, 0 missing\n") << missing
                                 << QByteArray("sumvane-cli: passed over 2 files and folders of the skip list");
}

void TestCli::whatDisksKeepIsPassedOver()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, added);
    QFETCH(QString, verified);
    QFETCH(QByteArray, told);
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a.txt"_s, "a"));
    QVERIFY(writeFile(root + u"/disk/sub/b.txt"_s, "bb"));
    QVERIFY(writeFile(root + u"/disk/sub/Thumbs.db"_s, "thumbnails"));
    QVERIFY(writeFile(root + u"/disk/photos/.DS_Store"_s, "layout"));
    QVERIFY(writeFile(root + u"/disk/.Trash-1000/info/old.trashinfo"_s, "[Trash Info]"));
    QVERIFY(QDir().mkpath(root + u"/disk/lost+found"_s));
    // The skip list used by the --skip-list row.
    QVERIFY(writeFile(root + u"/skip.txt"_s, "Thumbs.db\n\n  .Trash-*/\n"));

    const CliRun add = runCli(QStringList{u"add"_s, u"cat.dat"_s, u"disk"_s} + options, root);
    QCOMPARE(add.exitCode, 0);
    QCOMPARE(add.out, added);
    // The count of what was passed over starts standard error; with --all nothing is written
    // there.
    QVERIFY2(told.isEmpty() ? add.err.isEmpty() : add.err.startsWith(told), add.err.constData());

    // The user moves a file to the disk's trash.
    QVERIFY(QDir().mkpath(root + u"/disk/.Trash-1000/files"_s));
    QVERIFY(QFile::rename(root + u"/disk/sub/b.txt"_s, root + u"/disk/.Trash-1000/files/b.txt"_s));
    // Status 1 since b.txt is no longer where the catalogue has it.
    const CliRun verify = runCli(QStringList{u"verify"_s, u"cat.dat"_s} + options, root);
    QCOMPARE(verify.exitCode, 1);
    QCOMPARE(QString::fromUtf8(verify.out), verified.arg(root));
    // verify tells the same count unless --all is given.
    QVERIFY2(told.isEmpty() ? !verify.err.contains("passed over") : verify.err.startsWith(told), verify.err.constData());

    const CliRun check = runCli(QStringList{u"check"_s, u"cat.dat"_s, u"disk"_s} + options, root);
    QCOMPARE(check.exitCode, 0); // every file it reads is catalogued
    // check tells what it passed over whenever add did.
    QCOMPARE(check.err.contains("passed over"), !told.isEmpty());
}

// A disk mounted at another place: the records follow, and nothing else changes.
void TestCli::relocateMovesRealPaths()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/old/a.txt"_s, "abc"));
    QVERIFY(writeFile(root + u"/old/sub/b.txt"_s, "b"));
    QVERIFY(writeFile(root + u"/older/c.txt"_s, "c")); // a longer name, not below old/
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"old"_s, u"older"_s}, root).exitCode, 0);
    // The disk folder is renamed, as if mounted at another place.
    QVERIFY(QDir(root).rename(u"old"_s, u"new"_s));

    // relocate takes the old and the new folder as absolute paths.
    const CliRun moved = runCli({u"relocate"_s, u"cat.dat"_s, root + u"/old"_s, root + u"/new"_s}, root);
    QCOMPARE(moved.err, QByteArray());
    QCOMPARE(moved.exitCode, 0);
    // a.txt and sub/b.txt move; both new paths exist.
    QCOMPARE(moved.out, QByteArray("relocated: 2 records, 2 of them to existing files\n"));
    Catalogue loaded;
    CatalogueTotals totals;
    readCatalogueFile(root + u"/cat.dat"_s, loaded, totals);
    QStringList files;
    loaded.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records())
            files << record->filePath();
    });
    files.sort();
    // older/c.txt starts with the text /old but is not below /old/, so it stays.
    QCOMPARE(files, (QStringList{root + u"/new/a.txt"_s, root + u"/new/sub/b.txt"_s, root + u"/older/c.txt"_s}));
    // The save follows the backup rule: the old file becomes cat.bak.
    QVERIFY(QFile::exists(root + u"/cat.bak"_s)); // saved with the backup rule

    // Nothing is left under /old: status 1.
    QCOMPARE(runCli({u"relocate"_s, u"cat.dat"_s, root + u"/old"_s, root + u"/new"_s}, root).exitCode, 1);
}

// ---- search

namespace {

// The words of sumvane-cli search that ask what the terms ask.
QStringList searchWords(const QString &catalogueFile, const SearchTerms &terms, const QString &folder)
{
    // Builds the search command line for one row of search terms: an empty term adds no option,
    // the name syntax adds --glob or --regex, the disk only when it is set, and an empty folder
    // adds no --folder.
    QStringList words{u"search"_s, catalogueFile};
    const auto add = [&](const QString &option, const QString &value) {
        if (!value.isEmpty())
            words << option << value;
    };
    add(u"--name"_s, terms.name);
    if (terms.nameSyntax == NameSyntax::Wildcard)
        words << u"--glob"_s;
    else if (terms.nameSyntax == NameSyntax::RegularExpression)
        words << u"--regex"_s;
    add(u"--min-size"_s, terms.minSize);
    add(u"--max-size"_s, terms.maxSize);
    add(u"--after"_s, terms.after);
    add(u"--before"_s, terms.before);
    add(u"--comment"_s, terms.comment);
    add(u"--md5"_s, terms.md5);
    add(u"--state"_s, terms.state);
    if (terms.disk)
        add(u"--disk"_s, QString::number(*terms.disk));
    add(u"--verified-after"_s, terms.verifiedAfter);
    add(u"--verified-before"_s, terms.verifiedBefore);
    add(u"--verification"_s, terms.verification);
    add(u"--folder"_s, folder);
    return words;
}

// Saves the shared search catalogue as search.dat in the given folder and returns its path.
QString saveSearchCatalogue(const QTemporaryDir &folder)
{
    Catalogue catalogue;
    searchcases::buildCatalogue(catalogue);
    const QString path = folder.filePath(u"search.dat"_s);
    CatalogueTotals totals;
    saveCatalogueFile(catalogue, path, totals);
    return path;
}

} // namespace

// Rows come from searchcases, shared with the in-process search tests: terms, an optional folder
// path and the expected catalogue paths.
void TestCli::searchAnswersAsTheCore_data()
{
    QTest::addColumn<SearchTerms>("terms");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");
    for (const searchcases::Case &row : searchcases::cases())
        QTest::newRow(row.tag) << row.terms << row.folder << row.expected;
}

// The command and the core give the same lines for the same catalogue file. The file keeps no
// states but done and pending (a record without a digest reads back pending), so the answers
// to a state are the core's alone; every other answer is also the table's.
void TestCli::searchAnswersAsTheCore()
{
    QFETCH(SearchTerms, terms);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // The core and the program read the same saved file, so both see the states that survive a
    // save.
    const QString catalogueFile = saveSearchCatalogue(dir);
    Catalogue loaded;
    CatalogueTotals totals;
    readCatalogueFile(catalogueFile, loaded, totals);
    // An empty folder means the whole catalogue; a given one must exist.
    const Folder *top = folder.isEmpty() ? nullptr : searchcases::folderAt(loaded, folder);
    QVERIFY(folder.isEmpty() || top);
    QStringList places;
    QStringList lines;
    // Never set: the in-process search always runs to the end.
    const std::atomic<bool> noStop{false};
    // Each match adds its catalogue path and the line the program is expected to print for it:
    // path, tab, real file.
    RecordSearch(parseSearchTerms(terms)).run(loaded, top, [&](FileDat &record) {
        places << Catalogue::folderPath(record.folder) + record.name;
        lines << places.constLast() + u'\t' + record.filePath();
    }, noStop);
    if (terms.state.isEmpty())
        QCOMPARE(places, expected);

    const CliRun run = runCli(searchWords(catalogueFile, terms, folder));
    // The program's lines must equal the core's, in the same order.
    QCOMPARE(QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts), lines);
    // No match: status 1 and one message; otherwise status 0 with the count on standard error.
    if (lines.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("sumvane-cli: no record matches\n"));
    } else {
        QCOMPARE(run.exitCode, 0);
        // "1 record" for one match, else for example "3 records".
        const QString count = lines.size() == 1 ? u"1 record"_s : u"%1 records"_s.arg(lines.size());
        QCOMPARE(QString::fromUtf8(run.err), u"sumvane-cli: %1 found\n"_s.arg(count));
    }
}

void TestCli::searchRefusesBadTerms_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");

    // --glob alone: there is no name for it to apply to.
    QTest::newRow("glob without a name") << QStringList{u"--glob"_s}
                                         << QByteArray("--glob and --regex tell how to read --name, which is not given");
    QTest::newRow("glob and regex") << QStringList{u"--name=a"_s, u"--glob"_s, u"--regex"_s}
                                    << QByteArray("--glob and --regex cannot be given together");
    // The message carries the regular expression's own error and its position.
    QTest::newRow("bad regular expression") << QStringList{u"--name"_s, u"(a"_s, u"--regex"_s}
                                            << QByteArray("the regular expression \"(a\" is not valid: missing closing parenthesis at character 3");
    QTest::newRow("bad wildcard") << QStringList{u"--name"_s, u"[a"_s, u"--glob"_s}
                                  << QByteArray("the wildcard pattern \"[a\" is not valid");
    QTest::newRow("bad size") << QStringList{u"--min-size"_s, u"12X"_s} << QByteArray("\"12X\" is not a size");
    QTest::newRow("bad date") << QStringList{u"--before"_s, u"01/05/2024"_s} << QByteArray("\"01/05/2024\" is not a date");
    QTest::newRow("bad code") << QStringList{u"--md5"_s, u"abc"_s} << QByteArray("\"abc\" is not an MD5 code");
    QTest::newRow("bad state") << QStringList{u"--state"_s, u"lost"_s} << QByteArray("\"lost\" is not a state: done, pending or missing");
    // A range whose lower end is above its upper end is refused.
    QTest::newRow("empty size range") << QStringList{u"--min-size=2M"_s, u"--max-size=1M"_s} << QByteArray("no size lies between 2M and 1M");
    QTest::newRow("switch with a value") << QStringList{u"--name=a"_s, u"--regex=yes"_s} << QByteArray("--regex takes no value");
    // A folder that the catalogue lacks; this needs the catalogue read.
    QTest::newRow("unknown folder") << QStringList{u"--folder"_s, u"照片\\新\\"_s} << QByteArray("the catalogue has no folder \"照片\\新\\\"");
}

// Bad usage ends the command with status 2 and prints nothing on standard output; terms that do
// not read are refused before the catalogue is read, a missing one included.
void TestCli::searchRefusesBadTerms()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString catalogueFile = saveSearchCatalogue(dir);
    // Bad terms: status 2, the message, nothing on standard output.
    const CliRun run = runCli(QStringList{u"search"_s, catalogueFile} + options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    // Rows with --folder need the catalogue to check the folder, so only the others are run again
    // against a missing catalogue, where the same message must come first.
    if (!options.contains(u"--folder"_s)) {
        const CliRun missing = runCli(QStringList{u"search"_s, dir.filePath(u"nowhere.dat"_s)} + options);
        QCOMPARE(missing.exitCode, 2);
        QVERIFY2(missing.err.contains(message), missing.err.constData());
    }
}

void TestCli::searchTakesTheDiskAsTheShelfNamesIt_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("places");
    // Catalogue paths of disk 2's records.
    const QStringList scans{u"照片\\旧照片\\scan_001.tif"_s, u"照片\\旧照片\\scan_002.tif"_s};
    // Catalogue paths of the records on the photos disk.
    const QStringList photos{u"照片\\cover.jpg"_s, u"照片\\2024年5月\\海边.JPG"_s, u"照片\\2024年5月\\海边 (2).jpg"_s,
                             u"照片\\2024年5月\\山顶.png"_s, u"照片\\2024年5月\\日落.jpeg"_s};
    // Disk 2 is found by its number or, case ignored, by its UUID.
    QTest::newRow("number") << u"2"_s << 0 << u"2 records found"_s << scans;
    QTest::newRow("UUID, case ignored") << u"2222-bbbb"_s << 0 << u"2 records found"_s << scans;
    // The name given to the photos disk in this test.
    QTest::newRow("the user's name") << u"照片盘"_s << 0 << u"5 records found"_s << photos;
    // Disk 3 is on the shelf but holds no record: status 1.
    QTest::newRow("a disk that holds nothing") << u"3"_s << 1 << u"no record matches"_s << QStringList();
    QTest::newRow("no such disk") << u"Nowhere"_s << 2 << u"no disk of the catalogue is called \"Nowhere\""_s
                                  << QStringList();
    QTest::newRow("a number not on the shelf") << u"9"_s << 2 << u"no disk of the catalogue is called \"9\""_s
                                               << QStringList();
    // "Scans" is the label of disk 2 and of disk 4 added below, so it is refused and both numbers
    // are named.
    QTest::newRow("a label two disks carry") << u"Scans"_s << 2
                                             << u"\"Scans\" names several disks (2, 4): give the number"_s << QStringList();
}

// --disk takes what the shelf names a disk by; a text that names no disk, or several, is bad
// usage, and nothing is printed as found.
void TestCli::searchTakesTheDiskAsTheShelfNamesIt()
{
    QFETCH(QString, disk);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QStringList, places);
    QTemporaryDir dir;
    Catalogue catalogue;
    searchcases::buildCatalogue(catalogue);
    // A copy of the photos disk, renamed and written back to the shelf.
    Disk photos = *catalogue.shelf().find(searchcases::PhotosDisk);
    photos.name = u"照片盘"_s;
    catalogue.updateDisk(photos);
    // A fourth disk labelled Scans, so that the label names two disks.
    catalogue.addDisk(searchcases::shelfDisk(u"4444-DDDD"_s, u"Scans"_s, u"/media/scans"_s));
    const QString catalogueFile = dir.filePath(u"disks.dat"_s);
    CatalogueTotals totals;
    saveCatalogueFile(catalogue, catalogueFile, totals);

    const CliRun run = runCli({u"search"_s, catalogueFile, u"--disk"_s, disk});
    QCOMPARE(run.exitCode, exitCode);
    // Only the first line of standard error is compared.
    QCOMPARE(QString::fromUtf8(run.err).section(u'\n', 0, 0), u"sumvane-cli: %1"_s.arg(err));
    QStringList shown;
    // The first column of each line is the catalogue path.
    for (const QString &line : QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts))
        shown << line.section(u'\t', 0, 0);
    QCOMPARE(shown, places);
}

// A name the pattern backtracks on past the limit is no miss: the search stops with status 2 and
// names the record.
void TestCli::searchNamesTheRecordAPatternGivesUpOn()
{
    QTemporaryDir dir;
    Catalogue catalogue;
    Folder *folder = catalogue.addFolder(nullptr, u"盘"_s);
    // "x" matches at once through x$; thirty a's then x make (a+)+b backtrack past the limit.
    for (const QString &name : {u"x"_s, QString(30, u'a') + u'x'}) {
        auto record = std::make_unique<FileDat>();
        record->name = name;
        catalogue.appendRecord(folder, std::move(record));
    }
    const QString catalogueFile = dir.filePath(u"c.dat"_s);
    CatalogueTotals totals;
    saveCatalogueFile(catalogue, catalogueFile, totals);
    const CliRun run = runCli({u"search"_s, catalogueFile, u"--regex"_s, u"--name"_s, u"(a+)+b|x$"_s});
    QCOMPARE(run.exitCode, 2);
    // Status 2 and the record the pattern gave up on, named by its catalogue path.
    QCOMPARE(QString::fromUtf8(run.err),
             u"sumvane-cli: the name pattern is too complex: it gave up on the name of \"盘\\%1\"\n"_s.arg(
                 QString(30, u'a') + u'x'));
    // "x" was printed before the search stopped; its real path is empty.
    QCOMPARE(run.out, QByteArray("盘\\x\t\n"));
}

// Hundreds of names that the pattern would backtrack on for seconds each: the first ends the
// search, named, and nothing is printed as found.
void TestCli::searchEndsAtTheFirstOfManyNamesAPatternGivesUpOn()
{
    QTemporaryDir dir;
    Catalogue catalogue;
    // 28 a's then b: ^(a+)+$ never matches and backtracks on each name.
    const QString hopeless = QString(28, u'a') + u'b';
    for (int i = 0; i < 300; ++i) {
        auto record = std::make_unique<FileDat>();
        record->name = hopeless;
        // One record per root folder d0 to d299, so the first is d0's.
        catalogue.appendRecord(catalogue.addFolder(nullptr, u"d%1"_s.arg(i)), std::move(record));
    }
    const QString catalogueFile = dir.filePath(u"c.dat"_s);
    CatalogueTotals totals;
    saveCatalogueFile(catalogue, catalogueFile, totals);
    const CliRun run = runCli({u"search"_s, catalogueFile, u"--regex"_s, u"--name"_s, u"^(a+)+$"_s});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err),
             u"sumvane-cli: the name pattern is too complex: it gave up on the name of \"d0\\%1\"\n"_s.arg(hopeless));
    // The search ends at the first record given up on, so nothing is printed.
    QCOMPARE(run.out, QByteArray());
}

// ---- outputs, inputs and what the command line tells

void TestCli::outputsNeverReplaceInputs_data()
{
    QTest::addColumn<QString>("catalogueName");
    QTest::addColumn<QStringList>("arguments"); // CAT: the catalogue, OUT: the output named
    QTest::addColumn<QString>("outputKind");    // same, link, second name
    QTest::addColumn<QByteArray>("message");

    // The refusal every row expects, except import's.
    const QByteArray replaces("would replace the catalogue");
    const QString cat = u"cat.dat"_s;
    // Output path equal to the catalogue path.
    QTest::newRow("report, same name") << cat << QStringList{u"verify"_s, u"CAT"_s, u"--report"_s, u"OUT"_s} << u"same"_s << replaces;
    QTest::newRow("report, link") << cat << QStringList{u"verify"_s, u"CAT"_s, u"--report"_s, u"OUT"_s} << u"link"_s << replaces;
    // --report=OUT, the one-word form, with OUT a hard link.
    QTest::newRow("report, second name") << cat << QStringList{u"verify"_s, u"CAT"_s, u"--report=OUT"_s} << u"second name"_s << replaces;
    // A run that would apply changes is refused as well.
    QTest::newRow("report of an applying run") << cat
        << QStringList{u"verify"_s, u"CAT"_s, u"--apply"_s, u"modified"_s, u"--report"_s, u"OUT"_s} << u"link"_s << replaces;
    QTest::newRow("window's CSV, link") << cat << QStringList{u"export"_s, u"CAT"_s, u"OUT"_s} << u"link"_s << replaces;
    QTest::newRow("UTF-8 CSV, second name") << cat << QStringList{u"export"_s, u"CAT"_s, u"OUT"_s, u"--format=csv"_s}
                                            << u"second name"_s << replaces;
    QTest::newRow("md5sum list, link") << cat << QStringList{u"export"_s, u"CAT"_s, u"OUT"_s, u"--format=md5sum"_s}
                                       << u"link"_s << replaces;
    // import reads its list instead of writing it: a list that is the catalogue is refused with
    // its own message.
    QTest::newRow("imported list, link") << cat << QStringList{u"import"_s, u"CAT"_s, u"OUT"_s} << u"link"_s
                                         << QByteArray("is the catalogue, not a checksum list");
    // The catalogue lies where a list of its disk folder would go.
    QTest::newRow("list on the medium") << u"disk/MD5SUMS"_s << QStringList{u"export-media"_s, u"CAT"_s, u"--replace"_s}
                                        << u"same"_s << replaces;
}

// An output that is an input under any name is refused before anything is written: the
// catalogue stays as it was, no backup made, a link stays a link.
void TestCli::outputsNeverReplaceInputs()
{
    QFETCH(QString, catalogueName);
    QFETCH(QStringList, arguments);
    QFETCH(QString, outputKind);
    QFETCH(QByteArray, message);
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    // The catalogue is made by add at the row's name, so with disk/MD5SUMS it lies inside the disk
    // folder.
    QCOMPARE(runCli({u"add"_s, catalogueName, u"disk"_s}, root).exitCode, 0);
    const QString catalogueFile = root + u'/' + catalogueName;
    const QByteArray before = readFile(catalogueFile);
    QString output = catalogueFile;
    // same keeps the catalogue path; link makes out a symbolic link to it; second name makes out a
    // hard link.
    if (outputKind == u"link")
        QVERIFY(QFile::link(catalogueFile, output = root + u"/out"_s));
    else if (outputKind == u"second name")
        QVERIFY(::link(QFile::encodeName(catalogueFile).constData(), QFile::encodeName(output = root + u"/out"_s).constData()) == 0);
    arguments.replaceInStrings(u"CAT"_s, catalogueFile);
    arguments.replaceInStrings(u"OUT"_s, output);

    const CliRun run = runCli(arguments, root);
    // Refused with status 2 before anything is written.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(readFile(catalogueFile), before);
    // The backup name: same folder, complete base name plus .bak.
    QVERIFY(!QFileInfo::exists(QFileInfo(catalogueFile).path() + u'/' + QFileInfo(catalogueFile).completeBaseName() + u".bak"_s));
    // The symbolic link is still a link, not replaced by a file.
    QCOMPARE(QFileInfo(output).isSymLink(), outputKind == u"link");
}

void TestCli::outputsNeverReplaceTheBackup_data()
{
    QTest::addColumn<QStringList>("arguments"); // CAT: the catalogue, OUT: its backup

    QTest::newRow("report") << QStringList{u"verify"_s, u"CAT"_s, u"--report"_s, u"OUT"_s};
    QTest::newRow("window's CSV") << QStringList{u"export"_s, u"CAT"_s, u"OUT"_s};
    QTest::newRow("UTF-8 CSV") << QStringList{u"export"_s, u"CAT"_s, u"OUT"_s, u"--format=csv"_s};
    QTest::newRow("md5sum list") << QStringList{u"export"_s, u"CAT"_s, u"OUT"_s, u"--format=md5sum"_s};
}

// The backup is the catalogue as it was before its last save, the one copy to go back to: an
// output is no more written over it than over the catalogue.
void TestCli::outputsNeverReplaceTheBackup()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/more/b"_s, "bcd"));
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"disk"_s}, root).exitCode, 0);
    QCOMPARE(runCli({u"add"_s, u"cat.dat"_s, u"more"_s}, root).exitCode, 0); // the first save becomes the backup
    const QString catalogueFile = root + u"/cat.dat"_s;
    const QString backup = root + u"/cat.bak"_s;
    const QByteArray catalogueBefore = readFile(catalogueFile);
    const QByteArray backupBefore = readFile(backup);
    // The backup exists and holds the first save.
    QVERIFY(!backupBefore.isEmpty());
    arguments.replaceInStrings(u"CAT"_s, catalogueFile);
    arguments.replaceInStrings(u"OUT"_s, backup);

    const CliRun run = runCli(arguments, root);
    QCOMPARE(run.exitCode, 2);
    // The refusal names the catalogue itself and says nothing was written.
    QVERIFY2(run.err.contains("would replace the catalogue \"" + catalogueFile.toUtf8() + "\": nothing written"),
             run.err.constData());
    QCOMPARE(run.out, QByteArray());
    // Backup and catalogue are byte for byte as before.
    QCOMPARE(readFile(backup), backupBefore);
    QCOMPARE(readFile(catalogueFile), catalogueBefore);
}

void TestCli::aCatalogueThatCannotBeLookedAtIsLeftAlone_data()
{
    // Each row runs a command that would make the catalogue if it were missing.
    QTest::addColumn<QStringList>("arguments"); // after the catalogue

    QTest::newRow("add") << QStringList{u"add"_s, u"CAT"_s, u"disk"_s};
    QTest::newRow("import") << QStringList{u"import"_s, u"CAT"_s, u"disk/MD5SUMS"_s};
    QTest::newRow("digest") << QStringList{u"digest"_s, u"CAT"_s};
}

// Only "no such file" means that a catalogue is still to be made: when looking at it fails
// otherwise (an input/output error here), the command stops and the catalogue stays as it was.
void TestCli::aCatalogueThatCannotBeLookedAtIsLeftAlone()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/MD5SUMS"_s, md5Of("abc").toLatin1() + "  a\n"));
    const QString catalogueFile = saveSample(folder);
    const QByteArray before = readFile(catalogueFile);
    arguments.replaceInStrings(u"CAT"_s, catalogueFile);

    // The stat family of calls, written in strace's filter syntax.
    const QString looks = u"%stat,%lstat,statx,newfstatat"_s;
    // -P limits tracing and injection to calls on the catalogue's path, so every look at the
    // catalogue fails with EIO and nothing else does.
    const std::optional<CliRun> run = runCliWithFault(
        {u"-P"_s, catalogueFile, u"-e"_s, u"trace="_s + looks, u"-e"_s, u"inject="_s + looks + u":error=EIO"_s}, arguments, root);
    if (!run)
        QSKIP("strace cannot trace here");
    QCOMPARE(run->exitCode, 2);
    // The failure is told with the system's reason, not taken as a missing catalogue.
    QCOMPARE(run->err, "sumvane-cli: cannot look at the catalogue \"" + catalogueFile.toUtf8() + "\": Input/output error\n");
    QCOMPARE(run->out, QByteArray());
    QCOMPARE(readFile(catalogueFile), before);
    // No backup and no change to the catalogue.
    QVERIFY(!QFileInfo::exists(folder.filePath(u"sample.bak"_s)));
}

// A folder whose listing fails after it was opened is named, nothing of it is added, and the
// status says that not everything was read.
void TestCli::addNamesFoldersThatFailWhileListed()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/sub/b"_s, "b"));
    QVERIFY(writeFile(root + u"/disk/sub/deeper/c"_s, "c"));
    // Listing disk/sub fails with EIO after the folder was opened.
    const std::optional<CliRun> add =
        runCliWithFault({u"-P"_s, root + u"/disk/sub"_s, u"-e"_s, u"trace=getdents64"_s, u"-e"_s, u"inject=getdents64:error=EIO"_s},
                        {u"add"_s, u"cat.dat"_s, u"disk"_s}, root);
    if (!add)
        QSKIP("strace cannot trace here");
    QCOMPARE(add->err, "sumvane-cli: cannot read folder " + root.toUtf8() + "/disk/sub: Input/output error\n");
    // Only a is added; sub, with deeper inside it, is one entry left out.
    QCOMPARE(add->out, QByteArray("added: 1 records, 1 digested, 0 missing, 1 left out\n"));
    QCOMPARE(add->exitCode, 1);
    // The catalogue holds disk and a; nothing of sub.
    QCOMPARE(readCatalogue(root + u"/cat.dat"_s),
             (QStringList{u"disk\\"_s, u"disk\\a %1 0 %2/disk/a"_s.arg(md5Of("abc"), root)}));
}

void TestCli::exportWritesStandardOutput_data()
{
    QTest::addColumn<QStringList>("options");
    // No options: the default CSV.
    QTest::newRow("window's CSV") << QStringList();
    QTest::newRow("UTF-8 CSV") << QStringList{u"--format=csv"_s};
    QTest::newRow("md5sum") << QStringList{u"--format=md5sum"_s, u"--folder"_s, u"A\\"_s};
    QTest::newRow("bsd") << QStringList{u"--format=bsd"_s, u"--absolute"_s};
}

// "-" is standard output, as for other tools: the same bytes as the file, the summary on
// standard error, and no file named "-".
void TestCli::exportWritesStandardOutput()
{
    QFETCH(QStringList, options);
    QTemporaryDir folder;
    const QString catalogueFile = saveSample(folder);
    // First to a file named out, for the expected bytes and summary.
    const CliRun toFile = runCli(QStringList{u"export"_s, catalogueFile, u"out"_s} + options, folder.path());
    QCOMPARE(toFile.exitCode, 0);
    const CliRun toOutput = runCli(QStringList{u"export"_s, catalogueFile, u"-"_s} + options, folder.path());
    QCOMPARE(toOutput.exitCode, 0);
    QCOMPARE(toOutput.out, readFile(folder.filePath(u"out"_s)));
    // The summary moves to standard error with the program's prefix, "to out" becoming "to
    // standard output".
    QCOMPARE(toOutput.err, "sumvane-cli: " + QByteArray(toFile.out).replace(" to out", " to standard output"));
    // No file called "-" was made.
    QVERIFY(!QFileInfo::exists(folder.filePath(u"-"_s)));
}

// A list that adds nothing changes nothing: the catalogue is not saved again, and its backup
// stays the one it was.
void TestCli::importOfNothingNewSavesNothing()
{
    QTemporaryDir folder;
    const QString catalogueFile = saveSample(folder);
    const QByteArray before = readFile(catalogueFile);
    // A backup with known text, to check it is not replaced.
    QVERIFY(writeFile(folder.filePath(u"sample.bak"_s), "the previous catalogue"));
    for (const QStringList &options : {QStringList(), QStringList{u"--under"_s, u"A\\"_s}}) {
        // /dev/null is an empty list; the second pass adds --under A\.
        const CliRun run = runCli(QStringList{u"import"_s, catalogueFile, u"/dev/null"_s} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("imported: 0 records, 0 present, 0 missing, 0 already there\n"));
        QCOMPARE(readFile(catalogueFile), before);
        // The catalogue is not saved again, so the backup keeps its text.
        QCOMPARE(readFile(folder.filePath(u"sample.bak"_s)), QByteArray("the previous catalogue"));
    }
}

// Results that cannot go to a closed standard output are told as such, and never land in a
// file that the command opens meanwhile: the catalogue saved is whole.
void TestCli::aClosedStandardOutputIsTold()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a"_s, "abc"));
    // The script closes standard output before running the program.
    const QString closed = u"\"$@\" >&-"_s;
    const QByteArray told("sumvane-cli: cannot write to standard output: Bad file descriptor\n");

    const CliRun search = runCliFromShell(closed, {u"search"_s, saveSample(folder), u"--name"_s, u"a1"_s}, root);
    QCOMPARE(search.exitCode, 2);
    // The count still reaches standard error, followed by the write failure.
    QCOMPARE(search.err, "sumvane-cli: 1 record found\n" + told);

    // With descriptor 1 closed, a file the program opens may get that descriptor, since open takes
    // the lowest free one; output meant for standard output must not land in it.
    const CliRun add = runCliFromShell(closed, {u"add"_s, u"cat.dat"_s, u"disk"_s}, root);
    QCOMPARE(add.exitCode, 2);
    QCOMPARE(add.err, told);
    // The saved catalogue reads back whole.
    QCOMPARE(readCatalogue(root + u"/cat.dat"_s),
             (QStringList{u"disk\\"_s, u"disk\\a %1 0 %2/disk/a"_s.arg(md5Of("abc"), root)}));
}

// A name given by bytes that are no UTF-8 is told by those bytes.
void TestCli::namesThatAreNoUtf8KeepTheirBytes()
{
    QTemporaryDir folder;
    // The shell passes a catalogue name whose bytes are not UTF-8.
    const CliRun run = runCliFromShell(u"\"$@\" \"$(printf 'bad\\377\\376.dat')\""_s, {u"info"_s}, folder.path());
    QCOMPARE(run.exitCode, 2);
    // Status 2 and the name told by its own bytes.
    QCOMPARE(run.err, QByteArray("sumvane-cli: no catalogue file \"bad\377\376.dat\"\n"));
}

// Records of files that were not there when they were made have no size: info counts them
// apart instead of adding their -1.
void TestCli::infoLeavesUnknownSizesOut()
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QVERIFY(writeFile(root + u"/disk/a.txt"_s, "abc"));
    QVERIFY(writeFile(root + u"/disk/MD5SUMS"_s,
                      md5Of("abc").toLatin1() + "  a.txt\n" + codeX.toLatin1() + "  gone1\n" + codeY.toLatin1() + "  gone2\n"));
    // One entry is present; gone1 and gone2 make records without a known size.
    QCOMPARE(runCli({u"import"_s, u"cat.dat"_s, u"disk/MD5SUMS"_s}, root).exitCode, 0);
    const CliRun info = runCli({u"info"_s, u"cat.dat"_s}, root);
    QCOMPARE(info.exitCode, 0);
    // Only a.txt's 3 bytes are summed; the two others are counted apart, and all three have a
    // digest from the list.
    QCOMPARE(info.out, QByteArray("folders: 1\nrecords: 3\nsize: 3Bytes\nof unknown size: 2\nwith digest: 3\nwithout digest: 0\n"));
}
