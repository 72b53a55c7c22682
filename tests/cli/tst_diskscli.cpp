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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder of three files.
bool makeTree(const QString &folder)
{
    return QDir().mkpath(folder + u"/sub"_s) && writeFile(folder + u"/a.txt"_s, "alpha")
        && writeFile(folder + u"/b.txt"_s, "beta") && writeFile(folder + u"/sub/c.txt"_s, "gamma");
}

QJsonArray disksOf(const QString &catalogueFile)
{
    const CliRun run = runCli({u"disks"_s, catalogueFile, u"--json"_s});
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

std::unique_ptr<Catalogue> loaded(const QString &catalogueFile)
{
    auto catalogue = std::make_unique<Catalogue>();
    CatalogueTotals totals;
    readCatalogueFile(catalogueFile, *catalogue, totals);
    return catalogue;
}

} // namespace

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
        const CliRun add = runCli({u"add"_s, catalogueFile, tree});
        QCOMPARE(add.exitCode, 0);
        QVERIFY2(!add.out.contains(u"no known disk"_s), qPrintable(add.out));

        const CliRun list = runCli({u"disks"_s, catalogueFile});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.outLines().size(), 1);
        const QStringList fields = list.outLines().front().split(u'\t');
        QCOMPARE(fields.size(), 8);
        QCOMPARE(fields[0], u"1"_s);
        QVERIFY(fields[2] != u"offline"_s);
        QCOMPARE(fields[3], u"3"_s);
        QCOMPARE(fields[4], u"14"_s);

        const QJsonArray disks = disksOf(catalogueFile);
        QCOMPARE(disks.size(), 1);
        const QJsonObject disk = disks[0].toObject();
        QCOMPARE(disk[u"files"_s].toInt(), 3);
        QVERIFY(disk[u"mountPoint"_s].isString());
        QVERIFY(disk[u"uuid"_s].isString() || !disk[u"source"_s].toString().isEmpty());
        QVERIFY(disk[u"lastAdded"_s].isString());
        QVERIFY(disk[u"lastVerified"_s].isNull());

        const auto catalogue = loaded(catalogueFile);
        int onTheDisk = 0;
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
            for (const QString &uuid : {u"AAAA"_s, u"BBBB"_s, u"CCCC"_s}) {
                Disk disk;
                disk.identity = {uuid, u"/dev/sdx1"_s, u"vfat"_s};
                disk.label = uuid == u"CCCC" ? u"OTHER"_s : u"USB"_s;
                catalogue.addDisk(disk);
            }
            Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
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
            QVERIFY2(run.err.contains(step.error), qPrintable(run.err));
        }
        const QJsonArray disks = disksOf(catalogueFile);
        QCOMPARE(disks.size(), 1);
        QCOMPARE(disks[0][u"name"_s].toString(), u"照片 2019"_s);
        QCOMPARE(disks[0][u"note"_s].toString(), u"drawer 2, box A"_s);
        QCOMPARE(disks[0][u"files"_s].toInt(), 2);
        QCOMPARE(disks[0][u"mountPoint"_s].isNull(), true); // no such disk here

        // Renamed to nothing, the label stands for it again; the last disk forgotten, nothing to list.
        QCOMPARE(runCli({u"disks"_s, catalogueFile, u"rename"_s, u"2"_s, QString()}).exitCode, 0);
        QCOMPARE(disksOf(catalogueFile)[0][u"name"_s].toString(), u"USB"_s);
        QCOMPARE(runCli({u"disks"_s, catalogueFile, u"forget"_s, u"2"_s}).exitCode, 0);
        QCOMPARE(runCli({u"disks"_s, catalogueFile}).exitCode, 1);
        const auto catalogue = loaded(catalogueFile);
        QCOMPARE(catalogue->rootFolders().front()->records().size(), size_t(3)); // the records stay
        QCOMPARE(catalogue->rootFolders().front()->records()[1]->disk, Disk::None);
    }

    // Records without a disk get the one their file is on now, where the file exists.
    void assignFindsTheDisksOfExistingFiles()
    {
        const QString tree = m_dir.filePath(u"assign"_s);
        QVERIFY(makeTree(tree));
        const QString catalogueFile = m_dir.filePath(u"assign.dat"_s);
        {
            Catalogue catalogue;
            Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
            for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"gone.txt"_s}) {
                auto record = std::make_unique<FileDat>();
                record->name = name;
                record->realPath = tree + u'/';
                catalogue.appendRecord(folder, std::move(record));
            }
            CatalogueTotals totals;
            writeCatalogueFile(catalogue, catalogueFile, totals);
        }
        const CliRun assign = runCli({u"disks"_s, catalogueFile, u"assign"_s});
        QCOMPARE(assign.exitCode, 0);
        QVERIFY2(assign.err.contains(u"2 records got their disk"_s), qPrintable(assign.err));
        const auto catalogue = loaded(catalogueFile);
        const auto &records = catalogue->rootFolders().front()->records();
        QCOMPARE(records[0]->disk, Disk::Number(1));
        QCOMPARE(records[1]->disk, Disk::Number(1));
        QCOMPARE(records[2]->disk, Disk::None);
        QCOMPARE(runCli({u"disks"_s, catalogueFile, u"assign"_s}).exitCode, 1); // nothing left to assign
    }

    // Two real filesystems with the same label, mounted in turn at the same place, are two disks;
    // the first, mounted elsewhere later, is found there and the second is offline.
    void twoSticksWithOneLabel()
    {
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
        QCOMPARE(runCli({u"add"_s, catalogueFile, point + u"/photos"_s, u"--under"_s, u"Two\\"_s}).exitCode, 0);
        QVERIFY(mounts.unmount(point));

        const QString elsewhere = m_dir.filePath(u"mnt/x"_s);
        QVERIFY(mounts.mountImage(first, elsewhere));
        const QJsonArray disks = disksOf(catalogueFile);
        QCOMPARE(disks.size(), 2);
        QCOMPARE(disks[0][u"label"_s].toString(), u"STICK"_s);
        QCOMPARE(disks[1][u"label"_s].toString(), u"STICK"_s);
        QVERIFY(disks[0][u"uuid"_s].toString() != disks[1][u"uuid"_s].toString());
        QCOMPARE(disks[0][u"files"_s].toInt(), 3);
        QCOMPARE(disks[1][u"files"_s].toInt(), 3);
        QCOMPARE(disks[0][u"mountPoint"_s].toString(), elsewhere);
        QCOMPARE(disks[0][u"lastMountPoint"_s].toString(), point);
        QVERIFY(disks[1][u"mountPoint"_s].isNull());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestDisksCli)
#include "tst_diskscli.moc"
