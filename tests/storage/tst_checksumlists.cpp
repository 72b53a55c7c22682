// Checksum lists in the core: reading each format and its bad lines, writing each format, the
// import's folders and records, the lists for the media. The peers themselves (md5sum, hashdeep,
// Python's csv) check the files in tests/cli/tst_listpeers.

#include "catalogue/catalogue.h"
#include "catalogue/errors.h"
#include "catalogue/support.h"
#include "storage/cataloguefile.h"
#include "storage/checksumlists.h"
#include "storage/utf8csv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Three distinct digests of 32 lower-case hexadecimal digits, so each passes the length and digit
// checks. The expectations compare them with entry.md5.toString(), so an upper-case digest in a
// list must come back in this lower-case form.
const QString codeA = u"0123456789abcdef0123456789abcdef"_s;
const QString codeB = u"fedcba9876543210fedcba9876543210"_s;
const QString codeC = u"00112233445566778899aabbccddeeff"_s;

QByteArray readFile(const QString &path)
{
    // On failure it returns "(unreadable)" rather than an empty array, so a missing file cannot
    // pass a comparison that expects an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first, so fixtures can name nested paths such as photos/MD5SUMS.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Truncate matters because several tests write the same path more than once, and a shorter
    // second content must not keep the tail of the first.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
}

FileDat *addRecord(Catalogue &catalogue, Folder *folder, const QString &name, const QString &md5,
                   const QString &realPath, qint64 size = 3)
{
    // The date is fixed for every record. The size defaults to 3 bytes, so tests pass a size only
    // where it must differ.
    auto record = std::make_unique<FileDat>();
    record->name = name;
    record->size = size;
    record->fileDate = toDayCount(QDateTime(QDate(2005, 3, 15), QTime(14, 7)));
    record->realPath = realPath;
    record->md5 = md5;
    // A record without a digest is pending. Export and the media plan both count such records
    // under withoutDigest and leave them out of the lists.
    record->state = md5.isEmpty() ? StatePending : StateDone;
    // The unique_ptr is moved into the catalogue, which then holds the record. The pointer
    // returned only lets the caller look at it.
    return catalogue.appendRecord(folder, std::move(record));
}

// Entries as "line:path|md5|size".
QStringList describe(const std::vector<ChecksumListEntry> &entries)
{
    QStringList lines;
    for (const ChecksumListEntry &entry : entries)
        lines << u"%1:%2|%3|%4"_s.arg(entry.line).arg(entry.path, entry.md5.toString()).arg(entry.size);
    return lines;
}

QStringList describe(const QList<ChecksumListProblem> &problems)
{
    QStringList lines;
    for (const ChecksumListProblem &problem : problems)
        lines << u"%1: %2"_s.arg(problem.line).arg(problem.reason);
    return lines;
}

// Folders by path, records by folder path and name with size, digest, state and real file.
QStringList describe(const Catalogue &catalogue)
{
    QStringList lines;
    catalogue.forEachFolder([&](Folder *folder) {
        const QString path = Catalogue::folderPath(folder);
        lines << path;
        for (const auto &record : folder->records()) {
            // The folder path already ends in a backslash (as in "Target\"), so the record name is
            // joined without a separator. filePath() is the real path followed by the name, as in
            // "/old/" plus "old.txt".
            lines << u"%1%2 %3 %4 %5 %6"_s.arg(path, record->name)
                         .arg(record->size)
                         .arg(record->md5.toString())
                         .arg(record->state)
                         .arg(record->filePath());
        }
    });
    return lines;
}

// Counts what the observers hear of.
struct Listener : CatalogueObserver
{
    int folders = 0;
    int records = 0;
    // Both ranges are inclusive: a single insertion with first equal to last counts 1.
    void foldersAboutToBeInserted(Folder *, int first, int last) override { folders += last - first + 1; }
    void recordsAdded(Folder *, int first, int last) override { records += last - first + 1; }
};

} // namespace

