/*
 * Tests the file and folder picker windows against a real temporary folder tree. The checks cover
 * fixed layout, dragging by the title, which entries the list and tree show, selection,
 * select-all, counting, keys, buttons, double-clicks, reaction to deletions, remembering the last
 * folder, and the modal chooseFiles and chooseFolders routines. DiskTree builds the tree on disk,
 * and Picker shows one window with scripted prompts and a caller's list preset to "left over", so
 * clearing it can be seen. The list and tree read folders in the background, so tests wait with
 * QTRY before selecting. Entries are removed only after selecting, to show that accept and count
 * look at the disk again. Answerer drives the modal routines from a timer, since they block until
 * the window closes.
 */
#include "scriptedprompts.h"
#include "ui/filesdialog.h"
#include "ui/foldersdialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// dir/  a.txt (2000 bytes), b.txt (3), .hidden (5), linkfile -> a.txt, fifo, broken -> nowhere,
//       sub/ (inner.txt, deeper/), .hsub/, empty/, linkdir -> sub
struct DiskTree
{
    // QTemporaryDir deletes the folder and its content when DiskTree is destroyed. Later tests
    // rely on this: a folder remembered by an earlier test no longer exists.
    QTemporaryDir dir;

    DiskTree()
    {
        // qFatal stops the whole run, so a tree that could not be built never shows up as a
        // misleading picker failure.
        if (!dir.isValid())
            qFatal("no temporary folder");
        // The sizes give known totals. The four files, counting linkfile at the 2000 bytes of its
        // target, sum to 2000 + 3 + 5 + 2000 = 4008, the figure the count test expects.
        write(u"a.txt"_s, 2000);
        write(u"b.txt"_s, 3);
        write(u".hidden"_s, 5);
        // mkpath creates sub and sub/deeper in one call, along with the two empty folders.
        for (const QString &folder : {u"sub/deeper"_s, u".hsub"_s, u"empty"_s})
            QDir(dir.path()).mkpath(folder);
        write(u"sub/inner.txt"_s, 7);
        // The links are made after their targets exist. broken points at a name that is never
        // created, so it stays a dangling link.
        QFile::link(dir.filePath(u"a.txt"_s), dir.filePath(u"linkfile"_s));
        QFile::link(dir.filePath(u"sub"_s), dir.filePath(u"linkdir"_s));
        QFile::link(dir.filePath(u"nowhere"_s), dir.filePath(u"broken"_s));
        // A named pipe is neither a regular file nor a folder, so the lists must leave it out.
        // Failing to create it is fatal, like the other steps.
        if (mkfifo(QFile::encodeName(dir.filePath(u"fifo"_s)).constData(), 0600) != 0)
            qFatal("mkfifo failed");
    }

    void write(const QString &name, int size) const
    {
        QFile file(dir.filePath(name));
        // Writes size bytes of 'x'. A short write is treated like a failed open.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
            qFatal("cannot write %s", qPrintable(name));
    }

    QString path(const QString &name = QString()) const
    {
        // An empty name gives the tree's root. Paths are made native because folder() and the
        // chosen lists are compared in that form.
        return QDir::toNativeSeparators(name.isEmpty() ? dir.path() : dir.filePath(name));
    }
};

// The names of the list's entries, in list order.
QStringList entryNames(const ShellListView *list)
{
    QStringList names;
    // Names are read row by row through entryPath, so the order is the list's own display order.
    for (int row = 0; row < list->entryCount(); ++row)
        names << QFileInfo(list->entryPath(row)).fileName();
    return names;
}

// A picker window shown on its own, with scripted prompts and a caller's list that holds
// something from before.
struct Picker
{
    ScriptedPrompts prompts;
    // Preset so the tests can tell whether the picker cleared or replaced the caller's list.
    QStringList chosen{u"left over"_s};
    std::unique_ptr<PickerWindow> window;

    explicit Picker(bool folders)
    {
        if (folders)
            window = std::make_unique<FoldersDialogForm>(prompts, chosen);
        else
            window = std::make_unique<FileDialogForm>(prompts, chosen);
        window->show();
        // The window must be active before key clicks and focus checks mean anything. If
        // activation fails, the whole run stops instead of failing later for an unrelated reason.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the picker was not activated");
    }

    template <typename T = QWidget>
    T *child(const QString &name) const
    {
        // Looks the child up by object name each time, so a widget rebuilt by the window is still
        // found.
        return window->findChild<T *>(name);
    }
    ShellTreeView *tree() const { return child<ShellTreeView>(u"ShellTreeView"_s); }
    ShellListView *list() const { return child<ShellListView>(u"ShellListView"_s); }
    QPushButton *acceptBt() const { return child<QPushButton>(u"AcceptBt"_s); }
    QString state() const { return child<QLabel>(u"StateLabel"_s)->text(); }
    // The list reports its folder in the platform's own form. Converting it lets tests compare it
    // directly with DiskTree::path.
    QString folder() const { return QDir::toNativeSeparators(list()->folder()); }

