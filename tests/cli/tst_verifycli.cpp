// sumvane-cli verify on a catalogued tree changed in every way a disk changes, checked against
// md5sum -c and hashdeep's audit of the lists exported before the changes.

#include "catalogue/catalogue.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "storage/cataloguefile.h"
#include "storage/cataloguesave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <random>

#include "clirun.h"
#include "filetimes.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The command line run in the time zone given.
CliRun runCliIn(const QString &zone, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TZ"_s, zone);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(QString::fromUtf8(SUMVANE_CLI_PATH), arguments);
    return finished(process);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The document of a catalogue file, and a document put back into one.
QByteArray inflated(const QString &catalogueFile)
{
    const QString document = catalogueFile + u".xml"_s;
    decompressFile(catalogueFile, document);
    return readFile(document);
}

void deflateInto(const QString &catalogueFile, const QByteArray &document)
{
    const QString source = catalogueFile + u".xml"_s;
    QVERIFY(writeFile(source, document));
    compressFile(source, catalogueFile, 3);
}

// Every record of a saved catalogue by its place: "digest state size real file".
QHash<QString, QString> savedRecords(const QString &path)
{
    Catalogue catalogue;
    CatalogueTotals totals;
    readCatalogueFile(path, catalogue, totals);
    QHash<QString, QString> records;
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            records.insert(Catalogue::folderPath(folder) + record->name,
                           u"%1 %2 %3 %4"_s.arg(record->md5.toString())
                               .arg(record->state)
                               .arg(record->size)
                               .arg(record->realPath.isEmpty() ? QString() : record->filePath()));
        }
    });
    return records;
}

// A disk catalogued by sumvane-cli add, one record's digest cleared and one record without a real
// file added; then the disk changes in every way verification tells apart.
struct ChangedDisk
{
    QTemporaryDir folder;
    QString root;
    QString disk;
    QString catalogueFile;

    ChangedDisk()
    {
        root = QDir(folder.path()).canonicalPath();
        disk = root + u"/disk"_s;
        catalogueFile = root + u"/cat.dat"_s;
        const std::pair<const char *, QByteArray> files[] = {
            {"same.txt", "left alone"},        {"rewritten.txt", "to be rewritten"},
            {"rotten.txt", "bits that rot"},   {"gone.txt", "to be deleted"},
            {"renamed.txt", "to be renamed"},  {"sub/wanderer.txt", "to another folder"},
            {"nodigest.txt", "never digested"},
        };
        for (const auto &[name, content] : files)
            QVERIFY(writeFile(disk + u'/' + QLatin1StringView(name), content));
        QCOMPARE(runCli({u"add"_s, catalogueFile, disk}, root).exitCode, 0);
        QVERIFY(forgetDigestAndAddFileless());
        QFile::remove(root + u"/cat.bak"_s); // so that a save of the command shows
    }

    bool forgetDigestAndAddFileless()
    {
        Catalogue catalogue;
        CatalogueTotals totals;
        readCatalogueFile(catalogueFile, catalogue, totals);
        Folder *top = catalogue.rootFolders().front().get();
        for (const auto &record : top->records()) {
            if (record->name == u"nodigest.txt")
                catalogue.setRecordDigest(record.get(), QString(), StatePending);
        }
        auto fileless = std::make_unique<FileDat>();
        fileless->name = u"fileless.txt"_s;
        fileless->md5 = md5Of("elsewhere");
        catalogue.appendRecord(top, std::move(fileless));
        saveCatalogueFile(catalogue, catalogueFile, totals);
        return true;
    }

    void change()
    {
        // A later date, other bytes and size.
        QVERIFY(writeFile(disk + u"/rewritten.txt"_s, "rewritten, longer than before"));
        setDate(disk + u"/rewritten.txt"_s, QDateTime::currentDateTime().addDays(1));
        // The same size and time, one bit flipped: what a failing disk does.
        QVERIFY(damageKeepingSizeAndTime(disk + u"/rotten.txt"_s));
        QVERIFY(QFile::remove(disk + u"/gone.txt"_s));
        QVERIFY(QFile::rename(disk + u"/renamed.txt"_s, disk + u"/renamed now.txt"_s));
        QVERIFY(QDir().mkpath(disk + u"/other"_s));
        QVERIFY(QFile::rename(disk + u"/sub/wanderer.txt"_s, disk + u"/other/wanderer.txt"_s));
        QVERIFY(writeFile(disk + u"/fresh.txt"_s, "never seen"));
    }

    static void setDate(const QString &path, const QDateTime &date)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
    }

    QString line(const char *outcome, const QString &name, const QString &file, const QString &newFile = {}) const
    {
        QString text = QLatin1StringView(outcome) + u'\t';
        if (!name.isEmpty())
            text += u"disk\\"_s + QString(name).replace(u'/', u'\\');
        text += u'\t' + disk + u'/' + file;
        if (!newFile.isEmpty())
            text += u'\t' + disk + u'/' + newFile;
        return text;
    }
};

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// The lines without the date that ends those of records an earlier run found so too.
QStringList withoutSince(QStringList lines)
{
    static const QRegularExpression since(u"\tsince \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"_s);
    lines.replaceInStrings(since, QString());
    return lines;
}

} // namespace

class TestVerifyCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("summary");
        // The lines, without the disk's path, as ChangedDisk::line makes them.
        QTest::newRow("full") << false
                              << QStringList{u"corrupted rotten.txt"_s, u"digested nodigest.txt"_s,
                                             u"missing gone.txt"_s, u"modified rewritten.txt"_s,
                                             u"moved renamed.txt > renamed now.txt"_s,
                                             u"moved sub/wanderer.txt > other/wanderer.txt"_s, u"new fresh.txt"_s}
                              << u"verified: 1 ok, 1 corrupted, 1 modified, 1 missing, 1 digested, 1 new, 2 moved, "
                                 u"1 without a real file"_s;
        // Size and date only: the rotten file and the one without digest look unchanged.
        QTest::newRow("quick") << true
                               << QStringList{u"missing gone.txt"_s, u"modified rewritten.txt"_s,
                                              u"moved renamed.txt > renamed now.txt"_s,
                                              u"moved sub/wanderer.txt > other/wanderer.txt"_s, u"new fresh.txt"_s}
                               << u"verified: 1 modified, 1 missing, 3 unchanged, 1 new, 2 moved, 1 without a real file"_s;
    }
    void outcomes()
    {
        QFETCH(bool, quick);
        QFETCH(QStringList, expected);
        QFETCH(QString, summary);
        ChangedDisk d;
        const CliRun before = runCli({u"verify"_s, d.catalogueFile, u"--no-record"_s}, d.root);
        QCOMPARE(before.out, u"digested\tdisk\\nodigest.txt\t%1/nodigest.txt\n"_s.arg(d.disk));
        QCOMPARE(before.exitCode, 1);
        d.change();

        QStringList arguments{u"verify"_s, d.catalogueFile, u"--no-record"_s};
        if (quick)
            arguments << u"--quick"_s;
        const CliRun run = runCli(arguments, d.root);
        QCOMPARE(run.exitCode, 1);
        QStringList lines;
        for (const QString &item : expected) {
            const QStringList words = item.split(u' ');
            const QStringList names = item.section(u' ', 1).split(u" > "_s);
            const bool isNew = words[0] == u"new";
            lines << d.line(qPrintable(words[0]), isNew ? QString() : names[0], names[0], names.value(1));
        }
        QCOMPARE(run.lines(), sorted(lines));
        QVERIFY2(run.err.contains(summary), qPrintable(run.err));
        // Reading without recording saved nothing.
        QVERIFY(!QFile::exists(d.root + u"/cat.bak"_s));
    }

    // Each kind applied alone changes its records only; the next verification no longer tells it.
    void applyingEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("gone");    // outcomes of the first run's lines not in the second
        QTest::addColumn<QStringList>("records"); // "place|md5 state size|real file below the disk"
        QTest::addColumn<QStringList>("changed"); // every place whose record differs afterwards
        const QString modified = u"rewritten.txt|%1 0 29|rewritten.txt"_s.arg(md5Of("rewritten, longer than before"));
        QByteArray rotten("bits that rot");
        rotten[0] = char(rotten[0] ^ 0x10);
        const QString corrupted = u"rotten.txt|%1 0 13|rotten.txt"_s.arg(md5Of(rotten));
        // The file is still gone and still told; the catalogue file keeps no mark of it.
        const QString missing = u"gone.txt|%1 0 13|gone.txt"_s.arg(md5Of("to be deleted"));
        // A record follows its file; one with a new name is that name's.
        const QStringList moved{u"renamed now.txt|%1 0 13|renamed now.txt"_s.arg(md5Of("to be renamed")),
                                u"sub\\wanderer.txt|%1 0 17|other/wanderer.txt"_s.arg(md5Of("to another folder"))};
        const QString fresh = u"fresh.txt|%1 0 10|fresh.txt"_s.arg(md5Of("never seen"));
        const QString digested = u"nodigest.txt|%1 0 14|nodigest.txt"_s.arg(md5Of("never digested"));
        const QStringList movedPlaces{u"renamed.txt"_s, u"renamed now.txt"_s, u"sub\\wanderer.txt"_s};

        QTest::newRow("modified") << u"modified"_s << QStringList{u"modified"_s} << QStringList{modified}
                                  << QStringList{u"rewritten.txt"_s};
        QTest::newRow("corrupted") << u"corrupted"_s << QStringList{u"corrupted"_s} << QStringList{corrupted}
                                   << QStringList{u"rotten.txt"_s};
        QTest::newRow("missing") << u"missing"_s << QStringList{} << QStringList{missing} << QStringList{};
        QTest::newRow("moved") << u"moved"_s << QStringList{u"moved"_s, u"moved"_s} << moved << movedPlaces;
        QTest::newRow("new") << u"new"_s << QStringList{u"new"_s} << QStringList{fresh} << QStringList{u"fresh.txt"_s};
        QTest::newRow("digested") << u"digested"_s << QStringList{u"digested"_s} << QStringList{digested}
                                  << QStringList{u"nodigest.txt"_s};
        QTest::newRow("all kinds") << u"modified,corrupted,missing,moved,new,digested"_s
                                   << QStringList{u"modified"_s, u"corrupted"_s, u"moved"_s, u"moved"_s, u"new"_s,
                                                  u"digested"_s}
                                   << QStringList{modified, corrupted, missing, fresh, digested} + moved
                                   << QStringList{u"rewritten.txt"_s, u"rotten.txt"_s, u"fresh.txt"_s,
                                                  u"nodigest.txt"_s} + movedPlaces;
    }
    void applyingEachKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, records);
        QFETCH(QStringList, changed);
        ChangedDisk d;
        d.change();
        const QHash<QString, QString> before = savedRecords(d.catalogueFile);
        const CliRun first = runCli({u"verify"_s, d.catalogueFile, u"--apply"_s, kind, u"--no-record"_s}, d.root);
        QCOMPARE(first.exitCode, 1); // the status tells what was found
        QVERIFY2(first.err.contains(u"applied: "_s), qPrintable(first.err));
        // Saved with the backup rule when anything changed.
        QCOMPARE(QFile::exists(d.root + u"/cat.bak"_s), !changed.isEmpty());

        const CliRun second = runCli({u"verify"_s, d.catalogueFile}, d.root);
        QStringList left = first.lines();
        for (const QString &outcome : gone) {
            const auto found = std::find_if(left.begin(), left.end(),
                                            [&](const QString &line) { return line.startsWith(outcome + u'\t'); });
            QVERIFY2(found != left.end(), qPrintable(outcome));
            left.erase(found);
        }
        QCOMPARE(second.lines(), left); // nothing of the first run was remembered

        const QHash<QString, QString> after = savedRecords(d.catalogueFile);
        for (const QString &expected : records) {
            const QStringList fields = expected.split(u'|');
            const QString place = u"disk\\"_s + fields[0];
            QCOMPARE(after.value(place), fields[1] + u' ' + d.disk + u'/' + fields[2]);
        }
        QSet<QString> places(before.keyBegin(), before.keyEnd());
        places.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
        for (const QString &place : places) {
            if (!changed.contains(place.mid(5)))
                QCOMPARE(after.value(place), before.value(place));
        }
    }

    // A run keeps in the catalogue file when each file was last found good and what it found
    // wrong since when; a later run tells the date of the first that found it so and keeps it.
    void verificationIsRemembered()
    {
        ChangedDisk d;
        d.change();
        const qint64 started = QDateTime::currentSecsSinceEpoch();
        const CliRun first = runCli({u"verify"_s, d.catalogueFile, u"--apply"_s, u"missing"_s}, d.root);
        const qint64 ended = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(first.exitCode, 1);
        QCOMPARE(first.lines(), withoutSince(first.lines())); // nothing was found before
        QVERIFY(QFile::exists(d.root + u"/cat.bak"_s));

        const QDateTime longAgo(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        {
            Catalogue catalogue;
            CatalogueTotals totals;
            readCatalogueFile(d.catalogueFile, catalogue, totals);
            QStringList memory;
            catalogue.forEachFolder([&](Folder *folder) {
                for (const auto &record : folder->records()) {
                    const bool confirmedNow = record->confirmedAt >= started && record->confirmedAt <= ended;
                    const bool foundNow = record->findingSince >= started && record->findingSince <= ended;
                    memory << u"%1 %2 %3 %4"_s.arg(record->name)
                                  .arg(confirmedNow ? u"confirmed"_s : QString::number(record->confirmedAt))
                                  .arg(record->finding)
                                  .arg(foundNow ? u"now"_s : QString::number(record->findingSince));
                    // Found earlier than this run, to tell the date kept from the date of a run.
                    if (record->finding != FindingNone)
                        record->findingSince = quint32(longAgo.toSecsSinceEpoch());
                }
            });
            memory.sort();
            QCOMPARE(memory, (QStringList{u"fileless.txt 0 0 0"_s, u"gone.txt 0 1 now"_s, u"nodigest.txt 0 0 0"_s,
                                          u"renamed.txt 0 1 now"_s, u"rewritten.txt 0 0 0"_s, u"rotten.txt 0 2 now"_s,
                                          u"same.txt confirmed 0 0"_s, u"wanderer.txt 0 1 now"_s}));
            saveCatalogueFile(catalogue, d.catalogueFile, totals);
        }

        const CliRun second = runCli({u"verify"_s, d.catalogueFile}, d.root);
        const QString since = u"\tsince 2026-01-02T03:04:05Z"_s;
        QCOMPARE(second.lines(), sorted({d.line("corrupted", u"rotten.txt"_s, u"rotten.txt"_s) + since,
                                         d.line("digested", u"nodigest.txt"_s, u"nodigest.txt"_s),
                                         d.line("missing", u"gone.txt"_s, u"gone.txt"_s) + since,
                                         d.line("modified", u"rewritten.txt"_s, u"rewritten.txt"_s),
                                         d.line("moved", u"renamed.txt"_s, u"renamed.txt"_s, u"renamed now.txt"_s),
                                         d.line("moved", u"sub/wanderer.txt"_s, u"sub/wanderer.txt"_s,
                                                u"other/wanderer.txt"_s),
                                         d.line("new", QString(), u"fresh.txt"_s)}));
        Catalogue again;
        CatalogueTotals totals;
        readCatalogueFile(d.catalogueFile, again, totals);
        again.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records()) {
                if (record->finding != FindingNone)
                    QCOMPARE(record->findingSince, quint32(longAgo.toSecsSinceEpoch()));
            }
        });
    }

    // Update from disk: size and date, then what changed applied; only the rotten file and the
    // record without digest are left for a full verification to find.
    void quickUpdateLeavesOnlyWhatNeedsContent()
    {
        ChangedDisk d;
        d.change();
        const CliRun update =
            runCli({u"verify"_s, d.catalogueFile, u"--quick"_s, u"--apply"_s, u"modified,missing,moved,new"_s}, d.root);
        QCOMPARE(update.exitCode, 1);
        const CliRun full = runCli({u"verify"_s, d.catalogueFile}, d.root);
        QCOMPARE(withoutSince(full.lines()), sorted({d.line("corrupted", u"rotten.txt"_s, u"rotten.txt"_s),
                                       d.line("digested", u"nodigest.txt"_s, u"nodigest.txt"_s),
                                       d.line("missing", u"gone.txt"_s, u"gone.txt"_s)}));
        // The rewritten file was digested after the update, and its record is done.
        QVERIFY(savedRecords(d.catalogueFile).value(u"disk\\rewritten.txt"_s)
                    .startsWith(md5Of("rewritten, longer than before") + u" 0 "_s));
    }

    void report()
    {
        ChangedDisk d;
        d.change();
        const QString reportFile = d.root + u"/report.csv"_s;
        QCOMPARE(runCli({u"verify"_s, d.catalogueFile, u"--report"_s, reportFile}, d.root).exitCode, 1);
        const QByteArray bytes = readFile(reportFile);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY(text.startsWith(u"outcome,place,real file,new file,stored size,found size,stored date,"
                                u"found date,stored md5,found md5,reason\r\n"_s));
        QByteArray rotten("bits that rot");
        const QString storedMd5 = md5Of(rotten);
        rotten[0] = char(rotten[0] ^ 0x10);
        const QRegularExpression corrupted(
            u"\r\ncorrupted,disk\\\\rotten\\.txt,%1/rotten\\.txt,,13,13,([^,]+),\\1,%2,%3,\r\n"_s.arg(
                QRegularExpression::escape(d.disk), storedMd5, md5Of(rotten)));
        QVERIFY2(corrupted.match(text).hasMatch(), qPrintable(text));
        QVERIFY(text.contains(u"\r\nmoved,disk\\renamed.txt,%1/renamed.txt,%1/renamed now.txt,"_s.arg(d.disk)));
        QVERIFY(text.contains(u"\r\nok,disk\\same.txt,"_s));
        QCOMPARE(text.count(u"\r\n"_s), 1 + 8); // header, every record with a file, the new file
    }

    // "-" puts the report on standard output, in place of the result lines that it holds.
    void reportOnStandardOutput()
    {
        ChangedDisk d;
        d.change();
        const CliRun toFile = runCli({u"verify"_s, d.catalogueFile, u"--report"_s, u"report.csv"_s}, d.root);
        QCOMPARE(toFile.exitCode, 1);
        const CliRun toOutput = runCli({u"verify"_s, d.catalogueFile, u"--report"_s, u"-"_s}, d.root);
        QCOMPARE(toOutput.exitCode, 1);
        QCOMPARE(toOutput.out, QString::fromUtf8(readFile(d.root + u"/report.csv"_s)));
        QCOMPARE(toOutput.err, toFile.err);
        QVERIFY(!QFileInfo::exists(d.root + u"/-"_s));
    }

    void usageAndErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown kind") << QStringList{u"--apply"_s, u"modified,rotten"_s} << u"\"rotten\" is no kind"_s;
        QTest::newRow("no kind") << QStringList{u"--apply"_s, u","_s} << u"--apply needs"_s;
        QTest::newRow("unknown folder") << QStringList{u"--folder"_s, u"nowhere\\"_s} << u"nowhere"_s;
        QTest::newRow("report into a folder") << QStringList{u"--report"_s, u"."_s} << u"\".\""_s;
        QTest::newRow("no budget") << QStringList{u"--budget"_s, u"lots"_s} << u"\"lots\" is no budget"_s;
        QTest::newRow("zero budget") << QStringList{u"--budget"_s, u"0h"_s} << u"\"0h\" is no budget"_s;
        QTest::newRow("repair with no one to ask") << QStringList{u"--repair"_s} << u"give --yes"_s;
        QTest::newRow("repair without content") << QStringList{u"--repair"_s, u"--yes"_s, u"--quick"_s} << u"--quick"_s;
        QTest::newRow("repair and accept corrupted")
            << QStringList{u"--repair"_s, u"--yes"_s, u"--apply"_s, u"corrupted"_s} << u"choose one"_s;
        QTest::newRow("yes without repair") << QStringList{u"--yes"_s} << u"go with --repair"_s;
    }
    void usageAndErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        ChangedDisk d;
        const QByteArray saved = readFile(d.catalogueFile);
        const CliRun run = runCli(QStringList{u"verify"_s, d.catalogueFile} + arguments, d.root);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readFile(d.catalogueFile), saved);
    }

    // --repair restores a corrupted file from a copy read good now, keeps the corrupted one, lists
    // what had no good copy, and the restored record counts as confirmed in the catalogue saved.
    void repairRestoresFromCopies_data()
    {
        QTest::addColumn<bool>("loneFileCorrupted");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("every corrupted file has a copy") << false << 0;
        QTest::newRow("one has none") << true << 1;
    }
    void repairRestoresFromCopies()
    {
        QFETCH(bool, loneFileCorrupted);
        QFETCH(int, exitCode);
        QTemporaryDir folder;
        const QString root = QDir(folder.path()).canonicalPath();
        const QString disk = root + u"/disk"_s;
        const QString catalogueFile = root + u"/cat.dat"_s;
        const QByteArray content = "the content that two folders hold";
        QVERIFY(writeFile(disk + u"/a/data.txt"_s, content));
        QVERIFY(writeFile(disk + u"/b/data.txt"_s, content));
        QVERIFY(writeFile(disk + u"/c/alone.txt"_s, "no other copy"));
        QCOMPARE(runCli({u"add"_s, catalogueFile, disk}, root).exitCode, 0);
        QVERIFY(damageKeepingSizeAndTime(disk + u"/a/data.txt"_s));
        const QByteArray bad = readFile(disk + u"/a/data.txt"_s);
        if (loneFileCorrupted)
            QVERIFY(damageKeepingSizeAndTime(disk + u"/c/alone.txt"_s));

        const CliRun run = runCli({u"verify"_s, catalogueFile, u"--repair"_s, u"--yes"_s, u"--keep-corrupt"_s}, root);
        QCOMPARE(run.exitCode, exitCode);
        QStringList expected{u"corrupted\tdisk\\a\\data.txt\t"_s + disk + u"/a/data.txt"_s,
                             u"restored\tdisk\\a\\data.txt\t"_s + disk + u"/a/data.txt\t"_s + disk + u"/b/data.txt"_s};
        if (loneFileCorrupted) {
            expected << u"corrupted\tdisk\\c\\alone.txt\t"_s + disk + u"/c/alone.txt"_s
                     << u"no good copy\tdisk\\c\\alone.txt\t"_s + disk + u"/c/alone.txt"_s;
        }
        QCOMPARE(run.lines(), sorted(expected));
        QCOMPARE(readFile(disk + u"/a/data.txt"_s), content);
        QCOMPARE(readFile(disk + u"/a/data.txt.corrupt"_s), bad);
        QCOMPARE(readFile(disk + u"/b/data.txt"_s), content);

        // The catalogue saved knows the restored file as it is now: nothing to restore again; the
        // corrupted file kept beside is a file no record names.
        const CliRun again = runCli({u"verify"_s, catalogueFile, u"--folder"_s, u"disk\\a\\"_s}, root);
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.outLines(), QStringList{u"new\t\t"_s + disk + u"/a/data.txt.corrupt"_s});
    }

    // Slices of one byte read one record each, those never confirmed first, and keep what they
    // confirmed: as many runs as files read every file once, the next one the longest confirmed.
    void slicesComeRoundToEveryFile()
    {
        ChangedDisk d;
        QCOMPARE(runCli({u"verify"_s, d.catalogueFile, u"--apply"_s, u"digested"_s, u"--no-record"_s}, d.root).exitCode, 1);
        const auto confirmations = [&] {
            std::map<quint32, QStringList> byDate;
            Catalogue catalogue;
            CatalogueTotals totals;
            readCatalogueFile(d.catalogueFile, catalogue, totals);
            catalogue.forEachFolder([&](Folder *folder) {
                for (const auto &record : folder->records()) {
                    if (!record->realPath.isEmpty())
                        byDate[record->confirmedAt] << record->name;
                }
            });
            return byDate;
        };
        QCOMPARE(confirmations().size(), size_t(1)); // never
        const int files = int(confirmations().at(0).size());
        QCOMPARE(files, 7);
        for (int run = 1; run <= files; ++run) {
            const CliRun slice = runCli({u"verify"_s, d.catalogueFile, u"--budget"_s, u"1"_s, u"--oldest-first"_s}, d.root);
            QCOMPARE(slice.exitCode, 0);
            QVERIFY2(slice.err.contains(u"verified: 1 ok"_s), qPrintable(slice.err));
            const QString left = u"budget spent: %1 records left for another run"_s.arg(files - 1);
            QVERIFY2(slice.err.contains(left), qPrintable(slice.err));
            const auto now = confirmations();
            QCOMPARE(now.count(0) ? now.at(0).size() : 0, files - run);
        }
        QThread::sleep(1); // a later second, for the next run's confirmation to stand apart
        const QStringList oldest = confirmations().begin()->second;
        const CliRun next = runCli({u"verify"_s, d.catalogueFile, u"--budget"_s, u"1"_s, u"--oldest-first"_s}, d.root);
        QCOMPARE(next.exitCode, 0);
        QVERIFY(!confirmations().rbegin()->second.filter(oldest.front()).isEmpty());
    }

    void allOkIsSilent()
    {
        ChangedDisk d;
        QCOMPARE(runCli({u"verify"_s, d.catalogueFile, u"--apply"_s, u"digested"_s}, d.root).exitCode, 1);
        const CliRun run = runCli({u"verify"_s, d.catalogueFile, u"--folder"_s, u"disk\\sub\\"_s}, d.root);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(u"verified: 1 ok"_s), qPrintable(run.err));
        QCOMPARE(runCli({u"verify"_s, d.catalogueFile, u"--quick"_s}, d.root).exitCode, 0);
    }

    // Names that are not UTF-8 (GBK from Chinese Windows, Latin-1, a stray byte) are catalogued
    // under their best reading, kept with their bytes, and reached again by every command: verify
    // reads them and finds the one that rotted, check finds them catalogued, a list names their
    // bytes so that md5sum reads them, and a new one is added by verify, digested, and read the next time; relocation keeps them reached.
    void namesThatAreNotUtf8()
    {
        QTemporaryDir folder;
        const QString root = QDir(folder.path()).canonicalPath();
        const QString disk = root + u"/disk"_s;
        const QString catalogueFile = root + u"/cat.dat"_s;
        QVERIFY(QDir().mkpath(disk));
        const QByteArray diskBytes = QFile::encodeName(disk) + '/';
        // QTemporaryDir cannot remove names that are not UTF-8.
        const auto removeForeignNames = qScopeGuard([&] {
            std::filesystem::remove_all(diskBytes.toStdString());
            std::filesystem::remove_all(QFile::encodeName(root + u"/moved"_s).toStdString());
        });
        const auto writeRaw = [&](const QByteArray &name, const QByteArray &content) {
            const int descriptor = ::open((diskBytes + name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            const bool written = descriptor >= 0 && ::write(descriptor, content.constData(), size_t(content.size()))
                                                        == content.size();
            return ::close(descriptor) == 0 && written;
        };
        const QByteArray gbk = "\xB2\xE2\xCA\xD4.txt", latin = "caf\xE9.txt", stray = "bad\xFF";
        for (const QByteArray &name : {gbk, latin, stray})
            QVERIFY(writeRaw(name, "content of " + name));

        const CliRun added = runCli({u"add"_s, catalogueFile, disk}, root);
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        const auto records = [&] {
            Catalogue catalogue;
            CatalogueTotals totals;
            readCatalogueFile(catalogueFile, catalogue, totals);
            QStringList lines;
            catalogue.forEachFolder([&](Folder *each) {
                for (const auto &record : each->records()) {
                    const QByteArray bytes = fileSystemName(record->diskName());
                    lines << record->name + u'|' + QString::fromLatin1(bytes.toHex()) + u'|'
                                 + (record->md5.toString() == md5Of("content of " + bytes) ? u"digest"_s : u"?"_s);
                }
            });
            lines.sort();
            return lines;
        };
        QCOMPARE(records(), (QStringList{u"badÿ|626164ff|digest"_s, u"café.txt|636166e92e747874|digest"_s,
                                         u"测试.txt|b2e2cad42e747874|digest"_s}));

        QCOMPARE(runCli({u"verify"_s, catalogueFile}, root).exitCode, 0);
        QCOMPARE(runCli({u"check"_s, catalogueFile, disk}, root).exitCode, 0);
        const QString list = root + u"/list.md5"_s;
        QCOMPARE(runCli({u"export"_s, catalogueFile, list, u"--format"_s, u"md5sum"_s, u"--relative-to"_s, disk}, root)
                     .exitCode,
                 0);
        const CliRun md5sum = runProgram(u"md5sum"_s, {u"-c"_s, list}, disk);
        QVERIFY2(md5sum.exitCode == 0, qPrintable(md5sum.out + md5sum.err));

        // One rots in place (same size and time); a new one appears.
        struct stat status;
        QVERIFY(::stat((diskBytes + gbk).constData(), &status) == 0);
        QVERIFY(writeRaw(gbk, "CONTENT of " + gbk));
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, (diskBytes + gbk).constData(), times, 0) == 0);
        QVERIFY(writeRaw("new\xE9", "content of new\xE9"));
        const CliRun found = runCli({u"verify"_s, catalogueFile, u"--apply"_s, u"new"_s}, root);
        QCOMPARE(found.exitCode, 1);
        QCOMPARE(found.lines(), (QStringList{u"corrupted\tdisk\\测试.txt\t%1/测试.txt"_s.arg(disk),
                                             u"new\t\t%1/newé"_s.arg(disk)}));
        QCOMPARE(records(), (QStringList{u"badÿ|626164ff|digest"_s, u"café.txt|636166e92e747874|digest"_s,
                                         u"newé|6e6577e9|digest"_s, u"测试.txt|b2e2cad42e747874|digest"_s}));
        const CliRun again = runCli({u"verify"_s, catalogueFile}, root);
        QCOMPARE(withoutSince(again.lines()), QStringList{u"corrupted\tdisk\\测试.txt\t%1/测试.txt"_s.arg(disk)});

        // The disk mounted elsewhere: relocated, the records reach their files there.
        QVERIFY(QDir().rename(disk, root + u"/moved"_s));
        QCOMPARE(runCli({u"relocate"_s, catalogueFile, disk, root + u"/moved"_s}, root).exitCode, 0);
        QCOMPARE(withoutSince(runCli({u"verify"_s, catalogueFile}, root).lines()),
                 QStringList{u"corrupted\tdisk\\测试.txt\t%1/moved/测试.txt"_s.arg(root)});
    }

    // A file that exists but cannot be read is told with its reason, and ends in status 2. Root
    // reads whatever the permissions say, so the command runs as nobody there.
    void unreadableFile()
    {
        ChangedDisk d;
        QVERIFY(QFile::setPermissions(d.root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        QVERIFY(::chmod(QFile::encodeName(d.disk + u"/same.txt"_s).constData(), 0) == 0);
        QStringList arguments{u"verify"_s, d.catalogueFile, u"--folder"_s, u"disk\\"_s};
        CliRun run;
        if (geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
            if (setpriv.isEmpty())
                QSKIP("setpriv is needed to run as another user");
            run = runProgram(setpriv,
                             QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                         QString::fromUtf8(SUMVANE_CLI_PATH)}
                                 + arguments,
                             d.root);
        } else {
            run = runCli(arguments, d.root);
        }
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.contains(d.line("unreadable", u"same.txt"_s, u"same.txt"_s) + u'\n'));
        QVERIFY2(run.err.contains(u"cannot read \"%1/same.txt\""_s.arg(d.disk)), qPrintable(run.err));
    }

    // Ctrl-C while the files are read applies nothing and leaves the catalogue file as it was; a
    // run that got to its end applied everything. Either way the file is whole.
    void interruptedRunAppliesNothing()
    {
        ChangedDisk d;
        d.change();
        QByteArray big(64 * 1024 * 1024, 'x');
        QVERIFY(writeFile(d.disk + u"/big.bin"_s, big));
        QCOMPARE(runCli({u"verify"_s, d.catalogueFile, u"--apply"_s, u"new"_s}, d.root).exitCode, 1);
        for (const int delayMs : {0, 20, 60}) {
            const QByteArray content = big + QByteArray::number(delayMs); // modified each time
            QVERIFY(writeFile(d.disk + u"/big.bin"_s, content));
            const QByteArray before = readFile(d.catalogueFile);
            QProcess process;
            process.setWorkingDirectory(d.root);
            process.start(QString::fromUtf8(SUMVANE_CLI_PATH),
                          {u"verify"_s, d.catalogueFile, u"--apply"_s, u"modified"_s, u"--no-record"_s});
            QVERIFY(process.waitForStarted());
            QThread::msleep(delayMs);
            ::kill(pid_t(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(120'000));
            const QString err = QString::fromUtf8(process.readAllStandardError());
            // Before its handler is in place, the signal ends the program as usual.
            if (process.exitStatus() == QProcess::CrashExit || process.exitCode() == 130) {
                if (process.exitStatus() == QProcess::NormalExit)
                    QVERIFY2(err.contains(u"interrupted: nothing applied"_s), qPrintable(err));
                QCOMPARE(readFile(d.catalogueFile), before);
            } else {
                QCOMPARE(process.exitCode(), 1);
                QVERIFY(savedRecords(d.catalogueFile).value(u"disk\\big.bin"_s).startsWith(md5Of(content)));
            }
        }
    }

    // A catalogue made under Shanghai's time and verified under London's, with its exact times,
    // without them (an older catalogue) or with the original's dates to the minute: the file
    // damaged in place is corrupted, quick check finds nothing modified, and an update from
    // disk leaves the good digest alone.
    void anotherTimeZoneHidesNoDamage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("exact times") << u"exact"_s;
        QTest::newRow("dates to the second") << u"seconds"_s;
        QTest::newRow("dates to the minute") << u"minutes"_s;
    }
    void anotherTimeZoneHidesNoDamage()
    {
        QFETCH(QString, stored);
        QTemporaryDir folder;
        const QString root = QDir(folder.path()).canonicalPath();
        const QString catalogueFile = root + u"/cat.dat"_s;
        QVERIFY(writeFile(root + u"/disk/summer.txt"_s, "written in summer"));
        QVERIFY(writeFile(root + u"/disk/winter.txt"_s, "written in winter"));
        // London keeps summer time in July, not in January; Shanghai keeps none.
        QVERIFY(setExactModificationTime(root + u"/disk/summer.txt"_s, 1'689'000'037, 123'456'789));
        QVERIFY(setExactModificationTime(root + u"/disk/winter.txt"_s, 1'705'000'011, 987'654'321));
        QCOMPARE(runCliIn(u"Asia/Shanghai"_s, {u"add"_s, catalogueFile, u"disk"_s}, root).exitCode, 0);
        const QString good = md5Of("written in winter");
        QVERIFY(savedRecords(catalogueFile).value(u"disk\\winter.txt"_s).startsWith(good));
        if (stored != u"exact") { // as written before the exact times were kept
            QString document = QString::fromLatin1(inflated(catalogueFile));
            document.remove(QRegularExpression(u" t=\"-?[0-9]+\""_s));
            if (stored == u"minutes") // "mm/dd/yy hh:nn", as the original writes them
                document.replace(QRegularExpression(u"d=\"([0-9]{2}/[0-9]{2}/)[0-9]{2}([0-9]{2} [0-9]{2}:[0-9]{2}):[0-9]{2}\""_s),
                                 u"d=\"\\1\\2\""_s);
            QVERIFY(!document.contains(u" t=\""_s));
            QCOMPARE(document.count(QRegularExpression(stored == u"minutes" ? u"d=\"../../.. ..:..\""_s
                                                                             : u"d=\"../../.... ..:..:..\""_s)), 2);
            deflateInto(catalogueFile, document.toLatin1());
        }
        QVERIFY(damageKeepingSizeAndTime(root + u"/disk/winter.txt"_s));
        const QByteArray before = readFile(catalogueFile);

        const CliRun update = runCliIn(u"Europe/London"_s,
                                       {u"verify"_s, catalogueFile, u"--quick"_s, u"--apply"_s, u"modified"_s}, root);
        QCOMPARE(update.out, QString());
        QCOMPARE(update.exitCode, 0);
        QCOMPARE(readFile(catalogueFile), before);

        const CliRun full = runCliIn(u"Europe/London"_s, {u"verify"_s, catalogueFile, u"--apply"_s, u"modified"_s}, root);
        QCOMPARE(full.out, u"corrupted\tdisk\\winter.txt\t%1/disk/winter.txt\n"_s.arg(root));
        QCOMPARE(full.exitCode, 1);
        QVERIFY(savedRecords(catalogueFile).value(u"disk\\winter.txt"_s).startsWith(good));
    }

    // Ctrl-C while an update from disk digests the modified files: every record is saved either
    // as it was (digest, size and time) or with all of them new, never without its digest.
    void anInterruptedUpdateKeepsEveryDigest()
    {
        QTemporaryDir folder;
        const QString root = QDir(folder.path()).canonicalPath();
        const QString catalogueFile = root + u"/cat.dat"_s;
        std::mt19937 random(22);
        QByteArray content(1 << 20, '\0');
        const auto fill = [&](const QString &name) {
            for (char &byte : content)
                byte = char(random());
            return writeFile(root + u"/disk/"_s + name, content) ? md5Of(content) : QString();
        };
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names << u"f%1"_s.arg(i, 3, 10, QChar(u'0'));
        for (const QString &name : names)
            QVERIFY(!fill(name).isEmpty());
        QCOMPARE(runCli({u"add"_s, catalogueFile, u"disk"_s}, root).exitCode, 0);
        const QByteArray catalogued = readFile(catalogueFile);
        // What each record holds as catalogued: digest and exact time.
        const auto recordFacts = [&] {
            Catalogue catalogue;
            CatalogueTotals totals;
            readCatalogueFile(catalogueFile, catalogue, totals);
            QHash<QString, std::pair<QString, qint64>> facts;
            catalogue.forEachFolder([&](Folder *f) {
                for (const auto &record : f->records())
                    facts.insert(record->name, {record->md5.toString(), record->exactTime});
            });
            return facts;
        };
        const QHash<QString, std::pair<QString, qint64>> old = recordFacts();
        QHash<QString, std::pair<QString, qint64>> rewritten;
        for (const QString &name : names) {
            const QString digest = fill(name);
            rewritten.insert(name, {digest, regularFileFacts(root + u"/disk/"_s + name)->exactTime});
        }

        int interrupted = 0;
        for (int round = 0; round < 6 && interrupted < 3; ++round) {
            QVERIFY(writeFile(catalogueFile, catalogued)); // every file modified again
            QFile::remove(root + u"/cat.bak"_s);
            QProcess update;
            update.setWorkingDirectory(root);
            update.start(QString::fromUtf8(SUMVANE_CLI_PATH),
                         {u"verify"_s, u"cat.dat"_s, u"--quick"_s, u"--apply"_s, u"modified"_s});
            QVERIFY(update.waitForStarted());
            // The lock shows that the command has begun its work, and heeds the signal from then on.
            QElapsedTimer starting;
            starting.start();
            while (!QFile::exists(root + u"/.cat.dat.sumvane.lock"_s) && starting.elapsed() < 30'000)
                QThread::usleep(500);
            QThread::usleep(std::uniform_int_distribution<int>(0, 300'000)(random));
            ::kill(pid_t(update.processId()), SIGINT);
            QVERIFY(update.waitForFinished(120'000));
            QCOMPARE(update.exitStatus(), QProcess::NormalExit);
            const QString err = QString::fromUtf8(update.readAllStandardError());
            if (update.exitCode() == 130) {
                ++interrupted;
                QVERIFY2(err.contains(u"interrupted: "_s), qPrintable(err));
            } else {
                QCOMPARE(update.exitCode(), 1); // done before the signal came: all modified
            }
            const QHash<QString, std::pair<QString, qint64>> saved = recordFacts();
            QCOMPARE(saved.size(), names.size());
            int updated = 0;
            for (const QString &name : names) {
                const std::pair<QString, qint64> &facts = saved.value(name);
                QVERIFY2(facts == old.value(name) || facts == rewritten.value(name), qPrintable(name));
                updated += facts == rewritten.value(name);
            }
            if (update.exitCode() == 1)
                QCOMPARE(updated, names.size());
        }
        QVERIFY2(interrupted > 0, "no signal came while the update was running");
    }

    // md5sum -c and hashdeep's audit, run on the lists exported before the changes, agree with
    // what verify tells.
    void peersAgree()
    {
        for (const char *tool : {"md5sum", "hashdeep"}) {
            if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
                QSKIP("md5sum and hashdeep are needed (scripts/setup.sh installs them)");
        }
        ChangedDisk d;
        QCOMPARE(runCli({u"export"_s, d.catalogueFile, u"list.md5"_s, u"--format"_s, u"md5sum"_s, u"--absolute"_s},
                        d.root).exitCode, 0);
        QCOMPARE(runCli({u"export"_s, d.catalogueFile, u"list.hd"_s, u"--format"_s, u"hashdeep"_s, u"--absolute"_s},
                        d.root).exitCode, 0);
        d.change();
        const CliRun verify = runCli({u"verify"_s, d.catalogueFile, u"--report"_s, u"report.csv"_s}, d.root);
        QCOMPARE(verify.exitCode, 1);

        // Every record with a digest and its outcome, from the report: real file -> outcome.
        QHash<QString, QString> outcomes;
        QStringList moved, fresh;
        const QStringList rows = QString::fromUtf8(readFile(d.root + u"/report.csv"_s)).split(u"\r\n"_s, Qt::SkipEmptyParts).mid(1);
        for (const QString &row : rows) {
            const QStringList fields = row.split(u',');
            if (fields[0] == u"moved")
                moved << fields[2] + u" -> "_s + fields[3];
            else if (fields[0] == u"new")
                fresh << fields[2];
            if (!fields[8].isEmpty()) // a stored digest: the md5sum list names it
                outcomes.insert(fields[2], fields[0]);
        }
        QCOMPARE(outcomes.size(), 6);

        const CliRun md5sum = runProgram(u"md5sum"_s, {u"-c"_s, u"list.md5"_s}, d.root);
        int told = 0;
        for (const QString &line : md5sum.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QString file = line.section(u": "_s, 0, -2);
            const QString verdict = line.section(u": "_s, -1);
            const QString outcome = outcomes.value(file);
            ++told;
            if (verdict == u"OK")
                QCOMPARE(outcome, u"ok"_s);
            else if (verdict == u"FAILED")
                QVERIFY2(outcome == u"corrupted" || outcome == u"modified", qPrintable(line));
            else if (verdict == u"FAILED open or read")
                QVERIFY2(outcome == u"missing" || outcome == u"moved", qPrintable(line));
            else
                QFAIL(qPrintable(u"md5sum told: "_s + line));
        }
        QCOMPARE(told, outcomes.size());

        const CliRun audit =
            runProgram(u"hashdeep"_s, {u"-c"_s, u"md5"_s, u"-r"_s, u"-a"_s, u"-vv"_s, u"-k"_s, u"list.hd"_s, d.disk}, d.root);
        QStringList auditMoved, auditNoMatch, auditNotUsed;
        for (const QString &line : audit.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QString file = line.section(u": "_s, 0, -2);
            const QString verdict = line.section(u": "_s, -1);
            if (verdict.startsWith(u"Moved from "))
                auditMoved << verdict.mid(11) + u" -> "_s + file;
            else if (verdict == u"No match")
                auditNoMatch << file;
            else if (verdict == u"Known file not used")
                auditNotUsed << file;
        }
        QCOMPARE(sorted(auditMoved), sorted(moved));
        for (const QString &file : fresh)
            QVERIFY2(auditNoMatch.contains(file), qPrintable(file));
        for (const QString &file : auditNoMatch) {
            const QString outcome = outcomes.value(file, u"new"_s);
            QVERIFY2(outcome == u"new" || outcome == u"modified" || outcome == u"corrupted", qPrintable(file));
        }
        for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
            if (it.value() == u"missing")
                QVERIFY2(auditNotUsed.contains(it.key()), qPrintable(it.key()));
        }
        for (const QString &file : auditNotUsed) {
            const QString outcome = outcomes.value(file);
            QVERIFY2(outcome == u"missing" || outcome == u"modified" || outcome == u"corrupted", qPrintable(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestVerifyCli)
#include "tst_verifycli.moc"
