// Checksum lists checked by the tools they are made for, on a generated tree: md5sum -c takes
// the md5sum and BSD lists and the lists on the media, hashdeep audits its lists, Python's csv
// module reads the UTF-8 CSV back; and the lists those tools write import to the records that
// add makes of the same tree.

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "storage/cataloguefile.h"
#include "storage/cataloguesave.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments, const QString &folder = {}, const QByteArray &input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

Run cli(const QStringList &arguments, const QString &folder = {})
{
    return run(QStringLiteral(SUMVANE_CLI_PATH), arguments, folder);
}

bool available(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture");
}

// Every folder path and every record's place, digest, size and real file, sorted: the order of
// entries within a disk folder is the file system's for add and the tool's for a list.
QStringList describe(const QString &catalogueFile, const QString &below = {})
{
    Catalogue catalogue;
    CatalogueTotals totals;
    readCatalogueFile(catalogueFile, catalogue, totals);
    QStringList lines;
    catalogue.forEachFolder([&](Folder *folder) {
        const QString path = Catalogue::folderPath(folder);
        if (!path.startsWith(below))
            return;
        lines << path;
        for (const auto &record : folder->records()) {
            lines << u"%1%2 %3 %4 %5"_s.arg(path, record->name, record->md5.toString())
                         .arg(record->size)
                         .arg(record->filePath());
        }
    });
    lines.sort();
    return lines;
}

// The files below a folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

} // namespace

