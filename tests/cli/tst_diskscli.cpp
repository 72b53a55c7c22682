// sumvane-cli disks: the shelf filled by add, listed, renamed, noted, forgotten, merged and
// assigned; on real filesystems, two disks with the same label told apart.

#include "catalogue/catalogue.h"
#include "storage/cataloguefile.h"

#include "clirun.h"
#include "mounts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Succeeds only if the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder of three files.
bool makeTree(const QString &folder)
{
    // The files hold 5, 4 and 5 bytes, which is the 14 bytes that the disk listing reports.
    return QDir().mkpath(folder + u"/sub"_s) && writeFile(folder + u"/a.txt"_s, "alpha")
        && writeFile(folder + u"/b.txt"_s, "beta") && writeFile(folder + u"/sub/c.txt"_s, "gamma");
}

// Neither the exit status nor the JSON is checked; output that does not parse yields an empty
// array.
QJsonArray disksOf(const QString &catalogueFile)
{
    const CliRun run = runCli({u"disks"_s, catalogueFile, u"--json"_s});
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

// The catalogue is read into heap storage so the caller can walk it and change it before saving it
// again with save.
std::unique_ptr<Catalogue> loaded(const QString &catalogueFile)
{
    auto catalogue = std::make_unique<Catalogue>();
    CatalogueTotals totals;
    readCatalogueFile(catalogueFile, *catalogue, totals);
    return catalogue;
}

void save(const Catalogue &catalogue, const QString &catalogueFile)
{
    CatalogueTotals totals;
    writeCatalogueFile(catalogue, catalogueFile, totals);
}

// The result lines of verify of one outcome, their fields after the outcome; sorted.
QStringList linesOf(const CliRun &run, const QString &outcome)
{
    // Lines are kept without the outcome word and its tab, then sorted, so the order in which
    // verify prints them does not matter.
    QStringList lines;
    for (const QString &line : run.outLines()) {
        if (line.startsWith(outcome + u'\t'))
            lines << line.mid(outcome.size() + 1);
    }
    lines.sort();
    return lines;
}

// The outcome words of verify's lines, each once, sorted.
QStringList outcomesOf(const CliRun &run)
{
    QStringList outcomes;
    for (const QString &line : run.outLines())
        outcomes << line.section(u'\t', 0, 0);
    outcomes.removeDuplicates();
    outcomes.sort();
    return outcomes;
}

} // namespace

