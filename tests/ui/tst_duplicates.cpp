/*
 * Tests the duplicate files search of the main form and the window listing its sets: which records
 * pair, what the sets and files lists show and cost, how files are chosen in each set, and how
 * they leave the catalogue, the disk or go to the desktop's trash. Fixture adds records through
 * the form, and inWindow installs a viewer so that a test's steps run inside the search call while
 * its window is shown. Removals from disk run as a job off the window's thread; RemovalGate holds
 * that job before a chosen file so a test can act meanwhile, and TrashHome points the trash into a
 * temporary folder. Prompt answers are queued before a command and the texts asked are compared
 * afterwards.
 */
#include "catalogue/support.h"
#include "controls/imagebt.h"
#include "controls/pictures.h"
#include "controls/progresscyl.h"
#include "formfixture.h"
#include "tablediskssystem.h"
#include "testfiles.h"
#include "storage/cataloguedocument.h"
#include "ui/dupfiles.h"
#include "ui/filelistmodel.h"
#include "ui/prompts.h"
#include "workspace/diskarbiter.h"
#include "workspace/jobrunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;
using Message = ScriptedPrompts::Message;
using Sets = QList<QStringList>;

namespace {

// Three distinct codes given to records; records that share one form a set.
const QString M = u"0cc175b9c0f1b6a831c399e269772661"_s;
const QString N = u"92eb5ffee6ae2fec3ad71c777531578f"_s;
const QString P = u"4a8a08f09d37b73795649038408b5f33"_s;
// Two codes of one key (hashText), which still make no pair.
const QString KeyTwinA = u"900150983cd24fb0d6963f7d28e17f36"_s;
const QString KeyTwinB = u"900150983cd24fb0d6963f7d28e17f0f"_s;
// The prompt a command shows when no selected file is in view; several tests expect it more than
// once.
const QString SelectFilesFirst = u"Please select the file(s) and try again."_s;
// The content of the real files of a set, and its code.
const QByteArray Copy = "the bytes every copy of the set holds";
// Computed from Copy so that records made by addCopy match what their real files hold, until a
// test rewrites a file.
const QString CopyMd5 = QString::fromLatin1(QCryptographicHash::hash(Copy, QCryptographicHash::Md5).toHex());

// Receives the files that the window asks the system to open.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // Registers this object for file URLs, so a local file that the window opens through
    // QDesktopServices reaches open() instead of another application. The slot is named by string
    // and must keep this name and signature.
    OpenedFiles() { QDesktopServices::setUrlHandler(u"file"_s, this, "open"); }
    // Unregistered in the destructor, so that no handler is left pointing to a destroyed object.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(u"file"_s); }
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

struct Fixture : FormFixture
{
    // Counts the records added; add and addCopy both step it, so dates, and the sizes that add
    // gives, differ from record to record.
    int serial = 0;

    // A record under a catalogue path such as A\B\; every record has a size of its own.
    FileDat *add(const QString &path, const QString &name, const QString &md5,
                 const QString &realPath = u"/nowhere/"_s, quint8 state = StateDone)
    {
        FileDat made;
        made.name = name;
        // The first record gets 101 bytes, the next 102, and so on, so equal sizes never make a
        // pair; the status line test relies on 101, 102 and 103.
        made.size = 100 + ++serial;
        made.fileDate = 45000.5 + serial;
        made.realPath = realPath;
        made.md5 = md5;
        made.comment = u"note "_s + name;
        // A record without a code that would be done is made pending instead, so it awaits its
        // digest and never pairs.
        made.state = md5.isEmpty() && state == StateDone ? quint8(StatePending) : state;
        // addRecordAtPath returns the folder, whose last record is the one just added.
        return form->addRecordAtPath(path, made)->records().back().get();
    }
    // A record of a file holding Copy, as its digest recorded it; the file itself is the test's.
    FileDat *addCopy(const QString &path, const QString &name, const QString &realPath, quint8 state = StateDone)
    {
        FileDat made;
        made.name = name;
        // The recorded size equals the content's, as for a file whose digest was taken from what
        // it holds.
        made.size = Copy.size();
        made.fileDate = 45000.5 + ++serial;
        made.realPath = realPath;
        made.md5 = CopyMd5;
        made.state = state;
        return form->addRecordAtPath(path, made)->records().back().get();
    }
    Folder *folder(const QString &path) const
    {
        Folder *found = nullptr;
        // Every folder is visited; the first whose full path, such as "A\B\", matches is kept, and
        // a missing one stops the run.
        form->catalogue().forEachFolder([&](Folder *each) {
            if (!found && Catalogue::folderPath(each) == path)
                found = each;
        });
        if (!found)
            qFatal("no folder %s", qPrintable(path));
        return found;
    }
    QStringList recordNames(const Folder *folder) const
    {
        QStringList names;
        for (const auto &record : folder->records())
            names << record->name;
        return names;
    }

    // Runs a search and, with its window shown beside the main window, the test's steps.
    // Returns whether the window came.
    bool inWindow(bool wholeCatalogue, const std::function<void(DupFilesForm &)> &steps)
    {
        bool shown = false;
        // The viewer gets the window the search made, and the steps run only once it is exposed.
        // shown is read after the search call returns, so it tells whether a window came at all.
        // wholeCatalogue picks the whole-catalogue search, otherwise the search of the current
        // folder.
        form->setDuplicatesViewer([&](DupFilesForm &window) {
            shown = true;
            testModelsOf(&window);
            window.show();
            if (QTest::qWaitForWindowExposed(&window))
                steps(window);
        });
        wholeCatalogue ? form->searchAllDupBtClick() : form->checkDupBtClick();
        return shown;
    }
};

QTableView *setsList(DupFilesForm &window)
{
    return window.findChild<QTableView *>(u"SetsList"_s);
}

QTableView *filesList(DupFilesForm &window)
{
    return window.findChild<QTableView *>(u"FilesList"_s);
}

QAction *menuItem(DupFilesForm &window, const QString &name)
{
    return window.findChild<QAction *>(name);
}

// Texts of one column of every row, in the table's order; the default column 0 holds a set's
// number or a file's name.
QStringList column(QTableView *list, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, column).data().toString();
    return texts;
}

// Horizontal captions read from the header's model, in section order.
QStringList column(QHeaderView *header)
{
    QStringList captions;
    for (int section = 0; section < header->count(); ++section)
        captions << header->model()->headerData(section, Qt::Horizontal).toString();
    return captions;
}

// Clicks the centre of the row's first cell; with Control held, the click adds the row to the
// files list's selection.
void clickRow(QTableView *list, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Read from the window's own sets, not from the table, so it works even before the window has
// shown them.
Sets setNames(const DupFilesForm &window)
{
    Sets sets;
    for (int row = 0; row < window.setCount(); ++row) {
        QStringList names;
        for (const FileDat *record : window.setRecords(row))
            names << record->name;
        sets << names;
    }
    return sets;
}


// A disk of the shelf, last seen at /media/LABEL.
Disk shelfDisk(const QString &uuid, const QString &label)
{
    // The identity holds the UUID, an empty second field and the vfat type; the mount point is
    // where the shelf last saw the disk.
    Disk disk;
    disk.identity = {uuid, QString(), u"vfat"_s};
    disk.label = label;
    disk.mountPoint = u"/media/"_s + label;
    return disk;
}

// The filesystem of that UUID mounted at /media/LABEL.
Mounted mountedDisk(const QString &uuid, const QString &label)
{
    // A mount entry matching shelfDisk by UUID and label, for TableDiskSystem to report as
    // connected.
    return {u"/media/"_s + label, u"/dev/sdb1"_s, u"vfat"_s, uuid, label};
}

// ---- For the commands that act on every set and on the disk

// The names of the files list's selected rows, in list order.
QStringList selectedNames(DupFilesForm &window)
{
    // Only rows of the set now shown exist in the list; the names come from column 0.
    QStringList names;
    QTableView *files = filesList(window);
    for (int row = 0; row < files->model()->rowCount(); ++row) {
        if (files->selectionModel()->isRowSelected(row, {}))
            names << files->model()->index(row, 0).data().toString();
    }
    return names;
}

// Each listed set's selected files, as the window shows them one set after another.
Sets selectedInEverySet(DupFilesForm &window)
{
    // Clicking each set replaces the files list, so this shows every set in turn and leaves the
    // last one shown. It relies on the window keeping each set's selection while another set is
    // shown.
    Sets selected;
    for (int row = 0; row < setsList(window)->model()->rowCount(); ++row) {
        clickRow(setsList(window), row);
        selected << selectedNames(window);
    }
    return selected;
}

QString labelText(DupFilesForm &window, const QString &name)
{
    return window.findChild<QLabel *>(name)->text();
}

// Every listed set: its number, members, size of one and wasted space.
QStringList setFigures(DupFilesForm &window)
{
    QStringList rows;
    // All columns of a row are joined by single spaces, so a set of three 2,000,000-byte files
    // reads "1 3 1.91MB 3.81MB".
    QAbstractItemModel *sets = setsList(window)->model();
    for (int row = 0; row < sets->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < sets->columnCount(); ++col)
            cells << sets->index(row, col).data().toString();
        rows << cells.join(u' ');
    }
    return rows;
}

// Runs a command of the menu; one that removes files from disk is waited for, since it checks
// and removes them as a job while the window goes on.
void runCommand(DupFilesForm &window, const QString &item)
{
    menuItem(window, item)->trigger();
    // Commands that remove nothing from disk leave isRemoving false, so the wait ends at once; a
    // disk removal gets up to a minute.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRemoving(), 60'000);
}

