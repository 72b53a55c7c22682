// The duplicate folders pane: matches of catalogue folders and of disk folders, largest first,
// shown in the catalogue; a search that stops on Stop, Escape, hiding and closing; folders
// disposed of while it runs, or after, never listed.

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "scriptedprompts.h"
#include "ui/duplicatefolderspane.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A record as "catalogue folder path|content|size|real path": the content a word whose MD5 the
// record gets.
void addRecords(Catalogue &catalogue, const QStringList &entries)
{
    // Each entry is split on '|' into path, content word, size and real path. The path's names,
    // split on backslashes with empty parts skipped, are looked up or added one under the other,
    // starting from no parent, so "A\" ends at the root folder A that Fixture::folder finds later.
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(u'|');
        Folder *folder = nullptr;
        for (const QString &name : fields[0].split(u'\\', Qt::SkipEmptyParts))
            folder = catalogue.findOrAddFolder(folder, name);
        auto record = std::make_unique<FileDat>();
        record->name = fields[1] + u".bin"_s;
        record->size = fields[2].toLongLong();
        // The digest is the MD5 of the content word alone, so entries with the same word match
        // whatever their names or sizes: "x" in A and "x" in B get one digest.
        record->md5 = QString::fromLatin1(QCryptographicHash::hash(fields[1].toUtf8(), QCryptographicHash::Md5).toHex());
        record->state = StateDone;
        record->realPath = fields[3];
        catalogue.appendRecord(folder, std::move(record));
    }
}

// A and B alike; C in D; E and F share two thirds; G and H alike but for an empty file. Their
// files lie in disk folders of the same names below /a (A to D) and /b (E to H).
const QStringList Records{
    u"A\\|x|3000|/a/A/"_s, u"A\\|y|1000|/a/A/"_s, u"B\\|y|1000|/a/B/"_s, u"B\\|x|3000|/a/B/"_s,
    u"C\\|p|200|/a/C/"_s, u"D\\|p|200|/a/D/"_s, u"D\\|q|100|/a/D/"_s,
    u"E\\|m|60|/b/E/"_s, u"E\\|n|30|/b/E/"_s, u"F\\|m|60|/b/F/"_s, u"F\\|o|30|/b/F/"_s,
    u"G\\|g|5|/b/G/"_s, u"G\\|empty|0|/b/G/"_s, u"H\\|g|5|/b/H/"_s,
};

// The pane built over a workspace holding Records, with prompts the test scripts and reads back.
// The helpers reach the pane's widgets by object name.
struct Fixture
{
    ScriptedPrompts prompts;
    Workspace workspace;
    // Held by pointer so that a test can destroy the pane while a search is still running.
    std::unique_ptr<DuplicateFoldersPane> pane;

    Fixture()
    {
        // The records go in before the pane is made, so the pane is built over the full catalogue.
        addRecords(workspace.catalogue(), Records);
        pane = std::make_unique<DuplicateFoldersPane>(workspace, prompts);
    }

    template <typename T>
    T *child(const char *name) const
    {
        // findChild searches all the pane's descendants by object name. qFatal ends the run at
        // once when a name is not found, so a caller never works on a null pointer.
        T *found = pane->findChild<T *>(QLatin1StringView(name));
        if (!found)
            qFatal("no child named %s", name);
        return found;
    }
    QTableView *table() const { return child<QTableView>("MatchesList"); }
    void click(const char *button) const { child<QPushButton>(button)->click(); }
    QString count() const { return child<QLabel>("CountLabel")->text(); }

    // Kind, first and second folder of every row, in the table's order.
    QStringList shown() const
    {
        // Columns 0, 1 and 4 hold the kind, the first folder and the second folder; for A and B a
        // row reads as the kind, "A\" and "B\", joined by " | ".
        QStringList rows;
        const QAbstractItemModel *model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            rows << model->index(row, 0).data().toString() + u" | "_s + model->index(row, 1).data().toString()
                        + u" | "_s + model->index(row, 4).data().toString();
        }
        return rows;
    }
    // Searches and waits for the end.
    bool searched()
    {
        click("SearchBt");
        // qWaitFor runs the event loop until the pane reports no search or 60 seconds pass. It
        // returns false on the timeout, which makes the caller's QVERIFY fail.
        return QTest::qWaitFor([&] { return !pane->isSearching(); }, 60'000);
    }
    // Only root folders are found by name, and Records makes nothing else.
    Folder *folder(const QString &name) const { return workspace.catalogue().findRootFolder(name); }
};

