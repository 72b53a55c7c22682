/*
 * Tests how disks are told apart and followed across mounts, and how the catalogue keeps its shelf
 * of disks. Most tests build a TableDiskSystem from a list of Mounted entries and ask a
 * DiskLocator which disk holds a path, where a disk's folder is now, or whether it is online;
 * TableDiskSystem counts its identity look-ups in probes. Catalogue tests give records disk
 * numbers, either while a DiskCapture is in scope or through a DiskAssignmentJob run by a
 * JobRunner and applied with assignFoundDisks. The last tests use LocalDiskSystem and real mounts,
 * and are skipped without root, mkfs.ext4 or a loop device.
 */
#include "disks/diskassignment.h"
#include "disks/diskcapture.h"
#include "disks/disklocator.h"
#include "disks/diskstoconnect.h"
#include "disks/mounttable.h"
#include "disks/mountwatcher.h"
#include "disks/shelfrows.h"
#include "mounts.h"
#include "tablediskssystem.h"
#include "storage/cataloguedocument.h"
#include "workspace/jobrunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

// The root mount that most tables begin with. Paths under no other mount fall to it, and its empty
// label shows as " at /" in describe.
const Mounted systemDisk{u"/"_s, u"/dev/vda1"_s, u"ext4"_s, u"root-uuid"_s, QString()};

// Flattens a place into one string so a data row can state the whole expected answer; "none" when
// nothing was found. For stickA this gives "AAAA-1111|/dev/sdb1|vfat|USB at /media/USB root /".
QString describe(const std::optional<DiskPlace> &place)
{
    if (!place)
        return u"none"_s;
    return u"%1|%2|%3|%4 at %5 root %6"_s.arg(place->identity.uuid, place->identity.source, place->identity.fileSystem,
                                             place->label, place->mountPoint, place->mountRoot);
}

// A shelf entry as it would stand after the disk was seen at the given place: number 1, with
// identity, mount point and mount root copied. The label is left empty.
Disk diskSeenAt(const DiskPlace &place)
{
    Disk disk;
    disk.number = 1;
    disk.identity = place.identity;
    disk.mountPoint = place.mountPoint;
    disk.mountRoot = place.mountRoot;
    return disk;
}

} // namespace