// Holds a window's check and removal of files before one file, until released or stopped: the
// job's thread waits there, the window's goes on.
struct RemovalGate
{
    // Shared, so the callable given to the window keeps the state alive even if it is called after
    // the RemovalGate is gone.
    struct State
    {
        qint64 holdBefore = 0; // the file, counted from 0
        // Atomic because the job's thread writes held and reads released while the test's thread
        // does the reverse.
        std::atomic<bool> held{false};
        std::atomic<bool> released{false};
        std::atomic<bool> offTheWindowThread{false};
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit RemovalGate(qint64 holdBefore) { state->holdBefore = holdBefore; }
    // Released on destruction, so that a test failing while the job is held does not leave it
    // waiting.
    ~RemovalGate() { state->released = true; }
    void install(DupFilesForm &window) const
    {
        // The installing thread is the window's; it is captured so that the callable can tell
        // which thread calls it.
        window.setRemovalGate([state = state, windowThread = QThread::currentThread()](const JobProgress &progress,
                                                                                       const std::atomic<bool> &stop) {
            // Only the progress whose filesDone equals holdBefore holds, and never once released:
            // RemovalGate(1) lets the first file through and waits before the second.
            if (progress.filesDone != state->holdBefore || state->released)
                return;
            state->offTheWindowThread = QThread::currentThread() != windowThread;
            state->held = true;
            // Ends on release or on the job's stop flag, so a stop from the window also ends the
            // wait.
            while (!state->released && !stop)
                QThread::msleep(1);
        });
    }
    // Keeps the first file of every set and deletes the others: the command returns while the
    // job waits here.
    void deleteAllButTheFirst(DupFilesForm &window) const
    {
        // Installed before the commands, so the job started by Deletefiles is gated from its first
        // file; the confirmation's answer must already be queued.
        install(window);
        menuItem(window, u"KeepFirst"_s)->trigger();
        menuItem(window, u"Deletefiles"_s)->trigger();
    }
};

// The desktop's trash for one test: XDG_DATA_HOME points into a temporary folder, and so does
// HOME, so that the files of the test lie on the home's disk. Without a trash, XDG_DATA_HOME
// names a file, where no trash can be made.
class TrashHome
{
public:
    // HOME is set as well, so the test's files and the trash lie under one temporary folder, on
    // one disk.
    explicit TrashHome(bool usable)
    {
        const QString data = m_dir.filePath(u"data"_s);
        // A file where the data folder would be leaves the desktop no place to make a trash.
        if (!usable)
            writeTestFile(data, "not a folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("HOME", QFile::encodeName(m_dir.path()));
    }
    ~TrashHome()
    {
        // Each variable gets back the value it had before the test, or is unset if it had none.
        restore("XDG_DATA_HOME", m_data);
        restore("HOME", m_home);
    }
    // The trash lies under data/Trash: "files/copy1" names a trashed file and
    // "info/copy1.trashinfo" its record.
    QString trash(const QString &path) const { return m_dir.filePath(u"data/Trash/"_s + path); }

private:
    static std::optional<QByteArray> variable(const char *name)
    {
        // An unset variable is kept as nullopt, so restore unsets it rather than leaving it set
        // but empty.
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    // Members are initialised in declaration order, before the constructor body changes the
    // environment, so these hold the values from before the test.
    std::optional<QByteArray> m_data = variable("XDG_DATA_HOME");
    std::optional<QByteArray> m_home = variable("HOME");
    QTemporaryDir m_dir;
};

// A set of real files holding Copy: "keep" in A\ comes first, then "copy1" and "copy2" in B\.
struct CopiesFixture : Fixture
{
    // Declared before realPath and the records, whose initialisers use it, because members are
    // initialised in this order.
    QTemporaryDir dir;
    QString realPath = dir.path() + u'/';
    // keep, in A\, comes first in catalogue order, so KeepFirst keeps it and selects copy1 and
    // copy2.
    FileDat *keep = addFile(u"A\\"_s, u"keep"_s);
    FileDat *copy1 = addFile(u"B\\"_s, u"copy1"_s);
    FileDat *copy2 = addFile(u"B\\"_s, u"copy2"_s);

    FileDat *addFile(const QString &path, const QString &name)
    {
        // The real file is written before its record is added, so the record's code and size match
        // the file on disk.
        writeTestFile(dir.filePath(name), Copy);
        return addCopy(path, name, realPath);
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    bool inCatalogue(const FileDat *record) const
    {
        // Compared by address only, so a pointer to a disposed record is never read.
        return form->catalogue().findFirstRecord([&](const FileDat &each) { return &each == record; }) != nullptr;
    }
};

} // namespace

class TestDupFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- The searches

    void search_data()
    {
        // Each record: catalogue path, name, MD5 code; the folder made current; which search.
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<Sets>("sets");
        QTest::addColumn<QString>("message");

        // a and other share M while b has N; their names differ and each has its own size, so only
        // the code pairs them.
        QTest::newRow("folder: equal codes pair whatever the names and sizes")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, M}, {u"A\\"_s, u"b"_s, N}, {u"A\\"_s, u"other"_s, M}}
            << u"A\\"_s << false << Sets{{u"a"_s, u"other"_s}} << QString();
        // The set lists its members in the folder's order, z before y before x, not sorted by
        // name.
        QTest::newRow("folder: three equal records, one set in list order")
            << QList<QStringList>{{u"A\\"_s, u"z"_s, M}, {u"A\\"_s, u"y"_s, M}, {u"A\\"_s, u"x"_s, M}}
            << u"A\\"_s << false << Sets{{u"z"_s, u"y"_s, u"x"_s}} << QString();
        // The two codes share one hashText key but differ, so they form no set and the folder
        // search tells so.
        QTest::newRow("folder: same key, other code")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, KeyTwinA}, {u"A\\"_s, u"b"_s, KeyTwinB}}
            << u"A\\"_s << false << Sets{} << u"没有发现副本文件"_s;
        // Records without a code are pending and never pair.
        QTest::newRow("folder: records awaiting their digest")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, QString()}, {u"A\\"_s, u"b"_s, QString()}}
            << u"A\\"_s << false << Sets{} << u"没有发现副本文件"_s;
        QTest::newRow("folder: a single record")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, M}} << u"A\\"_s << false << Sets{} << u"没有发现副本文件"_s;
        QTest::newRow("folder: its subfolders are not searched")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, M}, {u"A\\B\\"_s, u"b"_s, M}, {u"A\\B\\"_s, u"c"_s, M}}
            << u"A\\"_s << false << Sets{} << u"没有发现副本文件"_s;
        // With no current folder, the folder search only asks for one.
        QTest::newRow("folder: none current")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, M}, {u"A\\"_s, u"b"_s, M}} << QString() << false << Sets{}
            << u"清选择文件夹并重试"_s;
        QTest::newRow("catalogue: nested folders and other roots, in pre-order")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, M},
                                  {u"C\\D\\E\\"_s, u"d"_s, N},
                                  {u"A\\B\\"_s, u"b"_s, M},
                                  {u"C\\"_s, u"c"_s, M},
                                  {u"A\\"_s, u"e"_s, N},
                                  {u"C\\"_s, u"f"_s, P}}
            << QString() << true << Sets{{u"a"_s, u"b"_s, u"c"_s}, {u"e"_s, u"d"_s}} << QString();
        // The whole-catalogue search reports no duplicates with a text of its own, ending in a
        // period.
        QTest::newRow("catalogue: nothing digested")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, QString()}, {u"A\\B\\"_s, u"b"_s, QString()}} << QString()
            << true << Sets{} << u"没有发现副本文件."_s;
        QTest::newRow("catalogue: same key, other code")
            << QList<QStringList>{{u"A\\"_s, u"a"_s, KeyTwinA}, {u"B\\"_s, u"b"_s, KeyTwinB}} << QString() << true
            << Sets{} << u"没有发现副本文件."_s;
    }
    void search()
    {
        QFETCH(QList<QStringList>, records);
        QFETCH(QString, current);
        QFETCH(bool, whole);
        QFETCH(Sets, sets);
        QFETCH(QString, message);
        Fixture f;
        for (const QStringList &record : records)
            f.add(record[0], record[1], record[2]);
        // An empty current leaves no folder selected.
        if (!current.isEmpty())
            f.selectFolder(f.folder(current));

        Sets found;
        bool restoredBeforeShowing = false;
        const bool shown = f.inWindow(whole, [&](DupFilesForm &window) {
            found = setNames(window);
            // Checked inside the window: the main form must be idle, with its search button
            // enabled again, before the window shows.
            restoredBeforeShowing = !f.form->isBusy() && f.button(u"SearchAllDupBt"_s)->isEnabled();
            // The sets list numbers its rows from 1; mid keeps as many numbers as there are sets.
            QCOMPARE(column(setsList(window)), QStringList({u"1"_s, u"2"_s}).mid(0, window.setCount()));
        });
        // A window comes exactly when sets are expected; otherwise only the message is shown.
        QCOMPARE(shown, !sets.isEmpty());
        QCOMPARE(found, sets);
        QCOMPARE(f.prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (shown)
            QVERIFY(restoredBeforeShowing);
        QVERIFY(!f.form->isBusy());
    }

    void missingRecordsWithACodeTakePart()
    {
        Fixture f;
        // A record whose file is missing but whose code is known takes part in a set like any
        // other.
        f.add(u"A\\"_s, u"gone"_s, M, u"/nowhere/"_s, StateMissing);
        f.add(u"A\\"_s, u"here"_s, M);
        Sets found;
        QVERIFY(f.inWindow(true, [&](DupFilesForm &window) { found = setNames(window); }));
        QCOMPARE(found, (Sets{{u"gone"_s, u"here"_s}}));
    }

    void withoutFoldersNothingHappens()
    {
        Fixture f;
        // A status shown beforehand must survive a search that finds nothing to search.
        f.form->showStatus(u"before"_s, true);
        QVERIFY(!f.inWindow(true, [](DupFilesForm &) {}));
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(f.status(), u"before"_s);
    }

    void statusAndProgressWhileSearching()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\B\\"_s, u"b"_s, M);
        f.add(u"C\\"_s, u"c"_s, N);
        f.add(u"C\\"_s, u"pending"_s, QString());
        QStringList statuses;
        bool alwaysBusy = true;
        QTimer watch; // runs whenever the search lets events run
        watch.setInterval(0);
        // Records each change of the status line and checks, whenever events run, that the form
        // stays busy with its search button disabled.
        connect(&watch, &QTimer::timeout, &watch, [&] {
            if (statuses.isEmpty() || statuses.last() != f.status())
                statuses << f.status();
            alwaysBusy = alwaysBusy && f.form->isBusy() && !f.button(u"SearchAllDupBt"_s)->isEnabled();
        });
        watch.start();
        // The viewer stops the watch, so only statuses from the search itself are collected.
        f.form->setDuplicatesViewer([&](DupFilesForm &) { watch.stop(); });
        f.form->searchAllDupBtClick();
        // Three codes are compared, those of a, b and c; the pending record has none and is left
        // out.
        QCOMPARE(statuses, (QStringList{u"加载效验值，请等待..."_s, u"比较3 效验值, 请等待..."_s}));
        QVERIFY(alwaysBusy);
        // Afterwards the status line is empty and the progress bar is back at 0.
        QCOMPARE(f.status(), QString());
        QCOMPARE(f.child<ProgressCyl>(u"ProgressBar"_s)->position(), 0);
    }

    void theWindowIsModal()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        bool seenModal = false;
        QTimer poll;
        poll.setInterval(10);
        // No viewer is installed, so the form shows its real window; the timer finds it as the
        // active modal widget and closes it with Escape so that the search call can return.
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto *window = qobject_cast<DupFilesForm *>(QApplication::activeModalWidget())) {
                seenModal = window->isVisible() && window->setCount() == 1;
                QTest::keyClick(filesList(*window), Qt::Key_Escape);
            }
        });
        poll.start();
        f.form->searchAllDupBtClick(); // returns once Escape has closed the window
        QVERIFY(seenModal);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // ---- The window

    void everyPairOfAGroupFilesItOnce()
    {
        // Fed every equal pair, as a pairwise comparison would, the window still keeps each
        // record once, sets in the order of their first members, and key twins apart.
        std::vector<std::unique_ptr<FileDat>> owned;
        std::vector<FileDat *> records;
        // Indices 0 to 8 get N, KeyTwinA, M, KeyTwinB, M, KeyTwinA, M, N, KeyTwinB, so the sets
        // expected are {0, 7}, {1, 5}, {2, 4, 6} and {3, 8}, ordered by first member.
        for (const QString &code : {N, KeyTwinA, M, KeyTwinB, M, KeyTwinA, M, N, KeyTwinB}) {
            owned.push_back(std::make_unique<FileDat>());
            owned.back()->name = QString::number(owned.size() - 1);
            owned.back()->md5 = code;
            records.push_back(owned.back().get());
        }
        ScriptedPrompts prompts;
        Workspace workspace;
        // The third argument becomes the caption of the files list's date column, checked at the
        // end.
        DupFilesForm window(prompts, workspace, u"date"_s);
        for (size_t i = 0; i < records.size(); ++i) {
            for (size_t j = i + 1; j < records.size(); ++j) {
                // M's three records give the pairs (2, 4), (2, 6) and (4, 6), yet each record
                // appears once in its set. The twin pairs arrive under one shared key and still
                // stay apart because their codes differ.
                if (records[i]->md5 == records[j]->md5)
                    window.addDuplicatePair(hashText(records[i]->md5.view()), records[i], records[j]);
            }
        }
        QCOMPARE(setNames(window), (Sets{{u"0"_s, u"7"_s}, {u"1"_s, u"5"_s}, {u"2"_s, u"4"_s, u"6"_s}, {u"3"_s, u"8"_s}}));
        QCOMPARE(setsList(window)->model()->rowCount(), 0); // shown with the window
        window.show();
        QCOMPARE(column(setsList(window)), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(window.findChild<QTableView *>(u"FilesList"_s)->model()->headerData(3, Qt::Horizontal).toString(),
                 u"date"_s);
    }

    void layout()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            QCOMPARE(window.objectName(), u"DupFilesForm"_s);
            QCOMPARE(window.windowTitle(), u"副本文件"_s);
            QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
            // The window has a fixed starting size, which is also its minimum.
            QCOMPARE(window.size(), QSize(680, 350));
            QCOMPARE(window.minimumSize(), QSize(680, 350));
            QCOMPARE(window.findChild<QLabel *>(u"TitleLabel"_s)->text(), u"副本文件"_s);
            auto *closeBt = window.findChild<ImageBt *>(u"CloseBt"_s);
            QCOMPARE(closeBt->toolTip(), u"关闭"_s);
            QCOMPARE(closeBt->geometry(), QRect(655, 6, 21, 21));

            QCOMPARE(column(setsList(window)->horizontalHeader()), (QStringList{u"设置"_s, u"文件数"_s, u"大小"_s, u"浪费空间"_s}));
            QCOMPARE(setsList(window)->selectionMode(), QAbstractItemView::SingleSelection);
            QCOMPARE(setsList(window)->width(), 285); // wide enough for the figures beside the numbers
            QAbstractItemModel *files = filesList(window)->model();
            QStringList captions;
            for (int section = 0; section < files->columnCount(); ++section)
                captions << files->headerData(section, Qt::Horizontal).toString();
            // The date caption is whatever the main list's model uses, so both lists name that
            // column alike.
            const QString dateCaption =
                f.listModel()->headerData(FileListModel::DateColumn, Qt::Horizontal).toString();
            QCOMPARE(captions, (QStringList{u"文件名"_s, u"路径"_s, u"大小"_s, dateCaption, u"备注"_s,
                                            u"MD5 码"_s, u"真实文件路径"_s, u"磁盘"_s}));
            QCOMPARE(filesList(window)->selectionMode(), QAbstractItemView::ExtendedSelection);

            // The popup menu's items read as object name and text; the separator has neither,
            // hence " ".
            QStringList items;
            for (QAction *action : window.findChild<QMenu *>(u"PopupMenu1"_s)->actions())
                items << action->objectName() + u' ' + action->text();
            QCOMPARE(items, (QStringList{u"Shellopen 外壳打开"_s, u"SelectallBt 选择所有文件"_s,
                                         u"RemovefilesBt 从主列表中移除已选文件"_s, u"Deletefiles 删除硬盘文件"_s,
                                         u"Trashfiles 移到回收站"_s, u" "_s, u"KeeponeBt 每组保留一个"_s}));

            // The path column takes what the others leave.
            window.resize(900, 400);
            // After a resize the path column takes what the other columns leave: the list's width
            // less 377 pixels.
            QTRY_COMPARE(filesList(window)->horizontalHeader()->sectionSize(1), filesList(window)->width() - 377);
        });
    }

    void selectingASetListsItsFiles()
    {
        Fixture f;
        FileDat *a = f.add(u"A\\B\\"_s, u"a"_s, M, u"/disk/photos/"_s);
        f.add(u"C\\"_s, u"b"_s, M);
        f.add(u"C\\"_s, u"c"_s, N);
        f.add(u"A\\"_s, u"d"_s, N);
        f.selectFolder(f.folder(u"A\\B\\"_s));
        // The main list's text for a's date; the window must format it the same way.
        const QString mainDateText = f.listModel()->index(0, FileListModel::DateColumn).data().toString();
        f.inWindow(true, [&](DupFilesForm &window) {
            QTableView *sets = setsList(window);
            QTableView *files = filesList(window);
            QCOMPARE(files->model()->rowCount(), 0);

            clickRow(sets, 1); // d in A\ comes first: the set of N is the first
            QStringList row;
            for (int col = 0; col < files->model()->columnCount(); ++col)
                row << files->model()->index(0, col).data().toString();
            // Columns: name, catalogue path, size, date, comment, code, real path and disk, empty
            // here because a has no disk.
            QCOMPARE(row, (QStringList{u"a"_s, u"A\\B\\"_s, QString::number(a->size), mainDateText,
                                       u"note a"_s, M, u"/disk/photos/"_s, QString()}));
            QCOMPARE(column(files), (QStringList{u"a"_s, u"b"_s}));
            QCOMPARE(files->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                     Qt::AlignRight);
            // Choosing a set moves the focus to its files.
            QTRY_COMPARE(QApplication::focusWidget(), files);

            clickRow(sets, 0); // another set replaces the files
            QCOMPARE(column(files), (QStringList{u"d"_s, u"c"_s}));

            // A click beside the sets lets go of the set.
            QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, QPoint(20, sets->viewport()->height() - 5));
            // A click below the last row clears the sets' selection and empties the files list.
            QVERIFY(!sets->selectionModel()->hasSelection());
            QCOMPARE(files->model()->rowCount(), 0);
        });
    }

    // Each member names the disk it is on, and says while that disk is not connected; the names
    // follow the mounts and the shelf while the window is open.
    void eachMemberShowsItsDisk()
    {
        Fixture f;
        // Two disks on the shelf, of which only STICK is mounted at first.
        const Disk::Number stick = f.form->catalogue().addDisk(shelfDisk(u"AAAA-1111"_s, u"STICK"_s));
        const Disk::Number archive = f.form->catalogue().addDisk(shelfDisk(u"BBBB-2222"_s, u"ARCHIVE"_s));
        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(std::vector{mountedDisk(u"AAAA-1111"_s, u"STICK"_s)}));
        f.add(u"A\\"_s, u"a"_s, M)->disk = stick;
        f.add(u"A\\"_s, u"b"_s, M)->disk = archive;
        f.add(u"A\\"_s, u"c"_s, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            QTableView *files = filesList(window);
            // The disk column is the last one.
            const int disks = files->model()->columnCount() - 1;
            // c has no disk and shows nothing; ARCHIVE, not mounted, is marked as not connected.
            QCOMPARE(column(files, disks), (QStringList{u"STICK"_s, u"ARCHIVE (未连接)"_s, QString()}));

            // Swapping the disk system changes the marks without reopening the window or choosing
            // the set again.
            f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(std::vector{mountedDisk(u"BBBB-2222"_s, u"ARCHIVE"_s)}));
            QCOMPARE(column(files, disks), (QStringList{u"STICK (未连接)"_s, u"ARCHIVE"_s, QString()}));

            Disk renamed = *f.form->catalogue().shelf().find(stick);
            renamed.name = u"Photos 2019"_s;
            // A name given on the shelf replaces the label in the column at once.
            f.form->catalogue().updateDisk(renamed);
            QCOMPARE(column(files, disks), (QStringList{u"Photos 2019 (未连接)"_s, u"ARCHIVE"_s, QString()}));
        });
    }

    // The window opens with no set chosen: none is marked, and no files are listed.
    void noSetIsMarkedWhenTheWindowOpens()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        f.add(u"A\\"_s, u"c"_s, N);
        f.add(u"A\\"_s, u"d"_s, N);
        f.inWindow(true, [&](DupFilesForm &window) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTableView *sets = setsList(window);
            QTRY_VERIFY(window.isAncestorOf(QApplication::focusWidget()));
            QVERIFY(!sets->currentIndex().isValid());
            QVERIFY(!sets->selectionModel()->hasSelection());
            QCOMPARE(filesList(window)->model()->rowCount(), 0);

            // The colour that marks a focused row; the pixel near the left edge of each row must
            // not have it.
            const QColor focusMark(0x80, 0x80, 0xFF);
            const QImage drawn = sets->viewport()->grab().toImage();
            for (int row = 0; row < sets->model()->rowCount(); ++row) {
                const QRect cell = sets->visualRect(sets->model()->index(row, 0));
                QVERIFY2(drawn.pixelColor(cell.left() + 2, cell.center().y()) != focusMark,
                         qPrintable(u"set row %1 is marked"_s.arg(row)));
            }

            // The keys still reach the sets: Down takes the first one.
            sets->setFocus();
            // With the focus on the sets, Down makes the first set current and lists its two
            // files.
            QTest::keyClick(sets, Qt::Key_Down);
            QCOMPARE(sets->currentIndex().row(), 0);
            QCOMPARE(filesList(window)->model()->rowCount(), 2);
        });
    }

    void hoverSelectsARow()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            QTableView *files = filesList(window);
            // Through the window itself: the main window may lie under the same point.
            const QPoint row1 = files->visualRect(files->model()->index(1, 0)).center();
            QTest::mouseMove(window.windowHandle(), files->viewport()->mapTo(&window, row1));
            QTRY_VERIFY(files->selectionModel()->isRowSelected(1));
            // Hovering over a file selects its row, and the cursor becomes a pointing hand.
            QCOMPARE(files->viewport()->cursor().shape(), Qt::PointingHandCursor);
        });
    }

    void commandsNeedASelection()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            // With no set chosen, each of the four commands prompts once: Shellopen and
            // SelectallBt with texts of their own, the two removals with SelectFilesFirst.
            for (const QString &item : {u"Shellopen"_s, u"SelectallBt"_s, u"RemovefilesBt"_s, u"Deletefiles"_s})
                menuItem(window, item)->trigger();
            clickRow(setsList(window), 0); // a set, but no file
            menuItem(window, u"RemovefilesBt"_s)->trigger();
        });
        QCOMPARE(f.prompts.texts(),
                 (QStringList{u"Please select the file and try again."_s, u"Please select a set and try again."_s,
                              SelectFilesFirst, SelectFilesFirst, SelectFilesFirst}));
        // Nothing left the catalogue.
        QCOMPARE(f.form->catalogue().rootFolders().front()->records().size(), size_t(2));
    }

    void selectAll()
    {
        Fixture f;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
            f.add(u"A\\"_s, name, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            menuItem(window, u"SelectallBt"_s)->trigger();
            QCOMPARE(filesList(window)->selectionModel()->selectedRows().size(), 3);
        });
    }

    void removeFromTheCatalogue()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"busy"_s, M, u"/nowhere/"_s, StateComputing);
        f.add(u"A\\"_s, u"b"_s, M);
        f.add(u"A\\"_s, u"c"_s, M);
        f.add(u"A\\"_s, u"d"_s, N);
        f.selectFolder(f.folder(u"A\\"_s));
        // Answers are used in order: No to the first removal, Yes to the second and third.
        f.prompts.answer(Prompts::Answer::No);
        f.prompts.answer(Prompts::Answer::Yes);
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(false, [&](DupFilesForm &window) {
            QTableView *files = filesList(window);
            clickRow(setsList(window), 0);
            // Row 2 is b: the files list holds a, busy, b and c in folder order, while d has
            // another code.
            clickRow(files, 2);
            menuItem(window, u"RemovefilesBt"_s)->trigger(); // No: nothing goes
            QCOMPARE(column(files), (QStringList{u"a"_s, u"busy"_s, u"b"_s, u"c"_s}));

            menuItem(window, u"RemovefilesBt"_s)->trigger();
            QCOMPARE(column(files), (QStringList{u"a"_s, u"busy"_s, u"c"_s}));
            // SaveMdBt enabled shows that the catalogue counts as changed.
            QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
            // The main list shows its folder again, without the record.
            QCOMPARE(f.listModel()->rowCount(), 4);

            // a, busy and c are selected, and the question counts all three.
            clickRow(files, 0);
            clickRow(files, 1, Qt::ControlModifier);
            clickRow(files, 2, Qt::ControlModifier);
            menuItem(window, u"RemovefilesBt"_s)->trigger(); // the record being digested stays
            // busy is being digested, so it stays while a and c go; a set left with one member is
            // still listed.
            QCOMPARE(column(files), QStringList{u"busy"_s});
            QVERIFY(!files->selectionModel()->hasSelection());
            QCOMPARE(setNames(window), Sets{{u"busy"_s}});
            QVERIFY(!f.form->isBusy());
        });
        QCOMPARE(f.prompts.messages,
                 (QList<Message>{{Kind::Confirm, u"File \"b\" will be removed from the main list, continue?"_s},
                                 {Kind::Confirm, u"File \"b\" will be removed from the main list, continue?"_s},
                                 {Kind::Confirm, u"3 files will be removed from the main list, continue?"_s}}));
        // The catalogue keeps busy and d, the record outside every set.
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)), (QStringList{u"busy"_s, u"d"_s}));
    }

    void emptiedSetsLeaveAndNumbersStay()
    {
        Fixture f;
        // Sets in order: 1 is M (a1, a2), 2 is N (b1, b2), 3 is P (c1, c2).
        for (const auto &[name, code] : {std::pair{u"a1"_s, M}, std::pair{u"b1"_s, N}, std::pair{u"c1"_s, P},
                                         std::pair{u"a2"_s, M}, std::pair{u"b2"_s, N}, std::pair{u"c2"_s, P}})
            f.add(u"A\\"_s, name, code);
        f.selectFolder(f.folder(u"A\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            QTableView *sets = setsList(window);
            QTableView *files = filesList(window);
            // Row 1 is set 2, the one of N.
            clickRow(sets, 1);
            files->setFocus();
            files->selectAll();
            QTest::keyClick(files, Qt::Key_Delete); // asks, then removes
            // The emptied set leaves and the others keep their numbers, 1 and 3 rather than 1 and
            // 2.
            QCOMPARE(column(sets), (QStringList{u"1"_s, u"3"_s}));
            QCOMPARE(files->model()->rowCount(), 0);
            QVERIFY(!sets->selectionModel()->hasSelection());

            // Row 1 is now set 3, holding c1 and c2.
            clickRow(sets, 1);
            clickRow(files, 0); // a set left with one record stays
            menuItem(window, u"RemovefilesBt"_s)->trigger();
            QCOMPARE(column(sets), (QStringList{u"1"_s, u"3"_s}));
            QCOMPARE(column(files), QStringList{u"c2"_s});
        });
        QCOMPARE(f.prompts.texts(), (QStringList{u"2 files will be removed from the main list, continue?"_s,
                                                 u"File \"c1\" will be removed from the main list, continue?"_s}));
        // a1, a2 and c2 remain of the six records.
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)), (QStringList{u"a1"_s, u"a2"_s, u"c2"_s}));
        QCOMPARE(f.listModel()->rowCount(), 3);
    }

    void deleteFromDisk_data()
    {
        // Records: name and how its file stands: "file" on disk, "nopath" without real path,
        // "gone" not on disk, "busy" on disk but being digested.
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("left"); // the records still in the set, in order

        // The record without a path stays untouched while the two files go; the summary counts all
        // three as analysed.
        QTest::newRow("one without path, the rest exist")
            << QStringList{u"nopath"_s, u"file"_s, u"file"_s} << u"Warning: 3 files will be deleted from disk, continue?"_s
            << u"Results for 3 analyzed file(s):\n\n1 file(s) wasn't deleted because doesn't have real filepath.\n"
               u"All selected files deleted."_s
            << QStringList{u"0 nopath"_s};
        QTest::newRow("all without path")
            << QStringList{u"nopath"_s, u"nopath"_s} << u"Warning: 2 files will be deleted from disk, continue?"_s
            << u"Results for 2 analyzed file(s):\n\n2 file(s) wasn't deleted because doesn't have real filepath."_s
            << QStringList{u"0 nopath"_s, u"1 nopath"_s};
        // The missing file's record stays and is marked in the window; the other two files go.
        QTest::newRow("a missing file is marked")
            << QStringList{u"gone"_s, u"file"_s, u"file"_s} << u"Warning: 3 files will be deleted from disk, continue?"_s
            << u"Results for 3 analyzed file(s):\n\n1 file(s) wasn't deleted because doesn't exist, was marked."_s
            << QStringList{u"0 gone"_s};
        // The file being digested stays with its record, while the summary still reports every
        // selected file deleted.
        QTest::newRow("the record being digested stays")
            << QStringList{u"busy"_s, u"file"_s, u"file"_s} << u"Warning: 3 files will be deleted from disk, continue?"_s
            << u"Results for 3 analyzed file(s):\n\nAll selected files deleted."_s << QStringList{u"0 busy"_s};
        // A single file is asked about by its name.
        QTest::newRow("one file") << QStringList{u"file"_s} << u"Warning: file \"0 file\" will be deleted from disk, continue?"_s
                                  << u"Results for 1 analyzed file(s):\n\nAll selected files deleted."_s << QStringList{};
        // "link" is a link to the first record's file: deleting either would leave the other
        // pointing nowhere, so neither goes; other files do.
        QTest::newRow("a link to another member's file")
            << QStringList{u"file"_s, u"link"_s, u"file"_s} << u"Warning: 3 files will be deleted from disk, continue?"_s
            << u"Results for 3 analyzed file(s):\n\n2 file(s) weren't deleted because another file of the set is the "
               u"same disk file."_s
            << QStringList{u"0 file"_s, u"1 link"_s};
    }
    void deleteFromDisk()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QString, question);
        QFETCH(QString, summary);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The path ends with the native separator, so a record's file is realPath followed by its
        // name.
        const QString realPath = QDir::toNativeSeparators(dir.path()) + QDir::separator();
        Fixture f;
        QList<FileDat *> records;
        for (int i = 0; i < kinds.size(); ++i) {
            const QString name = QString::number(i) + u' ' + kinds[i];
            // Only file and busy records get real files: gone has none, link is a symbolic link to
            // "0 file" made by QFile::link, and nopath records have no real path.
            if (kinds[i] == u"file"_s || kinds[i] == u"busy"_s)
                writeTestFile(dir.filePath(name), Copy);
            else if (kinds[i] == u"link"_s)
                QVERIFY(QFile::link(dir.filePath(u"0 file"_s), dir.filePath(name)));
            // Each is a copy of Copy in A\, so all of them, with the partner, form one set.
            records << f.addCopy(u"A\\"_s, name, kinds[i] == u"nopath"_s ? QString() : realPath,
                                 kinds[i] == u"busy"_s ? StateComputing : StateDone);
        }
        // Keeps the set when every file goes, and a copy of the content on disk.
        writeTestFile(dir.filePath(u"partner"_s), Copy);
        f.addCopy(u"A\\"_s, u"partner"_s, realPath);
        f.selectFolder(f.folder(u"A\\"_s));
        // One Yes, for the confirmation.
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            QTableView *files = filesList(window);
            clickRow(setsList(window), 0);
            clickRow(files, 0);
            // Every record is selected except the partner, which comes last.
            for (int row = 1; row < kinds.size(); ++row)
                clickRow(files, row, Qt::ControlModifier);
            runCommand(window, u"Deletefiles"_s);
            QCOMPARE(column(files), left + QStringList{u"partner"_s});
            for (int row = 0; row < left.size(); ++row) {
                // The marked missing record shows Pictures::fileImage(2) and every other one
                // fileImage(1).
                const int expected = left[row].endsWith(u"gone"_s) ? 2 : 1;
                QCOMPARE(files->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
                         Pictures::fileImage(expected).toImage());
            }
            QVERIFY(!files->selectionModel()->hasSelection());
        });
        QCOMPARE(f.prompts.messages, (QList<Message>{{Kind::Confirm, question}, {Kind::Information, summary}}));
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)), left + QStringList{u"partner"_s});
        for (int i = 0; i < kinds.size(); ++i) {
            const QString name = QString::number(i) + u' ' + kinds[i];
            if (kinds[i] == u"file"_s || kinds[i] == u"busy"_s || kinds[i] == u"link"_s)
                QCOMPARE(QFile::exists(dir.filePath(name)), left.contains(name)); // what stays, stays on disk
        }
        // SaveMdBt enabled: the catalogue counts as changed.
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        // The main list shows the same records: those left plus the partner.
        QCOMPARE(f.listModel()->rowCount(), left.size() + 1);
        if (kinds.first() == u"gone"_s)
            QCOMPARE(records.first()->state, quint8(StateDone)); // marked in the window only
    }

    void nothingRemovedStillCountsAsChanged()
    {
        Fixture f;
        // busy is being digested, so the removal leaves it, yet the catalogue still counts as
        // changed.
        f.add(u"A\\"_s, u"busy"_s, M, u"/nowhere/"_s, StateComputing);
        f.add(u"A\\"_s, u"b"_s, M);
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            clickRow(filesList(window), 0);
            menuItem(window, u"RemovefilesBt"_s)->trigger();
            QCOMPARE(column(filesList(window)), (QStringList{u"busy"_s, u"b"_s}));
        });
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    // After a removal the main window lists its folder again and counts it on the status line,
    // also when the file to delete was missing and nothing left.
    void theMainStatusLineCountsTheFolderAfterARemoval_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("status");
        // Removing b from the catalogue leaves a and c: 101 + 103 = 204 bytes.
        QTest::newRow("remove from the catalogue") << u"RemovefilesBt"_s << u"2 files, 204Bytes"_s;
        // b's real file under /nowhere/ does not exist, so its record stays: three records, 101 +
        // 102 + 103 = 306 bytes.
        QTest::newRow("delete a missing file") << u"Deletefiles"_s << u"3 files, 306Bytes"_s;
    }
    void theMainStatusLineCountsTheFolderAfterARemoval()
    {
        QFETCH(QString, command);
        QFETCH(QString, status);
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M); // 101 bytes
        f.add(u"A\\"_s, u"b"_s, M); // 102 bytes
        f.add(u"A\\"_s, u"c"_s, N); // 103 bytes
        f.selectFolder(f.folder(u"A\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            // Cleared first, so that the status compared is one written after the removal.
            f.form->showStatus(QString(), true);
            clickRow(setsList(window), 0);
            // Row 1 is b.
            clickRow(filesList(window), 1);
            runCommand(window, command);
            QCOMPARE(f.status(), status);
        });
    }

    void shellOpen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(u"here.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString realPath = QDir::toNativeSeparators(dir.path()); // without a separator at the end
        Fixture f;
        f.add(u"A\\"_s, u"here.txt"_s, M, realPath);
        f.add(u"A\\"_s, u"vanished.txt"_s, M, realPath);
        f.add(u"A\\"_s, u"nopath.txt"_s, M, QString());
        OpenedFiles opened;
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            // Rows 2, 1 and 0 are nopath, vanished and here: the first only informs, the second
            // reports a missing file, the third opens.
            for (int row : {2, 1, 0}) {
                clickRow(filesList(window), row);
                menuItem(window, u"Shellopen"_s)->trigger();
            }
        });
        // The window puts a separator between a real path lacking one and the name.
        const QString vanished = realPath + QDir::separator() + u"vanished.txt"_s;
        QCOMPARE(f.prompts.messages,
                 (QList<Message>{{Kind::Information, u"Selected file doesn't have real path."_s},
                                 {Kind::Error, u"Error, file doesn't exist.\n\""_s + vanished + u'"'}}));
        // Only the file that exists reaches the handler.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(u"here.txt"_s))});
    }

    void escapeAndCloseButtonClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape in the sets list") << true;
        QTest::newRow("close button") << false;
    }
    void escapeAndCloseButtonClose()
    {
        QFETCH(bool, escape);
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            if (escape) {
                setsList(window)->setFocus();
                QTest::keyClick(setsList(window), Qt::Key_Escape);
            } else {
                QTest::mouseClick(window.findChild<ImageBt *>(u"CloseBt"_s), Qt::LeftButton);
            }
            QVERIFY(!window.isVisible());
            QCOMPARE(window.setCount(), 0); // the set lists are let go
        });
        // Closing removes nothing from the catalogue.
        QCOMPARE(f.form->catalogue().rootFolders().front()->records().size(), size_t(2));
    }

    void titleDrag()
    {
        Fixture f;
        f.add(u"A\\"_s, u"a"_s, M);
        f.add(u"A\\"_s, u"b"_s, M);
        f.inWindow(true, [&](DupFilesForm &window) {
            // A press on the title starts a drag; the test expects the drag to have ended once the
            // window is moved.
            QTest::mousePress(window.findChild<QLabel *>(u"TitleLabel"_s), Qt::LeftButton);
            QVERIFY(window.isDragging());
            window.move(window.pos() + QPoint(10, 10));
            QTRY_VERIFY(!window.isDragging());
            QTest::mouseRelease(window.findChild<QLabel *>(u"TitleLabel"_s), Qt::LeftButton);
        });
    }

    // ---- What the sets cost

    void figuresBesideTheSets()
    {
        Fixture f;
        // Set M holds three files of 2,000,000 bytes, N two of 500, and P f of 300 with g of 100.
        for (const auto &[name, code, size] : {std::tuple{u"a"_s, M, 2'000'000}, std::tuple{u"d"_s, N, 500},
                                               std::tuple{u"f"_s, P, 300}, std::tuple{u"b"_s, M, 2'000'000},
                                               std::tuple{u"e"_s, N, 500}, std::tuple{u"g"_s, P, 100},
                                               std::tuple{u"c"_s, M, 2'000'000}})
            f.add(u"A\\"_s, name, code)->size = size;
        f.inWindow(true, [&](DupFilesForm &window) {
            // A member of another size (a stale record) counts with the largest as the copy kept.
            QCOMPARE(setFigures(window), (QStringList{u"1 3 1.91MB 3.81MB"_s, u"2 2 500Bytes 500Bytes"_s,
                                                      u"3 2 300Bytes 100Bytes"_s}));
            // M shows 1.91MB for one copy (2,000,000 / 1,048,576) and 3.81MB wasted by the other
            // two; P keeps 300 as the copy and wastes g's 100. The total, 4,000,000 + 500 + 100 =
            // 4,000,600 bytes, shows as 3.82MB.
            QCOMPARE(labelText(window, u"TotalsLabel"_s), u"3 组副本, 浪费 3.82MB"_s);

            QHeaderView *header = setsList(window)->horizontalHeader();
            // Two clicks on the wasted column's header sort both ways; ascending by wasted space
            // gives 3 (100), 2 (500), 1 (4,000,000).
            for (int click = 0; click < 2; ++click) {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
                const QStringList byWasted{u"3"_s, u"2"_s, u"1"_s};
                const QStringList expected = header->sortIndicatorOrder() == Qt::AscendingOrder
                    ? byWasted
                    : QStringList(byWasted.rbegin(), byWasted.rend());
                QCOMPARE(column(setsList(window)), expected);
            }
            // The files listed are those of the set clicked, wherever the sorting put it.
            clickRow(setsList(window), 0);
            QCOMPARE(column(filesList(window)), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        });
    }

    // Hard links and one path twice are one disk file: one copy, which wastes nothing.
    void oneDiskFileWastesNothing()
    {
        CopiesFixture f; // keep, copy1 and copy2: three files
        const QByteArray other = "another content";
        const QString otherMd5 = QString::fromLatin1(QCryptographicHash::hash(other, QCryptographicHash::Md5).toHex());
        writeTestFile(f.file(u"solo"_s), other);
        writeTestFile(f.file(u"twice"_s), other + '!');
        // ::link makes hard links and returns 0 on success: keeplink is keep's file and sololink
        // is solo's.
        for (const auto &[target, link] : {std::pair{u"keep"_s, u"keeplink"_s}, std::pair{u"solo"_s, u"sololink"_s}})
            QVERIFY(::link(QFile::encodeName(f.file(target)).constData(), QFile::encodeName(f.file(link)).constData()) == 0);
        // keeplink joins the first set as a fourth member, though its file is keep's.
        f.addCopy(u"B\\"_s, u"keeplink"_s, f.realPath);
        for (const QString &name : {u"solo"_s, u"sololink"_s})
            f.add(u"C\\"_s, name, otherMd5, f.realPath)->size = other.size();
        // The same path recorded twice: two members that are one file.
        for (int i = 0; i < 2; ++i)
            f.add(u"D\\"_s, u"twice"_s, M, f.realPath)->size = other.size() + 1;
        f.inWindow(true, [&](DupFilesForm &window) {
            // Set 1 has four members but three distinct files of 37 bytes, so two copies waste 74.
            // Sets 2 and 3 are one file each, waste nothing and say so in words, and the totals
            // count only the 74.
            QCOMPARE(setFigures(window), (QStringList{u"1 4 37Bytes 74Bytes"_s, u"2 2 15Bytes 同一文件"_s,
                                                      u"3 2 16Bytes 同一文件"_s}));
            QCOMPARE(labelText(window, u"TotalsLabel"_s), u"3 组副本, 浪费 74Bytes"_s);
            // Only such a set explains itself in a tooltip; set 1's cell has none.
            QCOMPARE(setsList(window)->model()->index(1, 3).data(Qt::ToolTipRole).toString(),
                     u"这些文件是同一个硬盘文件 (硬链接或同一路径), 不占用额外的空间"_s);
            QCOMPARE(setsList(window)->model()->index(0, 3).data(Qt::ToolTipRole), QVariant());
        });
    }

    // ---- Choosing the files to remove

    void keepOnePerSet_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("keptFolder"); // the folder answered; "-" cancels; empty: not asked
        QTest::addColumn<Sets>("selected");      // in each set, as listed: M, N, P

        // KeepFirst keeps m1, n2 and p1, the first of each set. n3, which has no real file, is
        // never selected in any row.
        QTest::newRow("first in catalogue order")
            << u"KeepFirst"_s << QString() << Sets{{u"m3"_s, u"m2"_s}, {u"n1"_s}, {u"p2"_s}};
        // m3 and m2 share the newest date, 300, and m3, listed first, stays; n2 and n1 tie at 50
        // and n2 stays; p2, dated 6, stays.
        QTest::newRow("newest, the tie to the first")
            << u"KeepNewest"_s << QString() << Sets{{u"m1"_s, u"m2"_s}, {u"n1"_s}, {u"p1"_s}};
        // m1 at 100 and p1 at 5 are the oldest; n3 at 10 is older still but has no real file, so
        // n2 stays.
        QTest::newRow("oldest, the tie to the first")
            << u"KeepOldest"_s << QString() << Sets{{u"m3"_s, u"m2"_s}, {u"n1"_s}, {u"p2"_s}};
        // Real paths decide: m2's /d/ is shortest, n2 and n1 tie at /e/ and n2 stays, and p2's /f/
        // beats /f/aa/.
        QTest::newRow("shortest path, the tie to the first")
            << u"KeepShortestpath"_s << QString() << Sets{{u"m1"_s, u"m3"_s}, {u"n1"_s}, {u"p1"_s}};
        QTest::newRow("in a folder; a set without a copy there is left alone")
            << u"KeepInfolder"_s << u"B\\"_s << Sets{{u"m1"_s, u"m3"_s}, {u"n2"_s}, {}};
        QTest::newRow("in a folder and below it")
            << u"KeepInfolder"_s << u"A\\"_s << Sets{{u"m2"_s}, {u"n1"_s}, {}};
        // Cancelling the folder question selects nothing.
        QTest::newRow("no folder chosen: nothing selected")
            << u"KeepInfolder"_s << u"-"_s << Sets{{}, {}, {}};
    }
    void keepOnePerSet()
    {
        QFETCH(QString, item);
        QFETCH(QString, keptFolder);
        QFETCH(Sets, selected);
        // Catalogue order: A\ (m1 n2), A\B\ (m3 n3), B\ (m2 n1), C\ (p1 p2); n3 has no real file.
        Fixture f;
        QHash<QString, FileDat *> records;
        const auto add = [&](const QString &path, const QString &name, const QString &code, const QString &real,
                             double date) {
            records.insert(name, f.add(path, name, code, real));
            records[name]->fileDate = date;
        };
        add(u"A\\"_s, u"m1"_s, M, u"/d/long/path/"_s, 100);
        add(u"A\\"_s, u"n2"_s, N, u"/e/"_s, 50);
        add(u"A\\B\\"_s, u"m3"_s, M, u"/d/x/"_s, 300);
        add(u"A\\B\\"_s, u"n3"_s, N, QString(), 10);
        add(u"B\\"_s, u"m2"_s, M, u"/d/"_s, 300);
        add(u"B\\"_s, u"n1"_s, N, u"/e/"_s, 50);
        add(u"C\\"_s, u"p1"_s, P, u"/f/aa/"_s, 5);
        add(u"C\\"_s, u"p2"_s, P, u"/f/"_s, 6);
        // An empty column asks no folder; "-" answers with no folder at all.
        if (!keptFolder.isEmpty())
            f.prompts.answerFolder(keptFolder == u"-"_s ? nullptr : f.folder(keptFolder));

        f.inWindow(true, [&](DupFilesForm &window) {
            QCOMPARE(setNames(window), (Sets{{u"m1"_s, u"m3"_s, u"m2"_s}, {u"n2"_s, u"n3"_s, u"n1"_s}, {u"p1"_s, u"p2"_s}}));
            menuItem(window, item)->trigger();
            // The label counts the selected files and their bytes over every set, not only the set
            // shown.
            int count = 0;
            qint64 bytes = 0;
            for (const QStringList &names : selected) {
                for (const QString &name : names) {
                    ++count;
                    bytes += records[name]->size;
                }
            }
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 %1 个文件 (%2)"_s.arg(count).arg(formatSize(bytes)));
            QCOMPARE(selectedInEverySet(window), selected);
        });
        const QList<Message> asked{{Kind::ChooseCatalogueFolder, u"选择一个目录文件夹: 其中和其下的文件都保留"_s}};
        QCOMPARE(f.prompts.messages, keptFolder.isEmpty() ? QList<Message>() : asked);
    }

    // Keeping the files of a folder leaves the sets without a copy there alone, and the next
    // question says how many are still left so.
    void keepingAFolderTellsOfSetsLeftAlone()
    {
        Fixture f;
        for (const auto &[path, name, code] : {std::tuple{u"A\\"_s, u"m1"_s, M}, std::tuple{u"B\\"_s, u"m2"_s, M},
                                               std::tuple{u"B\\"_s, u"n2"_s, N}, std::tuple{u"A\\"_s, u"n1"_s, N},
                                               std::tuple{u"C\\"_s, u"p1"_s, P}, std::tuple{u"C\\"_s, u"p2"_s, P}})
            f.add(path, name, code);
        f.prompts.answerFolder(f.folder(u"A\\"_s));
        f.prompts.answer(Prompts::Answer::No);
        f.prompts.answer(Prompts::Answer::No);
        f.inWindow(true, [&](DupFilesForm &window) {
            menuItem(window, u"KeepInfolder"_s)->trigger();
            QCOMPARE(selectedInEverySet(window), (Sets{{u"m2"_s}, {u"n2"_s}, {}}));
            // With set 1 shown, the question counts m2 and n2, n2 being from a set not shown, and
            // mentions P left alone; No keeps both.
            clickRow(setsList(window), 0);
            menuItem(window, u"RemovefilesBt"_s)->trigger();
            // A file chosen by hand in that set: it is no longer left alone.
            clickRow(setsList(window), 2);
            clickRow(filesList(window), 0);
            clickRow(setsList(window), 0);
            menuItem(window, u"RemovefilesBt"_s)->trigger();
        });
        QCOMPARE(f.prompts.texts(),
                 (QStringList{u"选择一个目录文件夹: 其中和其下的文件都保留"_s,
                              u"2 files will be removed from the main list, continue?\n"
                              u"其中 1 个文件来自当前未显示的 1 组副本。\n"
                              u"1 组副本在所选的目录文件夹中没有文件, 保持原样。"_s,
                              u"3 files will be removed from the main list, continue?\n"
                              u"其中 2 个文件来自当前未显示的 2 组副本。"_s}));
    }

    // What is selected in one set stays selected while other sets are shown, and the commands
    // take the selected files of every set.
    void selectionsOfSeveralSetsActTogether()
    {
        Fixture f;
        // a and b of M, c and d of N get 101 to 104 bytes.
        for (const auto &[name, code] : {std::pair{u"a"_s, M}, std::pair{u"b"_s, M}, std::pair{u"c"_s, N},
                                         std::pair{u"d"_s, N}})
            f.add(u"A\\"_s, name, code);
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 0 个文件 (0Bytes)"_s);
            clickRow(setsList(window), 0);
            clickRow(filesList(window), 0);
            clickRow(setsList(window), 1);
            // Set 2 starts with no selection of its own.
            QCOMPARE(selectedNames(window), QStringList());
            clickRow(filesList(window), 1);
            // a's 101 and d's 104 bytes make 205.
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 2 个文件 (205Bytes)"_s);
            QCOMPARE(selectedInEverySet(window), (Sets{{u"a"_s}, {u"d"_s}}));
            // Asked while set 2 is shown, so a comes from a set not shown; Yes removes both.
            menuItem(window, u"RemovefilesBt"_s)->trigger();
            QCOMPARE(setNames(window), (Sets{{u"b"_s}, {u"c"_s}}));
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 0 个文件 (0Bytes)"_s);
        });
        QCOMPARE(f.prompts.texts(), QStringList{u"2 files will be removed from the main list, continue?\n"
                                                 u"其中 1 个文件来自当前未显示的 1 组副本。"_s});
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)), (QStringList{u"b"_s, u"c"_s}));
    }

    // Files chosen in other sets go only with the set shown, and the question says how many.
    void confirmationsTellOfSetsNotShown_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Sets>("chosen"); // in each set: M (a b), N (c d), P (e f); M is shown
        QTest::addColumn<QString>("question");
        // a in M, c in N, e and f in P: four files, three of them in the two sets not shown.
        const Sets everywhere{{u"a"_s}, {u"c"_s}, {u"e"_s, u"f"_s}};
        const QString others = u"\n其中 3 个文件来自当前未显示的 2 组副本。"_s;
        QTest::newRow("remove") << u"RemovefilesBt"_s << everywhere
                                << u"4 files will be removed from the main list, continue?"_s + others;
        QTest::newRow("delete") << u"Deletefiles"_s << everywhere
                                << u"Warning: 4 files will be deleted from disk, continue?"_s + others;
        // The trash asks only when a trash exists, hence the usable TrashHome below.
        QTest::newRow("trash") << u"Trashfiles"_s << everywhere << u"4 个文件将移到回收站, 是否继续?"_s + others;
        QTest::newRow("only a file of another set")
            << u"RemovefilesBt"_s << Sets{{}, {u"d"_s}, {}}
            << u"File \"d\" will be removed from the main list, continue?\n其中 1 个文件来自当前未显示的 1 组副本。"_s;
        QTest::newRow("only the set shown")
            << u"RemovefilesBt"_s << Sets{{u"a"_s, u"b"_s}, {}, {}} << u"2 files will be removed from the main list, continue?"_s;
    }
    void confirmationsTellOfSetsNotShown()
    {
        QFETCH(QString, item);
        QFETCH(Sets, chosen);
        QFETCH(QString, question);
        const TrashHome home(true);
        Fixture f;
        for (const auto &[name, code] : {std::pair{u"a"_s, M}, std::pair{u"b"_s, M}, std::pair{u"c"_s, N},
                                         std::pair{u"d"_s, N}, std::pair{u"e"_s, P}, std::pair{u"f"_s, P}})
            f.add(u"A\\"_s, name, code);
        // No keeps every record, whatever the command.
        f.prompts.answer(Prompts::Answer::No);
        f.inWindow(true, [&](DupFilesForm &window) {
            // Set 0 is handled last, so that it is the set shown when the command runs.
            for (int set = int(chosen.size()) - 1; set >= 0; --set) { // the first set shown last
                clickRow(setsList(window), set);
                for (const QString &name : chosen[set])
                    clickRow(filesList(window), int(column(filesList(window)).indexOf(name)), Qt::ControlModifier);
            }
            // The files in view are those chosen in set 0.
            QCOMPARE(selectedNames(window), chosen.front());
            menuItem(window, item)->trigger();
        });
        QCOMPARE(f.prompts.texts(), QStringList{question});
        QCOMPARE(f.prompts.messages.front().kind, Kind::Confirm);
        // All six records remain.
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)).size(), 6);
    }

    // Without a set shown no file is in view: the commands take none, whatever other sets hold.
    void nothingTakenWithoutASetShown()
    {
        const TrashHome home(true);
        Fixture f;
        for (const auto &[name, code] : {std::pair{u"a"_s, M}, std::pair{u"b"_s, M}, std::pair{u"c"_s, N},
                                         std::pair{u"d"_s, N}})
            f.add(u"A\\"_s, name, code);
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            clickRow(filesList(window), 0);
            clickRow(setsList(window), 1);
            clickRow(filesList(window), 1);
            QTableView *sets = setsList(window);
            // A click below the rows lets go of the set, so no file is in view.
            QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, QPoint(5, sets->viewport()->height() - 5));
            QCOMPARE(filesList(window)->model()->rowCount(), 0);
            // a's 101 and d's 104 bytes still count, although neither is in view.
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 2 个文件 (205Bytes)"_s); // still kept
            for (const QString &item : {u"RemovefilesBt"_s, u"Deletefiles"_s, u"Trashfiles"_s})
                menuItem(window, item)->trigger();
        });
        QCOMPARE(f.prompts.texts(), (QStringList{SelectFilesFirst, SelectFilesFirst, SelectFilesFirst}));
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    }

    void emptyFilesLeftOutWhenAsked()
    {
        // The code given here to the zero-size records.
        const QString empty = u"d41d8cd98f00b204e9800998ecf8427e"_s;
        Fixture f;
        // Sets: 1 is the three empty files, 2 is m1 and m2 of 10 bytes, 3 is z1 of 20 and z2 of 0
        // bytes, which share P.
        for (const auto &[name, code, size] : {std::tuple{u"e1"_s, empty, 0}, std::tuple{u"m1"_s, M, 10},
                                               std::tuple{u"z1"_s, P, 20}, std::tuple{u"e2"_s, empty, 0},
                                               std::tuple{u"m2"_s, M, 10}, std::tuple{u"z2"_s, P, 0},
                                               std::tuple{u"e3"_s, empty, 0}})
            f.add(u"A\\"_s, name, code)->size = size;
        f.inWindow(true, [&](DupFilesForm &window) {
            auto *ignore = window.findChild<QCheckBox *>(u"IgnoreEmptyBox"_s);
            QCOMPARE(ignore->text(), u"忽略空文件"_s);
            QVERIFY(!ignore->isChecked()); // by default the sets are those of the search
            // Set 3 keeps 20 bytes as its copy and wastes z2's 0.
            const QStringList all{u"1 3 0Bytes 0Bytes"_s, u"2 2 10Bytes 10Bytes"_s, u"3 2 20Bytes 0Bytes"_s};
            QCOMPARE(setFigures(window), all);
            clickRow(setsList(window), 0);
            filesList(window)->selectAll();
            // All three empty files are selected: 0 bytes.
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 3 个文件 (0Bytes)"_s);

            // The empty files leave the sets, and a set they leave without a pair disappears.
            ignore->click();
            // Set 1 loses every member and set 3 loses z2, leaving z1 alone, so only set 2 stays,
            // still numbered 2, and the selection of empty files is dropped.
            QCOMPARE(setFigures(window), QStringList{u"2 2 10Bytes 10Bytes"_s});
            QCOMPARE(labelText(window, u"TotalsLabel"_s), u"1 组副本, 浪费 10Bytes"_s);
            QCOMPARE(labelText(window, u"SelectionLabel"_s), u"已选择 0 个文件 (0Bytes)"_s);
            QCOMPARE(filesList(window)->model()->rowCount(), 0);
            menuItem(window, u"KeepFirst"_s)->trigger(); // nothing empty is chosen
            // KeepFirst keeps m1 and selects m2.
            QCOMPARE(selectedInEverySet(window), Sets{{u"m2"_s}});

            ignore->click();
            QCOMPARE(setFigures(window), all);
            // The totals come back to three sets wasting 0 + 10 + 0 bytes, and m2 stays selected.
            QCOMPARE(labelText(window, u"TotalsLabel"_s), u"3 组副本, 浪费 10Bytes"_s);
            QCOMPARE(selectedInEverySet(window), (Sets{{}, {u"m2"_s}, {}}));
        });
    }

    // ---- Removing files from disk, one copy always kept

    void theLastCopyStays_data()
    {
        QTest::addColumn<QString>("change"); // of "keep", the copy that stays
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("summary"); // %1: the file that was to go
        QTest::addColumn<bool>("removed");

        // %1 is the file refused and %2 the reason.
        const QString refused = u"\n\n1 个文件核对未通过, 保持原样:\n    %1  (%2)"_s;
        const QString noCopy = u"磁盘上没有另一份相同的副本"_s;
        QTest::newRow("delete: the copy stands") << u"none"_s << false
                                                 << u"Results for 1 analyzed file(s):\n\nAll selected files deleted."_s << true;
        // rewritten keeps Copy's size but changes its first byte.
        QTest::newRow("delete: the copy changed, same size")
            << u"rewritten"_s << false << u"Results for 1 analyzed file(s):"_s + refused.arg(u"%1"_s, noCopy) << false;
        QTest::newRow("delete: the copy has another size")
            << u"grown"_s << false << u"Results for 1 analyzed file(s):"_s + refused.arg(u"%1"_s, noCopy) << false;
        QTest::newRow("delete: the copy is gone")
            << u"gone"_s << false << u"Results for 1 analyzed file(s):"_s + refused.arg(u"%1"_s, noCopy) << false;
        // own changes copy1 itself, so its recorded code no longer matches what it holds.
        QTest::newRow("delete: the file itself changed")
            << u"own"_s << false << u"Results for 1 analyzed file(s):"_s + refused.arg(u"%1"_s, u"内容已改变"_s) << false;
        QTest::newRow("trash: the copy stands") << u"none"_s << true << u"分析了 1 个文件:\n\n所有选中的文件都已移到回收站。"_s
                                                << true;
        QTest::newRow("trash: the copy changed, same size")
            << u"rewritten"_s << true << u"分析了 1 个文件:"_s + refused.arg(u"%1"_s, noCopy) << false;
        QTest::newRow("trash: the copy is gone")
            << u"gone"_s << true << u"分析了 1 个文件:"_s + refused.arg(u"%1"_s, noCopy) << false;
    }
    void theLastCopyStays()
    {
        QFETCH(QString, change);
        QFETCH(bool, trash);
        QFETCH(QString, summary);
        QFETCH(bool, removed);
        const TrashHome home(true);
        CopiesFixture f;
        // copy2 leaves the catalogue and the disk, so the set is keep and copy1.
        f.form->catalogue().disposeRecords({f.copy2}); // a set of two
        QFile::remove(f.file(u"copy2"_s));
        QByteArray other = Copy;
        // Same size as Copy, another first byte.
        other[0] = 'T';
        if (change == u"rewritten"_s)
            writeTestFile(f.file(u"keep"_s), other);
        else if (change == u"grown"_s)
            writeTestFile(f.file(u"keep"_s), Copy + "!");
        else if (change == u"gone"_s)
            QFile::remove(f.file(u"keep"_s));
        else if (change == u"own"_s)
            writeTestFile(f.file(u"copy1"_s), other);
        f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            // KeepFirst keeps keep and selects copy1, which may go only while keep still holds
            // Copy and copy1 is unchanged.
            menuItem(window, u"KeepFirst"_s)->trigger();
            QCOMPARE(selectedInEverySet(window), Sets{{u"copy1"_s}});
            runCommand(window, trash ? u"Trashfiles"_s : u"Deletefiles"_s);
            const Sets left = removed ? Sets{{u"keep"_s}} : Sets{{u"keep"_s, u"copy1"_s}};
            QCOMPARE(setNames(window), left);
            QVERIFY(!filesList(window)->selectionModel()->hasSelection());
        });
        // The summary names copy1 wherever it was refused.
        QCOMPARE(f.prompts.texts().last(), removed ? summary : summary.arg(f.file(u"copy1"_s)));
        QCOMPARE(QFile::exists(f.file(u"copy1"_s)), !removed);
        QCOMPARE(f.inCatalogue(f.copy1), !removed);
        // keep stays on disk unless the test removed it.
        QCOMPARE(QFile::exists(f.file(u"keep"_s)), change != u"gone"_s);
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    void trash_data()
    {
        QTest::addColumn<bool>("hasTrash");
        QTest::newRow("the desktop's trash takes the file") << true;
        QTest::newRow("without a trash the file and its record stay") << false;
    }
    void trash()
    {
        QFETCH(bool, hasTrash);
        const TrashHome home(hasTrash);
        QTemporaryDir working; // where Qt would put a file it found no trash for
        // The current folder moves to an empty temporary one and the guard restores it, so a file
        // dropped there is seen at the end.
        const QString wasCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(wasCurrent); });
        CopiesFixture f;
        const QString copy1 = f.file(u"copy1"_s);
        f.form->document().setModified(false); // as a saved catalogue
        // Without a trash the window refuses before asking, so no answer is queued.
        if (hasTrash)
            f.prompts.answer(Prompts::Answer::Yes);
        f.inWindow(true, [&](DupFilesForm &window) {
            clickRow(setsList(window), 0);
            // Row 1 is copy1; keep, in A\, is row 0.
            clickRow(filesList(window), 1);
            runCommand(window, u"Trashfiles"_s);
        });
        const QList<Message> told = hasTrash
            ? QList<Message>{{Kind::Confirm, u"文件 \"copy1\" 将移到回收站, 是否继续?"_s},
                             {Kind::Information, u"分析了 1 个文件:\n\n所有选中的文件都已移到回收站。"_s}}
            : QList<Message>{{Kind::Error, u"桌面没有可用的回收站, 文件没有移动。"_s}};
        QCOMPARE(f.prompts.messages, told);
        QCOMPARE(QFile::exists(copy1), !hasTrash);
        QCOMPARE(f.inCatalogue(f.copy1), !hasTrash);
        QCOMPARE(QFile::exists(home.trash(u"files/copy1"_s)), hasTrash);
        if (hasTrash) {
            QFile info(home.trash(u"info/copy1.trashinfo"_s));
            QVERIFY(info.open(QIODevice::ReadOnly));
            // The trash record holds copy1's original path, percent-encoded with '/' left as is.
            QVERIFY(info.readAll().contains("Path=" + QUrl::toPercentEncoding(copy1, "/")));
        }
        // Nothing was put in the current folder.
        QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(QFile::exists(f.file(u"keep"_s)));
        QVERIFY(QFile::exists(f.file(u"copy2"_s)));
        // Only a file that went to the trash marks the catalogue changed.
        QCOMPARE(f.button(u"SaveMdBt"_s)->isEnabled(), hasTrash);
    }

    // ---- Removing while other things happen

    // The digest queue digests a member meanwhile: that member stays, the others go, and its
    // digest ends as it would have.
    void removingWhileAMemberIsDigested_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("delete") << false;
        QTest::newRow("trash") << true;
    }
    void removingWhileAMemberIsDigested()
    {
        QFETCH(bool, trash);
        const TrashHome home(true);
        CopiesFixture f;
        // DigestGate holds copy1's digest; copy1 is made pending, queued and started, and the test
        // waits until it is being digested.
        DigestGate gate;
        gate.install(f.form.get());
        f.form->catalogue().setRecordState(f.copy1, StatePending);
        f.form->digestQueue().enqueue(f.copy1);
        f.form->digestQueue().start();
        QTRY_COMPARE(f.copy1->state, quint8(StateComputing));
        f.prompts.answer(Prompts::Answer::Yes);
        // Held before the first file of the run.
        const RemovalGate removalGate(0);
        f.inWindow(true, [&](DupFilesForm &window) {
            removalGate.install(window);
            menuItem(window, u"KeepFirst"_s)->trigger();
            // copy1 is selected although its digest is under way.
            QCOMPARE(selectedInEverySet(window), (Sets{{u"copy1"_s, u"copy2"_s}}));
            menuItem(window, trash ? u"Trashfiles"_s : u"Deletefiles"_s)->trigger();
            // The check and the queue take turns on the disk: the queue left it, and takes the
            // record up again once the check is done.
            QTRY_VERIFY(removalGate.state->held);
            // While the check holds the disk of the test's folder, copy1 is back to pending.
            QCOMPARE(f.workspace.diskArbiter().heldDisks(), DiskArbiter::Disks{*deviceOf(f.dir.path())});
            QCOMPARE(f.copy1->state, quint8(StatePending));
            removalGate.state->released = true;
            QTRY_VERIFY(!window.isRemoving());
            // copy1 stays in the set, and copy2 went.
            QCOMPARE(setNames(window), (Sets{{u"keep"_s, u"copy1"_s}}));
        });
        QCOMPARE(f.prompts.texts().last(), trash ? u"分析了 2 个文件:\n\n所有选中的文件都已移到回收站。"_s
                                                 : u"Results for 2 analyzed file(s):\n\nAll selected files deleted."_s);
        QVERIFY(QFile::exists(f.file(u"copy1"_s)));
        QVERIFY(!QFile::exists(f.file(u"copy2"_s)));
        // Released now, the digest ends with the code the record had before.
        gate.released = true;
        QTRY_COMPARE(f.copy1->state, quint8(StateDone));
        QCOMPARE(f.copy1->md5.toString(), CopyMd5);
        QCOMPARE(f.recordNames(f.folder(u"B\\"_s)), QStringList{u"copy1"_s});
    }

    // A close or a stop while files are checked ends the run after the file at hand: what went
    // is out of the catalogue, the rest stays, the user hears what became of each; a close then
    // closes the window.
    void stoppingWhileFilesAreChecked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("close button") << u"close"_s;
        QTest::newRow("stop button") << u"stop"_s;
    }
    void stoppingWhileFilesAreChecked()
    {
        QFETCH(QString, how);
        CopiesFixture f;
        f.prompts.answer(Prompts::Answer::Yes);
        const RemovalGate gate(1); // copy1 went, copy2 is next
        f.inWindow(true, [&](DupFilesForm &window) {
            gate.deleteAllButTheFirst(window);
            QTRY_VERIFY(gate.state->held);
            QVERIFY(!QFile::exists(f.file(u"copy1"_s)));
            QVERIFY(window.isRemoving());
            // During a run the files list is disabled and the progress panel shows.
            QVERIFY(!filesList(window)->isEnabled());
            QVERIFY(window.findChild<QWidget *>(u"ProgressPanel"_s)->isVisible());
            if (how == u"escape"_s)
                QTest::keyClick(&window, Qt::Key_Escape);
            else if (how == u"close"_s)
                QTest::mouseClick(window.findChild<ImageBt *>(u"CloseBt"_s), Qt::LeftButton);
            else
                window.findChild<QPushButton *>(u"StopBt"_s)->click();
            QVERIFY(window.isVisible()); // until the run has ended
            QTRY_VERIFY(!window.isRemoving());
            // Escape and the close button close the window once the run ends; the stop button
            // leaves it open.
            QCOMPARE(window.isVisible(), how == u"stop"_s);
            if (how == u"stop"_s) {
                QCOMPARE(setNames(window), (Sets{{u"keep"_s, u"copy2"_s}}));
                QVERIFY(filesList(window)->isEnabled());
                QVERIFY(!window.findChild<QWidget *>(u"ProgressPanel"_s)->isVisible());
            }
        });
        // Of two files, one went and one was left unhandled.
        QCOMPARE(f.prompts.texts().last(), u"Results for 2 analyzed file(s):\n\n已停止: 1 个文件未处理。"_s);
        QVERIFY(!f.inCatalogue(f.copy1));
        QCOMPARE(f.recordNames(f.folder(u"B\\"_s)), QStringList{u"copy2"_s});
        // keep and copy2 remain on disk.
        QVERIFY(QFile::exists(f.file(u"keep"_s)));
        QVERIFY(QFile::exists(f.file(u"copy2"_s)));
    }

    // The files are read off the window's thread: while the reading waits, the window shows
    // where it stands and answers.
    void theWindowAnswersWhileFilesAreChecked()
    {
        CopiesFixture f;
        f.prompts.answer(Prompts::Answer::Yes);
        const RemovalGate gate(0);
        f.inWindow(true, [&](DupFilesForm &window) {
            gate.deleteAllButTheFirst(window);
            QVERIFY(window.isRemoving()); // the command returned while its files wait to be read
            bool timerRan = false;
            // A zero timer runs only if the window's event loop runs while the job waits.
            QTimer::singleShot(0, &window, [&] { timerRan = true; });
            QTRY_VERIFY(gate.state->held);
            QVERIFY(gate.state->offTheWindowThread);
            QTRY_VERIFY(timerRan);
            // The label names the file at hand, 1 of 2, with its path.
            QTRY_COMPARE(labelText(window, u"RemovalLabel"_s), u"正在核对 1/2: "_s + f.file(u"copy1"_s));
            QVERIFY(window.findChild<QPushButton *>(u"StopBt"_s)->isEnabled());
            // copy1 still exists, since the job waits before it.
            QVERIFY(QFile::exists(f.file(u"copy1"_s)));
            gate.state->released = true;
            QTRY_VERIFY(!window.isRemoving());
            QCOMPARE(setNames(window), Sets{{u"keep"_s}});
        });
        QCOMPARE(f.prompts.texts().last(), u"Results for 2 analyzed file(s):\n\nAll selected files deleted."_s);
        QVERIFY(!QFile::exists(f.file(u"copy1"_s)));
        QVERIFY(!QFile::exists(f.file(u"copy2"_s)));
        QCOMPARE(f.recordNames(f.folder(u"B\\"_s)), QStringList{});
    }

    // Another reader of the disk goes first: the files are looked at once the check's turn came.
    void theCheckWaitsForItsTurnOnTheDisk()
    {
        CopiesFixture f;
        f.prompts.answer(Prompts::Answer::Yes);
        DiskArbiter &arbiter = f.workspace.diskArbiter();
        // Its address serves only as the other reader's key to the arbiter.
        const int otherReader = 0;
        // The other reader holds the device of the test's folder, so the check must wait for its
        // turn.
        arbiter.request(&otherReader, {*deviceOf(f.dir.path())}, {});
        f.inWindow(true, [&](DupFilesForm &window) {
            menuItem(window, u"KeepFirst"_s)->trigger();
            menuItem(window, u"Deletefiles"_s)->trigger();
            // The window's job runner waits for the disk.
            QTRY_VERIFY(arbiter.isWaiting(window.findChild<JobRunner *>()));
            // copy1 goes while the check waits, so the check finds it missing when its turn comes.
            QVERIFY(QFile::remove(f.file(u"copy1"_s)));
            arbiter.release(&otherReader);
            QTRY_VERIFY(!window.isRemoving());
            // The missing file's record stays, and copy2 went.
            QCOMPARE(setNames(window), (Sets{{u"keep"_s, u"copy1"_s}}));
        });
        QCOMPARE(f.prompts.texts().last(),
                 u"Results for 2 analyzed file(s):\n\n1 file(s) wasn't deleted because doesn't exist, was marked."_s);
        QVERIFY(!QFile::exists(f.file(u"copy2"_s)));
        QVERIFY(f.inCatalogue(f.copy1));
    }

    // A record disposed of while its file is checked leaves the sets at once; what the check did
    // to its file is told, and nothing more is done to the record.
    void aRecordDisposedOfDuringTheCheck()
    {
        CopiesFixture f;
        f.prompts.answer(Prompts::Answer::Yes);
        const RemovalGate gate(1); // copy1 went, copy2 is next
        f.inWindow(true, [&](DupFilesForm &window) {
            gate.deleteAllButTheFirst(window);
            QTRY_VERIFY(gate.state->held);
            // copy1's file has already gone; disposing of its record now takes it out of the set
            // at once.
            f.form->catalogue().disposeRecords({f.copy1});
            QCOMPARE(setNames(window), (Sets{{u"keep"_s, u"copy2"_s}}));
            gate.state->released = true;
            QTRY_VERIFY(!window.isRemoving());
            QCOMPARE(setNames(window), Sets{{u"keep"_s}});
        });
        // The summary still counts copy1 among the deleted.
        QCOMPARE(f.prompts.texts().last(), u"Results for 2 analyzed file(s):\n\nAll selected files deleted."_s);
        QCOMPARE(f.recordNames(f.folder(u"B\\"_s)), QStringList{});
        // keep remains in A\.
        QCOMPARE(f.recordNames(f.folder(u"A\\"_s)), QStringList{u"keep"_s});
        QVERIFY(!QFile::exists(f.file(u"copy2"_s)));
    }

    // ---- The catalogue folder picker, for real

    void catalogueFolderPicker_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a folder chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void catalogueFolderPicker()
    {
        QFETCH(bool, accept);
        Fixture f;
        f.add(u"A\\B\\"_s, u"a"_s, M);
        f.add(u"C\\"_s, u"c"_s, M);
        // The real prompts, with the main form as parent, showing the catalogue folder dialog.
        QtPrompts prompts(f.form.get());
        bool okBeforeChoosing = true;
        QTimer answer;
        answer.setInterval(10);
        // The timer waits until the dialog is the active modal widget, then stops and answers it
        // once.
        connect(&answer, &QTimer::timeout, &answer, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != u"CatalogueFolderDialog"_s)
                return;
            answer.stop();
            auto *tree = dialog->findChild<QTreeView *>(u"FolderTree"_s);
            auto *ok = dialog->findChild<QPushButton *>(u"OkBt"_s);
            // OK starts disabled, before any folder is current.
            okBeforeChoosing = ok->isEnabled();
            const QModelIndex a = tree->model()->index(0, 0);
            tree->setCurrentIndex(tree->model()->index(0, 0, a)); // A\B\, shown below A\ as opened
            QTest::mouseClick(accept ? ok : dialog->findChild<QPushButton *>(u"CancelBt"_s), Qt::LeftButton);
        });
        answer.start();
        // Blocks in the dialog while the timer answers it, then returns the folder chosen, or null
        // on cancel.
        Folder *chosen = prompts.chooseCatalogueFolder(f.form->catalogue(), u"选择"_s);
        QVERIFY(!okBeforeChoosing);
        QCOMPARE(chosen, accept ? f.folder(u"A\\B\\"_s) : nullptr);
    }
};

QTEST_MAIN(TestDupFiles)
#include "tst_duplicates.moc"