// Holds each search the pane starts at its first progress until released or stopped.
struct Hold
{
    // Atomic because the gate runs on the search's thread while the test's thread reads reached
    // and sets released.
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};

    JobRunner::Gate gate()
    {
        // The callable keeps a pointer to this Hold, so the Hold must outlive every search it
        // gates. The progress argument is ignored: every call blocks until released is set, the
        // search's stop flag is raised or the deadline passes, so the search waits at its first
        // progress report.
        return [this](const JobProgress &, const std::atomic<bool> &stop) {
            reached = true;
            const QDeadlineTimer deadline(60'000); // a test that fails must not hang
            // Polled every millisecond, so setting released or raising the stop flag ends the wait
            // within about that time.
            while (!released && !stop && !deadline.hasExpired())
                QThread::msleep(1);
        };
    }
};

} // namespace

class TestDuplicateFoldersPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsMatchesLargestFirst_data();
    void listsMatchesLargestFirst();
    void showsCatalogueFolder();
    void showsDiskFolderByItsFirstRecord();
    void showWithoutSelectionAsks();
    void searchStops_data();
    void searchStops();
    void folderDisposedDuringSearchIsNotListed();
    void folderDisposedAfterSearchLeavesList();
    void busyMainWindowRefusesSearch();
};

// Each row picks the folders compared, whether empty files are ignored and the least share for a
// partial match, and gives the rows expected, largest first, and the count label.
void TestDuplicateFoldersPane::listsMatchesLargestFirst_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<int>("minShare");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("count");

    // At 80 the pair E and F stays out: they share only m, 60 of each folder's 90 bytes. G and H
    // are alike once G's empty file is ignored. A and B come first at 4000 bytes each, then C and
    // D with 200, then G and H with 5.
    QTest::newRow("catalogue folders")
        << int(DuplicateFoldersPane::Folders::Catalogue) << true << 80
        << QStringList{u"相同 | A\\ | B\\"_s, u"包含 | C\\ | D\\"_s, u"相同 | G\\ | H\\"_s} << u"找到 3 对文件夹"_s;
    // At 60 the E and F pair enters: 60 of 90 bytes is shown as 66%, and its 90 bytes place it
    // between C and D's 200 and G and H's 5. By file count they would share one of two files, 50%,
    // which 60 would exclude, so the share is one of bytes.
    QTest::newRow("a smaller share")
        << int(DuplicateFoldersPane::Folders::Catalogue) << true << 60
        << QStringList{u"相同 | A\\ | B\\"_s, u"包含 | C\\ | D\\"_s, u"部分重叠 66% | E\\ | F\\"_s, u"相同 | G\\ | H\\"_s}
        << u"找到 4 对文件夹"_s;
    // With empty files counted, G holds g and an empty file while H holds only g, so H lies within
    // G and the pair is listed with H first, as the folder contained.
    QTest::newRow("empty files kept")
        << int(DuplicateFoldersPane::Folders::Catalogue) << false << 80
        << QStringList{u"相同 | A\\ | B\\"_s, u"包含 | C\\ | D\\"_s, u"包含 | H\\ | G\\"_s} << u"找到 3 对文件夹"_s;
    // The same pairs matched by the records' real paths and named by their disk folders.
    QTest::newRow("disk folders")
        << int(DuplicateFoldersPane::Folders::RealPaths) << true << 80
        << QStringList{u"相同 | /a/A/ | /a/B/"_s, u"包含 | /a/C/ | /a/D/"_s, u"相同 | /b/G/ | /b/H/"_s} << u"找到 3 对文件夹"_s;
}

void TestDuplicateFoldersPane::listsMatchesLargestFirst()
{
    QFETCH(int, folders);
    QFETCH(bool, ignoreEmpty);
    QFETCH(int, minShare);
    QFETCH(QStringList, expected);
    QFETCH(QString, count);
    Fixture fixture;
    auto *box = fixture.child<QComboBox>("FoldersBox");
    // findData looks the enum value up among the items' data, so the box must carry each Folders
    // value as the data of its entry.
    box->setCurrentIndex(box->findData(folders));
    fixture.child<QCheckBox>("IgnoreEmptyBox")->setChecked(ignoreEmpty);
    fixture.child<QSpinBox>("MinShareBox")->setValue(minShare);
    QVERIFY(fixture.searched());
    QCOMPARE(fixture.shown(), expected);
    QCOMPARE(fixture.count(), count);
    const QAbstractItemModel *model = fixture.table()->model();
    // Row 0 is A and B: A holds x of 3000 and y of 1000 bytes, 4000 in all. Row 1 is C and D: C
    // has only p and D has p and q, so columns 3 and 6 count each side's files.
    QCOMPARE(model->index(0, 2).data().toString(), formatSize(4000)); // A's bytes
    QCOMPARE(model->index(1, 3).data().toString(), u"1"_s);           // C's files
    QCOMPARE(model->index(1, 6).data().toString(), u"2"_s);           // D's files
}