class TestDisks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which disk holds a path, in the mount situations a drawer of disks meets.
    void diskOfAPath_data()
    {
        QTest::addColumn<std::vector<Mounted>>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("disk");
        // Two sticks with the same label "USB" but different UUIDs and devices, mounted at
        // /media/USB and /media/USB1.
        const Mounted stickA{u"/media/USB"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA-1111"_s, u"USB"_s};
        const Mounted stickB{u"/media/USB1"_s, u"/dev/sdc1"_s, u"vfat"_s, u"BBBB-2222"_s, u"USB"_s};
        QTest::newRow("a stick") << std::vector{systemDisk, stickA} << u"/media/USB/photos/a.jpg"_s
                                 << u"AAAA-1111|/dev/sdb1|vfat|USB at /media/USB root /"_s;
        QTest::newRow("the same label twice, the second") << std::vector{systemDisk, stickA, stickB} << u"/media/USB1/x"_s
                                                      << u"BBBB-2222|/dev/sdc1|vfat|USB at /media/USB1 root /"_s;
        QTest::newRow("a trailing separator") << std::vector{systemDisk, stickA} << u"/media/USB/"_s
                                              << u"AAAA-1111|/dev/sdb1|vfat|USB at /media/USB root /"_s;
        // Matching goes by whole path components: "/media/USBX" does not lie under "/media/USB",
        // so the path falls to the root mount.
        QTest::newRow("a name that only begins like the mount") << std::vector{systemDisk, stickA} << u"/media/USBX/a"_s
                                                              << u"root-uuid|/dev/vda1|ext4| at / root /"_s;
        // With one mount inside another, the deepest mount that holds the path wins; "innerfile"
        // in the next row is only a neighbour of "inner" and stays on the outer stick.
        QTest::newRow("nested: the inner mount") << std::vector{systemDisk, stickA, Mounted{u"/media/USB/inner"_s, u"/dev/sdd1"_s, u"ext4"_s, u"DDDD"_s, u"IN"_s}}
                                                 << u"/media/USB/inner/deep/f"_s << u"DDDD|/dev/sdd1|ext4|IN at /media/USB/inner root /"_s;
        QTest::newRow("nested: beside the inner mount") << std::vector{systemDisk, stickA, Mounted{u"/media/USB/inner"_s, u"/dev/sdd1"_s, u"ext4"_s, u"DDDD"_s, u"IN"_s}}
                                                        << u"/media/USB/innerfile"_s << u"AAAA-1111|/dev/sdb1|vfat|USB at /media/USB root /"_s;
        // A sixth field gives the folder of the filesystem shown at the mount point; it comes back
        // as the place's mount root, here "/photos" seen at /srv/p.
        QTest::newRow("a bind mount of a folder") << std::vector{systemDisk, stickA, Mounted{u"/srv/p"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA-1111"_s, u"USB"_s, u"/photos"_s}}
                                                  << u"/srv/p/2019"_s << u"AAAA-1111|/dev/sdb1|vfat|USB at /srv/p root /photos"_s;
        // Two entries on one point: the later one in the table answers, as the later mount hides
        // the earlier.
        QTest::newRow("a later mount on the same point hides the earlier") << std::vector{systemDisk, stickA, Mounted{u"/media/USB"_s, u"/dev/sdc1"_s, u"vfat"_s, u"BBBB-2222"_s, u"USB"_s}}
                                                                          << u"/media/USB/a"_s << u"BBBB-2222|/dev/sdc1|vfat|USB at /media/USB root /"_s;
        QTest::newRow("a share without a UUID") << std::vector{systemDisk, Mounted{u"/net"_s, u"server:/export"_s, u"nfs4"_s, QString(), QString()}}
                                                << u"/net/a"_s << u"|server:/export|nfs4| at /net root /"_s;
        // Only absolute paths can lie under a mount, so a relative path finds nothing, even with
        // the root mounted.
        QTest::newRow("a relative path") << std::vector{systemDisk} << u"photos/a.jpg"_s << u"none"_s;
        // A table without "/" leaves /home/a under no mount at all.
        QTest::newRow("below no mount") << std::vector{Mounted{u"/media/USB"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA-1111"_s, u"USB"_s}}
                                        << u"/home/a"_s << u"none"_s;
    }
    void diskOfAPath()
    {
        QFETCH(std::vector<Mounted>, table);
        QFETCH(QString, path);
        QFETCH(QString, disk);
        const TableDiskSystem system(table);
        QCOMPARE(describe(DiskLocator(system).diskOf(path)), disk);
    }

    // Two disks with the same label are two disks; one disk at another path, or without the
    // source it had, is the same disk; a filesystem without a UUID is told by source and type.
    void identities()
    {
        // Equality goes by UUID where both sides have one; the source device does not count, so
        // the same stick seen as /dev/sdc1 is still a.
        const DiskIdentity a{u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s};
        QVERIFY(!(a == DiskIdentity{u"BBBB"_s, u"/dev/sdb1"_s, u"vfat"_s}));
        QVERIFY(a == (DiskIdentity{u"AAAA"_s, u"/dev/sdc1"_s, u"vfat"_s}));
        // A UUID on one side only does not match a record without one, even with the same source
        // and type.
        QVERIFY(!(a == DiskIdentity{QString(), u"/dev/sdb1"_s, u"vfat"_s}));
        // Without UUIDs on either side, source and file system type must both agree: "nfs4" and
        // "nfs" differ.
        const DiskIdentity share{QString(), u"server:/export"_s, u"nfs4"_s};
        QVERIFY(share == (DiskIdentity{QString(), u"server:/export"_s, u"nfs4"_s}));
        QVERIFY(!(share == DiskIdentity{QString(), u"server:/export"_s, u"nfs"_s}));
        QVERIFY(!DiskIdentity().isValid());
    }

    // One look-up of identity per mount, however many paths are asked.
    void oneProbePerMount()
    {
        // 200 look-ups fall on just two mounts, /media/A and /, so probes stays at 2: each mount's
        // identity is looked up once and reused.
        const TableDiskSystem system({systemDisk, {u"/media/A"_s, u"/dev/sdb1"_s, u"vfat"_s, u"A"_s, QString()}});
        const DiskLocator locator(system);
        for (int i = 0; i < 100; ++i) {
            QVERIFY(locator.diskOf(u"/media/A/f%1"_s.arg(i)));
            QVERIFY(locator.diskOf(u"/home/f%1"_s.arg(i)));
        }
        QCOMPARE(system.probes, 2);
    }

    // Of the disks files were looked for on, those to connect: known to the shelf and offline,
    // each once, in the shelf's order.
    void disksToConnect_data()
    {
        QTest::addColumn<std::vector<Disk::Number>>("asked");
        QTest::addColumn<QString>("toConnect");
        QTest::newRow("none asked") << std::vector<Disk::Number>{} << QString();
        // Disk 1 (AAAA) is mounted in the table below and counts as connected; disks 2 and 3 are
        // on the shelf but not mounted.
        QTest::newRow("an offline disk") << std::vector<Disk::Number>{2} << u"2"_s;
        QTest::newRow("a connected disk") << std::vector<Disk::Number>{1} << QString();
        // Disk 1 is dropped as connected, the second 3 as a repeat, and what is left comes out by
        // shelf number, not in the order asked.
        QTest::newRow("each once, in the shelf's order") << std::vector<Disk::Number>{3, 2, 3, 1} << u"2 3"_s;
        // Disk::None and a number with no shelf entry are both passed over.
        QTest::newRow("no disk, and a number the shelf lost") << std::vector<Disk::Number>{Disk::None, 9} << QString();
    }
    void disksToConnect()
    {
        QFETCH(std::vector<Disk::Number>, asked);
        QFETCH(QString, toConnect);
        DiskShelf shelf;
        // The shelf numbers these 1, 2 and 3 in turn. Their source is empty, yet AAAA still
        // matches /dev/sdb1 below, since a UUID match ignores the source.
        for (const QString &uuid : {u"AAAA"_s, u"BBBB"_s, u"CCCC"_s}) {
            Disk disk;
            disk.identity = {uuid, QString(), u"vfat"_s};
            shelf.add(disk);
        }
        const TableDiskSystem system({systemDisk, {u"/media/A"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"A"_s}});
        QStringList numbers;
        // The qualification reaches the free function; inside the class the slot of the same name
        // would hide it.
        for (const Disk *disk : ::disksToConnect(asked, shelf, DiskLocator(system)))
            numbers << QString::number(disk->number);
        QCOMPARE(numbers.join(u' '), toConnect);
    }

    // Where a file that a disk held is now: the same folder of the filesystem under its current
    // mount, also when it was seen through a bind mount; none while it is not connected.
    void currentPaths_data()
    {
        QTest::addColumn<Mounted>("seen");
        QTest::addColumn<std::vector<Mounted>>("now");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("current");
        const Mounted a{u"/media/USB"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s};
        // The old path comes back under the disk's current place without its trailing separator.
        QTest::newRow("where it was") << a << std::vector{systemDisk, a} << u"/media/USB/photos/"_s << u"/media/USB/photos"_s;
        // Same UUID from another device and at another point: the disk is found at /mnt/x and the
        // folder is carried over.
        QTest::newRow("at another path") << a << std::vector{systemDisk, Mounted{u"/mnt/x"_s, u"/dev/sdc1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s}}
                                         << u"/media/USB/photos/"_s << u"/mnt/x/photos"_s;
        QTest::newRow("the mount point itself") << a << std::vector{systemDisk, Mounted{u"/mnt/x"_s, u"/dev/sdc1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s}}
                                                << u"/media/USB"_s << u"/mnt/x"_s;
        // Another filesystem mounted at the old point is not the disk, so there is no current
        // path.
        QTest::newRow("not connected") << a << std::vector{systemDisk, Mounted{u"/media/USB"_s, u"/dev/sdb1"_s, u"vfat"_s, u"BBBB"_s, u"USB"_s}}
                                       << u"/media/USB/photos/"_s << u"none"_s;
        // Seen at /srv/p showing /photos, so /srv/p/2019 is /photos/2019 inside the filesystem;
        // mounted whole at /media/USB now, that becomes /media/USB/photos/2019.
        QTest::newRow("seen through a bind mount, whole now") << Mounted{u"/srv/p"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s, u"/photos"_s}
                                                              << std::vector{systemDisk, a} << u"/srv/p/2019"_s << u"/media/USB/photos/2019"_s;
        // Now only /photos is shown, at /srv/p; /music lies outside what is shown, so the file
        // cannot be reached.
        QTest::newRow("a bind mount that does not show the folder") << a
                                                                    << std::vector{systemDisk, Mounted{u"/srv/p"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s, u"/photos"_s}}
                                                                    << u"/media/USB/music/a.mp3"_s << u"none"_s;
        QTest::newRow("a path outside where it was seen") << a << std::vector{systemDisk, a} << u"/home/photos"_s << u"none"_s;
        // A share has no UUID and is followed by its source and type to its new mount point.
        QTest::newRow("a share at another path") << Mounted{u"/net"_s, u"server:/export"_s, u"nfs4"_s, QString(), QString()}
                                                 << std::vector{systemDisk, Mounted{u"/mnt/share"_s, u"server:/export"_s, u"nfs4"_s, QString(), QString()}}
                                                 << u"/net/docs/"_s << u"/mnt/share/docs"_s;
    }
    void currentPaths()
    {
        QFETCH(Mounted, seen);
        QFETCH(std::vector<Mounted>, now);
        QFETCH(QString, path);
        QFETCH(QString, current);
        // The disk is first identified under a table of only root and the seen mount, as when the
        // records were made; then the path is mapped under today's table.
        const TableDiskSystem then({systemDisk, seen});
        const std::optional<DiskPlace> place = DiskLocator(then).diskOf(seen.point);
        QVERIFY(place);
        const TableDiskSystem system(now);
        QCOMPARE(DiskLocator(system).currentPath(diskSeenAt(*place), path).value_or(u"none"_s), current);
    }

    // Where the real paths of a disk seen at one place should point while it is connected at
    // another: none while it is not connected or is where it was seen.
    void moveOfADisk_data()
    {
        QTest::addColumn<std::vector<Mounted>>("now");
        QTest::addColumn<QString>("move");
        const Mounted stick{u"/media/USB"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s};
        Mounted elsewhere = stick;
        elsewhere.point = u"/media/USB1"_s;
        Mounted other = stick;
        other.uuid = u"BBBB"_s;
        Mounted boundFolder = stick;
        boundFolder.point = u"/srv/p"_s;
        boundFolder.root = u"/photos"_s;
        // moveOf only reports a move when the whole filesystem is mounted at a point other than
        // the disk's recorded mount point; each other row gives none.
        QTest::newRow("where it was seen") << std::vector{systemDisk, stick} << u"none"_s;
        QTest::newRow("elsewhere") << std::vector{systemDisk, elsewhere} << u"/media/USB -> /media/USB1"_s;
        QTest::newRow("not connected, another disk at its place") << std::vector{systemDisk, other} << u"none"_s;
        // A bind mount showing just one folder is not taken as the disk's new place.
        QTest::newRow("only a folder of it shown") << std::vector{systemDisk, boundFolder} << u"none"_s;
    }
    void moveOfADisk()
    {
        QFETCH(std::vector<Mounted>, now);
        QFETCH(QString, move);
        Disk disk;
        disk.identity = {u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s};
        disk.mountPoint = u"/media/USB"_s;
        const TableDiskSystem system(now);
        const std::optional<DiskMove> found = moveOf(disk, DiskLocator(system));
        QCOMPARE(found ? found->from + u" -> "_s + found->to : u"none"_s, move);
    }

    // Records added while a capture is in place get the disk of their real folder; a disk joins
    // the shelf once, marked as seen; records whose folder does not exist or that have no real
    // path get none and are counted. A second capture finds the disk at its new place.
    void captureWhileAdding()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An ordinary folder inside the temporary directory, which the table below declares as a
        // mounted stick.
        const QString stick = dir.filePath(u"USB"_s);
        QVERIFY(QDir().mkpath(stick + u"/photos/2019"_s));
        QVERIFY(QDir().mkpath(dir.filePath(u"home"_s)));
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        // Appends a record with the given real folder to F and returns it, so its disk number can
        // be read as the capture set it.
        const auto add = [&](const QString &realPath) {
            auto record = std::make_unique<FileDat>();
            record->name = u"f"_s;
            record->realPath = realPath;
            return catalogue.appendRecord(folder, std::move(record));
        };
        const Mounted usb{stick, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s};
        {
            const TableDiskSystem system({systemDisk, usb});
            // While this capture lives, each record appended to the catalogue is given the disk of
            // its real folder; leaving the block ends it.
            const DiskCapture capture(catalogue, system);
            // A hundred records, two folders deep on the stick; the stick joins the shelf as disk
            // 1, once.
            for (int i = 0; i < 50; ++i) {
                QCOMPARE(add(stick + u"/photos/"_s)->disk, Disk::Number(1));
                QCOMPARE(add(stick + u"/photos/2019/"_s)->disk, Disk::Number(1));
            }
            // The home folder lies under the root mount, which joins the shelf as the second disk.
            QCOMPARE(add(dir.filePath(u"home"_s) + u'/')->disk, Disk::Number(2));
            // A folder that does not exist on disk gets no disk, and neither does an empty real
            // path; both count as unidentified.
            QCOMPARE(add(stick + u"/gone/"_s)->disk, Disk::None);
            QCOMPARE(add(QString())->disk, Disk::None);
            QCOMPARE(capture.unidentified(), 2);
            // Two probes for 102 records: one per mount, as in oneProbePerMount.
            QCOMPARE(system.probes, 2);
        }
        QCOMPARE(add(stick + u"/photos/"_s)->disk, Disk::None); // no capture in place any more
        // Just the stick and the root are on the shelf, however many records were added.
        QCOMPARE(catalogue.shelf().disks().size(), size_t(2));
        const Disk usbDisk = *catalogue.shelf().find(1);
        QCOMPARE(usbDisk.identity, (DiskIdentity{u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s}));
        QCOMPARE(usbDisk.label, u"USB"_s);
        QCOMPARE(usbDisk.displayName(), u"USB"_s);
        QCOMPARE(usbDisk.mountPoint, stick);
        QCOMPARE(usbDisk.capacity, 100);
        // The entry keeps the label, mount point, capacity and the time of this adding, as taken
        // from the capture.
        QVERIFY(usbDisk.lastAdded.isValid());

        // The same disk, from another device name and at another place; the user's name stays.
        Disk renamed = usbDisk;
        // A name given by the user; it must survive the disk being seen again.
        renamed.name = u"照片"_s;
        QVERIFY(catalogue.updateDisk(renamed));
        const QString elsewhere = dir.filePath(u"elsewhere"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        // The same UUID from /dev/sdc1 at a new folder: identity matches by UUID, so this is disk
        // 1 again, not a third entry.
        const TableDiskSystem system({systemDisk, {elsewhere, u"/dev/sdc1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s}});
        const DiskCapture capture(catalogue, system);
        QCOMPARE(add(elsewhere + u'/')->disk, Disk::Number(1));
        QCOMPARE(catalogue.shelf().disks().size(), size_t(2));
        // The entry's mount point follows the disk to its new place, while the user's name stays.
        QCOMPARE(catalogue.shelf().find(1)->mountPoint, elsewhere);
        QCOMPARE(catalogue.shelf().find(1)->displayName(), u"照片"_s);
    }

    // Records without a disk get the one their real file is on now; a file that is not there
    // (its disk not connected: its path lies on the disk of the mount point) gets none, and a
    // record disposed of meanwhile is passed over.
    void assigningDisksToRecordsWithout()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString stick = dir.filePath(u"USB"_s);
        QVERIFY(QDir().mkpath(stick + u"/photos"_s));
        // Empty files a, b and c exist on the stick; "absent" below has no file.
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
            QFile file(stick + u"/photos/"_s + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        const auto add = [&](const QString &name, const QString &realPath, Disk::Number disk = Disk::None) {
            auto record = std::make_unique<FileDat>();
            record->name = name;
            record->realPath = realPath;
            record->disk = disk;
            return catalogue.appendRecord(folder, std::move(record));
        };
        Disk other;
        other.identity.uuid = u"OTHER"_s;
        // This entry takes number 1, so the stick found later becomes disk 2.
        QCOMPARE(catalogue.addDisk(other), Disk::Number(1));
        FileDat *a = add(u"a"_s, stick + u"/photos/"_s);
        // b's real path has no trailing separator and must still be found.
        FileDat *b = add(u"b"_s, stick + u"/photos"_s);
        FileDat *c = add(u"c"_s, stick + u"/photos/"_s);
        FileDat *known = add(u"a"_s, stick + u"/photos/"_s, 1);
        FileDat *absent = add(u"absent"_s, stick + u"/photos/"_s);
        FileDat *noPath = add(u"a"_s, QString());
        // Candidates are the records without a disk and with a real path: a, b, c and absent.
        // known already has disk 1 and noPath has no path.
        QCOMPARE(DiskAssignmentJob::candidatesOf(catalogue).size(), size_t(4));

        const TableDiskSystem system({systemDisk, {stick, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s}});
        auto work = std::make_unique<DiskAssignmentJob>(DiskAssignmentJob::candidatesOf(catalogue), system);
        // A reference kept before ownership passes to the runner, so the job's findings can be
        // read after the run.
        const DiskAssignmentJob &job = *work;
        JobRunner runner(std::move(work));
        QSignalSpy finished(&runner, &JobRunner::finished);
        runner.start();
        QVERIFY(finished.wait(60000));
        // The first argument of finished is true; four candidates were looked at.
        QCOMPARE(finished.front().front().toBool(), true);
        QCOMPARE(runner.progress().filesDone, 4);

        // c is disposed of after the job looked at it; passing it as gone makes assignFoundDisks
        // skip it, so only a and b are counted.
        std::unordered_set<const FileDat *> gone{c};
        catalogue.disposeRecords({c});
        QCOMPARE(assignFoundDisks(catalogue, job, gone), 2);
        QCOMPARE(a->disk, Disk::Number(2));
        QCOMPARE(b->disk, Disk::Number(2));
        QCOMPARE(known->disk, Disk::Number(1));
        // absent's file was never there, so under the rule above its path lies on the disk of the
        // mount point and it gets none.
        QCOMPARE(absent->disk, Disk::None);
        QCOMPARE(noPath->disk, Disk::None);
        QCOMPARE(catalogue.shelf().find(2)->mountPoint, stick);
        // The disk was found by assignment, not by adding files from it, so its time of adding
        // stays unset.
        QVERIFY(!catalogue.shelf().find(2)->lastAdded.isValid()); // nothing was added from it
    }

    // Forgetting a disk keeps its records and drops their reference; merging two entries moves
    // the records of one to the other.
    void forgetAndMerge()
    {
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        Disk disk;
        disk.identity.uuid = u"A"_s;
        QCOMPARE(catalogue.addDisk(disk), Disk::Number(1));
        disk.identity.uuid = u"B"_s;
        QCOMPARE(catalogue.addDisk(disk), Disk::Number(2));
        disk.identity.uuid = u"C"_s;
        QCOMPARE(catalogue.addDisk(disk), Disk::Number(3));
        // Four records on disks 1, 2, 3 and 2, read back in order by the lambda below.
        for (const Disk::Number number : {1, 2, 3, 2}) {
            auto record = std::make_unique<FileDat>();
            record->disk = number;
            catalogue.appendRecord(folder, std::move(record));
        }
        const auto disks = [&] {
            QList<int> numbers;
            for (const auto &record : folder->records())
                numbers << record->disk;
            return numbers;
        };
        // Both records of disk 2 move to 3 and the entry of disk 2 leaves the shelf.
        catalogue.mergeDisks(2, 3);
        QCOMPARE(disks(), (QList<int>{1, 3, 3, 3}));
        QVERIFY(!catalogue.shelf().find(2));
        // Forgetting disk 1 keeps its record but sets its disk to 0, shown first in the list.
        catalogue.forgetDisk(1);
        QCOMPARE(disks(), (QList<int>{0, 3, 3, 3}));
        QCOMPARE(catalogue.shelf().disks().size(), size_t(1));
        // Merging a disk into itself and merging into a number the shelf lacks both leave every
        // record as it was.
        catalogue.mergeDisks(3, 3); // one entry is no pair
        catalogue.mergeDisks(3, 9);
        QCOMPARE(disks(), (QList<int>{0, 3, 3, 3}));
        // A new disk takes the number after the highest in use.
        disk.identity.uuid = u"D"_s;
        // Numbers 1 and 2 are free again but are not reused: the highest in use is 3, so D gets 4.
        QCOMPARE(catalogue.addDisk(disk), Disk::Number(4));
    }

    // Every change of the shelf is a change of the catalogue: the document has unsaved changes.
    void shelfChangesAreUnsaved()
    {
        CatalogueDocument document;
        Catalogue &catalogue = document.catalogue();
        Disk disk;
        disk.identity.uuid = u"A"_s;
        // Each change runs with the modified flag cleared first, so each must set the flag on its
        // own; they run in order and depend on disk 1 existing.
        const std::function<void()> changes[] = {
            [&] { catalogue.addDisk(disk); },
            [&] {
                Disk renamed = *catalogue.shelf().find(1);
                renamed.name = u"x"_s;
                catalogue.updateDisk(renamed);
            },
            [&] { catalogue.forgetDisk(1); },
        };
        for (const auto &change : changes) {
            document.setModified(false);
            change();
            QVERIFY(document.isModified());
        }
        document.setModified(false);
        // A forget that finds nothing must not mark the document as changed.
        catalogue.forgetDisk(7); // no such disk: nothing changes
        QVERIFY(!document.isModified());
    }

    // Where a record's file is reached: as recorded without a disk or with its disk in place,
    // on the disk's new place, or nowhere while the disk is not connected.
    void reachingARecordsFile()
    {
        DiskShelf shelf;
        Disk stick;
        stick.identity = {u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s};
        stick.mountPoint = u"/media/USB"_s;
        QCOMPARE(shelf.add(stick), Disk::Number(1));
        const Mounted there{u"/media/USB"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s};
        const Mounted elsewhere{u"/mnt/x"_s, u"/dev/sdc1"_s, u"vfat"_s, u"AAAA"_s, u"USB"_s};
        // Each row: the mounts in place, the record's disk, and how and where its file should be
        // reached.
        const struct
        {
            std::vector<Mounted> table;
            Disk::Number disk;
            FileReach::Kind kind;
            QString path;
        } cases[] = {
            {{systemDisk}, Disk::None, FileReach::Kind::AsRecorded, u"/media/USB/photos/a.jpg"_s},
            {{systemDisk}, 1, FileReach::Kind::DiskOffline, u"/media/USB/photos/a.jpg"_s},
            {{systemDisk, there}, 1, FileReach::Kind::AsRecorded, u"/media/USB/photos/a.jpg"_s},
            {{systemDisk, elsewhere}, 1, FileReach::Kind::Elsewhere, u"/mnt/x/photos/a.jpg"_s},
            {{systemDisk, elsewhere}, 7, FileReach::Kind::AsRecorded, u"/media/USB/photos/a.jpg"_s}, // not on the shelf
        };
        for (const auto &row : cases) {
            const TableDiskSystem system(row.table);
            const FileReach reach = reachOf(u"/media/USB/photos/"_s, u"a.jpg"_s, row.disk, shelf, DiskLocator(system));
            QCOMPARE(reach.kind, row.kind);
            QCOMPARE(reach.path, row.path);
            // A disk is handed back only when the record's number is on the shelf: none for
            // Disk::None or 7, set for 1.
            QCOMPARE(reach.disk != nullptr, row.disk == 1);
        }
    }

    // This machine's own table: the system's root is a disk.
    void thisMachine()
    {
        // Reads this machine's own mount table, so the result depends on the host; only root at
        // "/" with a valid identity is expected.
        const LocalDiskSystem system;
        const std::optional<DiskPlace> root = DiskLocator(system).diskOf(QDir::rootPath());
        QVERIFY(root);
        QVERIFY(root->identity.isValid());
        QCOMPARE(root->mountPoint, u"/"_s);
    }

    // Mounting and unmounting are heard, without reading the table in between. (Other tests may
    // mount things meanwhile: only that ours are heard is certain.)
    void aWatcherHearsMounts()
    {
        if (!Mounts::canMount())
            QSKIP("mounting filesystems needs root");
        MountWatcher watcher;
        QVERIFY(watcher.isWatching());
        QSignalSpy changed(&watcher, &MountWatcher::mountsChanged);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Mounts mounts;
        // Mounts a tmpfs at dir/m; mountsChanged must come from the watcher's own notice, not from
        // polling the table in the test.
        QVERIFY(mounts.mount({u"-t"_s, u"tmpfs"_s, u"tmpfs"_s, dir.filePath(u"m"_s)}));
        QVERIFY(changed.wait(10000));
        // Cleared so the second wait can only be met by a signal after the unmount.
        changed.clear();
        QVERIFY(mounts.unmount(dir.filePath(u"m"_s)));
        QVERIFY(changed.wait(10000));
    }

    // Two real filesystems with the same label, mounted in turn at the same path and later the
    // first at another: they are told apart by their UUIDs, read from the devices, and the first
    // is found again at its new place.
    void realDisksWithTheSameLabel()
    {
        if (!Mounts::canMount())
            QSKIP("mounting filesystems needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(u"first.img"_s);
        const QString second = dir.filePath(u"second.img"_s);
        // Both images get the same label SAME, so only their UUIDs can tell them apart.
        if (!Mounts::makeImage(first, {u"-L"_s, u"SAME"_s}) || !Mounts::makeImage(second, {u"-L"_s, u"SAME"_s}))
            QSKIP("no mkfs.ext4 to make a filesystem with");
        const QString point = dir.filePath(u"USB"_s);
        const LocalDiskSystem system;
        Mounts mounts;
        if (!mounts.mountImage(first, point))
            QSKIP("no loop device to mount an image with");
        // Made after the mount, so photos lies on the first image's filesystem.
        QVERIFY(QDir().mkpath(point + u"/photos"_s));
        const std::optional<DiskPlace> one = DiskLocator(system).diskOf(point + u"/photos"_s);
        QVERIFY(one);
        QVERIFY(mounts.unmount(point));
        // The second image takes the very same mount point, so label and point alike match the
        // first.
        QVERIFY(mounts.mountImage(second, point));
        const std::optional<DiskPlace> two = DiskLocator(system).diskOf(point + u"/photos"_s);
        QVERIFY(two);
        QVERIFY(mounts.unmount(point));

        // On failure the message prints the whole place found, for a host whose devices give no
        // UUID.
        QVERIFY2(!one->identity.uuid.isEmpty(), qPrintable(describe(one)));
        QCOMPARE(one->label, u"SAME"_s);
        QCOMPARE(two->label, u"SAME"_s);
        QVERIFY(!(one->identity == two->identity));
        // A fresh locator reads the table anew; the first image is unmounted by now.
        QVERIFY(!DiskLocator(system).isOnline(one->identity));

        const QString elsewhere = dir.filePath(u"elsewhere"_s);
        QVERIFY(mounts.mountImage(first, elsewhere));
        // Built after the first image is mounted at elsewhere, so it sees the new place.
        const DiskLocator locator(system);
        QVERIFY(locator.isOnline(one->identity));
        QVERIFY(!locator.isOnline(two->identity));
        // The old path under the first mount point maps to the same folder at the image's new
        // place.
        QCOMPARE(locator.currentPath(diskSeenAt(*one), point + u"/photos/"_s), std::optional(elsewhere + u"/photos"_s));
        QVERIFY(locator.spaceOf(locator.placesOf(one->identity).front()).capacity > 0);
    }
};

// No GUI application is needed; QSignalSpy::wait runs an event loop for the watcher's and runner's
// signals.
QTEST_GUILESS_MAIN(TestDisks)
#include "tst_disks.moc"
