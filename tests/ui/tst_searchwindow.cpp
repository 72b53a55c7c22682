// The find-files window: the same answers as the core's search, records shown in the main window,
// the file list's commands on results, the CSV export, and results that follow the catalogue.

#include "../search/searchcases.h"
#include "formfixture.h"
#include "tablediskssystem.h"
#include "storage/utf8csv.h"
#include "ui/filelistmodel.h"
#include "ui/searchresultsmodel.h"
#include "ui/searchwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;

namespace {

struct Fixture : FormFixture
{
    SearchWindow *window = nullptr;

    Fixture()
    {
        searchcases::buildCatalogue(form->catalogue());
        QAction *find = child<QAction>(u"MorFindfiles"_s);
        QCOMPARE(find->shortcut(), QKeySequence(QKeySequence::Find));
        find->trigger();
        window = form->findChild<SearchWindow *>(u"SearchWindow"_s);
        testModelsOf(window);
    }

    QTableView *table() const { return window->findChild<QTableView *>(u"ResultsList"_s); }
    void click(const char *button) const { window->findChild<QPushButton *>(QLatin1StringView(button))->click(); }

    // Folder path and name of every row, in the table's order.
    QStringList shown() const
    {
        QStringList rows;
        QAbstractItemModel *model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, SearchResultsModel::FolderColumn).data().toString()
                        + model->index(row, SearchResultsModel::NameColumn).data().toString();
        return rows;
    }

    FileDat *record(const QString &name) const
    {
        return form->catalogue().findFirstRecord([&](const FileDat &record) { return record.name == name; });
    }

    // Starts the search and leaves it running.
    void startSearch(const SearchTerms &terms, const QString &folder = {})
    {
        window->setTerms(terms);
        window->findChild<QCheckBox *>(u"CurrentFolderBox"_s)->setChecked(!folder.isEmpty());
        if (!folder.isEmpty())
            selectFolder(searchcases::folderAt(form->catalogue(), folder));
        click("FindBt");
    }

    // Searches and waits for the end of the search.
    void search(const SearchTerms &terms, const QString &folder = {})
    {
        startSearch(terms, folder);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isSearching(), 60000);
    }

    // The texts of a column, in the table's order.
    QStringList column(int column) const
    {
        QStringList texts;
        QAbstractItemModel *model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    QComboBox *diskBox() const { return window->findChild<QComboBox *>(u"DiskBox"_s); }
    QStringList diskChoices() const
    {
        QStringList texts;
        for (int entry = 0; entry < diskBox()->count(); ++entry)
            texts << diskBox()->itemText(entry);
        return texts;
    }

    // Only the disk that holds the photos is connected.
    void mountPhotos()
    {
        workspace.setDiskSystem(std::make_unique<TableDiskSystem>(
            std::vector<Mounted>{{u"/media/photos"_s, u"/dev/sdb1"_s, u"vfat"_s, u"1111-AAAA"_s, u"Photos"_s}}));
    }

    std::vector<FileDat *> recordsInOrder() const
    {
        std::vector<FileDat *> records;
        form->catalogue().forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                records.push_back(record.get());
        });
        return records;
    }
};

// Holds a search before the record at a given count until it is let go of or stopped.
struct Hold
{
    qint64 at;
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};

    JobRunner::Gate gate()
    {
        return [this](const JobProgress &progress, const std::atomic<bool> &stopRequested) {
            if (progress.filesDone != at)
                return;
            reached = true;
            while (!released && !stopRequested)
                QThread::usleep(200);
        };
    }
    // Without letting the window's events run, so that what the search found waits in it.
    bool waitUntilReached() const
    {
        QDeadlineTimer deadline(60000);
        while (!reached && !deadline.hasExpired())
            QThread::usleep(200);
        return reached;
    }
};

QString placeOf(const FileDat *record)
{
    return Catalogue::folderPath(record->folder) + record->name;
}

} // namespace

class TestSearchWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAnswersAsTheCore_data()
    {
        QTest::addColumn<SearchTerms>("terms");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        for (const searchcases::Case &c : searchcases::cases())
            QTest::newRow(c.tag) << c.terms << c.folder << c.expected;
    }
    void sameAnswersAsTheCore()
    {
        QFETCH(SearchTerms, terms);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        Fixture f;
        QVERIFY(f.window && f.window->isVisible());
        // The fields give back what they were given.
        f.window->setTerms(terms);
        const SearchTerms read = f.window->terms();
        QCOMPARE(read.name, terms.name);
        QCOMPARE(read.nameSyntax, terms.nameSyntax);
        QCOMPARE(read.state, terms.state);
        QCOMPARE(read.disk, terms.disk);
        QCOMPARE(read.verifiedAfter, terms.verifiedAfter);
        QCOMPARE(read.verifiedBefore, terms.verifiedBefore);
        QCOMPARE(read.verification, terms.verification);
        f.search(terms, folder);
        QCOMPARE(f.prompts.messages, {});
        QCOMPARE(f.shown(), expected);
    }

    // Each result names the disk it is on, and says while that disk is not connected; a record on
    // no known disk names none.
    void resultsNameTheirDisks()
    {
        Fixture f;
        f.mountPhotos();
        f.search(SearchTerms());
        const QString scans = u"Scans (未连接)"_s;
        QCOMPARE(f.table()->model()->headerData(SearchResultsModel::DiskColumn, Qt::Horizontal).toString(), u"磁盘"_s);
        QCOMPARE(f.column(SearchResultsModel::DiskColumn),
                 (QStringList{u"Photos"_s, u"Photos"_s, u"Photos"_s, u"Photos"_s, u"Photos"_s, scans, scans, QString(),
                              QString(), QString()}));
        QCOMPARE(f.diskChoices(), (QStringList{u"所有磁盘"_s, u"Photos"_s, scans, u"Spare (未连接)"_s}));
    }

    // The disk criterion chooses among the shelf's disks; its choices and the disk column follow
    // the disks connected, renamed and forgotten while the window is open.
    void theDiskCriterionFollowsTheShelfAndTheMounts()
    {
        Fixture f;
        f.mountPhotos();
        f.diskBox()->setCurrentIndex(2);
        f.click("FindBt");
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isSearching(), 60000);
        QCOMPARE(f.window->terms().disk, std::optional<Disk::Number>(searchcases::ScansDisk));
        QCOMPARE(f.shown(), (QStringList{u"照片\\旧照片\\scan_001.tif"_s, u"照片\\旧照片\\scan_002.tif"_s}));
        QCOMPARE(f.column(SearchResultsModel::DiskColumn), (QStringList{u"Scans (未连接)"_s, u"Scans (未连接)"_s}));

        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(
            std::vector<Mounted>{{u"/mnt/old"_s, u"/dev/sdc1"_s, u"vfat"_s, u"2222-BBBB"_s, u"Scans"_s}}));
        QCOMPARE(f.column(SearchResultsModel::DiskColumn), (QStringList{u"Scans"_s, u"Scans"_s}));
        QCOMPARE(f.diskChoices(), (QStringList{u"所有磁盘"_s, u"Photos (未连接)"_s, u"Scans"_s, u"Spare (未连接)"_s}));
        QCOMPARE(f.diskBox()->currentIndex(), 2);

        Catalogue &catalogue = f.form->catalogue();
        Disk renamed = *catalogue.shelf().find(searchcases::ScansDisk);
        renamed.name = u"旧扫描"_s;
        catalogue.updateDisk(renamed);
        QCOMPARE(f.column(SearchResultsModel::DiskColumn), (QStringList{u"旧扫描"_s, u"旧扫描"_s}));
        QCOMPARE(f.diskBox()->currentText(), u"旧扫描"_s);

        catalogue.forgetDisk(searchcases::ScansDisk);
        QCOMPARE(f.column(SearchResultsModel::DiskColumn), (QStringList{QString(), QString()}));
        QCOMPARE(f.diskChoices(), (QStringList{u"所有磁盘"_s, u"Photos (未连接)"_s, u"Spare (未连接)"_s}));
        QCOMPARE(f.window->terms().disk, std::nullopt);
    }

    // Showing a disk's files finds every record on it, in the whole catalogue, whatever the other
    // fields held.
    void showDiskFindsEveryRecordOnIt()
    {
        Fixture f;
        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(std::vector<Mounted>{}));
        f.window->setTerms(searchcases::named(u"cover"_s));
        f.window->findChild<QCheckBox *>(u"CurrentFolderBox"_s)->setChecked(true);
        f.window->showDisk(searchcases::PhotosDisk);
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isSearching(), 60000);
        QCOMPARE(f.prompts.messages, {});
        QCOMPARE(f.shown(), (QStringList{u"照片\\cover.jpg"_s, u"照片\\2024年5月\\海边.JPG"_s, u"照片\\2024年5月\\海边 (2).jpg"_s,
                                         u"照片\\2024年5月\\山顶.png"_s, u"照片\\2024年5月\\日落.jpeg"_s}));
        QCOMPARE(f.window->terms().name, QString());
        QCOMPARE(f.diskBox()->currentText(), u"Photos (未连接)"_s);
        QVERIFY(!f.window->findChild<QCheckBox *>(u"CurrentFolderBox"_s)->isChecked());
    }

    void badTermsAreToldAndKeepTheResults_data()
    {
        QTest::addColumn<SearchTerms>("terms");
        QTest::addColumn<QString>("told");
        QTest::newRow("size") << searchcases::sized(u"12X"_s, {}) << u"\"12X\""_s;
        QTest::newRow("date") << searchcases::dated(u"2024-13-01"_s, {}) << u"2024-13-01"_s;
        QTest::newRow("regular expression") << searchcases::named(u"a("_s, NameSyntax::RegularExpression) << u"a("_s;
        QTest::newRow("code") << searchcases::coded(u"abc"_s) << u"abc"_s;
        QTest::newRow("empty range") << searchcases::sized(u"2K"_s, u"1K"_s) << u"2K"_s;
    }
    void badTermsAreToldAndKeepTheResults()
    {
        QFETCH(SearchTerms, terms);
        QFETCH(QString, told);
        Fixture f;
        f.search(searchcases::named(u"海边"_s));
        QCOMPARE(f.shown().size(), 2);
        f.search(terms);
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages.front().kind, Kind::Error);
        QVERIFY2(f.prompts.messages.front().text.contains(told), qPrintable(f.prompts.messages.front().text));
        QCOMPARE(f.shown().size(), 2);
    }

    // A name the pattern gives up on is told, naming its record, and never shown as "not found".
    void aPatternGivingUpIsToldWithItsRecord()
    {
        Fixture f;
        f.search(searchcases::named(u"海边"_s));
        QCOMPARE(f.shown().size(), 2);
        FileDat *record = f.record(u"海边 (2).jpg"_s);
        QVERIFY(record);
        record->name = QString(30, u'a') + u'x';
        f.search(searchcases::named(u"(a+)+b|x$"_s, NameSyntax::RegularExpression));
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages.front().kind, Kind::Error);
        QCOMPARE(f.prompts.messages.front().text,
                 u"无法查找: 名称模式过于复杂, 在记录“%1”的名称上无法得出结果"_s.arg(
                     Catalogue::folderPath(record->folder) + record->name));
        QCOMPARE(f.shown().size(), 2);
    }

    // A search runs off the window's thread: what it finds comes in while it runs, and the Stop
    // button or Escape ends it, keeping what was found; Escape closes the window once none runs.
    // Closing the window ends it too.
    void aRunningSearchStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop button") << u"button"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("closing the window") << u"close"_s;
    }
    void aRunningSearchStops()
    {
        QFETCH(QString, how);
        Fixture f;
        const qint64 held = 3;
        Hold hold{held};
        f.window->setSearchGate(hold.gate());
        auto *stopBt = f.window->findChild<QPushButton *>(u"StopBt"_s);
        QVERIFY(stopBt && !stopBt->isEnabled());
        f.startSearch(SearchTerms()); // every record
        QVERIFY(f.window->isSearching());
        QVERIFY(stopBt->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(f.shown().size(), int(held), 60000);
        QVERIFY(f.window->isSearching()); // held: the results came in while it ran

        if (how == u"escape")
            QTest::keyClick(f.window, Qt::Key_Escape);
        else if (how == u"button")
            stopBt->click();
        else
            f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isSearching(), 60000);
        QCOMPARE(f.window->isVisible(), how != u"close");
        QVERIFY(!stopBt->isEnabled());
        const std::vector<FileDat *> records = f.recordsInOrder();
        QVERIFY(records.size() > size_t(held));
        QStringList first;
        for (qint64 i = 0; i < held; ++i)
            first << placeOf(records[size_t(i)]);
        QCOMPARE(f.shown(), first);
        QCOMPARE(f.window->findChild<QLabel *>(u"CountLabel"_s)->text(), u"已停止: 找到 %1 个文件"_s.arg(held));
        QCOMPARE(f.prompts.messages, {});
        if (how == u"escape") {
            QTest::keyClick(f.window, Qt::Key_Escape);
            QVERIFY(!f.window->isVisible());
        }
    }

    // Records disposed of while a search runs never reach the list: neither one it found before
    // (its match still waiting to be shown) nor one it had yet to look at.
    void recordsDisposedOfDuringASearchNeverShow()
    {
        Fixture f;
        const std::vector<FileDat *> records = f.recordsInOrder();
        const qint64 held = 4;
        QVERIFY(records.size() > size_t(held) + 1);
        Hold hold{held};
        f.window->setSearchGate(hold.gate());
        f.startSearch(SearchTerms());
        QVERIFY(hold.waitUntilReached());
        QCOMPARE(f.shown(), QStringList{}); // what it found waits in the search
        FileDat *found = records[1];
        FileDat *ahead = records[size_t(held) + 1];
        QStringList expected;
        for (const FileDat *record : records) {
            if (record != found && record != ahead)
                expected << placeOf(record);
        }
        f.form->catalogue().disposeRecords({found, ahead});
        hold.released = true;
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isSearching(), 60000);
        QCOMPARE(f.shown(), expected);
        QCOMPARE(f.window->findChild<QLabel *>(u"CountLabel"_s)->text(), u"找到 %1 个文件"_s.arg(expected.size()));
    }

    // A new catalogue ends the search it would outlive, without waiting for it to finish.
    void aNewCatalogueEndsTheSearch()
    {
        Fixture f;
        Hold hold{2};
        f.window->setSearchGate(hold.gate());
        f.startSearch(SearchTerms());
        QVERIFY(hold.waitUntilReached());
        f.form->clearCatalogue();
        QVERIFY(!f.window->isSearching());
        QCoreApplication::processEvents();
        QCOMPARE(f.shown(), QStringList{});
        f.form.reset();
    }

    void aFolderMustBeChosenForTheFolderScope()
    {
        Fixture f;
        f.window->findChild<QCheckBox *>(u"CurrentFolderBox"_s)->setChecked(true);
        f.click("FindBt");
        QCOMPARE(f.prompts.texts(), QStringList{u"请选择文件夹并重试"_s});
    }

    // A result leads to its record: its folder is chosen and its row selected in the file list.
    void showsTheRecordInTheMainWindow()
    {
        Fixture f;
        f.search(searchcases::named(u"scan_002"_s));
        QCOMPARE(f.shown(), QStringList{u"照片\\旧照片\\scan_002.tif"_s});
        f.table()->selectRow(0);
        f.click("ShowRecordBt");
        FileDat *scan = f.record(u"scan_002.tif"_s);
        QCOMPARE(f.form->currentFolder(), scan->folder);
        const QModelIndexList selected = f.list()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(f.listModel()->recordAt(selected.front().row()), scan);
    }

    // Sorted by a column, the table and the export follow that order; sizes sort as numbers.
    void sortingAndExport()
    {
        Fixture f;
        QTemporaryDir dir;
        f.search(searchcases::sized(u"1000"_s, u"5000"_s));
        f.table()->sortByColumn(SearchResultsModel::SizeColumn, Qt::DescendingOrder);
        const QStringList bySize{u"文档\\report-final.docx"_s, u"照片\\cover.jpg"_s, u"文档\\a+b[1].txt"_s,
                                 u"照片\\2024年5月\\山顶.png"_s, u"照片\\2024年5月\\海边 (2).jpg"_s,
                                 u"照片\\2024年5月\\海边.JPG"_s};
        QCOMPARE(f.shown(), bySize);

        const QString file = dir.filePath(u"found.csv"_s);
        f.prompts.answerFile({file, 0});
        f.click("ExportBt");
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        std::vector<FileDat *> expected;
        for (const QString &place : bySize)
            expected.push_back(f.record(place.section(u'\\', -1)));
        QCOMPARE(written.readAll(), utf8CsvOf(expected));
    }

    // Open, open folder, copy MD5 and check existence act on the selected results as the file
    // list's commands act on its rows.
    void fileListCommandsOnResults()
    {
        Fixture f;
        QTemporaryDir dir;
        FileDat *cover = f.record(u"cover.jpg"_s);
        f.form->catalogue().setRecordRealPath(cover, dir.path());
        QFile file(cover->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QList<QUrl> opened;
        f.form->setUrlOpener([&](const QUrl &url) { opened << url; return true; });

        f.search(searchcases::named(u"cover"_s));
        f.table()->selectRow(0);
        f.click("OpenBt");
        f.click("OpenFolderBt");
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(cover->filePath()), QUrl::fromLocalFile(dir.path())}));
        f.click("CopyMd5Bt");
        QCOMPARE(QGuiApplication::clipboard()->text(), searchcases::codeC);

        // Two results: the one whose file is there stays done, the other turns missing.
        f.search(searchcases::named(u"*.j*g"_s, NameSyntax::Wildcard));
        f.table()->selectAll();
        f.click("CheckExistenceBt");
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(cover->state, quint8(StateDone));
        QCOMPARE(f.record(u"海边.JPG"_s)->state, quint8(StateMissing));
    }

    // Records the catalogue lets go leave the results; a new catalogue empties them.
    void resultsFollowTheCatalogue()
    {
        Fixture f;
        f.search(searchcases::coded(searchcases::codeA));
        QCOMPARE(f.shown().size(), 3);
        f.form->catalogue().disposeRecords({f.record(u"海边.JPG"_s)});
        QCOMPARE(f.shown(), (QStringList{u"照片\\2024年5月\\海边 (2).jpg"_s, u"照片\\旧照片\\scan_001.tif"_s}));
        f.table()->selectAll();
        f.form->clearCatalogue();
        QCOMPARE(f.shown(), QStringList{});
        f.click("ShowRecordBt"); // nothing left to show
        QCOMPARE(f.prompts.texts(), QStringList{u"请选择文件并重试"_s});
        // The window goes with the main window, before the catalogue it watches.
        f.form.reset();
    }
};

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