void TestDuplicateFoldersPane::showsCatalogueFolder()
{
    Fixture fixture;
    QVERIFY(fixture.searched());
    // Created after the search so that only the clicks below are counted.
    QSignalSpy shown(&fixture.workspace, &Workspace::showFolderRequested);
    fixture.table()->selectRow(1);
    fixture.click("ShowSecondBt");
    fixture.click("ShowFirstBt");
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0][0].value<Folder *>(), fixture.folder(u"D"_s));
    QCOMPARE(shown[1][0].value<Folder *>(), fixture.folder(u"C"_s));

    // A double click shows the folder of the column clicked.
    fixture.pane->resize(1000, 400);
    fixture.pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.pane.get()));
    QTableView *table = fixture.table();
    // On row 0, the pair A and B, column 4 is clicked first and column 1 second, which shows B and
    // then A.
    for (int column : {4, 1}) {
        const QPoint centre = table->visualRect(table->model()->index(0, column)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre); // a press, then the second
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
    }
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[2][0].value<Folder *>(), fixture.folder(u"B"_s));
    QCOMPARE(shown[3][0].value<Folder *>(), fixture.folder(u"A"_s));
    QVERIFY(fixture.prompts.messages.isEmpty());
}

void TestDuplicateFoldersPane::showsDiskFolderByItsFirstRecord()
{
    Fixture fixture;
    auto *box = fixture.child<QComboBox>("FoldersBox");
    // In this mode row 0 is /a/A/ with /a/B/, so the second button stands for a disk folder and is
    // shown through a record, not a catalogue folder.
    box->setCurrentIndex(box->findData(int(DuplicateFoldersPane::Folders::RealPaths)));
    QVERIFY(fixture.searched());
    QSignalSpy requested(&fixture.workspace, &Workspace::recordCommandRequested);
    fixture.table()->selectRow(0);
    fixture.click("ShowSecondBt");
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested[0][0].value<Workspace::RecordCommand>(), Workspace::RecordCommand::Show);
    const auto records = requested[0][1].value<std::vector<FileDat *>>();
    QCOMPARE(records.size(), size_t(1));
    // The record shown is the first one of catalogue folder B, the folder whose records lie in
    // /a/B/.
    QCOMPARE(records[0], fixture.folder(u"B"_s)->records().front().get());

    // The disk folder's records gone: nothing to show, and it says so.
    Catalogue &catalogue = fixture.workspace.catalogue();
    // Both of B's records go, so no record of the catalogue lies in /a/B/ any more while the row
    // is still listed.
    catalogue.disposeRecords({fixture.folder(u"B"_s)->records()[0].get(), fixture.folder(u"B"_s)->records()[1].get()});
    fixture.click("ShowSecondBt");
    QCOMPARE(requested.size(), 1);
    QCOMPARE(fixture.prompts.texts(), QStringList{u"目录中已没有这个文件夹的文件"_s});
}

void TestDuplicateFoldersPane::showWithoutSelectionAsks()
{
    Fixture fixture;
    QSignalSpy shown(&fixture.workspace, &Workspace::showFolderRequested);
    // Nothing has been searched, so no pair can be selected.
    fixture.click("ShowFirstBt");
    QCOMPARE(shown.size(), 0);
    QCOMPARE(fixture.prompts.texts(), QStringList{u"请选择一对文件夹并重试"_s});
}

void TestDuplicateFoldersPane::searchStops_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stop button") << u"stop"_s;
    QTest::newRow("escape") << u"escape"_s;
    QTest::newRow("hidden") << u"hide"_s;
    QTest::newRow("closed") << u"destroy"_s;
    QTest::newRow("catalogue cleared") << u"clear"_s;
}

