// sumvane-cli copies: the table of disks, the files at risk on one, and whether it can be retired,
// on a catalogue made through the core.

#include "catalogue/catalogue.h"
#include "storage/cataloguefile.h"

#include "clirun.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records "NAME CONTENT SIZE DISK" in the root folder R: CONTENT a word whose MD5 digest the
// record holds ("-" for none), DISK 1 to 3 for Alpha, Beta and Gamma, 0 for none.
const QStringList Records{
    u"a A 100 1"_s, // only on Alpha
    u"b B 200 1"_s, u"c B 200 2"_s, // on Alpha and Beta
    u"d C 300 1"_s, u"e C 300 1"_s, // twice on Alpha only
    u"f - 50 1"_s,                  // no digest
    u"g D 400 3"_s, u"h D 400 1"_s, // on Gamma and Alpha
    u"i E 500 0"_s, u"j E 500 2"_s, // on Beta and without a disk
    u"k F 60 0"_s,                  // only without a disk
};

// Disks are added in the order Alpha, Beta, Gamma, so they take the numbers 1 to 3 that the
// Records list uses. Each uuid is the disk's name in lower case.
void writeCatalogue(const QString &fileName)
{
    Catalogue catalogue;
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        Disk disk;
        disk.name = QLatin1StringView(name);
        disk.identity.uuid = QLatin1StringView(name).toString().toLower();
        catalogue.addDisk(disk);
    }
    // Every record goes into the single root folder R.
    Folder *folder = catalogue.addFolder(nullptr, u"R"_s);
    for (const QString &line : Records) {
        // Each line splits on spaces into name, content word, size and disk number, as the Records
        // comment lays out.
        const QStringList fields = line.split(u' ');
        auto record = std::make_unique<FileDat>();
        record->name = fields[0];
        record->realPath = u"/m"_s;
        // The digest is the hex MD5 of the content word, so equal words make equal digests, which
        // count as copies of one content. A "-" leaves the record with no md5, and its state is
        // not set to done.
        if (fields[1] != u"-") {
            record->md5 = QString::fromLatin1(QCryptographicHash::hash(fields[1].toUtf8(), QCryptographicHash::Md5).toHex());
            record->state = StateDone;
        }
        record->size = fields[2].toLongLong();
        // A 0 gives the record no disk, as the Records comment states.
        record->disk = Disk::Number(fields[3].toUInt());
        catalogue.appendRecord(folder, std::move(record));
    }
    CatalogueTotals totals;
    writeCatalogueFile(catalogue, fileName, totals);
}

// The record lines of the named records of R.
QStringList recordLines(const QStringList &names)
{
    QStringList lines;
    for (const QString &name : names)
        lines << u"R\\"_s + name + u"\t/m/"_s + name;
    return lines;
}

} // namespace

// Every test reads the one catalogue written by initTestCase. The temporary folder belongs to the
// test object, so the file lasts through all the tests.
class TestCopiesCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void table();
    void tableAsJson();
    void filesOfDisk_data();
    void filesOfDisk();
    void badUsage_data();
    void badUsage();

private:
    QTemporaryDir m_dir;
    QString m_catalogue;
};

void TestCopiesCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogue = m_dir.filePath(u"copies.dat"_s);
    writeCatalogue(m_catalogue);
}

// Rows come in disk order, with the records without a disk last. Beta has j alone, 500 bytes,
// since i's copy of E has no disk and does not count as safe; c's 200 has a copy on Alpha. Gamma's
// g has its 400 on Alpha. The no-disk row has k's 60 alone, while i's 500 is safe through Beta.
void TestCopiesCli::table()
{
    const CliRun run = runCli({u"copies"_s, m_catalogue});
    QCOMPARE(run.exitCode, 0);
    // Alpha's row carries the same figures that tableAsJson reads from the JSON: 3 and 400 only
    // here, 600 safe elsewhere, 300 duplicated within, and 1 and 50 without a digest.
    QCOMPARE(run.outLines(), (QStringList{u"Alpha\t3\t400\t600\t300\t1\t50"_s, u"Beta\t1\t500\t200\t0\t0\t0"_s,
                                          u"Gamma\t0\t0\t400\t0\t0\t0"_s, u"(no disk)\t1\t60\t500\t0\t0\t0"_s}));
    QCOMPARE(run.err, QString());
}

