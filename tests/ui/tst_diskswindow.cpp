// The disks window: its rows for connected and unconnected disks, its commands on the shelf with
// their questions, the relocation of a disk connected elsewhere, and following the mounts.

#include "catalogue/support.h"
#include "formfixture.h"
#include "tablediskssystem.h"
#include "testfiles.h"
#include "ui/diskshelfmodel.h"
#include "ui/diskswindow.h"
#include "ui/searchresultsmodel.h"
#include "ui/searchwindow.h"
#include "ui/verifywindow.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;

namespace {

const Mounted systemDisk{u"/"_s, u"/dev/vda1"_s, u"ext4"_s, u"root-uuid"_s, QString()};

// Two sticks with the same label, both last seen at the same place: "Photos" (named by the user)
// with two files, and the other one with one. Only "Photos" is connected, where it was seen.
struct Fixture : FormFixture
{
    QTemporaryDir dir;
    QString place = dir.filePath(u"USB"_s);
    QString elsewhere = dir.filePath(u"USB1"_s);
    Disk::Number photos = Disk::None;
    Disk::Number other = Disk::None;
    DisksWindow *window = nullptr;

    Fixture()
    {
        Catalogue &catalogue = form->catalogue();
        Disk disk;
        disk.identity = {u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s};
        disk.label = u"USB"_s;
        disk.name = u"Photos"_s;
        disk.mountPoint = place;
        disk.capacity = 100;
        photos = catalogue.addDisk(disk);
        disk.identity = {u"BBBB"_s, u"/dev/sdb1"_s, u"vfat"_s};
        disk.name.clear();
        disk.note = u"抽屉 2"_s;
        disk.capacity = -1;
        other = catalogue.addDisk(disk);
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        addRecord(folder, u"a.jpg"_s, u"/photos/"_s, 10, photos);
        addRecord(folder, u"b.jpg"_s, u"/photos/"_s, 20, photos);
        addRecord(folder, u"c.jpg"_s, u"/music/"_s, 7, other);
        mount({systemDisk, stick(u"AAAA"_s, place)});
        form->document().setModified(false);

        child<QAction>(u"MorDisks"_s)->trigger();
        window = form->findChild<DisksWindow *>(u"DisksWindow"_s);
        QVERIFY(window && window->isVisible());
        testModelsOf(window);
    }

    void addRecord(Folder *folder, const QString &name, const QString &below, qint64 size, Disk::Number disk)
    {
        auto record = std::make_unique<FileDat>();
        record->name = name;
        record->size = size;
        record->realPath = place + below;
        writeTestFile(place + below + name, QByteArray(size, 'x'));
        form->catalogue().setRecordDisk(form->catalogue().appendRecord(folder, std::move(record)), disk);
    }

    static Mounted stick(const QString &uuid, const QString &at) { return {at, u"/dev/sdb1"_s, u"vfat"_s, uuid, u"USB"_s}; }
    void mount(std::vector<Mounted> table) { workspace.setDiskSystem(std::make_unique<TableDiskSystem>(std::move(table))); }

    QTableView *table() const { return window->findChild<QTableView *>(u"DisksList"_s); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1StringView(name)); }
    QString state() const { return window->findChild<QLabel *>(u"StateLabel"_s)->text(); }
    // The row's texts in the given columns, separated by " | ".
    QString shown(int row, const QList<int> &columns) const
    {
        QStringList texts;
        for (int column : columns)
            texts << table()->model()->index(row, column).data().toString();
        return texts.join(u" | "_s);
    }
    void makeCurrent(int row) const { table()->setCurrentIndex(table()->model()->index(row, 0)); }
    const Disk *disk(Disk::Number number) const { return form->catalogue().shelf().find(number); }
    FileDat *record(const QString &name) const
    {
        return form->catalogue().findFirstRecord([&](const FileDat &record) { return record.name == name; });
    }
};

} // namespace

class TestDisksWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // the window's size goes to a test folder
        QCoreApplication::setOrganizationName(u"Sumvane"_s);
        QCoreApplication::setApplicationName(u"tst_diskswindow"_s);
        QSettings().clear();
    }
    void cleanup() { QSettings().clear(); }

    // A connected disk shows where it is and its room as a bar; one that is not says so, with
    // what was known of it. Both menus open the window.
    void listsConnectedAndUnconnectedDisks()
    {
        Fixture f;
        using M = DiskShelfModel;
        const QList<int> columns{M::NameColumn, M::LabelColumn, M::PlaceColumn, M::FilesColumn, M::SpaceColumn, M::NoteColumn};
        QCOMPARE(f.table()->model()->rowCount(), 2);
        QCOMPARE(f.shown(0, columns), u"Photos | USB | %1 | 2 | 可用 %2, 共 %3 | "_s.arg(QDir::toNativeSeparators(f.place),
                                                                                    formatSize(40), formatSize(100)));
        QCOMPARE(f.shown(1, columns), u"USB | USB | 未连接 | 1 |  | 抽屉 2"_s);
        QCOMPARE(f.table()->model()->index(0, M::BytesColumn).data().toString(), formatSize(30));
        QCOMPARE(f.table()->model()->index(0, M::SpaceColumn).data(M::UsedShareRole).toDouble(), 0.6);
        QVERIFY(!f.table()->model()->index(1, M::SpaceColumn).data(M::UsedShareRole).isValid());
        QCOMPARE(f.table()->model()->index(1, M::VerifiedColumn).data().toString(), u"从未校验"_s);
        f.makeCurrent(1);
        QCOMPARE(f.state(), u"磁盘“USB”未连接。"_s);
        QVERIFY(!f.button("RelocateBt")->isEnabled());

        // Sorting by the files held puts the smaller first.
        f.table()->sortByColumn(M::FilesColumn, Qt::AscendingOrder);
        QCOMPARE(f.table()->model()->index(0, M::FilesColumn).data().toString(), u"1"_s);

        f.window->close();
        f.child<QAction>(u"FolDisks"_s)->trigger();
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.form->findChildren<DisksWindow *>().size(), 1);
    }

    // Disks connected and removed while the window is open change its rows, and a disk
    // connected elsewhere is offered the relocation of its real paths.
    void followsTheMounts()
    {
        Fixture f;
        f.makeCurrent(1);
        f.mount({systemDisk, Fixture::stick(u"BBBB"_s, f.elsewhere)});
        const QList<int> columns{DiskShelfModel::NameColumn, DiskShelfModel::PlaceColumn};
        QCOMPARE(f.shown(0, columns), u"Photos | 未连接"_s);
        QCOMPARE(f.shown(1, columns), u"USB | "_s + QDir::toNativeSeparators(f.elsewhere));
        QCOMPARE(f.state(), u"磁盘“USB”现在连接于 \"%1\", 它的文件的真实路径仍指向 \"%2\"。“更改真实路径”可以改过来。"_s.arg(
                                QDir::toNativeSeparators(f.elsewhere), QDir::toNativeSeparators(f.place)));
        QVERIFY(f.button("RelocateBt")->isEnabled());

        f.mount({systemDisk});
        QCOMPARE(f.shown(1, columns), u"USB | 未连接"_s);
        QVERIFY(!f.button("RelocateBt")->isEnabled());
    }

    // Records added to a disk or removed from the catalogue change its counts.
    void followsTheRecords()
    {
        Fixture f;
        f.addRecord(f.form->catalogue().rootFolders().front().get(), u"d.jpg"_s, u"/music/"_s, 5, f.other);
        QTRY_COMPARE(f.shown(1, {DiskShelfModel::FilesColumn}), u"2"_s);
        f.form->catalogue().disposeRecords({f.record(u"a.jpg"_s)});
        QTRY_COMPARE(f.shown(0, {DiskShelfModel::FilesColumn}), u"1"_s);
        QCOMPARE(f.shown(0, {DiskShelfModel::BytesColumn}), formatSize(20));
    }

    // While the main window's long operation holds the catalogue, the shelf stays as it is.
    void waitsForTheMainWindow()
    {
        Fixture f;
        f.makeCurrent(0);
        f.workspace.beginLongOperation();
        f.button("ForgetBt")->click();
        f.workspace.endLongOperation();
        QCOMPARE(f.prompts.texts(), QStringList{u"主窗口正在进行其他操作, 请等它完成后再试。"_s});
        QVERIFY(f.disk(f.photos));
    }

    // Renaming and noting change the shelf only, with no question; the catalogue is unsaved.
    // An empty name goes back to the label.
    void renameAndNote()
    {
        Fixture f;
        f.makeCurrent(0);
        f.table()->setFocus();
        f.prompts.answerInput(u"照片 2019"_s);
        QTest::keyClick(f.table(), Qt::Key_F2);
        QCOMPARE(f.disk(f.photos)->name, u"照片 2019"_s);
        QCOMPARE(f.shown(0, {DiskShelfModel::NameColumn}), u"照片 2019"_s);
        QVERIFY(f.form->document().isModified());

        f.prompts.answerInput(u"  书房, 左边抽屉 "_s);
        f.button("NoteBt")->click();
        QCOMPARE(f.disk(f.photos)->note, u"书房, 左边抽屉"_s);
        QCOMPARE(f.shown(0, {DiskShelfModel::NoteColumn}), u"书房, 左边抽屉"_s);

        f.prompts.answerInput(QString());
        f.button("RenameBt")->click();
        QVERIFY(f.disk(f.photos)->name.isEmpty());
        QCOMPARE(f.shown(0, {DiskShelfModel::NameColumn}), u"USB"_s);

        f.form->document().setModified(false);
        f.prompts.answerInput(std::nullopt); // cancelled
        f.button("RenameBt")->click();
        QVERIFY(!f.form->document().isModified());
        QCOMPARE(f.prompts.messages.size(), 4);
        QVERIFY(!f.prompts.hasUnusedReplies());
    }

    // The last column tells how much of each disk was found good within the period the user set,
    // and its oldest confirmation; records confirmed meanwhile change it.
    void verifiedWithinThePeriod()
    {
        Fixture f;
        const qint64 day = 86400;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 longAgo = now - 100 * day;
        Catalogue &catalogue = f.form->catalogue();
        catalogue.setRecordVerification(f.record(u"a.jpg"_s), quint32(now - day), FindingNone, 0);
        catalogue.setRecordVerification(f.record(u"b.jpg"_s), quint32(longAgo), FindingNone, 0);
        const auto coverage = [&](int row) { return f.shown(row, {DiskShelfModel::CoverageColumn}); };
        const QString oldest = QLocale().toString(QDateTime::fromSecsSinceEpoch(longAgo).toLocalTime(), QLocale::ShortFormat);
        QTRY_COMPARE(coverage(0), u"100%, 最早校验于 "_s + oldest);
        QCOMPARE(coverage(1), u"0%, 有 1 个文件从未校验"_s);
        QCOMPARE(f.table()->model()->headerData(DiskShelfModel::CoverageColumn, Qt::Horizontal).toString(),
                 u"180 天内已校验"_s);

        // A shorter period leaves the file confirmed long ago out: 10 of the 30 bytes are left.
        f.prompts.answerInput(u" 30 "_s);
        f.button("VerifyPeriodBt")->click();
        QCOMPARE(QSettings().value(u"verify/everyDays"_s).toInt(), 30);
        QCOMPARE(coverage(0), u"33%, 最早校验于 "_s + oldest);
        QCOMPARE(f.table()->model()->headerData(DiskShelfModel::CoverageColumn, Qt::Horizontal).toString(),
                 u"30 天内已校验"_s);
        f.table()->sortByColumn(DiskShelfModel::CoverageColumn, Qt::AscendingOrder);
        QCOMPARE(f.shown(0, {DiskShelfModel::NameColumn}), u"USB"_s);

        catalogue.setRecordVerification(f.record(u"c.jpg"_s), quint32(now), FindingNone, 0);
        QTRY_COMPARE(f.shown(1, {DiskShelfModel::CoverageColumn}),
                     u"100%, 最早校验于 "_s
                         + QLocale().toString(QDateTime::fromSecsSinceEpoch(now).toLocalTime(), QLocale::ShortFormat));

        // A period that is no number of days changes nothing.
        for (const QString &typed : {u"0"_s, u"soon"_s}) {
            f.prompts.answerInput(typed);
            f.button("VerifyPeriodBt")->click();
            QCOMPARE(f.prompts.texts().constLast(), u"\"%1\" 不是正整数天数。"_s.arg(typed));
        }
        QCOMPARE(QSettings().value(u"verify/everyDays"_s).toInt(), 30);
    }

    // Forgetting asks first; the records stay and lose the disk.
    void forget()
    {
        Fixture f;
        f.makeCurrent(0);
        f.prompts.answer(Prompts::Answer::No);
        f.button("ForgetBt")->click();
        QVERIFY(f.disk(f.photos));
        QVERIFY(!f.form->document().isModified());
        QCOMPARE(f.prompts.messages.constLast(),
                 (ScriptedPrompts::Message{Kind::Confirm, u"要忘记磁盘“Photos”吗?\n它的 2 个文件仍留在目录中, 只是不再记得在哪个磁盘上。"_s,
                                           Prompts::Answer::No}));

        f.table()->setFocus();
        f.prompts.answer(Prompts::Answer::Yes);
        QTest::keyClick(f.table(), Qt::Key_Delete);
        QVERIFY(!f.disk(f.photos));
        QVERIFY(f.record(u"a.jpg"_s));
        QCOMPARE(f.record(u"a.jpg"_s)->disk, Disk::None);
        QCOMPARE(f.record(u"c.jpg"_s)->disk, f.other);
        QCOMPARE(f.table()->model()->rowCount(), 1);
        QVERIFY(f.form->document().isModified());
    }

    // Two entries of one disk become the later one, which takes the name the other had; one
    // entry alone cannot be merged.
    void merge()
    {
        Fixture f;
        f.makeCurrent(0);
        f.button("MergeBt")->click();
        QCOMPARE(f.prompts.messages.constLast().text, u"请选择同一个磁盘的两个条目 (按住 Ctrl 单击), 再合并。"_s);

        f.table()->selectAll();
        f.prompts.answer(Prompts::Answer::No);
        f.button("MergeBt")->click();
        QCOMPARE(f.form->catalogue().shelf().disks().size(), size_t(2));
        QVERIFY(!f.form->document().isModified());
        QCOMPARE(f.prompts.messages.constLast().text,
                 u"磁盘“Photos”和“USB”是同一个磁盘吗?\n“Photos”的 2 个文件将归入“USB”, 然后列表中不再有“Photos”。"_s);

        f.prompts.answer(Prompts::Answer::Yes);
        f.button("MergeBt")->click();
        QCOMPARE(f.form->catalogue().shelf().disks().size(), size_t(1));
        QCOMPARE(f.record(u"a.jpg"_s)->disk, f.other);
        QCOMPARE(f.disk(f.other)->name, u"Photos"_s);
        QCOMPARE(f.disk(f.other)->note, u"抽屉 2"_s);
        QCOMPARE(f.shown(0, {DiskShelfModel::NameColumn, DiskShelfModel::FilesColumn}), u"Photos | 3"_s);
        QVERIFY(f.form->document().isModified());
    }

    // A disk connected elsewhere: the preview counts its records only (the other stick was at the
    // same place), nothing changes until the user confirms; then its records point to where it is
    // and the shelf knows it there.
    void relocateADiskConnectedElsewhere()
    {
        Fixture f;
        QVERIFY(QDir().rename(f.place, f.elsewhere));
        writeTestFile(f.place + u"/music/c.jpg"_s, "x"); // the other stick's file stays where it was
        f.mount({systemDisk, Fixture::stick(u"AAAA"_s, f.elsewhere)});
        f.makeCurrent(0);
        const QString question =
            u"磁盘“Photos”现在连接于 \"%1\"。\n将把它的 2 个文件的真实路径中的 \"%2\" 换成 \"%1\", 其中 2 个指向存在的文件。\n继续吗?"_s.arg(
                QDir::toNativeSeparators(f.elsewhere), QDir::toNativeSeparators(f.place));

        f.prompts.answer(Prompts::Answer::No);
        f.button("RelocateBt")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isPreviewing(), 60000);
        QCOMPARE(f.prompts.messages.constLast().text, question);
        QCOMPARE(f.record(u"a.jpg"_s)->realPath, f.place + u"/photos/"_s);
        QVERIFY(!f.form->document().isModified());

        f.prompts.answer(Prompts::Answer::Yes);
        f.button("RelocateBt")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isPreviewing(), 60000);
        QCOMPARE(f.record(u"a.jpg"_s)->realPath, f.elsewhere + u"/photos/"_s);
        QCOMPARE(f.record(u"b.jpg"_s)->realPath, f.elsewhere + u"/photos/"_s);
        QCOMPARE(f.record(u"c.jpg"_s)->realPath, f.place + u"/music/"_s);
        QCOMPARE(f.disk(f.photos)->mountPoint, f.elsewhere);
        QVERIFY(f.form->document().isModified());
        QVERIFY(!f.button("RelocateBt")->isEnabled()); // nothing more to offer
        QVERIFY(!f.prompts.hasUnusedReplies());
    }

    // Closing the window while the preview runs stops it, and nothing is asked.
    void closingStopsThePreview()
    {
        Fixture f;
        f.mount({systemDisk, Fixture::stick(u"AAAA"_s, f.elsewhere)});
        f.makeCurrent(0);
        std::atomic<bool> release{false};
        f.window->setPreviewGate([&](const JobProgress &, const std::atomic<bool> &stop) {
            while (!release && !stop)
                QThread::msleep(1);
        });
        f.button("RelocateBt")->click();
        QVERIFY(f.window->isPreviewing());
        f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isPreviewing(), 60000);
        release = true;
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(f.record(u"a.jpg"_s)->realPath, f.place + u"/photos/"_s);
    }

    // Records without a disk get the one their file is on now; a file that is not there keeps
    // none. Once all have theirs, there is nothing to look for.
    void assignDisksToRecordsWithout()
    {
        Fixture f;
        Catalogue &catalogue = f.form->catalogue();
        Folder *folder = catalogue.addFolder(nullptr, u"G"_s);
        for (const QString &name : {u"d.jpg"_s, u"gone.jpg"_s}) {
            auto record = std::make_unique<FileDat>();
            record->name = name;
            record->realPath = f.place + u"/later/"_s;
            catalogue.appendRecord(folder, std::move(record));
        }
        writeTestFile(f.place + u"/later/d.jpg"_s, "x");
        f.form->document().setModified(false);

        f.button("AssignBt")->click();
        QCOMPARE(f.prompts.messages.constLast().text, u"1 个文件记下了所在的磁盘。\n1 个文件不存在或所在的磁盘未连接, 仍没有磁盘。"_s);
        QCOMPARE(f.record(u"d.jpg"_s)->disk, f.photos);
        QCOMPARE(f.record(u"gone.jpg"_s)->disk, Disk::None);
        QVERIFY(f.form->document().isModified());
        QTRY_COMPARE(f.shown(0, {DiskShelfModel::FilesColumn}), u"3"_s);

        catalogue.disposeRecords({f.record(u"gone.jpg"_s)});
        f.button("AssignBt")->click();
        QCOMPARE(f.prompts.messages.constLast().text, u"有真实路径的文件都已记下所在的磁盘。"_s);
    }

    // Verifying a disk reads its records only; showing its files opens the find-files window.
    void verifyAndShowFiles()
    {
        Fixture f;
        f.makeCurrent(0);
        f.button("VerifyBt")->click();
        auto *verifying = f.form->findChild<VerifyWindow *>(u"VerifyWindow"_s);
        QVERIFY(verifying && verifying->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!verifying->isReading(), 60000);
        QCOMPARE(verifying->findChild<QTableView *>(u"ResultsList"_s)->model()->rowCount(), 2);
        QCOMPARE(verifying->findChild<QLabel *>(u"ScopeLabel"_s)->text(), u"范围: 磁盘“Photos”上的文件"_s);
        verifying->close();

        f.table()->setFocus();
        QTest::keyClick(f.table(), Qt::Key_Return);
        auto *finding = f.form->findChild<SearchWindow *>(u"SearchWindow"_s);
        QVERIFY(finding && finding->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!finding->isSearching(), 60000);
        QCOMPARE(finding->results().rowCount(), 2); // the files of that disk
    }

    // The window comes back at the size it was left at.
    void remembersItsSize()
    {
        {
            Fixture f;
            f.window->resize(1000, 420);
            f.window->close();
        }
        Fixture f;
        QCOMPARE(f.window->size(), QSize(1000, 420));
    }
};

QTEST_MAIN(TestDisksWindow)
#include "tst_diskswindow.moc"
