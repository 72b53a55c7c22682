/*
 * Tests the catalogue's folder tree and records: building folders from backslash-terminated paths,
 * copying records in and queueing only pending ones, observer notifications, real-file checks and
 * deletion, digest storage, and disposal of deep trees. RecordingObserver turns each callback into
 * a line of text, so a test can compare a whole notification sequence. RecordList acts as the
 * digest queue and keeps what the catalogue enqueues. makeRecord fills every field with fixed
 * values, so copies can be compared field by field.
 */
#include "catalogue/catalogue.h"
#include "catalogue/realfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

// Records every notification as a line of text, so a test can compare the whole sequence.
class RecordingObserver : public CatalogueObserver
{
public:
    // Holds one line per notification in arrival order; tests clear it to ignore setup.
    QStringList events;

    void foldersAboutToBeInserted(Folder *parent, int first, int last) override
    {
        // A change at root level has no parent and is written as "-". The range is written
        // first..last, so one folder at row 0 reads "insert - 0..0".
        events << u"insert %1 %2..%3"_s.arg(parent ? parent->name() : u"-"_s).arg(first).arg(last);
    }
    void foldersInserted() override { events << u"inserted"_s; }
    void foldersAboutToBeRemoved(Folder *parent, int first, int last) override
    {
        events << u"remove %1 %2..%3"_s.arg(parent ? parent->name() : u"-"_s).arg(first).arg(last);
    }
    void foldersRemoved() override { events << u"removed"_s; }
    void folderAboutToBeMoved(Folder *from, int row, Folder *to, int toRow) override
    {
        events << u"move %1 %2 to %3 %4"_s.arg(from ? from->name() : u"-"_s).arg(row).arg(to ? to->name() : u"-"_s).arg(toRow);
    }
    void folderMoved() override { events << u"moved"_s; }
    void foldersAboutToBeReordered() override { events << u"reorder"_s; }
    void foldersReordered() override { events << u"reordered"_s; }
    void folderChanged(Folder *folder) override { events << u"changed "_s + folder->name(); }
    void catalogueAboutToBeReset() override { events << u"reset"_s; }
    void catalogueReset() override { events << u"resetDone"_s; }

    void recordsAdded(Folder *folder, int first, int last) override
    {
        events << u"records added %1 %2..%3"_s.arg(folder->name()).arg(first).arg(last);
    }
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override
    {
        QStringList names;
        for (const FileDat *record : records)
            names << record->name;
        // The names are sorted, so the line does not depend on the order the catalogue gathers
        // records in: "records remove one,three".
        names.sort();
        events << u"records remove "_s + names.join(u',');
    }
    void recordsRemoved() override { events << u"records removed"_s; }
    void recordsMoved(const std::vector<FileDat *> &records, Folder *target) override
    {
        events << u"records moved %1 to %2"_s.arg(records.size()).arg(target->name());
    }
    void recordChanged(FileDat *record, RecordChange change) override
    {
        // Only changes of kind State are marked, which lets a test tell a state change from an
        // edit of another field.
        events << u"record changed "_s + record->name + (change == RecordChange::State ? u" (state)"_s : QString());
    }
};

// The records queued for their digest, as the catalogue hands them over.
struct RecordList : RecordQueue, std::deque<FileDat *>
{
    // Keeps the enqueued records in order, so tests can check what was queued first and last.
    void enqueue(FileDat *record) override { push_back(record); }
};

// Every field gets a non-default value, including a non-ASCII comment, so a test comparing a copy
// with its source notices any field left out.
FileDat makeRecord(const QString &name, quint8 state)
{
    FileDat record;
    record.name = name;
    record.size = 1234;
    record.fileDate = 38426.5;
    record.realPath = u"/media/disk/"_s;
    record.md5 = u"0123456789abcdef0123456789abcdef"_s;
    record.comment = u"备注"_s;
    record.state = state;
    return record;
}