void TestCopiesCli::tableAsJson()
{
    const CliRun run = runCli({u"copies"_s, m_catalogue, u"--json"_s});
    QCOMPARE(run.exitCode, 0);
    // The JSON array holds the four table rows in the same order, so index 3 is the entry without
    // a disk, whose number is null.
    const QJsonArray disks = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(disks.size(), 4);
    const QJsonObject alpha = disks[0].toObject();
    QCOMPARE(alpha[u"number"_s].toInt(), 1);
    QCOMPARE(alpha[u"name"_s].toString(), u"Alpha"_s);
    QCOMPARE(alpha[u"files"_s].toInteger(), 6);
    // 1350 bytes: every record on Alpha counts here, including both copies of C and f, which has
    // no digest.
    QCOMPARE(alpha[u"bytes"_s].toInteger(), 100 + 200 + 300 + 300 + 50 + 400);
    // a, d and e are the three files only on Alpha, but they make only 400 bytes. C's 300 is
    // counted once, and its second copy shows up as duplicatedWithinBytes.
    QCOMPARE(alpha[u"onlyHereFiles"_s].toInteger(), 3);
    QCOMPARE(alpha[u"onlyHereBytes"_s].toInteger(), 400);
    // b (200, also on Beta) and h (400, also on Gamma) make 2 files and 600 bytes.
    QCOMPARE(alpha[u"safeElsewhereFiles"_s].toInteger(), 2);
    QCOMPARE(alpha[u"safeElsewhereBytes"_s].toInteger(), 600);
    QCOMPARE(alpha[u"duplicatedWithinBytes"_s].toInteger(), 300);
    QCOMPARE(alpha[u"unknownFiles"_s].toInteger(), 1);
    QCOMPARE(alpha[u"unknownBytes"_s].toInteger(), 50);
    const QJsonObject noDisk = disks[3].toObject();
    QVERIFY(noDisk[u"number"_s].isNull());
    QCOMPARE(noDisk[u"name"_s].toString(), u"(no disk)"_s);
}

void TestCopiesCli::filesOfDisk_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");

    // f is listed along with a, d and e even though it has no digest, since nothing shows a copy
    // of it anywhere else.
    QTest::newRow("only here") << QStringList{u"--only-here"_s, u"Alpha"_s} << 0
                               << QStringList{u"a"_s, u"d"_s, u"e"_s, u"f"_s} << QString();
    // Disk 2 is Beta. Only j is listed, because the other copy of E, i, has no disk.
    QTest::newRow("only here, by number") << QStringList{u"--only-here"_s, u"2"_s} << 0 << QStringList{u"j"_s} << QString();
    // Every Gamma file has a copy elsewhere, so nothing is listed and the status is 1.
    QTest::newRow("nothing only here") << QStringList{u"--only-here"_s, u"Gamma"_s} << 1 << QStringList{}
                                       << u"every file of \"Gamma\" has a copy on another disk\n"_s;
    // The lower-case "alpha" still finds Alpha. The 450 bytes are a's 100, C's 300 counted once
    // and f's 50, across four files.
    QTest::newRow("retire, files lost") << QStringList{u"--retire"_s, u"alpha"_s} << 1
                                        << QStringList{u"a"_s, u"d"_s, u"e"_s, u"f"_s}
                                        << u"4 files (450Bytes) would be lost with \"Alpha\" (1 of them without a digest)\n"_s;
    QTest::newRow("retire, nothing lost") << QStringList{u"--retire"_s, u"Gamma"_s} << 0 << QStringList{}
                                          << u"\"Gamma\" can be retired: every file has a copy on another disk\n"_s;
    // h is added because its copy sits on Gamma, not Beta, while b is left out because c holds B
    // on Beta. That gives 450 + 400 = 850 bytes.
    QTest::newRow("retire to a disk lacking some") << QStringList{u"--retire"_s, u"Alpha"_s, u"--to"_s, u"Beta"_s} << 1
                                                   << QStringList{u"a"_s, u"d"_s, u"e"_s, u"f"_s, u"h"_s}
                                                   << u"5 files (850Bytes) must be copied to \"Beta\" before \"Alpha\" is retired (1 of them without a digest)\n"_s;
    // g's content D is also on Alpha, through h.
    QTest::newRow("retire to a disk holding all") << QStringList{u"--retire"_s, u"Gamma"_s, u"--to"_s, u"Alpha"_s} << 0
                                                  << QStringList{} << u"every file of \"Gamma\" has a copy on \"Alpha\"\n"_s;
}

void TestCopiesCli::filesOfDisk()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    const CliRun run = runCli(QStringList{u"copies"_s, m_catalogue} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.outLines(), recordLines(listed));
    // Any message on standard error carries the "sumvane-cli: " prefix, and an empty one means
    // nothing was written there.
    QCOMPARE(run.err, message.isEmpty() ? message : u"sumvane-cli: "_s + message);
}

void TestCopiesCli::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("target without retire") << QStringList{u"--to"_s, u"Beta"_s};
    QTest::newRow("only here and retire") << QStringList{u"--only-here"_s, u"Alpha"_s, u"--retire"_s, u"Beta"_s};
    QTest::newRow("no such disk") << QStringList{u"--retire"_s, u"Delta"_s};
    QTest::newRow("no such target") << QStringList{u"--retire"_s, u"Alpha"_s, u"--to"_s, u"Delta"_s};
    // "1" names Alpha by number, so Alpha would be retired onto itself.
    QTest::newRow("its own target") << QStringList{u"--retire"_s, u"Alpha"_s, u"--to"_s, u"1"_s};
    // --json goes only with the table, not with a list of files.
    QTest::newRow("json with a list") << QStringList{u"--json"_s, u"--only-here"_s, u"Alpha"_s};
}

void TestCopiesCli::badUsage()
{
    QFETCH(QStringList, arguments);
    const CliRun run = runCli(QStringList{u"copies"_s, m_catalogue} + arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY(!run.err.isEmpty());
    // A catalogue that cannot be read is no usage error, but ends the same way.
    const CliRun missing = runCli({u"copies"_s, m_dir.filePath(u"missing.dat"_s)});
    QCOMPARE(missing.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCopiesCli)
#include "tst_copiescli.moc"
