/*
 * Tests duplicate detection: grouping records by digest text into sets keyed by its hash,
 * gathering candidates from a folder or the whole catalogue, choosing members to remove under each
 * keep rule, and counting members, disk files and wasted space. Records builds records numbered by
 * position from a list of codes, so results compare as lists of indices. pairwiseReference is a
 * quadratic grouping that the fast one must match exactly, including the order of sets and their
 * keys.
 */
#include "catalogue/catalogue.h"
#include "catalogue/duplicates.h"
#include "catalogue/support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Sets = QList<QList<int>>;

// Two texts of the same key: the last two characters weigh 16 * c1 + c2 in the hash alike.
const QString Plain = u"900150983cd24fb0d6963f7d28e17f72"_s;
const QString KeyTwinA = u"900150983cd24fb0d6963f7d28e17f36"_s;
const QString KeyTwinB = u"900150983cd24fb0d6963f7d28e17f0f"_s;

// Records with the given codes, numbered by their place.
struct Records
{
    // Owns the records; pointers lists the same records in order, as the functions under test take
    // them.
    std::vector<std::unique_ptr<FileDat>> owned;
    std::vector<FileDat *> pointers;

    explicit Records(const QStringList &codes)
    {
        for (const QString &code : codes) {
            owned.push_back(std::make_unique<FileDat>());
            // Each record is named by its index, so numbers() can map set members back to
            // positions.
            owned.back()->name = QString::number(owned.size() - 1);
            owned.back()->md5 = code;
            pointers.push_back(owned.back().get());
        }
    }
    // Turns each set into its members' indices, keeping the order of the sets and of their
    // members.
    Sets numbers(const std::vector<DuplicateSet> &sets) const
    {
        Sets result;
        for (const DuplicateSet &set : sets) {
            QList<int> members;
            for (const FileDat *record : set.records)
                members << record->name.toInt();
            result << members;
        }
        return result;
    }
};

// The pairwise comparison, grouping each equal pair as the duplicates window does: into the
// set of the same key and text, else a new set of the pair's first record.
std::vector<DuplicateSet> pairwiseReference(const std::vector<FileDat *> &records)
{
    // Keys are computed once per record. A pair counts only when both the key and the full text
    // match, so equal keys alone never join records.
    std::vector<quint32> keys;
    for (const FileDat *record : records)
        keys.push_back(hashText(record->md5.view()));
    std::vector<DuplicateSet> sets;
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (keys[i] != keys[j] || records[i]->md5.view() != records[j]->md5.view())
                continue;
            // A pair joins the set whose key and first member's text match it, or else starts a
            // new set with the earlier record first. Because i runs in order, sets come in the
            // order of their first members.
            auto set = std::find_if(sets.begin(), sets.end(), [&](const DuplicateSet &each) {
                return each.key == keys[i] && each.records.front()->md5.view() == records[i]->md5.view();
            });
            if (set == sets.end()) {
                sets.push_back({keys[i], {records[i], records[j]}});
            } else if (std::find(set->records.begin(), set->records.end(), records[j]) == set->records.end()) {
                set->records.push_back(records[j]);
            }
        }
    }
    return sets;
}

bool writeFile(const QString &path)
{
    QFile file(path);
    // True only when the file opened and all ten bytes were written.
    return file.open(QIODevice::WriteOnly) && file.write("0123456789") == 10;
}

FileDat *append(Catalogue &catalogue, Folder *folder, const QString &name, const QString &code)
{
    auto record = std::make_unique<FileDat>();
    record->name = name;
    record->md5 = code;
    // The catalogue takes ownership of the record, and the returned pointer is what tests put into
    // expected lists.
    return catalogue.appendRecord(folder, std::move(record));
}

} // namespace

class TestDuplicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyTwinsShareTheirKey()
    {
        // The cases below rely on it.
        QCOMPARE(hashText(KeyTwinA), hashText(KeyTwinB));
    }

    void sets_data()
    {
        const QString a = u"0cc175b9c0f1b6a831c399e269772661"_s;
        const QString b = u"92eb5ffee6ae2fec3ad71c777531578f"_s;
        const QString c = u"4a8a08f09d37b73795649038408b5f33"_s;
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<Sets>("expected");
        QTest::newRow("no candidates") << QStringList{} << Sets{};
        QTest::newRow("all different") << QStringList{a, b, c} << Sets{};
        QTest::newRow("one pair") << QStringList{a, b, a} << Sets{{0, 2}};
        QTest::newRow("three equal make one set") << QStringList{a, a, a} << Sets{{0, 1, 2}};
        // Sets are ordered by their first members, so b's pair (0,4) comes before a's (2,3).
        QTest::newRow("sets in the order of their first members")
            << QStringList{b, c, a, a, b} << Sets{{0, 4}, {2, 3}};
        QTest::newRow("interleaved") << QStringList{a, b, a, c, b, a, c} << Sets{{0, 2, 5}, {1, 4}, {3, 6}};
        // Comparison is case sensitive: the lower-case a stays alone while the two upper-case
        // copies pair.
        QTest::newRow("case counts") << QStringList{a, a.toUpper(), a.toUpper()} << Sets{{1, 2}};
        // An equal key is not enough; the texts must match too.
        QTest::newRow("same key, other text") << QStringList{KeyTwinA, KeyTwinB, Plain} << Sets{};
        // Two sets may share a key when their texts differ: 0 pairs with 3, and 1 with 2.
        QTest::newRow("same key, sets apart")
            << QStringList{KeyTwinA, KeyTwinB, KeyTwinB, KeyTwinA} << Sets{{0, 3}, {1, 2}};
        // The text need not look like a digest; any equal strings group.
        QTest::newRow("texts that are not digests") << QStringList{u"x"_s, u"xx"_s, u"x"_s} << Sets{{0, 2}};
    }
    void sets()
    {
        QFETCH(QStringList, codes);
        QFETCH(Sets, expected);
        const Records records(codes);
        const std::vector<DuplicateSet> sets = findDuplicateSets(records.pointers);
        QCOMPARE(records.numbers(sets), expected);
        for (const DuplicateSet &set : sets)
            QCOMPARE(set.key, hashText(set.records.front()->md5.view()));
    }

    void sameAsThePairwiseComparison()
    {
        // 2,000 records drawn from a small pool of codes, with key twins and case variants.
        std::mt19937 random(17);
        QStringList pool;
        for (int i = 0; i < 150; ++i) {
            QString base(30, Qt::Uninitialized);
            for (QChar &c : base)
                c = QLatin1Char("0123456789abcdef"[random() & 15]);
            pool << base + u"36"_s << base + u"0f"_s;
            if (i % 10 == 0)
                pool << (base + u"36"_s).toUpper();
        }
        QStringList codes;
        for (int i = 0; i < 2000; ++i)
            codes << pool[qsizetype(random() % pool.size())];
        const Records records(codes);

        const std::vector<DuplicateSet> expected = pairwiseReference(records.pointers);
        const std::vector<DuplicateSet> sets = findDuplicateSets(records.pointers);
        // More than 100 sets make the comparison cover many groups.
        QVERIFY(expected.size() > 100);
        QCOMPARE(records.numbers(sets), records.numbers(expected));
        for (size_t i = 0; i < sets.size(); ++i)
            QCOMPARE(sets[i].key, expected[i].key);
    }

    void progressOfTheGrouping()
    {
        // 10,000 equal records, which make one large set.
        const Records records(QStringList(10000, Plain));
        qint64 total = -1;
        QList<qint64> steps;
        // Only the first two callbacks are given: one receives the total, the other each step.
        findDuplicateSets(records.pointers, {[&](qint64 value) { total = value; },
                                             [&](qint64 step) { steps << step; }, {}, {}});
        QCOMPARE(total, 10000);
        QVERIFY(!steps.isEmpty());
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        // Steps are reported while the work runs, so none reaches the total.
        QVERIFY(steps.last() < total);
    }

    void gatherAFolder()
    {
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"A"_s);
        FileDat *first = append(catalogue, folder, u"a"_s, Plain);
        // A record with an empty digest is no candidate, and gathering a single folder does not
        // reach its subfolders.
        append(catalogue, folder, u"pending"_s, {});
        FileDat *last = append(catalogue, folder, u"b"_s, KeyTwinA);
        append(catalogue, catalogue.addFolder(folder, u"Below"_s), u"c"_s, Plain);

        std::vector<FileDat *> candidates;
        gatherDuplicateCandidates(*folder, candidates);
        // Candidates keep the folder's record order.
        QCOMPARE(candidates, (std::vector<FileDat *>{first, last}));
    }

    void gatherTheCatalogueInPreOrder()
    {
        Catalogue catalogue;
        std::vector<FileDat *> expected;
        std::vector<Folder *> roots;
        for (int root = 0; root < 3; ++root) {
            Folder *top = catalogue.addFolder(nullptr, u"R%1"_s.arg(root));
            roots.push_back(top);
            Folder *child = catalogue.addFolder(top, u"C"_s);
            Folder *grandchild = catalogue.addFolder(child, u"G"_s);
            Folder *sibling = catalogue.addFolder(top, u"D"_s);
            for (Folder *folder : {top, child, grandchild, sibling}) {
                expected.push_back(append(catalogue, folder, u"x"_s, Plain));
                // Each folder gets one candidate and one record without a digest, which gathering
                // skips.
                append(catalogue, folder, u"pending"_s, {});
            }
        }
        // A record added to the first root later still comes before its subfolders' records.
        FileDat *late = append(catalogue, roots.front(), u"late"_s, Plain);
        // late is appended to R0 after its subfolders' records, yet it comes right after R0's
        // first record: a folder's own records come before those of its children.
        expected.insert(expected.begin() + 1, late);

        std::vector<FileDat *> candidates;
        qint64 total = -1;
        QList<qint64> steps;
        gatherDuplicateCandidates(catalogue, candidates,
                                  {[&](qint64 value) { total = value; }, [&](qint64 step) { steps << step; }, {}, {}});
        QCOMPARE(candidates, expected);
        // The total counts folders, three roots of four folders each, not the 13 candidates; steps
        // come at every fifth folder.
        QCOMPARE(total, 12);
        QCOMPARE(steps, (QList<qint64>{0, 5, 10}));
    }

    // One set of members given as "name size date-in-days path-length [k]": k marks a member in
    // the kept folder; a path length of 0 means no real file.
    void keepRules_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<KeepRule>("rule");
        QTest::addColumn<QStringList>("removed");
        // Three identical members: under every rule the first is kept.
        const QStringList tie{u"a 10 100 9"_s, u"b 10 100 9"_s, u"c 10 100 9"_s};
        for (const KeepRule rule : {KeepRule::First, KeepRule::Newest, KeepRule::Oldest, KeepRule::ShortestPath})
            QTest::addRow("a tie keeps the first (%d)", int(rule)) << tie << rule << QStringList{u"b"_s, u"c"_s};
        // First keeps a. Under Newest, b and d tie at 300 and the earlier b stays. Oldest keeps c
        // at 50, and ShortestPath keeps b with 9.
        const QStringList dated{u"a 10 100 20"_s, u"b 10 300 9"_s, u"c 10 50 12"_s, u"d 10 300 30"_s};
        QTest::newRow("first") << dated << KeepRule::First << QStringList{u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("newest, tie at the top") << dated << KeepRule::Newest << QStringList{u"a"_s, u"c"_s, u"d"_s};
        QTest::newRow("oldest") << dated << KeepRule::Oldest << QStringList{u"a"_s, u"b"_s, u"d"_s};
        QTest::newRow("shortest path") << dated << KeepRule::ShortestPath << QStringList{u"a"_s, u"c"_s, u"d"_s};
        // A record without a real file is no copy: neither kept nor removed.
        const QStringList fileless{u"a 10 900 0"_s, u"b 10 100 9"_s, u"c 10 200 9"_s};
        // a has no real file, so it is ignored though it is the newest; c at 200 is kept and only
        // b is removed.
        QTest::newRow("newest among the copies") << fileless << KeepRule::Newest << QStringList{u"b"_s};
        QTest::newRow("nothing but fileless") << QStringList{u"a 10 1 0"_s, u"b 10 2 0"_s} << KeepRule::First
                                              << QStringList{};
        // b and d both land in below, a subfolder of kept, and still count as members of the kept
        // folder.
        const QStringList inside{u"a 10 100 9"_s, u"b 10 100 9 k"_s, u"c 10 100 9"_s, u"d 10 100 9 k"_s};
        QTest::newRow("every member of the kept folder stays")
            << inside << KeepRule::InFolder << QStringList{u"a"_s, u"c"_s};
        // A set without a copy in the kept folder is left alone: no rule is guessed for it.
        QTest::newRow("none in the kept folder: the set is left alone")
            << tie << KeepRule::InFolder << QStringList{};
        // b sits in the kept folder but has no real file, so the set has no copy there and is left
        // alone.
        QTest::newRow("a fileless record in the kept folder is no copy there")
            << QStringList{u"a 10 100 9"_s, u"b 10 100 0 k"_s, u"c 10 100 9"_s} << KeepRule::InFolder << QStringList{};
    }
    void keepRules()
    {
        QFETCH(QStringList, members);
        QFETCH(KeepRule, rule);
        QFETCH(QStringList, removed);
        Catalogue catalogue;
        Folder *outside = catalogue.addFolder(nullptr, u"outside"_s);
        Folder *kept = catalogue.addFolder(nullptr, u"kept"_s);
        Folder *below = catalogue.addFolder(kept, u"below"_s);
        DuplicateSet set;
        for (const QString &member : members) {
            const QStringList fields = member.split(u' ');
            const bool inside = fields.size() > 4;
            // Members marked k alternate between kept and its subfolder by the set's size so far;
            // an odd count places the member in below.
            FileDat *record = append(catalogue, inside ? (set.records.size() % 2 ? below : kept) : outside, fields[0], Plain);
            record->size = fields[1].toLongLong();
            record->fileDate = fields[2].toDouble();
            const int pathLength = fields[3].toInt();
            // filePath is realPath and name: a folder of the length left after "/" and the name.
            record->realPath = pathLength == 0 ? QString() : u"/"_s + QString(pathLength - 2 - record->name.size(), u'x');
            if (pathLength)
                QCOMPARE(record->filePath().size(), pathLength);
            set.records.push_back(record);
        }
        QStringList names;
        for (const FileDat *record : membersToRemove(set, rule, kept))
            names << record->name;
        QCOMPARE(names, removed);
        if (rule == KeepRule::InFolder)
            QCOMPARE(hasCopyInFolder(set, kept), !removed.isEmpty());
    }

    void wastedSpace_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<qint64>("memberSize");
        QTest::addColumn<qint64>("wasted");
        QTest::newRow("a pair") << QList<qint64>{700, 700} << qint64(700) << qint64(700);
        QTest::newRow("four copies") << QList<qint64>{5, 5, 5, 5} << qint64(5) << qint64(15);
        QTest::newRow("empty files waste nothing") << QList<qint64>{0, 0, 0} << qint64(0) << qint64(0);
        // A stale record may tell another size: the largest counts as the copy kept.
        QTest::newRow("stale sizes") << QList<qint64>{9, 4, -1} << qint64(9) << qint64(4);
        // Across the rows, wasted equals the sizes beside one largest, with the negative size
        // adding nothing: 9, 4 and -1 give 4, and the three sizes here give 10,000,000,000, beyond
        // 32 bits.
        QTest::newRow("beyond 32 bits") << QList<qint64>{5'000'000'000, 5'000'000'000, 5'000'000'000}
                                        << qint64(5'000'000'000) << qint64(10'000'000'000);
    }
    void wastedSpace()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(qint64, memberSize);
        QFETCH(qint64, wasted);
        Records records(QStringList(sizes.size(), Plain));
        for (qsizetype i = 0; i < sizes.size(); ++i)
            records.pointers[size_t(i)]->size = sizes[i];
        const DuplicateFigures figures = duplicateFigures({0, records.pointers});
        QCOMPARE(figures.members, qint64(sizes.size()));
        QCOMPARE(figures.memberSize, memberSize);
        QCOMPARE(figures.wasted, wasted);
    }

    // Members as "name" (a file of its own), "name>target" (a hard link to target's file), "gone"
    // names (no file there) and "-" (no real file); a name given twice is the same path twice.
    // Every member tells a size of 10.
    void oneDiskFileIsOneCopy_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<qint64>("diskFiles");
        QTest::addColumn<qint64>("wasted");
        QTest::addColumn<bool>("oneDiskFile");
        QTest::newRow("two files") << QStringList{u"a"_s, u"b"_s} << qint64(2) << qint64(10) << false;
        // A hard link and its target are one disk file, so the pair wastes nothing.
        QTest::newRow("hard links") << QStringList{u"a"_s, u"la>a"_s} << qint64(1) << qint64(0) << true;
        QTest::newRow("three links") << QStringList{u"la>a"_s, u"a"_s, u"lb>a"_s} << qint64(1) << qint64(0) << true;
        QTest::newRow("one path twice") << QStringList{u"a"_s, u"a"_s} << qint64(1) << qint64(0) << true;
        // The same missing path twice still counts as one file.
        QTest::newRow("a missing path twice") << QStringList{u"gone"_s, u"gone"_s} << qint64(1) << qint64(0) << true;
        QTest::newRow("two missing paths") << QStringList{u"gone1"_s, u"gone2"_s} << qint64(2) << qint64(10) << false;
        // Three members on two files: the link to a adds no waste, while b adds its 10.
        QTest::newRow("two copies, one linked") << QStringList{u"a"_s, u"b"_s, u"la>a"_s} << qint64(2) << qint64(10) << false;
        // Without a real file a record cannot be told from a copy: each counts.
        QTest::newRow("no real files") << QStringList{u"-"_s, u"-"_s} << qint64(2) << qint64(10) << false;
    }
    void oneDiskFileIsOneCopy()
    {
        QFETCH(QStringList, members);
        QFETCH(qint64, diskFiles);
        QFETCH(qint64, wasted);
        QFETCH(bool, oneDiskFile);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        Records records(QStringList(members.size(), Plain));
        for (qsizetype i = 0; i < members.size(); ++i) {
            // "la>a" splits into the link's name and its target.
            const QStringList parts = members[i].split(u'>');
            const QString name = parts.front();
            FileDat &record = *records.pointers[size_t(i)];
            record.size = 10;
            if (name == u"-")
                continue;
            record.name = name;
            record.realPath = folder;
            const QString path = folder + name;
            if (parts.size() > 1) {
                const QString target = folder + parts.back();
                // The target is written when first needed, so a link listed before its target
                // still works and a later plain member does not rewrite it.
                if (!QFile::exists(target))
                    QVERIFY(writeFile(target));
                // ::link makes a hard link, where QFile::link would make a symbolic one.
                QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0);
            } else if (!name.startsWith(u"gone") && !QFile::exists(path)) {
                QVERIFY(writeFile(path));
            }
        }
        const DuplicateFigures figures = duplicateFigures({0, records.pointers});
        QCOMPARE(figures.members, qint64(members.size()));
        QCOMPARE(figures.memberSize, qint64(10));
        QCOMPARE(figures.diskFiles, diskFiles);
        QCOMPARE(figures.wasted, wasted);
        // In these rows, isOneDiskFile holds exactly when all members are a single file on disk.
        QCOMPARE(figures.isOneDiskFile(), oneDiskFile);
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
