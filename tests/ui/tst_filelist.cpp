/*
 * Tests for the list of file records that the main window shows for the selected folder. The model
 * is checked on its own against a bare Catalogue and through FormFixture's window, where header
 * clicks, the pointer, selections and menu commands drive it. The record() helper builds records
 * that the catalogue takes over, and rowNames() reads them back in row order. Several tests pair
 * the model's sorted rows with the folder's unsorted record list, and check that lookups follow
 * the rows.
 */
#include "catalogue/support.h"
#include "controls/pictures.h"
#include "formfixture.h"
#include "storage/cataloguesave.h"
#include "ui/filelistmodel.h"
#include "ui/prompts.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds an owned record with the fields the list displays; callers hand it to appendRecord, which
// returns a plain pointer to the stored record. Defaults give a zero-size record in StateDone.
std::unique_ptr<FileDat> record(const QString &name, qint64 size = 0, double date = 40000, quint8 state = StateDone)
{
    auto made = std::make_unique<FileDat>();
    made->name = name;
    made->size = size;
    made->fileDate = date;
    made->state = state;
    return made;
}

// Reads names through recordAt, so the result follows the model's current order, which can differ
// from the folder's own list once a column is sorted.
QStringList rowNames(const FileListModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->recordAt(row)->name;
    return names;
}

} // namespace