// All the tests share one temporary folder, each with its own catalogue and tree names.
class TestDisksCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // add remembers the disk of every file; the list tells it with its files and bytes.
    void addFillsTheShelf()
    {
        const QString tree = m_dir.filePath(u"tree"_s);
        QVERIFY(makeTree(tree));
        const QString catalogueFile = m_dir.filePath(u"add.dat"_s);
        // add creates the catalogue and records the disk that the tree lies on.
        const CliRun add = runCli({u"add"_s, catalogueFile, tree});
        QCOMPARE(add.exitCode, 0);
        QVERIFY2(!add.out.contains(u"no known disk"_s), qPrintable(add.out));

        const CliRun list = runCli({u"disks"_s, catalogueFile});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.outLines().size(), 1);
        // There are ten tab-separated fields. The fields checked are the number, a state that must
        // not read offline, 3 files and 14 bytes, followed by the verified share and the oldest
        // confirmation.
        const QStringList fields = list.outLines().front().split(u'\t');
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields[0], u"1"_s);
        QVERIFY(fields[2] != u"offline"_s);
        QCOMPARE(fields[3], u"3"_s);
        QCOMPARE(fields[4], u"14"_s);
        QCOMPARE(fields[8], u"0%"_s); // nothing verified yet
        QCOMPARE(fields[9], u"never"_s);

        const QJsonArray disks = disksOf(catalogueFile);
        QCOMPARE(disks.size(), 1);
        const QJsonObject disk = disks[0].toObject();
        QCOMPARE(disk[u"files"_s].toInt(), 3);
        QVERIFY(disk[u"mountPoint"_s].isString());
        // A disk is identified either by its uuid or by a non-empty source.
        QVERIFY(disk[u"uuid"_s].isString() || !disk[u"source"_s].toString().isEmpty());
        QVERIFY(disk[u"lastAdded"_s].isString());
        QVERIFY(disk[u"lastVerified"_s].isNull());

        const auto catalogue = loaded(catalogueFile);
        int onTheDisk = 0;
        // Every record must point at disk 1, the only disk added.
        catalogue->forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                onTheDisk += record->disk == 1 ? 1 : 0;
        });
        QCOMPARE(onTheDisk, 3);
    }

    // What the user keeps of a disk, and what the commands refuse, each with its exit status.
    void editingTheShelf()
    {
        const QString catalogueFile = m_dir.filePath(u"edit.dat"_s);
        {
            Catalogue catalogue;
            // The disks take the numbers 1 to 3 in this order. Disks 1 and 2 share the label USB,
            // and disk 3 is labelled OTHER.
            for (const QString &uuid : {u"AAAA"_s, u"BBBB"_s, u"CCCC"_s}) {
                Disk disk;
                disk.identity = {uuid, u"/dev/sdx1"_s, u"vfat"_s};
                disk.label = uuid == u"CCCC" ? u"OTHER"_s : u"USB"_s;
                catalogue.addDisk(disk);
            }
            Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
            // Disk 1 holds one record and disk 2 holds two, so forgetting and merging can be
            // checked against these counts later.
            for (const Disk::Number number : {1, 2, 2}) {
                auto record = std::make_unique<FileDat>();
                record->name = u"r"_s;
                record->disk = number;
                catalogue.appendRecord(folder, std::move(record));
            }
            CatalogueTotals totals;
            writeCatalogueFile(catalogue, catalogueFile, totals);
        }
        struct Step
        {
            QStringList arguments;
            int exitCode;
            QString error; // a part of what standard error says
        };
        // The steps run in order, each on the state the earlier ones left. By the time "forget
        // USB" runs, disk 2 carries its own name, so "USB" names only disk 1. Merging OTHER into
        // 照片 2019 leaves a single disk with two files.
        const Step steps[] = {
            {{u"rename"_s, u"USB"_s, u"x"_s}, 2, u"names several disks (1, 2)"_s},
            {{u"rename"_s, u"2"_s, u"照片 2019"_s}, 0, {}},
            {{u"note"_s, u"照片 2019"_s, u"drawer 2, box A"_s}, 0, {}},
            {{u"note"_s, u"bbbb"_s}, 2, u"takes a disk and its note"_s},
            {{u"forget"_s, u"nothing"_s}, 2, u"no disk of the catalogue is called \"nothing\""_s},
            {{u"merge"_s, u"OTHER"_s, u"OTHER"_s}, 2, u"cannot be merged into itself"_s},
            {{u"polish"_s}, 2, u"disks knows no \"polish\""_s},
            {{u"forget"_s, u"1"_s, u"--json"_s}, 2, u"--json goes with the list"_s},
            {{u"merge"_s, u"OTHER"_s, u"照片 2019"_s}, 0, {}},
            {{u"forget"_s, u"USB"_s}, 0, {}},
        };
        for (const Step &step : steps) {
            const CliRun run = runCli(QStringList{u"disks"_s, catalogueFile} + step.arguments);
            QVERIFY2(run.exitCode == step.exitCode, qPrintable(step.arguments.join(u' ') + u": "_s + run.err));
            // Every step's error text must appear on standard error; steps that succeed give an
            // empty text.
            QVERIFY2(run.err.contains(step.error), qPrintable(run.err));
        }
        const QJsonArray disks = disksOf(catalogueFile);
        QCOMPARE(disks.size(), 1);
        QCOMPARE(disks[0][u"name"_s].toString(), u"照片 2019"_s);
        QCOMPARE(disks[0][u"note"_s].toString(), u"drawer 2, box A"_s);
        QCOMPARE(disks[0][u"files"_s].toInt(), 2);
        // The listed disk is not connected here, so it has no mount point.
        QCOMPARE(disks[0][u"mountPoint"_s].isNull(), true); // no such disk here

        // Renamed to nothing, the label stands for it again; the last disk forgotten, nothing to list.
        QCOMPARE(runCli({u"disks"_s, catalogueFile, u"rename"_s, u"2"_s, QString()}).exitCode, 0);
        QCOMPARE(disksOf(catalogueFile)[0][u"name"_s].toString(), u"USB"_s);
        // The remaining disk is still addressed as 2 after disk 1 was forgotten, so disk numbers
        // are not shifted when a disk is removed.
        QCOMPARE(runCli({u"disks"_s, catalogueFile, u"forget"_s, u"2"_s}).exitCode, 0);
        // With no disk left, the listing ends with status 1.
        QCOMPARE(runCli({u"disks"_s, catalogueFile}).exitCode, 1);
        const auto catalogue = loaded(catalogueFile);
        // Forgetting a disk removes only the disk: all three records stay, and the record that was
        // on disk 2 now has no disk.
        QCOMPARE(catalogue->rootFolders().front()->records().size(), size_t(3)); // the records stay
        QCOMPARE(catalogue->rootFolders().front()->records()[1]->disk, Disk::None);
    }

    // Records without a disk get the one their file is on now, where the file exists.
    void assignFindsTheDisksOfExistingFiles()
    {
        // a.txt and b.txt exist in the tree, and gone.txt does not.
        const QString tree = m_dir.filePath(u"assign"_s);
        QVERIFY(makeTree(tree));
        const QString catalogueFile = m_dir.filePath(u"assign.dat"_s);
        {
            Catalogue catalogue;
            Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
            for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"gone.txt"_s}) {
                auto record = std::make_unique<FileDat>();
                record->name = name;
                // realPath is the folder with a trailing slash; the file's path is that folder
                // followed by the record's name.
                record->realPath = tree + u'/';
                catalogue.appendRecord(folder, std::move(record));
            }
            CatalogueTotals totals;
            writeCatalogueFile(catalogue, catalogueFile, totals);
        }
        const CliRun assign = runCli({u"disks"_s, catalogueFile, u"assign"_s});
        QCOMPARE(assign.exitCode, 0);
        // Only the two files that exist get the disk they are on now, which is disk 1, the one
        // assign adds. gone.txt keeps no disk.
        QVERIFY2(assign.err.contains(u"2 records got their disk"_s), qPrintable(assign.err));
        const auto catalogue = loaded(catalogueFile);
        const auto &records = catalogue->rootFolders().front()->records();
        QCOMPARE(records[0]->disk, Disk::Number(1));
        QCOMPARE(records[1]->disk, Disk::Number(1));
        QCOMPARE(records[2]->disk, Disk::None);
        // A second run finds nothing left to assign and ends with status 1.
        QCOMPARE(runCli({u"disks"_s, catalogueFile, u"assign"_s}).exitCode, 1); // nothing left to assign
    }

    // verify finds files through their disks: those of a disk that is not connected are offline
    // (never missing, no failure) and named with their disk on standard error; those of a disk
    // mounted at another place are read there; --disk verifies one disk's records, and a run over
    // all of them is kept as the disk's last complete verification when the catalogue is saved.
    void verifyFindsFilesThroughTheirDisks()
    {
        // add makes the tree's filesystem disk 1, with three records.
        const QString tree = m_dir.filePath(u"verify"_s);
        QVERIFY(makeTree(tree));
        const QString catalogueFile = m_dir.filePath(u"verify.dat"_s);
        QCOMPARE(runCli({u"add"_s, catalogueFile, tree}).exitCode, 0);
        {
            // The tree's disk seen last at another place; two disks of one label not connected,
            // the first with two records.
            const auto catalogue = loaded(catalogueFile);
            Disk here = *catalogue->shelf().find(1);
            // A filesystem that add could not identify cannot be found again through its disk, so
            // the test is skipped.
            if (!here.identity.isValid())
                QSKIP("the temporary folder's filesystem has no identity");
            const QString oldPlace = u"/sumvane-test-old-mount"_s;
            // Each realPath is moved from the real mount to oldPlace by cutting the mount point
            // off its front. A root mount point is cut as empty so the leading slash stays. For
            // example, with the mount point /tmp, /tmp/verify/ becomes
            // /sumvane-test-old-mount/verify/.
            const QString below = here.mountPoint == u"/" ? QString() : here.mountPoint;
            catalogue->forEachFolder([&](Folder *folder) {
                for (const auto &record : folder->records())
                    catalogue->setRecordRealPath(record.get(), oldPlace + record->realPath.mid(below.size()));
            });
            // The shelf now says the disk was last seen at oldPlace, so verify has to find it at
            // its real place.
            here.mountPoint = oldPlace;
            QVERIFY(catalogue->updateDisk(here));
            // Two disks share one label and become 2 and 3. Neither uuid belongs to any filesystem
            // that is present.
            for (const QString &uuid : {u"NOT-HERE-1"_s, u"NOT-HERE-2"_s}) {
                Disk away;
                away.identity = {uuid, u"/dev/sdz1"_s, u"vfat"_s};
                away.label = u"Photos 2019"_s;
                away.mountPoint = u"/media/photos"_s;
                catalogue->addDisk(away);
            }
            Folder *photos = catalogue->addFolder(nullptr, u"Photos"_s);
            for (const QString &name : {u"x.jpg"_s, u"y.jpg"_s}) {
                auto record = std::make_unique<FileDat>();
                record->name = name;
                record->realPath = u"/media/photos/2019/"_s;
                record->md5 = Md5Code(u"0123456789abcdef0123456789abcdef"_s);
                // Both photos are on disk 2; disk 3 holds no record.
                record->disk = 2;
                catalogue->appendRecord(photos, std::move(record));
            }
            save(*catalogue, catalogueFile);
        }

        // Only offline lines are printed, so the three files read at the disk's real place, which
        // are fine, print no line.
        const CliRun all = runCli({u"verify"_s, catalogueFile, u"--no-record"_s});
        QVERIFY2(all.exitCode == 0, qPrintable(all.err));
        QCOMPARE(outcomesOf(all), QStringList{u"offline"_s});
        QCOMPARE(linesOf(all, u"offline"_s),
                 (QStringList{u"Photos\\x.jpg\t/media/photos/2019/x.jpg\tPhotos 2019"_s,
                              u"Photos\\y.jpg\t/media/photos/2019/y.jpg\tPhotos 2019"_s}));
        QVERIFY2(all.err.contains(u"connect the disks \"Photos 2019\" (2 files)"_s), qPrintable(all.err));
        QVERIFY2(all.err.contains(u"read 3 files of disk"_s), qPrintable(all.err));
        QVERIFY2(all.err.contains(u"3 ok, 2 offline"_s), qPrintable(all.err));

        // The uuid is matched in lower case, and a disk with only offline files still ends with
        // status 0.
        const CliRun away = runCli({u"verify"_s, catalogueFile, u"--disk"_s, u"not-here-1"_s});
        QCOMPARE(away.exitCode, 0);
        QCOMPARE(linesOf(away, u"offline"_s).size(), 2);
        QVERIFY2(away.err.contains(u"verified: 2 offline"_s), qPrintable(away.err));
        // The shared label names both disks 2 and 3, so --disk refuses it.
        const CliRun twoOfOneName = runCli({u"verify"_s, catalogueFile, u"--disk"_s, u"Photos 2019"_s});
        QCOMPARE(twoOfOneName.exitCode, 2);
        QVERIFY2(twoOfOneName.err.contains(u"names several disks (2, 3)"_s), qPrintable(twoOfOneName.err));
        const CliRun unknown = runCli({u"verify"_s, catalogueFile, u"--disk"_s, u"nothing"_s});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY2(unknown.err.contains(u"no disk of the catalogue is called \"nothing\""_s), qPrintable(unknown.err));

        // One file changed: verifying the whole disk and applying saves its verification too (a
        // run that records nothing saved none).
        QVERIFY(disksOf(catalogueFile)[0][u"lastVerified"_s].isNull());
        QVERIFY(writeFile(tree + u"/b.txt"_s, "beta, longer now"));
        // The status is 1 because of the modified file, which --apply then takes into the
        // catalogue. The whole of disk 1 was read, so its verification counts are saved.
        const CliRun one = runCli({u"verify"_s, catalogueFile, u"--disk"_s, u"1"_s, u"--apply"_s, u"modified"_s});
        QCOMPARE(one.exitCode, 1);
        QCOMPARE(outcomesOf(one), QStringList{u"modified"_s});
        QVERIFY2(!one.err.contains(u"connect the disks"_s), qPrintable(one.err));
        const QJsonObject verified = disksOf(catalogueFile)[0][u"lastVerified"_s].toObject();
        QCOMPARE(verified[u"ok"_s].toInt(), 2);
        QCOMPARE(verified[u"modified"_s].toInt(), 1);
        QCOMPARE(verified[u"missing"_s].toInt(), 0);
        // Disk 2, whose files were offline in every run, still has no lastVerified.
        QVERIFY(disksOf(catalogueFile)[1][u"lastVerified"_s].isNull());
    }

    // Per disk, the share of its bytes found good within the period and its oldest confirmation;
    // a, b and c hold 5, 4 and 5 bytes.
    void overdueFigures_data()
    {
        // A, b and c hold 5, 4 and 5 bytes, 14 in all, and the default period is 180 days. "one
        // overdue" gives 10/14 = 71.4, shown as 71%. "a shorter period" leaves only a, 5/14 =
        // 35.7, shown as 35%, so shares are cut rather than rounded. "a minute past the period"
        // gives 9/14 = 64%.
        QTest::addColumn<QList<qint64>>("ago"); // seconds since a, b and c were found good; -1 never
        QTest::addColumn<QString>("every");     // the period's days; empty: the default
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("oldest"); // the file confirmed longest ago, or never
        constexpr qint64 day = 86400;
        QTest::newRow("never") << QList<qint64>{-1, -1, -1} << QString() << u"0%"_s << u"never"_s;
        QTest::newRow("all within") << QList<qint64>{10 * day, 20 * day, 30 * day} << QString() << u"100%"_s << u"c"_s;
        QTest::newRow("one overdue") << QList<qint64>{10 * day, 200 * day, 30 * day} << QString() << u"71%"_s << u"b"_s;
        QTest::newRow("a shorter period") << QList<qint64>{10 * day, 200 * day, 30 * day} << u"15"_s << u"35%"_s
                                          << u"b"_s;
        // a is within the period, but b and c were never found good, so the oldest confirmation is
        // never rather than a's date.
        QTest::newRow("a minute within the period") << QList<qint64>{180 * day - 60, -1, -1} << QString() << u"35%"_s
                                                    << u"never"_s;
        QTest::newRow("a minute past the period") << QList<qint64>{180 * day + 60, day, day} << QString() << u"64%"_s
                                                  << u"a"_s;
    }
    void overdueFigures()
    {
        QFETCH(QList<qint64>, ago);
        QFETCH(QString, every);
        QFETCH(QString, share);
        QFETCH(QString, oldest);
        const QString tree = m_dir.filePath(u"overdue"_s);
        QVERIFY(makeTree(tree));
        const QString catalogueFile = m_dir.filePath(u"overdue.dat"_s);
        // Each row starts from a new catalogue over the same tree; makeTree writes the same three
        // files again.
        QFile::remove(catalogueFile);
        QCOMPARE(runCli({u"add"_s, catalogueFile, tree}).exitCode, 0);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QHash<QString, quint32> confirmed;
        {
            const auto catalogue = loaded(catalogueFile);
            catalogue->forEachFolder([&](Folder *folder) {
                for (const auto &record : folder->records()) {
                    // The files are a.txt, b.txt and c.txt, so the first letter minus 'a' indexes
                    // ago at 0, 1 and 2.
                    const qint64 secondsAgo = ago[record->name.front().unicode() - u'a'];
                    // A time of 0 marks a file never found good; otherwise the time is now minus
                    // the row's seconds.
                    confirmed[record->name.left(1)] = secondsAgo < 0 ? 0 : quint32(now - secondsAgo);
                    catalogue->setRecordVerification(record.get(), confirmed[record->name.left(1)], FindingNone, 0);
                }
            });
            save(*catalogue, catalogueFile);
        }
        // The oldest confirmation is printed as ISO time in UTC, built from the same time that was
        // stored.
        const QString oldestText = oldest == u"never"
            ? oldest
            : QDateTime::fromSecsSinceEpoch(confirmed[oldest], Qt::UTC).toString(Qt::ISODate);

        QStringList arguments{u"disks"_s, catalogueFile};
        if (!every.isEmpty())
            arguments << u"--every"_s << every;
        const CliRun list = runCli(arguments);
        QCOMPARE(list.exitCode, 0);
        const QStringList fields = list.outLines().value(0).split(u'\t');
        // Fields 8 and 9 of the listing are the share and the oldest confirmation.
        QCOMPARE(fields.mid(8), (QStringList{share, oldestText}));

        const CliRun json = runCli(arguments + QStringList{u"--json"_s});
        const QJsonObject disk = QJsonDocument::fromJson(json.out.toUtf8()).array()[0].toObject();
        const QJsonObject within = disk[u"verifiedWithin"_s].toObject();
        QCOMPARE(within[u"days"_s].toInt(), every.isEmpty() ? 180 : every.toInt());
        // The JSON share is a fraction; multiplied by 100 and cut to an integer, it must equal the
        // listed percentage without its "%".
        QCOMPARE(qint64(within[u"share"_s].toDouble() * 100), share.chopped(1).toLongLong());
        // neverConfirmed counts the files with -1 in the row.
        QCOMPARE(disk[u"neverConfirmed"_s].toInt(), int(std::count(ago.begin(), ago.end(), -1)));
        if (oldest != u"never")
            QCOMPARE(disk[u"oldestConfirmation"_s].toString(), oldestText);
    }

    void overdueUsage()
    {
        const QString catalogueFile = m_dir.filePath(u"overdue-usage.dat"_s);
        const QString tree = m_dir.filePath(u"overdue-usage"_s);
        QVERIFY(makeTree(tree));
        QCOMPARE(runCli({u"add"_s, catalogueFile, tree}).exitCode, 0);
        // Zero, a negative number and a word are each refused.
        for (const QString &days : {u"0"_s, u"-3"_s, u"soon"_s}) {
            const CliRun run = runCli({u"disks"_s, catalogueFile, u"--every"_s, days});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(u"--every takes a number of days"_s), qPrintable(run.err));
        }
        // --every goes only with the listing, not with an action such as note.
        const CliRun withAction = runCli({u"disks"_s, catalogueFile, u"note"_s, u"1"_s, u"x"_s, u"--every"_s, u"9"_s});
        QCOMPARE(withAction.exitCode, 2);
    }

    // Two real filesystems with the same label, mounted in turn at the same place, are two disks;
    // the first, mounted elsewhere later, is found there and the second is offline.
    void twoSticksWithOneLabel()
    {
        // The test needs root to mount, mkfs.ext4 to make the images and a loop device, and it
        // skips when any of these is lacking.
        if (!Mounts::canMount())
            QSKIP("mounting filesystems needs root");
        const QString first = m_dir.filePath(u"first.img"_s);
        const QString second = m_dir.filePath(u"second.img"_s);
        if (!Mounts::makeImage(first, {u"-L"_s, u"STICK"_s}) || !Mounts::makeImage(second, {u"-L"_s, u"STICK"_s}))
            QSKIP("no mkfs.ext4 to make a filesystem with");
        const QString point = m_dir.filePath(u"media/STICK"_s);
        const QString catalogueFile = m_dir.filePath(u"sticks.dat"_s);
        Mounts mounts;
        if (!mounts.mountImage(first, point))
            QSKIP("no loop device to mount an image with");
        QVERIFY(makeTree(point + u"/photos"_s));
        QCOMPARE(runCli({u"add"_s, catalogueFile, point + u"/photos"_s, u"--under"_s, u"One\\"_s}).exitCode, 0);
        QVERIFY(mounts.unmount(point));
        QVERIFY(mounts.mountImage(second, point));
        QVERIFY(makeTree(point + u"/photos"_s));
        // Besides the uuid, the second stick's a.txt holds different bytes from the first's.
        QVERIFY(writeFile(point + u"/photos/a.txt"_s, "the second stick's")); // told apart by content too
        QCOMPARE(runCli({u"add"_s, catalogueFile, point + u"/photos"_s, u"--under"_s, u"Two\\"_s}).exitCode, 0);
        QVERIFY(mounts.unmount(point));

        // Neither connected: every file offline, none missing.
        const CliRun neither = runCli({u"verify"_s, catalogueFile});
        // With neither image mounted, all six files are offline, none missing, and the status is
        // 0.
        QVERIFY2(neither.exitCode == 0, qPrintable(neither.err));
        QCOMPARE(outcomesOf(neither), QStringList{u"offline"_s});
        QCOMPARE(linesOf(neither, u"offline"_s).size(), 6);
        QVERIFY2(neither.err.contains(u"connect the disks \"STICK\" (3 files), \"STICK\" (3 files)"_s), qPrintable(neither.err));

        const QString elsewhere = m_dir.filePath(u"mnt/x"_s);
        // Only the first image is mounted, and at a new place.
        QVERIFY(mounts.mountImage(first, elsewhere));
        const QJsonArray disks = disksOf(catalogueFile);
        QCOMPARE(disks.size(), 2);
        QCOMPARE(disks[0][u"label"_s].toString(), u"STICK"_s);
        QCOMPARE(disks[1][u"label"_s].toString(), u"STICK"_s);
        QVERIFY(disks[0][u"uuid"_s].toString() != disks[1][u"uuid"_s].toString());
        QCOMPARE(disks[0][u"files"_s].toInt(), 3);
        QCOMPARE(disks[1][u"files"_s].toInt(), 3);
        QCOMPARE(disks[0][u"mountPoint"_s].toString(), elsewhere);
        // The listing shows the first disk both where it is now and where it was last seen.
        QCOMPARE(disks[0][u"lastMountPoint"_s].toString(), point);
        QVERIFY(disks[1][u"mountPoint"_s].isNull());

        // The first read where it is now, the second still offline.
        const CliRun firstOnly = runCli({u"verify"_s, catalogueFile});
        // The first stick's three files are read at the new place and print no line; the three
        // offline lines are all under Two\.
        QVERIFY2(firstOnly.exitCode == 0, qPrintable(firstOnly.err));
        QCOMPARE(outcomesOf(firstOnly), QStringList{u"offline"_s});
        QCOMPARE(linesOf(firstOnly, u"offline"_s).size(), 3);
        for (const QString &line : linesOf(firstOnly, u"offline"_s))
            QVERIFY2(line.startsWith(u"Two\\"_s), qPrintable(line));
        QVERIFY2(firstOnly.err.contains(u"read 3 files of disk \"STICK\" at "_s + elsewhere), qPrintable(firstOnly.err));
        QVERIFY2(firstOnly.err.contains(u"3 ok, 3 offline"_s), qPrintable(firstOnly.err));

        // The second at the place both were seen: each disk's files are read on that disk.
        QVERIFY(mounts.mountImage(second, point));
        // With the second image at the old place and the first elsewhere, each disk's files are
        // read on their own disk, and all six are ok.
        const CliRun both = runCli({u"verify"_s, catalogueFile});
        QVERIFY2(both.exitCode == 0, qPrintable(both.out + both.err));
        QVERIFY2(both.err.contains(u"verified: 6 ok"_s), qPrintable(both.err));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestDisksCli)
#include "tst_diskscli.moc"