    QStringList names() const { return entryNames(list()); }
    QStringList selectedNames() const
    {
        QStringList result;
        for (int row : list()->selectedRows())
            result << QFileInfo(list()->entryPath(row)).fileName();
        return result;
    }
    // Selects entries as clicks with the control key would.
    void select(const QStringList &entries) const
    {
        QList<int> rows;
        // Each name is looked up in the current list order, so select only works once the list has
        // been filled.
        for (const QString &name : entries)
            rows << int(names().indexOf(name));
        list()->select(rows);
    }
    // Opens a folder in the tree, as clicking it does.
    void open(const QString &path) const { tree()->selectPath(path); }

    QFileSystemModel *treeModel() const { return qobject_cast<QFileSystemModel *>(tree()->model()); }
    QModelIndex treeIndex(const QString &path) const { return treeModel()->index(path); }
    // The subfolders the tree holds below one of its folders. The tree lists them in the
    // background: a test that removes a folder waits for the listing of the folder above, so
    // that the listing cannot find the folder gone half way through the test.
    QStringList treeNames(const QString &path) const
    {
        // rowCount covers only the subfolders fetched so far, which is why callers wrap this in
        // QTRY.
        const QModelIndex folder = treeIndex(path);
        QStringList names;
        for (int row = 0; row < treeModel()->rowCount(folder); ++row)
            names << treeModel()->fileName(treeModel()->index(row, 0, folder));
        return names;
    }
};

// The expected list contents in display order. Hidden entries and links to files are included,
// while the pipe and the dangling link are not.
const QStringList Files = {u".hidden"_s, u"a.txt"_s, u"b.txt"_s, u"linkfile"_s};
// The tree and folder list are expected to show linkdir alongside real folders, sorted by name
// with the dotted name first.
const QStringList Folders = {u".hsub"_s, u"empty"_s, u"linkdir"_s, u"sub"_s};

void removeEntry(const QString &path)
{
    // Folders are removed with rmdir, which only deletes empty ones. Every folder these tests
    // remove is empty.
    if (QFileInfo(path).isDir() ? !QDir().rmdir(path) : !QFile::remove(path))
        qFatal("cannot remove %s", qPrintable(path));
}

