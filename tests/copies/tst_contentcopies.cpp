/*
 * Tests the per-disk and per-folder counting of where each content is kept, content keys, the cost
 * of retiring a disk, stopping on request and reading the catalogue in slices. A Fixture builds a
 * catalogue from short lines, turns it into CopiesInput and counts it with ContentCopies. Each
 * check then reads the counted rows, spreads or retire costs and compares them as text or numbers.
 * A content is a digest at one size. A record on no disk never counts as another copy for a disk,
 * while a disk the shelf lacks still does.
 */
#include "catalogue/catalogue.h"
#include "catalogue/folder.h"
#include "copies/contentcopies.h"
#include "copies/diskrisk.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A catalogue written as lines "FOLDER NAME CONTENT SIZE DISK": FOLDER a catalogue path with /
// between names, CONTENT a word whose MD5 digest the record holds ("-" for none), DISK a number
// (0 for none). The shelf holds the disks D1, D2 and D3, numbered 1 to 3; other numbers are
// disks the shelf does not know.
class Fixture
{
public:
    explicit Fixture(const QStringList &lines)
    {
        // Added in this order, the three disks take the numbers 1, 2 and 3 that the lines use.
        for (const char *name : {"D1", "D2", "D3"}) {
            Disk disk;
            disk.name = QLatin1StringView(name);
            catalogue.addDisk(disk);
        }
        for (const QString &line : lines) {
            const QStringList fields = line.split(u' ');
            Q_ASSERT(fields.size() == 5);
            Folder *folder = nullptr;
            // Folders are found or created name by name, so lines sharing a path share folders.
            for (const QString &name : fields[0].split(u'/'))
                folder = catalogue.findOrAddFolder(folder, name);
            auto record = std::make_unique<FileDat>();
            record->name = fields[1];
            if (fields[2] != u"-")
                record->md5 = QString::fromLatin1(QCryptographicHash::hash(fields[2].toUtf8(), QCryptographicHash::Md5).toHex());
            record->state = fields[2] != u"-" ? StateDone : StatePending;
            record->size = fields[3].toLongLong();
            record->disk = Disk::Number(fields[4].toUInt());
            catalogue.appendRecord(folder, std::move(record));
        }
        // The input is read from the catalogue before counting, and both are kept for tests that
        // need them.
        input = copiesInput(catalogue);
        copies = ContentCopies::count(input);
    }

    Catalogue catalogue;
    CopiesInput input;
    ContentCopies copies;
};

QString diskText(Disk::Number disk)
{
    if (disk == Disk::None)
        return u"none"_s;
    // Shelf disks print as D1 to D3, others as their number after #.
    return disk <= 3 ? u"D%1"_s.arg(disk) : u"#%1"_s.arg(disk);
}

// files bytes | only here: files bytes | safe elsewhere: files bytes | duplicated within: bytes |
// unknown: files bytes
QString figuresText(const CopyFigures &f)
{
    return u"%1 %2 | %3 %4 | %5 %6 | %7 | %8 %9"_s.arg(f.files)
        .arg(f.bytes)
        .arg(f.onlyHereFiles)
        .arg(f.onlyHereBytes)
        .arg(f.safeFiles)
        .arg(f.safeBytes)
        .arg(f.withinBytes)
        .arg(f.unknownFiles)
        .arg(f.unknownBytes);
}

QStringList names(const std::vector<FileDat *> &records)
{
    QStringList result;
    for (const FileDat *record : records)
        result << record->name;
    return result;
}

} // namespace

class TestContentCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void perDisk_data();
    void perDisk();
    void spreadOfContent_data();
    void spreadOfContent();
    void retire_data();
    void retire();
    void perFolder();
    void contentKey_data();
    void contentKey();
    void stopsWhenTold();
    void readsInSlices_data();
    void readsInSlices();
};

