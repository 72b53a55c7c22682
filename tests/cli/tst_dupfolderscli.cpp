// sumvane-cli dups --folders: folders holding the same files, of the catalogue or of the real
// files, as tab-separated lines; exit 1 when there are none, 2 on bad usage.

#include "catalogue/catalogue.h"
#include "storage/cataloguefile.h"

#include "clirun.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tests the folder mode of the dups command of sumvane-cli. initTestCase builds two catalogue
// files through save, and folders runs the command once per row of folders_data. Rows with exit
// code 0 or 1 compare the tab-separated lines of standard output. Rows with exit code 2 check that
// standard output is empty and compare only the first line of standard error. The rows thus cover
// identical folders, a share threshold, empty files, disk folders and bad usage.
struct Entry
{
    QString folder; // catalogue folder path
    QString content; // the word whose MD5 the record gets
    qint64 size;
    QString realPath;
};

// Builds each record's folder chain from its backslash-separated path and gives the record the MD5
// of its content word, so that records with the same word count as the same file. The catalogue is
// then written to file.
void save(const QString &file, const QList<Entry> &entries)
{
    Catalogue catalogue;
    for (const Entry &entry : entries) {
        Folder *folder = nullptr;
        // Each name is looked up below the one before, starting from the top, so entries sharing a
        // path share one folder.
        for (const QString &name : entry.folder.split(u'\\', Qt::SkipEmptyParts))
            folder = catalogue.findOrAddFolder(folder, name);
        auto record = std::make_unique<FileDat>();
        record->name = entry.content + u".bin"_s;
        record->size = entry.size;
        record->md5 = QString::fromLatin1(QCryptographicHash::hash(entry.content.toUtf8(), QCryptographicHash::Md5).toHex());
        record->state = StateDone;
        record->realPath = entry.realPath;
        catalogue.appendRecord(folder, std::move(record));
    }
    CatalogueTotals totals;
    writeCatalogueFile(catalogue, file, totals);
}

} // namespace

class TestDupFoldersCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void folders_data();
    void folders();

private:
    // Holds both catalogue files for all rows; folders reads them by name plus ".dat".
    QTemporaryDir m_dir;
};

void TestDupFoldersCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Catalogue folders: A and B alike; C and D share 100 of 150 bytes; E is F with an empty file.
    save(m_dir.filePath(u"folders.dat"_s),
         {{u"A\\"_s, u"x"_s, 10, u"/r/"_s}, {u"A\\"_s, u"y"_s, 20, u"/r/"_s},
          {u"B\\"_s, u"y"_s, 20, u"/r/"_s}, {u"B\\"_s, u"x"_s, 10, u"/r/"_s},
          {u"C\\"_s, u"p"_s, 100, u"/r/"_s}, {u"C\\"_s, u"q"_s, 50, u"/r/"_s},
          {u"D\\"_s, u"p"_s, 100, u"/r/"_s}, {u"D\\"_s, u"r"_s, 50, u"/r/"_s},
          {u"E\\"_s, u"m"_s, 7, u"/r/"_s}, {u"E\\"_s, u"e"_s, 0, u"/r/"_s}, {u"F\\"_s, u"m"_s, 7, u"/r/"_s}});
    // One catalogue folder, whose files lie in two disk folders, one holding the other's.
    save(m_dir.filePath(u"realpaths.dat"_s),
         {{u"C\\"_s, u"x"_s, 10, u"/data/one/"_s}, {u"C\\"_s, u"x"_s, 10, u"/data/two/"_s},
          {u"C\\"_s, u"z"_s, 20, u"/data/two/"_s}});
}

void TestDupFoldersCli::folders_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // of standard output; on bad usage, the message

    QTest::newRow("identical folders")
        << u"folders"_s << QStringList{u"--folders"_s} << 0
        << QStringList{u"identical\t30\t30\tA\\\tB\\"_s, u"identical\t7\t7\tE\\\tF\\"_s};
    // C and D share p, which is 100 of their 150 bytes each: 100/150 is about 66%, above the
    // minimum of 60, so the pair is listed ahead of the identical ones.
    QTest::newRow("a smaller share")
        << u"folders"_s << QStringList{u"--folders"_s, u"--min-share"_s, u"60"_s} << 0
        << QStringList{u"share 66%\t150\t150\tC\\\tD\\"_s, u"identical\t30\t30\tA\\\tB\\"_s, u"identical\t7\t7\tE\\\tF\\"_s};
    // Once the empty file counts, E holds m and e while F holds only m, so F is contained in E;
    // both still total 7 bytes.
    QTest::newRow("empty files kept")
        << u"folders"_s << QStringList{u"--folders"_s, u"--keep-empty"_s} << 0
        << QStringList{u"identical\t30\t30\tA\\\tB\\"_s, u"contained\t7\t7\tF\\\tE\\"_s};
    QTest::newRow("catalogue folders alike none")
        << u"realpaths"_s << QStringList{u"--folders"_s} << 1 << QStringList{};
    // /data/one holds x (10 bytes), and /data/two holds x and z (10 + 20 = 30), so the first is
    // contained in the second.
    QTest::newRow("disk folders")
        << u"realpaths"_s << QStringList{u"--folders"_s, u"--real-paths"_s} << 0
        << QStringList{u"contained\t10\t30\t/data/one/\t/data/two/"_s};
    // Every record in folders.dat lies in /r/, so there is no second disk folder to compare with.
    QTest::newRow("all files in one disk folder")
        << u"folders"_s << QStringList{u"--folders"_s, u"--real-paths"_s} << 1 << QStringList{};
    QTest::newRow("share out of range") << u"folders"_s << QStringList{u"--folders"_s, u"--min-share"_s, u"0"_s} << 2
                                        << QStringList{u"\"0\" is no share in percent from 1 to 100"_s};
    QTest::newRow("share not a number") << u"folders"_s << QStringList{u"--folders"_s, u"--min-share=most"_s} << 2
                                        << QStringList{u"\"most\" is no share in percent from 1 to 100"_s};
    QTest::newRow("an option of duplicate files")
        << u"folders"_s << QStringList{u"--folders"_s, u"--summary"_s} << 2
        << QStringList{u"--summary cannot be given with --folders"_s};
    QTest::newRow("an option of duplicate folders without --folders")
        << u"folders"_s << QStringList{u"--keep-empty"_s} << 2 << QStringList{u"--keep-empty goes with --folders only"_s};
}

void TestDupFoldersCli::folders()
{
    QFETCH(QString, catalogue);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    // Runs the command on the row's catalogue file, with the row's options after it.
    const CliRun run = runCli(QStringList{u"dups"_s, m_dir.filePath(catalogue + u".dat"_s)} + options);
    QCOMPARE(run.exitCode, exitCode);
    // On bad usage only the first line of standard error is compared, behind the program's name
    // prefix.
    if (exitCode == 2) {
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.section(u'\n', 0, 0), u"sumvane-cli: "_s + lines.value(0));
        return;
    }
    QCOMPARE(run.outLines(), lines);
    // Finding nothing is reported on standard error as well as by the exit code.
    if (exitCode == 1)
        QCOMPARE(run.err.trimmed(), u"sumvane-cli: no duplicate folders found"_s);
}
QTEST_GUILESS_MAIN(TestDupFoldersCli)
#include "tst_dupfolderscli.moc"
