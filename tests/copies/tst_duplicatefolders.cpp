// Folders holding the same content: identical, contained, overlapping; nested pairs collapsed;
// catalogue folders and the disk folders of real files; the work bounded on many folders.

#include "catalogue/catalogue.h"
#include "copies/duplicatefolders.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A record as "catalogue folder path|content|size|real path|disk": the content a word whose MD5
// the record gets ("?" for none, empty for no record, only the folders), the last two optional.
void addRecords(Catalogue &catalogue, const QStringList &entries)
{
    // Each entry is one record, or only its folders when it has no content field; every folder on
    // its path is created if missing, so an entry such as "A\\" leaves an empty folder behind.
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(u'|');
        Folder *folder = nullptr;
        // The path is split on backslashes with empty pieces skipped, and each name is looked up
        // under the folder before it, starting from the top level (nullptr). For example, "A\\s\\"
        // gives folder s inside folder A.
        for (const QString &name : fields[0].split(u'\\', Qt::SkipEmptyParts))
            folder = catalogue.findOrAddFolder(folder, name);
        // Stopping here lets an entry with just a path, or an empty content field, create folders
        // that hold no record.
        if (fields.size() < 2 || fields[1].isEmpty())
            continue;
        auto record = std::make_unique<FileDat>();
        record->name = fields[1];
        record->size = fields[2].toLongLong();
        // A record whose content is "?" keeps an empty md5 and its default state, so it has no
        // digest and can match no other file.
        if (fields[1] != u"?") {
            // The digest comes from the content word alone, so "x" in A and "x" in B give the same
            // digest whatever the folders. Whether they then count as the same content also
            // depends on the size; see the row "same digest, other size".
            record->md5 = QString::fromLatin1(QCryptographicHash::hash(fields[1].toUtf8(), QCryptographicHash::Md5).toHex());
            record->state = StateDone;
        }
        // The fourth and fifth fields are optional. Without them a record has no real path, and
        // its disk is left at its default.
        if (fields.size() > 3)
            record->realPath = fields[3];
        if (fields.size() > 4)
            record->disk = Disk::Number(fields[4].toUInt());
        catalogue.appendRecord(folder, std::move(record));
    }
}

// The three kinds are written as the tests expect them. An overlap prints its share as a
// percentage, for example "share 60%".
QString kindText(const FolderMatch &match)
{
    switch (match.kind) {
    case FolderMatch::Kind::Identical: return u"identical"_s;
    case FolderMatch::Kind::Contained: return u"contained"_s;
    case FolderMatch::Kind::Overlapping: break;
    }
    return u"share %1%"_s.arg(match.sharePercent());
}

// Each match becomes one tab-separated line, "kind, first, second", in the order of found.matches.
// The comparisons below therefore check both the pairs and their order.
template <typename PathOf>
QStringList linesOf(const DuplicateFolders &found, PathOf pathOf)
{
    QStringList lines;
    for (const FolderMatch &match : found.matches)
        lines << kindText(match) + u'\t' + pathOf(match.first) + u'\t' + pathOf(match.second);
    return lines;
}

// catalogueContentTree fills folders so that the tree's folder index f maps to folders[f]. That
// mapping turns each matched index back into a catalogue path.
QStringList catalogueMatches(const Catalogue &catalogue, const DuplicateFolderOptions &options)
{
    std::vector<Folder *> folders;
    const ContentTree tree = catalogueContentTree(catalogue, folders);
    return linesOf(findDuplicateFolders(tree, options), [&](qint32 f) { return Catalogue::folderPath(folders[size_t(f)]); });
}

// Folders here are the disk folders of the records' real paths. The disk number is appended after
// "@" unless it is Disk::None, so the same path on disks 1 and 2 prints as "/@1" and "/@2".
QStringList realPathMatches(const Catalogue &catalogue, const DuplicateFolderOptions &options)
{
    std::vector<RealPathFolder> folders;
    const ContentTree tree = realPathContentTree(catalogue, folders);
    return linesOf(findDuplicateFolders(tree, options), [&](qint32 f) {
        const RealPathFolder &folder = folders[size_t(f)];
        return folder.disk == Disk::None ? folder.path : folder.path + u'@' + QString::number(folder.disk);
    });
}