void TestContentCopies::perDisk_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("rows");
    const QString empty = u"0 0 | 0 0 | 0 0 | 0 | 0 0"_s;

    // Rows read files bytes | only here | safe elsewhere | duplicated within | unknown, as in
    // figuresText. Shelf disks come first, and rows for no disk or a disk off the shelf appear
    // only when they hold records.
    QTest::newRow("on one disk") << QStringList{u"R a A 10 1"_s}
                                 << QStringList{u"D1 1 10 | 1 10 | 0 0 | 0 | 0 0"_s, u"D2 "_s + empty, u"D3 "_s + empty};
    QTest::newRow("on two disks") << QStringList{u"R a A 10 1"_s, u"R b A 10 2"_s}
                                  << QStringList{u"D1 1 10 | 0 0 | 1 10 | 0 | 0 0"_s, u"D2 1 10 | 0 0 | 1 10 | 0 | 0 0"_s,
                                                 u"D3 "_s + empty};
    // Two copies of A on D1: both files are only here, but only-here bytes count the content once,
    // 10, and the second copy's 10 go to duplicated within, so 10 + 10 = 20.
    QTest::newRow("twice on one disk") << QStringList{u"R a A 10 1"_s, u"R b A 10 1"_s}
                                       << QStringList{u"D1 2 20 | 2 10 | 0 0 | 10 | 0 0"_s, u"D2 "_s + empty, u"D3 "_s + empty};
    // With A also on D2, both D1 copies are safe: safe bytes 10 once, within 10.
    QTest::newRow("twice on one, once on another")
        << QStringList{u"R a A 10 1"_s, u"R b A 10 2"_s, u"R c A 10 1"_s}
        << QStringList{u"D1 2 20 | 0 0 | 2 10 | 10 | 0 0"_s, u"D2 1 10 | 0 0 | 1 10 | 0 | 0 0"_s, u"D3 "_s + empty};
    QTest::newRow("without digest, never safe")
        << QStringList{u"R a - 7 1"_s, u"R b - 7 2"_s, u"R c A 5 1"_s, u"R d A 5 2"_s}
        << QStringList{u"D1 2 12 | 0 0 | 1 5 | 0 | 1 7"_s, u"D2 2 12 | 0 0 | 1 5 | 0 | 1 7"_s, u"D3 "_s + empty};
    // A copy on no disk does not make D1's copy safe, yet the no-disk record is safe because D1
    // holds it.
    QTest::newRow("no disk is no other disk")
        << QStringList{u"R a A 10 1"_s, u"R b A 10 0"_s}
        << QStringList{u"D1 1 10 | 1 10 | 0 0 | 0 | 0 0"_s, u"D2 "_s + empty, u"D3 "_s + empty,
                       u"none 1 10 | 0 0 | 1 10 | 0 | 0 0"_s};
    QTest::newRow("no disk beside two disks")
        << QStringList{u"R a A 10 1"_s, u"R b A 10 0"_s, u"R c A 10 2"_s}
        << QStringList{u"D1 1 10 | 0 0 | 1 10 | 0 | 0 0"_s, u"D2 1 10 | 0 0 | 1 10 | 0 | 0 0"_s, u"D3 "_s + empty,
                       u"none 1 10 | 0 0 | 1 10 | 0 | 0 0"_s};
    QTest::newRow("only without a disk")
        << QStringList{u"R a A 10 0"_s, u"R b A 10 0"_s}
        << QStringList{u"D1 "_s + empty, u"D2 "_s + empty, u"D3 "_s + empty, u"none 2 20 | 2 10 | 0 0 | 10 | 0 0"_s};
    QTest::newRow("same digest, other size") << QStringList{u"R a A 10 1"_s, u"R b A 11 2"_s}
                                             << QStringList{u"D1 1 10 | 1 10 | 0 0 | 0 | 0 0"_s,
                                                            u"D2 1 11 | 1 11 | 0 0 | 0 | 0 0"_s, u"D3 "_s + empty};
    // Disk 9 is not on the shelf but still counts as another disk: D1's A is safe, and the #9 row
    // follows the shelf disks.
    QTest::newRow("a disk the shelf lacks") << QStringList{u"R a A 10 9"_s, u"R b A 10 1"_s, u"R c B 4 9"_s}
                                            << QStringList{u"D1 1 10 | 0 0 | 1 10 | 0 | 0 0"_s, u"D2 "_s + empty,
                                                           u"D3 "_s + empty, u"#9 2 14 | 1 4 | 1 10 | 0 | 0 0"_s};
    // A size of -1 counts as one unknown file of 0 bytes.
    QTest::newRow("file not found") << QStringList{u"R a - -1 1"_s}
                                    << QStringList{u"D1 1 0 | 0 0 | 0 0 | 0 | 1 0"_s, u"D2 "_s + empty, u"D3 "_s + empty};
}

