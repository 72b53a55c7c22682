// Telling two files from one file seen twice: the mount table read, and the decision over tables
// of mount situations.

#include "verify/filesystemviews.h"

#include <QTest>

#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

namespace {

// A desktop's mounts: two disks, a bind mount of a folder of the first, an overlay over folders of
// the second, an overlay over that overlay, a NAS, an sshfs, an NTFS disk through FUSE and a tmpfs.
const QByteArray Desktop = "20 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                           "21 20 8:17 / /media/disk rw,relatime - ext4 /dev/sdb1 rw\n"
                           "22 20 8:1 /home/u/pics /srv/pics rw,relatime - ext4 /dev/sda1 rw\n"
                           "23 20 0:50 / /merged rw,relatime - overlay overlay "
                           "rw,lowerdir=/media/disk/lower:/media/disk/l2,upperdir=/media/disk/upper,workdir=/media/disk/work\n"
                           "24 20 0:53 / /tmp rw,relatime - tmpfs tmpfs rw\n"
                           "25 20 0:60 / /stack rw,relatime - overlay overlay rw,lowerdir=/merged,upperdir=/tmp/up,workdir=/tmp/work\n"
                           "26 20 0:51 / /mnt/nas rw,relatime shared:5 - nfs4 nas:/vol rw,vers=4.2\n"
                           "27 20 0:52 / /mnt/ssh rw,nosuid,nodev,relatime - fuse.sshfs u@host:/ rw,user_id=0\n"
                           "28 20 8:33 / /media/win rw,relatime - fuseblk /dev/sdc1 rw,user_id=0\n";

// A container whose root is an overlay of folders outside its view.
const QByteArray Container = "300 290 0:70 / / rw,relatime - overlay overlay "
                             "rw,lowerdir=/var/lib/docker/overlay2/l/AB:/var/lib/docker/overlay2/l/CD,"
                             "upperdir=/var/lib/docker/overlay2/x/diff,workdir=/var/lib/docker/overlay2/x/work\n"
                             "301 300 8:17 / /data rw,relatime - ext4 /dev/sdb1 rw\n";

// One file as a test row gives it: the device as "major:minor" text, the inode, the mount id and
// the path. A mount id of -1 leaves the mount to be found from the path, as the rows titled "found
// by path" use it.
struct Side
{
    QString device; // major:minor
    quint64 inode = 0;
    int mountId = -1;
    QString path;
    QByteArray handle;

    Side() = default;
    Side(const QString &device, quint64 inode, int mountId, const QString &path, const QByteArray &handle = {})
        : device(device), inode(inode), mountId(mountId), path(path), handle(handle)
    {
    }

    // Builds the FileIdentity that areSeparateFiles takes. The device text is split at its colon
    // and joined with makedev, so "8:17" becomes makedev(8, 17). A text with no colon gives minor
    // 0.
    FileIdentity identity() const
    {
        FileIdentity file;
        file.device = makedev(device.section(u':', 0, 0).toUInt(), device.section(u':', 1, 1).toUInt());
        file.inode = inode;
        file.mountId = mountId;
        file.path = path;
        file.handle = handle;
        return file;
    }
};

} // namespace

// Lets Side serve as a QTest column type through addColumn<Side> and QFETCH.
Q_DECLARE_METATYPE(Side)

class TestFilesystemViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheMountTable()
    {
        // The text covers a mount point with an octal-escaped blank, a line that is no mount line,
        // an overlay whose lower folders hold an escaped colon and blank, and the lowerdir+= and
        // datadir+= form.
        const MountTable table = MountTable::parse(
            "36 35 98:0 /mnt1 /mnt/with\\040blank rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
            "not a mount line\n"
            "37 35 0:40 / /ov rw - overlay overlay rw,lowerdir=/a\\:b:/c\\040d,upperdir=/up,workdir=/work\n"
            "38 35 0:41 / /ov2 rw - overlay overlay rw,lowerdir+=/x,lowerdir+=/y,datadir+=/z,upperdir=/u,workdir=/w\n");
        // The malformed line is dropped, not counted.
        QCOMPARE(table.entries.size(), size_t(3));
        const MountEntry &first = table.entries[0];
        QCOMPARE(first.id, 36);
        QCOMPARE(first.device, quint64(makedev(98, 0)));
        QCOMPARE(first.root, u"/mnt1"_s);
        QCOMPARE(first.mountPoint, u"/mnt/with blank"_s);
        QCOMPARE(first.type, u"ext3"_s);
        QCOMPARE(first.source, u"/dev/root"_s);
        // An overlay's layers are its lower folders in order, then the upper folder. The workdir
        // is no layer. An escaped colon stays inside a folder name instead of splitting it.
        QCOMPARE(table.entries[1].layers, (QStringList{u"/a:b"_s, u"/c d"_s, u"/up"_s}));
        QCOMPARE(table.entries[2].layers, (QStringList{u"/x"_s, u"/y"_s, u"/z"_s, u"/u"_s}));
        // containing matches whole path components: "/mnt/with blankets" shares the text prefix
        // but lies under no mount point.
        QCOMPARE(table.containing(u"/mnt/with blank/f"_s), &first);
        QCOMPARE(table.containing(u"/mnt/with blankets"_s), nullptr);
        QCOMPARE(table.byId(37), &table.entries[1]);
    }

    // Each row gives a mount table, two files and whether they must count as two separate files.
    // Where the table cannot rule out one file seen twice, the answer is false.
    void tellsSeparateFiles_data()
    {
        QTest::addColumn<QByteArray>("mountinfo");
        QTest::addColumn<Side>("a");
        QTest::addColumn<Side>("b");
        QTest::addColumn<bool>("separate");

        const Side onSda{u"8:1"_s, 100, 20, u"/home/u/a"_s};
        const Side onSdb{u"8:17"_s, 100, 21, u"/media/disk/lower/a"_s};
        QTest::newRow("one file") << Desktop << onSda << onSda << false;
        QTest::newRow("one filesystem, other inodes") << Desktop << onSda << Side{u"8:1"_s, 101, 20, u"/home/u/b"_s} << true;
        // A shared handle makes one file even though the inode numbers differ.
        QTest::newRow("one filesystem, other inodes, one handle")
            << Desktop << Side{u"8:1"_s, 100, 20, u"/a"_s, "1:xyz"} << Side{u"8:1"_s, 101, 20, u"/b"_s, "1:xyz"} << false;
        // /srv/pics is mount 22, the folder /home/u/pics of sda1 bound elsewhere. Both views
        // report the same device and inode, so they are one file.
        QTest::newRow("a bind mount's view, its mount found by path")
            << Desktop << Side{u"8:1"_s, 7, -1, u"/srv/pics/p.jpg"_s} << Side{u"8:1"_s, 7, -1, u"/home/u/pics/p.jpg"_s} << false;
        QTest::newRow("two disks") << Desktop << onSda << onSdb << true;
        QTest::newRow("two disks, the mounts found by path")
            << Desktop << Side{u"8:1"_s, 100, -1, u"/home/u/a"_s} << Side{u"8:17"_s, 100, -1, u"/media/disk/a"_s} << true;
        // Overlay 23's layers lie under /media/disk, so a file on sdb may be the same one seen
        // through the overlay. This holds under any inode number the overlay reports.
        QTest::newRow("an overlay's view of its lower file") << Desktop << onSdb << Side{u"0:50"_s, 100, 23, u"/merged/a"_s} << false;
        QTest::newRow("an overlay's view under another inode number")
            << Desktop << onSdb << Side{u"0:50"_s, 0x8000000000000064ULL, 23, u"/merged/a"_s} << false;
        QTest::newRow("an overlay's file reporting its layer's device")
            << Desktop << Side{u"8:1"_s, 100, 23, u"/merged/a"_s} << onSda << false;
        // None of overlay 23's layers lies on sda, so the overlay cannot show this file.
        QTest::newRow("an overlay and a disk it does not lie on") << Desktop << onSda << Side{u"0:50"_s, 100, 23, u"/merged/a"_s} << true;
        // Overlay 25 stacks on /merged, overlay 23, whose layers are on sdb. Its upper folder is
        // on the tmpfs at /tmp.
        QTest::newRow("an overlay over an overlay") << Desktop << Side{u"0:60"_s, 100, 25, u"/stack/a"_s} << onSdb << false;
        QTest::newRow("an overlay over an overlay, on tmpfs too")
            << Desktop << Side{u"0:60"_s, 100, 25, u"/stack/a"_s} << Side{u"0:53"_s, 3, 24, u"/tmp/a"_s} << false;
        QTest::newRow("an overlay over an overlay and another disk")
            << Desktop << Side{u"0:60"_s, 100, 25, u"/stack/a"_s} << onSda << true;
        // The network share and the sshfs mount give no way to tell where their files really are,
        // so they are never proven separate from a disk file.
        QTest::newRow("a network share") << Desktop << Side{u"0:51"_s, 5, 26, u"/mnt/nas/a"_s} << onSda << false;
        QTest::newRow("a FUSE filesystem") << Desktop << onSdb << Side{u"0:52"_s, 9, 27, u"/mnt/ssh/a"_s} << false;
        // fuseblk names its own block device 8:33, so it is treated as a disk apart from sdb.
        QTest::newRow("a filesystem on a disk through FUSE") << Desktop << onSdb << Side{u"8:33"_s, 9, 28, u"/media/win/a"_s} << true;
        // With no table, nothing is known, so nothing is called separate.
        QTest::newRow("no mount table") << QByteArray() << onSda << onSdb << false;
        // The container's overlay layers lie outside the table, so any disk may hold them.
        QTest::newRow("an overlay whose layers are out of view")
            << Container << Side{u"0:70"_s, 5, 300, u"/home/a"_s} << Side{u"8:17"_s, 6, 301, u"/data/a"_s} << false;
        // Two inodes inside one overlay mount are still two files.
        QTest::newRow("inside an overlay whose layers are out of view")
            << Container << Side{u"0:70"_s, 5, 300, u"/home/a"_s} << Side{u"0:70"_s, 6, 300, u"/home/b"_s} << true;
    }

    // Each row is checked in both argument orders, so the decision must not depend on which file
    // comes first.
    void tellsSeparateFiles()
    {
        QFETCH(QByteArray, mountinfo);
        QFETCH(Side, a);
        QFETCH(Side, b);
        QFETCH(bool, separate);
        const MountTable table = MountTable::parse(mountinfo);
        QCOMPARE(areSeparateFiles(a.identity(), b.identity(), table), separate);
        QCOMPARE(areSeparateFiles(b.identity(), a.identity(), table), separate);
    }

    // Runs against the real mount table and the test's own executable. It skips when the table is
    // empty.
    void readsThisSystem()
    {
        const MountTable table = MountTable::current();
        if (table.entries.empty())
            QSKIP("this system shows no mount table");
        const std::optional<FileIdentity> self = fileIdentity(QCoreApplication::applicationFilePath());
        QVERIFY(self);
        QVERIFY(table.containing(self->path));
        // A mount id below zero means none is known; any other id must be in the table.
        QVERIFY(self->mountId < 0 || table.byId(self->mountId));
        // A file compared with itself is never separate.
        QVERIFY(!areSeparateFiles(*self, *self, table));
        QVERIFY(!fileIdentity(u"/nonexistent/file"_s));
    }
};

QTEST_GUILESS_MAIN(TestFilesystemViews)
#include "tst_filesystemviews.moc"
