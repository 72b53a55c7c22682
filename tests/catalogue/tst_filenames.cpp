// File names as bytes: the lossless form that reaches a file again, the reading people see, and
// the form the catalogue file keeps.

#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/filenames.h"
#include "catalogue/realfiles.h"
#include "catalogue/support.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool makeFile(const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    const bool written = descriptor >= 0 && ::write(descriptor, "x", 1) == 1;
    return ::close(descriptor) == 0 && written;
}

class DiscardingQueue : public RecordQueue
{
public:
    void enqueue(FileDat *) override {}
};

} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAreReadAndReachedAgain_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("UTF-8") << QByteArray("照片 café.txt") << u"照片 café.txt"_s << false;
        QTest::newRow("GBK") << QByteArray("\xD5\xD5\xC6\xAC.jpg") << u"照片.jpg"_s << true;
        QTest::newRow("GB18030 four bytes") << QByteArray("\x81\x30\x81\x30") << u"\u0080"_s << true;
        QTest::newRow("Latin-1") << QByteArray("caf\xE9.txt") << u"café.txt"_s << true;
        QTest::newRow("a stray byte") << QByteArray("bad\xFF") << u"badÿ"_s << true;
        QTest::newRow("UTF-8 cut short, GB18030") << QByteArray("\xE7\x85") << u"鐓"_s << true;
        QTest::newRow("Latin-1 ending in a GB18030 lead") << QByteArray("caf\xE9") << u"café"_s << true;
        QTest::newRow("an encoded surrogate") << QByteArray("\xED\xB2\xB2") << u"í²²"_s << true;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << u"蜡"_s << true;
    }
    void namesAreReadAndReachedAgain()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reading);
        QFETCH(bool, foreign);
        const QString exact = fromFileSystemName(bytes);
        QCOMPARE(fileSystemName(exact), bytes);
        QCOMPARE(holdsForeignBytes(exact), foreign);
        QCOMPARE(readableFileName(bytes), reading);
        QCOMPARE(readablePath(exact), reading);
        // In the middle of a path of UTF-8 folders, each name reads on its own.
        const QString path = fromFileSystemName("/媒体/" + bytes + "/x");
        QCOMPARE(fileSystemName(path), "/媒体/" + bytes + "/x");
        QCOMPARE(readablePath(path), u"/媒体/"_s + reading + u"/x"_s);
        // The URL that opens it carries the bytes.
        QCOMPARE(localFileUrl(path).toEncoded(), "file://" + QByteArray("/媒体/" + bytes + "/x").toPercentEncoding("/"));
        // The catalogue file keeps them in hexadecimal.
        QCOMPARE(fileSystemNameOfHex(hexOfFileSystemName(exact)), std::optional<QString>(exact));

        FileDat record;
        record.realPath = u"/media/"_s;
        record.setNameFromDisk(exact);
        QCOMPARE(record.name, reading);
        QCOMPARE(record.nameOnDisk.isEmpty(), !foreign);
        QCOMPARE(fileSystemName(record.filePath()), "/media/" + bytes);
    }

    // A pair of surrogates is a character, never two escaped bytes.
    void surrogatePairsAreCharacters()
    {
        const QString emoji = u"😀\U00010080"_s;
        QVERIFY(!holdsForeignBytes(emoji));
        QCOMPARE(fileSystemName(emoji), emoji.toUtf8());
        QCOMPARE(fromFileSystemName(emoji.toUtf8()), emoji);
    }

    // What the catalogue file holds could come from anywhere: a value that would lead out of the
    // record's folder, or is no hexadecimal, is refused.
    void hexThatNamesNoFileIsRefused_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << QString();
        QTest::newRow("odd") << u"6"_s;
        QTest::newRow("no hex") << u"zz"_s;
        QTest::newRow("a separator") << u"2e2e2f6574632f706173737764"_s;
        QTest::newRow("dot dot") << u"2e2e"_s;
        QTest::newRow("dot") << u"2e"_s;
        QTest::newRow("NUL") << u"6100"_s;
        QTest::newRow("wide digits") << u"\uff16\uff11"_s;
    }
    void hexThatNamesNoFileIsRefused()
    {
        QFETCH(QString, hex);
        QCOMPARE(fileSystemNameOfHex(hex), std::nullopt);
        FileDat record;
        record.name = u"kept"_s;
        record.setNameOnDiskOfHex(hex);
        QCOMPARE(record.diskName(), u"kept"_s);
    }

    // Reading a disk folder catalogues files of any name; the records reach their files, and
    // deleting takes the right ones. A folder whose name is not UTF-8 is told, not read.
    void recordsReachFilesOfAnyName()
    {
        QTemporaryDir disk;
        const QByteArray root = QFile::encodeName(disk.path()) + '/';
        // QTemporaryDir cannot remove names that are not UTF-8.
        const auto removeForeignNames = qScopeGuard([&] { std::filesystem::remove_all(root.toStdString()); });
        QVERIFY(makeFile(root + "\xB2\xE2\xCA\xD4.txt"));
        QVERIFY(makeFile(root + "plain"));
        QVERIFY(::mkdir((root + "\xD5\xD5\xC6\xAC").constData(), 0755) == 0);
        QVERIFY(makeFile(root + "\xD5\xD5\xC6\xAC/inside"));

        Catalogue catalogue;
        DiscardingQueue queue;
        const DiskReadProblems problems = addDiskFolderRecords(catalogue, nullptr, disk.path(), queue);
        QCOMPARE(problems.skippedNames, QStringList{disk.path() + u"/照片"_s});
        Folder *folder = catalogue.rootFolders().front().get();
        std::vector<FileDat *> records;
        for (const auto &record : folder->records())
            records.push_back(record.get());
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[0]->name, u"plain"_s);
        QCOMPARE(records[1]->name, u"测试.txt"_s);
        QCOMPARE(records[1]->size, qint64(1));
        QVERIFY(fileExists(records[1]->filePath()));

        const RealFileSorting deleted = deleteRealFiles({records[1]}, records);
        QCOMPARE(deleted.present, std::vector<FileDat *>{records[1]});
        QCOMPARE(::access((root + "\xB2\xE2\xCA\xD4.txt").constData(), F_OK), -1);
        QCOMPARE(::access((root + "plain").constData(), F_OK), 0);
        const RealFileSorting after = sortByRealFile(records);
        QCOMPARE(after.missing, std::vector<FileDat *>{records[1]});
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
