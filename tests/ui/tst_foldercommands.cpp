/*
 * Tests the folder commands of the main form through its tree view, buttons, context menu, drag
 * and drop and digest queue. A local Fixture extends FormFixture with helpers that find folders by
 * backslash path, add finished records, list child names, pick points on a row and replay right
 * clicks and drops through the tree model's own mime data. Each test builds its own Fixture and
 * arranges folders and records through the catalogue. It queues answers on the scripted prompts
 * before the command that asks, then checks the current folder, tree state, list model, button
 * states and the prompt texts in the order they appeared. Digest tests hold the Md5Thread in a
 * gate until the test releases it.
 */
#include "digest/md5thread.h"
#include "formfixture.h"
#include "ui/filelistmodel.h"
#include "ui/folderstreeview.h"
#include "ui/foldertreemodel.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;
using Message = ScriptedPrompts::Message;

namespace {

// Helpers shared by the tests; each one works on the form's one tree and one list.
struct Fixture : FormFixture
{
    // The static_cast assumes the tree's model is a FolderTreeModel; indexOf and folderAt below
    // rely on that.
    FolderTreeModel *treeModel() const { return static_cast<FolderTreeModel *>(tree()->model()); }
    Catalogue &catalogue() const { return form->catalogue(); }
    // Paths end in a backslash, as in "A\\B\\", and are compared with Catalogue::folderPath for
    // each folder in turn.
    Folder *folder(const QString &path) const
    {
        Folder *found = nullptr;
        catalogue().forEachFolder([&](Folder *each) {
            // The !found test keeps the first match when a path occurs twice.
            if (!found && Catalogue::folderPath(each) == path)
                found = each;
        });
        // A missing path aborts the whole test run through qFatal rather than failing one check.
        if (!found)
            qFatal("no folder %s", qPrintable(path));
        return found;
    }
    FileDat *record(const QString &folderPath, const QString &name, const QString &realPath = u"/disk/"_s)
    {
        FileDat made;
        made.name = name;
        made.size = 100;
        made.realPath = realPath;
        made.md5 = u"900150983cd24fb0d6963f7d28e17f72"_s;
        made.state = StateDone;
        return form->addRecordAtPath(folderPath, made)->records().back().get();
    }
    // Direct children only, in catalogue order; a null parent lists the root folders.
    QStringList names(Folder *parent) const
    {
        QStringList result;
        for (const auto &child : catalogue().childrenOf(parent))
            result << child->name();
        return result;
    }
    QPoint labelPoint(Folder *folder) const
    {
        // Twenty pixels into the row's rect, at mid height, lands on the folder's picture or name
        // rather than on its indentation or the room to its right.
        const QRect rect = tree()->visualRect(treeModel()->indexOf(folder));
        return QPoint(rect.left() + 20, rect.center().y());
    }
    // A right click as the window system delivers it: the press reaches the tree, the popup
    // menu opens on it, and the release goes to the menu.
    void rightClick(const QPoint &inViewport) const
    {
        QWindow *window = form->windowHandle();
        // The point goes from viewport coordinates to global and then to form coordinates, because
        // the events are sent to the top-level window as real input would be.
        const QPoint at = form->mapFromGlobal(tree()->viewport()->mapToGlobal(inViewport));
        QTest::mousePress(window, Qt::RightButton, {}, at);
        // The release goes to the window, not the tree, so a popup that opened on the press can
        // take it.
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
    }
    // Null when no popup is open, or when the active popup is not a QMenu.
    static QMenu *openMenu()
    {
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    void drop(Folder *target, bool records)
    {
        // With records set, the mime data comes from the list model's row 0; otherwise it comes
        // from the current folder's row in the tree.
        QMimeData *data = records ? listModel()->mimeData({listModel()->index(0, 0)})
                                  : treeModel()->mimeData({treeModel()->indexOf(form->currentFolder())});
        // A row and column of -1 drop onto the target row itself; a null target gives an invalid
        // index, the same as a drop beside every folder.
        treeModel()->dropMimeData(data, Qt::MoveAction, -1, -1, treeModel()->indexOf(target));
        // dropMimeData does not take ownership of the data, so the test deletes it.
        delete data;
    }
};

} // namespace

class TestFolderCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Right clicking B while A is current must make B current and relist the files before any menu
    // acts.
    void rightClickMakesTheFolderCurrentFirst()
    {
        Fixture f;
        f.record(u"A\\"_s, u"a"_s);
        f.record(u"B\\"_s, u"b"_s);
        f.selectFolder(f.folder(u"A\\"_s));
        f.tree()->setContextMenuPolicy(Qt::NoContextMenu); // no menu to close in the test
        QTest::mouseClick(f.tree()->viewport(), Qt::RightButton, {}, f.labelPoint(f.folder(u"B\\"_s)));
        QCOMPARE(f.form->currentFolder(), f.folder(u"B\\"_s));
        // The list now shows B's record, not A's.
        QCOMPARE(f.listModel()->recordAt(0)->name, u"b"_s);
    }