// A person's double-click: a press and release, then the second press.
void doubleClick(QAbstractItemView *view, const QModelIndex &index)
{
    // The first click selects the entry, as a person's first press would, before the double-click
    // event arrives.
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// Answers the next modal window from a timer, as a person would; a window the answer left
// open is cancelled, so a failed check cannot hang the test.
class Answerer : public QObject
{
public:
    explicit Answerer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        // Polling every 20 ms is needed because the routine under test opens its window with a
        // blocking call. The test's own code cannot run again until that window closes.
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Ticks that arrive before the modal window is visible do nothing, so the answer waits
            // for the window to appear.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before answering because the answer may spin the event loop, as QTRY does. A
            // still-running timer could then fire and answer a second time.
            m_timer.stop();
            m_answer(dialog);
            // Set even when a check inside the answer failed. Rejecting a window left open ends
            // the modal call, so the failure is reported instead of hanging.
            answered = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }
    bool answered = false;

private:
    QTimer m_timer;
    std::function<void(QWidget *)> m_answer;
};

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowLayout_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("prevLeft");
        QTest::addColumn<int>("bevelLeft");
        QTest::addColumn<int>("bevelWidth");
        // The folder picker has no count button, so its previous and select-all buttons sit 30 px
        // further right. Its bevel starts 30 px later and is 30 px narrower: 380 against 410, 373
        // against 403, 220 against 190.
        QTest::newRow("files") << false << u"选择文件"_s << 380 << 373 << 220;
        QTest::newRow("folders") << true << u"选择文件夹"_s << 410 << 403 << 190;
    }
    void windowLayout()
    {
        QFETCH(bool, folders);
        QFETCH(QString, caption);
        QFETCH(int, prevLeft);
        QFETCH(int, bevelLeft);
        QFETCH(int, bevelWidth);
        Picker p(folders);
        QCOMPARE(p.window->objectName(), folders ? u"FoldersDialogForm"_s : u"FileDialogForm"_s);
        QCOMPARE(p.window->windowTitle(), caption);
        QVERIFY(p.window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(p.window->size(), QSize(600, 420));
        QCOMPARE(p.window->minimumSize(), QSize(600, 420));
        // The window is centred in the primary screen's available area, not the full screen.
        QCOMPARE(p.window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());

        auto *title = p.child<QLabel>(u"TitleLabel"_s);
        QCOMPARE(title->text(), caption);
        QCOMPARE(title->pos(), QPoint(8, 9));
        QVERIFY(title->font().bold());
        QCOMPARE(p.child(u"TopPanel"_s)->geometry(), QRect(0, 0, 600, 32));
        auto *image = p.child<QLabel>(u"TopImage"_s);
        QCOMPARE(image->geometry(), QRect(1, 1, 200, 30));
        QCOMPARE(image->pixmap().size(), QSize(200, 30));
        const auto placeOf = [&p](QWidget *widget) {
            return QRect(widget->mapTo(p.window.get(), QPoint()), widget->size());
        };
        // Tree and list are each 298 px wide with a 4 px gap, ending at 600. Both are 340 high,
        // from the 32 px top panel down to the bottom panel at 372.
        QCOMPARE(placeOf(p.tree()), QRect(0, 32, 298, 340));
        QCOMPARE(placeOf(p.list()), QRect(302, 32, 298, 340));
        QCOMPARE(p.child(u"BottomPanel"_s)->geometry(), QRect(0, 372, 600, 48));

        QPushButton *accept = p.acceptBt();
        QCOMPARE(accept->geometry(), QRect(6, 6, 100, 36));
        QCOMPARE(accept->text(), u"接受"_s);
        QCOMPARE(accept->toolTip(), u"或者按下 <Enter> 键"_s);
        auto *cancel = p.child<QPushButton>(u"CancelBt"_s);
        QCOMPARE(cancel->geometry(), QRect(112, 6, 100, 36));
        QCOMPARE(cancel->text(), u"取消"_s);
        QCOMPARE(cancel->toolTip(), u"或者按下 <Escape> 键"_s);
        QVERIFY(cancel->isEnabled());
        auto *state = p.child<QLabel>(u"StateLabel"_s);
        QCOMPARE(state->geometry(), QRect(220, 29, 145, 13));
        QCOMPARE(state->alignment(), Qt::AlignCenter);
        QCOMPARE(p.child(u"Bevel1"_s)->geometry(), QRect(bevelLeft, 7, bevelWidth, 36));

        struct SmallButton
        {
            QString name;
            int left;
            QString hint;
        };
        QList<SmallButton> buttons = {{u"PrevBt"_s, prevLeft, u"上一个文件夹 (或 <Backspace> 键)"_s},
                                      {u"SelectAllBt"_s, prevLeft + 30, u"选择全部文件 (或 <Space> 键)"_s},
                                      {u"LargeIconsBt"_s, 470, u"大图标"_s},
                                      {u"SmallIconsBt"_s, 500, u"小图标"_s},
                                      {u"ListBt"_s, 530, u"列表"_s},
                                      {u"ReportBt"_s, 560, u"报告"_s}};
        // The file picker's count button sits at 440. Its buttons then run 380, 410, 440, 470 and
        // on, 30 px apart; the folder picker starts at 410 and reaches 470 without it.
        if (folders)
            QCOMPARE(p.child(u"CountBt"_s), nullptr);
        else
            buttons.append({u"CountBt"_s, 440, u"统计文件和大小"_s});
        for (const SmallButton &expected : buttons) {
            auto *button = p.child<QToolButton>(expected.name);
            QVERIFY2(button, qPrintable(expected.name));
            // Every small button is 25 by 25 at the same height and never takes focus, so clicking
            // one leaves focus where it was.
            QCOMPARE(button->geometry(), QRect(expected.left, 13, 25, 25));
            QCOMPARE(button->toolTip(), expected.hint);
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }

        // The small buttons follow the right edge, the state label grows, the rest stays.
        p.window->resize(700, 470);
        // The window grew by 100 by 50, so the right-anchored buttons move 100 px right. QTRY
        // waits for a layout that may happen only after the resize event is handled.
        QTRY_COMPARE(p.child(u"PrevBt"_s)->geometry(), QRect(prevLeft + 100, 13, 25, 25));
        QCOMPARE(p.child(u"ReportBt"_s)->geometry(), QRect(660, 13, 25, 25));
        QCOMPARE(p.child(u"Bevel1"_s)->geometry(), QRect(bevelLeft + 100, 7, bevelWidth, 36));
        // The state label keeps its left edge at 220 and takes the extra 100 px: 145 + 100 = 245.
        QCOMPARE(state->geometry(), QRect(220, 29, 245, 13));
        QCOMPARE(accept->geometry(), QRect(6, 6, 100, 36));
        QCOMPARE(p.tree()->width(), 298);
    }

    void titlePanelDragsWithTheLeftButtonOnly()
    {
        Picker p(false);
        QWidget *title = p.child(u"TitleLabel"_s);
        // A right-button press must not start a drag.
        QTest::mousePress(title, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!p.window->isDragging());
        QTest::mouseRelease(title, Qt::RightButton, {}, QPoint(5, 5));

        const QPoint start = p.window->pos();
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(p.window->isDragging());
        QTest::mouseMove(title, QPoint(25, 15));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(25, 15));
        // A left-button drag of (20, 10) inside the title moves the window by the same amount.
        // QTRY allows for the window system applying the move later.
        QTRY_COMPARE(p.window->pos(), start + QPoint(20, 10));
        QVERIFY(!p.window->isDragging());
    }

    void listShowsOnlyItsKindWithHiddenEntries_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("acceptEnabled");
        QTest::newRow("files") << false << Files << u"4 文件"_s << false;
        QTest::newRow("folders") << true << Folders << u"4 文件夹"_s << true;
    }
    void listShowsOnlyItsKindWithHiddenEntries()
    {
        QFETCH(bool, folders);
        QFETCH(QStringList, entries);
        QFETCH(QString, state);
        QFETCH(bool, acceptEnabled);
        DiskTree disk;
        Picker p(folders);
        p.open(disk.path());
        QCOMPARE(p.folder(), disk.path());
        // Pipes, sockets and broken links are no files.
        QTRY_COMPARE(p.names(), entries);
        QTRY_COMPARE(p.state(), state);
        // The file picker needs a selection before it can accept. The folder picker can accept the
        // folder open in the tree, so its button starts enabled.
        QCOMPARE(p.acceptBt()->isEnabled(), acceptEnabled);

        // The tree holds folders only, hidden ones included, sorted by name.
        QCOMPARE(p.tree()->selectedPath(), disk.dir.path());
        // Expanding makes the model fetch the children that treeNames reads.
        p.tree()->expand(p.treeIndex(disk.dir.path()));
        QTRY_COMPARE(p.treeNames(disk.dir.path()), Folders);
    }

    void theTreeKeepsTheOpenedFolderInView()
    {
        QTemporaryDir many;
        QStringList names;
        // Zero-padded names from f000 to f199 sort by name in creation order, so the last one ends
        // up at the bottom of the tree.
        for (int i = 0; i < 200; ++i) {
            names << u"f"_s + QString::number(i).rightJustified(3, u'0');
            QDir(many.path()).mkdir(names.last());
        }
        Picker p(true);
        p.open(many.filePath(names.last()));
        // Its siblings fill in above it as the tree reads them.
        QTRY_COMPARE(p.treeNames(many.path()), names);
        // The current entry's rectangle must lie inside the viewport after all siblings arrive, so
        // the tree has to scroll to keep it visible.
        QTRY_VERIFY(p.tree()->viewport()->rect().contains(p.tree()->visualRect(p.tree()->currentIndex())));
    }

    void acceptTakesTheSelectedEntriesThatStillExist_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("vanished");
        QTest::addColumn<QStringList>("chosen");
        // One selected entry is removed before accepting, and only the rest are chosen. linkfile
        // and linkdir are chosen under their own link paths, not their targets.
        QTest::newRow("files") << false << QStringList{u"a.txt"_s, u"b.txt"_s, u"linkfile"_s}
                               << u"3 文件已选"_s << u"b.txt"_s
                               << QStringList{u"a.txt"_s, u"linkfile"_s};
        QTest::newRow("folders") << true << QStringList{u".hsub"_s, u"sub"_s} << u"2 文件夹已选"_s
                                 << u".hsub"_s << QStringList{u"sub"_s};
        QTest::newRow("folders through a link") << true << QStringList{u"linkdir"_s}
                                                << u"1 文件夹已选"_s << QString() << QStringList{u"linkdir"_s};
    }
    void acceptTakesTheSelectedEntriesThatStillExist()
    {
        QFETCH(bool, folders);
        QFETCH(QStringList, selected);
        QFETCH(QString, state);
        QFETCH(QString, vanished);
        QFETCH(QStringList, chosen);
        DiskTree disk;
        Picker p(folders);
        p.open(disk.path());
        QTRY_COMPARE(p.names(), folders ? Folders : Files);
        p.select(selected);
        QCOMPARE(p.state(), state);
        QVERIFY(p.acceptBt()->isEnabled());
        // The entry is removed after the state check, so the selection still holds it when accept
        // looks at the disk.
        if (!vanished.isEmpty())
            removeEntry(disk.path(vanished));

        QTest::mouseClick(p.acceptBt(), Qt::LeftButton);
        QVERIFY(!p.window->isVisible());
        // The window reports acceptance even when a selected entry had vanished.
        QCOMPARE(p.window->result(), int(QDialog::Accepted));
        QStringList expected;
        for (const QString &name : chosen)
            expected << disk.path(name);
        QCOMPARE(p.chosen, expected);
    }

    void folderPickerWithoutSelectionAcceptsTheTreeFolder()
    {
        DiskTree disk;
        {
            Picker p(true);
            p.open(disk.path(u"sub"_s));
            QTRY_COMPARE(p.names(), QStringList{u"deeper"_s});
            QCOMPARE(p.state(), u"1 文件夹"_s);
            QVERIFY(p.acceptBt()->isEnabled());
            QTest::mouseClick(p.acceptBt(), Qt::LeftButton);
            // With nothing selected in the list, the folder open in the tree is what gets chosen.
            QCOMPARE(p.chosen, QStringList{disk.path(u"sub"_s)});
        }
        {
            Picker p(true);
            p.open(disk.path(u"sub/deeper"_s));
            QCOMPARE(p.tree()->selectedPath(), disk.dir.filePath(u"sub/deeper"_s));
            QTRY_COMPARE(p.treeNames(disk.dir.filePath(u"sub"_s)), QStringList{u"deeper"_s});
            // The open folder itself vanishes, so accept closes the window with nothing chosen.
            removeEntry(disk.path(u"sub/deeper"_s));
            QTest::mouseClick(p.acceptBt(), Qt::LeftButton);
            QVERIFY(!p.window->isVisible());
            QCOMPARE(p.chosen, QStringList());
        }
    }

    void theNextPickerOpensWhereTheLastChoiceWasMade_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("entryInSub");
        // An accept that finds nothing: a selected entry that vanished, or for the folder
        // picker, a tree folder that vanished (a vanished selection would leave the tree's).
        QTest::addColumn<QString>("vanishing");
        QTest::addColumn<bool>("selectVanishing");
        QTest::newRow("files") << false << u"a.txt"_s << u"inner.txt"_s << u"sub/inner.txt"_s << true;
        QTest::newRow("folders") << true << u"sub"_s << u"deeper"_s << u"sub/deeper"_s << false;
    }
    void theNextPickerOpensWhereTheLastChoiceWasMade()
    {
        QFETCH(bool, folders);
        QFETCH(QString, entry);
        QFETCH(QString, entryInSub);
        QFETCH(QString, vanishing);
        QFETCH(bool, selectVanishing);
        DiskTree disk;
        {
            // Folders remembered by earlier tests are gone with their temporary folders.
            Picker p(folders);
            // Nothing remembered exists any more, so the picker falls back to the home folder in
            // both the list and the tree.
            QCOMPARE(p.list()->folder(), QDir::homePath());
            QCOMPARE(p.tree()->selectedPath(), QDir::homePath());
            p.open(disk.path());
            QTRY_COMPARE(p.names(), folders ? Folders : Files);
            p.select({entry});
            QTest::mouseClick(p.acceptBt(), Qt::LeftButton);
            // This accept stores the disk root as the place the next picker opens.
            QCOMPARE(p.chosen, QStringList{disk.path(entry)});
        }
        {
            Picker p(folders);
            QCOMPARE(p.folder(), disk.path());
            QCOMPARE(p.tree()->selectedPath(), disk.dir.path());
            // The "left over" entry set by Picker is gone even before any choice is made.
            QCOMPARE(p.chosen, QStringList()); // cleared when shown
            // Cancelling remembers nothing.
            p.open(disk.path(u"sub"_s));
            QTRY_COMPARE(p.names(), QStringList{entryInSub});
            p.select({entryInSub});
            QTest::mouseClick(p.child(u"CancelBt"_s), Qt::LeftButton);
            QVERIFY(!p.window->isVisible());
            QCOMPARE(p.window->result(), int(QDialog::Rejected));
            QCOMPARE(p.chosen, QStringList());
        }
        {
            // Nor does an accept that found nothing to take.
            Picker p(folders);
            QCOMPARE(p.folder(), disk.path());
            const QFileInfo entry(disk.path(vanishing));
            // The file picker removes a selected file. The folder picker removes the folder open
            // in the tree, having waited for the listing of the folder above, since removing a
            // selected folder would still leave the tree's folder to accept.
            if (selectVanishing) {
                p.open(entry.path());
                QTRY_COMPARE(p.names(), QStringList{entry.fileName()});
                p.select({entry.fileName()});
            } else {
                p.open(entry.filePath());
                QTRY_COMPARE(p.treeNames(entry.path()), QStringList{entry.fileName()});
            }
            removeEntry(entry.filePath());
            QTest::mouseClick(p.acceptBt(), Qt::LeftButton);
            QVERIFY(!p.window->isVisible());
            QCOMPARE(p.chosen, QStringList());
        }
        Picker p(folders);
        // Neither the cancel nor the accept that found nothing changed where the picker opens.
        QCOMPARE(p.folder(), disk.path());
    }

    void selectAllMarksOnlyEntriesOfItsKind_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("spaceKey");
        QTest::addColumn<QString>("vanished");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("state");
        // Space in the tree selects all, like the button does. The entry removed after listing
        // must be left out: b.txt for files, empty for folders.
        QTest::newRow("files, Space in the tree")
            << false << true << u"b.txt"_s << QStringList{u".hidden"_s, u"a.txt"_s, u"linkfile"_s}
            << u"3 文件已选"_s;
        QTest::newRow("folders, the button") << true << false << u"empty"_s
                                             << QStringList{u".hsub"_s, u"linkdir"_s, u"sub"_s}
                                             << u"3 文件夹已选"_s;
    }
    void selectAllMarksOnlyEntriesOfItsKind()
    {
        QFETCH(bool, folders);
        QFETCH(bool, spaceKey);
        QFETCH(QString, vanished);
        QFETCH(QStringList, selected);
        QFETCH(QString, state);
        DiskTree disk;
        Picker p(folders);
        p.open(disk.path());
        QTRY_COMPARE(p.names(), folders ? Folders : Files);
        // Removed while the list still shows it, so select-all has to check each entry against the
        // disk.
        removeEntry(disk.path(vanished));
        if (spaceKey)
            QTest::keyClick(p.tree(), Qt::Key_Space);
        else
            QTest::mouseClick(p.child(u"SelectAllBt"_s), Qt::LeftButton);
        QCOMPARE(p.selectedNames(), selected);
        QCOMPARE(p.state(), state);
        // After selecting all, focus moves to the accept button, ready for Enter.
        QCOMPARE(p.window->focusWidget(), p.acceptBt());
        // Space again selects all again; it does not go on to press the accept button.
        QTest::keyClick(p.acceptBt(), Qt::Key_Space);
        // Space on the focused accept button repeats select-all instead of clicking it, so the
        // window stays open.
        QVERIFY(p.window->isVisible());
        QCOMPARE(p.selectedNames(), selected);
        // Selecting again with entries present raises no message.
        QVERIFY(p.prompts.messages.isEmpty());
    }

    void emptyListMessages_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::newRow("files") << false;
        QTest::newRow("folders") << true;
    }
    void emptyListMessages()
    {
        QFETCH(bool, folders);
        DiskTree disk;
        Picker p(folders);
        p.open(disk.path(u"empty"_s));
        QCOMPARE(p.list()->entryCount(), 0);
        QCOMPARE(p.state(), folders ? u"0 文件夹"_s : u"0 文件"_s);
        // Space on an empty list raises an information message instead of selecting.
        QTest::keyClick(p.list()->currentView(), Qt::Key_Space);
        QList<ScriptedPrompts::Message> expected{{ScriptedPrompts::Kind::Information, u"No files to select."_s}};
        // Only the file picker has a count button. Counting an empty folder gives its own message.
        if (!folders) {
            QTest::mouseClick(p.child(u"CountBt"_s), Qt::LeftButton);
            expected.append({ScriptedPrompts::Kind::Information, u"无文件总计 "_s});
        }
        QCOMPARE(p.prompts.messages, expected);
    }

    void countTotalsTheFilesThatExist_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("vanished");
        QTest::addColumn<QString>("message");
        // Nothing selected counts every file: 4008 bytes is 3.91 KB by 4008 / 1024. a.txt and
        // b.txt make 2003, or 1.96 KB. Eight bytes stay below 1024 and show as bytes only. With
        // b.txt gone, 2000 bytes remain, or 1.95 KB.
        QTest::newRow("nothing selected: all") << QStringList() << QString()
                                               << u"标准 4 文件, 总计 3.91KB (4008Bytes)"_s;
        QTest::newRow("selected ones") << QStringList{u"a.txt"_s, u"b.txt"_s} << QString()
                                       << u"标准 2 文件, 总计 1.96KB (2003Bytes)"_s;
        QTest::newRow("below a kilobyte") << QStringList{u".hidden"_s, u"b.txt"_s} << QString()
                                          << u"标准 2 文件, 总计 8Bytes"_s;
        QTest::newRow("a vanished file") << QStringList{u"a.txt"_s, u"b.txt"_s} << u"b.txt"_s
                                         << u"标准 1 文件, 总计 1.95KB (2000Bytes)"_s;
    }
    void countTotalsTheFilesThatExist()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, vanished);
        QFETCH(QString, message);
        DiskTree disk;
        Picker p(false);
        p.open(disk.path());
        QTRY_COMPARE(p.names(), Files);
        p.select(selected);
        if (!vanished.isEmpty())
            removeEntry(disk.path(vanished));
        QTest::mouseClick(p.child(u"CountBt"_s), Qt::LeftButton);
        QCOMPARE(p.prompts.texts(), QStringList{message});
        // The selection is only checked when nothing was removed, since a removal can change the
        // list's rows.
        if (vanished.isEmpty())
            QCOMPARE(p.selectedNames(), selected); // the selection is left as it was
    }

    void viewButtonsAreOneExclusiveGroupStartingAtList()
    {
        Picker p(false);
        auto *icons = p.child<QListView>(u"IconStyleView"_s);
        // The picker starts on the icon-style view set up as a top-to-bottom list, with ListBt
        // checked.
        QCOMPARE(p.list()->currentView(), icons);
        QCOMPARE(icons->viewMode(), QListView::ListMode);
        QCOMPARE(icons->flow(), QListView::TopToBottom);

        struct Step
        {
            QString button;
            QString view;
            QListView::ViewMode mode;
            QListView::Flow flow;
        };
        const Step steps[] = {{u"LargeIconsBt"_s, u"IconStyleView"_s, QListView::IconMode, QListView::LeftToRight},
                              {u"SmallIconsBt"_s, u"IconStyleView"_s, QListView::ListMode, QListView::LeftToRight},
                              {u"ReportBt"_s, u"ReportStyleView"_s, QListView::ListMode, QListView::LeftToRight},
                              {u"ListBt"_s, u"IconStyleView"_s, QListView::ListMode, QListView::TopToBottom}};
        const QStringList group = {u"LargeIconsBt"_s, u"SmallIconsBt"_s, u"ListBt"_s, u"ReportBt"_s};
        for (const QString &name : group)
            QCOMPARE(p.child<QToolButton>(name)->isChecked(), name == u"ListBt"_s);
        for (const Step &step : steps) {
            QTest::mouseClick(p.child(step.button), Qt::LeftButton);
            for (const QString &name : group)
                QCOMPARE(p.child<QToolButton>(name)->isChecked(), name == step.button);
            QCOMPARE(p.list()->currentView()->objectName(), step.view);
            // Each view button hands focus to the view it shows.
            QCOMPARE(p.window->focusWidget(), p.list()->currentView());
            // Mode and flow belong to the icon-style view only. The report view is a separate
            // widget and is not checked for them.
            if (step.view == icons->objectName()) {
                QCOMPARE(icons->viewMode(), step.mode);
                QCOMPARE(icons->flow(), step.flow);
            }
        }
    }

    void escapeCancels()
    {
        DiskTree disk;
        Picker p(false);
        p.open(disk.path());
        QTRY_COMPARE(p.names(), Files);
        p.select({u"a.txt"_s});
        QTest::keyClick(p.list()->currentView(), Qt::Key_Escape);
        QVERIFY(!p.window->isVisible());
        QCOMPARE(p.window->result(), int(QDialog::Rejected));
        // Escape discards the "left over" entry too, leaving the caller's list empty.
        QCOMPARE(p.chosen, QStringList());
    }

    void enterAcceptsOnlyWhenAcceptIsEnabled()
    {
        DiskTree disk;
        Picker p(false);
        p.open(disk.path());
        QTRY_COMPARE(p.names(), Files);
        // No file is selected, so Return in the list is ignored and the window stays open.
        QVERIFY(!p.acceptBt()->isEnabled());
        QTest::keyClick(p.list()->currentView(), Qt::Key_Return);
        QVERIFY(p.window->isVisible());
        p.select({u"b.txt"_s});
        // Once a file is selected, Enter accepts even when pressed in the tree.
        QTest::keyClick(p.tree(), Qt::Key_Enter);
        QVERIFY(!p.window->isVisible());
        QCOMPARE(p.chosen, QStringList{disk.path(u"b.txt"_s)});
    }

    void backspaceGoesUpOnlyFromTheList()
    {
        DiskTree disk;
        Picker p(true);
        p.open(disk.path(u"sub/deeper"_s));
        const QModelIndex sub = p.treeIndex(disk.dir.filePath(u"sub"_s));
        // Opening a folder two levels down expands every folder above it in the tree.
        QVERIFY(p.tree()->isExpanded(sub));

        // Backspace in the tree does not change the list's folder.
        QTest::keyClick(p.tree(), Qt::Key_Backspace);
        QCOMPARE(p.folder(), disk.path(u"sub/deeper"_s));

        QTest::keyClick(p.list()->currentView(), Qt::Key_Backspace);
        QCOMPARE(p.folder(), disk.path(u"sub"_s));
        QCOMPARE(p.tree()->selectedPath(), disk.dir.filePath(u"sub"_s));
        QVERIFY(p.tree()->isExpanded(sub));

        // The folder left is closed with everything below it.
        QTest::mouseClick(p.child(u"PrevBt"_s), Qt::LeftButton);
        // Going up from sub collapses it together with everything below it.
        QCOMPARE(p.folder(), disk.path());
        QCOMPARE(p.tree()->selectedPath(), disk.dir.path());
        QVERIFY(!p.tree()->isExpanded(sub));
        QTRY_COMPARE(p.names(), Folders);
    }

    void doubleClickAcceptsAFileOrOpensAFolder()
    {
        DiskTree disk;
        {
            Picker p(false);
            p.open(disk.path());
            QTRY_COMPARE(p.names(), Files);
            QAbstractItemView *view = p.list()->currentView();
            // Row 1 of the file list is a.txt, so double-clicking it accepts that file at once.
            const QModelIndex entry = view->model()->index(1, 0, view->rootIndex());
            doubleClick(view, entry);
            QVERIFY(!p.window->isVisible());
            QCOMPARE(p.chosen, QStringList{disk.path(u"a.txt"_s)});
        }
        Picker p(true);
        p.open(disk.path());
        QTRY_COMPARE(p.names(), Folders);
        QAbstractItemView *view = p.list()->currentView();
        // Row 3 of the folder list is sub. Double-clicking a folder opens it instead of accepting,
        // so the window stays visible.
        const QModelIndex sub = view->model()->index(3, 0, view->rootIndex());
        doubleClick(view, sub);
        QVERIFY(p.window->isVisible());
        QCOMPARE(p.folder(), disk.path(u"sub"_s));
        QCOMPARE(p.tree()->selectedPath(), disk.dir.filePath(u"sub"_s));
        QTRY_COMPARE(p.names(), QStringList{u"deeper"_s});
    }

    void aDeletedFolderLeavesTheListInTheFolderAbove()
    {
        DiskTree disk;
        Picker p(true);
        p.open(disk.path(u"sub"_s));
        QTRY_COMPARE(p.names(), QStringList{u"deeper"_s});
        QAbstractItemView *view = p.list()->currentView();
        doubleClick(view, view->model()->index(0, 0, view->rootIndex()));
        QCOMPARE(p.folder(), disk.path(u"sub/deeper"_s));
        // The list learns of the deletion from the folder above, so that one is watched.
        auto *model = qobject_cast<QFileSystemModel *>(view->model());
        // Fetching sub's contents makes the model watch sub, where the removal of deeper is
        // noticed.
        model->fetchMore(model->index(disk.dir.filePath(u"sub"_s)));
        removeEntry(disk.path(u"sub/deeper"_s));
        // The list does not fall back to offering the file system's root as its entry.
        QTRY_COMPARE(p.folder(), disk.path(u"sub"_s));
        // The list falls back to sub, which is now empty.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 0);
        QCOMPARE(p.state(), u"0 文件夹"_s);
    }

    void entryRoutinesRunTheModalWindow()
    {
        DiskTree disk;
        ScriptedPrompts prompts;
        QStringList chosen{u"left over"_s};
        // Opens the disk root, waits for its listing, and selects rows 1 and 3, which are a.txt
        // and linkfile in Files order.
        Answerer files([&](QWidget *window) {
            QCOMPARE(window->objectName(), u"FileDialogForm"_s);
            window->findChild<ShellTreeView *>(u"ShellTreeView"_s)->selectPath(disk.path());
            auto *list = window->findChild<ShellListView *>(u"ShellListView"_s);
            QTRY_COMPARE(entryNames(list), Files);
            list->select({1, 3});
            window->findChild<QPushButton *>(u"AcceptBt"_s)->click();
        });
        // chooseFiles runs the picker as a modal window and returns true when it was accepted,
        // filling chosen with the native paths.
        QVERIFY(chooseFiles(nullptr, prompts, chosen));
        QVERIFY(files.answered);
        QCOMPARE(chosen, (QStringList{disk.path(u"a.txt"_s), disk.path(u"linkfile"_s)}));

        chosen = QStringList{u"left over"_s};
        Answerer folders([](QWidget *window) {
            QCOMPARE(window->objectName(), u"FoldersDialogForm"_s);
            window->findChild<QPushButton *>(u"CancelBt"_s)->click();
        });
        // A cancelled folder picker makes chooseFolders return false and leaves the caller's list
        // empty.
        QVERIFY(!chooseFolders(nullptr, prompts, chosen));
        QVERIFY(folders.answered);
        QCOMPARE(chosen, QStringList());
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