class TestListPeers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root; // the tree: disk/ holds names every tool can take, lines/ names with line breaks
    QString m_catalogue;

    // Exports the catalogue with sumvane-cli; fails the test when it does not succeed.
    QString exportList(const QString &name, const QStringList &options)
    {
        const QString list = m_dir.filePath(name);
        const Run exported = cli(QStringList{u"export"_s, m_catalogue, list} + options);
        if (exported.status != 0)
            qWarning("%s", exported.err.constData());
        return exported.status == 0 ? list : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_root = QDir(m_dir.path()).canonicalPath() + u"/tree"_s;
        write(m_root + u"/disk/one two.txt"_s, "one two");
        write(m_root + u"/disk/中文 名.txt"_s, "文字");
        write(m_root + u"/disk/back\\slash"_s, "\\");
        write(m_root + u"/disk/empty"_s, {});
        write(m_root + u"/disk/nested/deeper/comma, too.bin"_s, QByteArray(5000, 'c'));
        write(m_root + u"/disk/nested/同/x"_s, "x");
        // hashdeep escapes nothing: it cannot write a line break in a name, so these stay out of
        // its part of the fixture.
        write(m_root + u"/lines/line\nbreak"_s, "\n");
        write(m_root + u"/lines/carriage\rreturn"_s, "\r");
        m_catalogue = m_dir.filePath(u"catalogue.dat"_s);
        const Run add = cli({u"add"_s, m_catalogue, m_root});
        QVERIFY2(add.status == 0, add.err.constData());
    }

    void md5sumChecksEveryLine_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("md5sum") << u"md5sum"_s;
        QTest::newRow("BSD") << u"bsd"_s;
    }

    // The list belongs in the deepest folder that holds every file: checked from there.
    void md5sumChecksEveryLine()
    {
        QFETCH(QString, format);
        if (!available(u"md5sum"_s))
            QSKIP("md5sum is not installed");
        const QString list = exportList(u"list."_s + format, {u"--format"_s, format});
        QVERIFY(!list.isEmpty());
        const Run check = run(u"md5sum"_s, {u"-c"_s, u"--strict"_s, list}, m_root);
        QVERIFY2(check.status == 0, check.out + check.err);
        QCOMPARE(check.out.count(": OK\n"), 8);
    }

    void hashdeepAuditPasses_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("audit");
        const QString disk = m_root + u"/disk"_s;
        QTest::newRow("absolute") << QStringList{u"--absolute"_s} << QStringList{u"-r"_s, disk};
        // Relative names are those hashdeep -l writes from the folder: "./a".
        QTest::newRow("relative") << QStringList{u"--relative-to"_s, disk} << QStringList{u"-l"_s, u"-r"_s, u"."_s};
    }

    void hashdeepAuditPasses()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, audit);
        if (!available(u"hashdeep"_s))
            QSKIP("hashdeep is not installed");
        const QString list =
            exportList(u"list.hashdeep"_s, QStringList{u"--format"_s, u"hashdeep"_s, u"--folder"_s, u"tree\\disk\\"_s} + options);
        QVERIFY(!list.isEmpty());
        const Run check = run(u"hashdeep"_s, QStringList{u"-c"_s, u"md5"_s, u"-a"_s, u"-vv"_s, u"-k"_s, list} + audit,
                              m_root + u"/disk"_s);
        QVERIFY2(check.status == 0, check.out + check.err);
        QVERIFY2(check.out.contains("Audit passed") && check.out.contains("Files matched: 6"), check.out);
    }

    void theDocumentedHashdeepAuditPasses_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("passes");
        QTest::newRow("list outside the folder") << m_dir.filePath(u"elsewhere/disk.hashdeep"_s) << true;
        // hashdeep counts the list as a new file: the export says so.
        QTest::newRow("list inside the folder") << m_root + u"/disk/disk.hashdeep"_s << false;
    }

    // The audit that export --help tells of, run as it is written.
    void theDocumentedHashdeepAuditPasses()
    {
        QFETCH(QString, list);
        QFETCH(bool, passes);
        if (!available(u"hashdeep"_s))
            QSKIP("hashdeep is not installed");
        const QString disk = m_root + u"/disk"_s;
        const Run help = cli({u"export"_s, u"--help"_s});
        const QRegularExpressionMatch documented =
            QRegularExpression(u"'(cd DIR && hashdeep [^'\n]*)'"_s).match(QString::fromUtf8(help.out));
        QVERIFY2(documented.hasMatch(), help.out);

        QDir().mkpath(QFileInfo(list).path());
        const auto removeList = qScopeGuard([&] { QFile::remove(list); });
        const Run exported = cli({u"export"_s, m_catalogue, list, u"--format"_s, u"hashdeep"_s, u"--folder"_s,
                                  u"tree\\disk\\"_s, u"--relative-to"_s, disk});
        QCOMPARE(exported.status, 0);
        QCOMPARE(exported.err.contains("hashdeep's audit counts it as a new file"), !passes);

        QString command = documented.captured(1);
        command.replace(u"DIR"_s, u"\"$1\""_s).replace(u"LIST"_s, u"\"$2\""_s);
        const Run audit = run(u"sh"_s, {u"-c"_s, command, u"sh"_s, disk, list});
        QVERIFY2((audit.status == 0) == passes, audit.out + audit.err);
        QCOMPARE(audit.err.contains("Audit passed") || audit.out.contains("Audit passed"), passes);
    }

    // A name with a line break cannot be written in a hashdeep list: it is counted, not lost.
    void hashdeepCountsTheNamesItCannotHold()
    {
        const Run exported = cli({u"export"_s, m_catalogue, m_dir.filePath(u"all.hashdeep"_s), u"--format"_s, u"hashdeep"_s});
        QCOMPARE(exported.status, 1);
        QCOMPARE(QString::fromUtf8(exported.out),
                 u"exported: 7 records to %1, paths relative to %2, 1 left out: hashdeep cannot hold a line break in a name\n"_s
                     .arg(m_dir.filePath(u"all.hashdeep"_s), m_root));
    }

    // What md5sum and hashdeep write of the tree imports to the records that add made of it.
    void peerListsImportAsAddMadeThem_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("namesAsArguments");
        QTest::addColumn<QString>("compared");
        QTest::addColumn<int>("files");
        QTest::newRow("md5sum") << u"md5sum"_s << QStringList() << true << QString() << 8;
        QTest::newRow("md5sum --tag") << u"md5sum"_s << QStringList{u"--tag"_s} << true << QString() << 8;
        QTest::newRow("md5sum -b") << u"md5sum"_s << QStringList{u"-b"_s} << true << QString() << 8;
        QTest::newRow("hashdeep") << u"hashdeep"_s << QStringList{u"-c"_s, u"md5"_s, u"-l"_s, u"-r"_s, u"disk"_s} << false
                                  << u"tree\\disk\\"_s << 6;
    }

    void peerListsImportAsAddMadeThem()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(bool, namesAsArguments);
        QFETCH(QString, compared);
        QFETCH(int, files);
        if (!available(tool))
            QSKIP("the tool is not installed");
        const Run listed = run(tool, arguments + (namesAsArguments ? filesBelow(m_root) : QStringList()), m_root);
        QVERIFY2(listed.status == 0, listed.err.constData());
        // Written after the tool has run, so that it does not list itself.
        const QString list = m_root + u"/made.list"_s;
        write(list, listed.out);
        const auto removeList = qScopeGuard([&] { QFile::remove(list); });

        const QString imported = m_dir.filePath(u"imported.dat"_s);
        QFile::remove(imported);
        const Run import = cli({u"import"_s, imported, list});
        QVERIFY2(import.status == 0, import.err.constData());
        QCOMPARE(QString::fromUtf8(import.out), u"imported: %1 records, %1 present, 0 missing, 0 already there\n"_s.arg(files));
        QCOMPARE(describe(imported, compared), describe(m_catalogue, compared));
    }

    // Every field comes back whole: commas, quotes, line breaks, Chinese, an empty date.
    void csvReadsBackInPython()
    {
        if (!available(u"python3"_s))
            QSKIP("python3 is not installed");
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(catalogue.addFolder(nullptr, u"盘, \"一\""_s), u"sub"_s);
        auto record = std::make_unique<FileDat>();
        record->name = u"a,\"b\".txt"_s;
        record->size = 5'000'000'000;
        record->fileDate = toDayCount(QDateTime(QDate(2005, 3, 15), QTime(14, 7, 2)));
        record->realPath = u"/media/盘/"_s;
        record->md5 = u"0123456789abcdef0123456789abcdef"_s;
        record->comment = u"line one\r\nline two, \"quoted\"\n备注"_s;
        record->state = StateDone;
        catalogue.appendRecord(folder, std::move(record));
        auto unknown = std::make_unique<FileDat>();
        unknown->name = u"gone"_s;
        unknown->size = -1;
        unknown->fileDate = -1;
        unknown->state = StateMissing;
        catalogue.appendRecord(folder, std::move(unknown));
        const QString catalogueFile = m_dir.filePath(u"csv.dat"_s);
        CatalogueTotals totals;
        saveCatalogueFile(catalogue, catalogueFile, totals);

        const QString csv = m_dir.filePath(u"export.csv"_s);
        QCOMPARE(cli({u"export"_s, catalogueFile, csv, u"--format"_s, u"csv"_s}).status, 0);
        const Run python = run(u"python3"_s, {u"-c"_s, u"import csv, json, sys\n"
                                                         u"with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                                         u"    json.dump(list(csv.reader(f, strict=True)), sys.stdout)"_s,
                                              csv});
        QVERIFY2(python.status == 0, python.err.constData());
        const QJsonArray rows = QJsonDocument::fromJson(python.out).array();
        const auto row = [](const QStringList &fields) { return QJsonArray::fromStringList(fields); };
        QCOMPARE(rows, (QJsonArray{
                           row({u"folder"_s, u"name"_s, u"size"_s, u"date"_s, u"md5"_s, u"state"_s, u"comment"_s, u"real file"_s}),
                           row({u"盘, \"一\"\\sub\\"_s, u"a,\"b\".txt"_s, u"5000000000"_s, u"2005-03-15T14:07:02"_s,
                                u"0123456789abcdef0123456789abcdef"_s, u"0"_s, u"line one\r\nline two, \"quoted\"\n备注"_s,
                                u"/media/盘/a,\"b\".txt"_s}),
                           // The catalogue file keeps no states: a record without a digest is pending.
                           row({u"盘, \"一\"\\sub\\"_s, u"gone"_s, u"-1"_s, QString(), QString(), u"3"_s, QString(), QString()}),
                       }));
    }

    // The lists on the media: one in each topmost folder of the records' real files.
    void mediaListsPassMd5sum()
    {
        if (!available(u"md5sum"_s))
            QSKIP("md5sum is not installed");
        const Run written = cli({u"export-media"_s, m_catalogue, u"--name"_s, u"CHECK.md5"_s});
        QCOMPARE(written.status, 0);
        const auto removeLists = qScopeGuard([&] {
            QFile::remove(m_root + u"/disk/CHECK.md5"_s);
            QFile::remove(m_root + u"/lines/CHECK.md5"_s);
        });
        QCOMPARE(QString::fromUtf8(written.out), u"%1/disk/CHECK.md5\t6\n%1/lines/CHECK.md5\t2\n"_s.arg(m_root));
        for (const QString &folder : {u"disk"_s, u"lines"_s}) {
            const Run check = run(u"md5sum"_s, {u"-c"_s, u"--strict"_s, u"CHECK.md5"_s}, m_root + u'/' + folder);
            QVERIFY2(check.status == 0, check.out + check.err);
        }
    }
};

QTEST_GUILESS_MAIN(TestListPeers)
#include "tst_listpeers.moc"