void TestContentCopies::perDisk()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, rows);
    const Fixture fixture(records);
    QStringList found;
    for (const ContentCopies::DiskRow &row : fixture.copies.disks())
        found << diskText(row.disk) + u' ' + figuresText(row.figures);
    QCOMPARE(found, rows);
    // Every record is counted once, in one of the parts, and each part's bytes add up.
    for (const ContentCopies::DiskRow &row : fixture.copies.disks()) {
        const CopyFigures &f = row.figures;
        // Duplicated within has no file count: extra copies stay among the only-here or safe
        // files.
        QCOMPARE(f.onlyHereFiles + f.safeFiles + f.unknownFiles, f.files);
        QCOMPARE(f.onlyHereBytes + f.safeBytes + f.withinBytes + f.unknownBytes, f.bytes);
    }
}

void TestContentCopies::spreadOfContent_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("content");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QList<int>>("disks");

    // A is held on disks 2, none, 2 and 1, B twice on disk 3, and g has no digest, so two contents
    // are counted.
    const QStringList records{u"R a A 10 2"_s, u"R b A 10 0"_s, u"R c A 10 2"_s, u"R d A 10 1"_s,
                              u"R e B 3 3"_s,  u"R f B 3 3"_s,  u"R g - 10 1"_s};
    // Here the disks come as 2, 0, 1, the order in which A first appears on each, with each disk
    // once; records counts every copy, 4.
    QTest::newRow("several disks, no disk among them") << records << u"A"_s << 10LL << 4LL << QList<int>{2, 0, 1};
    QTest::newRow("one disk twice") << records << u"B"_s << 3LL << 2LL << QList<int>{3};
    QTest::newRow("no such content") << records << u"C"_s << 10LL << 0LL << QList<int>{};
    // The same digest at size 11 is another content and is not found.
    QTest::newRow("digest held at another size") << records << u"A"_s << 11LL << 0LL << QList<int>{};
}

void TestContentCopies::spreadOfContent()
{
    QFETCH(QStringList, records);
    QFETCH(QString, content);
    QFETCH(qint64, size);
    QFETCH(qint64, count);
    QFETCH(QList<int>, disks);
    const Fixture fixture(records);
    QCOMPARE(fixture.copies.contentCount(), 2);
    FileDat probe;
    probe.md5 = QString::fromLatin1(QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Md5).toHex());
    probe.size = size;
    const ContentSpread spread = fixture.copies.spreadOf(*contentKeyOf(probe));
    QCOMPARE(spread.records, count);
    QList<int> found;
    for (Disk::Number disk : spread.disks)
        found << disk;
    QCOMPARE(found, disks);
    // isOnDisk must agree with the spread for every number up to 3, including 0 for no disk.
    for (int disk = 0; disk <= 3; ++disk)
        QCOMPARE(fixture.copies.isOnDisk(*contentKeyOf(probe), Disk::Number(disk)), disks.contains(disk));
}

void TestContentCopies::retire_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("disk");
    QTest::addColumn<int>("target"); // -1: none
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("unknown");

    // Worked for disk 1: a, f, g and h have no copy on another disk (h's other copy has no disk)
    // and j has no digest. f and g share D, so 40 counts once, giving 10 + 40 + 50 + 60, with j
    // the one unknown file.
    const QStringList mixed{u"R a A 10 1"_s, u"R b B 20 1"_s, u"R c B 20 2"_s, u"R d C 30 1"_s,
                            u"R e C 30 3"_s, u"R f D 40 1"_s, u"R g D 40 1"_s, u"R h E 50 1"_s,
                            u"R i E 50 0"_s, u"R j - 60 1"_s, u"R k - 70 2"_s};
    QTest::newRow("what would be lost") << mixed << 1 << -1 << QStringList{u"a"_s, u"f"_s, u"g"_s, u"h"_s, u"j"_s}
                                        << qint64(10 + 40 + 50 + 60) << 1LL;
    // Disk 3's only record e has C also on disk 1, so nothing is lost.
    QTest::newRow("nothing lost") << mixed << 3 << -1 << QStringList{} << 0LL << 0LL;
    QTest::newRow("only without digest") << mixed << 2 << -1 << QStringList{u"k"_s} << 70LL << 1LL;
    // Retiring the no-disk group lists nothing here: its record i has E on disk 1.
    QTest::newRow("no disk group") << mixed << 0 << -1 << QStringList{} << 0LL << 0LL;
    // With target 2 a content must be on disk 2 to be spared: d's C is on disks 1 and 3 only, so
    // it joins the list, while b's B is on 2 and stays off.
    QTest::newRow("to copy to a target") << mixed << 1 << 2
                                         << QStringList{u"a"_s, u"d"_s, u"f"_s, u"g"_s, u"h"_s, u"j"_s}
                                         << qint64(10 + 30 + 40 + 50 + 60) << 1LL;
    QTest::newRow("target holds it all") << QStringList{u"R a A 10 1"_s, u"R b A 10 1"_s, u"R c A 10 2"_s, u"R d B 5 2"_s}
                                         << 1 << 2 << QStringList{} << 0LL << 0LL;
    // A copy on disk 3 does not help when the target is 2.
    QTest::newRow("target lacks a copy elsewhere") << QStringList{u"R a A 10 1"_s, u"R b A 10 3"_s} << 1 << 2
                                                   << QStringList{u"a"_s} << 10LL << 0LL;
    QTest::newRow("no disk as target is no disk") << QStringList{u"R a A 10 1"_s, u"R b A 10 0"_s} << 1 << 2
                                                  << QStringList{u"a"_s} << 10LL << 0LL;
}

