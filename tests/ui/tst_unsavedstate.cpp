// The catalogue's unsaved state follows what commands change: every command that changes what the
// catalogue file keeps leaves it unsaved, every command that only reads leaves it as it was, and
// the commands that count as a change whatever they did are named. Closing asks while digests
// that arrived since the last save are unsaved, and its save keeps them.

#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "formfixture.h"
#include "storage/cataloguedocument.h"
#include "storage/cataloguefile.h"
#include "testfiles.h"
#include "ui/filelistmodel.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Every test builds its own Fixture, so each command meets a freshly prepared and saved catalogue.
// The DigestGate lets a test hold digest work: prepare() opens it, and a test closes it by
// clearing gate.released.
struct Fixture : FormFixture
{
    // Holds the disk folders the commands read and the saved catalogue file cat.dat. Both go away
    // with the fixture.
    QTemporaryDir dir;
    DigestGate gate;

    // The gate is installed before any folder is added, so every digest the form starts passes
    // through it, including those of prepare().
    Fixture() { gate.install(form.get()); }

    QString path(const QString &name) const { return dir.filePath(name); }
    // Precondition: index is below the number of root folders. root(1) relies on prepare() having
    // added the two folders disk and other.
    Folder *root(int index = 0) const { return form->catalogue().rootFolders()[size_t(index)].get(); }

    // Two catalogued disk folders, digested and saved; the first one current.
    bool prepare()
    {
        // Only disk (a.txt, b.txt) and other (c.txt) are catalogued here. more/d.txt and the
        // folder empty are left on disk for the "add files" and "add a folder" commands.
        writeTestFile(path(u"disk/a.txt"_s), "a");
        writeTestFile(path(u"disk/b.txt"_s), "bb");
        writeTestFile(path(u"other/c.txt"_s), "ccc");
        writeTestFile(path(u"more/d.txt"_s), "dddd");
        QDir().mkpath(path(u"empty"_s));
        // The gate opens before the folders are added so the first digests are not held and the
        // queue can drain.
        gate.released = true;
        prompts.answerChoice({path(u"disk"_s), path(u"other"_s)});
        form->addFoldersBtClick();
        // qWaitFor gives up after its default timeout; prepare() then reports failure instead of
        // saving a catalogue still waiting for digests.
        if (!QTest::qWaitFor([&] { return form->digestQueue().isEmpty(); }))
            return false;
        // Saving is what makes the document unmodified. Each command's effect is measured against
        // this saved state.
        prompts.answerFile({path(u"cat.dat"_s), 0});
        form->saveMdBtClick();
        // With the first root current, folder commands act on disk and the file list shows its two
        // records, so selectFirstRow picks a real record.
        selectFolder(root());
        // True only when the save both cleared the modified flag and wrote the file.
        return !form->document().isModified() && QFile::exists(path(u"cat.dat"_s));
    }
    void selectFirstRow() { selectRows({0}); }
};

using Command = std::function<void(Fixture &)>;

