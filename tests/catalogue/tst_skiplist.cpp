// What reading disk folders passes over: the names a disk keeps for itself, or the user's own.

#include "catalogue/diskfolder.h"
#include "catalogue/skiplist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates the missing parent folders first, so nested fixture paths such as
// "photos/2004/Thumbs.db" can be written. Any failure ends the whole run through qFatal, because a
// tree with a file missing would make every count below wrong.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        qFatal("cannot write the fixture file");
}

// Every name of the system list, each holding or being a file, beside the user's own files; the
// file names of the list stand deep in the tree too, and a user's folder is named like a file of
// the list.
struct DiskTree
{
    // Declared before root on purpose: members are built in declaration order, so the temporary
    // folder exists when root asks it for a path. The "disk" folder itself comes into being only
    // through the first writeFile's mkpath.
    QTemporaryDir dir;
    QString root = dir.filePath(u"disk"_s);

    DiskTree()
    {
        // Each of the seven system folders holds a file, the trash folders one level deeper. A
        // reader that only skipped files, or only looked at names at the top, would still return
        // these.
        for (const QString &folder : {u".Trash-1000/files"_s, u".Trash/files"_s, u"lost+found"_s,
                                      u"System Volume Information"_s, u"$RECYCLE.BIN/S-1-5-21"_s, u".Spotlight-V100"_s,
                                      u".fseventsd"_s})
            writeFile(root + u'/' + folder + u"/kept.bin"_s);
        // Six system files: three at the top and three under photos. "DESKTOP.INI" is in capitals,
        // so passing over it needs case-insensitive matching at any depth.
        for (const QString &file : {u"Thumbs.db"_s, u"desktop.ini"_s, u".DS_Store"_s, u"photos/2004/Thumbs.db"_s,
                                    u"photos/2004/DESKTOP.INI"_s, u"photos/.DS_Store"_s})
            writeFile(root + u'/' + file);
        for (const QString &file : userFiles())
            writeFile(root + u'/' + file);
    }

    // Names that look like the system list but must be kept. ".Trash-notes.txt" is a file,
    // "my.Trash" and "Trash" are not exact folder names, and "Thumbs.db.jpg" only starts with a
    // listed name. The function is static so tests can build the expected list without a tree.
    static QStringList userFiles()
    {
        return {u"a.txt"_s, u"photos/2004/b.jpg"_s, u".Trash-notes.txt"_s, u"my.Trash/c.txt"_s,
                u"photos/Thumbs.db.jpg"_s, u"Trash/d.txt"_s};
    }

    // Turns the absolute paths the reader returns into paths below root and sorts them.
    // Comparisons then depend neither on the temporary folder's location nor on the order of
    // reading.
    QStringList relative(const QStringList &files) const
    {
        QStringList names;
        for (const QString &file : files)
            names << QDir(root).relativeFilePath(file);
        names.sort();
        return names;
    }
};

} // namespace

