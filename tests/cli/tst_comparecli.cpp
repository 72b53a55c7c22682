// sumvane-cli compare and merge on small catalogues: the lines, the exit statuses, and the
// merged catalogue as it is read back.

#include "catalogue/catalogue.h"
#include "storage/cataloguefile.h"
#include "storage/cataloguesave.h"

#include "catalogueentries.h"
#include "clirun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The totals that writeCatalogueFile fills are dropped; the tests only need the file on disk.
void save(const Catalogue &catalogue, const QString &catalogueFile)
{
    CatalogueTotals totals;
    writeCatalogueFile(catalogue, catalogueFile, totals);
}

// Builds a catalogue from entry strings through addEntries and writes it, so each data row can
// describe a catalogue as a plain list.
void saveEntries(const QStringList &entries, const QString &catalogueFile)
{
    Catalogue catalogue;
    addEntries(catalogue, entries);
    save(catalogue, catalogueFile);
}

// Reads the file back into a fresh catalogue and renders it with catalogueDocument. The merge test
// can then compare two catalogues by their documents rather than by the bytes of their files.
QByteArray documentOf(const QString &catalogueFile)
{
    Catalogue catalogue;
    CatalogueTotals totals;
    readCatalogueFile(catalogueFile, catalogue, totals);
    return catalogueDocument(catalogue);
}

// Gives an empty array when the file cannot be opened. A backup that was never written therefore
// compares unequal to the non-empty bytes saved before.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected lines show compare printing CodeA for an entry whose content is a, CodeB for b and
// CodeC for c.
const QString CodeA = QString(32, u'a');
const QString CodeB = QString(32, u'b');
const QString CodeC = QString(32, u'c');

} // namespace

class TestCompareCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In these rows the exit status is 0 when no line is expected and 1 when any is. An empty b
    // means a single catalogue whose two folders are chosen through the options.
    void compare_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b"); // none: only the first catalogue is given
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("exitCode");

        // The paths differ in root and in depth (S\deep\x), but every content is found on both
        // sides, so nothing is printed.
        QTest::newRow("same contents elsewhere") << QStringList{u"R\\x=a:1"_s, u"R\\y=b:2"_s}
                                                 << QStringList{u"S\\y=b:2"_s, u"S\\deep\\x=a:1"_s} << QStringList()
                                                 << QStringList() << 0;
        // x is matched on both sides. y is only in A and z only in B, and each line gives the
        // content's code and then the path.
        QTest::newRow("contents on one side")
            << QStringList{u"R\\x=a:1"_s, u"R\\y=b:2"_s} << QStringList{u"R\\x=a:1"_s, u"R\\z=c:3"_s} << QStringList()
            << QStringList{u"only-a\t"_s + CodeB + u"  R\\y"_s, u"only-b\t"_s + CodeC + u"  R\\z"_s} << 1;
        // The two contents trade places. Each path gets one differs line: A's code, the path, then
        // B's code.
        QTest::newRow("another content at one place")
            << QStringList{u"R\\x=a:1"_s, u"R\\y=b:1"_s} << QStringList{u"R\\x=b:1"_s, u"R\\y=a:1"_s} << QStringList()
            << QStringList{u"differs\t"_s + CodeA + u"  R\\x\t"_s + CodeB, u"differs\t"_s + CodeB + u"  R\\y\t"_s + CodeA}
            << 1;
        // p has no digest, so it cannot be matched by content. It is reported as unknown-a with
        // its path alone and no code.
        QTest::newRow("without digest") << QStringList{u"R\\x=a:1"_s, u"R\\p=:4"_s} << QStringList{u"R\\x=a:1"_s}
                                        << QStringList() << QStringList{u"unknown-a\tR\\p"_s} << 1;
        QTest::newRow("two folders of one catalogue")
            << QStringList{u"L\\x=a:1"_s, u"L\\s\\y=b:1"_s, u"M\\R\\x=a:1"_s, u"M\\R\\s\\y=b:1"_s, u"M\\z=c:1"_s}
            << QStringList() << QStringList{u"--folder"_s, u"L\\"_s, u"--other-folder"_s, u"M\\R\\"_s}
            << QStringList() << 0;
        QTest::newRow("two folders of one catalogue, differing")
            << QStringList{u"L\\x=a:1"_s, u"L\\s\\y=b:1"_s, u"M\\x=a:1"_s, u"M\\s\\y=c:1"_s} << QStringList()
            << QStringList{u"--folder"_s, u"L\\"_s, u"--other-folder"_s, u"M\\"_s}
            << QStringList{u"differs\t"_s + CodeB + u"  s\\y\t"_s + CodeC, u"only-a\t"_s + CodeB + u"  s\\y"_s,
                           u"only-b\t"_s + CodeC + u"  s\\y"_s}
            << 1;
        QTest::newRow("a folder against another catalogue")
            << QStringList{u"L\\x=a:1"_s, u"Other\\y=b:1"_s} << QStringList{u"Q\\y=b:1"_s}
            << QStringList{u"--folder"_s, u"L\\"_s}
            << QStringList{u"only-a\t"_s + CodeA + u"  x"_s, u"only-b\t"_s + CodeB + u"  Q\\y"_s} << 1;
    }

    // When b is empty, the second catalogue is neither written nor passed, and the run compares
    // the two folders named in options within the first.
    void compare()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(u"a.dat"_s);
        const QString second = dir.filePath(u"b.dat"_s);
        saveEntries(a, first);
        QStringList arguments{u"compare"_s, first};
        if (!b.isEmpty()) {
            saveEntries(b, second);
            arguments << second;
        }
        // The options go after the one or two catalogue names.
        const CliRun run = runCli(arguments + options);
        QCOMPARE(run.lines(), expected);
        QCOMPARE(run.exitCode, exitCode);
        // Standard error must carry text containing "only in A" in every row, including those that
        // exit 0 with no lines.
        QVERIFY2(run.err.contains(u"only in A"_s), qPrintable(run.err));
    }

    void compareRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments"); // A and B stand for the two catalogues

        QTest::newRow("one catalogue, no folders") << QStringList{u"A"_s};
        QTest::newRow("one catalogue, one folder") << QStringList{u"A"_s, u"--folder"_s, u"R\\"_s};
        QTest::newRow("no such folder") << QStringList{u"A"_s, u"B"_s, u"--other-folder"_s, u"Nothing\\"_s};
        QTest::newRow("no such catalogue") << QStringList{u"A"_s, u"missing.dat"_s};
        QTest::newRow("three catalogues") << QStringList{u"A"_s, u"B"_s, u"B"_s};
    }

    // A and B are written with one identical entry each, so any refusal comes from the arguments
    // and not from the contents.
    void compareRefuses()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        saveEntries({u"R\\x=a:1"_s}, dir.filePath(u"a.dat"_s));
        saveEntries({u"R\\x=a:1"_s}, dir.filePath(u"b.dat"_s));
        // The anchored patterns replace only whole arguments, so an argument such as missing.dat
        // stays as it is, and that file is never written.
        arguments.replaceInStrings(QRegularExpression(u"^A$"_s), u"a.dat"_s);
        arguments.replaceInStrings(QRegularExpression(u"^B$"_s), u"b.dat"_s);
        // The command runs inside the temporary folder, so the bare names a.dat and b.dat resolve
        // to the files just saved.
        const CliRun run = runCli(QStringList{u"compare"_s} + arguments, dir.path());
        // Every refused form ends with status 2 and an empty standard output.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY(!run.err.isEmpty());
    }

    // The merged catalogue, read back, is the one it was with the other below a new root, the
    // other's disks on its shelf as they should join it; the previous file is the backup.
    void mergeSavesTheMergedCatalogue()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The other file is named "main copy.dat" and mine already holds a root folder "main
        // copy". The run's output accordingly places the merged tree under "main copy (2)".
        const QString target = dir.filePath(u"main.dat"_s);
        const QString other = dir.filePath(u"main copy.dat"_s);
        Catalogue mine;
        mine.addDisk(diskOfUuid(u"uuid-1"_s, u"One"_s));
        addEntries(mine, {u"main copy\\x=a:1@1"_s});
        save(mine, target);
        // These bytes are checked against the backup once the merge has run.
        const QByteArray before = bytesOf(target);
        Catalogue theirs;
        // Theirs shelves uuid-2 first and uuid-1 second, so theirs' disk numbers run the other way
        // round from the merged shelf's.
        theirs.addDisk(diskOfUuid(u"uuid-2"_s, u"Two"_s));
        theirs.addDisk(diskOfUuid(u"uuid-1"_s, u"One there"_s));
        // The comment is set to check that a record's comment survives the merge.
        FileDat *commented = addEntry(theirs, u"T\\y=b:2@2"_s);
        commented->comment = u"kept"_s;
        addEntries(theirs, {u"T\\s\\z=c:3@1"_s, u"T\\s\\w=:4"_s});
        save(theirs, other);

        const CliRun run = runCli({u"merge"_s, target, other});
        QCOMPARE(run.exitCode, 0);
        // uuid-1 is on both shelves, so it is merged; uuid-2 is added. The three records are y, z
        // and w.
        QCOMPARE(run.out, u"merged: root folder \"main copy (2)\", 3 folders, 3 records; disks: 1 merged, 1 added\n"_s);
        QCOMPARE(bytesOf(backupName(target)), before);

        // The merged disk keeps the target's name "One", not "One there", and uuid-2 follows as
        // the second disk. So theirs' @2 (uuid-1) becomes @1 and theirs' @1 (uuid-2) becomes @2,
        // while w, with no disk and no digest, stays as it was.
        Catalogue expected;
        expected.addDisk(diskOfUuid(u"uuid-1"_s, u"One"_s));
        expected.addDisk(diskOfUuid(u"uuid-2"_s, u"Two"_s));
        addEntries(expected, {u"main copy\\x=a:1@1"_s});
        addEntry(expected, u"main copy (2)\\T\\y=b:2@1"_s)->comment = u"kept"_s;
        addEntries(expected, {u"main copy (2)\\T\\s\\z=c:3@2"_s, u"main copy (2)\\T\\s\\w=:4"_s});
        // The catalogue read back from the target must render line for line like the expected one.
        QCOMPARE(documentLines(documentOf(target)), documentLines(catalogueDocument(expected)));
    }

    void mergeIntoItselfRefused_data()
    {
        // All four rows name the same file as main.dat: by its own name, through a path that
        // leaves and re-enters the folder, through a symbolic link, and through a hard link.
        QTest::addColumn<QString>("other"); // relative to the folder of main.dat

        QTest::newRow("same name") << u"main.dat"_s;
        QTest::newRow("another path") << u"./sub/../main.dat"_s;
        QTest::newRow("a link") << u"link.dat"_s;
        QTest::newRow("a second name") << u"hard.dat"_s;
    }

    // Each row must be refused with status 2, leave main.dat's bytes as they were, and write no
    // backup.
    void mergeIntoItselfRefused()
    {
        QFETCH(QString, other);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"main.dat"_s);
        saveEntries({u"R\\x=a:1"_s}, target);
        const QByteArray before = bytesOf(target);
        // sub must exist so that the path ./sub/../main.dat can be resolved to main.dat.
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        QVERIFY(QFile::link(target, dir.filePath(u"link.dat"_s)));
        // A POSIX hard link gives the same file a second name that no path comparison could match.
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(dir.filePath(u"hard.dat"_s)).constData()) == 0);

        // main.dat is given relatively, with the command run in the temporary folder, so every
        // row's other name resolves against the same place.
        const CliRun run = runCli({u"merge"_s, u"main.dat"_s, other}, dir.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(u"cannot be merged into itself"_s), qPrintable(run.err));
        QCOMPARE(bytesOf(target), before);
        QVERIFY(!QFile::exists(backupName(target)));
    }

    // A catalogue that cannot be read changes nothing.
    void mergeOfMissingCatalogueChangesNothing()
    {
        // The other catalogue is never written, so reading it fails before anything is merged;
        // status 2, unchanged bytes and no backup all confirm that.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(u"main.dat"_s);
        saveEntries({u"R\\x=a:1"_s}, target);
        const QByteArray before = bytesOf(target);
        const CliRun run = runCli({u"merge"_s, target, dir.filePath(u"missing.dat"_s)});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(bytesOf(target), before);
        QVERIFY(!QFile::exists(backupName(target)));
    }
};

QTEST_GUILESS_MAIN(TestCompareCli)
#include "tst_comparecli.moc"
