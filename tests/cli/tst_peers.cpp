// The command-line front end checked against independent tools on a generated tree: md5sum for
// the digests, fdupes for the duplicate sets, iconv for the CSV's encoding, xmllint for the
// catalogue document.

#include "catalogue/support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>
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

Run run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

Run cli(const QStringList &arguments)
{
    return run(QStringLiteral(SUMVANE_CLI_PATH), arguments);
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

// Duplicate sets as sorted lists of paths, the sets sorted: equal values, equal groupings.
QList<QStringList> normalised(QList<QStringList> sets)
{
    for (QStringList &set : sets)
        set.sort();
    std::sort(sets.begin(), sets.end());
    return sets;
}

// Blocks separated by blank lines; in sumvane-cli's, the code line is skipped and each member
// line gives the real path after its tab.
QList<QStringList> parseSets(const QByteArray &output)
{
    QList<QStringList> sets;
    QStringList current;
    for (const QString &line : QString::fromUtf8(output).split(u'\n')) {
        if (line.isEmpty()) {
            if (!current.isEmpty())
                sets << current;
            current.clear();
        } else if (line.contains(u'\t')) {
            current << line.section(u'\t', 1);
        } else if (line.size() != 32) {
            current << line; // fdupes: a path per line
        }
    }
    if (!current.isEmpty())
        sets << current;
    return sets;
}

} // namespace

class TestPeers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    QString m_catalogue;