// Maps a command's name to a script that queues the answers to its questions before calling the
// slot, since the slot asks while it runs. Answers queued for questions never asked would surface
// through the prompts. The names also decide the expected outcome in the data function, so
// renaming an entry can change what it is expected to do.
const std::map<QString, Command> &commands()
{
    static const std::map<QString, Command> all{
        // Commands that change the catalogue.
        {u"create a root folder"_s, [](Fixture &f) { f.prompts.answerInput(u"New"_s); f.form->folCreatenewrootClick(); }},
        {u"create a subfolder"_s, [](Fixture &f) { f.prompts.answerInput(u"Sub"_s); f.form->folAddnewsubClick(); }},
        {u"remove a folder"_s, [](Fixture &f) { f.prompts.answer(Prompts::Answer::Yes); f.form->removeFolderBtClick(); }},
        {u"sort the folders"_s, [](Fixture &f) { f.selectFolder(nullptr); f.form->folSortfoldersClick(); }},
        {u"comment a record"_s, [](Fixture &f) { f.selectFirstRow(); f.prompts.answerInput(u"note"_s); f.form->commentsBtClick(); }},
        {u"remove a record"_s, [](Fixture &f) { f.selectFirstRow(); f.prompts.answer(Prompts::Answer::Yes); f.form->removeFilesBtClick(); }},
        {u"remove a real path"_s, [](Fixture &f) { f.selectFirstRow(); f.prompts.answer(Prompts::Answer::Yes); f.form->filRemoverealpathClick(); }},
        {u"remove the folder's real paths"_s, [](Fixture &f) { f.prompts.answer(Prompts::Answer::Yes); f.form->folRemoverealpathClick(); }},
        {u"delete a file"_s, [](Fixture &f) { f.selectFirstRow(); f.prompts.answer(Prompts::Answer::Yes); f.form->filDeletefilesClick(); }},
        {u"add files"_s, [](Fixture &f) { f.prompts.answerChoice({f.path(u"more/d.txt"_s)}); f.form->addFilesBtClick(); }},
        {u"add a folder"_s, [](Fixture &f) { f.prompts.answerChoice({f.path(u"more"_s)}); f.form->addFoldersBtClick(); }},
        {u"add a folder that holds no file"_s, [](Fixture &f) { f.prompts.answerChoice({f.path(u"empty"_s)}); f.form->addFoldersBtClick(); }},
        {u"sort the list"_s, [](Fixture &f) { Q_EMIT f.list()->horizontalHeader()->sectionClicked(FileListModel::SizeColumn); }},
        {u"digest again"_s, [](Fixture &f) {
             // Every record of the current folder is selected so the recalculation covers them
             // all.
             f.form->filSelectallfilesClick();
             f.form->morRecalculatemd5Click();
             // The wait sits inside the command so the new digests have arrived before the test
             // reads the state.
             QTRY_VERIFY(f.form->digestQueue().isEmpty());
         }},
        // Commands that only read.
        {u"count the folder's files"_s, [](Fixture &f) { f.form->folCountfilesClick(); }},
        {u"count the selected files"_s, [](Fixture &f) { f.selectFirstRow(); f.form->filCountfilesClick(); }},
        {u"expand and collapse"_s, [](Fixture &f) { f.form->folExpandfoldersClick(); f.form->folContractfoldersClick(); }},
        {u"select all files"_s, [](Fixture &f) { f.form->filSelectallfilesClick(); }},
        {u"check existence"_s, [](Fixture &f) {
             // Deleting a.txt first makes the existence check find a missing file. The check must
             // still leave the catalogue as it was.
             QFile::remove(f.path(u"disk/a.txt"_s));
             f.form->filSelectallfilesClick();
             f.form->filCheckexistenceClick();
         }},
        {u"find a digest"_s, [](Fixture &f) { f.prompts.answerInput(u"0cc175b9c0f1b6a831c399e269772661"_s); f.form->morSearchmd5Click(); }},
        {u"sort the list by comment"_s, [](Fixture &f) { Q_EMIT f.list()->horizontalHeader()->sectionClicked(FileListModel::CommentColumn); }},
        {u"export a checksum list"_s, [](Fixture &f) {
             // Clears the folder selection before the export. The No answers the export's first
             // question, and the file answer names the list it writes.
             f.selectFolder(nullptr);
             f.prompts.answer(Prompts::Answer::No);
             f.prompts.answerFile({f.path(u"list.md5"_s), 0});
             f.form->morExportlistClick();
             // The list must exist, or a command that did nothing would also pass as read-only.
             QVERIFY(QFile::exists(f.path(u"list.md5"_s)));
         }},
        // Removing the last folder leaves the state as it was.
        {u"remove the last folder"_s, [](Fixture &f) {
             // The second root is removed behind the window's back and the flag cleared, so the
             // state starts saved with a single folder left. Removing that folder through the
             // button must then leave it saved.
             f.form->catalogue().removeFolder(f.root(1));
             f.form->document().setModified(false);
             f.selectFolder(f.root());
             f.prompts.answer(Prompts::Answer::Yes);
             f.form->removeFolderBtClick();
             QVERIFY(!f.form->catalogue().hasFolders());
         }},
    };
    // Built once, so both the data function and each test row look up the same entries.
    return all;
}

} // namespace

