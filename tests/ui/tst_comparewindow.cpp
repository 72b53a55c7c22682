// Comparing two folders of the catalogue, or the catalogue with another, in the compare window;
// merging another catalogue into the open one after a question with the figures.

#include "catalogueentries.h"
#include "formfixture.h"
#include "storage/cataloguedocument.h"
#include "storage/cataloguefile.h"
#include "controls/progresscyl.h"
#include "ui/comparewindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;

namespace {

// Holds six entries under two root folders, L and M, so that comparing them gives each list
// something: a shared x, a differing s\y, and z and p found only in M, as the compare test
// expects.
struct Fixture : FormFixture
{
    QTemporaryDir dir;

    Fixture()
    {
        addEntries(form->catalogue(), {u"L\\x=a:1"_s, u"L\\s\\y=b:1"_s, u"M\\x=a:1"_s, u"M\\s\\y=c:1"_s, u"M\\z=d:1"_s,
                                       u"M\\p=:1"_s});
        // The catalogue starts as if saved, so a test can tell whether a command marked it
        // modified.
        form->document().setModified(false);
    }

    // folderAt hands back a const folder, and the tests need one they can select and pass to
    // prompts.
    Folder *folder(const QString &path) const { return const_cast<Folder *>(folderAt(form->catalogue(), path)); }
    FileDat *record(const QString &path, const QString &name) const
    {
        for (const auto &each : folder(path)->records()) {
            if (each->name == name)
                return each.get();
        }
        // A missing name ends the whole run, so callers never receive a null record.
        qFatal("no record %s", qPrintable(name));
    }
    // Runs work once a long operation shows its progress.
    void duringProgress(std::function<void()> work)
    {
        // Re-posts itself on every pass of the event loop until the form is busy and the progress
        // bar's tag is above zero; with the form as the timer's context, a pending check is
        // dropped if the form is destroyed first.
        QTimer::singleShot(0, form.get(), [this, work] {
            if (form->isBusy() && child<ProgressCyl>(u"ProgressBar"_s)->tag() > 0)
                work();
            else
                duringProgress(work);
        });
    }
    CompareWindow *window() const { return form->findChild<CompareWindow *>(u"CompareWindow"_s); }

    // A catalogue file of the entries, with one disk the open catalogue's shelf knows too.
    QString savedOther(const QStringList &entries, const QString &name = u"other.dat"_s)
    {
        Catalogue other;
        // This disk's uuid is the one the merge test adds to the open catalogue, which makes the
        // question report one disk as already known.
        other.addDisk(diskOfUuid(u"uuid-1"_s, u"One"_s));
        addEntries(other, entries);
        const QString file = dir.filePath(name);
        CatalogueTotals totals;
        writeCatalogueFile(other, file, totals);
        return file;
    }

    // The places the window's table shows for a list.
    QStringList shownPlaces(CompareWindow::List list) const
    {
        // Switching the window to the list is a side effect that the tests rely on before clicking
        // a row.
        window()->showList(list);
        auto *table = window()->findChild<QTableView *>(u"CompareList"_s);
        QStringList places;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            places << table->model()->index(row, 1).data().toString();
        return places;
    }
    QString tabText(CompareWindow::List list) const
    {
        // Tab indexes follow the order of CompareWindow::List, so the enum value picks the tab.
        return window()->findChild<QTabBar *>(u"CompareTabs"_s)->tabText(int(list));
    }
    void clickRow(int row)
    {
        auto *table = window()->findChild<QTableView *>(u"CompareList"_s);
        // The button acts on the current row, so the row is made current before the click.
        table->setCurrentIndex(table->model()->index(row, 0));
        window()->findChild<QPushButton *>(u"ShowRecordBt"_s)->click();
    }
};

} // namespace

class TestCompareWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");

        QTest::newRow("folders") << u"FoldersMenu"_s << u"FolCompare"_s << u"比较..."_s;
        QTest::newRow("compare catalogue") << u"OptionsPopup"_s << u"MorComparecatalogue"_s << u"与目录比较..."_s;
        QTest::newRow("merge catalogue") << u"OptionsPopup"_s << u"MorMergecatalogue"_s << u"合并目录..."_s;
    }

    void menuItems()
    {
        QFETCH(QString, menu);
        QFETCH(QString, action);
        QFETCH(QString, text);
        Fixture f;
        // The action must have the expected text and belong to the expected menu.
        auto *item = f.child<QAction>(action);
        QCOMPARE(item->text(), text);
        QVERIFY(f.child<QMenu>(menu)->actions().contains(item));
    }

    // Two folders of the catalogue: the lists by content and place, a record shown in the
    // main window, and records that the catalogue disposes of leaving the lists.
    void compareTwoFolders()
    {
        Fixture f;
        // The selected folder L becomes side A, and the folder answered to the prompt, M, becomes
        // side B.
        f.selectFolder(f.folder(u"L\\"_s));
        f.prompts.answerFolder(f.folder(u"M\\"_s));
        f.child<QAction>(u"FolCompare"_s)->trigger();
        // Only the folder chooser is shown; the comparison itself asks nothing further.
        QCOMPARE(f.prompts.messages,
                 (QList<ScriptedPrompts::Message>{{Kind::ChooseCatalogueFolder, u"选择与“L”比较的文件夹"_s}}));
        QVERIFY(f.window() && f.window()->isVisible());
        FormFixture::testModelsOf(f.window());

        // s\y exists in both folders with different content, so it appears in each side's own list
        // as well as in Differing.
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInA), QStringList{u"s\\y"_s});
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInB), (QStringList{u"z"_s, u"s\\y"_s}));
        QCOMPARE(f.shownPlaces(CompareWindow::List::Differing), QStringList{u"s\\y"_s});
        QCOMPARE(f.shownPlaces(CompareWindow::List::Unknown), QStringList{u"p"_s});
        QCOMPARE(f.tabText(CompareWindow::List::OnlyInB), u"仅在 B 中 (2)"_s);
        // Only x matches, in one kind of content held by two files, one on each side.
        QCOMPARE(f.window()->findChild<QLabel *>(u"FiguresLabel"_s)->text(), u"两边都有的内容: 1 种, 2 个文件。"_s);

        f.shownPlaces(CompareWindow::List::OnlyInB);
        f.clickRow(0);
        // Row 0 of OnlyInB is z; showing it selects M in the tree and z's row in the list.
        QCOMPARE(f.form->currentFolder(), f.folder(u"M\\"_s));
        QCOMPARE(f.list()->currentIndex().row(), f.form->findListIndexOfRecord(f.record(u"M\\"_s, u"z"_s)));

        // With z gone OnlyInB keeps only M's s\y, and with L's s\y gone nothing differs and A has
        // nothing of its own.
        f.form->catalogue().disposeRecords({f.record(u"M\\"_s, u"z"_s), f.record(u"L\\s\\"_s, u"y"_s)});
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInB), QStringList{u"s\\y"_s});
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInA), QStringList());
        QCOMPARE(f.shownPlaces(CompareWindow::List::Differing), QStringList());
        QCOMPARE(f.tabText(CompareWindow::List::OnlyInB), u"仅在 B 中 (1)"_s);

        // Clearing the catalogue empties every list, including Unknown.
        f.form->clearCatalogue();
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInB), QStringList());
        QCOMPARE(f.shownPlaces(CompareWindow::List::Unknown), QStringList());
    }

    // The catalogue against a file: read aside, listed, and only the open catalogue's records
    // lead to the main window.
    void compareWithCatalogue()
    {
        Fixture f;
        const QString other = f.savedOther({u"L\\x=a:1"_s, u"L\\s\\y=b:1"_s, u"M\\x=a:1"_s, u"M\\s\\y=c:1"_s,
                                            u"M\\z=d:1"_s, u"M\\p=e:1"_s, u"N\\new=f:1"_s});
        f.prompts.answerFile({other});
        f.child<QAction>(u"MorComparecatalogue"_s)->trigger();
        QVERIFY(f.window() && f.window()->isVisible());
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInA), QStringList());
        // In the file p has content, so it is only in B; in the open catalogue p has none, so it
        // is also Unknown.
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInB), (QStringList{u"M\\p"_s, u"N\\new"_s}));
        QCOMPARE(f.shownPlaces(CompareWindow::List::Unknown), QStringList{u"M\\p"_s});

        Folder *before = f.form->currentFolder();
        f.shownPlaces(CompareWindow::List::OnlyInB);
        // Row 1 is N\new, which exists only in the file, so showing it leaves the current folder
        // alone.
        f.clickRow(1);
        QCOMPARE(f.form->currentFolder(), before);
        f.shownPlaces(CompareWindow::List::Unknown);
        // Row 0 of Unknown is the open catalogue's p, which leads to folder M.
        f.clickRow(0);
        QCOMPARE(f.form->currentFolder(), f.folder(u"M\\"_s));

        // Disposing of the open catalogue's p clears Unknown, while OnlyInB, built from the file,
        // still lists it.
        f.form->catalogue().disposeRecords({f.record(u"M\\"_s, u"p"_s)});
        QCOMPARE(f.shownPlaces(CompareWindow::List::Unknown), QStringList());
        QCOMPARE(f.shownPlaces(CompareWindow::List::OnlyInB), (QStringList{u"M\\p"_s, u"N\\new"_s}));
        QVERIFY(!f.prompts.hasUnusedReplies());
    }

    void merge_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }

    // The question tells the figures; only a yes merges, and the catalogue is then unsaved with
    // the new root folder chosen in the tree.
    void merge()
    {
        QFETCH(bool, confirmed);
        Fixture f;
        f.form->catalogue().addDisk(diskOfUuid(u"uuid-1"_s, u"One"_s));
        f.form->document().setModified(false);
        // The merged root takes the file's base name; M is already taken, so it becomes "M (2)".
        const QString other = f.savedOther({u"M\\deep\\x=a:1@1"_s, u"M\\y=b:1"_s}, u"M.dat"_s);
        f.prompts.answerFile({other});
        f.prompts.answer(confirmed ? Prompts::Answer::Yes : Prompts::Answer::No);
        f.child<QAction>(u"MorMergecatalogue"_s)->trigger();

        QCOMPARE(f.prompts.texts().last(),
                 u"把“%1”合并到当前目录, 作为根文件夹“M (2)”:\n文件夹: 3, 文件: 2\n磁盘: 1 个与已有的磁盘相同, 0 个新增\n是否合并?"_s
                     .arg(QDir::toNativeSeparators(other)));
        QCOMPARE(f.form->document().isModified(), confirmed);
        // The fixture has two root folders, L and M; only a yes adds the third.
        QCOMPARE(f.form->catalogue().rootFolders().size(), size_t(confirmed ? 3 : 2));
        if (!confirmed)
            return;
        Folder *root = f.form->catalogue().rootFolders().back().get();
        QCOMPARE(root->name(), u"M (2)"_s);
        QCOMPARE(f.form->currentFolder(), root);
        // The merged record points at disk 1 and the shelf still holds a single disk, so the
        // file's disk was matched to the known one rather than added.
        QCOMPARE(f.folder(u"M (2)\\M\\deep\\"_s)->records().front()->disk, 1);
        QCOMPARE(f.form->catalogue().shelf().disks().size(), size_t(1));
    }

    // The catalogue's own file is not merged into it.
    void mergeOfOwnFileRefused()
    {
        Fixture f;
        const QString own = f.dir.filePath(u"own.dat"_s);
        // Saving ties the document to this file, so picking it again is recognised as the
        // catalogue's own file.
        f.form->document().save(own);
        f.prompts.answerFile({own});
        f.child<QAction>(u"MorMergecatalogue"_s)->trigger();
        QCOMPARE(f.prompts.messages.last(),
                 (ScriptedPrompts::Message{Kind::Error, u"\"%1\" 就是当前的效验值文件, 不能合并到它自己."_s.arg(QDir::toNativeSeparators(own))}));
        QCOMPARE(f.form->catalogue().rootFolders().size(), size_t(2));
        QVERIFY(!f.form->document().isModified());
        f.form->document().releaseFile(); // before its folder goes
    }

    // While a long operation holds the catalogue, merging waits: nothing is asked or changed.
    void mergeWhileBusyRefused()
    {
        Fixture f;
        // Opening a long operation by hand makes the form busy, so the command is refused before
        // any dialog opens.
        f.workspace.beginLongOperation();
        f.child<QAction>(u"MorMergecatalogue"_s)->trigger();
        f.workspace.endLongOperation();
        QCOMPARE(f.prompts.messages, QList<ScriptedPrompts::Message>());
        QCOMPARE(f.status(), u"请等待当前操作完成"_s);
        QCOMPARE(f.form->catalogue().rootFolders().size(), size_t(2));
    }

    // Esc stops reading the catalogue to merge: nothing is asked or merged, and the window is
    // usable again.
    void escapeStopsReadingTheOther()
    {
        Fixture f;
        Catalogue big;
        // Three thousand folders make reading the file long enough for the progress bar to appear.
        for (int i = 0; i < 3000; ++i)
            big.addFolder(nullptr, u"F%1"_s.arg(i));
        const QString file = f.dir.filePath(u"big.dat"_s);
        CatalogueTotals totals;
        writeCatalogueFile(big, file, totals);
        // The Esc key is sent to the form, which therefore has to be the active window.
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        bool pressed = false;
        // Esc is pressed only once reading has started and shows progress, so it interrupts the
        // read rather than arriving before it.
        f.duringProgress([&] {
            QTest::keyClick(f.form.get(), Qt::Key_Escape);
            pressed = true;
        });
        f.prompts.answerFile({file});
        f.child<QAction>(u"MorMergecatalogue"_s)->trigger();
        QVERIFY(pressed);
        // Only the file dialog was shown: stopping the read leaves no merge question.
        QCOMPARE(f.prompts.messages.size(), 1); // the file dialog
        QCOMPARE(f.status(), u"已停止读取效验值."_s);
        QCOMPARE(f.form->catalogue().rootFolders().size(), size_t(2));
        QVERIFY(!f.form->isBusy());
        QVERIFY(!f.form->document().isModified());
    }

    // A file that is no catalogue is told, and nothing is compared.
    void unreadableCatalogueTold()
    {
        Fixture f;
        const QString broken = f.dir.filePath(u"broken.dat"_s);
        QFile file(broken);
        // The content is written and checked so the file exists with bytes that are no catalogue.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a catalogue") > 0);
        file.close();
        f.prompts.answerFile({broken});
        f.child<QAction>(u"MorComparecatalogue"_s)->trigger();
        // The file dialog and then the error, and no compare window is created.
        QCOMPARE(f.prompts.messages.size(), 2);
        QCOMPARE(f.prompts.messages.last().kind, Kind::Error);
        QVERIFY(!f.window());
    }
};

// Supplies main, which creates the application and runs every slot of TestCompareWindow.
QTEST_MAIN(TestCompareWindow)
#include "tst_comparewindow.moc"