class TestSkipList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesNames_data()
    {
        // Because an empty column means the system list, an own list with no patterns cannot be
        // given here; anEmptyListSkipsNothing covers that case.
        QTest::addColumn<QStringList>("patterns"); // empty: the system list
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("skipped");
        const QStringList system;
        QTest::newRow("desktop trash of a user") << system << u".Trash-1000"_s << true << true;
        QTest::newRow("desktop trash of root") << system << u".Trash-0"_s << true << true;
        // The trash patterns apply to folders only, so a file with the same name is kept.
        QTest::newRow("a file named like a trash folder") << system << u".Trash-1000"_s << false << false;
        QTest::newRow("shared trash") << system << u".Trash"_s << true << true;
        QTest::newRow("a folder ending like the trash") << system << u"my.Trash"_s << true << false;
        QTest::newRow("a folder starting like the trash") << system << u".Trashcan"_s << true << false;
        QTest::newRow("lost+found") << system << u"lost+found"_s << true << true;
        QTest::newRow("Windows' volume folder") << system << u"System Volume Information"_s << true << true;
        QTest::newRow("recycle bin, as XP wrote it") << system << u"$RECYCLE.BIN"_s << true << true;
        QTest::newRow("recycle bin, as Windows 10 writes it") << system << u"$Recycle.Bin"_s << true << true;
        QTest::newRow("Spotlight index") << system << u".Spotlight-V100"_s << true << true;
        QTest::newRow("file system events") << system << u".fseventsd"_s << true << true;
        QTest::newRow("thumbnail cache") << system << u"Thumbs.db"_s << false << true;
        QTest::newRow("thumbnail cache in capitals") << system << u"THUMBS.DB"_s << false << true;
        QTest::newRow("a photo named after it") << system << u"Thumbs.db.jpg"_s << false << false;
        QTest::newRow("folder settings") << system << u"desktop.ini"_s << false << true;
        QTest::newRow("Finder's layout") << system << u".DS_Store"_s << false << true;
        QTest::newRow("a user's file") << system << u"holiday.jpg"_s << false << false;
        // Surrounding spaces show that patterns are trimmed, and the trailing slash marks a
        // folder-only pattern. The unclosed bracket is matched literally, and the empty line adds
        // nothing.
        const QStringList own{u"  *.tmp  "_s, u"cache?/"_s, u"[abc"_s, u""_s};
        // The wildcard matches "x.TMP" against "*.tmp", so own patterns also ignore case.
        QTest::newRow("own: a wildcard, a file") << own << u"x.TMP"_s << false << true;
        QTest::newRow("own: a wildcard, a folder") << own << u"y.tmp"_s << true << true;
        QTest::newRow("own: a folder pattern, a folder") << own << u"cache1"_s << true << true;
        QTest::newRow("own: a folder pattern, a file") << own << u"cache1"_s << false << false;
        QTest::newRow("own: ? is one character") << own << u"cache12"_s << true << false;
        QTest::newRow("own: unclosed bracket taken as written") << own << u"[abc"_s << false << true;
        // Own patterns replace the system list rather than adding to it.
        QTest::newRow("own: the system names no longer") << own << u"Thumbs.db"_s << false << false;
    }

    void matchesNames()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, skipped);
        // SkipList() holds the system patterns; SkipList(patterns) holds exactly the given ones.
        const SkipList list = patterns.isEmpty() ? SkipList() : SkipList(patterns);
        QCOMPARE(folder ? list.skipsFolder(name) : list.skipsFile(name), skipped);
    }

    void patternsAreTrimmedLines()
    {
        // Text is split at "\n" and "\r\n", and each line is trimmed. Blank and whitespace-only
        // lines are dropped.
        QCOMPARE(SkipList::patternsOfText(u" *.tmp \n\n\tlost+found/\r\n  \n"_s),
                 (QStringList{u"*.tmp"_s, u"lost+found/"_s}));
        QCOMPARE(SkipList(QStringList{u" "_s, u""_s}).patterns(), QStringList());
        QCOMPARE(SkipList().patterns(), SkipList::systemPatterns());
    }

    void anEmptyListSkipsNothing()
    {
        // Braces pass an empty pattern list to the list constructor. This differs from SkipList(),
        // which holds the system list.
        const SkipList none{QStringList()};
        QVERIFY(!none.skipsFile(u"Thumbs.db"_s));
        QVERIFY(!none.skipsFolder(u".Trash-1000"_s));
        QVERIFY(!none.skipsFile(QString()));
    }

    void readingPassesOverWhatDisksKeep()
    {
        const DiskTree tree;
        DiskReadProblems problems;
        const QStringList files = readDiskFolder(tree.root, {}, &problems);
        QStringList expected = DiskTree::userFiles();
        expected.sort();
        QCOMPARE(tree.relative(files), expected);
        // Only the skipped entries themselves are counted: 7 + 6 = 13. The seven kept.bin files
        // inside skipped folders add nothing, since those folders are never entered.
        QCOMPARE(problems.passedOver, 13); // seven folders, six files
        // Passing names over is not a problem: the problems stay empty even though passedOver is
        // 13.
        QVERIFY(problems.isEmpty());
    }

    void readingWithAnEmptyListTakesEverything()
    {
        const DiskTree tree;
        DiskReadProblems problems;
        const QStringList files = readDiskFolder(tree.root, {}, &problems, SkipList(QStringList()));
        // 6 user files + 7 kept.bin + 6 system files = 19 paths, because an empty list skips
        // nothing.
        QCOMPARE(files.size(), DiskTree::userFiles().size() + 13);
        QVERIFY(files.contains(tree.root + u"/.Trash-1000/files/kept.bin"_s));
        QVERIFY(files.contains(tree.root + u"/photos/2004/Thumbs.db"_s));
        QCOMPARE(problems.passedOver, 0);
    }

    // A folder the user chooses is read whatever its name: only what lies below it is matched.
    void aChosenFolderIsReadWhateverItsName()
    {
        const DiskTree tree;
        DiskReadProblems problems;
        // The chosen root is itself a trash folder name, yet its contents are returned and nothing
        // is counted as passed over.
        const QStringList files = readDiskFolder(tree.root + u"/.Trash-1000"_s, {}, &problems);
        QCOMPARE(tree.relative(files), QStringList{u".Trash-1000/files/kept.bin"_s});
        QCOMPARE(problems.passedOver, 0);
    }
};

QTEST_GUILESS_MAIN(TestSkipList)
#include "tst_skiplist.moc"