void TestDuplicateFoldersPane::searchStops()
{
    QFETCH(QString, how);
    Fixture fixture;
    // Shown and exposed because Escape and hiding need a visible pane.
    fixture.pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.pane.get()));
    Hold hold;
    // Installed before the click so that the search starts already gated.
    fixture.pane->setSearchGate(hold.gate());
    fixture.click("SearchBt");
    // The pane counts as searching as soon as the click returns, before its search reaches the
    // gate.
    QVERIFY(fixture.pane->isSearching());
    QTRY_VERIFY_WITH_TIMEOUT(hold.reached, 60'000);
    QVERIFY(fixture.child<QPushButton>("StopBt")->isEnabled());
    QVERIFY(!fixture.child<QPushButton>("SearchBt")->isEnabled());
    // The records with a digest and a size, gone through twice.
    QTRY_COMPARE(fixture.child<QProgressBar>("ProgressBar")->maximum(), 2 * (Records.size() - 1));
    const int value = fixture.child<QProgressBar>("ProgressBar")->value(); // held at the first content
    QVERIFY2(value > 0 && value < 2 * (Records.size() - 1), qPrintable(QString::number(value)));

    // Destroying the pane must stop its search and wait for it. hold is never released, so only
    // the search's stop flag can have ended the wait in the gate.
    if (how == u"destroy") {
        fixture.pane.reset(); // waits for the search, which the stop lets go
        QVERIFY(!hold.released);
        return;
    }
    if (how == u"stop")
        fixture.click("StopBt");
    else if (how == u"escape")
        QTest::keyClick(fixture.pane.get(), Qt::Key_Escape);
    else if (how == u"hide")
        fixture.pane->hide();
    else
        fixture.workspace.catalogue().clearCatalogue();
    // hold stays unreleased in every row, so each way of stopping must raise the stop flag itself.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.pane->isSearching(), 60'000);
    QVERIFY(!hold.released);
    // A stopped search lists no partial matches.
    QCOMPARE(fixture.shown(), QStringList{});
    QVERIFY(fixture.child<QPushButton>("SearchBt")->isEnabled());
    // Clearing the catalogue leaves the count label empty, and every other way shows the stopped
    // text.
    QCOMPARE(fixture.count(), how == u"clear" ? QString() : u"已停止"_s);
}

void TestDuplicateFoldersPane::folderDisposedDuringSearchIsNotListed()
{
    Fixture fixture;
    Hold hold;
    fixture.pane->setSearchGate(hold.gate());
    fixture.click("SearchBt");
    QTRY_VERIFY_WITH_TIMEOUT(hold.reached, 60'000);
    // B goes while the search is held at its first progress, after the search has started from a
    // catalogue that still held B.
    fixture.workspace.catalogue().removeFolder(fixture.folder(u"B"_s));
    hold.released = true;
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.pane->isSearching(), 60'000);
    // The search saw B: its pair with A is dropped, the others stay.
    QCOMPARE(fixture.shown(), (QStringList{u"包含 | C\\ | D\\"_s, u"相同 | G\\ | H\\"_s}));
}

void TestDuplicateFoldersPane::folderDisposedAfterSearchLeavesList()
{
    Fixture fixture;
    QVERIFY(fixture.searched());
    Folder *d = fixture.folder(u"D"_s);
    // D gets a subfolder, so the removal below takes a folder that has a child.
    Folder *inner = fixture.workspace.catalogue().addFolder(d, u"inner"_s);
    Q_UNUSED(inner);
    fixture.workspace.catalogue().removeFolder(d);
    // The C and D row leaves the list at once, without a new search.
    QCOMPARE(fixture.shown(), (QStringList{u"相同 | A\\ | B\\"_s, u"相同 | G\\ | H\\"_s}));
    fixture.workspace.catalogue().moveFolder(fixture.folder(u"G"_s), fixture.folder(u"A"_s));
    // After G moves under A, the row names it by its new path "A\G\": the list follows the folder,
    // not the path it had when searched.
    QCOMPARE(fixture.shown(), (QStringList{u"相同 | A\\ | B\\"_s, u"相同 | A\\G\\ | H\\"_s}));
}

void TestDuplicateFoldersPane::busyMainWindowRefusesSearch()
{
    Fixture fixture;
    // While the workspace runs a long operation, the search must refuse to start.
    fixture.workspace.beginLongOperation();
    fixture.click("SearchBt");
    QVERIFY(!fixture.pane->isSearching());
    QCOMPARE(fixture.prompts.texts(), QStringList{u"主窗口正在进行其他操作, 请等它完成后再试。"_s});
    // Ended so that the workspace is not left busy when the fixture goes.
    fixture.workspace.endLongOperation();
}

QTEST_MAIN(TestDuplicateFoldersPane)
#include "tst_duplicatefolderspane.moc"