void TestContentCopies::retire()
{
    QFETCH(QStringList, records);
    QFETCH(int, disk);
    QFETCH(int, target);
    QFETCH(QStringList, listed);
    QFETCH(qint64, bytes);
    QFETCH(qint64, unknown);
    const Fixture fixture(records);
    const RetireCost cost = target < 0 ? retireCost(fixture.copies, Disk::Number(disk))
                                       : retireCost(fixture.copies, fixture.input, Disk::Number(disk), Disk::Number(target));
    QCOMPARE(names(cost.records), listed);
    QCOMPARE(cost.bytes, bytes);
    QCOMPARE(cost.unknownFiles, unknown);
    // A retirement is free exactly when nothing is listed.
    QCOMPARE(cost.isFree(), listed.isEmpty());
}

// A folder's figures are those of its records and of every folder below it.
void TestContentCopies::perFolder()
{
    // Worked for R\x\: b, c, d and g are 4 files of 23 bytes. c and d (B only on D1) and g (C
    // beside a no-disk copy) are only here, 5 + 3 = 8; b is safe, 10; d's repeat of c's content
    // adds 5 within.
    const Fixture fixture({u"R a A 10 1"_s, u"R/x b A 10 2"_s, u"R/x/y c B 5 1"_s, u"R/x/y d B 5 1"_s,
                           u"R/z e - 7 1"_s, u"S f C 3 0"_s, u"R/x g C 3 2"_s});
    QStringList found;
    for (const ContentCopies::FolderRow &row : fixture.copies.folders())
        found << Catalogue::folderPath(row.folder) + u' ' + figuresText(row.figures);
    // Rows come in pre-order with paths ending in a backslash; f in S is safe because g holds C on
    // disk 2.
    const QStringList expected{
        u"R\\ 6 40 | 3 8 | 2 20 | 5 | 1 7"_s, u"R\\x\\ 4 23 | 3 8 | 1 10 | 5 | 0 0"_s,
        u"R\\x\\y\\ 2 10 | 2 5 | 0 0 | 5 | 0 0"_s, u"R\\z\\ 1 7 | 0 0 | 0 0 | 0 | 1 7"_s,
        u"S\\ 1 3 | 0 0 | 1 3 | 0 | 0 0"_s};
    QCOMPARE(found, expected);
}

void TestContentCopies::contentKey_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("known");
    // A key needs exactly 32 hex digits in either case; short or non-hex text gives none.
    QTest::newRow("digest") << u"900150983cd24fb0d6963f7d28e17f72"_s << true;
    QTest::newRow("upper case") << u"900150983CD24FB0D6963F7D28E17F72"_s << true;
    QTest::newRow("none") << QString() << false;
    QTest::newRow("short") << u"900150983cd24fb0d6963f7d28e17f7"_s << false;
    QTest::newRow("not hex") << u"900150983cd24fb0d6963f7d28e17fzz"_s << false;
}

// A digest in capitals is the same content; a text that is no digest tells nothing.
void TestContentCopies::contentKey()
{
    QFETCH(QString, md5);
    QFETCH(bool, known);
    FileDat record;
    record.md5 = md5;
    record.size = 3;
    const std::optional<ContentKey> key = contentKeyOf(record);
    QCOMPARE(key.has_value(), known);
    if (!known)
        return;
    FileDat lower;
    lower.md5 = md5.toLower();
    lower.size = 3;
    QCOMPARE(*key, *contentKeyOf(lower));
    // The key holds the 16 bytes the hex digits spell, the first pair giving the first byte.
    QCOMPARE(key->digest[0], quint8(0x90));
    QCOMPARE(key->digest[15], quint8(0x72));
}

