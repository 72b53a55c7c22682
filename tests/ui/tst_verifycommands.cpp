// The window's commands that compare the catalogue with the disk, and their results window.

#include "catalogue/diskfolder.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "digest/filedigest.h"
#include "formfixture.h"
#include "jobhold.h"
#include "storage/cataloguedocument.h"
#include "tablediskssystem.h"
#include "testfiles.h"
#include "ui/longoperation.h"
#include "ui/verifyresultsmodel.h"
#include "ui/verifywindow.h"
#include "workspace/diskarbiter.h"
#include "workspace/jobrunner.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;
using Answer = Prompts::Answer;

namespace {

// Applied to every wait on a reading or an apply, which can take much longer than qWaitFor's
// default timeout.
constexpr int ReadingTimeoutMs = 60000;

// Lower-case hex MD5, the form record digests and reports show, so expected values are computed
// from the content.
QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// Returns an empty array when the file cannot be opened, so a deleted file compares as empty
// content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Inverts every byte. The size stays the same while the content and its digest change, which is
// what a corrupted file needs; flipping twice gives the bytes back.
QByteArray flipped(QByteArray bytes)
{
    for (char &byte : bytes)
        byte = char(~byte);
    return bytes;
}

// Stops the whole test run if the time cannot be set, since every outcome that relies on size and
// date would then be wrong.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

// Swallows every record handed to it, so records added through catalogue calls are not digested by
// a queue. The tests set digests by hand instead.
class NoQueue : public RecordQueue
{
public:
    void enqueue(FileDat *) override {}
};

// Holds the reading each time it tells its progress, but for the first `admitted` times, until
// released or stopped. Its state outlives the fixture: the reading thread may still look at it.
struct ReadingGate
{
    // Shared with the gate function, which holds its own copy of the pointer. The counters stay
    // valid even after the ReadingGate is gone while the reading thread still runs.
    struct State
    {
        std::atomic<bool> released{false};
        std::atomic<int> entered{0};
        // How many progress reports pass without waiting; the next one is held.
        int admitted = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit ReadingGate(int admitted) { state->admitted = admitted; }
    // Opening the gate on destruction lets a held reading finish after the test ends.
    ~ReadingGate() { state->released = true; }
    void install(VerifyWindow *window) const
    {
        // Runs on the reading side for each progress report. Each call takes its own number, and
        // any number above admitted waits in 1 ms steps until released or stopped. With
        // ReadingGate(3), calls 1 to 3 pass and call 4 waits.
        window->findChild<JobRunner *>()->setGate([state = state](const VerifyProgress &, const std::atomic<bool> &stop) {
            const int number = ++state->entered;
            while (!state->released && number > state->admitted && !stop)
                QThread::msleep(1);
        });
    }
    // The reading waits at the gate.
    bool holds() const
    {
        // True once a report beyond the admitted count has arrived, which means the reading is
        // waiting at the gate. False after ReadingTimeoutMs.
        return QTest::qWaitFor([this] { return state->entered > state->admitted; }, ReadingTimeoutMs);
    }
    // Later and earlier waiting calls all pass once released is set.
    void release() const { state->released = true; }
};

const QDateTime FileTime(QDate(2021, 3, 4), QTime(5, 6, 8)); // even seconds: dates are kept at two

// ModifiedAfter is longer than ModifiedBefore, so the modified file changes size as well as date.
// CorruptContent is later flipped, keeping both.
const QByteArray KeptContent = "kept as it was";
const QByteArray WithoutDigestContent = "no digest stored yet";
const QByteArray ModifiedBefore = "changed later";
const QByteArray ModifiedAfter = "changed, and longer than before";
const QByteArray CorruptContent = "flipped later, size and date kept";
const QByteArray GoneContent = "deleted later";
const QByteArray MovedContent = "renamed later, found again";
const QByteArray FreshContent = "a new file";

// A disk tree catalogued under the root folder "tree" with every digest but one, then changed:
// a file rewritten with a new date (modified), one whose bytes are flipped with its size and date
// kept (corrupted), one deleted (missing), one renamed (moved), and a new one; besides, a record
// without a digest and one without a real file.
struct Fixture : FormFixture
{
    QTemporaryDir dir;
    // The tree's disk folder. Cataloguing it makes the root folder that the constructor looks up
    // by the name tree.
    QString root = dir.filePath(u"tree"_s);
    Folder *tree = nullptr;
    Folder *sub = nullptr;

    Fixture()
    {
        // All six files get the same time, so only what is done to them later tells them apart.
        for (const auto &[name, content] :
             {std::pair{u"keep.txt"_s, KeptContent}, std::pair{u"nodigest.txt"_s, WithoutDigestContent},
              std::pair{u"sub/modified.txt"_s, ModifiedBefore}, std::pair{u"sub/corrupt.txt"_s, CorruptContent},
              std::pair{u"sub/gone.txt"_s, GoneContent}, std::pair{u"sub/renamed.txt"_s, MovedContent}})
            setModified(writeTestFile(path(name), content), FileTime);
        Catalogue &catalogue = form->catalogue();
        // Records are added without digests, then digested one by one below on this thread, so the
        // fixture is complete before any test runs.
        NoQueue noQueue;
        addDiskFolderRecords(catalogue, nullptr, root, noQueue);
        // Never set, so digestFile reads every file to the end.
        const std::atomic<bool> noStop{false};
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                catalogue.setRecordDigest(record.get(), digestFile(record->filePath(), noStop), StateDone);
        });
        tree = catalogue.findRootFolder(u"tree");
        sub = Catalogue::findChildFolder(tree, u"sub");
        // nodigest.txt loses its digest and waits as pending. A full verify then reports it as
        // digested, while a quick check reports it unchanged.
        catalogue.setRecordDigest(record(u"nodigest.txt"_s), QString(), StatePending);
        // A record with no realPath has no file to read. Every reading skips it and says so in its
        // summary.
        FileDat bare;
        bare.name = u"bare.txt"_s;
        bare.size = 3;
        bare.md5 = md5Of("abc");
        bare.state = StateDone;
        catalogue.appendRecord(sub, std::make_unique<FileDat>(bare));

        // Rewritten longer and dated an hour later, so size and date both differ from the record.
        setModified(writeTestFile(path(u"sub/modified.txt"_s), ModifiedAfter), FileTime.addSecs(3600));
        // The flipped bytes are written and the old time restored. Only the content differs, which
        // a quick check cannot see.
        setModified(writeTestFile(path(u"sub/corrupt.txt"_s), flipped(CorruptContent)), FileTime);
        QFile::remove(path(u"sub/gone.txt"_s));
        // Same bytes under a new name, so a reading can match moved.txt to the renamed record by
        // its digest.
        QFile::rename(path(u"sub/renamed.txt"_s), path(u"sub/moved.txt"_s));
        // Not catalogued, and found by a reading as a new file.
        writeTestFile(path(u"sub/fresh.txt"_s), FreshContent);
        selectFolder(tree);
        // Everything above changed the catalogue, so the flag is cleared. Tests can then check
        // that a reading alone leaves it unmodified.
        form->document().setModified(false);
    }

    QString path(const QString &relative) const { return root + u'/' + relative; }
    // The first record with that name anywhere in the catalogue, or null.
    FileDat *record(const QString &name) const
    {
        return form->catalogue().findFirstRecord([&](const FileDat &record) { return record.name == name; });
    }
    void trigger(const QString &action) { form->findChild<QAction *>(action)->trigger(); }