class TestUnsavedState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per command, in the map's alphabetical order.
    void commandsLeaveTheCatalogueUnsavedOrAsItWas_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("unsaved");
        for (const auto &[name, command] : commands()) {
            // A name starting with count, expand, select, check, find or export, or equal to one
            // of the two exact names, is read-only and expects the state unchanged. Every other
            // name expects unsaved. For example, "sort the list" is not the exact name "sort the
            // list by comment", so it expects unsaved.
            const bool reads = name.startsWith(u"count") || name.startsWith(u"expand") || name.startsWith(u"select")
                               || name.startsWith(u"check") || name.startsWith(u"find") || name.startsWith(u"export")
                               || name == u"sort the list by comment" || name == u"remove the last folder";
            // The row is named after the command, so a failure names it.
            QTest::newRow(qPrintable(name)) << name << !reads;
        }
    }
    void commandsLeaveTheCatalogueUnsavedOrAsItWas()
    {
        QFETCH(QString, command);
        QFETCH(bool, unsaved);
        Fixture f;
        QVERIFY(f.prepare());
        // at() throws for a name missing from the table, so a data row without a script cannot
        // pass silently.
        commands().at(command)(f);
        // On failure the message lists every prompt text, which shows an unexpected question or
        // error.
        QVERIFY2(f.form->document().isModified() == unsaved, qPrintable(f.prompts.texts().join(u" | "_s)));
        // The save button's enabled state must follow the unsaved state in both directions.
        QCOMPARE(f.button(u"SaveMdBt"_s)->isEnabled(), unsaved);
    }

    // Stopping every digest leaves the state as it was: the records wait again, as pending.
    void stoppingTheDigestsLeavesTheState()
    {
        // prepare() leaves the gate open. Closing it below holds the next digest inside the gate.
        Fixture f;
        QVERIFY(f.prepare());
        f.gate.released = false;
        // Cleared before the record is added, and again after it, so only the stop itself is
        // measured.
        f.form->document().setModified(false);
        writeTestFile(f.path(u"more/e.txt"_s), "e");
        // A pending record for the new file more/e.txt. It is filed under the catalogue folder
        // disk, while realPath plus name point at the file just written.
        FileDat record;
        record.name = u"e.txt"_s;
        record.realPath = f.path(u"more/"_s);
        record.size = 1;
        record.state = StatePending;
        // Adding a record counts as a change, hence the second clear right after.
        f.form->addRecordAtPath(u"disk\\"_s, record);
        f.form->document().setModified(false);
        // The queue is started by hand, and the wait below makes sure its digest has reached the
        // gate before the stop.
        f.form->digestQueue().start();
        QTRY_VERIFY(f.gate.entered > 0);
        // The stop must put the held record back to waiting without marking the catalogue unsaved.
        f.form->morStopmd5calculationClick();
        QTRY_VERIFY(!f.form->digestQueue().isWorking());
        QVERIFY(!f.form->document().isModified());
    }

    // Digests that arrived are unsaved work: closing asks, and saving keeps them; the digest still
    // running is stopped and its record saved as waiting.
    void closingWhileDigestingAsksAndKeepsTheDigests()
    {
        // After prepare(), the catalogue holds three records: a.txt and b.txt under disk, c.txt
        // under other.
        Fixture f;
        QVERIFY(f.prepare());
        // A catalogue saved with every record waiting for its digest.
        f.form->catalogue().forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                f.form->catalogue().setRecordDigest(record.get(), QString(), StatePending);
        });
        f.prompts.answerFile({f.path(u"cat.dat"_s), 0});
        f.form->saveMdBtClick();
        QVERIFY(!f.form->document().isModified());
        // The gate closes and admits exactly one more digest than it has seen. For example, if
        // entered is 3, admitted becomes 4: the restart's first digest, call 4, passes and call 5
        // waits.
        f.gate.released = false;
        f.gate.admitted = f.gate.entered.load() + 1; // one digest of the restart goes through
        f.form->morRestartallmd5Click();
        // A later digest is now waiting in the gate, so exactly one new digest can have arrived.
        QTRY_VERIFY(f.gate.entered > f.gate.admitted); // the second one waits
        // Waits until that admitted digest is stored in a record, making the catalogue unsaved.
        QTRY_VERIFY(f.form->catalogue().findFirstRecord([](const FileDat &record) { return !record.md5.isEmpty(); }));
        // Yes answers the question about saving on close, and the file answer names where the save
        // goes.
        f.prompts.answer(Prompts::Answer::Yes);
        f.prompts.answerFile({f.path(u"cat.dat"_s), 0});
        QVERIFY(f.form->close());
        // The save question is the second-to-last message, with the file prompt that answers it
        // coming last.
        QCOMPARE(f.prompts.messages.at(f.prompts.messages.size() - 2).text, u"效验值尚未保存，现在是否保存？"_s);

        Catalogue saved;
        CatalogueTotals totals;
        // Reads the file back into a separate catalogue, so the check sees what the close wrote,
        // not the window's memory.
        readCatalogueFile(f.path(u"cat.dat"_s), saved, totals);
        int digested = 0, waiting = 0;
        saved.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                ++(record->md5.isEmpty() ? waiting : digested);
        });
        // One digest arrived and was kept. The held one and the one never started are saved
        // waiting, which gives 1 and 2 out of the three records.
        QCOMPARE(digested, 1);
        QCOMPARE(waiting, 2);
        // The close also shut the digest queue down, releasing the gated digest through its stop
        // flag.
        QVERIFY(f.form->digestQueue().isShutDown());
    }
};

QTEST_MAIN(TestUnsavedState)
#include "tst_unsavedstate.moc"
