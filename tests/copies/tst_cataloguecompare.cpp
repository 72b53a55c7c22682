/*
 * Tests comparing two catalogues, or two folders of one, by content, and merging one catalogue
 * into another. Entries use the helper notation path=content:size with an optional @disk.
 * compareCatalogues sorts records into only-in-A, only-in-B, differing pairs at one place and
 * records without a digest, and counts contents and records found on both sides. planMerge names
 * the new root and counts what the merge will add, and mergeCatalogue takes that plan; the checks
 * also cover disk renumbering and a full shelf.
 */
#include "catalogue/catalogue.h"
#include "copies/cataloguecompare.h"
#include "copies/cataloguemerge.h"
#include "storage/cataloguefile.h"

#include "catalogueentries.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The comparison's lists as "kind place" lines, sorted.
QStringList lines(const CatalogueComparison &result, const Folder *topA, const Folder *topB)
{
    QStringList lines;
    for (const FileDat *record : result.onlyInA)
        lines << u"only-a "_s + comparedPlace(*record, topA);
    for (const FileDat *record : result.onlyInB)
        lines << u"only-b "_s + comparedPlace(*record, topB);
    for (const DifferingPair &pair : result.differing) {
        const QString place = comparedPlace(*pair.a, topA);
        lines << (place == comparedPlace(*pair.b, topB) ? u"differs "_s + place : u"misplaced pair "_s + place);
    }
    for (const FileDat *record : result.unknownInA)
        lines << u"unknown-a "_s + comparedPlace(*record, topA);
    for (const FileDat *record : result.unknownInB)
        lines << u"unknown-b "_s + comparedPlace(*record, topB);
    lines.sort();
    return lines;
}

} // namespace

class TestCatalogueCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b"); // none: the two sides are folders of a
        QTest::addColumn<QString>("topA");
        QTest::addColumn<QString>("topB");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("contentsInBoth");
        QTest::addColumn<int>("recordsInBoth");

        // recordsInBoth counts the records on either side whose content the other side holds: here
        // 2 contents, each once per side, give 4.
        QTest::newRow("identical") << QStringList{u"R\\x=a:1"_s, u"R\\s\\y=b:2"_s}
                                   << QStringList{u"R\\x=a:1"_s, u"R\\s\\y=b:2"_s} << QString() << QString()
                                   << QStringList() << 2 << 4;
        QTest::newRow("moved and renamed") << QStringList{u"R\\x=a:1"_s} << QStringList{u"Q\\deep\\z=a:1"_s}
                                           << QString() << QString() << QStringList() << 1 << 2;
        QTest::newRow("only on one side")
            << QStringList{u"R\\x=a:1"_s, u"R\\y=b:2"_s} << QStringList{u"R\\x=a:1"_s, u"R\\z=c:3"_s}
            << QString() << QString() << QStringList{u"only-a R\\y"_s, u"only-b R\\z"_s} << 1 << 2;
        // Content is the code and the size together: a:1 and a:2 at one place are a differing
        // pair, each record also has no match on the other side, and nothing counts as in both.
        QTest::newRow("same code, other size") << QStringList{u"R\\x=a:1"_s} << QStringList{u"R\\x=a:2"_s}
                                               << QString() << QString()
                                               << QStringList{u"differs R\\x"_s, u"only-a R\\x"_s, u"only-b R\\x"_s}
                                               << 0 << 0;
        QTest::newRow("same place, other content") << QStringList{u"R\\x=a:1"_s} << QStringList{u"R\\x=b:1"_s}
                                                   << QString() << QString()
                                                   << QStringList{u"differs R\\x"_s, u"only-a R\\x"_s, u"only-b R\\x"_s}
                                                   << 0 << 0;
        QTest::newRow("contents swapped between places")
            << QStringList{u"R\\x=a:1"_s, u"R\\y=b:1"_s} << QStringList{u"R\\x=b:1"_s, u"R\\y=a:1"_s}
            << QString() << QString() << QStringList{u"differs R\\x"_s, u"differs R\\y"_s} << 2 << 4;
        // Places match with case kept: X and x are different places, so no differing pair is
        // reported.
        QTest::newRow("names differ in case") << QStringList{u"R\\X=a:1"_s} << QStringList{u"R\\x=b:1"_s}
                                              << QString() << QString()
                                              << QStringList{u"only-a R\\X"_s, u"only-b R\\x"_s} << 0 << 0;
        // A holds two records named x; the one with content a matches B's x, and only the second,
        // content b, is listed, without a differing pair.
        QTest::newRow("first of a name counts") << QStringList{u"R\\x=a:1"_s, u"R\\x=b:1"_s} << QStringList{u"R\\x=a:1"_s}
                                                << QString() << QString() << QStringList{u"only-a R\\x"_s} << 1 << 2;
        // Records without a digest are never matched, not even to each other at one place; they go
        // to the unknown lists.
        QTest::newRow("both without digest") << QStringList{u"R\\x=:1"_s} << QStringList{u"R\\x=:1"_s}
                                             << QString() << QString()
                                             << QStringList{u"unknown-a R\\x"_s, u"unknown-b R\\x"_s} << 0 << 0;
        QTest::newRow("digest against none") << QStringList{u"R\\x=a:1"_s} << QStringList{u"R\\x=:1"_s}
                                             << QString() << QString()
                                             << QStringList{u"only-a R\\x"_s, u"unknown-b R\\x"_s} << 0 << 0;
        // Copies inside one side add records but not contents: one content, three records.
        QTest::newRow("copies within one side") << QStringList{u"R\\x=a:1"_s, u"R\\y=a:1"_s} << QStringList{u"R\\z=a:1"_s}
                                                << QString() << QString() << QStringList() << 1 << 3;
        QTest::newRow("empty against some") << QStringList() << QStringList{u"R\\x=a:0"_s} << QString() << QString()
                                            << QStringList{u"only-b R\\x"_s} << 0 << 0;
        QTest::newRow("two folders")
            << QStringList{u"L\\x=a:1"_s, u"L\\s\\y=b:1"_s, u"L\\s\\w=d:1"_s, u"Top\\R\\x=a:1"_s, u"Top\\R\\s\\y=c:1"_s,
                           u"Top\\R\\s\\v=:5"_s}
            << QStringList() << u"L\\"_s << u"Top\\R\\"_s
            << QStringList{u"differs s\\y"_s, u"only-a s\\w"_s, u"only-a s\\y"_s, u"only-b s\\y"_s, u"unknown-b s\\v"_s}
            << 1 << 2;
        // Records outside the two tops are left out: L\x is only in A because its copy R\x lies
        // outside R\sub\, and Other\z and R\x2 appear nowhere.
        QTest::newRow("two folders, records beside them left out")
            << QStringList{u"L\\x=a:1"_s, u"Other\\z=q:1"_s, u"R\\x=a:1"_s, u"R\\x2=:1"_s, u"R\\sub\\only=e:1"_s}
            << QStringList() << u"L\\"_s << u"R\\sub\\"_s << QStringList{u"only-a x"_s, u"only-b only"_s} << 0 << 0;
        QTest::newRow("a folder against itself")
            << QStringList{u"L\\x=a:1"_s, u"L\\s\\y=b:1"_s} << QStringList() << u"L\\"_s << u"L\\"_s << QStringList()
            << 2 << 4;
    }

    void compare()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QString, topA);
        QFETCH(QString, topB);
        QFETCH(QStringList, expected);
        QFETCH(int, contentsInBoth);
        QFETCH(int, recordsInBoth);

        Catalogue first;
        Catalogue second;
        addEntries(first, a);
        addEntries(second, b);
        // With no top for B the sides are the two catalogues; with one, both sides are folders of
        // the first catalogue and b stays empty.
        const Catalogue &other = topB.isEmpty() ? second : first;
        const ComparedSide sideA{&first, folderAt(first, topA)};
        const ComparedSide sideB{&other, folderAt(other, topB)};
        // An empty path must give a null top, meaning the whole catalogue; any other path must
        // find its folder.
        QCOMPARE(bool(sideA.top), !topA.isEmpty());
        QCOMPARE(bool(sideB.top), !topB.isEmpty());

        const CatalogueComparison result = compareCatalogues(sideA, sideB);
        QCOMPARE(lines(result, sideA.top, sideB.top), expected);
        QCOMPARE(result.contentsInBoth, contentsInBoth);
        QCOMPARE(result.recordsInBoth, recordsInBoth);
        // A comparison is equal in content exactly when none of the lists holds anything.
        QCOMPARE(result.isEqualInContent(), expected.isEmpty());
    }

    // The lists keep the tree's order, so that a listing reads like the catalogue.
    void resultsInTreeOrder()
    {
        Catalogue a;
        Catalogue b;
        addEntries(a, {u"R\\c=c:1"_s, u"R\\s\\a=a:1"_s, u"R\\b=b:1"_s, u"Q\\d=d:1"_s});
        // Null tops compare whole catalogues; b is empty, so every record of a is only in A.
        const CatalogueComparison result = compareCatalogues({&a, nullptr}, {&b, nullptr});
        QStringList names;
        for (const FileDat *record : result.onlyInA)
            names << record->name;
        // Tree order puts a folder's records, in insertion order, before those of its subfolders,
        // and roots in the order added: R's c and b, then R\s's a, then Q's d.
        QCOMPARE(names, (QStringList{u"c"_s, u"b"_s, u"a"_s, u"d"_s}));
    }

    void mergedRootName_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");

        // The root name is the file name without its path and last suffix. A name already used by
        // a root, in any case, gets the lowest free number from 2 in brackets, so with backup (2)
        // taken it becomes backup (3). A name that is only a suffix is kept whole.
        QTest::newRow("free") << QStringList{u"Photos"_s} << u"/x/backup.dat"_s << u"backup"_s;
        QTest::newRow("taken") << QStringList{u"backup"_s} << u"/x/backup.dat"_s << u"backup (2)"_s;
        QTest::newRow("taken in other case") << QStringList{u"BACKUP"_s} << u"backup.dat"_s << u"backup (2)"_s;
        QTest::newRow("numbers taken too") << QStringList{u"backup"_s, u"Backup (2)"_s, u"backup (4)"_s}
                                           << u"backup.dat"_s << u"backup (3)"_s;
        QTest::newRow("only the last suffix goes") << QStringList() << u"/x/disks.2024.dat"_s << u"disks.2024"_s;
        QTest::newRow("a name that is all suffix") << QStringList() << u"/x/.dat"_s << u".dat"_s;
    }

    void mergedRootName()
    {
        QFETCH(QStringList, roots);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        Catalogue into;
        for (const QString &root : roots)
            into.addFolder(nullptr, root);
        Catalogue from;
        addEntries(from, {u"X\\x=a:1"_s});
        const MergePlan plan = planMerge(into, from, file);
        QCOMPARE(plan.rootName, expected);
        mergeCatalogue(into, from, plan);
        // The merged root is appended as the last root folder, after every existing one.
        QCOMPARE(into.rootFolders().back()->name(), expected);
        QCOMPARE(into.rootFolders().size(), size_t(roots.size() + 1));
    }

    // The merged catalogue saves as one made by hand: the target's folders, records and disks
    // as they were, the new root with a copy of every folder and record of the other (their
    // fields, pictures and disks), and the shelf with the other's disks, those it knew by
    // identity merged into its own entries.
    void mergeCopiesEverything()
    {
        Catalogue into;
        // addDisk returns the number given, here 1, 2 and 3 in order.
        QCOMPARE(into.addDisk(diskOfUuid(u"uuid-1"_s, u"Mine"_s)), 1);
        QCOMPARE(into.addDisk(diskOfUuid(u"uuid-2"_s, u"Second"_s)), 2);
        Disk local; // told by nothing, as the other's last disk
        local.name = u"Local"_s;
        QCOMPARE(into.addDisk(local), 3);
        // Record disks follow @; backup is already a root, so the merge root becomes backup (2).
        addEntries(into, {u"Old\\x=a:1@1"_s, u"Old\\sub\\y=b:2@2"_s, u"backup\\z=c:3"_s});

        Catalogue from;
        Disk sameAsSecond = diskOfUuid(u"uuid-2"_s, u"Renamed there"_s);
        // The other's disk 1 shares identity uuid-2 with the target's disk 2, so it merges into
        // it: the target keeps its name Second, and records on it move to disk 2.
        sameAsSecond.number = 1;
        Disk unknown = diskOfUuid(u"uuid-9"_s, u"Ninth"_s);
        unknown.number = 7;
        unknown.note = u"drawer"_s;
        Disk noIdentity; // lacking an identity alike is no identity: not the target's third disk
        noIdentity.number = 8;
        noIdentity.name = u"Unknown"_s;
        QVERIFY(from.insertDisk(sameAsSecond) && from.insertDisk(unknown) && from.insertDisk(noIdentity));
        FileDat *kept = addEntry(from, u"Top\\p=p:10@1"_s);
        kept->comment = u"a comment"_s;
        kept->realPath = u"/media/x/"_s;
        kept->fileDate = 45000.5;
        kept->exactTime = 1234567890;
        addEntry(from, u"Top\\deep\\q=q:11@7"_s);
        addEntry(from, u"Top\\deep\\pending=:12@8"_s);
        addEntry(from, u"Top\\deep\\nowhere=r:13@5"_s); // a disk its shelf does not have
        from.addFolder(nullptr, u"Empty"_s);
        from.setFolderPicture(from.rootFolders().back().get(), Folder::PictureWithRecords); // as a stored count says

        const MergePlan plan = planMerge(into, from, u"/tmp/backup.dat"_s);
        QCOMPARE(plan.rootName, u"backup (2)"_s);
        // disksAdded is 2: uuid-9 and the disk without identity get the next free numbers 4 and 5,
        // in the order of their numbers 7 and 8. recordsWithoutDisk stays 0 although nowhere ends
        // without a disk, because its disk 5 is not on the other's shelf; only records whose disk
        // is left out for lack of room are counted, as the full-shelf test shows.
        QCOMPARE(plan.folders, 4);
        QCOMPARE(plan.records, 4);
        QCOMPARE(plan.disksMerged, 1);
        QCOMPARE(plan.disksAdded, 2);
        QCOMPARE(plan.disksLeftOut, 0);
        QCOMPARE(plan.recordsWithoutDisk, 0);
        const Folder *root = mergeCatalogue(into, from, plan);
        QCOMPARE(root, into.rootFolders().back().get());

        Catalogue expected;
        expected.addDisk(diskOfUuid(u"uuid-1"_s, u"Mine"_s));
        expected.addDisk(diskOfUuid(u"uuid-2"_s, u"Second"_s));
        expected.addDisk(local);
        unknown.number = 4;
        noIdentity.number = 5;
        QVERIFY(expected.insertDisk(unknown) && expected.insertDisk(noIdentity));
        addEntries(expected, {u"Old\\x=a:1@1"_s, u"Old\\sub\\y=b:2@2"_s, u"backup\\z=c:3"_s});
        // The expected copies show the renumbering: p from 1 to 2, q from 7 to 4, pending from 8
        // to 5, and nowhere with no disk.
        FileDat *copy = addEntry(expected, u"backup (2)\\Top\\p=p:10@2"_s);
        copy->comment = kept->comment;
        copy->realPath = kept->realPath;
        copy->fileDate = kept->fileDate;
        copy->exactTime = kept->exactTime;
        addEntry(expected, u"backup (2)\\Top\\deep\\q=q:11@4"_s);
        addEntry(expected, u"backup (2)\\Top\\deep\\pending=:12@5"_s);
        addEntry(expected, u"backup (2)\\Top\\deep\\nowhere=r:13"_s);
        // The other's empty root becomes a folder under the new root, keeping its picture.
        Folder *empty = expected.addFolder(expected.findRootFolder(u"backup (2)"_s), u"Empty"_s);
        expected.setFolderPicture(empty, Folder::PictureWithRecords);
        QCOMPARE(documentLines(catalogueDocument(into)), documentLines(catalogueDocument(expected)));

        // Index 1 of deep is pending, after q: the copied record keeps its pending state and empty
        // digest.
        const FileDat *pending = folderAt(into, u"backup (2)\\Top\\deep\\"_s)->records()[1].get();
        QCOMPARE(pending->state, StatePending);
        QVERIFY(pending->md5.isEmpty());
        // The other catalogue is read, not taken apart.
        QCOMPARE(from.rootFolders().size(), size_t(2));
        QCOMPARE(from.shelf().disks().size(), size_t(3));
    }

    // With every number of the shelf taken, the other's new disks cannot join: their records
    // keep no disk, and the plan says so; a disk known by identity still merges.
    void mergeIntoFullShelf()
    {
        Catalogue into;
        // Fills every number from 1 to 0xffff with disks of distinct identities uuid-n.
        for (int n = 1; n <= 0xffff; ++n)
            into.addDisk(diskOfUuid(u"uuid-%1"_s.arg(n), QString()));
        addEntries(into, {u"Old\\x=a:1@1"_s});

        Catalogue from;
        Disk known = diskOfUuid(u"uuid-5"_s, QString());
        known.number = 1;
        Disk fresh = diskOfUuid(u"uuid-new"_s, QString());
        fresh.number = 2;
        QVERIFY(from.insertDisk(known) && from.insertDisk(fresh));
        addEntries(from, {u"T\\k=k:1@1"_s, u"T\\f=f:1@2"_s, u"T\\g=g:1@2"_s, u"T\\n=n:1"_s});

        const MergePlan plan = planMerge(into, from, u"b.dat"_s);
        // uuid-5 is the target's disk 5 and merges; uuid-new finds no free number and is left out,
        // so its two records f and g keep no disk.
        QCOMPARE(plan.disksMerged, 1);
        QCOMPARE(plan.disksAdded, 0);
        QCOMPARE(plan.disksLeftOut, 1);
        QCOMPARE(plan.recordsWithoutDisk, 2);
        mergeCatalogue(into, from, plan);
        QCOMPARE(into.shelf().disks().size(), size_t(0xffff));
        QVERIFY(!into.shelf().find(fresh.identity));
        QList<int> disks;
        for (const auto &record : into.findRootFolder(u"b"_s)->child(0)->records())
            disks << record->disk;
        // k moves from disk 1 to the target's disk 5; f and g lose disk 2, and n had none.
        // child(0) is T under the new root b.
        QCOMPARE(disks, (QList<int>{5, 0, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCompare)
#include "tst_cataloguecompare.moc"