    // The newest results window.
    VerifyWindow *window() const
    {
        // Only direct children count, and the last one is taken as the newest results window.
        const QList<VerifyWindow *> windows = form->findChildren<VerifyWindow *>(Qt::FindDirectChildrenOnly);
        return windows.isEmpty() ? nullptr : windows.constLast();
    }
    // Returns null when the action opened no window, for example when another reading is running.
    VerifyWindow *run(const QString &action)
    {
        trigger(action);
        // The window's item models are checked for consistency as soon as it opens.
        if (window())
            testModelsOf(window());
        return window();
    }
    static bool finished(VerifyWindow *window)
    {
        // False if the reading is still running after ReadingTimeoutMs.
        return QTest::qWaitFor([window] { return !window->isReading(); }, ReadingTimeoutMs);
    }
    // The model with every result row, whatever filter is active.
    static VerifyResultsModel *model(VerifyWindow *window) { return window->findChild<VerifyResultsModel *>(); }
    static QAbstractItemModel *shown(VerifyWindow *window)
    {
        // The model the table shows, which follows the filter buttons; its row count changes when
        // a filter is clicked.
        return window->findChild<QTableView *>(u"ResultsList"_s)->model();
    }
    template <typename T = QPushButton>
    static T *inWindow(VerifyWindow *window, const QString &name)
    {
        // A missing widget ends the run with its name instead of a null pointer dereference later.
        T *found = window->findChild<T *>(name);
        if (!found)
            qFatal("no widget named %s in the results window", qPrintable(name));
        return found;
    }

    // "outcome file" for each result, "outcome file -> new file" for a moved record; files
    // relative to the fixture's folder.
    QStringList results(VerifyWindow *window) const
    {
        const QDir base(dir.path());
        QStringList lines;
        const VerifyResultsModel *rows = model(window);
        for (int row = 0; row < rows->rowCount(); ++row) {
            const ReportRow &result = rows->row(row);
            // For example "moved tree/sub/renamed.txt -> tree/sub/moved.txt" for a record found
            // under a new name.
            QString line = verifyOutcomeName(result.outcome) + u' ' + base.relativeFilePath(result.realFile);
            if (!result.newFile.isEmpty())
                line += u" -> "_s + base.relativeFilePath(result.newFile);
            lines << line;
        }
        // Sorted so the comparison ignores the order the files were read in.
        lines.sort();
        return lines;
    }

    // Every record: catalogue place, size, state and digest.
    QStringList catalogueLines() const
    {
        // One line per record, for example "tree\sub\modified.txt 13 <state> <digest>", where 13
        // is the size of ModifiedBefore. Sorted so folder order does not matter.
        QStringList lines;
        form->catalogue().forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                lines << Catalogue::folderPath(folder) + record->name + u' ' + QString::number(record->size) + u' '
                             + QString::number(record->state) + u' ' + record->md5.toString();
        });
        lines.sort();
        return lines;
    }
};

// Builds a line in the format catalogueLines produces. Without a digest the line ends in a space,
// matching a record whose digest is empty.
QString line(const QString &place, const QByteArray &content, quint8 state, bool withDigest = true)
{
    return place + u' ' + QString::number(content.size()) + u' ' + QString::number(state) + u' '
           + (withDigest ? md5Of(content) : QString());
}

// The catalogue as the fixture leaves it.
QStringList fixtureLines()
{
    // Seven records: the six files plus bare.txt. The bare line is written out with its state
    // number as the catalogue shows it.
    QStringList lines{line(u"tree\\keep.txt"_s, KeptContent, StateDone),
                      line(u"tree\\nodigest.txt"_s, WithoutDigestContent, StatePending, false),
                      line(u"tree\\sub\\modified.txt"_s, ModifiedBefore, StateDone),
                      line(u"tree\\sub\\corrupt.txt"_s, CorruptContent, StateDone),
                      line(u"tree\\sub\\gone.txt"_s, GoneContent, StateDone),
                      line(u"tree\\sub\\renamed.txt"_s, MovedContent, StateDone),
                      u"tree\\sub\\bare.txt 3 0 "_s + md5Of("abc")};
    lines.sort();
    return lines;
}

// The fixture's lines with some replaced or added.
QStringList changedLines(const QStringList &gone, const QStringList &added)
{
    // removeOne drops the first equal line. A line in gone that is not there is ignored, and the
    // result shows it only as a failed comparison.
    QStringList lines = fixtureLines();
    for (const QString &each : gone)
        lines.removeOne(each);
    lines << added;
    lines.sort();
    return lines;
}

// One result per outcome, sorted as results() sorts. bare.txt is absent because it has no file to
// read, and fresh.txt appears as new.
const QStringList FullResults{u"corrupted tree/sub/corrupt.txt"_s,  u"digested tree/nodigest.txt"_s,
                              u"missing tree/sub/gone.txt"_s,       u"modified tree/sub/modified.txt"_s,
                              u"moved tree/sub/renamed.txt -> tree/sub/moved.txt"_s,
                              u"new tree/sub/fresh.txt"_s,          u"ok tree/keep.txt"_s};
// A quick check compares only size and date. corrupt.txt keeps both and nodigest.txt is not read,
// so along with keep.txt they count as unchanged.
const QStringList QuickResults{u"missing tree/sub/gone.txt"_s,      u"modified tree/sub/modified.txt"_s,
                               u"moved tree/sub/renamed.txt -> tree/sub/moved.txt"_s,
                               u"new tree/sub/fresh.txt"_s,         u"unchanged tree/keep.txt"_s,
                               u"unchanged tree/nodigest.txt"_s,    u"unchanged tree/sub/corrupt.txt"_s};
// Told once after a full verify finds the corrupted file.
const QString CorruptedAlert = u"发现 1 个可能已损坏的文件: 大小和日期都没有变, 内容却与记录的 MD5 码不同。"_s;

} // namespace

class TestVerifyCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QStandardPaths test mode sends the settings to a test location. Clearing them drops a
        // budget or skip setting left by an earlier run.
        QStandardPaths::setTestModeEnabled(true); // the skip setting goes to a test folder
        QCoreApplication::setOrganizationName(u"Sumvane"_s);
        QCoreApplication::setApplicationName(u"tst_verifycommands"_s);
        QSettings().clear();
    }

    // Clears after each test, for example the remembered budget verify/budget and the system-file
    // option a test turns off.
    void cleanup() { QSettings().clear(); }

    // Both menus read what the catalogue holds and change nothing; the outcomes are counted on
    // their filter buttons, and silent corruption is told and shown in red.
    void readingFromTheMenus_data()
    {
        // Each row gives the menu action, the expected sorted results, the expected captions of
        // the filter buttons, and the messages told.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("filters"); // button=caption
        QTest::addColumn<QStringList>("messages");
        // The totals follow FullResults: seven rows, one per outcome. Unreadable and offline
        // buttons show zero.
        const QStringList fullFilters{u"FilterAll=全部 (7)"_s, u"FilterCorrupted=已损坏 (1)"_s, u"FilterModified=已修改 (1)"_s,
                                      u"FilterMissing=找不到 (1)"_s, u"FilterUnreadable=无法读取 (0)"_s,
                                      u"FilterMoved=已移动 (1)"_s, u"FilterNew=新文件 (1)"_s, u"FilterOffline=未连接 (0)"_s,
                                      u"FilterDigested=新算出 MD5 (1)"_s, u"FilterOk=正常 (1)"_s};
        // A quick check has no corrupted, unreadable, digested or ok buttons; its three unchanged
        // rows get their own button.
        const QStringList quickFilters{u"FilterAll=全部 (7)"_s, u"FilterModified=已修改 (1)"_s, u"FilterMissing=找不到 (1)"_s,
                                       u"FilterMoved=已移动 (1)"_s, u"FilterNew=新文件 (1)"_s,
                                       u"FilterOffline=未连接 (0)"_s, u"FilterUnchanged=未改变 (3)"_s};
        QTest::newRow("folder, verify") << u"FolVerify"_s << FullResults << fullFilters << QStringList{CorruptedAlert};
        QTest::newRow("catalogue, verify") << u"MorVerify"_s << FullResults << fullFilters << QStringList{CorruptedAlert};
        QTest::newRow("folder, quick check") << u"FolQuickcheck"_s << QuickResults << quickFilters << QStringList();
        QTest::newRow("catalogue, quick check") << u"MorQuickcheck"_s << QuickResults << quickFilters << QStringList();
    }
    void readingFromTheMenus()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, messages);
        Fixture f;
        VerifyWindow *window = f.run(action);
        QVERIFY(window && window->isVisible());
        QVERIFY(Fixture::finished(window));
        // The results must match, only the expected messages may have been told, and neither
        // records nor the modified flag may change.
        QCOMPARE(f.results(window), expected);
        QCOMPARE(f.prompts.texts(), messages);
        QCOMPARE(f.catalogueLines(), fixtureLines());
        QVERIFY(!f.form->document().isModified());
        QCOMPARE(Fixture::inWindow<QLabel>(window, u"StateLabel"_s)->text(), u"完成"_s);
        QVERIFY(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text().contains(u"1 个记录没有真实路径, 已跳过。"_s));
        // While reading, the tree's disk is listed in leftDisks (see stoppingMidRun). Once the
        // reading ends it must be empty again.
        QVERIFY(f.form->digestQueue().leftDisks().empty());

        QStringList captions;
        // Only buttons named Filter..., collected in the order findChildren returns them.
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->objectName().startsWith(u"Filter"_s))
                captions << button->objectName() + u'=' + button->text();
        }
        QCOMPARE(captions, filters);

        // Each filter button shows the rows of its outcome, sorted with what needs attention first.
        QAbstractItemModel *table = Fixture::shown(window);
        // The modified filter leaves one row, whose stored and found sizes are the lengths of
        // ModifiedBefore and ModifiedAfter.
        Fixture::inWindow<QToolButton>(window, u"FilterModified"_s)->click();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->index(0, VerifyResultsModel::OutcomeColumn).data().toString(), u"已修改"_s);
        QCOMPARE(table->index(0, VerifyResultsModel::PlaceColumn).data().toString(), u"tree\\sub\\modified.txt"_s);
        QCOMPARE(table->index(0, VerifyResultsModel::StoredSizeColumn).data().toString(), QString::number(ModifiedBefore.size()));
        QCOMPARE(table->index(0, VerifyResultsModel::FoundSizeColumn).data().toString(), QString::number(ModifiedAfter.size()));
        // Back to every row; the first row shows what needs attention most.
        Fixture::inWindow<QToolButton>(window, u"FilterAll"_s)->click();
        QCOMPARE(table->rowCount(), expected.size());
        const QModelIndex first = table->index(0, VerifyResultsModel::OutcomeColumn);
        // Only FolVerify and MorVerify read contents, so only they can put a corrupted row first.
        if (action.endsWith(u"Verify"_s)) {
            QCOMPARE(first.data().toString(), u"已损坏"_s);
            const QColor background = first.data(Qt::BackgroundRole).value<QBrush>().color();
            // The check tolerates any strong red rather than one exact colour, and prints the
            // colour on failure.
            QVERIFY2(background.red() >= 0xC0 && background.green() < 0x40 && background.blue() < 0x40,
                     qPrintable(background.name()));
            QVERIFY(first.data(Qt::FontRole).value<QFont>().bold());
            QCOMPARE(table->index(0, VerifyResultsModel::StoredMd5Column).data().toString(), md5Of(CorruptContent));
            QCOMPARE(table->index(0, VerifyResultsModel::FoundMd5Column).data().toString(), md5Of(flipped(CorruptContent)));
        }
        // Every row that is not corrupted must have no background at all.
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->index(row, 0).data(VerifyResultsModel::OutcomeRole).toInt() != int(VerifyOutcome::Corrupted))
                QVERIFY(!table->index(row, 0).data(Qt::BackgroundRole).isValid());
        }
    }

    // Each kind is applied on its own button, after a question that says what will change; No
    // changes nothing.
    void applyingEachKind_data()
    {
        // Each row gives the apply button, the answer, the question expected with %ROOT% in place
        // of the tree's path, and the catalogue afterwards.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question"); // %ROOT% for the tree's folder
        QTest::addColumn<QStringList>("after");
        const auto row = [](const char *name, const QString &button, const QString &question,
                            const QStringList &gone, const QStringList &added) {
            QTest::newRow(qPrintable(QLatin1StringView(name) + u", yes"_s)) << button << true << question << changedLines(gone, added);
            QTest::newRow(qPrintable(QLatin1StringView(name) + u", no"_s)) << button << false << question << fixtureLines();
        };
        row("modified", u"UpdateModifiedBt"_s, u"将更新 1 个已修改的文件的大小、日期和 MD5 码。继续吗?"_s,
            {line(u"tree\\sub\\modified.txt"_s, ModifiedBefore, StateDone)},
            {line(u"tree\\sub\\modified.txt"_s, ModifiedAfter, StateDone)});
        row("digested", u"StoreDigestsBt"_s, u"将保存 1 个文件新算出的 MD5 码。继续吗?"_s,
            {line(u"tree\\nodigest.txt"_s, WithoutDigestContent, StatePending, false)},
            {line(u"tree\\nodigest.txt"_s, WithoutDigestContent, StateDone)});
        row("missing", u"MarkMissingBt"_s, u"将把 1 个找不到的文件标记为丢失。继续吗?"_s,
            {line(u"tree\\sub\\gone.txt"_s, GoneContent, StateDone)},
            {line(u"tree\\sub\\gone.txt"_s, GoneContent, StateMissing)});
        row("moved", u"MoveMovedBt"_s, u"将把 1 个已移动的文件的记录指向它们的新位置。继续吗?"_s,
            {line(u"tree\\sub\\renamed.txt"_s, MovedContent, StateDone)},
            {line(u"tree\\sub\\moved.txt"_s, MovedContent, StateDone)});
        // Added pending, and digested by the queue.
        row("new", u"AddNewBt"_s, u"将把 1 个新文件添加到目录中, 并计算它们的 MD5 码。继续吗?"_s, {},
            {line(u"tree\\sub\\fresh.txt"_s, FreshContent, StateDone)});
        // The question names the file and both digests. Accepting replaces the stored digest with
        // the found one, and the line then shows state 0 like bare.txt.
        row("corrupted", u"AcceptCorruptedBt"_s,
            u"\"%ROOT%/sub/corrupt.txt\" 的大小和日期都没有变, 内容却已不同, 文件可能已损坏。\n记录的 MD5 码: "_s
                + md5Of(CorruptContent) + u"\n现在的 MD5 码: "_s + md5Of(flipped(CorruptContent))
                + u"\n确定要接受现在的 MD5 码吗?"_s,
            {line(u"tree\\sub\\corrupt.txt"_s, CorruptContent, StateDone)},
            {u"tree\\sub\\corrupt.txt "_s + QString::number(CorruptContent.size()) + u" 0 "_s
             + md5Of(flipped(CorruptContent))});
    }
    void applyingEachKind()
    {
        QFETCH(QString, button);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QStringList, after);
        Fixture f;
        VerifyWindow *window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        // Clearing the reading's own messages makes the apply question message 0.
        f.prompts.messages.clear();
        QPushButton *apply = Fixture::inWindow(window, button);
        QVERIFY(apply->isEnabled());
        window->findChild<QTableView *>()->selectAll(); // a corrupted record is accepted only when selected

        f.prompts.answer(yes ? Answer::Yes : Answer::No);
        apply->click();
        // The expected question gets the tree's real path in place of %ROOT%.
        QCOMPARE(f.prompts.messages.value(0), (ScriptedPrompts::Message{Kind::Confirm, QString(question).replace(u"%ROOT%"_s, f.root)}));
        // Retried because applying new files queues them, and their digests arrive later.
        QTRY_COMPARE_WITH_TIMEOUT(f.catalogueLines(), after, ReadingTimeoutMs);
        QCOMPARE(f.form->document().isModified(), yes);
        QCOMPARE(apply->isEnabled(), !yes); // applied results are done with
        // Only the question was told, with no error or summary after it.
        QCOMPARE(f.prompts.messages.size(), 1);
    }

    // "Restore from copy" restores the selected corrupted file from another record's file that
    // reads good, after a question listing the files; the corrupted file is kept beside when
    // asked; the summary tells what became of each; No or no good copy leaves the file as it is.
    void restoringFromACopy_data()
    {
        QTest::addColumn<bool>("withCopy");
        QTest::addColumn<bool>("yes");
        QTest::newRow("good copy, yes") << true << true;
        QTest::newRow("good copy, no") << true << false;
        QTest::newRow("no copy") << false << true;
    }
    void restoringFromACopy()
    {
        QFETCH(bool, withCopy);
        QFETCH(bool, yes);
        Fixture f;
        // The good copy lives outside the tree, in its own copies folder.
        const QString copy = f.dir.filePath(u"copies/corrupt.txt"_s);
        if (withCopy) {
            // Same content, date and digest in the record, so the copy reads good. It is appended
            // under the tree folder with the same name as the corrupted file.
            setModified(writeTestFile(copy, CorruptContent), FileTime);
            FileDat held;
            held.name = u"corrupt.txt"_s;
            held.realPath = f.dir.filePath(u"copies"_s);
            held.size = CorruptContent.size();
            held.fileDate = getFileDateOf(copy);
            held.md5 = md5Of(CorruptContent);
            held.state = StateDone;
            f.form->catalogue().appendRecord(f.tree, std::make_unique<FileDat>(held));
        }
        VerifyWindow *window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        f.prompts.messages.clear();
        QPushButton *restore = Fixture::inWindow(window, u"RestoreFromCopyBt"_s);
        QVERIFY(restore->isEnabled());
        // With the box checked, the corrupted file is kept beside the restored one under the
        // .corrupt name.
        Fixture::inWindow<QCheckBox>(window, u"KeepCorruptBox"_s)->setChecked(true);
        window->findChild<QTableView *>()->selectAll();

        const QString target = f.path(u"sub/corrupt.txt"_s);
        f.prompts.answer(yes ? Answer::Yes : Answer::No);
        restore->click();
        QCOMPARE(f.prompts.messages.value(0),
                 (ScriptedPrompts::Message{Kind::Confirm, u"将从另一个经重新读取确认完好的副本恢复以下 1 个已损坏的文件:\n"_s + target
                                                             + u"\n损坏的文件将以 .corrupt 结尾的名字保留在原处。\n继续吗?"_s}));
        // A No must leave the file flipped, create no .corrupt file and leave the button usable.
        if (!yes) {
            QCOMPARE(f.prompts.messages.size(), 1);
            QVERIFY(restore->isEnabled());
            QCOMPARE(contentOf(target), flipped(CorruptContent));
            QVERIFY(!QFile::exists(target + u".corrupt"_s));
            return;
        }
        // The restore runs in the background. Its summary is the second message.
        QTRY_COMPARE_WITH_TIMEOUT(f.prompts.messages.size(), 2, ReadingTimeoutMs);
        if (withCopy) {
            QCOMPARE(f.prompts.messages.value(1),
                     (ScriptedPrompts::Message{Kind::Information, u"已恢复 1 个文件。\n"_s + target + u" (损坏的文件保留为 "_s
                                                                      + target + u".corrupt)"_s}));
            QCOMPARE(contentOf(target), CorruptContent);
            QCOMPARE(contentOf(target + u".corrupt"_s), flipped(CorruptContent));
            // The copy is read, never changed.
            QCOMPARE(contentOf(copy), CorruptContent);
            // The restored record is marked as confirmed good.
            QVERIFY(f.record(u"corrupt.txt"_s)->confirmedAt != 0);
            QVERIFY(f.form->document().isModified());
            QVERIFY(!restore->isEnabled()); // nothing corrupted waits any more
        } else {
            QCOMPARE(f.prompts.messages.value(1),
                     (ScriptedPrompts::Message{Kind::Error, u"已恢复 0 个文件。\n\n1 个文件没有完好的副本:\n"_s + target}));
            // Without a good copy, the summary is an error and the file stays as it was.
            QCOMPARE(contentOf(target), flipped(CorruptContent));
            QVERIFY(!QFile::exists(target + u".corrupt"_s));
            QVERIFY(restore->isEnabled());
        }
    }

    // A restore shows its progress and stops on the stop button or on closing the window, which
    // goes once the restore ended: the file restored before keeps its record confirmed, the one
    // not reached stays as it was, and the summary says so.
    void stoppingARestore_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("stop button") << false;
        QTest::newRow("closing the window") << true;
    }
    void stoppingARestore()
    {
        QFETCH(bool, byClosing);
        Fixture f;
        // A second corrupted file; each has a good copy.
        const QByteArray second = "the second file that rots";
        setModified(writeTestFile(f.path(u"sub/second.txt"_s), second), FileTime);
        FileDat secondRecord;
        secondRecord.name = u"second.txt"_s;
        secondRecord.realPath = f.path(u"sub"_s);
        secondRecord.size = second.size();
        secondRecord.fileDate = getFileDateOf(f.path(u"sub/second.txt"_s));
        secondRecord.md5 = md5Of(second);
        secondRecord.state = StateDone;
        f.form->catalogue().appendRecord(f.sub, std::make_unique<FileDat>(secondRecord));
        setModified(writeTestFile(f.path(u"sub/second.txt"_s), flipped(second)), FileTime);
        // Each corrupted file gets a good copy under copies, catalogued under the tree folder.
        for (const auto &[name, content] : {std::pair{u"corrupt.txt"_s, CorruptContent}, std::pair{u"second.txt"_s, second}}) {
            const QString copy = f.dir.filePath(u"copies/"_s + name);
            setModified(writeTestFile(copy, content), FileTime);
            FileDat held;
            held.name = name;
            held.realPath = f.dir.filePath(u"copies"_s);
            held.size = content.size();
            held.fileDate = getFileDateOf(copy);
            held.md5 = md5Of(content);
            held.state = StateDone;
            f.form->catalogue().appendRecord(f.tree, std::make_unique<FileDat>(held));
        }
        // QPointer becomes null when the window is deleted, which the closing case waits for.
        QPointer<VerifyWindow> window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        f.prompts.messages.clear();
        window->findChild<QTableView *>()->selectAll();
        // The box is checked after selectAll, and before the click that starts the restore.
        Fixture::inWindow<QCheckBox>(window, u"KeepCorruptBox"_s)->setChecked(true);
        f.prompts.answer(Answer::Yes);
        Fixture::inWindow(window, u"RestoreFromCopyBt"_s)->click();
        // The restore's runner is the newest child; it waits for its turn on the disks, which comes
        // through this thread's events, so the gate is in place before it reads: the first file
        // passes, the second is held until the stop.
        auto entered = std::make_shared<std::atomic<int>>(0);
        // The counter is shared with the runner thread, so it outlives this scope. The first
        // report passes; the second and later ones wait for the stop flag.
        window->findChildren<JobRunner *>().constLast()->setGate([entered](const JobProgress &, const std::atomic<bool> &stop) {
            if (++*entered < 2)
                return;
            while (!stop)
                QThread::msleep(1);
        });
        // The second report has arrived: the first file is restored and the second is held.
        QTRY_VERIFY_WITH_TIMEOUT(*entered >= 2, ReadingTimeoutMs);
        QPushButton *stopButton = Fixture::inWindow(window, u"StopBt"_s);
        QVERIFY(stopButton->isEnabled());
        // While running, only the stop button acts; restore stays disabled until the run ends.
        QVERIFY(!Fixture::inWindow(window, u"RestoreFromCopyBt"_s)->isEnabled());
        const QString first = f.path(u"sub/corrupt.txt"_s);
        if (byClosing) {
            window->close();
            // Closing stops the restore, and the window is deleted only after it ended.
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), ReadingTimeoutMs);
        } else {
            stopButton->click();
            QTRY_COMPARE_WITH_TIMEOUT(f.prompts.messages.size(), 2, ReadingTimeoutMs);
            QCOMPARE(f.prompts.messages.value(1),
                     (ScriptedPrompts::Message{Kind::Information, u"已恢复 1 个文件。\n"_s + first + u" (损坏的文件保留为 "_s + first
                                                                      + u".corrupt)\n\n已停止: 1 个文件没有处理。"_s}));
            // The stopped restore leaves the unrestored file restorable again.
            QVERIFY(Fixture::inWindow(window, u"RestoreFromCopyBt"_s)->isEnabled());
        }
        // Whichever way it stopped, the first file holds its good content again.
        QCOMPARE(contentOf(first), CorruptContent);
        const auto recordOf = [&](const QString &path) {
            return f.form->catalogue().findFirstRecord([&](const FileDat &record) { return record.filePath() == path; });
        };
        QVERIFY(recordOf(first)->confirmedAt != 0);
        QCOMPARE(contentOf(f.path(u"sub/second.txt"_s)), flipped(second));
        // The second file and its record were not reached: the content is still flipped and the
        // record unconfirmed.
        QCOMPARE(recordOf(f.path(u"sub/second.txt"_s))->confirmedAt, quint32(0));
    }

    // A slice asks for its budget and reads the records never found good first, as far as the
    // budget goes (a byte: one record); what it confirms changes records, not the unsaved state.
    void aSliceFromTheMenus()
    {
        Fixture f;
        FileDat *keep = f.form->catalogue().findFirstRecord([](const FileDat &r) { return r.name == u"keep.txt"; });
        // keep.txt counts as confirmed at time 100 with no finding. The five other readable
        // records were never found good, so they come first.
        f.form->catalogue().setRecordVerification(keep, 100, FindingNone, 0);
        // A budget of one byte reads one record, nodigest.txt. Of the six records with a real
        // file, 5 are left for next time, as the summary says.
        f.prompts.answerInput(u"1"_s);
        VerifyWindow *window = f.run(u"MorVerifyslice"_s);
        QVERIFY(window && Fixture::finished(window));
        QCOMPARE(f.prompts.messages.value(0).text, u"这次最多读取多少 (如 50G) 或多长时间 (如 90m, 2h):"_s);
        QCOMPARE(f.results(window), QStringList{u"digested tree/nodigest.txt"_s});
        QVERIFY2(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text().contains(
                     u"预算已用完: 还有 5 个文件留待下次校验, 也没有查找新文件。"_s),
                 qPrintable(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text()));
        // Not read this time, so its confirmation time stays at 100.
        QCOMPARE(keep->confirmedAt, quint32(100));
        // Confirmations change records but do not make the catalogue unsaved.
        QVERIFY(!f.form->document().isModified());
        window->close();

        // A budget that reads everything confirms the good file; the budget is remembered.
        f.prompts.answerInput(u"1G"_s);
        // With the tree current, the folder slice reads the whole tree. The budget answered is
        // saved under verify/budget.
        window = f.run(u"FolVerifyslice"_s);
        QVERIFY(window && Fixture::finished(window));
        QCOMPARE(QSettings().value(u"verify/budget"_s).toString(), u"1G"_s);
        QCOMPARE(f.results(window), FullResults);
        // Read this time, so confirmed later than 100.
        QVERIFY(keep->confirmedAt > 100);
        window->close();

        // An unreadable budget opens no window. The last message explains the accepted forms.
        f.prompts.answerInput(u"lots"_s);
        f.trigger(u"MorVerifyslice"_s);
        QCOMPARE(f.prompts.texts().constLast(),
                 u"\"lots\" 不是可用的预算: 请写带 K、M、G、T 的字节数 (如 50G), 或带 s、m、h、d 的时间 (如 90m)。"_s);
    }

    // An update asks once for everything a quick check found, then applies it all: modified and
    // new files are digested anew. Corruption is beyond what size and date can tell.
    void updatingFromDisk_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::newRow("folder, yes") << u"FolUpdate"_s << true;
        QTest::newRow("catalogue, yes") << u"MorUpdate"_s << true;
        QTest::newRow("folder, no") << u"FolUpdate"_s << false;
    }
    void updatingFromDisk()
    {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        Fixture f;
        // Queued first, since the single question comes after the quick check has read the disk.
        f.prompts.answer(yes ? Answer::Yes : Answer::No);
        VerifyWindow *window = f.run(action);
        QVERIFY(Fixture::finished(window));
        // One question lists each kind found. Corruption is absent, since a quick check cannot see
        // it.
        QCOMPARE(f.prompts.messages,
                 (QList<ScriptedPrompts::Message>{{Kind::Confirm, u"从磁盘更新将:\n"
                                                                 u"更新 1 个已修改的文件的大小和日期, 并重新计算它们的 MD5 码\n"
                                                                 u"把 1 个找不到的文件标记为丢失\n"
                                                                 u"把 1 个已移动的文件的记录指向它们的新位置\n"
                                                                 u"把 1 个新文件添加到目录中, 并计算它们的 MD5 码\n"
                                                                 u"继续吗?"_s}}));
        const QStringList expected = !yes ? fixtureLines()
            : changedLines({line(u"tree\\sub\\modified.txt"_s, ModifiedBefore, StateDone),
                            line(u"tree\\sub\\gone.txt"_s, GoneContent, StateDone),
                            line(u"tree\\sub\\renamed.txt"_s, MovedContent, StateDone)},
                           {line(u"tree\\sub\\modified.txt"_s, ModifiedAfter, StateDone),
                            line(u"tree\\sub\\gone.txt"_s, GoneContent, StateMissing),
                            line(u"tree\\sub\\moved.txt"_s, MovedContent, StateDone),
                            line(u"tree\\sub\\fresh.txt"_s, FreshContent, StateDone)});
        // Retried because the modified and new files are digested by the queue after the update.
        QTRY_COMPARE_WITH_TIMEOUT(f.catalogueLines(), expected, ReadingTimeoutMs);
        QCOMPARE(f.form->document().isModified(), yes);
        // Declined, each kind can still be applied on its own.
        QCOMPARE(Fixture::inWindow(window, u"AddNewBt"_s)->isEnabled(), !yes);
    }

    // Records whose disk is known and not connected have their own filter and count, the summary
    // names the disk to connect, and nothing is applied to them: never marked missing.
    void offlineRecordsAreLeftAlone_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("information"); // what the window tells at the end; none
        QTest::newRow("verify") << u"MorVerify"_s << QString();
        QTest::newRow("update") << u"MorUpdate"_s
                                << u"已连接的磁盘上的文件与目录一致, 无需更新。6 个文件所在的磁盘未连接, 没有检查。"_s;
    }
    void offlineRecordsAreLeftAlone()
    {
        QFETCH(QString, action);
        QFETCH(QString, information);
        Fixture f;
        // Only the root filesystem is mounted, so the disk added below is known to the catalogue
        // but not connected.
        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(
            std::vector<Mounted>{{u"/"_s, u"/dev/vda1"_s, u"ext4"_s, u"root-uuid"_s, QString()}}));
        Catalogue &catalogue = f.form->catalogue();
        Disk photos;
        photos.identity = {u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s};
        photos.label = u"Photos 2019"_s;
        photos.mountPoint = f.root;
        // Every record, bare.txt included, is put on that disk. Only the six with a real file show
        // as offline.
        const Disk::Number number = catalogue.addDisk(photos);
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                catalogue.setRecordDisk(record.get(), number);
        });
        f.form->document().setModified(false);

        VerifyWindow *window = f.run(action);
        QVERIFY(Fixture::finished(window));
        QCOMPARE(f.results(window),
                 (QStringList{u"offline tree/keep.txt"_s, u"offline tree/nodigest.txt"_s,
                              u"offline tree/sub/corrupt.txt"_s, u"offline tree/sub/gone.txt"_s,
                              u"offline tree/sub/modified.txt"_s, u"offline tree/sub/renamed.txt"_s}));
        QList<ScriptedPrompts::Message> told;
        // Only the update tells something at the end; the verify row expects no messages.
        if (!information.isEmpty())
            told.append({Kind::Information, information});
        QCOMPARE(f.prompts.messages, told);
        auto *filter = Fixture::inWindow<QToolButton>(window, u"FilterOffline"_s);
        QCOMPARE(filter->text(), u"未连接 (6)"_s);
        filter->click();
        QCOMPARE(Fixture::shown(window)->rowCount(), 6);
        QCOMPARE(Fixture::shown(window)->index(0, VerifyResultsModel::NoteColumn).data().toString(),
                 u"磁盘“Photos 2019”未连接"_s);
        QVERIFY2(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text().contains(u"请连接磁盘: “Photos 2019” (6 个文件)"_s),
                 qPrintable(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text()));
        // No apply button is enabled for offline rows; only saving the report and stop stay
        // usable.
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->objectName() != u"SaveReportBt"_s && button->objectName() != u"StopBt"_s)
                QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        }
        QCOMPARE(f.catalogueLines(), fixtureLines());
        QVERIFY(!f.form->document().isModified());
        // A disk that was not read gets no last verification.
        QVERIFY(!catalogue.shelf().find(number)->lastVerification.when.isValid());
    }

    // A verification that read every record of a disk to the end is kept as the disk's last
    // complete one, with how its records came out; the catalogue then has something to save.
    void aWholeDiskVerifiedIsNoted()
    {
        Fixture f;
        // The second entry mounts a disk with the same identity at the tree's folder, so its
        // records count as connected.
        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(std::vector<Mounted>{
            {u"/"_s, u"/dev/vda1"_s, u"ext4"_s, u"root-uuid"_s, QString()},
            {f.root, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA"_s, u"Photos 2019"_s}}));
        Catalogue &catalogue = f.form->catalogue();
        Disk photos;
        photos.identity = {u"AAAA"_s, u"/dev/sdb1"_s, u"vfat"_s};
        photos.mountPoint = f.root;
        const Disk::Number number = catalogue.addDisk(photos);
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records()) {
                // bare.txt has no file and stays off the disk, so all six readable records belong
                // to it.
                if (!record->realPath.isEmpty())
                    catalogue.setRecordDisk(record.get(), number);
            }
        });
        f.form->document().setModified(false);

        VerifyWindow *window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        QCOMPARE(f.results(window), FullResults);
        // The counts come from FullResults: keep and nodigest ok, corrupt, modified, and gone plus
        // renamed missing. Seven results less new and moved.
        const DiskVerification &verified = catalogue.shelf().find(number)->lastVerification;
        QVERIFY(verified.when.isValid());
        QCOMPARE(verified.ok, 2);        // ok and digested
        QCOMPARE(verified.corrupted, 1);
        QCOMPARE(verified.modified, 1);
        QCOMPARE(verified.missing, 2);   // gone, and moved away from its place
        // Storing the disk's last verification is a change to save.
        QVERIFY(f.form->document().isModified());
    }

    // A quick check that finds nothing to change says so.
    void updatingWhatIsUnchanged()
    {
        Fixture f;
        // Removing sub from both catalogue and disk leaves keep.txt and nodigest.txt, whose size
        // and date match.
        f.form->catalogue().removeFolder(f.sub);
        QVERIFY(QDir(f.path(u"sub"_s)).removeRecursively());
        VerifyWindow *window = f.run(u"MorUpdate"_s);
        QVERIFY(Fixture::finished(window));
        QCOMPARE(f.prompts.messages,
                 (QList<ScriptedPrompts::Message>{{Kind::Information, u"目录与磁盘上的文件一致, 无需更新。"_s}}));
    }

    // Real files followed to another place: chosen for a topmost folder when every file is gone,
    // or typed; a preview tells how many records change and how many then name existing files.
    void relocating_data()
    {
        // Each row gives whether the tree was moved away, whether the folder is picked or typed,
        // the answer, and how many changed paths name existing files.
        QTest::addColumn<bool>("treeMoved"); // every file gone from where its record says
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("existing");
        // After moving the tree, elsewhere holds keep, nodigest, sub/modified and sub/corrupt.
        // gone.txt was deleted and renamed.txt is now moved.txt, so 4 of the 6 exist.
        QTest::newRow("chosen") << true << true << true << 4;
        QTest::newRow("chosen, declined") << true << true << false << 4;
        QTest::newRow("typed, though all gone") << true << false << true << 4;
        // Only keep.txt is written at the new place, so 1 of the 6 changed paths exists.
        QTest::newRow("typed") << false << false << true << 1;
    }
    void relocating()
    {
        QFETCH(bool, treeMoved);
        QFETCH(bool, pick);
        QFETCH(bool, yes);
        QFETCH(int, existing);
        Fixture f;
        const QString place = f.dir.filePath(u"elsewhere"_s);
        // Either the whole tree is moved to the new place, or only keep.txt is written there and
        // the tree stays.
        if (treeMoved)
            QVERIFY(QDir().rename(f.root, place));
        else
            writeTestFile(place + u"/keep.txt"_s, KeptContent);
        // The offer to pick a folder comes only when every file is gone, so its answer is queued
        // only then.
        if (treeMoved)
            f.prompts.answer(pick ? Answer::Yes : Answer::No);
        // Picking answers a folder chooser; typing answers two inputs, the path to replace and its
        // replacement.
        if (pick) {
            f.prompts.answerChoice({place});
        } else {
            f.prompts.answerInput(f.root);
            f.prompts.answerInput(place);
        }
        f.prompts.answer(yes ? Answer::Yes : Answer::No);
        f.trigger(u"FolRelocate"_s);

        QList<ScriptedPrompts::Message> expected;
        if (treeMoved)
            expected << ScriptedPrompts::Message{Kind::Confirm, u"这些文件都找不到了。要选择 \"%1\" 现在所在的文件夹吗?\n"
                                                                u"选择“否”则输入要替换的路径。"_s.arg(f.root)};
        if (pick)
            expected << ScriptedPrompts::Message{Kind::ChooseFolders, u"选择文件夹"_s};
        else
            expected << ScriptedPrompts::Message{Kind::Input, u"要替换的路径 (磁盘文件夹)"_s}
                     << ScriptedPrompts::Message{Kind::Input, u"替换为"_s};
        expected << ScriptedPrompts::Message{Kind::Confirm, u"将把真实路径中的 \"%1\" 换成 \"%2\":\n6 个文件的真实路径将改变, "
                                                            u"其中 %3 个指向存在的文件。\n继续吗?"_s.arg(f.root, place).arg(existing)};
        // The exact sequence: the offer when all files are gone, the chooser or both inputs, then
        // the preview question.
        QCOMPARE(f.prompts.messages, expected);
        QVERIFY(!f.prompts.hasUnusedReplies());
        // On Yes, the path prefix is replaced for records in both tree and sub; on No, nothing
        // changes.
        QCOMPARE(f.record(u"keep.txt"_s)->filePath(), (yes ? place : f.root) + u"/keep.txt"_s);
        QCOMPARE(f.record(u"modified.txt"_s)->filePath(), (yes ? place : f.root) + u"/sub/modified.txt"_s);
        // bare.txt has no real path, so there is nothing to replace and it is not among the 6.
        QCOMPARE(f.record(u"bare.txt"_s)->realPath, QString());
        QCOMPARE(f.form->document().isModified(), yes);
        if (yes)
            QCOMPARE(f.status(), u"已更改 6 个文件的真实路径"_s);
    }

    // The new real files are looked at off the window thread: the window handles events and stays
    // busy meanwhile, and the question comes once they were counted. Esc stops the look, and
    // nothing changes.
    void relocationPreviewOffTheWindowThread_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("to the end") << false;
        QTest::newRow("stopped by Esc") << true;
    }
    void relocationPreviewOffTheWindowThread()
    {
        QFETCH(bool, stopped);
        Fixture f;
        const QString place = f.dir.filePath(u"elsewhere"_s);
        writeTestFile(place + u"/keep.txt"_s, KeptContent);
        f.prompts.answerInput(f.root);
        f.prompts.answerInput(place);
        if (!stopped)
            f.prompts.answer(Answer::Yes);
        // Filled by the hold's callback, which runs while the relocation job is held, so they
        // record the window's state mid-job.
        bool busyWhileHeld = false;
        qsizetype messagesWhileHeld = -1;
        JobHold hold(f.form.get(), [&] {
            busyWhileHeld = f.form->isBusy();
            messagesWhileHeld = f.prompts.messages.size();
            // Esc is sent while the look is held, stopping it before the question.
            if (stopped)
                QTest::keyClick(f.form.get(), Qt::Key_Escape);
        });
        f.trigger(u"FolRelocate"_s);
        // The callback must really have run during the hold, or the two values above say nothing.
        QVERIFY(hold.ranWhileHeld());
        QVERIFY(busyWhileHeld);
        QCOMPARE(messagesWhileHeld, 2); // the two paths, not yet the question
        // Stopped, only the two inputs were asked; otherwise the preview question follows as
        // message three.
        QCOMPARE(f.prompts.messages.size(), stopped ? 2 : 3);
        QVERIFY(!f.prompts.hasUnusedReplies());
        // The stop leaves every real path as it was.
        QCOMPARE(f.record(u"keep.txt"_s)->filePath(), (stopped ? f.root : place) + u"/keep.txt"_s);
        QCOMPARE(f.status(), stopped ? u"已停止查看真实文件, 真实路径没有改变。"_s : u"已更改 6 个文件的真实路径"_s);
    }

    // Disk files looked up by content: those the catalogue holds name every place that holds them.
    void checkingDiskFiles()
    {
        Fixture f;
        const QString elsewhere = f.dir.filePath(u"elsewhere"_s);
        // Two disk files with keep.txt's content, and one with content the catalogue lacks.
        writeTestFile(elsewhere + u"/copy of keep.txt"_s, KeptContent);
        writeTestFile(elsewhere + u"/deep/twin.txt"_s, KeptContent);
        writeTestFile(elsewhere + u"/unknown.txt"_s, "nothing like it");
        // A second record copying keep.txt's digest, filed under sub as second.txt, so each
        // matching file names two catalogue places.
        FileDat second = *f.record(u"keep.txt"_s);
        second.name = u"second.txt"_s;
        // NoQueue keeps the copied record from being queued for digesting.
        NoQueue noQueue;
        f.form->catalogue().addRecord(f.sub, second, noQueue);

        f.prompts.answerChoice({elsewhere});
        VerifyWindow *window = f.run(u"MorCheckdisk"_s);
        QVERIFY(Fixture::finished(window));
        QCOMPARE(f.results(window), (QStringList{u"catalogued elsewhere/copy of keep.txt"_s,
                                                 u"catalogued elsewhere/deep/twin.txt"_s, u"new elsewhere/unknown.txt"_s}));
        const VerifyResultsModel *rows = Fixture::model(window);
        for (int row = 0; row < rows->rowCount(); ++row) {
            const ReportRow &result = rows->row(row);
            // Catalogued rows list every place holding that content, joined by "; ". New rows have
            // no place.
            QCOMPARE(result.place, result.outcome == VerifyOutcome::Catalogued ? u"tree\\keep.txt; tree\\sub\\second.txt"_s : QString());
        }
        QCOMPARE(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text(),
                 u"已在目录中: 2 个文件 (%1); 不在目录中: 1 个文件 (%2); 无法读取: 0 个文件。"_s.arg(
                     formatSize(2 * KeptContent.size()), formatSize(15)));
        QVERIFY(!window->findChild<QPushButton *>(u"AddNewBt"_s)); // a check applies nothing
    }

    // The check reads disk folders as adding does: what the disk keeps for itself is passed over
    // and counted in the summary, unless the option in the menu is off.
    void checkingDiskFilesPassesOverWhatDisksKeep_data()
    {
        QTest::addColumn<bool>("skipping");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QString>("passedOver"); // the summary's last line
        // Skipping, the .Trash-1000 folder and Thumbs.db are passed over and counted as 2; only
        // the copy is reported.
        QTest::newRow("passed over") << true << QStringList{u"catalogued elsewhere/copy of keep.txt"_s}
                                     << u"已跳过 2 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见主窗口的选项菜单)。"_s;
        // With the option off, both are read: the trash copy matches keep.txt and Thumbs.db is
        // new.
        QTest::newRow("turned off") << false
                                    << QStringList{u"catalogued elsewhere/.Trash-1000/files/keep.txt"_s,
                                                   u"catalogued elsewhere/copy of keep.txt"_s, u"new elsewhere/sub/Thumbs.db"_s}
                                    << u"无法读取: 0 个文件。"_s;
    }
    void checkingDiskFilesPassesOverWhatDisksKeep()
    {
        QFETCH(bool, skipping);
        QFETCH(QStringList, results);
        QFETCH(QString, passedOver);
        Fixture f;
        const QString elsewhere = f.dir.filePath(u"elsewhere"_s);
        writeTestFile(elsewhere + u"/copy of keep.txt"_s, KeptContent);
        writeTestFile(elsewhere + u"/.Trash-1000/files/keep.txt"_s, KeptContent);
        writeTestFile(elsewhere + u"/sub/Thumbs.db"_s, "thumbnails");
        // Triggering the menu action turns the option off. cleanup clears the setting afterwards.
        if (!skipping)
            f.trigger(u"MorSkipsystem"_s);

        f.prompts.answerChoice({elsewhere});
        VerifyWindow *window = f.run(u"MorCheckdisk"_s);
        QVERIFY(Fixture::finished(window));
        QCOMPARE(f.results(window), results);
        QVERIFY(Fixture::inWindow<QLabel>(window, u"SummaryLabel"_s)->text().endsWith(passedOver));
    }

    // A stop ends the reading within a file: the results so far stay, the digest queue goes on.
    void stoppingMidRun()
    {
        Fixture f;
        const ReadingGate gate(3); // the first look, then one file read
        VerifyWindow *window = f.run(u"MorVerify"_s);
        gate.install(window);
        QVERIFY(gate.holds());
        // While reading, the tree's disk is withheld from the digest queue.
        QCOMPARE(f.form->digestQueue().leftDisks(), DiskArbiter::Disks{*deviceOf(f.root)});
        QCOMPARE(Fixture::inWindow<QLabel>(window, u"StateLabel"_s)->text(), u"正在读取..."_s);
        // The labels update while the reading waits, naming a file under the tree.
        QTRY_VERIFY(Fixture::inWindow<QLabel>(window, u"CurrentFileLabel"_s)->text().startsWith(u"当前文件: "_s + f.root));
        // The six records with a real file to read, what is left and how fast it goes.
        QTRY_VERIFY(Fixture::inWindow<QLabel>(window, u"ProgressLabel"_s)->text().contains(u" / 6 个文件 ("_s));
        QVERIFY(Fixture::inWindow<QLabel>(window, u"ProgressLabel"_s)->text().contains(u"; 剩余 "_s));
        // The report cannot be saved while reading.
        QVERIFY(!Fixture::inWindow(window, u"SaveReportBt"_s)->isEnabled());

        QPushButton *stop = Fixture::inWindow(window, u"StopBt"_s);
        QVERIFY(stop->isEnabled());
        stop->click();
        QVERIFY(Fixture::finished(window));
        QCOMPARE(Fixture::inWindow<QLabel>(window, u"StateLabel"_s)->text(), u"已停止"_s);
        // Only the one file read before the stop is in the results.
        QCOMPARE(Fixture::model(window)->rowCount(), 1);
        QVERIFY(!stop->isEnabled());
        // The stop gives the disk back to the digest queue.
        QVERIFY(f.form->digestQueue().leftDisks().empty());
        QVERIFY(Fixture::inWindow(window, u"SaveReportBt"_s)->isEnabled());
    }

    // One reading of the disk at a time; the window still reading comes forward instead.
    void oneReadingAtATime()
    {
        Fixture f;
        // No report is admitted, so the first one waits and the reading stays in progress.
        const ReadingGate gate(0);
        VerifyWindow *window = f.run(u"MorVerify"_s);
        gate.install(window);
        QVERIFY(gate.holds());
        // A second reading is refused with a message, and the running window stays the newest.
        f.trigger(u"FolQuickcheck"_s);
        QCOMPARE(f.prompts.texts(), QStringList{u"另一次磁盘读取正在进行, 请等它完成或停止后再试。"_s});
        QCOMPARE(f.window(), window);
        gate.release();
        QVERIFY(Fixture::finished(window));
        // Once the first reading ends, the same command opens a new window.
        QVERIFY(f.run(u"FolQuickcheck"_s) != window);
    }

    // The report: the rows the table shows, as UTF-8 CSV with a byte-order mark.
    void savingTheReport()
    {
        Fixture f;
        VerifyWindow *window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        // Filtered to the corrupted row, since the report holds only the rows the table shows.
        Fixture::inWindow<QToolButton>(window, u"FilterCorrupted"_s)->click();
        const QString report = f.dir.filePath(u"report.csv"_s);
        f.prompts.answerFile({report, 0});
        Fixture::inWindow(window, u"SaveReportBt"_s)->click();
        const QString size = QString::number(CorruptContent.size());
        // The byte-order mark comes first, then a header and one row per shown result, with CRLF
        // line ends. Stored and found dates are equal because the corrupted file kept its time.
        QCOMPARE(contentOf(report),
                 "\xEF\xBB\xBF"
                     + (u"outcome,place,real file,new file,stored size,found size,stored date,found date,stored md5,"
                        u"found md5,reason\r\n"
                        u"corrupted,tree\\sub\\corrupt.txt,%1/sub/corrupt.txt,,%2,%2,2021-03-04T05:06:08,"
                        u"2021-03-04T05:06:08,%3,%4,\r\n"_s)
                           .arg(f.root, size, md5Of(CorruptContent), md5Of(flipped(CorruptContent)))
                           .toUtf8());

        // Never over the catalogue file.
        f.form->document().setFileName(report);
        // The report path is now the document's own file, so saving there is refused with an
        // error.
        f.prompts.answerFile({report, 0});
        Fixture::inWindow(window, u"SaveReportBt"_s)->click();
        QCOMPARE(f.prompts.messages.last(),
                 (ScriptedPrompts::Message{Kind::Error, u"无法保存: \"%1\" 就是当前的效验值文件。"_s.arg(report)}));
    }

    // Nor over the catalogue's backup, the catalogue as it was before its last save.
    void theReportNeverReplacesTheBackup()
    {
        Fixture f;
        VerifyWindow *window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        // cat.bak sits beside the document's cat.dat. Choosing it for the report is refused with
        // the same error.
        const QString backup = writeTestFile(f.dir.filePath(u"cat.bak"_s), "the catalogue before");
        f.form->document().setFileName(f.dir.filePath(u"cat.dat"_s));
        f.prompts.answerFile({backup, 0});
        Fixture::inWindow(window, u"SaveReportBt"_s)->click();
        QCOMPARE(f.prompts.messages.last(),
                 (ScriptedPrompts::Message{Kind::Error, u"无法保存: \"%1\" 就是当前的效验值文件。"_s.arg(backup)}));
        // The backup keeps its bytes.
        QCOMPARE(contentOf(backup), QByteArray("the catalogue before"));
    }

    // Closing the main window while a reading runs stops it and takes the results window along;
    // so does the main window going without a close.
    void closingTheMainWindowWhileReading_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("destroyed") << false;
    }
    void closingTheMainWindowWhileReading()
    {
        QFETCH(bool, closed);
        Fixture f;
        // The first report passes and the second waits, so the reading is held mid-run.
        const ReadingGate gate(1);
        VerifyWindow *window = f.run(u"MorVerify"_s);
        gate.install(window);
        QVERIFY(gate.holds());
        // Both pointers become null when their objects are deleted, which the checks below
        // require.
        const QPointer<VerifyWindow> watched(window);
        const QPointer<JobRunner> job(window->findChild<JobRunner *>());
        if (closed) {
            QVERIFY(f.form->close());
            // Closing the main window also empties its catalogue.
            QVERIFY(f.form->catalogue().rootFolders().empty());
        } else {
            // Destroying the form without a close must take the window and its runner along too.
            f.form.reset();
        }
        QVERIFY(!watched);
        QVERIFY(!job);
    }

    // Records removed while they are read are never touched by an apply, and nothing fails.
    void removingTheFolderWhileReading()
    {
        Fixture f;
        // With sub current, FolVerify reads sub, and the removal below removes sub while it is
        // read.
        f.selectFolder(f.sub);
        const ReadingGate gate(1);
        VerifyWindow *window = f.run(u"FolVerify"_s);
        gate.install(window);
        QVERIFY(gate.holds());
        f.prompts.answer(Answer::Yes);
        f.form->removeFolderBtClick();
        const QStringList afterRemoval = f.catalogueLines();
        // Only keep.txt and nodigest.txt remain in the tree.
        QCOMPARE(afterRemoval.size(), 2);
        f.form->document().setModified(false);
        gate.release();
        QVERIFY(Fixture::finished(window));
        f.prompts.messages.clear();

        // The records behind these results are gone, so their apply buttons stay disabled.
        for (const QString &name : {u"UpdateModifiedBt"_s, u"AcceptCorruptedBt"_s, u"MarkMissingBt"_s, u"MoveMovedBt"_s})
            QVERIFY2(!Fixture::inWindow(window, name)->isEnabled(), qPrintable(name));
        // The new file belongs to no folder any longer.
        f.prompts.answer(Answer::Yes);
        Fixture::inWindow(window, u"AddNewBt"_s)->click();
        // The new file's folder no longer exists, so applying it changes no record and says why.
        QCOMPARE(f.prompts.texts().constLast(), u"已更改 0 个记录。\n1 个记录在读取之后已被更改或移除, 没有动它们。"_s);
        QCOMPARE(f.catalogueLines(), afterRemoval);
        QVERIFY(!f.form->document().isModified());
        const VerifyResultsModel *rows = Fixture::model(window);
        for (int row = 0; row < rows->rowCount(); ++row) {
            // Rows that had a record show a placeholder place instead of the removed one.
            if (rows->row(row).stored)
                QCOMPARE(rows->row(row).place, u"(已不在目录中)"_s);
        }
    }

    // A catalogue loaded in place of the one read takes none of its results, also when it holds
    // the same files: its records are others.
    void loadingAnotherCatalogue_data()
    {
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("after reading") << false;
        QTest::newRow("while reading") << true;
    }
    void loadingAnotherCatalogue()
    {
        QFETCH(bool, whileReading);
        Fixture f;
        const QString saved = f.dir.filePath(u"same.dat"_s);
        // The same catalogue written to disk. Loading it gives records with the same content, but
        // as new objects.
        f.form->document().save(saved);
        const ReadingGate gate(1);
        VerifyWindow *window = f.run(u"MorVerify"_s);
        gate.install(window);
        // Either the load comes while the reading is held, or after it has ended.
        if (whileReading)
            QVERIFY(gate.holds());
        else
            gate.release();
        if (!whileReading)
            QVERIFY(Fixture::finished(window));
        f.prompts.messages.clear();
        f.form->loadCatalogue(saved);
        // Loading ends any reading. The window then tells that the catalogue was replaced.
        QVERIFY(Fixture::finished(window));
        QCOMPARE(f.catalogueLines(), fixtureLines());
        QCOMPARE(Fixture::inWindow<QLabel>(window, u"StateLabel"_s)->text(), u"目录已被替换"_s);
        // Results still being read when the catalogue was replaced are dropped.
        if (whileReading)
            QCOMPARE(Fixture::model(window)->rowCount(), 0);
        for (const QString &name : {u"UpdateModifiedBt"_s, u"StoreDigestsBt"_s, u"AcceptCorruptedBt"_s,
                                    u"MarkMissingBt"_s, u"MoveMovedBt"_s, u"AddNewBt"_s}) {
            QPushButton *apply = Fixture::inWindow(window, name);
            QVERIFY2(!apply->isEnabled(), qPrintable(name));
            apply->setEnabled(true); // as if it were reachable: the apply itself refuses
            apply->click();
        }
        // Each of the six forced applies is refused with the same message.
        QCOMPARE(f.prompts.texts(), QStringList(6, u"目录已被替换, 这些结果不能再应用。"_s));
        QCOMPARE(f.catalogueLines(), fixtureLines());
        QVERIFY(!f.form->document().isModified());
    }

    // While the main window is in a long operation, the catalogue takes no results.
    void applyingWaitsForTheMainWindow()
    {
        Fixture f;
        VerifyWindow *window = f.run(u"MorVerify"_s);
        QVERIFY(Fixture::finished(window));
        f.prompts.messages.clear();
        {
            // The scope keeps the main window in a long operation while the apply is clicked, and
            // ends it before the checks.
            LongOperation operation(*f.form);
            Fixture::inWindow(window, u"MarkMissingBt"_s)->click();
        }
        // The apply is refused with a message and the catalogue is left as the fixture made it.
        QCOMPARE(f.prompts.texts(), QStringList{u"主窗口正在进行其他操作, 请等它完成后再应用结果。"_s});
        QCOMPARE(f.catalogueLines(), fixtureLines());
    }
};

QTEST_MAIN(TestVerifyCommands)
#include "tst_verifycommands.moc"