QStringList names(const Folder::Children &folders)
{
    QStringList result;
    for (const auto &folder : folders)
        result << folder->name();
    return result;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyPathAddsNothing()
    {
        Catalogue catalogue;
        RecordList queue;
        // An empty path names no folder: nothing is created, nothing is queued and the result is
        // null.
        QCOMPARE(catalogue.addRecordAtPath(u"", makeRecord(u"a"_s, StatePending), queue), nullptr);
        QVERIFY(!catalogue.hasFolders());
        QVERIFY(queue.empty());
    }

    void pathsShareTheirCommonFolders()
    {
        Catalogue catalogue;
        RecordList queue;
        // A path is folder names, each ending in a backslash. The second path reuses the existing
        // A and adds C after B.
        Folder *b = catalogue.addRecordAtPath(u"A\\B\\", makeRecord(u"1"_s, StateDone), queue);
        Folder *c = catalogue.addRecordAtPath(u"A\\C\\", makeRecord(u"2"_s, StateDone), queue);

        QCOMPARE(names(catalogue.rootFolders()), QStringList{u"A"_s});
        Folder *a = catalogue.rootFolders().front().get();
        QCOMPARE(names(a->children()), (QStringList{u"B"_s, u"C"_s}));
        QCOMPARE(a->child(0), b);
        QCOMPARE(a->child(1), c);
        QCOMPARE(b->row(), 0);
        QCOMPARE(c->row(), 1);
        QCOMPARE(c->parent(), a);

        // Only folders that received records carry the picture pair of a folder with records.
        QVERIFY(!a->hasRecords());
        // Picture indices come in pairs, normal and selected: 0 and 1 for a folder without
        // records, 2 and 3 for one that holds records.
        QCOMPARE(a->imageIndex(), 0);
        QCOMPARE(a->selectedIndex(), 1);
        QCOMPARE(b->imageIndex(), 2);
        QCOMPARE(b->selectedIndex(), 3);
        QCOMPARE(b->records().size(), size_t(1));
    }

    void lookupIsCaseSensitive()
    {
        Catalogue catalogue;
        RecordList queue;
        catalogue.addRecordAtPath(u"Photos\\", makeRecord(u"1"_s, StateDone), queue);
        // Names that differ only in case become two root folders in insertion order, and lookup
        // finds only the exact spelling.
        catalogue.addRecordAtPath(u"photos\\", makeRecord(u"2"_s, StateDone), queue);
        QCOMPARE(names(catalogue.rootFolders()), (QStringList{u"Photos"_s, u"photos"_s}));
        QCOMPARE(catalogue.findRootFolder(u"photos")->records().front()->name, u"2"_s);
        QCOMPARE(catalogue.findRootFolder(u"PHOTOS"), nullptr);
    }

    void findChildFolderNeedsAParent()
    {
        Catalogue catalogue;
        Folder *root = catalogue.addFolder(nullptr, u"A"_s);
        Folder *first = catalogue.addFolder(root, u"B"_s);
        // A duplicate name is accepted, and lookup returns the first child with that name. A null
        // parent finds nothing, even though a root named A exists.
        catalogue.addFolder(root, u"B"_s);
        QCOMPARE(Catalogue::findChildFolder(root, u"B"), first);
        QCOMPARE(Catalogue::findChildFolder(root, u"b"), nullptr);
        QCOMPARE(Catalogue::findChildFolder(nullptr, u"A"), nullptr);
    }

    void addedRecordIsACopy_data()
    {
        QTest::addColumn<quint8>("state");
        QTest::addColumn<bool>("queued");
        // Only a pending record is expected on the queue; done, computing and missing records are
        // stored but not queued.
        QTest::newRow("done") << quint8(StateDone) << false;
        QTest::newRow("computing") << quint8(StateComputing) << false;
        QTest::newRow("missing") << quint8(StateMissing) << false;
        QTest::newRow("pending") << quint8(StatePending) << true;
    }
    void addedRecordIsACopy()
    {
        QFETCH(quint8, state);
        QFETCH(bool, queued);
        Catalogue catalogue;
        RecordList queue;
        FileDat *earlier = new FileDat; // stands for a record queued before
        // An entry already on the queue must stay in front, so the catalogue appends to the queue
        // rather than replacing it.
        queue.push_back(earlier);

        const FileDat original = makeRecord(u"photo.jpg"_s, state);
        FileDat given = original;
        Folder *target = catalogue.addRecordAtPath(u"Disk\\Photos\\", given, queue);

        QVERIFY(target);
        QCOMPARE(Catalogue::folderPath(target), u"Disk\\Photos\\"_s);
        QCOMPARE(target->records().size(), size_t(1));
        FileDat *kept = target->records().front().get();
        // The catalogue keeps its own copy, held by the target folder with folder pointing back to
        // it, while the caller's record keeps its null folder.
        QVERIFY(kept != &given);
        QCOMPARE(kept->folder, target);
        QCOMPARE(kept->name, original.name);
        QCOMPARE(kept->size, original.size);
        QCOMPARE(kept->fileDate, original.fileDate);
        QCOMPARE(kept->realPath, original.realPath);
        QCOMPARE(kept->md5.toString(), original.md5.toString());
        QCOMPARE(kept->comment, original.comment);
        QCOMPARE(kept->state, state);
        QCOMPARE(given.folder, nullptr); // the caller's record is left as it was

        // The queue holds the entry from before, plus the new copy only when it is pending.
        QCOMPARE(queue.size(), size_t(queued ? 2 : 1));
        QCOMPARE(queue.front(), earlier);
        if (queued)
            QCOMPARE(queue.back(), kept);
        delete earlier;
    }

    void sameFileTwiceGivesTwoRecords()
    {
        Catalogue catalogue;
        RecordList queue;
        const FileDat record = makeRecord(u"x"_s, StatePending);
        Folder *first = catalogue.addRecordAtPath(u"A\\", record, queue);
        // Nothing is merged: the same record added twice to one path gives two distinct copies,
        // and both are queued because they are pending.
        Folder *second = catalogue.addRecordAtPath(u"A\\", record, queue);
        QCOMPARE(first, second);
        QCOMPARE(first->records().size(), size_t(2));
        QCOMPARE(queue.size(), size_t(2));
        QVERIFY(queue[0] != queue[1]);
    }

    void folderPaths_data()
    {
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("path");
        QTest::newRow("root") << QStringList{u"A"_s} << u"A\\"_s;
        QTest::newRow("child") << QStringList{u"A"_s, u"B"_s} << u"A\\B\\"_s;
        // A name that already ends in a backslash gets no second one: "C:\" then "Data" gives
        // "C:\Data\".
        QTest::newRow("name ending in a backslash") << QStringList{u"C:\\"_s, u"Data"_s} << u"C:\\Data\\"_s;
        // An empty name still adds its separator, so the path ends in two backslashes.
        QTest::newRow("empty name") << QStringList{u"A"_s, QString()} << u"A\\\\"_s;
    }
    void folderPaths()
    {
        QFETCH(QStringList, chain);
        QFETCH(QString, path);
        Catalogue catalogue;
        Folder *folder = nullptr;
        for (const QString &name : chain)
            folder = catalogue.addFolder(folder, name);
        QCOMPARE(Catalogue::folderPath(folder), path);
        QCOMPARE(Catalogue::folderPath(nullptr), QString());
    }

    void notificationsFrameEveryChange()
    {
        Catalogue catalogue;
        RecordingObserver observer;
        catalogue.addObserver(&observer);
        RecordList queue;
        // Clearing an empty catalogue sends no reset pair, so the expected list starts with the
        // first insert.
        catalogue.clearCatalogue(); // an empty catalogue: nothing to tell
        // The first path inserts A at root row 0 and B under A. B is told changed only once, when
        // it gets its first record, and each record gets its own added line with its row.
        catalogue.addRecordAtPath(u"A\\B\\", makeRecord(u"1"_s, StateDone), queue);
        catalogue.addRecordAtPath(u"A\\B\\", makeRecord(u"2"_s, StateDone), queue);
        catalogue.addFolder(nullptr, u"C"_s);
        // Clearing a non-empty catalogue reports only the reset pair, with no removal line per
        // folder.
        catalogue.clearCatalogue();

        QCOMPARE(observer.events,
                 (QStringList{u"insert - 0..0"_s, u"inserted"_s, u"insert A 0..0"_s, u"inserted"_s,
                              u"changed B"_s, u"records added B 0..0"_s, u"records added B 1..1"_s,
                              u"insert - 1..1"_s, u"inserted"_s, u"reset"_s,
                              u"resetDone"_s}));
        QVERIFY(!catalogue.hasFolders());
    }

    // Every observer hears of every record change, in the order of the changes; one that has
    // left hears nothing more.
    void recordChangesReachEveryObserver()
    {
        Catalogue catalogue;
        RecordingObserver first;
        RecordingObserver second;
        catalogue.addObserver(&first);
        catalogue.addObserver(&second);
        RecordList queue;
        Folder *a = catalogue.addRecordAtPath(u"A\\"_s, makeRecord(u"one"_s, StatePending), queue);
        catalogue.addRecordAtPath(u"A\\C\\"_s, makeRecord(u"two"_s, StateDone), queue);
        catalogue.addRecordAtPath(u"A\\C\\"_s, makeRecord(u"three"_s, StateDone), queue);
        Folder *b = catalogue.addFolder(nullptr, u"B"_s);
        FileDat *one = a->records().front().get();
        Folder *c = a->child(0);
        FileDat *two = c->records().front().get();
        // Setup lines are cleared from the first observer only; the second keeps them and is later
        // compared by its tail.
        first.events.clear();

        catalogue.setRecordDigest(one, u"900150983CD24FB0D6963F7D28E17F72"_s, StateDone);
        catalogue.setRecordComment(one, u"new"_s);
        catalogue.setRecordRealPath(one, QString());
        // Only setRecordState is reported as a state change; updates of the digest, comment and
        // real path give plain record changes.
        catalogue.setRecordState(one, StateMissing);
        // B is told changed before the move line, as it gets its first record.
        catalogue.moveRecords({two}, b);
        // Disposing two empties B, so B's change falls between the before and after lines of the
        // removal.
        catalogue.disposeRecords({two});
        // Removing A announces the records of A and its child C first, then the folder removal
        // pair, and last the records' removal.
        catalogue.removeFolder(a);

        QCOMPARE(first.events,
                 (QStringList{u"record changed one"_s, u"record changed one"_s, u"record changed one"_s,
                              u"record changed one (state)"_s, u"changed B"_s, u"records moved 1 to B"_s,
                              u"records remove two"_s, u"changed B"_s, u"records removed"_s,
                              u"records remove one,three"_s, u"remove - 0..0"_s, u"removed"_s,
                              u"records removed"_s}));
        // The second observer's last lines must equal the first's whole list, so both heard the
        // same changes in the same order.
        QCOMPARE(second.events.mid(second.events.size() - first.events.size()), first.events);
        // B has lost its only record, so it shows the picture of a folder without records again.
        QCOMPARE(b->imageIndex(), Folder::PictureWithoutRecords);

        catalogue.removeObserver(&second);
        const qsizetype heard = second.events.size();
        catalogue.addFolder(nullptr, u"D"_s);
        // After leaving, the second observer hears nothing, while the first still gets the insert
        // lines.
        QCOMPARE(second.events.size(), heard);
        QCOMPARE(first.events.constLast(), u"inserted"_s);
    }

    // The rules for real files: the record being digested is passed over by every one of them;
    // deleting lists every record whose file was there, as its entry leaves in any case.
    void realFileRules()
    {
        QTemporaryDir disk;
        Catalogue catalogue;
        RecordList queue;
        // Adds a record under "A\" whose real path is the temporary directory, can create its file
        // on disk, and returns the catalogue's copy.
        const auto add = [&](const QString &name, quint8 state, bool withFile, bool withPath = true) {
            FileDat record = makeRecord(name, state);
            record.realPath = withPath ? disk.path() + u'/' : QString();
            if (withFile) {
                QFile file(disk.filePath(name));
                if (!file.open(QIODevice::WriteOnly))
                    qFatal("cannot write the fixture file");
            }
            return catalogue.addRecordAtPath(u"A\\"_s, record, queue)->records().back().get();
        };
        FileDat *computing = add(u"computing"_s, StateComputing, true);
        FileDat *present = add(u"present"_s, StateMissing, true);
        FileDat *gone = add(u"gone"_s, StateDone, false);
        FileDat *pathless = add(u"pathless"_s, StateDone, false, false);
        const std::vector<FileDat *> all{computing, present, gone, pathless};

        // The computing record is skipped and the pathless one only counted. The one without a
        // file is marked missing, and the one whose file exists turns from missing to done.
        RealFileSorting checked = checkExistence(catalogue, all);
        QCOMPARE(checked.withoutPath, 1);
        QCOMPARE(checked.missing, std::vector<FileDat *>{gone});
        QCOMPARE(checked.present, std::vector<FileDat *>{present});
        QCOMPARE(present->state, quint8(StateDone)); // it has a digest
        QCOMPARE(gone->state, quint8(StateMissing));
        QCOMPARE(computing->state, quint8(StateComputing));

        // Another record reaching the same disk file (here through a link): neither is deleted.
        QVERIFY(QFile::link(disk.filePath(u"present"_s), disk.filePath(u"link"_s)));
        FileDat *link = add(u"link"_s, StateDone, false);
        // Both requested records reach the same file, so each is listed as shared and neither file
        // is removed.
        const RealFileSorting refused = deleteRealFiles({present, link}, {present, link, gone});
        QCOMPARE(refused.shared, (std::vector<FileDat *>{present, link}));
        QVERIFY(refused.present.empty());
        QVERIFY(QFile::exists(disk.filePath(u"present"_s)));
        QVERIFY(QFile::exists(disk.filePath(u"link"_s)));

        // Only present's file is removed and listed: computing is passed over, gone has no file
        // and pathless has no path.
        const RealFileSorting deleted = deleteRealFiles(all, all);
        QVERIFY(deleted.shared.empty());
        QCOMPARE(deleted.present, std::vector<FileDat *>{present});
        QVERIFY(!QFile::exists(disk.filePath(u"present"_s)));
        QVERIFY(QFile::exists(disk.filePath(u"computing"_s)));

        // Real paths are cleared as with deletion, and the computing record is again passed over.
        forgetRealPaths(catalogue, all);
        QVERIFY(present->realPath.isEmpty());
        QVERIFY(!computing->realPath.isEmpty()); // the worker still reads it
    }

    void digestsAreStoredInLowerCase()
    {
        Catalogue catalogue;
        RecordList queue;
        Folder *folder = catalogue.addRecordAtPath(u"A\\"_s, makeRecord(u"x"_s, StatePending), queue);
        FileDat *record = folder->records().front().get();
        // The digest is given in upper case and read back in lower case, with the state set in the
        // same call.
        catalogue.setRecordDigest(record, u"D41D8CD98F00B204E9800998ECF8427E"_s, StateDone);
        QCOMPARE(record->md5.toString(), u"d41d8cd98f00b204e9800998ecf8427e"_s);
        QCOMPARE(record->state, quint8(StateDone));
    }

    void clearRemovesEverything()
    {
        Catalogue catalogue;
        RecordList queue;
        catalogue.addRecordAtPath(u"A\\B\\", makeRecord(u"1"_s, StatePending), queue);
        catalogue.addRecordAtPath(u"C\\", makeRecord(u"2"_s, StateDone), queue);
        // The queue holds pointers to records the catalogue owns, so it is emptied first and none
        // points at a disposed record.
        queue.clear(); // as every caller does before clearing
        catalogue.clearCatalogue();
        QVERIFY(!catalogue.hasFolders());
        QVERIFY(catalogue.rootFolders().empty());
        int visited = 0;
        catalogue.forEachFolder([&](Folder *) { ++visited; });
        QCOMPARE(visited, 0);
    }

    void deepNestingIsDisposedWithoutRecursion()
    {
        Catalogue catalogue;
        Folder *folder = nullptr;
        // With 300,000 nested levels, disposing them by recursion could exhaust the stack, so
        // clearing must finish without it.
        for (int depth = 0; depth < 300000; ++depth)
            folder = catalogue.addFolder(folder, u"d"_s);
        int visited = 0;
        catalogue.forEachFolder([&](Folder *) { ++visited; });
        QCOMPARE(visited, 300000);
        catalogue.clearCatalogue();
        QVERIFY(!catalogue.hasFolders());
    }

    void visitsFoldersInPreOrder()
    {
        Catalogue catalogue;
        RecordList queue;
        for (const auto path : {u"A\\B\\D\\", u"A\\C\\", u"E\\"})
            catalogue.addRecordAtPath(path, makeRecord(u"x"_s, StateDone), queue);
        QStringList order;
        catalogue.forEachFolder([&](Folder *folder) { order << folder->name(); });
        // Pre-order: each folder comes before its children, and one whole subtree comes before the
        // next sibling.
        QCOMPARE(order, (QStringList{u"A"_s, u"B"_s, u"D"_s, u"C"_s, u"E"_s}));
    }

    void filePathJoinsFolderAndName_data()
    {
        QTest::addColumn<QString>("realPath");
        QTest::addColumn<QString>("filePath");
        // The real path and the name are joined with one slash, whether or not the path ends in
        // one; an empty real path behaves like the root.
        QTest::newRow("trailing separator") << u"/media/disk/"_s << u"/media/disk/a.txt"_s;
        QTest::newRow("no trailing separator") << u"/media/disk"_s << u"/media/disk/a.txt"_s;
        QTest::newRow("root") << u"/"_s << u"/a.txt"_s;
        QTest::newRow("removed real path") << QString() << u"/a.txt"_s;
    }
    void filePathJoinsFolderAndName()
    {
        QFETCH(QString, realPath);
        QFETCH(QString, filePath);
        FileDat record;
        record.name = u"a.txt"_s;
        record.realPath = realPath;
        QCOMPARE(record.filePath(), filePath);
    }

    void md5CodeKeepsThirtyTwoCharacters()
    {
        Md5Code code(u"0123456789abcdef0123456789abcdefEXTRA");
        // Text beyond 32 characters is dropped; shorter text, even one character, is kept as
        // given.
        QCOMPARE(code.toString(), u"0123456789abcdef0123456789abcdef"_s);
        code = u"短";
        QCOMPARE(code.size(), 1);
        QCOMPARE(code.toString(), u"短"_s);
        code.clear();
        QVERIFY(code.isEmpty());
        // Equality compares the whole stored text, so a prefix is not equal.
        QVERIFY(Md5Code(u"ab") == Md5Code(u"ab"));
        QVERIFY(!(Md5Code(u"ab") == Md5Code(u"abc")));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