    // A right click beside every folder, whose release the menu takes: the next right click on
    // a folder still makes it current before its menu acts, and keys still move the selection.
    void rightClickOnAFolderAfterOneBesideIt_data()
    {
        // Each row's where value picks a point from the beside array in the test.
        QTest::addColumn<int>("where");
        QTest::newRow("empty space") << 0;
        QTest::newRow("expand button") << 1;
        QTest::newRow("right of the name") << 2;
    }
    void rightClickOnAFolderAfterOneBesideIt()
    {
        QFETCH(int, where);
        Fixture f;
        f.record(u"A\\C\\"_s, u"c"_s);
        f.record(u"B\\"_s, u"b"_s);
        Folder *a = f.folder(u"A\\"_s);
        Folder *b = f.folder(u"B\\"_s);
        f.tree()->expandAll();
        f.selectFolder(a);
        const QRect rowA = f.tree()->visualRect(f.treeModel()->indexOf(a));
        // Point 0 is 5 pixels above the viewport bottom, below the three rows A, C and B; point 1
        // is half an indentation left of A's row, where its expand button is drawn; point 2 is 5
        // pixels from the right edge on A's row.
        const QPoint beside[] = {QPoint(100, f.tree()->viewport()->height() - 5),
                                 QPoint(rowA.left() - f.tree()->indentation() / 2, rowA.center().y()),
                                 QPoint(f.tree()->viewport()->width() - 5, rowA.center().y())};

        f.rightClick(beside[where]);
        QTRY_VERIFY(f.openMenu());
        // The menu opens, yet the press beside the labels has already cleared the current folder.
        QCOMPARE(f.form->currentFolder(), nullptr);
        // Escape closes the menu, and QTRY waits until no popup remains before the next right
        // click.
        QTest::keyClick(f.openMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!f.openMenu());

        f.rightClick(f.labelPoint(b));
        QTRY_VERIFY(f.openMenu());
        QCOMPARE(f.form->currentFolder(), b);
        QMenu *menu = f.openMenu();
        // The count action is found by its object name and clicked inside the menu, so it counts B
        // alone: one folder, one 100-byte record.
        QAction *count = f.child<QAction>(u"FolCountfiles"_s);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(count).center());
        QCOMPARE(f.prompts.texts(), QStringList{u"1 文件夹 包含 1 f文件, 总计 100Bytes"_s});
        QTRY_VERIFY(!f.openMenu());