// One temporary folder serves every test function and data row. Files such as "list" and "bad" are
// rewritten for each row rather than made anew.
class TestChecksumLists : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeList(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, content);
        return path;
    }

private Q_SLOTS:
    void readsEachFormat_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("entries");

        const QByteArray a = codeA.toLatin1();
        const QByteArray b = codeB.toLatin1();
        // The CR of CR LF must not end up in the name "a b.txt". The "*" binary mark is dropped
        // rather than kept in "bin/x", and the upper-case digest reads back as codeA.
        QTest::newRow("md5sum: text and binary marks, CR LF, upper case")
            << QByteArray(a.toUpper() + "  a b.txt\r\n" + b + " *bin/x\n") << int(ChecksumFormat::Md5sum)
            << QStringList{u"1:a b.txt|%1|-1"_s.arg(codeA), u"2:bin/x|%1|-1"_s.arg(codeB)};
        // Only a line that starts with a backslash is unescaped: \\, \n and \r become a backslash,
        // a line feed and a carriage return. The second line has no leading backslash, so its
        // backslash stays in "plain\name".
        QTest::newRow("md5sum: escaped names")
            << QByteArray("\\" + a + "  back\\\\slash\\nline\\rreturn\n" + b + "  plain\\name\n")
            << int(ChecksumFormat::Md5sum)
            << QStringList{u"1:back\\slash\nline\rreturn|%1|-1"_s.arg(codeA), u"2:plain\\name|%1|-1"_s.arg(codeB)};
        QTest::newRow("md5sum: byte-order mark, comments and blank lines")
            << QByteArray("\xEF\xBB\xBF# made by hand\n\n   \n" + a + "  名字.txt") << int(ChecksumFormat::Md5sum)
            << QStringList{u"4:名字.txt|%1|-1"_s.arg(codeA)};
        // The name runs to the last ") = ", so a name that holds ") = " itself, such as "a) = b",
        // survives. The second line shows the escaped BSD form with its leading backslash.
        QTest::newRow("BSD: the name ends at the last \") = \"")
            << QByteArray("MD5 (a) = b) = " + a + "\n\\MD5 (c\\\\d) = " + b + "\n") << int(ChecksumFormat::Bsd)
            << QStringList{u"1:a) = b|%1|-1"_s.arg(codeA), u"2:c\\d|%1|-1"_s.arg(codeB)};
        QTest::newRow("hashdeep: commas stay in the name")
            << QByteArray("%%%% HASHDEEP-1.0\r\n%%%% size,md5,filename\r\n## Invoked from: /x\r\n## $ hashdeep -r .\r\n"
                          "## \r\n12," + a.toUpper() + ",/abs/x,y.txt\r\n0," + b + ",./empty\r\n")
            << int(ChecksumFormat::Hashdeep)
            << QStringList{u"6:/abs/x,y.txt|%1|12"_s.arg(codeA), u"7:./empty|%1|0"_s.arg(codeB)};
        // The header decides which column is which. Here there is no size column, so the size is
        // -1, and the sha1 column is passed over.
        QTest::newRow("hashdeep: other columns")
            << QByteArray("%%%% HASHDEEP-1.0\n%%%% md5,sha1,filename\n" + a + ",0000000000000000000000000000000000000000,f\n")
            << int(ChecksumFormat::Hashdeep) << QStringList{u"3:f|%1|-1"_s.arg(codeA)};
    }

    void readsEachFormat()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QFETCH(QStringList, entries);
        // No format is passed in: the reader finds it from the content, and the test checks that
        // through list.format.
        const ChecksumList list = readChecksumList(writeList(u"list"_s, content));
        // The problems are compared first, so a failing row shows the reader's reasons rather than
        // only a shorter list of entries.
        QCOMPARE(describe(list.problems), QStringList());
        QCOMPARE(int(list.format), format);
        QCOMPARE(describe(list.entries), entries);
    }

    // A list is read in blocks: lines that cross from one block into the next come out whole.
    void readsListsLargerThanABlock()
    {
        QByteArray content;
        // Each line is about 56 bytes, from "folder 96/file 39999" plus the digest, the two blanks
        // and CR LF. That is about 2.2 MB in all.
        constexpr int Lines = 40'000; // over 2 MB
        for (int i = 0; i < Lines; ++i)
            content += codeA.toLatin1() + "  folder " + QByteArray::number(i % 97) + "/file " + QByteArray::number(i) + "\r\n";
        const ChecksumList list = readChecksumList(writeList(u"large"_s, content));
        QCOMPARE(list.problems.size(), 0);
        QCOMPARE(list.entries.size(), size_t(Lines));
        // Each entry's line number and path is checked, so a line cut at a block edge shows up as
        // a wrong path or number. The first one found is reported.
        for (int i = 0; i < Lines; ++i) {
            const ChecksumListEntry &entry = list.entries[size_t(i)];
            if (entry.line != i + 1 || entry.path != u"folder %1/file %2"_s.arg(i % 97).arg(i))
                QFAIL(qPrintable(u"line %1 reads as %2: %3"_s.arg(i + 1).arg(entry.line).arg(entry.path)));
        }
    }

    // Each bad line is told by its number; the good lines around it are kept.
    void reportsBadLines_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QString>("reason");

        const QByteArray a = codeA.toLatin1();
        // Each row is the middle line of three, and its reason text must match exactly.
        QTest::newRow("short digest") << QByteArray("0123456789abcdef  x") << u"the digest has 16 hexadecimal digits, not 32"_s;
        QTest::newRow("digest not hexadecimal") << QByteArray("0123456789abcdeg0123456789abcdef  x")
                                                << u"\"g\" is not a hexadecimal digit"_s;
        QTest::newRow("no separator") << QByteArray(a + "_x")
                                      << u"no separator after the digest: two blanks, or a blank and \"*\", come before the file name"_s;
        QTest::newRow("one blank only") << QByteArray(a + " x")
                                        << u"no separator after the digest: two blanks, or a blank and \"*\", come before the file name"_s;
        QTest::newRow("bad escape") << QByteArray("\\" + a + "  a\\tb")
                                    << u"\"\\t\" is no escape sequence (only \\\\, \\n and \\r are)"_s;
        QTest::newRow("escape cut short") << QByteArray("\\" + a + "  a\\")
                                          << u"a backslash ends the line without an escape sequence"_s;
        QTest::newRow("BSD without \") = \"") << QByteArray("MD5 (x) " + a) << u"no \") = \" between the file name and the digest"_s;
        QTest::newRow("no file name") << QByteArray(a + "  ") << u"no file name"_s;
        QTest::newRow("a folder") << QByteArray(a + "  sub/..") << u"\"sub/..\" names a folder, not a file"_s;
        QTest::newRow("control character") << QByteArray(a + "  a\x01z") << u"the file name holds a control character that a catalogue cannot keep"_s;
        QTest::newRow("not UTF-8") << QByteArray(a + "  a\xff") << u"the line is not valid UTF-8"_s;
        const QString tooLong = u"the line is longer than 65536 bytes: it names no file"_s;
        // The line is 32 + 2 + 65503 = 65537 bytes, one more than the limit. So a line of exactly
        // 65536 bytes would still be allowed.
        QTest::newRow("a line longer than a path can be") << QByteArray(a + "  " + QByteArray(65536 - 33, 'n')) << tooLong;
        // 3 << 20 is 3,145,728 bytes and 17 << 20 is 17,825,792. Both are refused with the same
        // reason as the line just over the limit.
        QTest::newRow("a line longer than a block of the file") << QByteArray(a + "  " + QByteArray(3 << 20, 'n')) << tooLong;
        QTest::newRow("a 17 MiB name") << QByteArray(a + "  " + QByteArray(17 << 20, 'n')) << tooLong;
    }

    // A line of any length is passed over in the memory of a few blocks: it is never held whole.
    void aLongLineIsReadInBoundedMemory()
    {
        constexpr qint64 LineBytes = qint64(256) << 20;
        const QString path = m_dir.filePath(u"long"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(codeB.toLatin1() + "  good\n" + codeA.toLatin1() + "  ") > 0);
            const QByteArray block(1 << 20, 'n');
            for (qint64 written = 0; written < LineBytes; written += block.size())
                QVERIFY(file.write(block) == block.size());
            QVERIFY(file.write("\n" + codeB.toLatin1() + "  last\n") > 0);
        }
        // The guard removes the 256 MiB file even when a later check returns early.
        const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
        // In a child process, whose peak memory starts from what it holds at the fork.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            rusage before{};
            ::getrusage(RUSAGE_SELF, &before);
            const ChecksumList list = readChecksumList(path);
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            // ru_maxrss counts kilobytes here, hence the factor of 1024. The growth must stay
            // under 32 MiB.
            const bool bounded = (after.ru_maxrss - before.ru_maxrss) * 1024 < (32 << 20);
            const bool read = list.entries.size() == 2 && list.problems.size() == 1 && list.problems[0].line == 2;
            ::_exit(bounded && read ? 0 : bounded ? 2 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child killed by a signal, for example for lack of memory, does not exit normally, so
        // this check fails instead of reading a meaningless status.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // 1: too much memory, 2: the lines read wrongly
    }

    void reportsBadLines()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QString, reason);
        const QByteArray good = codeB.toLatin1() + "  good\n";
        // The bad line sits between two good ones. It still takes line number 2, so the good lines
        // keep the numbers 1 and 3.
        const ChecksumList list = readChecksumList(writeList(u"bad"_s, good + bad + '\n' + good));
        QCOMPARE(describe(list.problems), QStringList{u"2: "_s + reason});
        QCOMPARE(describe(list.entries), (QStringList{u"1:good|%1|-1"_s.arg(codeB), u"3:good|%1|-1"_s.arg(codeB)}));
    }

    void hashdeepRowsNeedTheirColumns_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("reason");
        // "12," and a digest give two of the three columns named in the header. In the second row
        // "1x" cannot be read as a size.
        QTest::newRow("a column short") << QByteArray("12," + codeA.toLatin1()) << u"the row holds 2 of its 3 columns"_s;
        QTest::newRow("size no number") << QByteArray("1x," + codeA.toLatin1() + ",f")
                                        << u"the size \"1x\" is no number of bytes"_s;
    }

    void hashdeepRowsNeedTheirColumns()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, reason);
        const ChecksumList list = readChecksumList(writeList(u"hashdeep"_s, "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n" + row + '\n'));
        QCOMPARE(describe(list.problems), QStringList{u"3: "_s + reason});
        QVERIFY(list.entries.empty());
    }

    // Files that are no checksum list are refused whole, the line that shows it named.
    void refusesWhatIsNoList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where");
        const QByteArray row = "12," + codeA.toLatin1() + ",f\n";
        QTest::newRow("hashdeep rows without the header")
            << QByteArray("## Invoked from: /x\n" + row) << u"list:2: hashdeep rows without the \"%%%% HASHDEEP-1.0\" header"_s;
        QTest::newRow("hashdeep columns without the first line")
            << QByteArray("%%%% size,md5,filename\n" + row) << u"list:1: hashdeep rows without the \"%%%% HASHDEEP-1.0\" header"_s;
        QTest::newRow("hashdeep without its columns")
            << QByteArray("%%%% HASHDEEP-1.0\n" + row)
            << u"list:2: a hashdeep row before the line that names the columns (\"%%%% size,md5,filename\")"_s;
        QTest::newRow("hashdeep without md5")
            << QByteArray("%%%% HASHDEEP-1.0\n%%%% size,sha256,filename\n")
            << u"list:2: the hashdeep columns \"size,sha256,filename\" hold no md5 digests of file names"_s;
        QTest::newRow("binary data") << QByteArray("x\ny\0z", 5) << u"list:2: binary data, not a checksum list"_s;
    }

    void refusesWhatIsNoList()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        writeList(u"list"_s, content);
        const QString current = QDir::currentPath();
        // The list is opened by the relative name "list", and the message must show that name as
        // given. The guard restores the previous current folder even when a check returns early.
        QDir::setCurrent(m_dir.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
        try {
            readChecksumList(u"list"_s);
            QFAIL("no error");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), where);
        }
    }

    void exportWritesEachFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qint64>("unwritable");

        const QString a = codeA;
        const QString b = codeB;
        const QString c = codeC;
        // The common folder of the exported real files is /media/disk, so the paths are relative
        // to it. The names holding a line feed or a backslash get a leading backslash and escapes.
        // The folder's own records come before those of its subfolder.
        QTest::newRow("md5sum, relative to the common folder")
            << int(ChecksumFormat::Md5sum) << false << QString()
            << u"%1  a.txt\n\\%3  line\\nbreak\n\\%2  sub/b\\\\c\n"_s.arg(a, b, c) << qint64(0);
        QTest::newRow("md5sum, absolute")
            << int(ChecksumFormat::Md5sum) << true << QString()
            << u"%1  /media/disk/a.txt\n\\%3  /media/disk/line\\nbreak\n\\%2  /media/disk/sub/b\\\\c\n"_s.arg(a, b, c)
            << qint64(0);
        // A base below the common folder reaches the files above it through "../".
        QTest::newRow("md5sum, relative to a folder below")
            << int(ChecksumFormat::Md5sum) << false << u"/media/disk/sub/"_s
            << u"%1  ../a.txt\n\\%3  ../line\\nbreak\n\\%2  b\\\\c\n"_s.arg(a, b, c) << qint64(0);
        QTest::newRow("BSD") << int(ChecksumFormat::Bsd) << false << QString()
                             << u"MD5 (a.txt) = %1\n\\MD5 (line\\nbreak) = %3\n\\MD5 (sub/b\\\\c) = %2\n"_s.arg(a, b, c)
                             << qint64(0);
        // hashdeep cannot hold the line break.
        QTest::newRow("hashdeep") << int(ChecksumFormat::Hashdeep) << false << QString()
                                  << u"%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n## Invoked from: /media/disk\n"
                                     u"## $ test run\n## \n3,%1,./a.txt\n5,%2,./sub/b\\c\n"_s.arg(a, b)
                                  << qint64(1);
    }

    void exportWritesEachFormat()
    {
        QFETCH(int, format);
        QFETCH(bool, absolute);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QFETCH(qint64, unwritable);

        Catalogue catalogue;
        // "Disk" is exported with its subfolder. "Other" lies outside it, so the record named
        // "elsewhere" never appears in the output or in any count.
        Folder *disk = catalogue.addFolder(nullptr, u"Disk"_s);
        addRecord(catalogue, disk, u"a.txt"_s, codeA, u"/media/disk/"_s);
        addRecord(catalogue, disk, u"pending"_s, QString(), u"/media/disk/"_s);
        // The real path uses lower-case "sub" while the catalogue folder is "Sub". The exported
        // "sub/b\c" shows that paths follow the real files, not the catalogue's folder names.
        addRecord(catalogue, catalogue.addFolder(disk, u"Sub"_s), u"b\\c"_s, codeB, u"/media/disk/sub"_s, 5);
        addRecord(catalogue, disk, u"forgotten"_s, codeA, QString());
        addRecord(catalogue, disk, u"line\nbreak"_s, codeC, u"/media/disk/"_s);
        addRecord(catalogue, catalogue.addFolder(nullptr, u"Other"_s), u"elsewhere"_s, codeA, u"/elsewhere/"_s);

        ChecksumExportOptions options;
        options.format = ChecksumFormat(format);
        options.absolutePaths = absolute;
        options.base = base;
        options.invocation = u"test run"_s;
        const QString path = m_dir.filePath(u"export"_s);
        const ChecksumExportResult result = exportChecksumList(catalogue, disk, path, options);
        QCOMPARE(QString::fromUtf8(readFile(path)), expected);
        // "pending" has no digest and "forgotten" has no real path. The three others are written,
        // less those the format cannot hold.
        QCOMPARE(result.withoutDigest, 1);
        QCOMPARE(result.withoutRealFile, 1);
        QCOMPARE(result.withUnwritableName, unwritable);
        QCOMPARE(result.written, 3 - unwritable);
        // For absolute paths no base is reported. Otherwise the given base loses its trailing
        // slash, so "/media/disk/sub/" becomes "/media/disk/sub".
        QCOMPARE(result.base, absolute ? QString() : base.isEmpty() ? u"/media/disk"_s : u"/media/disk/sub"_s);
    }

    // Spreadsheets run a cell that starts with =, +, -, @, a tab or a CR as a formula: the free
    // texts are written behind an apostrophe inside quotes, which they show as text. The numbers
    // written by the program itself stay numbers.
    void utf8CsvShowsFormulasAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");

        // The quotes inside the text are doubled within the quoted field, as CSV requires.
        QTest::newRow("equals") << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
        QTest::newRow("plus") << u"+1+2"_s << u"\"'+1+2\""_s;
        QTest::newRow("minus") << u"-2+3"_s << u"\"'-2+3\""_s;
        QTest::newRow("at") << u"@SUM(A1)"_s << u"\"'@SUM(A1)\""_s;
        QTest::newRow("tab") << u"\t=1"_s << u"\"'\t=1\""_s;
        QTest::newRow("carriage return") << u"\r=1"_s << u"\"'\r=1\""_s;
        // Only the first character counts, so formula signs further on leave the field as it is.
        QTest::newRow("formula sign inside") << u"a=b-c"_s << u"a=b-c"_s;
        QTest::newRow("comma, quoted as before") << u"a,b"_s << u"\"a,b\""_s;
        // A text that already starts with an apostrophe gets no second one and no quotes.
        QTest::newRow("apostrophe first, left as it is") << u"'quoted"_s << u"'quoted"_s;
    }

    void utf8CsvShowsFormulasAsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);

        FileDat record;
        record.name = text;
        record.comment = text;
        record.size = -1;
        record.fileDate = -1;
        record.state = StateMissing;
        // The name, the passed text and the comment all come out as the same escaped field. The
        // size -1 stays a plain -1 despite its leading minus, and the row ends in CR LF.
        QCOMPARE(utf8CsvRow(record, text), u"%1,%1,-1,,,%2,%1,\r\n"_s.arg(field, QString::number(StateMissing)));
    }

    // The list takes its name only once it is complete: a full disk leaves the previous list as
    // it was and nothing else behind.
    void aFailedExportLeavesThePreviousList()
    {
        QTemporaryDir scratch;
        const QString mountPoint = scratch.filePath(u"small"_s);
        QDir().mkpath(mountPoint);
        // 8 KiB is far below the list the test writes. 2000 lines of about 42 bytes each come to
        // roughly 84 KB, so writing runs out of space.
        if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=8k"_s, u"tmpfs"_s, mountPoint}) != 0)
            QSKIP("cannot mount a small file system here (needs root)");
        // This guard is declared after scratch, so it runs first and unmounts before the temporary
        // folder is removed.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {mountPoint}); });
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        for (int i = 0; i < 2000; ++i)
            addRecord(catalogue, folder, u"file %1"_s.arg(i), codeA, u"/media/disk/"_s);
        const QString list = mountPoint + u"/MD5SUMS"_s;
        writeFile(list, "previous\n");

        try {
            exportChecksumList(catalogue, nullptr, list, {});
            QFAIL("no error");
        } catch (const FileError &error) {
            // The message carries the system's text for the failed write. The check looks for that
            // text rather than for the whole message.
            QVERIFY2(error.message().contains(u"No space left on device"_s), qPrintable(error.message()));
        }
        QCOMPARE(readFile(list), QByteArray("previous\n"));
        // Hidden files are listed too, so a leftover half-written file would show up here even if
        // its name began with a dot.
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{u"MD5SUMS"_s});
    }

    // Folders mirror the list's paths below the target, existing ones reused; files on disk
    // become done records with the list's digest, the others missing with the list's size.
    void importMirrorsTheList()
    {
        QTemporaryDir disk;
        // The expected real paths are all built from this canonical form, so a symbolic link in
        // the temporary path cannot make them differ.
        const QString root = QDir(disk.path()).canonicalPath();
        const QString media = root + u"/media"_s;
        writeFile(media + u"/a.txt"_s, "abc");
        writeFile(media + u"/sub/b.txt"_s, "b");
        const QString list = media + u"/list.hashdeep"_s;
        // Traced through the rows: a.txt and sub/b.txt exist and are imported as present.
        // "sub/../sub/gone.txt" is cleaned to sub/gone.txt and is missing. "../up.txt" resolves
        // above media to root/up.txt but is placed directly in Target. The absolute path makes the
        // folders nowhere and x below Target. The second a.txt and the old.txt row find records
        // already there.
        writeFile(list, "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n"
                        "3," + codeA.toLatin1() + ",a.txt\n"
                        "1," + codeB.toLatin1() + ",./sub/b.txt\n"
                        "7," + codeC.toLatin1() + ",sub/../sub/gone.txt\n"
                        "8," + codeC.toLatin1() + ",../up.txt\n"
                        "9," + codeC.toLatin1() + ",/nowhere/x/y.bin\n"
                        "3," + codeB.toLatin1() + ",a.txt\n"
                        "4," + codeB.toLatin1() + ",old.txt\n");

        Catalogue catalogue;
        Folder *target = catalogue.addFolder(nullptr, u"Target"_s);
        // "sub" exists before the import, so the import reuses it. The listener therefore hears of
        // only the 2 new folders, nowhere and x.
        catalogue.addFolder(target, u"sub"_s);
        addRecord(catalogue, target, u"old.txt"_s, codeA, u"/old/"_s);
        Listener listener;
        catalogue.addObserver(&listener);
        const ChecksumImportResult result = importChecksumList(catalogue, target, readChecksumList(list));
        catalogue.removeObserver(&listener);

        // The 5 imported records are a.txt, b.txt, gone.txt, up.txt and y.bin: 2 present and 3
        // missing. The 2 rows already there add nothing.
        QCOMPARE(result.imported, 5);
        QCOMPARE(result.present, 2);
        QCOMPARE(result.missing, 3);
        QCOMPARE(result.alreadyThere, 2);
        QCOMPARE(listener.records, 5);
        QCOMPARE(listener.folders, 2);
        QCOMPARE(describe(catalogue),
                 (QStringList{u"Target\\"_s,
                              u"Target\\old.txt 3 %1 0 /old/old.txt"_s.arg(codeA),
                              u"Target\\a.txt 3 %1 0 %2/a.txt"_s.arg(codeA, media),
                              u"Target\\up.txt 8 %1 2 %2/up.txt"_s.arg(codeC, root),
                              u"Target\\sub\\"_s,
                              u"Target\\sub\\b.txt 1 %1 0 %2/sub/b.txt"_s.arg(codeB, media),
                              u"Target\\sub\\gone.txt 7 %1 2 %2/sub/gone.txt"_s.arg(codeC, media),
                              u"Target\\nowhere\\"_s,
                              u"Target\\nowhere\\x\\"_s,
                              u"Target\\nowhere\\x\\y.bin 9 %1 2 /nowhere/x/y.bin"_s.arg(codeC)}));
        // Index 1 is the imported a.txt, right after old.txt. Its date comes from the file on
        // disk, not from the fixed date addRecord uses. Index 2 is the missing up.txt, and its
        // date of -1 means none is known.
        const FileDat *present = target->records()[1].get();
        QCOMPARE(present->realPath, media + u'/');
        QCOMPARE(present->fileDate, getFileDateOf(media + u"/a.txt"_s));
        QCOMPARE(target->records()[2]->fileDate, -1.0);
    }

    // Without a target, the records go under a root folder named like the list's disk folder,
    // as adding that folder names it; an empty list makes none.
    void importWithoutTargetNamesTheRootAfterTheList()
    {
        const QString list = m_dir.filePath(u"photos/MD5SUMS"_s);
        writeFile(list, "");
        Catalogue catalogue;
        // An empty list makes no folders, not even the root folder.
        importChecksumList(catalogue, nullptr, readChecksumList(list));
        QVERIFY(!catalogue.hasFolders());
        writeFile(list, codeA.toLatin1() + "  2004/x.jpg\n");
        const ChecksumImportResult result = importChecksumList(catalogue, nullptr, readChecksumList(list));
        QCOMPARE(result.missing, 1);
        // The root folder takes its name, "photos", from the folder that holds the list. md5sum
        // gives no size, so the missing record's size is -1.
        QCOMPARE(describe(catalogue), (QStringList{u"photos\\"_s, u"photos\\2004\\"_s,
                                                   u"photos\\2004\\x.jpg -1 %1 2 %2/photos/2004/x.jpg"_s.arg(
                                                       codeA, QDir::cleanPath(m_dir.path()))}));
    }

    // One list per topmost disk folder that holds real files of the records; a list there
    // already is told and is no file for the new list to name.
    void mediaListsGoToTheTopmostFolders()
    {
        const QString root = QDir::cleanPath(m_dir.filePath(u"media"_s));
        writeFile(root + u"/one/MD5SUMS"_s, "old\n");
        QVERIFY(QDir().mkpath(root + u"/two/y"_s));
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"All"_s);
        addRecord(catalogue, folder, u"a"_s, codeA, root + u"/one/"_s);
        // This record names the existing list file itself. It is counted nowhere, so /one has 2
        // records, a and b.
        addRecord(catalogue, folder, u"MD5SUMS"_s, codeC, root + u"/one"_s);
        addRecord(catalogue, folder, u"b"_s, codeB, root + u"/one/deep/er/"_s);
        addRecord(catalogue, folder, u"c"_s, codeC, root + u"/two/x/"_s);
        addRecord(catalogue, folder, u"d"_s, codeA, root + u"/two/y/"_s);
        addRecord(catalogue, folder, u"e"_s, codeB, root + u"/two/y/z/"_s);
        // /two's only direct record has no digest, so /two holds no listed file. Its subfolders x
        // and y are then topmost and get a list each, with "e" in y/z going into y's list as
        // "z/e".
        addRecord(catalogue, folder, u"pending"_s, QString(), root + u"/two/"_s);
        addRecord(catalogue, folder, u"forgotten"_s, codeA, QString());

        const MediaPlan plan = planMediaLists(catalogue, nullptr, u"MD5SUMS"_s);
        QCOMPARE(plan.withoutDigest, 1);
        QCOMPARE(plan.withoutRealFile, 1);
        QStringList lists;
        for (const MediaList &list : plan.lists)
            lists << u"%1 %2 %3 %4"_s.arg(list.folder, list.path).arg(int(list.exists)).arg(list.records);
        QCOMPARE(lists, (QStringList{u"%1/one %1/one/MD5SUMS 1 2"_s.arg(root), u"%1/two/x %1/two/x/MD5SUMS 0 1"_s.arg(root),
                                     u"%1/two/y %1/two/y/MD5SUMS 0 2"_s.arg(root)}));

        // The call returns the number of lines written. It replaces the old content of the
        // existing list, and the paths are relative to the list's folder. The list at index 1 is
        // not written.
        QCOMPARE(writeMediaList(catalogue, nullptr, plan.lists[0]), 2);
        QCOMPARE(readFile(root + u"/one/MD5SUMS"_s), (codeA + u"  a\n"_s + codeB + u"  deep/er/b\n"_s).toUtf8());
        QCOMPARE(writeMediaList(catalogue, nullptr, plan.lists[2]), 2);
        QCOMPARE(readFile(root + u"/two/y/MD5SUMS"_s), (codeA + u"  d\n"_s + codeB + u"  z/e\n"_s).toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestChecksumLists)
#include "tst_checksumlists.moc"
