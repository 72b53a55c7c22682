// The copies window: disks by what their loss would cost, the files without a copy and whether a
// disk can be retired, the figures per folder, and a counting that follows the catalogue, stops
// when told and never outlives the records it names.

#include "catalogue/support.h"
#include "formfixture.h"
#include "storage/utf8csv.h"
#include "ui/copiesmodels.h"
#include "ui/copieswindow.h"
#include "ui/duplicatefolderspane.h"
#include "ui/filelistmodel.h"
#include "ui/searchresultsmodel.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// The usual catalogue: Photos holds a.jpg (also on Backup), c.jpg alone and d.jpg twice; Backup
// holds a.jpg, a file without a digest and g.txt alone.
const QStringList Usual{u"F a.jpg A 100 1"_s, u"F b.jpg A 100 2"_s, u"F c.jpg C 300 1"_s, u"F f.txt - 7 2"_s,
                        u"F/sub d.jpg D 50 1"_s, u"F/sub e.jpg D 50 1"_s, u"G g.txt G 20 2"_s};

// A main window whose catalogue is written as lines "FOLDER NAME CONTENT SIZE DISK": FOLDER a
// catalogue path with / between names, CONTENT a word whose MD5 digest the record holds ("-" for
// none), DISK 1 for Photos, 2 for Backup, 0 for none.
struct Fixture : FormFixture
{
    CopiesWindow *window = nullptr;

    explicit Fixture(const QStringList &lines = Usual, const JobRunner::Gate &gate = {})
    {
        Catalogue &catalogue = form->catalogue();
        for (const char *name : {"Photos", "Backup"}) {
            Disk disk;
            disk.name = QLatin1StringView(name);
            disk.identity.uuid = disk.name;
            catalogue.addDisk(disk);
        }
        for (const QString &line : lines) {
            const QStringList fields = line.split(u' ');
            Folder *folder = nullptr;
            for (const QString &name : fields[0].split(u'/'))
                folder = catalogue.findOrAddFolder(folder, name);
            auto record = std::make_unique<FileDat>();
            record->name = fields[1];
            record->realPath = u"/media/"_s + fields[0] + u'/';
            if (fields[2] != u"-") {
                record->md5 = QString::fromLatin1(QCryptographicHash::hash(fields[2].toUtf8(), QCryptographicHash::Md5).toHex());
                record->state = StateDone;
            }
            record->size = fields[3].toLongLong();
            record->disk = Disk::Number(fields[4].toUInt());
            catalogue.appendRecord(folder, std::move(record));
        }
        form->document().setModified(false);
        open(gate);
    }

    // Opens the window from the options menu; it counts once shown, with the gate given; without
    // one, the counting is waited for.
    void open(const JobRunner::Gate &gate = {})
    {
        QAction *item = child<QAction>(u"MorCopies"_s);
        QCOMPARE(item->text(), u"副本与备份..."_s);
        item->trigger();
        window = form->findChild<CopiesWindow *>(u"CopiesWindow"_s);
        QVERIFY(window && window->isVisible());
        window->setCountGate(gate);
        QVERIFY(window->isCounting());
        testModelsOf(window);
        if (!gate)
            QTRY_VERIFY_WITH_TIMEOUT(!window->isCounting(), 60000);
    }

    QTableView *table(const char *name) const { return window->findChild<QTableView *>(QLatin1StringView(name)); }
    QString label(const char *name) const { return window->findChild<QLabel *>(QLatin1StringView(name))->text(); }
    void click(const char *name) const { window->findChild<QPushButton *>(QLatin1StringView(name))->click(); }