// A tree of folders with fan-out children each, depth levels below the root; every folder holds
// the given files of its own, numbered from next.
struct GeneratedTree
{
    ContentTree tree;
    qint64 next = 1;

    // The low half of the digest is the bitwise complement of the high half. Equal content values
    // therefore give equal 128-bit digests, and different values give different ones.
    void addFile(qint32 folder, quint64 content, qint64 size)
    {
        ContentRecord record;
        record.digestHigh = content;
        record.digestLow = ~content;
        record.size = size;
        record.folder = folder;
        record.hasDigest = true;
        tree.records.push_back(record);
    }
    // A folder's index is its position in parents, so indexes run 0, 1, 2, … in the order folders
    // are added; a parent of -1 makes a top-level folder.
    qint32 addFolder(qint32 parent)
    {
        tree.parents.push_back(parent);
        return qint32(tree.parents.size() - 1);
    }
};

} // namespace

class TestDuplicateFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogueFolders_data();
    void catalogueFolders();
    void realPathFolders_data();
    void realPathFolders();
    void matchFigures();
    void manyFoldersCountWorkNotPairs();
    void commonContentStillCountsInShares();
};

// Each row gives the records, the ignoreEmpty and minShare options, and the expected match lines
// in order.
void TestDuplicateFolders::catalogueFolders_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<int>("minShare");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("identical whatever the names and order")
        << QStringList{u"A\\|x|10"_s, u"A\\|y|20"_s, u"B\\|y|20"_s, u"B\\|x|10"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\"_s};
    QTest::newRow("identical whatever the subfolders")
        << QStringList{u"A\\|x|10"_s, u"A\\sub\\|y|20"_s, u"B\\|x|10"_s, u"B\\|y|20"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\"_s};
    // Content matches only when both the digest and the size agree: x with 10 bytes and x with 11
    // bytes pair nothing.
    QTest::newRow("same digest, other size")
        << QStringList{u"A\\|x|10"_s, u"B\\|x|11"_s} << true << 80 << QStringList{};
    QTest::newRow("contained")
        << QStringList{u"A\\|x|10"_s, u"A\\|y|20"_s, u"B\\|x|10"_s, u"B\\|y|20"_s, u"B\\|z|30"_s} << true << 80
        << QStringList{u"contained\tA\\\tB\\"_s};
    // A holds x twice and B holds it once, so B is the contained side and is listed first.
    QTest::newRow("the second copy counts")
        << QStringList{u"A\\|x|10"_s, u"A\\|x|10"_s, u"B\\|x|10"_s} << true << 80
        << QStringList{u"contained\tB\\\tA\\"_s};
    QTest::newRow("nested identical pairs collapsed")
        << QStringList{u"A\\s\\|x|10"_s, u"A\\s\\|y|20"_s, u"A\\t\\|z|30"_s,
                       u"B\\s\\|x|10"_s, u"B\\s\\|y|20"_s, u"B\\t\\|z|30"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\"_s};
    QTest::newRow("pairs inside a containment collapsed")
        << QStringList{u"A\\s\\|x|10"_s, u"A\\|y|20"_s, u"B\\s\\|x|10"_s, u"B\\|y|20"_s, u"B\\|z|30"_s} << true << 80
        << QStringList{u"contained\tA\\\tB\\"_s};
    // A's content lies in B\C\D, B\C and B; only the smallest of them, B\C\D, is reported.
    QTest::newRow("the smallest folder that contains it")
        << QStringList{u"A\\|x|10"_s, u"B\\C\\D\\|x|10"_s, u"B\\C\\D\\|y|20"_s, u"B\\C\\|z|30"_s, u"B\\|w|40"_s}
        << true << 80 << QStringList{u"contained\tA\\\tB\\C\\D\\"_s};
    QTest::newRow("a containment that an identical pair implies")
        << QStringList{u"A\\|x|10"_s, u"A\\|y|20"_s, u"B\\C\\|x|10"_s, u"B\\C\\|y|20"_s, u"B\\|z|30"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\C\\"_s};
    QTest::newRow("inside pairs of one side stay")
        << QStringList{u"A\\s\\|x|10"_s, u"A\\t\\|x|10"_s, u"B\\s\\|x|10"_s, u"B\\t\\|x|10"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\"_s, u"identical\tA\\s\\\tA\\t\\"_s};
    // The first folder is paired with each of the others; B and C are not listed as a pair of
    // their own.
    QTest::newRow("three alike: the first with each other")
        << QStringList{u"A\\|x|10"_s, u"B\\|x|10"_s, u"C\\|x|10"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\"_s, u"identical\tA\\\tC\\"_s};
    QTest::newRow("a folder with one subfolder is not its copy")
        << QStringList{u"X\\Y\\|x|10"_s, u"Z\\|x|10"_s} << true << 80
        << QStringList{u"identical\tX\\\tZ\\"_s};
    QTest::newRow("a folder and its own subfolder never pair")
        << QStringList{u"A\\|x|10"_s, u"A\\B\\|x|10"_s} << true << 80 << QStringList{};
    // P and Q share 1000 bytes against 10 for S and T, so the P/Q pair comes first even though S
    // and T come first among the records.
    QTest::newRow("largest first")
        << QStringList{u"S\\|s|10"_s, u"T\\|s|10"_s, u"P\\|p|1000"_s, u"Q\\|p|1000"_s} << true << 80
        << QStringList{u"identical\tP\\\tQ\\"_s, u"identical\tS\\\tT\\"_s};
    // Both folders hold 100 bytes and share x, 60 of them, which gives 60%, above the minimum of
    // 50.
    QTest::newRow("overlapping by a share")
        << QStringList{u"A\\|x|60"_s, u"A\\|y|40"_s, u"B\\|x|60"_s, u"B\\|z|40"_s} << true << 50
        << QStringList{u"share 60%\tA\\\tB\\"_s};
    // B grows to 200 bytes, so the share is 60 of 200, or 30%, below 50. The percentage is taken
    // against the larger folder.
    QTest::newRow("share of the larger folder")
        << QStringList{u"A\\|x|60"_s, u"A\\|y|40"_s, u"B\\|x|60"_s, u"B\\|z|140"_s} << true << 50
        << QStringList{};
    QTest::newRow("share below the minimum")
        << QStringList{u"A\\|x|60"_s, u"A\\|y|40"_s, u"B\\|x|60"_s, u"B\\|z|40"_s} << true << 80
        << QStringList{};
    QTest::newRow("what lies inside an overlap is listed")
        << QStringList{u"A\\s\\|x|60"_s, u"A\\|y|40"_s, u"B\\s\\|x|60"_s, u"B\\|z|40"_s} << true << 50
        << QStringList{u"identical\tA\\s\\\tB\\s\\"_s, u"share 60%\tA\\\tB\\"_s};
    QTest::newRow("a file without digest matches nothing")
        << QStringList{u"A\\|x|10"_s, u"A\\|?|10"_s, u"B\\|x|10"_s, u"B\\|?|10"_s} << true << 80
        << QStringList{};
    // The file without a digest still counts in A's size, so B, holding only x, is contained in A
    // rather than identical to it.
    QTest::newRow("known content inside a folder with an unknown file")
        << QStringList{u"A\\|x|10"_s, u"A\\|?|10"_s, u"B\\|x|10"_s} << true << 80
        << QStringList{u"contained\tB\\\tA\\"_s};
    QTest::newRow("empty files ignored")
        << QStringList{u"A\\|x|10"_s, u"A\\|e|0"_s, u"B\\|x|10"_s} << true << 80
        << QStringList{u"identical\tA\\\tB\\"_s};
    // With empty files kept, the 0-byte e is one more file in A, which turns the identical pair of
    // the row above into a containment.
    QTest::newRow("empty files kept")
        << QStringList{u"A\\|x|10"_s, u"A\\|e|0"_s, u"B\\|x|10"_s} << false << 80
        << QStringList{u"contained\tB\\\tA\\"_s};
    QTest::newRow("empty folders ignored")
        << QStringList{u"A\\"_s, u"B\\"_s, u"C\\|e|0"_s, u"D\\|e|0"_s} << true << 80 << QStringList{};
    QTest::newRow("empty folders kept")
        << QStringList{u"A\\"_s, u"B\\"_s, u"C\\|e|0"_s, u"D\\|e|0"_s} << false << 80
        << QStringList{u"identical\tC\\\tD\\"_s, u"identical\tA\\\tB\\"_s};
}

// The options are built as an aggregate of {ignoreEmpty, minShare}, so their order here follows
// the order of the fields of DuplicateFolderOptions.
void TestDuplicateFolders::catalogueFolders()
{
    QFETCH(QStringList, records);
    QFETCH(bool, ignoreEmpty);
    QFETCH(int, minShare);
    QFETCH(QStringList, expected);
    Catalogue catalogue;
    addRecords(catalogue, records);
    QCOMPARE(catalogueMatches(catalogue, {ignoreEmpty, minShare}), expected);
}

void TestDuplicateFolders::realPathFolders_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("expected");

    // The catalogue's folders play no part: records of one catalogue folder.
    QTest::newRow("identical disk folders")
        << QStringList{u"C\\|x|10|/d1/photos/"_s, u"C\\|y|20|/d1/photos/2004/"_s,
                       u"C\\|y|20|/d2/backup/photos/2004"_s, u"C\\|x|10|/d2/backup/photos"_s}
        << QStringList{u"identical\t/d1/\t/d2/"_s};
    // /d1/a/ holds x and /d2/b/ holds x and y; the match is reported at the top folders /d1/ and
    // /d2/, which hold the same content.
    QTest::newRow("contained disk folder")
        << QStringList{u"C\\|x|10|/d1/a/"_s, u"C\\|x|10|/d2/b/"_s, u"C\\|y|20|/d2/b/"_s}
        << QStringList{u"contained\t/d1/\t/d2/"_s};
    QTest::newRow("one path on two disks is two folders")
        << QStringList{u"C\\|x|10|/media/usb/photos/|1"_s, u"C\\|x|10|/media/usb/photos/|2"_s}
        << QStringList{u"identical\t/@1\t/@2"_s};
    // C\\|x|10 and D\\|x|10 have no real path, so only /d1/a/ is a folder, and a single folder
    // gives no pair.
    QTest::newRow("records without a real path are in no folder")
        << QStringList{u"C\\|x|10|/d1/a/"_s, u"C\\|x|10"_s, u"D\\|x|10"_s} << QStringList{};
    QTest::newRow("backslash paths")
        << QStringList{u"C\\|x|10|D:\\photos\\"_s, u"C\\|x|10|E:\\copy\\photos\\"_s}
        << QStringList{u"identical\tD:\\\tE:\\"_s};
}

void TestDuplicateFolders::realPathFolders()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, expected);
    Catalogue catalogue;
    addRecords(catalogue, records);
    // Default options throughout, so these rows rely on the default minimum share and the default
    // handling of empty files.
    QCOMPARE(realPathMatches(catalogue, {}), expected);
}

// A holds 2 files and 300 bytes and B holds 3 files and 1000 bytes; all 300 of A's bytes are
// shared, and 300 of 1000 gives the 30%.
void TestDuplicateFolders::matchFigures()
{
    Catalogue catalogue;
    addRecords(catalogue, {u"A\\|x|100"_s, u"A\\|y|200"_s, u"B\\|x|100"_s, u"B\\|y|200"_s, u"B\\|z|700"_s});
    std::vector<Folder *> folders;
    const DuplicateFolders found = findDuplicateFolders(catalogueContentTree(catalogue, folders), {});
    QCOMPARE(found.matches.size(), size_t(1));
    const FolderMatch &match = found.matches.front();
    QCOMPARE(folders[size_t(match.first)]->name(), u"A"_s);
    QCOMPARE(match.firstFiles, 2);
    QCOMPARE(match.firstBytes, 300);
    QCOMPARE(match.secondFiles, 3);
    QCOMPARE(match.secondBytes, 1000);
    QCOMPARE(match.sharedFiles, 2);
    QCOMPARE(match.sharedBytes, 300);
    QCOMPARE(match.sharePercent(), 30);
}

// Two trees of 10,000 folders each, the second the first with one more file in each of its
// leaves, and a file in every folder alike: one containment, the whole trees; every pair inside
// is collapsed. The work counted stays a small multiple of the records, where pairing folders
// would take about 10^8 visits.
void TestDuplicateFolders::manyFoldersCountWorkNotPairs()
{
    GeneratedTree generated;
    constexpr int FanOut = 10;
    constexpr int Depth = 4; // 1 + 10 + 100 + 1000 + 10000 folders per tree
    quint64 nextContent = 1000;
    const quint64 common = 7;
    std::vector<qint32> roots;
    std::vector<std::vector<qint32>> levels; // folders of both trees, leaves last
    for (int copy = 0; copy < 2; ++copy) {
        // Each copy starts from its own root with no parent. The loop below then builds one level
        // at a time, so after Depth rounds level holds that tree's 10,000 leaves.
        std::vector<qint32> level{generated.addFolder(-1)};
        roots.push_back(level.front());
        for (int depth = 0; depth < Depth; ++depth) {
            std::vector<qint32> below;
            for (qint32 folder : level) {
                for (int c = 0; c < FanOut; ++c)
                    below.push_back(generated.addFolder(folder));
            }
            level = std::move(below);
        }
        levels.push_back(level);
    }
    // Two trees of 11,111 folders each give 22,222 folders.
    qint64 folders = qint64(generated.tree.parents.size());
    QVERIFY(folders > 20000);
    // Every folder of both trees gets the same 50-byte content, so the common content lies in all
    // 22,222 folders.
    for (qint32 f = 0; f < qint32(folders); ++f)
        generated.addFile(f, common, 50);
    // Leaf i of each tree gets the same 1000-byte file. Leaf i of the second tree also gets a
    // 10-byte file of its own, so the second tree contains the first and is never identical to it.
    // Content numbers start at 1000, so they never equal the common 7.
    for (size_t leaf = 0; leaf < levels[0].size(); ++leaf) {
        const quint64 content = nextContent++;
        generated.addFile(levels[0][leaf], content, 1000);
        generated.addFile(levels[1][leaf], content, 1000);
        generated.addFile(levels[1][leaf], nextContent++, 10);
    }

    const DuplicateFolders found = findDuplicateFolders(generated.tree, {});
    QCOMPARE(found.matches.size(), size_t(1));
    const FolderMatch &match = found.matches.front();
    QCOMPARE(int(match.kind), int(FolderMatch::Kind::Contained));
    QCOMPARE(match.first, roots[0]);
    QCOMPARE(match.second, roots[1]);
    QCOMPARE(match.sharedFiles, match.firstFiles);
    // There are 22,222 + 3 × 10,000 = 52,222 records, so the bound allows about 2.09 million pair
    // visits.
    QVERIFY2(found.pairVisits <= 40 * qint64(generated.tree.records.size()),
             qPrintable(u"%1 pair visits for %2 records"_s.arg(found.pairVisits).arg(generated.tree.records.size())));
}

// A content in more folders than are paired by it still counts in the share of folders that
// other content pairs: without it the two would share 10 of 110 bytes, not all 110.
void TestDuplicateFolders::commonContentStillCountsInShares()
{
    GeneratedTree generated;
    // a and b are top-level folders; a holds 10 + 100 = 110 bytes and b holds 10 + 5 + 100 = 115.
    const qint32 a = generated.addFolder(-1);
    const qint32 b = generated.addFolder(-1);
    generated.addFile(a, 1, 10);
    generated.addFile(b, 1, 10);
    generated.addFile(b, 2, 5);
    // Content 3 ends up in 302 folders. Each of the 300 other folders also gets its own 1-byte
    // file (contents 100 to 399), so no two of them are alike and none takes in a or b.
    for (int i = 0; i < 300; ++i) {
        const qint32 other = generated.addFolder(-1);
        generated.addFile(other, 3, 100);
        generated.addFile(other, quint64(100 + i), 1);
    }
    // These records are added after the 300 other folders, so the shared content of a and b does
    // not sit next to their other records.
    generated.addFile(a, 3, 100);
    generated.addFile(b, 3, 100);

    const DuplicateFolders found = findDuplicateFolders(generated.tree, {});
    QCOMPARE(found.matches.size(), size_t(1));
    QCOMPARE(int(found.matches.front().kind), int(FolderMatch::Kind::Contained));
    QCOMPARE(found.matches.front().first, a);
    // All 110 bytes of a count as shared, including the 100 bytes of content 3 that many other
    // folders hold too.
    QCOMPARE(found.matches.front().sharedBytes, 110);
}

QTEST_GUILESS_MAIN(TestDuplicateFolders)
#include "tst_duplicatefolders.moc"