class TestFileList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows follow the catalogue: records added to the folder shown appear, records that
    // change repaint, records that leave (moved, disposed of, with their folder) disappear.
    void rowsFollowTheCatalogue()
    {
        // The tester is attached before any change, so every row insertion, removal and reset
        // below is checked against the item model rules.
        Catalogue catalogue;
        FileListModel model(catalogue);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Folder *a = catalogue.addFolder(nullptr, u"A"_s);
        Folder *sub = catalogue.addFolder(a, u"Sub"_s);
        Folder *b = catalogue.addFolder(nullptr, u"B"_s);
        FileDat *first = catalogue.appendRecord(sub, record(u"first"_s));
        // The folder is shown after one record exists: first comes from the initial fill, while
        // second and third arrive as live insertions.
        model.showRecords(sub);
        FileDat *second = catalogue.appendRecord(sub, record(u"second"_s));
        FileDat *third = catalogue.appendRecord(sub, record(u"third"_s));
        // A record added to another root folder must not appear, so the list stays at three names.
        catalogue.appendRecord(b, record(u"elsewhere"_s));
        QCOMPARE(rowNames(&model), (QStringList{u"first"_s, u"second"_s, u"third"_s}));
        QCOMPARE(model.rowOf(third), 2);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        catalogue.setRecordComment(second, u"note"_s);
        // QTRY is needed because dataChanged is emitted later rather than inside setRecordComment;
        // one change yields exactly one signal.
        QTRY_COMPARE(changed.count(), 1); // repaints are gathered
        QCOMPARE(model.index(1, FileListModel::CommentColumn).data().toString(), u"note"_s);
        QVERIFY(!model.index(1, FileListModel::CommentColumn).data(Qt::ToolTipRole).isValid()); // no hints

        // Moving a record out of the shown folder removes its row, and rowOf for the remaining
        // records shifts to match.
        catalogue.moveRecords({first}, b);
        QCOMPARE(rowNames(&model), (QStringList{u"second"_s, u"third"_s}));
        catalogue.disposeRecords({third});
        QCOMPARE(rowNames(&model), QStringList{u"second"_s});
        QCOMPARE(model.rowOf(second), 0);
        // Removing A also removes Sub, the shown folder, so the model empties and forgets its
        // folder instead of keeping a pointer to it.
        catalogue.removeFolder(a);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.folder(), nullptr);

        model.showRecords(b);
        // Clearing the whole catalogue resets the list the same way as removing the shown folder.
        catalogue.clearCatalogue();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.folder(), nullptr);
    }

    void cellsShowTheRecord()
    {
        FormFixture f;
        Folder *folder = f.form->catalogue().addFolder(nullptr, u"A"_s);
        // 3221225472 does not fit in a signed 32-bit integer, and the size cell still shows every
        // digit with no grouping or unit.
        auto made = record(u"photo.jpg"_s, 3221225472, toDayCount(QDateTime(QDate(2005, 3, 15), QTime(14, 7, 30))));
        made->comment = u"备注"_s;
        made->md5 = u"900150983cd24fb0d6963f7d28e17f72"_s;
        made->realPath = u"/media/disk/"_s;
        f.form->catalogue().appendRecord(folder, std::move(made));
        // A time of exactly midnight makes the date cell drop the time part, as the check on row 1
        // expects.
        f.form->catalogue().appendRecord(folder, record(u"midnight"_s, 1, toDayCount(QDateTime(QDate(2005, 3, 15), QTime(0, 0)))));
        f.selectFolder(folder);

        // Expected texts are listed in column order: name, size, date, comment, MD5, path.
        const QStringList expected = {u"photo.jpg"_s, u"3221225472"_s, u"15 Mar 2005 14:07:30"_s, u"备注"_s,
                                      u"900150983cd24fb0d6963f7d28e17f72"_s, u"/media/disk/"_s};
        for (int column = 0; column < FileListModel::ColumnCount; ++column)
            QCOMPARE(f.listModel()->index(0, column).data().toString(), expected[column]);
        QCOMPARE(f.listModel()->index(1, FileListModel::DateColumn).data().toString(), u"15 Mar 2005"_s);
        // The size column is right-aligned.
        QCOMPARE(f.listModel()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                 Qt::AlignRight);
    }

    // Every cell's hint tells what verification knows of the record; none when it knows nothing.
    void hintsTellWhatVerificationFound_data()
    {
        // Offsets keep the rows independent of the time zone; -1 becomes 0 seconds through the
        // lambda below, which the hint shows as not known.
        QTest::addColumn<int>("confirmed"); // minutes after 2025-03-01 12:00 local time; -1 never
        QTest::addColumn<int>("finding");
        QTest::addColumn<int>("since"); // likewise
        QTest::addColumn<QString>("hint");
        QTest::newRow("never verified") << -1 << int(FindingNone) << -1 << QString();
        QTest::newRow("found good") << 0 << int(FindingNone) << -1 << u"上次校验无误: 1 Mar 2025 12:00:00"_s;
        // 61 minutes after noon is 13:01:00, the time the hint's second line shows.
        QTest::newRow("missing since") << 0 << int(FindingMissing) << 61
                                       << u"上次校验无误: 1 Mar 2025 12:00:00\n校验时缺失, 自 1 Mar 2025 13:01:00 起"_s;
        QTest::newRow("corrupted, never good") << -1 << int(FindingCorrupted) << 0
                                               << u"校验时损坏 (内容与 MD5 不符), 自 1 Mar 2025 12:00:00 起"_s;
        QTest::newRow("missing since a time not known") << -1 << int(FindingMissing) << -1
                                                        << u"校验时缺失, 自 未知 起"_s;
    }
    void hintsTellWhatVerificationFound()
    {
        QFETCH(int, confirmed);
        QFETCH(int, finding);
        QFETCH(int, since);
        QFETCH(QString, hint);
        const qint64 noon = QDateTime(QDate(2025, 3, 1), QTime(12, 0)).toSecsSinceEpoch();
        // Converts a minute offset to seconds since the epoch, as the 32-bit values
        // setRecordVerification takes; -1 gives 0.
        const auto seconds = [&](int minutes) { return minutes < 0 ? quint32(0) : quint32(noon + minutes * 60); };
        FormFixture f;
        Folder *folder = f.form->catalogue().addFolder(nullptr, u"A"_s);
        FileDat *made = f.form->catalogue().appendRecord(folder, record(u"x"_s, 1, 1));
        f.form->catalogue().setRecordVerification(made, seconds(confirmed), quint8(finding), seconds(since));
        f.selectFolder(folder);
        // Every column carries the same hint, so hovering any cell of the row shows it.
        for (int column = 0; column < FileListModel::ColumnCount; ++column)
            QCOMPARE(f.listModel()->index(0, column).data(Qt::ToolTipRole).toString(), hint);
        // With nothing to tell, the role returns no value at all rather than an empty string.
        QCOMPARE(f.listModel()->index(0, 0).data(Qt::ToolTipRole).isValid(), !hint.isEmpty());
    }

    void dateTextFollowsTheLocale()
    {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const double date = toDayCount(QDateTime(QDate(2005, 3, 15), QTime(9, 5, 7)));
        // In the Chinese locale, month and day drop leading zeros while the time stays
        // zero-padded.
        QCOMPARE(dateTimeText(date, chinese), u"2005/3/15 09:05:07"_s);
    }

    void picturesAndColoursByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("image");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("background");
        // Each state picks its own picture; done and pending set no colour roles, so the view's
        // defaults apply.
        QTest::newRow("done") << 0 << 1 << QVariant() << QVariant();
        QTest::newRow("computing") << 1 << 3 << QVariant(QBrush(Qt::blue)) << QVariant();
        QTest::newRow("missing") << 2 << 2 << QVariant(QBrush(Qt::white)) << QVariant(QBrush(Qt::red));
        QTest::newRow("pending") << 3 << 0 << QVariant() << QVariant();
    }
    void picturesAndColoursByState()
    {
        QFETCH(int, state);
        QFETCH(int, image);
        QFETCH(QVariant, text);
        QFETCH(QVariant, background);
        FormFixture f;
        Folder *folder = f.form->catalogue().addFolder(nullptr, u"A"_s);
        f.form->catalogue().appendRecord(folder, record(u"x"_s, 1, 1, quint8(state)));
        f.selectFolder(folder);
        const QModelIndex cell = f.listModel()->index(0, 0);
        // Pixmaps are compared as images.
        QCOMPARE(cell.data(Qt::DecorationRole).value<QPixmap>().toImage(), Pictures::fileImage(image).toImage());
        QCOMPARE(cell.data(Qt::ForegroundRole), text);
        QCOMPARE(cell.data(Qt::BackgroundRole), background);
    }

    void statusCountsTheRows_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("checkable");
        // An earlier message is shown first so the test proves the status is replaced, and with no
        // rows it is cleared.
        QTest::newRow("none") << 0 << QString() << false;
        QTest::newRow("one") << 1 << u"1 file, 600Bytes"_s << true;
        // Each fixture record is 600 bytes: 1200 / 1024 = 1.171875, shown as 1.17KB.
        QTest::newRow("two") << 2 << u"2 files, 1.17KB"_s << true;
    }
    void statusCountsTheRows()
    {
        QFETCH(int, records);
        QFETCH(QString, status);
        QFETCH(bool, checkable);
        FormFixture f;
        f.form->showStatus(u"earlier"_s, true);
        f.selectFolderWithRecords(records);
        QCOMPARE(f.status(), status);
        // The duplicate check button is enabled only when the folder has rows.
        QCOMPARE(f.button(u"CheckDupBt"_s)->isEnabled(), checkable);
    }

    void sortingByColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("changed");
        // Rows are made in the order b, A, c, a2 with sizes and dates that sort differently.
        QTest::newRow("name ignores case") << 0 << QStringList{u"A"_s, u"a2"_s, u"b"_s, u"c"_s} << true;
        // Sizes 5, 2047, 2048 and 3000000000 give c, a2, A, b, an order that comparing the size
        // texts would not give.
        QTest::newRow("size numerically") << 1 << QStringList{u"c"_s, u"a2"_s, u"A"_s, u"b"_s} << true;
        // Dates 100.0, 200.5, 200.75 and 300.0 give a2, b, c, A, so the fractional part counts.
        QTest::newRow("date") << 2 << QStringList{u"a2"_s, u"b"_s, u"c"_s, u"A"_s} << true;
        // Clicking a column that does not sort keeps the insertion order and leaves the catalogue
        // unmodified.
        QTest::newRow("comment does not sort") << 3 << QStringList{u"b"_s, u"A"_s, u"c"_s, u"a2"_s} << false;
        QTest::newRow("MD5 does not sort") << 4 << QStringList{u"b"_s, u"A"_s, u"c"_s, u"a2"_s} << false;
        QTest::newRow("path does not sort") << 5 << QStringList{u"b"_s, u"A"_s, u"c"_s, u"a2"_s} << false;
    }
    void sortingByColumns()
    {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        QFETCH(bool, changed);
        FormFixture f;
        Folder *folder = f.form->catalogue().addFolder(nullptr, u"A"_s);
        f.form->catalogue().appendRecord(folder, record(u"b"_s, 3000000000, 200.5));
        f.form->catalogue().appendRecord(folder, record(u"A"_s, 2048, 300.0));
        f.form->catalogue().appendRecord(folder, record(u"c"_s, 5, 200.75));
        f.form->catalogue().appendRecord(folder, record(u"a2"_s, 2047, 100.0));
        f.selectFolder(folder);
        // Clearing the modified flag makes the save button's state depend only on whether the
        // click sorted.
        f.form->document().setModified(false); // as a saved catalogue
        QHeaderView *header = f.list()->horizontalHeader();
        // Clicks 10 pixels into the column's header section at half the header's height, so the
        // caption gets the click, not the section edge.
        const QPoint caption(header->sectionViewportPosition(column) + 10, header->height() / 2);

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
        QCOMPARE(rowNames(f.listModel()), order);
        QCOMPARE(f.button(u"SaveMdBt"_s)->isEnabled(), changed);
        // A second click on the same caption keeps ascending order instead of toggling it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption); // again ascending
        QCOMPARE(rowNames(f.listModel()), order);
        QVERIFY(!f.list()->selectionModel()->hasSelection()); // a caption click selects nothing
        // The folder's own list keeps its order; lookups follow the rows.
        QCOMPARE(folder->records().front()->name, u"b"_s);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(f.form->findListIndexOfRecord(f.listModel()->recordAt(row)), row);
    }

    // The list's model keeps the rules of item models (the fixture's tester checks each change)
    // while the window fills it, adds to it, sorts it, takes records away that it shows and
    // replaces the catalogue under it.
    void theListKeepsTheModelRulesThroughTheWindowsChanges()
    {
        // A second catalogue is saved to disk before the window exists; the scope discards it, so
        // only the file remains for loadCatalogue.
        QTemporaryDir dir;
        const QString other = dir.filePath(u"other.dat"_s);
        {
            Catalogue replacement;
            replacement.appendRecord(replacement.addFolder(nullptr, u"B"_s), record(u"loaded"_s));
            CatalogueTotals totals;
            saveCatalogueFile(replacement, other, totals);
        }
        FormFixture f;
        // The fixture gives the window's model its own tester as a child object.
        QVERIFY(f.listModel()->findChild<QAbstractItemModelTester *>());
        Folder *folder = f.selectFolderWithRecords(3);
        FileDat small;
        small.name = u"small"_s;
        small.size = 5;
        // A record added by path into the shown folder is appended as a fourth row.
        f.form->addRecordAtPath(u"A\\"_s, small);
        QCOMPARE(rowNames(f.listModel()), (QStringList{u"file0"_s, u"file1"_s, u"file2"_s, u"small"_s}));

        QHeaderView *header = f.list()->horizontalHeader();
        // Sorting by size puts small (5 bytes) first; the three 600-byte fixture records tie and
        // keep their relative order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          {header->sectionViewportPosition(FileListModel::SizeColumn) + 10, header->height() / 2});
        QCOMPARE(rowNames(f.listModel()), (QStringList{u"small"_s, u"file0"_s, u"file1"_s, u"file2"_s}));

        // In sorted order, rows 1 and 3 are file0 and file2; the prompt is answered Yes before
        // removal, leaving small and file1 and the same folder current.
        f.selectRows({1, 3});
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->removeFilesBtClick();
        QCOMPARE(rowNames(f.listModel()), (QStringList{u"small"_s, u"file1"_s}));
        QCOMPARE(f.form->currentFolder(), folder);

        // Loading another catalogue empties the list before any of its folders is shown.
        f.form->loadCatalogue(other);
        QCOMPARE(f.listModel()->rowCount(), 0);
        f.selectFolder(f.form->catalogue().findRootFolder(u"B"));
        QCOMPARE(rowNames(f.listModel()), QStringList{u"loaded"_s});
    }

    void findsOnlyRecordsOfTheShownFolder()
    {
        FormFixture f;
        Folder *shown = f.selectFolderWithRecords(2);
        Folder *other = f.form->catalogue().addFolder(nullptr, u"B"_s);
        FileDat *elsewhere = f.form->catalogue().appendRecord(other, record(u"x"_s));
        // A record of a folder that is not shown has no row, so the lookup returns -1.
        QCOMPARE(f.form->findListIndexOfRecord(elsewhere), -1);
        QCOMPARE(f.form->findListIndexOfRecord(shown->records()[1].get()), 1);
    }

    void selectionDrivesTheRowCommands()
    {
        FormFixture f;
        f.selectFolderWithRecords(3);
        f.selectRows({0, 2});
        QVERIFY(f.button(u"RemoveFilesBt"_s)->isEnabled());
        QVERIFY(f.button(u"CommentsBt"_s)->isEnabled());
        // After the toggle one row is still selected, and the checks below record that both row
        // commands are disabled in that case.
        f.selectRows({2}); // control-click deselects one of two
        QCOMPARE(f.list()->selectionModel()->selectedRows().size(), 1);
        QVERIFY(!f.button(u"RemoveFilesBt"_s)->isEnabled());
        QVERIFY(!f.button(u"CommentsBt"_s)->isEnabled());
    }

    void restingPointerSelectsTheRow()
    {
        FormFixture f;
        f.selectFolderWithRecords(3);
        QWidget *viewport = f.list()->viewport();
        const QPoint row1 = f.list()->visualRect(f.listModel()->index(1, 1)).center();
        QTest::mouseMove(viewport, row1);
        // Over a row the cursor becomes a pointing hand.
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // The pointer has to rest before the row is selected, so the check waits for it.
        QTRY_COMPARE(f.list()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(f.list()->selectionModel()->selectedRows().first().row(), 1);
        QVERIFY(f.button(u"RemoveFilesBt"_s)->isEnabled());

        // Resting on one row of a selection keeps the selection.
        f.selectRows({0});
        QTest::mouseMove(viewport, row1 + QPoint(1, 0));
        // The wait gives a rest over row 1 time to act; the two-row selection must survive it.
        QTest::qWait(600);
        QCOMPARE(f.list()->selectionModel()->selectedRows().size(), 2);

        // Below the last row the cursor returns to the arrow.
        QTest::mouseMove(viewport, QPoint(5, viewport->height() - 5)); // below the rows
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    }

    void nameColumnFollowsTheListWidth()
    {
        FormFixture f;
        QHeaderView *header = f.list()->horizontalHeader();
        // The name column takes the list width minus 357, but never less than 160.
        QCOMPARE(header->sectionSize(0), std::max(160, f.list()->width() - 357));
        f.form->resize(1200, 450);
        QTRY_COMPARE(header->sectionSize(0), f.list()->width() - 357);
        f.form->resize(700, 450);
        // A 397-pixel list leaves 397 - 357 = 40, below the minimum, so the column stays at 160.
        f.child<QSplitter>(u"Splitter1"_s)->setSizes({300, 397});
        QTRY_COMPARE(f.list()->width(), 397);
        QCOMPARE(header->sectionSize(0), 160);
    }

    void selectAll()
    {
        FormFixture f;
        // With no folder selected, the command only prompts the user to choose one.
        f.form->filSelectallfilesClick();
        QCOMPARE(f.prompts.texts(), QStringList{u"请选择文件夹并重试"_s});
        f.selectFolderWithRecords(3);
        f.form->filSelectallfilesClick();
        QCOMPARE(f.list()->selectionModel()->selectedRows().size(), 3);
    }

    void countFiles()
    {
        FormFixture f;
        f.form->filCountfilesClick();
        QCOMPARE(f.prompts.texts(), QStringList{u"请选择文件夹并重试"_s});
        f.selectFolderWithRecords(3);
        f.selectRows({0, 1});
        f.form->filCountfilesClick();
        // With rows selected, the command counts those rows and then clears the selection; the
        // next click, with nothing selected, counts all three rows.
        QVERIFY(!f.list()->selectionModel()->hasSelection());
        f.form->filCountfilesClick();
        // 1200 bytes is 1.17KB and 1800 bytes is 1800 / 1024 = 1.7578, shown as 1.76KB.
        QCOMPARE(f.prompts.texts(), (QStringList{u"请选择文件夹并重试"_s, u"2 文件, 总计 1.17KB (1200Bytes)"_s,
                                                 u"3 文件, 总计 1.76KB (1800Bytes)"_s}));
    }
};

// Creates the application object that the widget tests need and runs each private slot as a test.
QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