    // The rows of a figures table as shown: name, files without a copy, their bytes, bytes with
    // a copy elsewhere, bytes repeated on the disk, files without a digest.
    QStringList figures(const char *tableName) const
    {
        const QAbstractItemModel *model = table(tableName)->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList texts;
            for (int column : {CopyFiguresModel::NameColumn, CopyFiguresModel::OnlyHereFilesColumn,
                               CopyFiguresModel::OnlyHereBytesColumn, CopyFiguresModel::SafeBytesColumn,
                               CopyFiguresModel::WithinBytesColumn, CopyFiguresModel::UnknownColumn})
                texts << model->index(row, column).data().toString();
            rows << texts.join(u" | "_s);
        }
        return rows;
    }
    // The names of the files listed at risk, in the table's order.
    QStringList atRisk() const
    {
        const QAbstractItemModel *model = table("AtRiskList")->model();
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, SearchResultsModel::NameColumn).data().toString();
        return names;
    }
    void chooseDisk(const QString &name) const
    {
        QTableView *disks = table("DisksList");
        for (int row = 0; row < disks->model()->rowCount(); ++row) {
            if (disks->model()->index(row, 0).data().toString() == name)
                disks->setCurrentIndex(disks->model()->index(row, 0));
        }
    }
    FileDat *record(const QString &name) const
    {
        return form->catalogue().findFirstRecord([&](const FileDat &record) { return record.name == name; });
    }
};

QString row(const QString &name, int onlyHereFiles, qint64 onlyHereBytes, qint64 safe, qint64 within, int unknown)
{
    return QStringList{name, QString::number(onlyHereFiles), formatSize(onlyHereBytes), formatSize(safe),
                       formatSize(within), QString::number(unknown)}
        .join(u" | "_s);
}

// Holds a counting at its first report until released or stopped.
struct Hold
{
    std::atomic<bool> release{false};
    std::atomic<bool> reached{false};
    JobRunner::Gate gate = [this](const JobProgress &, const std::atomic<bool> &stop) {
        reached = true;
        while (!release && !stop)
            QThread::msleep(1);
    };
};

} // namespace

class TestCopiesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // the window's size goes to a test folder
        QCoreApplication::setOrganizationName(u"Sumvane"_s);
        QCoreApplication::setApplicationName(u"tst_copieswindow"_s);
        QSettings().clear();
    }
    void cleanup() { QSettings().clear(); }

    // The disk with the most bytes without a copy comes first and is chosen: its files without
    // a copy are listed, and a sentence says why it cannot go. Another disk, chosen, shows its own.
    void listsDisksByRisk()
    {
        Fixture f;
        QCOMPARE(f.figures("DisksList"),
                 (QStringList{row(u"Photos"_s, 3, 350, 100, 50, 0), row(u"Backup"_s, 1, 20, 100, 0, 1)}));
        // The bar's parts: only here, safe elsewhere, duplicated within, without a digest.
        const QAbstractItemModel *disks = f.table("DisksList")->model();
        QCOMPARE(disks->index(0, CopyFiguresModel::BarColumn).data(CopyFiguresModel::PartsRole).value<QList<double>>(),
                 (QList<double>{0.7, 0.2, 0.1, 0.0}));
        QCOMPARE(disks->index(1, CopyFiguresModel::BarColumn).data(CopyFiguresModel::PartsRole).value<QList<double>>(),
                 (QList<double>{20 / 127.0, 100 / 127.0, 0.0, 7 / 127.0}));
        // Drawn left to right in their colours: only here red, safe elsewhere green.
        QTableView *table = f.table("DisksList");
        const QRect cell = table->visualRect(disks->index(0, CopyFiguresModel::BarColumn));
        const QImage drawn = table->viewport()->grab().toImage();
        const int y = cell.center().y();
        QCOMPARE(drawn.pixelColor(cell.left() + 10, y), QColor(0xd0, 0x4a, 0x3c));
        QCOMPARE(drawn.pixelColor(cell.left() + 3 + int((cell.width() - 6) * 0.8), y), QColor(0x4c, 0xa0, 0x58));
        QCOMPARE(f.atRisk(), (QStringList{u"c.jpg"_s, u"d.jpg"_s, u"e.jpg"_s}));
        QCOMPARE(f.label("RetireLabel"), u"磁盘“Photos”不能停用: 3 个文件 (%1) 只在这个磁盘上。"_s.arg(formatSize(350)));
        QCOMPARE(f.label("StateLabel"), u"已统计 7 个文件。"_s);
        f.chooseDisk(u"Backup"_s);
        QCOMPARE(f.atRisk(), (QStringList{u"f.txt"_s, u"g.txt"_s}));
        QCOMPARE(f.label("RetireLabel"),
                 u"磁盘“Backup”不能停用: 1 个文件 (%1) 只在这个磁盘上。另有 1 个文件没有 MD5 码, 不知道别处有没有副本。"_s.arg(formatSize(20)));
    }

    void retireSentence_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("every file elsewhere") << QStringList{u"F a A 10 1"_s, u"F b A 10 2"_s, u"F c A 10 1"_s} << u"Photos"_s
                                              << u"磁盘“Photos”可以停用: 它的每个文件在其他磁盘上都有副本。"_s;
        QTest::newRow("a file without a digest") << QStringList{u"F a A 10 1"_s, u"F b A 10 2"_s, u"F c - 10 1"_s} << u"Photos"_s
                                                 << u"磁盘“Photos”还不能停用: 1 个文件没有 MD5 码, 不知道别处有没有副本。"_s;
        QTest::newRow("a copy without a disk is none")
            << QStringList{u"F a A 10 1"_s, u"F b A 10 0"_s} << u"Photos"_s
            << u"磁盘“Photos”不能停用: 1 个文件 (%1) 只在这个磁盘上。"_s.arg(formatSize(10));
        QTest::newRow("files without a disk, copied") << QStringList{u"F a A 10 1"_s, u"F b A 10 0"_s} << u"(无磁盘)"_s
                                                      << u"不知道在哪个磁盘上的文件, 在已知的磁盘上都有副本。"_s;
        QTest::newRow("files without a disk, alone")
            << QStringList{u"F a A 10 0"_s, u"F b - 5 0"_s} << u"(无磁盘)"_s
            << u"不知道在哪个磁盘上的文件中, 2 个 (%1) 在已知的磁盘上没有副本。"_s.arg(formatSize(15));
        QTest::newRow("a disk without files") << QStringList{u"F a A 10 2"_s} << u"Photos"_s
                                              << u"磁盘“Photos”可以停用: 它的每个文件在其他磁盘上都有副本。"_s;
    }
    void retireSentence()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, disk);
        QFETCH(QString, sentence);
        Fixture f(records);
        f.chooseDisk(disk);
        QCOMPARE(f.label("RetireLabel"), sentence);
    }

    // A file without a copy leads to its record in the main window; the list goes to a CSV file
    // in the table's order.
    void showAndExportTheFilesWithoutACopy()
    {
        Fixture f;
        QTableView *files = f.table("AtRiskList");
        files->sortByColumn(SearchResultsModel::NameColumn, Qt::DescendingOrder);
        QCOMPARE(f.atRisk(), (QStringList{u"e.jpg"_s, u"d.jpg"_s, u"c.jpg"_s}));
        files->selectRow(2);
        f.click("ShowRecordBt");
        FileDat *c = f.record(u"c.jpg"_s);
        QCOMPARE(f.form->currentFolder(), c->folder);
        const QModelIndexList selected = f.list()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(f.listModel()->recordAt(selected.front().row()), c);

        QTemporaryDir dir;
        const QString file = dir.filePath(u"risk.csv"_s);
        f.prompts.answerFile({file, 0});
        f.click("ExportBt");
        QCOMPARE(f.prompts.fileRequests.back().fileName, u"只在Photos上的文件.csv"_s);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), utf8CsvOf({f.record(u"e.jpg"_s), f.record(u"d.jpg"_s), c}));
    }

    // Each folder's figures take in the folders below it; a folder leads to the tree.
    void figuresPerFolder()
    {
        Fixture f;
        QTabWidget *tabs = f.window->findChild<QTabWidget *>(u"CopiesTabs"_s);
        QCOMPARE(tabs->tabText(0), u"磁盘"_s);
        QCOMPARE(tabs->tabText(1), u"文件夹"_s);
        tabs->setCurrentIndex(1);
        QCOMPARE(f.figures("FoldersList"), (QStringList{row(u"F\\"_s, 3, 350, 200, 50, 1), row(u"F\\sub\\"_s, 2, 50, 0, 50, 0),
                                                        row(u"G\\"_s, 1, 20, 0, 0, 0)}));
        f.table("FoldersList")->setCurrentIndex(f.table("FoldersList")->model()->index(1, 0));
        f.click("ShowFolderBt");
        QCOMPARE(f.form->currentFolder(), f.record(u"d.jpg"_s)->folder);
    }

    // A change of the catalogue makes the figures old until Refresh counts again.
    void followsTheCatalogue()
    {
        Fixture f;
        f.form->catalogue().setRecordDisk(f.record(u"c.jpg"_s), 2);
        QCOMPARE(f.label("StateLabel"), u"目录已改变, 这些数字可能已过时: 点“刷新”重新统计。"_s);
        QCOMPARE(f.figures("DisksList").first(), row(u"Photos"_s, 3, 350, 100, 50, 0));
        f.click("RefreshBt");
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isCounting(), 60000);
        QCOMPARE(f.figures("DisksList"),
                 (QStringList{row(u"Backup"_s, 2, 320, 100, 0, 1), row(u"Photos"_s, 2, 50, 100, 50, 0)}));
        QCOMPARE(f.label("StateLabel"), u"已统计 7 个文件。"_s);
    }

    // Records or folders leaving, or another catalogue, while the catalogue is read, while the
    // counting runs, or after: the figures and lists that name them go at once, and the reading
    // or counting with them.
    void whatLeavesTakesTheFiguresWithIt_data()
    {
        QTest::addColumn<int>("change"); // 0 records, 1 a folder, 2 the catalogue
        QTest::addColumn<int>("phase");  // 0 counted, 1 counting, 2 reading
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("left"); // the files without a copy on the top disk, counted again
        const QString states[] = {u"目录中的文件已移除: 点“刷新”重新统计。"_s, u"目录中的文件夹已移除: 点“刷新”重新统计。"_s,
                                  u"已打开另一个目录: 点“刷新”重新统计。"_s};
        const QStringList left[] = {{u"d.jpg"_s, u"e.jpg"_s}, {u"c.jpg"_s}, {}};
        const char *changes[] = {"records", "folder", "catalogue"};
        const char *phases[] = {"counted", "counting", "reading"};
        for (int change = 0; change < 3; ++change) {
            for (int phase = 0; phase < 3; ++phase)
                QTest::addRow("%s, %s", changes[change], phases[phase]) << change << phase << states[change] << left[change];
        }
    }
    void whatLeavesTakesTheFiguresWithIt()
    {
        QFETCH(int, change);
        QFETCH(int, phase);
        QFETCH(QString, state);
        QFETCH(QStringList, left);
        Hold hold;
        Fixture f(Usual, phase == 1 ? hold.gate : JobRunner::Gate());
        if (phase == 1) {
            QTRY_VERIFY_WITH_TIMEOUT(hold.reached, 60000);
        } else {
            QCOMPARE(f.atRisk().size(), 3);
        }
        if (phase == 2) { // the reader holds the folders it has still to read
            f.window->setReadSlice(1);
            f.window->refresh();
        }
        QCOMPARE(f.window->isCounting(), phase != 0);
        Catalogue &catalogue = f.form->catalogue();
        if (change == 0)
            catalogue.disposeRecords({f.record(u"c.jpg"_s)});
        else if (change == 1)
            catalogue.removeFolder(f.record(u"d.jpg"_s)->folder);
        else
            catalogue.clearCatalogue();
        QVERIFY(!f.window->isCounting());
        QCOMPARE(f.table("DisksList")->model()->rowCount(), 0);
        QCOMPARE(f.table("AtRiskList")->model()->rowCount(), 0);
        QCOMPARE(f.table("FoldersList")->model()->rowCount(), 0);
        QCOMPARE(f.label("StateLabel"), state);
        hold.release = true;

        f.window->setCountGate({});
        f.click("RefreshBt");
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isCounting(), 60000);
        QCOMPARE(f.atRisk(), left);
    }

    // Read in slices between the window's events, the catalogue gives the same figures.
    void readsTheCatalogueInSlices()
    {
        Fixture f;
        const QStringList once = f.figures("DisksList");
        f.window->setReadSlice(1);
        f.click("RefreshBt");
        QVERIFY(f.window->isCounting());
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isCounting(), 60000);
        QCOMPARE(f.figures("DisksList"), once);
        QCOMPARE(f.label("StateLabel"), u"已统计 7 个文件。"_s);
    }

    // Stop, Escape and closing the window end the counting; the figures shown before stay.
    void stopping_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("reading"); // still reading the catalogue, else counting
        const char *ways[] = {"stop button", "escape", "closing"};
        for (int how = 0; how < 3; ++how) {
            QTest::addRow("%s, counting", ways[how]) << how << false;
            QTest::addRow("%s, reading", ways[how]) << how << true;
        }
    }
    void stopping()
    {
        QFETCH(int, how);
        QFETCH(bool, reading);
        Fixture f;
        Hold hold;
        if (reading) {
            f.window->setReadSlice(1);
            f.click("RefreshBt");
        } else {
            f.window->setCountGate(hold.gate);
            f.click("RefreshBt");
            QTRY_VERIFY_WITH_TIMEOUT(hold.reached, 60000);
        }
        QVERIFY(f.label("StateLabel").startsWith(u"正在统计副本... "_s));
        if (how == 0)
            f.click("StopBt");
        else if (how == 1)
            QTest::keyClick(f.window, Qt::Key_Escape);
        else
            f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isCounting(), 60000);
        QCOMPARE(f.label("StateLabel"), u"已停止: 点“刷新”重新统计。"_s);
        QCOMPARE(f.window->isVisible(), how != 2);
        QCOMPARE(f.atRisk().size(), 3);
        // Shown again, it counts what it could not.
        f.window->setCountGate({});
        f.window->close();
        f.open();
        QCOMPARE(f.label("StateLabel"), u"已统计 7 个文件。"_s);
    }

    // The window comes back at the size it was left at.
    // The duplicate folders are a tab of the window: a search goes on while another tab is
    // looked at, and stops when the window closes.
    void duplicateFoldersTab()
    {
        Fixture f;
        auto *tabs = f.window->findChild<QTabWidget *>(u"CopiesTabs"_s);
        auto *pane = f.window->findChild<DuplicateFoldersPane *>();
        QVERIFY(pane);
        QCOMPARE(tabs->tabText(tabs->indexOf(pane)), u"重复文件夹"_s);
        tabs->setCurrentWidget(pane);
        std::atomic<bool> release{false};
        pane->setSearchGate([&](const JobProgress &, const std::atomic<bool> &stop) {
            while (!release && !stop)
                QThread::msleep(1);
        });
        pane->search();
        QVERIFY(pane->isSearching());
        tabs->setCurrentIndex(0);
        QVERIFY(!pane->isVisible());
        QTest::qWait(50); // the events of the switch are handled
        QVERIFY(pane->isSearching());
        f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!pane->isSearching(), 60000);
        release = true;
    }

    void remembersItsSize()
    {
        {
            Fixture f;
            f.window->resize(1100, 640);
            f.window->close();
        }
        Fixture f;
        QCOMPARE(f.window->size(), QSize(1100, 640));
    }
};

QTEST_MAIN(TestCopiesWindow)
#include "tst_copieswindow.moc"