        // The row above B is computed rather than assumed, then Up must move both the current
        // folder and the tree's selection to it.
        const QModelIndex above = f.tree()->indexAbove(f.treeModel()->indexOf(b));
        QTest::keyClick(f.tree(), Qt::Key_Up);
        QCOMPARE(f.form->currentFolder(), FolderTreeModel::folderAt(above));
        QCOMPARE(f.tree()->selectionModel()->selectedIndexes(), QModelIndexList{above});
    }

    // A click below the last row deselects, empties the list and turns off the commands that need
    // a folder.
    void clickBesideTheFoldersClearsTheSelection()
    {
        Fixture f;
        f.record(u"A\\B\\"_s, u"x"_s);
        f.selectFolder(f.folder(u"A\\B\\"_s));
        // The button starts enabled, so the later check shows the click disabled it.
        QVERIFY(f.button(u"CheckDupBt"_s)->isEnabled());
        QTest::mouseClick(f.tree()->viewport(), Qt::LeftButton, {}, QPoint(100, f.tree()->viewport()->height() - 5));
        QCOMPARE(f.form->currentFolder(), nullptr);
        QCOMPARE(f.list()->model()->rowCount(), 0);
        for (const QString &name : {u"RemoveFolderBt"_s, u"AddFilesBt"_s, u"CheckDupBt"_s})
            QVERIFY2(!f.button(name)->isEnabled(), qPrintable(name));
    }

    // A press anywhere but on a folder's picture or name clears the selection: the expand
    // button (which still expands), the indentation, the room to the right of the name.
    void pressesBesideTheLabelClearTheSelection_data()
    {
        QTest::addColumn<int>("where");
        QTest::newRow("expand button") << 0;
        QTest::newRow("indentation") << 1;
        QTest::newRow("right of the name") << 2;
    }
    void pressesBesideTheLabelClearTheSelection()
    {
        QFETCH(int, where);
        Fixture f;
        f.record(u"A\\B\\C\\"_s, u"x"_s);
        Folder *a = f.folder(u"A\\"_s);
        Folder *b = f.folder(u"A\\B\\"_s);
        f.tree()->expandAll();
        f.selectFolder(b);
        const QRect rowA = f.tree()->visualRect(f.treeModel()->indexOf(a));
        const QRect rowB = f.tree()->visualRect(f.treeModel()->indexOf(b));
        // Point 0 is A's expand button; point 1 lies one indentation and 3 pixels left of B's
        // label, inside B's indentation; point 2 is 5 pixels from the viewport's right edge on B's
        // row.
        const QPoint points[] = {QPoint(rowA.left() - f.tree()->indentation() / 2, rowA.center().y()),
                                 QPoint(rowB.left() - f.tree()->indentation() - 3, rowB.center().y()),
                                 QPoint(f.tree()->viewport()->width() - 5, rowB.center().y())};
        QTest::mouseClick(f.tree()->viewport(), Qt::LeftButton, {}, points[where]);
        QCOMPARE(f.form->currentFolder(), nullptr);
        QVERIFY(f.tree()->selectionModel()->selectedIndexes().isEmpty());
        // expandAll left A open; only the press on the expand button (where 0) toggles it closed,
        // while the other points leave it open.
        QCOMPARE(f.tree()->isExpanded(f.treeModel()->indexOf(a)), where != 0);
    }

    // A drop anywhere on a row lands on its folder, its indentation included.
    void dropOnARowsIndentation()
    {
        Fixture f;
        f.record(u"A\\B\\"_s, u"x"_s);
        f.record(u"M\\"_s, u"y"_s);
        Folder *b = f.folder(u"A\\B\\"_s);
        Folder *moving = f.folder(u"M\\"_s);
        f.tree()->expandAll();
        f.selectFolder(moving);
        const QRect rowB = f.tree()->visualRect(f.treeModel()->indexOf(b));
        // Four pixels left of B's visual rect is outside the rect, in B's indentation.
        const QPoint indentation(rowB.left() - 4, rowB.center().y());
        // The drag events borrow the mime data, so the unique_ptr keeps it alive until the test
        // ends.
        std::unique_ptr<QMimeData> data(f.treeModel()->mimeData({f.treeModel()->indexOf(moving)}));
        QWidget *viewport = f.tree()->viewport();
        // Enter then move, as a real drag sends them; the move must be accepted or the drop would
        // not be delivered.
        QDragEnterEvent enter(indentation, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(indentation, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
        // The answer is queued before the drop because the move is confirmed during the drop
        // event.
        f.prompts.answer(Prompts::Answer::Yes);
        QDropEvent drop(QPointF(indentation), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        QCOMPARE(f.prompts.texts(), QStringList{u"文件夹 \"M\" 将移动到文件夹 \"B\", 是否继续?"_s});
        QCOMPARE(moving->parent(), b);
    }

    // A folder moved into a collapsed folder is shown there: its new parent opens.
    void aMovedFolderStaysInSight()
    {
        Fixture f;
        f.record(u"A\\B\\"_s, u"x"_s);
        f.record(u"M\\"_s, u"y"_s);
        Folder *a = f.folder(u"A\\"_s);
        Folder *moving = f.folder(u"M\\"_s);
        f.tree()->collapseAll();
        f.selectFolder(moving);
        f.prompts.answer(Prompts::Answer::Yes);
        // a->child(0) is B, A's only child.
        f.drop(a->child(0), false);
        QCOMPARE(moving->parent(), a->child(0));
        QVERIFY(f.tree()->isExpanded(f.treeModel()->indexOf(a)));
        QVERIFY(f.tree()->isExpanded(f.treeModel()->indexOf(a->child(0))));
        // A valid visual rect means the row is laid out, which needs every ancestor expanded.
        QVERIFY(f.tree()->visualRect(f.treeModel()->indexOf(moving)).isValid());
        QCOMPARE(f.form->currentFolder(), moving);
    }

    // Another window asks for a folder: it opens in the tree and becomes current, unless a long
    // operation holds the tree where it is.
    void anotherWindowShowsAFolder()
    {
        Fixture f;
        f.record(u"A\\B\\C\\"_s, u"x"_s);
        f.record(u"M\\"_s, u"y"_s);
        Folder *deep = f.folder(u"A\\B\\C\\"_s);
        f.tree()->collapseAll();
        f.selectFolder(f.folder(u"M\\"_s));
        f.workspace.beginLongOperation();
        f.workspace.requestShowFolder(deep);
        f.workspace.endLongOperation();
        QCOMPARE(f.form->currentFolder(), f.folder(u"M\\"_s));
        // The same request outside a long operation selects the deep folder and opens its parent.
        f.workspace.requestShowFolder(deep);
        QCOMPARE(f.form->currentFolder(), deep);
        QVERIFY(f.tree()->isExpanded(f.treeModel()->indexOf(deep->parent())));
    }

    // Root names are refused when they differ from an existing root only in case; a cancelled or
    // empty name creates nothing and shows no further message.
    void createFolders()
    {
        Fixture f;
        f.catalogue().addFolder(nullptr, u"DATA"_s);
        f.form->document().setModified(false); // as a saved catalogue
        // Three attempts: "Data" clashes with "DATA", nullopt stands for a cancelled input, and an
        // empty string is typed but rejected.
        f.prompts.answerInput(u"Data"_s);
        f.form->folCreatenewrootClick();
        f.prompts.answerInput(std::nullopt);
        f.form->folCreatenewrootClick();
        f.prompts.answerInput(u""_s);
        f.form->folCreatenewrootClick();
        QCOMPARE(f.names(nullptr), QStringList{u"DATA"_s});
        // The save button stays off because none of the three attempts changed the catalogue.
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());

        f.selectFolder(f.folder(u"DATA\\"_s));
        f.prompts.answerInput(u"Data"_s); // allowed one level down
        f.button(u"CreateFolderBt"_s)->click();
        QCOMPARE(f.names(f.folder(u"DATA\\"_s)), QStringList{u"Data"_s});
        QCOMPARE(f.form->currentFolder(), f.folder(u"DATA\\Data\\"_s));
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());

        f.prompts.answerInput(u"Root"_s);
        f.form->folCreatenewrootClick(); // a root folder whatever is current
        QCOMPARE(f.names(nullptr), (QStringList{u"DATA"_s, u"Root"_s}));
        QCOMPARE(f.form->currentFolder(), f.folder(u"Root\\"_s));

        // Only the clashing name added a message after its input prompt; the cancelled and empty
        // inputs added none.
        QCOMPARE(f.prompts.messages,
                 (QList<Message>{{Kind::Input, u"输入根文件夹名"_s},
                                 {Kind::Information, u"文件夹 \"Data\" 一直存在, 无法继续."_s},
                                 {Kind::Input, u"输入根文件夹名"_s},
                                 {Kind::Input, u"输入根文件夹名"_s},
                                 {Kind::Input, u"输入新的子文件夹名"_s},
                                 {Kind::Input, u"输入根文件夹名"_s}}));
        // Root is current after its creation, so the new subfolder goes under Root, where "x"
        // already exists in lower case.
        f.form->catalogue().addFolder(f.folder(u"Root\\"_s), u"x"_s);
        f.prompts.answerInput(u"X"_s);
        f.form->folAddnewsubClick();
        QCOMPARE(f.prompts.messages.last(), (Message{Kind::Information, u"文件夹 \"X\" 一直存在，无法继续"_s}));
    }

    // Each of the four commands, with no folder current, shows the same one message and does
    // nothing else.
    void subfolderNeedsACurrentFolder()
    {
        Fixture f;
        f.form->folAddnewsubClick();
        f.form->folChangenameClick();
        f.form->removeFolderBtClick();
        f.form->folRemoverealpathClick();
        QCOMPARE(f.prompts.texts(), QStringList(4, u"请选择文件夹并重试"_s));
    }

    // Columns: the text typed in the editor, the first root's name afterwards, and the one message
    // expected, if any.
    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("new name") << u"Holiday"_s << u"Holiday"_s << QString();
        // Only the case differs, yet a message is shown and the name stays as it was, with no
        // answer queued.
        QTest::newRow("only the case differs") << u"Photos"_s << u"photos"_s << u"文件夹 \"Photos\" 一直存在，是否继续"_s;
        QTest::newRow("a sibling's name") << u"OTHER"_s << u"photos"_s << u"文件夹 \"OTHER\" 一直存在，是否继续"_s;
        // A null text leaves the name and shows nothing.
        QTest::newRow("empty") << QString() << u"photos"_s << QString();
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        f.catalogue().addFolder(nullptr, u"photos"_s);
        f.catalogue().addFolder(nullptr, u"other"_s);
        f.selectFolder(f.folder(u"photos\\"_s));
        f.form->document().setModified(false); // as a saved catalogue
        f.tree()->setFocus();
        QTest::keyClick(f.tree(), Qt::Key_F2);
        // QPointer because the delegate may delete the editor once it commits.
        QPointer<QLineEdit> editor = f.tree()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(editor.isNull() || !editor->isVisible()); // the delegate commits a moment later
        QCOMPARE(f.names(nullptr).first(), name);
        // The message list must match exactly, so the plain rename and the empty text must show
        // none.
        QCOMPARE(f.prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Modified was cleared earlier, so save is on only when the name really changed.
        QCOMPARE(f.button(u"SaveMdBt"_s)->isEnabled(), name != u"photos"_s);
    }

    // Insert would click the create-folder button; while the name editor is open the spy must see
    // no click.
    void noKeyActsWhileANameIsEdited()
    {
        Fixture f;
        f.catalogue().addFolder(nullptr, u"photos"_s);
        f.selectFolder(f.folder(u"photos\\"_s));
        f.form->folChangenameClick();
        QTRY_VERIFY(f.tree()->findChild<QLineEdit *>());
        QSignalSpy created(f.button(u"CreateFolderBt"_s), &QToolButton::clicked);
        QTest::keyClick(f.tree(), Qt::Key_Insert);
        QCOMPARE(created.count(), 0);
    }

    // B holds C, D and E, so removing it counts 4 folders in the confirmation.
    void removeASubtree()
    {
        Fixture f;
        f.record(u"A\\B\\"_s, u"b"_s);
        f.record(u"A\\B\\C\\"_s, u"c"_s);
        f.catalogue().addFolder(f.folder(u"A\\B\\"_s), u"D"_s);
        f.catalogue().addFolder(f.folder(u"A\\B\\"_s), u"E"_s);
        f.selectFolder(f.folder(u"A\\B\\"_s));
        // Answered No, the subtree stays: A still lists B.
        f.prompts.answer(Prompts::Answer::No);
        f.button(u"RemoveFolderBt"_s)->click();
        QCOMPARE(f.prompts.texts(), QStringList{u"4 文件夹将从列表中移除，是否继续?"_s});
        QCOMPARE(f.names(f.folder(u"A\\"_s)), QStringList{u"B"_s});

        f.prompts.answer(Prompts::Answer::Yes);
        f.button(u"RemoveFolderBt"_s)->click();
        QCOMPARE(f.names(f.folder(u"A\\"_s)), QStringList());
        QCOMPARE(f.form->currentFolder(), f.folder(u"A\\"_s)); // the parent
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        // The form is no longer busy after the removal.
        QVERIFY(!f.form->isBusy());
    }

    void removeARootFolder_data()
    {
        // Columns: the root names, the index of the one removed, and the name expected to be
        // current afterwards, empty for none.
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("next");
        // The previous sibling is chosen when there is one; the next sibling only when the first
        // root goes.
        QTest::newRow("previous sibling") << QStringList{u"A"_s, u"B"_s, u"C"_s} << 1 << u"A"_s;
        QTest::newRow("next sibling") << QStringList{u"A"_s, u"B"_s} << 0 << u"B"_s;
        QTest::newRow("the only folder") << QStringList{u"A"_s} << 0 << QString();
    }
    void removeARootFolder()
    {
        QFETCH(QStringList, roots);
        QFETCH(int, removed);
        QFETCH(QString, next);
        Fixture f;
        for (const QString &root : roots)
            f.catalogue().addFolder(nullptr, root);
        f.selectFolder(f.folder(roots[removed] + u'\\'));
        f.form->document().setModified(false); // as a saved catalogue
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->removeFolderBtClick();
        QCOMPARE(f.prompts.texts(), QStringList{u"文件夹 \"%1\" 将从列表中移除，是否继续?"_s.arg(roots[removed])});
        QCOMPARE(f.form->currentFolder() ? f.form->currentFolder()->name() : QString(), next);
        QCOMPARE(f.button(u"SaveMdBt"_s)->isEnabled(), !next.isEmpty()); // untouched when none is left
        QCOMPARE(f.button(u"RemoveFolderBt"_s)->isEnabled(), !next.isEmpty());
    }

    // Removing a folder whose record is being digested drops its queue entries, and the queue
    // moves on to the next record.
    void removingAFolderUnderDigestion()
    {
        Fixture f;
        QTemporaryDir files;
        // Real files are needed because the digest thread reads them from disk.
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
            QFile file(files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toLatin1());
        }
        std::atomic<bool> release{false};
        // The gate holds the digest thread until release is set or the stop flag is raised, so
        // record a stays in progress while the folder is removed.
        f.form->digestQueue().findChild<Md5Thread *>()->setGate([&](const std::atomic<bool> &stop) {
            while (!release && !stop)
                QThread::msleep(1);
        });
        // Each record is pending and points at the temporary folder, so it is queued rather than
        // marked done.
        const auto pending = [&](const QString &folderPath, const QString &name) {
            FileDat made;
            made.name = name;
            made.realPath = files.path() + u'/';
            made.state = StatePending;
            return f.form->addRecordAtPath(folderPath, made)->records().back().get();
        };
        pending(u"A\\"_s, u"a"_s);
        pending(u"A\\"_s, u"b"_s);
        FileDat *c = pending(u"B\\"_s, u"c"_s);
        f.form->digestQueue().start();
        QTRY_VERIFY(f.form->digestQueue().isWorking());
        // The queue begins with a, the first record added.
        QCOMPARE(f.form->digestQueue().current()->name, u"a"_s);

        f.selectFolder(f.folder(u"A\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        // A holds a, the record in progress, and b, still queued.
        f.form->removeFolderBtClick();
        QCOMPARE(f.names(nullptr), QStringList{u"B"_s});
        QCOMPARE(f.form->digestQueue().entries().size(), size_t(1)); // b's entry left with its folder
        QCOMPARE(f.form->digestQueue().entries().front(), c);
        // Nothing releases the gate for a, so its work must end through the stop flag before c can
        // become current.
        QTRY_COMPARE(f.form->digestQueue().current(), c);     // the next queued record started
        // The gate stays shut for c until release, then c is digested through to StateDone.
        release = true;
        QTRY_COMPARE(c->state, quint8(StateDone));
    }

    // Removing B, which holds no queued record, must not stop or restart the digest of a.
    void removingAnotherFolderLeavesTheDigestRunning()
    {
        Fixture f;
        QTemporaryDir files;
        QFile file(files.filePath(u"a"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a");
        file.close();
        std::atomic<bool> release{false};
        f.form->digestQueue().findChild<Md5Thread *>()->setGate([&](const std::atomic<bool> &stop) {
            while (!release && !stop)
                QThread::msleep(1);
        });
        FileDat made;
        made.name = u"a"_s;
        made.realPath = files.path() + u'/';
        made.state = StatePending;
        FileDat *a = f.form->addRecordAtPath(u"A\\"_s, made)->records().back().get();
        f.catalogue().addFolder(nullptr, u"B"_s);
        f.form->digestQueue().start();
        QTRY_VERIFY(f.form->digestQueue().isWorking());
        f.selectFolder(f.folder(u"B\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->removeFolderBtClick();
        QCOMPARE(f.form->digestQueue().current(), a);
        release = true;
        QTRY_COMPARE(a->state, quint8(StateDone));
    }

    void countFiles()
    {
        Fixture f;
        // With an empty catalogue the first click shows an error.
        f.form->folCountfilesClick();
        f.record(u"A\\"_s, u"a"_s);
        f.record(u"A\\B\\"_s, u"b"_s);
        f.record(u"C\\"_s, u"c"_s);
        // No folder is current, so the count covers all three folders A, A\\B and C: 3 records of
        // 100 bytes, 300Bytes.
        f.form->folCountfilesClick();
        f.selectFolder(f.folder(u"A\\"_s));
        // With A current the count covers A and its subfolder B: 2 folders, 200Bytes.
        f.form->folCountfilesClick();
        QCOMPARE(f.prompts.messages,
                 (QList<Message>{{Kind::Error, u"无文件总计"_s},
                                 {Kind::Information, u"3 文件夹 包含 3 f文件, 总计 300Bytes"_s},
                                 {Kind::Information, u"2 文件夹 包含 2 f文件, 总计 200Bytes"_s}}));
    }

    void removeRealPaths()
    {
        Fixture f;
        FileDat *a = f.record(u"A\\"_s, u"a"_s);
        FileDat *computing = f.record(u"A\\B\\"_s, u"b"_s);
        // A record marked StateComputing must keep its real path.
        computing->state = StateComputing;
        FileDat *other = f.record(u"C\\"_s, u"c"_s);
        f.selectFolder(f.folder(u"A\\B\\"_s));
        f.prompts.answer(Prompts::Answer::No);
        // Answered No: the first prompt is shown, nothing is removed and no completion message
        // follows.
        f.form->folRemoverealpathClick();
        f.selectFolder(f.folder(u"A\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        // From A the prompt counts 2 folders, A and B; B's record is computing, and C is outside
        // the subtree, so both keep their paths.
        f.form->folRemoverealpathClick();
        QCOMPARE(f.prompts.texts(), (QStringList{u"文件夹中全部文件真实路径 \"B\" 将被移除, 是否继续?"_s,
                                                 u"全部文件的真实路径2 文件夹将被移除，是否继续?"_s,
                                                 u"操作完成."_s}));
        QCOMPARE(a->realPath, QString());
        QCOMPARE(computing->realPath, u"/disk/"_s);
        QCOMPARE(other->realPath, u"/disk/"_s);
        // The list shows A's record, and its real path column is already empty.
        QCOMPARE(f.listModel()->index(0, FileListModel::RealPathColumn).data().toString(), QString());
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    void sortOneLevel()
    {
        Fixture f;
        for (const QString &name : {u"b"_s, u"C"_s, u"a"_s})
            f.catalogue().addFolder(nullptr, name);
        for (const QString &name : {u"z"_s, u"Y"_s})
            f.catalogue().addFolder(f.folder(u"b\\"_s), name);
        // With no current folder only the roots are sorted, ignoring case (a, b, C); b's children
        // keep their order.
        f.form->folSortfoldersClick();
        QCOMPARE(f.names(nullptr), (QStringList{u"a"_s, u"b"_s, u"C"_s}));
        QCOMPARE(f.names(f.folder(u"b\\"_s)), (QStringList{u"z"_s, u"Y"_s}));
        QCOMPARE(f.form->currentFolder(), nullptr);
        f.selectFolder(f.folder(u"b\\"_s));
        // With b current only b's children are sorted, and b stays current in the form and in the
        // tree.
        f.form->folSortfoldersClick();
        QCOMPARE(f.names(f.folder(u"b\\"_s)), (QStringList{u"Y"_s, u"z"_s}));
        QCOMPARE(f.form->currentFolder(), f.folder(u"b\\"_s));
        QCOMPARE(f.tree()->currentIndex(), f.treeModel()->indexOf(f.folder(u"b\\"_s)));
    }

    void expandAndCollapseASubtree()
    {
        Fixture f;
        // addFolder returns the new folder, so the nested calls build the chain A, B, C.
        f.catalogue().addFolder(f.catalogue().addFolder(f.catalogue().addFolder(nullptr, u"A"_s), u"B"_s), u"C"_s);
        f.catalogue().addFolder(f.catalogue().addFolder(nullptr, u"D"_s), u"E"_s);
        const auto expanded = [&](const QString &path) { return f.tree()->isExpanded(f.treeModel()->indexOf(f.folder(path))); };
        f.selectFolder(f.folder(u"A\\"_s));
        // With A current only A's subtree opens; D stays closed.
        f.form->folExpandfoldersClick();
        QVERIFY(expanded(u"A\\"_s) && expanded(u"A\\B\\"_s) && !expanded(u"D\\"_s));
        f.tree()->clearSelection();
        // With no selection the whole tree opens.
        f.form->folExpandfoldersClick();
        QVERIFY(expanded(u"D\\"_s));
        f.selectFolder(f.folder(u"A\\B\\"_s));
        // Contracting B closes B only; A stays open.
        f.form->folContractfoldersClick();
        QVERIFY(expanded(u"A\\"_s) && !expanded(u"A\\B\\"_s));
    }

    // A tree of any depth can be expanded, shown and collapsed: expanding goes as deep as the
    // view can lay out (each level of Qt's layout takes stack), work grows with the folders,
    // and a deep folder chosen is shown through its ancestor at the deepest level shown.
    void aVeryDeepTreeExpandsCollapsesAndShows()
    {
        Fixture f;
        constexpr int Depth = 200'000;
        {
            Catalogue chain;
            Folder *folder = nullptr;
            for (int level = 0; level < Depth; ++level)
                folder = chain.addFolder(folder, u"L%1"_s.arg(level));
            f.catalogue().takeFrom(chain);
        }
        // Following each first child from the root gives levels[i], the folder at depth i.
        std::vector<Folder *> levels;
        for (Folder *folder = f.catalogue().rootFolders().front().get(); folder;
             folder = folder->childCount() > 0 ? folder->child(0) : nullptr)
            levels.push_back(folder);
        const auto expanded = [&](int level) { return f.tree()->isExpanded(f.treeModel()->indexOf(levels[size_t(level)])); };
        constexpr int Deepest = FoldersTreeView::MaxExpandedLevel;

        // Expanding all opens levels 0 through Deepest - 1 and no deeper.
        f.form->folExpandfoldersClick();
        f.tree()->viewport()->repaint();
        QVERIFY(expanded(0) && expanded(Deepest - 1));
        QVERIFY(!expanded(Deepest) && !expanded(Depth - 1));
        const auto laidOut = [&](int level) { return f.tree()->visualRect(f.treeModel()->indexOf(levels[size_t(level)])).height() > 0; };
        // The row at Deepest shows as a child of the last open level; the row below it has no
        // height.
        QVERIFY(laidOut(Deepest) && !laidOut(Deepest + 1));

        // The deepest folder can still be made current though its own row is not laid out.
        f.selectFolder(levels.back());
        QCOMPARE(f.form->currentFolder(), levels.back());
        f.tree()->viewport()->repaint();
        f.tree()->clearSelection();
        // With the selection cleared, contracting closes the whole tree again.
        f.form->folContractfoldersClick();
        QVERIFY(!expanded(0) && !expanded(Deepest - 1));
        f.tree()->viewport()->repaint();
    }

    void moveASubfolderToTheRoot()
    {
        Fixture f;
        FileDat *x = f.record(u"A\\B\\"_s, u"x"_s);
        f.record(u"A\\b2\\"_s, u"y"_s);
        f.catalogue().addFolder(nullptr, u"B2"_s);
        f.selectFolder(f.folder(u"A\\B\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->folMovesubfoldertorootClick();
        // B is appended after the existing roots, and its record goes with it.
        QCOMPARE(f.names(nullptr), (QStringList{u"A"_s, u"B2"_s, u"B"_s}));
        QCOMPARE(x->folder, f.folder(u"B\\"_s));
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());

        f.prompts.answer(Prompts::Answer::Yes);
        // B is already a root folder, so the second attempt only reports that.
        f.form->folMovesubfoldertorootClick(); // B is now a root folder
        f.selectFolder(f.folder(u"A\\b2\\"_s));
        f.prompts.answer(Prompts::Answer::Yes);
        // b2 clashes with the root B2 in another case, so a clash prompt follows the move prompt.
        f.form->folMovesubfoldertorootClick(); // B2 exists in another case
        f.prompts.answer(Prompts::Answer::No);
        // Answered No, b2 stays under A, as the last check shows.
        f.form->folMovesubfoldertorootClick();
        QCOMPARE(f.prompts.texts(), (QStringList{u"Folder \"B\" 将要移除根目录，是否继续?"_s,
                                                 u"Folder \"B\" 将要移除根目录，是否继续?"_s,
                                                 u"Folder \"B\" 一直位于根目录"_s,
                                                 u"Folder \"b2\" 将要移除根目录，是否继续?"_s,
                                                 u"Folder \"b2\" 一直存在，是否继续"_s,
                                                 u"Folder \"b2\" 将要移除根目录，是否继续?"_s}));
        QCOMPARE(f.names(f.folder(u"A\\"_s)), QStringList{u"b2"_s});
    }

    void dragAFolder()
    {
        Fixture f;
        FileDat *x = f.record(u"A\\B\\"_s, u"x"_s);
        f.record(u"A\\B\\C\\"_s, u"y"_s);
        f.catalogue().addFolder(nullptr, u"D"_s);
        f.selectFolder(f.folder(u"A\\B\\"_s));

        f.prompts.answer(Prompts::Answer::Yes);
        // A already holds B, so the drop reports a clash and moves nothing.
        f.drop(f.folder(u"A\\"_s), false); // onto its own parent
        QCOMPARE(f.prompts.texts().last(), u"文件夹 \"B\" 一直存在，无法继续"_s);
        f.drop(f.folder(u"A\\B\\"_s), false); // onto itself: nothing
        f.prompts.answer(Prompts::Answer::Yes);
        f.drop(f.folder(u"A\\B\\C\\"_s), false); // into its own subtree: refused
        QCOMPARE(f.names(f.folder(u"A\\"_s)), QStringList{u"B"_s});
        f.drop(nullptr, false); // beside every folder: nothing
        // Three messages in all after these four drops; none of them moved B.
        QCOMPARE(f.prompts.messages.size(), 3);

        f.prompts.answer(Prompts::Answer::Yes);
        // The move carries B's subfolder C and its record x with it.
        f.drop(f.folder(u"D\\"_s), false);
        QCOMPARE(f.prompts.texts().last(), u"文件夹 \"B\" 将移动到文件夹 \"D\", 是否继续?"_s);
        QCOMPARE(f.names(f.folder(u"A\\"_s)), QStringList());
        QCOMPARE(f.names(f.folder(u"D\\"_s)), QStringList{u"B"_s});
        QCOMPARE(f.names(f.folder(u"D\\B\\"_s)), QStringList{u"C"_s});
        QCOMPARE(x->folder, f.folder(u"D\\B\\"_s));
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    void dragRecords()
    {
        Fixture f;
        FileDat *a = f.record(u"A\\"_s, u"a"_s);
        FileDat *b = f.record(u"A\\"_s, u"b"_s);
        // b is queued so the test can show the move keeps its queue entry.
        f.form->digestQueue().enqueue(b);
        f.catalogue().addFolder(nullptr, u"T"_s);
        f.selectFolder(f.folder(u"A\\"_s));
        f.selectRows({0, 1});
        // Both rows are selected and dropped on the folder being listed, which shows no prompt and
        // moves nothing.
        f.drop(f.folder(u"A\\"_s), true); // onto the listed folder: nothing
        QVERIFY(f.prompts.messages.isEmpty());

        f.prompts.answer(Prompts::Answer::Yes);
        f.drop(f.folder(u"T\\"_s), true);
        QCOMPARE(f.prompts.texts(), QStringList{u"2 文件将被移动到文件夹 \"T\", 是否继续?"_s});
        QCOMPARE(f.list()->model()->rowCount(), 0);
        QVERIFY(!f.folder(u"A\\"_s)->hasRecords());
        // Picture 0 is shown for a folder with no records and picture 2 once it has some, as
        // pictureFollowsRecords also checks.
        QCOMPARE(f.folder(u"A\\"_s)->imageIndex(), 0);
        QCOMPARE(f.folder(u"T\\"_s)->imageIndex(), 2);
        QCOMPARE(f.folder(u"T\\"_s)->records().front().get(), a);
        QCOMPARE(b->folder, f.folder(u"T\\"_s));
        // The queue's last entry is still the same pointer, now filed under T.
        QCOMPARE(f.form->digestQueue().entries().back(), b); // the same record, still queued
    }
};

QTEST_MAIN(TestFolderCommands)
#include "tst_foldercommands.moc"