void TestContentCopies::stopsWhenTold()
{
    QStringList lines;
    // Each record has its own content, so counting has enough work to report at least two steps.
    for (int i = 0; i < 40000; ++i)
        lines << u"R f%1 C%1 1 1"_s.arg(i);
    Fixture fixture(lines);
    qint64 steps = 0;
    ProgressReport progress;
    // The second step throws WorkStopped; count must let it through and make no further step call.
    progress.step = [&](qint64) {
        if (++steps == 2)
            throw WorkStopped();
    };
    QVERIFY_THROWS_EXCEPTION(WorkStopped, ContentCopies::count(fixture.input, progress));
    QCOMPARE(steps, 2);
}

void TestContentCopies::readsInSlices_data()
{
    QTest::addColumn<int>("slice");
    QTest::addColumn<int>("reads"); // how many reads it takes
    // slice is the least number of records a read takes before it stops at the end of a folder.
    for (const auto &[slice, reads] : {std::pair{1, 6}, {2, 4}, {3, 3}, {100, 1}})
        QTest::addRow("%d records a slice", slice) << slice << reads;
}

// Read in slices, the input is the same as read at once: every folder once, in the tree's
// pre-order, with its parent and its records; a slice ends at the end of a folder.
void TestContentCopies::readsInSlices()
{
    QFETCH(int, slice);
    QFETCH(int, reads);
    // Folders hold R 2, R\x 1, R\x\y 2, R\z 1, S 1 and the added S\empty 0 records. With slice 2
    // the reads stop after R (2), after R\x\y (3) and after S (2), and a fourth takes S\empty and
    // returns true.
    Fixture fixture({u"R a A 10 1"_s, u"R b B 10 1"_s, u"R/x c A 10 2"_s, u"R/x/y d - 5 0"_s, u"R/x/y e C 5 1"_s,
                     u"R/z f A 10 3"_s, u"S g B 10 2"_s});
    Catalogue &catalogue = fixture.catalogue;
    catalogue.addFolder(catalogue.findRootFolder(u"S"_s), u"empty"_s);
    CopiesInputReader reader(catalogue);
    int done = 0;
    qsizetype read = 0;
    // read returns true once the tree is done; each earlier read must advance the record count.
    while (!reader.read(slice)) {
        QVERIFY(reader.recordsRead() > read);
        read = reader.recordsRead();
        ++done;
    }
    // The finishing read is not counted in done, hence the added one.
    QCOMPARE(done + 1, reads);
    const CopiesInput sliced = reader.take();
    const CopiesInput whole = copiesInput(catalogue);
    QCOMPARE(sliced.shelf, whole.shelf);
    // Six folders, the empty one included.
    QCOMPARE(sliced.folders.size(), size_t(6));
    QCOMPARE(sliced.folders.size(), whole.folders.size());
    for (size_t i = 0; i < whole.folders.size(); ++i) {
        QCOMPARE(sliced.folders[i].folder, whole.folders[i].folder);
        QCOMPARE(sliced.folders[i].parent, whole.folders[i].parent);
        QCOMPARE(sliced.folders[i].first, whole.folders[i].first);
        QCOMPARE(sliced.folders[i].count, whole.folders[i].count);
    }
    QCOMPARE(sliced.records.size(), whole.records.size());
    for (size_t i = 0; i < whole.records.size(); ++i) {
        QCOMPARE(sliced.records[i].record, whole.records[i].record);
        QCOMPARE(sliced.records[i].key, whole.records[i].key);
        QCOMPARE(sliced.records[i].known, whole.records[i].known);
    }
    QStringList parents;
    for (const CopiesInput::FolderRange &range : whole.folders)
        parents << Catalogue::folderPath(range.folder) + u' '
                       + (range.parent < 0 ? u"-"_s : Catalogue::folderPath(whole.folders[size_t(range.parent)].folder));
    QCOMPARE(parents, (QStringList{u"R\\ -"_s, u"R\\x\\ R\\"_s, u"R\\x\\y\\ R\\x\\"_s, u"R\\z\\ R\\"_s,
                                   u"S\\ -"_s, u"S\\empty\\ S\\"_s}));
}

QTEST_GUILESS_MAIN(TestContentCopies)
#include "tst_contentcopies.moc"