private Q_SLOTS:
    void initTestCase()
    {
        m_root = m_dir.filePath(u"disk"_s);
        const QByteArray shared = QByteArray(5000, 'a') + "same";
        write(m_root + u"/one two.txt"_s, shared);
        write(m_root + u"/照片/相同 的.txt"_s, shared);
        write(m_root + u"/deep/er/still/copy.bin"_s, shared);
        write(m_root + u"/deep/unique.bin"_s, "unique");
        write(m_root + u"/deep/pair-a"_s, "pair");
        write(m_root + u"/照片/pair b"_s, "pair");
        write(m_root + u"/empty one"_s, {});
        write(m_root + u"/deep/empty two"_s, {});
        write(m_root + u"/deep/er/Ünïcode ☃.txt"_s, "snow");
        m_catalogue = m_dir.filePath(u"catalogue.dat"_s);
        const Run add = cli({u"add"_s, m_catalogue, m_root});
        QCOMPARE(add.status, 0);
    }

    void digestsEqualMd5sum()
    {
        if (!available(u"md5sum"_s))
            QSKIP("md5sum is not installed");
        const QString csv = m_dir.filePath(u"digests.csv"_s);
        QCOMPARE(cli({u"export"_s, m_catalogue, csv}).status, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Run decoded = run(u"iconv"_s, {u"-f"_s, u"GB18030"_s, u"-t"_s, u"UTF-8"_s}, file.readAll());
        QCOMPARE(decoded.status, 0);
        const QStringList lines = QString::fromUtf8(decoded.out).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 9);
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(u';');
            const QString path = fields[6] + fields[2];
            const Run md5sum = run(u"md5sum"_s, {path});
            QCOMPARE(md5sum.status, 0);
            QCOMPARE(fields[0], QString::fromUtf8(md5sum.out.left(32)));
        }
    }

    void duplicateSetsEqualFdupes()
    {
        if (!available(u"fdupes"_s))
            QSKIP("fdupes is not installed");
        const Run ours = cli({u"dups"_s, m_catalogue});
        QCOMPARE(ours.status, 0);
        const Run fdupes = run(u"fdupes"_s, {u"-r"_s, u"-n"_s, m_root});
        QCOMPARE(fdupes.status, 0);
        // fdupes is told to pass over empty files (versions differ in what they do by default);
        // our sets keep them.
        QList<QStringList> ourSets = parseSets(ours.out);
        ourSets.removeIf([](const QStringList &set) { return QFileInfo(set.first()).size() == 0; });
        QCOMPARE(normalised(ourSets), normalised(parseSets(fdupes.out)));
        QCOMPARE(ourSets.size(), 2);
    }

    // Keeping one per set removes, from each of fdupes's groups, every member but one; the
    // figures add up the groups. Empty files are left out by --min-size 1, as fdupes -n does.
    void keepingOnePerSetFollowsFdupes()
    {
        if (!available(u"fdupes"_s))
            QSKIP("fdupes is not installed");
        const QList<QStringList> groups = parseSets(run(u"fdupes"_s, {u"-r"_s, u"-n"_s, m_root}).out);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(normalised(parseSets(cli({u"dups"_s, m_catalogue, u"--min-size"_s, u"1"_s}).out)), normalised(groups));
        for (const char *rule : {"first", "newest", "oldest", "shortest"}) {
            const Run removal = cli({u"dups"_s, m_catalogue, u"--min-size"_s, u"1"_s, u"--keep"_s, QLatin1StringView(rule)});
            QCOMPARE(removal.status, 0);
            QStringList removed;
            for (const QString &line : QString::fromUtf8(removal.out).split(u'\n', Qt::SkipEmptyParts))
                removed << line.section(u'\t', 1);
            for (const QStringList &group : groups) {
                const qsizetype inGroup = std::count_if(removed.begin(), removed.end(),
                                                        [&](const QString &path) { return group.contains(path); });
                QCOMPARE(inGroup, group.size() - 1);
            }
            QCOMPARE(removed.size(), 1 + 2); // the pair's second, two of the three
        }
        qint64 files = 0;
        qint64 wasted = 0;
        for (const QStringList &group : groups) {
            files += group.size();
            wasted += QFileInfo(group.first()).size() * (group.size() - 1);
        }
        const Run summary = cli({u"dups"_s, m_catalogue, u"--min-size"_s, u"1"_s, u"--summary"_s});
        QCOMPARE(summary.status, 0);
        QCOMPARE(QString::fromUtf8(summary.out), u"sets\t2\nfiles\t%1\nwasted\t%2\n"_s.arg(files).arg(wasted));
        // Without the bound the empty files make a set of their own, wasting nothing.
        QCOMPARE(QString::fromUtf8(cli({u"dups"_s, m_catalogue, u"--summary"_s}).out),
                 u"sets\t3\nfiles\t%1\nwasted\t%2\n"_s.arg(files + 2).arg(wasted));
        QCOMPARE(cli({u"dups"_s, m_catalogue, u"--min-size"_s, u"1G"_s}).status, 1);
        QCOMPARE(cli({u"dups"_s, m_catalogue, u"--keep"_s, u"largest"_s}).status, 2);
        QCOMPARE(cli({u"dups"_s, m_catalogue, u"--min-size"_s, u"12X"_s}).status, 2);
        QCOMPARE(cli({u"dups"_s, m_catalogue, u"--summary"_s, u"--keep"_s, u"first"_s}).status, 2);
    }

    // Lines whose characters all exist in GBK decode as GBK; the others (☃ is not in GBK) still
    // decode as GB18030, GBK's superset, with nothing lost.
    void csvDecodesAsGbk()
    {
        const QString csv = m_dir.filePath(u"gbk.csv"_s);
        QCOMPARE(cli({u"export"_s, m_catalogue, csv}).status, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const Run whole = run(u"iconv"_s, {u"-f"_s, u"GB18030"_s, u"-t"_s, u"UTF-8"_s}, bytes);
        QCOMPARE(whole.status, 0);
        QVERIFY(QString::fromUtf8(whole.out).contains(u"Ünïcode ☃.txt"_s));
        int gbkLines = 0;
        for (const QByteArray &line : bytes.split('\n')) {
            const QString text = QString::fromUtf8(run(u"iconv"_s, {u"-f"_s, u"GB18030"_s, u"-t"_s, u"UTF-8"_s}, line).out);
            QStringEncoder gbk("GBK");
            const QByteArray encoded = gbk.encode(text);
            if (encoded.isEmpty() != text.isEmpty() || gbk.hasError())
                continue;
            const Run asGbk = run(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s}, line);
            QVERIFY2(asGbk.status == 0, qPrintable(text));
            QCOMPARE(QString::fromUtf8(asGbk.out), text);
            ++gbkLines;
        }
        QVERIFY(gbkLines >= 9); // the header and every line but the snowman's
    }

    // Code page 936 writes the euro as the single byte 0x80, GB18030 as A2 E3, and each decoder
    // refuses the other's form: a file is wholly in one of them, the first when it has every
    // character, so that one decoder reads it whole.
    void csvIsReadWholeByOneDecoder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QByteArray>("euro");
        QTest::addColumn<QByteArray>("otherEuro");

        QTest::newRow("every character in code page 936")
            << QStringList{u"价格 €5.txt"_s, u"照片.jpg"_s} << u"GBK"_s << QByteArray("\x80") << QByteArray("\xA2\xE3");
        QTest::newRow("a character beyond it")
            << QStringList{u"价格 €5.txt"_s, u"雪人 ☃.txt"_s} << u"GB18030"_s << QByteArray("\xA2\xE3")
            << QByteArray("\x80");
    }

    void csvIsReadWholeByOneDecoder()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, decoder);
        QFETCH(QByteArray, euro);
        QFETCH(QByteArray, otherEuro);

        QTemporaryDir dir;
        for (const QString &name : names)
            write(dir.filePath(u"files/"_s + name), name.toUtf8());
        const QString catalogue = dir.filePath(u"c.dat"_s);
        QCOMPARE(cli({u"add"_s, catalogue, dir.filePath(u"files"_s)}).status, 0);
        const QString csv = dir.filePath(u"c.csv"_s);
        QCOMPARE(cli({u"export"_s, catalogue, csv}).status, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains(" " + euro + "5.txt;"));
        QVERIFY(!bytes.contains(otherEuro));
        const Run decoded = run(u"iconv"_s, {u"-f"_s, decoder, u"-t"_s, u"UTF-8"_s}, bytes);
        QVERIFY2(decoded.status == 0, decoded.err.constData());
        const QString text = QString::fromUtf8(decoded.out);
        QVERIFY(text.startsWith(u"MD5 代码;路径;文件名;"_s));
        for (const QString &name : names)
            QVERIFY2(text.contains(u';' + name + u';'), qPrintable(name));
    }

    void catalogueDocumentPassesXmllint()
    {
        if (!available(u"xmllint"_s))
            QSKIP("xmllint is not installed");
        const QString document = m_dir.filePath(u"catalogue.xml"_s);
        decompressFile(m_catalogue, document);
        const Run lint = run(u"xmllint"_s, {u"--noout"_s, document});
        QCOMPARE(lint.status, 0);
        QCOMPARE(lint.err, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestPeers)
#include "tst_peers.moc"
