/*
 * Drives the main window's catalogue commands (save, load and export) through FormFixture and
 * checks the outcome on disk, in the status line, on the buttons and in the recorded prompts. Each
 * test queues its dialog and question answers on `prompts` before it starts a command, because the
 * command consumes them in the order it asks. Fixture adds a temporary folder and helpers that add
 * records, save through the scripted dialog and write catalogue files as another program would.
 * Work that must happen in the middle of a long save, load or export is posted before the command
 * starts, because the command only yields to the event loop while it is busy. Free helpers read
 * and write whole files, flatten a catalogue into comparable lines, lock a folder against writes,
 * run the command-line tool and switch the working folder.
 */
#include "catalogue/support.h"
#include "controls/progresscyl.h"
#include "digest/md5thread.h"
#include "formfixture.h"
#include "ui/foldertreemodel.h"
#include "storage/cataloguedocument.h"
#include "storage/cataloguesave.h"
#include "storage/cataloguefile.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLockFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTableView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; tests that need the file to exist check that separately.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Aborts the whole run on an open failure or a short write, since every later check would rest on
// content that is not there.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
}

// Folders and records of a catalogue as lines, to compare two catalogues as a whole.
QStringList describe(Catalogue &catalogue)
{
    // Each folder gives one line with its path, followed by one indented line per record with six
    // fields joined by '|'. Two catalogues compare equal only if their folders and records come in
    // the same order with the same values.
    QStringList lines;
    catalogue.forEachFolder([&](Folder *folder) {
        lines << Catalogue::folderPath(folder);
        for (const auto &record : folder->records())
            lines << u"  %1|%2|%3|%4|%5|%6"_s.arg(record->name).arg(record->size).arg(dateToText(record->fileDate),
                                                                               record->realPath, record->md5.toString(),
                                                                               record->comment);
    });
    return lines;
}

// Makes a folder refuse new entries, even to root, for as long as it lives.
class Unwritable
{
public:
    // As root, permission bits would not stop writes, so the folder is made immutable with chattr
    // instead; otherwise only the owner's write bit is dropped. held() reports whether that step
    // worked, and callers skip the test when it did not.
    explicit Unwritable(const QString &folder) : m_folder(folder)
    {
        m_root = geteuid() == 0;
        m_held = m_root ? QProcess::execute(u"chattr"_s, {u"+i"_s, folder}) == 0
                        : QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~Unwritable()
    {
        // Undoes whichever step the constructor chose. Without root, it sets the owner's read,
        // write and execute bits whatever they were before, so the temporary folder can be removed
        // afterwards.
        if (m_root)
            QProcess::execute(u"chattr"_s, {u"-i"_s, m_folder});
        else
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool held() const { return m_held; }

private:
    QString m_folder;
    bool m_root = false;
    bool m_held = false;
};

// Runs sumvane-cli in a folder: its exit status and what it said on standard error.
std::pair<int, QByteArray> runCli(const QStringList &arguments, const QString &folder)
{
    // SUMVANE_CLI_PATH is supplied at build time. The tool gets up to 120 seconds; a timeout or a
    // crash returns -1 with no output, so any test expecting status 0 or 2 then fails.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QString::fromUtf8(SUMVANE_CLI_PATH), arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}};
    return {process.exitCode(), process.readAllStandardError()};
}

// The working folder for as long as it lives.
class WorkingFolder
{
public:
    // Changes the current directory of the whole process, so relative names such as "x.dat"
    // resolve inside the given folder until this object is destroyed.
    explicit WorkingFolder(const QString &folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// Adds a temporary folder to FormFixture. Every path the tests build goes through path(), so all
// files land in that folder and vanish with it.
struct Fixture : FormFixture
{
    QTemporaryDir dir;

    // Members of the base class are destroyed after this class's members. Without the reset, `dir`
    // would be removed while the form, which belongs to FormFixture, still had the catalogue file
    // open.
    ~Fixture() { form.reset(); } // lets go of the catalogue it holds before its folder goes

    QString path(const QString &name) const { return dir.filePath(name); }
    // Every record gets size 1000, the date 15 Mar 2005 14:07:30 and the real path /media/disk/.
    // It is marked done when a digest is given and pending otherwise. Folder paths use backslashes
    // with a trailing one, as in "A\\B\\". The returned pointer is the last record of the folder
    // that addRecordAtPath returns, and callers write to it directly, for example to set a
    // comment.
    FileDat *add(const QString &folderPath, const QString &name, const QString &md5 = QString())
    {
        FileDat record;
        record.name = name;
        record.size = 1000;
        record.fileDate = toDayCount(QDateTime(QDate(2005, 3, 15), QTime(14, 7, 30)));
        record.realPath = u"/media/disk/"_s;
        record.md5 = md5;
        record.state = md5.isEmpty() ? StatePending : StateDone;
        return form->addRecordAtPath(folderPath, record)->records().back().get();
    }
    // Filter 0 is the catalogue filter and 1 is the all-files filter; the choice decides whether
    // ".dat" is added to a name that has no extension.
    void save(const QString &name, int filter = 0)
    {
        prompts.answerFile({name, filter});
        form->saveMdBtClick();
    }
    // A catalogue file of one folder saved by another program, as sumvane-cli would.
    void writeCatalogue(const QString &name, const QString &folderName)
    {
        // The file is written by saveCatalogueFile directly, without the window, so the window is
        // not told that the file on disk changed.
        Catalogue other;
        other.addFolder(nullptr, folderName);
        CatalogueTotals totals;
        saveCatalogueFile(other, path(name), totals);
    }
    // Runs work from the event loop once a long operation of the window reports progress.
    void duringProgress(std::function<void()> work)
    {
        // Reposts itself on each pass of the event loop until the window is busy and its progress
        // bar has a tag above zero, then runs `work` once. Because the timer is tied to the form,
        // the polling ends when the form is destroyed, even if no long operation ever started.
        QTimer::singleShot(0, form.get(), [this, work] {
            if (form->isBusy() && child<ProgressCyl>(u"ProgressBar"_s)->tag() > 0)
                work();
            else
                duringProgress(work);
        });
    }
};

} // namespace

class TestStorageCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty file answer cancels the dialog. The window gets no file name, stays unsaved with
    // its save button enabled, and writes nothing, not even a hidden lock or temporary file.
    void cancellingTheSaveDialogChangesNothing()
    {
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        f.form->document().setModified(true);
        f.prompts.answerFile({});
        f.form->saveMdBtClick();
        QCOMPARE(f.form->fileName(), QString());
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QCOMPARE(f.prompts.fileRequests.first().filter, u"MD5 效验值文件(*.dat);;所有文件(*)"_s);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Example from the last row: the name "y." with filter 0 becomes "y.dat", not "y..dat".
    void extensionRule_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("catalogue filter adds .dat") << u"x"_s << 0 << u"x.dat"_s;
        QTest::newRow("an extension is kept") << u"x.txt"_s << 0 << u"x.txt"_s;
        QTest::newRow("all files keeps the name") << u"x"_s << 1 << u"x"_s;
        QTest::newRow("a name ending in a dot gets no second dot") << u"y."_s << 0 << u"y.dat"_s;
    }
    void extensionRule()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        f.save(f.path(chosen), filter);
        QCOMPARE(f.form->fileName(), f.path(written));
        QVERIFY(QFile::exists(f.path(written)));
        // The first two bytes must be the ones the catalogue writer always puts first, whatever
        // extension the name ended up with.
        QCOMPARE(readAll(f.path(written)).left(2), QByteArray("\x78\xDA"));
    }

    // A backup that already exists is replaced: "older" gives way to the previous content of
    // x.dat.
    void saveKeepsThePreviousFileAsBackup()
    {
        Fixture f;
        writeAll(f.path(u"x.dat"_s), "previous");
        writeAll(f.path(u"x.bak"_s), "older");
        f.add(u"A\\B\\"_s, u"photo.jpg"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        f.add(u"A\\B\\"_s, u"pending.jpg"_s);
        f.form->document().setModified(true);
        f.save(f.path(u"x.dat"_s));

        QCOMPARE(readAll(f.path(u"x.bak"_s)), QByteArray("previous"));
        // Two records of 1000 bytes make 2000 bytes, and 2000 / 1024 = 1.953, shown as 1.95KB in 2
        // files. The pending record counts the same as the record that has a digest.
        QCOMPARE(f.status(), u"效验值已保存1.95KB 在 2 文件"_s);
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());
        QVERIFY(f.button(u"LoadMdRegBt"_s)->isEnabled());
        QVERIFY(!f.form->isBusy());
        // No temporary file left; the window holds the catalogue it saved.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u".x.dat.sumvane.lock"_s, u"x.bak"_s, u"x.dat"_s}));

        // Reading the file back must give exactly the folders and records the window shows, both
        // the record with a digest and the pending one.
        Catalogue reread;
        CatalogueTotals totals;
        readCatalogueFile(f.path(u"x.dat"_s), reread, totals);
        QCOMPARE(describe(reread), describe(f.form->catalogue()));
    }

    // A save with no folders removes the catalogue file rather than writing an empty one. The
    // previous content still moves to the backup, and the window keeps the name and counts as
    // saved.
    void savingNoFoldersOnlyKeepsTheBackup()
    {
        Fixture f;
        writeAll(f.path(u"x.dat"_s), "previous");
        f.form->document().setModified(true);
        f.save(f.path(u"x.dat"_s));
        QVERIFY(!QFile::exists(f.path(u"x.dat"_s)));
        QCOMPARE(readAll(f.path(u"x.bak"_s)), QByteArray("previous"));
        QCOMPARE(f.form->fileName(), f.path(u"x.dat"_s));
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());
    }

    void aFailedSaveKeepsThePreviousCatalogue()
    {
        Fixture f;
        const QString folder = f.path(u"locked"_s);
        QDir().mkdir(folder);
        const QString target = folder + u"/x.dat"_s;
        writeAll(target, "previous");
        f.add(u"A\\"_s, u"x"_s);
        f.form->document().setModified(true);
        {
            Unwritable locked(folder);
            if (!locked.held())
                QSKIP("cannot make a folder unwritable here");
            f.save(target);
        }
        // Two prompts are recorded: the save dialog, then the error that names the locked folder.
        QCOMPARE(f.prompts.messages.size(), 2);
        QCOMPARE(f.prompts.messages.last().kind, Kind::Error);
        QVERIFY(f.prompts.messages.last().text.contains(folder));
        QCOMPARE(readAll(target), QByteArray("previous"));
        // Only the original file remains, so the failed save left no temporary file behind in the
        // folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"x.dat"_s});
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled()); // still unsaved
        QVERIFY(f.button(u"LoadMdRegBt"_s)->isEnabled());
        QVERIFY(!f.form->isBusy());
        QVERIFY(f.status() != u"保存效验值，请等待"_s);
    }

    // One fixture saves and a second, separate fixture loads the file, so the load starts from an
    // empty window rather than from a catalogue already in memory.
    void loadReadsTheCatalogue()
    {
        Fixture f;
        f.add(u"A\\B\\"_s, u"photo.jpg"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        f.add(u"C\\"_s, u"pending.jpg"_s);
        f.save(f.path(u"x.dat"_s));
        const QStringList saved = describe(f.form->catalogue());

        Fixture g;
        g.prompts.answerFile({f.path(u"x.dat"_s), 0});
        g.form->loadMdRegBtClick();
        QCOMPARE(describe(g.form->catalogue()), saved);
        // The status uses the same totals as the save status: 2000 bytes of records give 1.95KB in
        // 2 files.
        QCOMPARE(g.status(), u"效验值准备, 1.95KB in 2 files."_s);
        QCOMPARE(g.form->fileName(), f.path(u"x.dat"_s));
        QVERIFY(!g.button(u"SaveMdBt"_s)->isEnabled());
        QVERIFY(g.button(u"SearchAllDupBt"_s)->isEnabled());
        QVERIFY(g.form->digestQueue().entries().empty()); // pending records wait for a digest command
        const FileDialogRequest &request = g.prompts.fileRequests.first();
        QCOMPARE(request.filter, u"MD5 效验值文件 (*.dat);;全部文件 (*)"_s);
        QCOMPARE(request.defaultSuffix, u"dat"_s);

        // The next dialog starts from the loaded file.
        g.prompts.answerFile({});
        g.form->saveMdBtClick();
        QCOMPARE(g.prompts.fileRequests.last().fileName, f.path(u"x.dat"_s));
        QCOMPARE(g.prompts.fileRequests.last().directory, f.dir.path());
    }

    // Yes opens the save dialog, which is cancelled, so the load stops there. No skips the save
    // and opens the file dialog, which is also cancelled. Cancel stops after the question.
    void loadAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("opens");
        // A save that does not happen keeps the catalogue: nothing is loaded over it.
        QTest::newRow("Yes, save dialog cancelled") << int(Prompts::Answer::Yes) << true << false;
        QTest::newRow("No") << int(Prompts::Answer::No) << false << true;
        QTest::newRow("Cancel") << int(Prompts::Answer::Cancel) << false << false;
    }
    void loadAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, saves);
        QFETCH(bool, opens);
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        f.form->document().setModified(true);
        // Answers are queued in the order the command asks for them: first the question, then the
        // save dialog, then the open dialog.
        f.prompts.answer(Prompts::Answer(answer));
        if (saves)
            f.prompts.answerFile({});
        if (opens)
            f.prompts.answerFile({});
        f.form->loadMdRegBtClick();
        QList<Kind> kinds{Kind::ConfirmOrCancel};
        if (saves)
            kinds << Kind::SaveFile;
        if (opens)
            kinds << Kind::OpenFile;
        QList<Kind> asked;
        for (const auto &message : f.prompts.messages)
            asked << message.kind;
        QCOMPARE(asked, kinds);
        QCOMPARE(f.prompts.messages.first().text, u"效验值尚未保存，是否保存?"_s);
        QVERIFY(f.form->catalogue().hasFolders()); // every dialog was cancelled
    }

    // Loading a name that does not exist empties the catalogue without a message, clears the
    // current folder and leaves the record list with no rows.
    void loadingANameThatDoesNotExistEmptiesTheCatalogue()
    {
        Fixture f;
        f.form->loadCatalogue(f.path(u"x.dat"_s));
        f.selectFolder(f.form->catalogue().addFolder(nullptr, u"A"_s));
        f.add(u"A\\"_s, u"x"_s);
        f.form->loadCatalogue(f.path(u"missing.dat"_s));
        QVERIFY(!f.form->catalogue().hasFolders());
        QCOMPARE(f.form->currentFolder(), nullptr);
        QCOMPARE(f.list()->model()->rowCount(), 0);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void loadingStopsTheDigestsFirst()
    {
        Fixture f;
        QTemporaryDir files;
        for (const QString &name : {u"a"_s, u"b"_s})
            writeAll(files.filePath(name), name.toLatin1());
        // The gate keeps the digest thread inside its first file until the stop flag is raised.
        // The queue therefore stays busy until something stops it, and the test cannot finish by
        // itself.
        f.form->digestQueue().findChild<Md5Thread *>()->setGate([](const std::atomic<bool> &stop) {
            while (!stop)
                QThread::msleep(1);
        });
        for (const QString &name : {u"a"_s, u"b"_s}) {
            FileDat record;
            record.name = name;
            record.realPath = files.path() + u'/';
            record.state = StatePending;
            f.form->addRecordAtPath(u"A\\"_s, record);
        }
        f.form->digestQueue().start();
        // Waits until the worker has really started, so that the load below finds a running queue.
        QTRY_VERIFY(f.form->digestQueue().isWorking());
        // The load must return with the queue stopped and emptied; pending records of the old
        // catalogue are not left queued against the new one.
        f.form->loadCatalogue(f.path(u"missing.dat"_s));
        QVERIFY(!f.form->digestQueue().isWorking());
        QVERIFY(f.form->digestQueue().entries().empty());
        QVERIFY(!f.form->catalogue().hasFolders());
    }

    void aDamagedFileLeavesNoHalfCatalogue()
    {
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        f.save(f.path(u"good.dat"_s));
        QByteArray bytes = readAll(f.path(u"good.dat"_s));
        // XOR with a non-zero value always changes the byte, so the middle of an otherwise valid
        // file is damaged for sure.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        writeAll(f.path(u"bad.dat"_s), bytes);
        writeAll(f.path(u"text.dat"_s), "not a catalogue");

        // Plain text fails with an error that names the file. The catalogue is left empty, with no
        // file name, nothing to save, and the load button usable again.
        f.form->loadCatalogue(f.path(u"text.dat"_s));
        QCOMPARE(f.prompts.messages.last(),
                 (ScriptedPrompts::Message{Kind::Error, u"data error\n\""_s + f.path(u"text.dat"_s)
                                                            + u"\" 不是完整的效验值文件 (已损坏、被截断或不是压缩的效验值)."_s}));
        QVERIFY(!f.form->catalogue().hasFolders());
        QCOMPARE(f.form->fileName(), QString());
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());
        QVERIFY(f.button(u"LoadMdRegBt"_s)->isEnabled());
        QVERIFY(!f.form->isBusy());

        f.form->loadCatalogue(f.path(u"bad.dat"_s));
        QCOMPARE(f.prompts.messages.last().kind, Kind::Error);
        QVERIFY(!f.form->catalogue().hasFolders());
    }

    // The error keeps the reader's own words and adds the file and a plain cause beneath them.
    void loadErrorsNameTheFileAndTheCause_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("firstLineStart");
        QTest::addColumn<QString>("cause");

        // qCompress puts the length before a plain zlib stream.
        QTest::newRow("not XML inside") << qCompress(QByteArray("<Tree><Folder")).mid(4) << u"XML error at line"_s
                                        << u"中的效验值文档无法读取 (已损坏或不是效验值文档)."_s;
        QTest::newRow("empty file") << QByteArray() << u"XML error at line"_s << u"是一个空文件."_s;
    }

    // The message must be exactly two lines: the reader's own line, then the quoted path, a space
    // and the cause from the data row.
    void loadErrorsNameTheFileAndTheCause()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, firstLineStart);
        QFETCH(QString, cause);
        Fixture f;
        writeAll(f.path(u"x.dat"_s), content);
        f.form->loadCatalogue(f.path(u"x.dat"_s));
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages.first().kind, Kind::Error);
        const QStringList lines = f.prompts.messages.first().text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(firstLineStart), qPrintable(lines[0]));
        QCOMPARE(lines[1], u'"' + f.path(u"x.dat"_s) + u"\" "_s + cause);
    }

    // A folder whose name ends in .dat gives one error naming it and nothing else: no reader error
    // and no second prompt.
    void loadingAFolderSaysSo()
    {
        Fixture f;
        QDir(f.dir.path()).mkdir(u"folder.dat"_s);
        f.form->loadCatalogue(f.path(u"folder.dat"_s));
        QCOMPARE(f.prompts.messages,
                 (QList<ScriptedPrompts::Message>{
                     {Kind::Error, u'"' + f.path(u"folder.dat"_s) + u"\" 是一个文件夹, 不是效验值文件."_s}}));
        QVERIFY(!f.form->catalogue().hasFolders());
        QVERIFY(!f.form->isBusy());
    }

    // With no folders, the export gives only the error, before any file dialog is requested.
    void exportNeedsFolders()
    {
        Fixture f;
        f.form->exportBtClick();
        QCOMPARE(f.prompts.messages, (QList<ScriptedPrompts::Message>{{Kind::Error, u"无文件进行"_s}}));
    }

    // The comment "a;b" holds the separator and so must come out quoted. The folder "Empty" adds
    // no row, so the status counts 2 records.
    void exportWritesTheCatalogue()
    {
        Fixture f;
        f.add(u"A\\"_s, u"photo.jpg"_s, u"900150983cd24fb0d6963f7d28e17f72"_s)->comment = u"a;b"_s;
        f.add(u"A\\B\\"_s, u"文件.txt"_s)->comment = u"😀"_s;
        f.form->catalogue().addFolder(nullptr, u"Empty"_s);
        // The old content is longer than nothing. The exact comparison below shows it is fully
        // replaced, not written over in part.
        writeAll(f.path(u"out.csv"_s), "old content that is longer than nothing");
        f.prompts.answerFile({f.path(u"out.csv"_s), 0});
        f.form->exportBtClick();

        const FileDialogRequest &request = f.prompts.fileRequests.first();
        QCOMPARE(request.filter, u"CSV 文件 (*.csv);;全部文件 (*)"_s);
        QCOMPARE(request.directory, QString()); // no catalogue file yet: the dialog's own choice
        QCOMPARE(request.defaultSuffix, u"csv"_s);
        QCOMPARE(request.fileName, u"Sumvane"_s);
        QCOMPARE(f.status(), u"MD5 效验值已导出, 2 记录"_s);
        QVERIFY(!f.form->isBusy());

        // Each row holds the digest, folder path, name, size, date, comment and real path, each
        // followed by ';', and ends in CRLF. The pending record starts with an empty digest field.
        const QString expected =
            u"MD5 代码;路径;文件名;大小;文件日期/时间;备注;真实文件路径;\r\n"
            u"900150983cd24fb0d6963f7d28e17f72;A\\;photo.jpg;1000;15 Mar 2005 14:07:30;\"a;b\";/media/disk/;\r\n"
            u";A\\B\\;文件.txt;1000;15 Mar 2005 14:07:30;😀;/media/disk/;\r\n"_s;
        const QByteArray bytes = readAll(f.path(u"out.csv"_s));
        QStringDecoder gb18030("GB18030");
        QCOMPARE(QString(gb18030.decode(bytes)), expected);
        QVERIFY(bytes.contains(QByteArray("\xCE\xC4\xBC\xFE.txt"))); // 文件 in GBK
        QVERIFY(bytes.contains(QByteArray("\x94\x39\xFC\x36")));    // 😀 in GB18030
    }

    // A catalogue file that another program changed since it was loaded or saved is not
    // replaced without asking, whatever name it was opened by; Enter keeps the other's file.
    void saveAsksBeforeReplacingAChangedFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loadedByRelativeName");
        QTest::newRow("keep the other") << int(Prompts::Answer::No) << false;
        QTest::newRow("replace") << int(Prompts::Answer::Yes) << false;
        QTest::newRow("opened by a relative name, keep") << int(Prompts::Answer::No) << true;
        QTest::newRow("opened by a relative name, replace") << int(Prompts::Answer::Yes) << true;
    }
    // The dialog answer is always the full path, even when the file was loaded by a relative name,
    // so both ways of naming must be recognised as the same held file.
    void saveAsksBeforeReplacingAChangedFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, loadedByRelativeName);
        Fixture f;
        const WorkingFolder workingFolder(f.dir.path());
        if (loadedByRelativeName) { // sumvane x.dat
            f.writeCatalogue(u"x.dat"_s, u"Mine"_s);
            f.form->loadCatalogue(u"x.dat"_s);
            QVERIFY(f.form->catalogue().hasFolders());
        } else {
            f.add(u"A\\"_s, u"x"_s);
            f.save(f.path(u"x.dat"_s));
        }
        f.writeCatalogue(u"x.dat"_s, u"Other"_s); // another program saves there
        const QByteArray theirs = readAll(f.path(u"x.dat"_s));
        f.form->document().setModified(true);
        f.prompts.answerFile({f.path(u"x.dat"_s), 0}); // the dialog gives the whole path
        f.prompts.answer(Prompts::Answer(answer));
        f.form->saveMdBtClick();
        // The third field is the default answer, No, which is what Enter gives.
        QCOMPARE(f.prompts.messages.last(),
                 (ScriptedPrompts::Message{Kind::Confirm, u"效验值文件在加载或保存后已被其他程序修改, 是否仍然替换它?"_s,
                                           Prompts::Answer::No}));
        // Replacing writes the window's catalogue over the other program's and clears the unsaved
        // state; keeping leaves their bytes and the window still unsaved.
        const bool replaced = answer == int(Prompts::Answer::Yes);
        QCOMPARE(readAll(f.path(u"x.dat"_s)) == theirs, !replaced);
        QCOMPARE(f.form->document().isModified(), !replaced);
    }

    // From loading or saving a catalogue until it opens another or closes, the window holds the
    // catalogue file as sumvane-cli does: a command that would change it is refused meanwhile.
    void theWindowHoldsItsCatalogueFile_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("loaded") << true;
        QTest::newRow("saved") << false;
    }
    // The working folder is switched only inside the loaded branch, just for the relative load, so
    // the rest of the test uses full paths.
    void theWindowHoldsItsCatalogueFile()
    {
        QFETCH(bool, loaded);
        Fixture f;
        QVERIFY(QDir().mkpath(f.path(u"disk"_s)));
        writeAll(f.path(u"disk/a"_s), "abc");
        if (loaded) {
            f.writeCatalogue(u"x.dat"_s, u"Mine"_s);
            const WorkingFolder workingFolder(f.dir.path());
            f.form->loadCatalogue(u"x.dat"_s);
        } else {
            f.add(u"A\\"_s, u"x"_s);
            f.save(f.path(u"x.dat"_s));
        }
        const QByteArray ours = readAll(f.path(u"x.dat"_s));
        // The tool runs in the temporary folder with "add x.dat disk". While the window holds the
        // file, it must exit with status 2, say why on standard error and leave the file as it
        // was.
        const auto [refusedStatus, refusedMessage] = runCli({u"add"_s, u"x.dat"_s, u"disk"_s}, f.dir.path());
        QCOMPARE(refusedStatus, 2);
        QVERIFY2(refusedMessage.contains("is in use by another program"), refusedMessage.constData());
        QCOMPARE(readAll(f.path(u"x.dat"_s)), ours);

        // Another catalogue lets go of this one.
        f.writeCatalogue(u"y.dat"_s, u"Other"_s);
        // Loading another catalogue moves the hold: x.dat becomes free, so the tool succeeds on
        // it, while y.dat becomes held and the tool is refused there.
        f.form->loadCatalogue(f.path(u"y.dat"_s));
        QCOMPARE(runCli({u"add"_s, u"x.dat"_s, u"disk"_s}, f.dir.path()).first, 0);
        QCOMPARE(runCli({u"add"_s, u"y.dat"_s, u"disk"_s}, f.dir.path()).first, 2);
        QVERIFY(f.form->close()); // and so does closing
        QCOMPARE(runCli({u"add"_s, u"y.dat"_s, u"disk"_s}, f.dir.path()).first, 0);
    }

    // A catalogue that a running command holds is opened and shown, the user is told, and
    // nothing is saved over it until the command lets go of it; the changes are kept meanwhile.
    void aCatalogueInUseIsShownButNotSavedOver()
    {
        Fixture f;
        f.writeCatalogue(u"x.dat"_s, u"Mine"_s);
        const QByteArray before = readAll(f.path(u"x.dat"_s));
        // A lock taken here on the name catalogueLockName gives for x.dat makes the file held by
        // something other than the window. tryLock(0) returns at once instead of waiting.
        auto command = std::make_unique<QLockFile>(f.path(catalogueLockName(u"x.dat"_s)));
        QVERIFY(command->tryLock(0));
        // The load still succeeds and shows the catalogue. The only prompt is an information
        // message that names the file.
        f.form->loadCatalogue(f.path(u"x.dat"_s));
        QVERIFY(f.form->catalogue().hasFolders());
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages.last().kind, Kind::Information);
        QVERIFY(f.prompts.messages.last().text.startsWith(
            u"文件 \"%1\" 正被其他程序使用, 在它结束之前不能保存到此文件.\n"_s.arg(f.path(u"x.dat"_s))));

        f.add(u"B\\"_s, u"y"_s);
        f.form->document().setModified(true);
        // Saving while the lock is held fails with an error. The file keeps its bytes and the
        // changes stay unsaved in the window.
        f.save(f.path(u"x.dat"_s));
        QCOMPARE(f.prompts.messages.last().kind, Kind::Error);
        QVERIFY(f.prompts.messages.last().text.startsWith(u"效验值未保存.\n文件 \""_s));
        QCOMPARE(readAll(f.path(u"x.dat"_s)), before);
        QVERIFY(f.form->document().isModified());

        // Releasing the lock lets the next save through, after which the window takes the lock
        // itself, so a fresh tryLock fails.
        command.reset(); // the command ends
        f.save(f.path(u"x.dat"_s));
        QVERIFY(!f.form->document().isModified());
        QVERIFY(readAll(f.path(u"x.dat"_s)) != before);
        QLockFile again(f.path(catalogueLockName(u"x.dat"_s)));
        QVERIFY(!again.tryLock(0)); // the window holds it now
    }

    // While the catalogue is saved, no command changes it, by whatever way it is given: the
    // file holds the catalogue as the save found it, the catalogue stays so, and nothing crashes
    // (the writer walks the folders while progress lets events run).
    void nothingChangesTheCatalogueWhileItIsSaved_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withCurrentFolder");
        QTest::newRow("new folder button") << u"CreateFolderBt"_s << false;
        QTest::newRow("Insert on the tree") << u"Insert"_s << true;
        QTest::newRow("new root folder item") << u"FolCreatenewroot"_s << true;
        QTest::newRow("new subfolder item") << u"FolAddnewsub"_s << true;
        QTest::newRow("sort folders item") << u"FolSortfolders"_s << false;
        QTest::newRow("remove folder item") << u"FolRemovefolder"_s << true;
        QTest::newRow("rename in the tree") << u"rename"_s << true;
        QTest::newRow("drop of a folder") << u"drop"_s << true;
        QTest::newRow("sorting the list") << u"column"_s << true;
        QTest::newRow("save button") << u"SaveMdBt"_s << true;
    }
    void nothingChangesTheCatalogueWhileItIsSaved()
    {
        QFETCH(QString, command);
        QFETCH(bool, withCurrentFolder);
        Fixture f;
        // Three thousand folders make the save long enough to report progress and run the posted
        // command. The names go from F3000 down to F0001, padded to four digits, so any sort would
        // change the order that `before` records.
        constexpr int Folders = 3000;
        for (int i = Folders; i > 0; --i) // named backwards: sorting would reorder them
            f.add(u"F%1\\"_s.arg(i, 4, 10, QChar(u'0')), u"x"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        f.add(u"F3000\\"_s, u"a"_s, u"900150983cd24fb0d6963f7d28e17f72"_s); // after x: sorting would move it
        Folder *current = f.form->catalogue().rootFolders().front().get();
        if (withCurrentFolder)
            f.selectFolder(current);
        f.tree()->setFocus();
        f.form->document().setModified(true);
        const QStringList before = describe(f.form->catalogue());

        // The first file answer is for the save under test. The answers queued after it belong to
        // commands that must be refused; prompt count 1 at the end shows that none of them was
        // ever used.
        f.prompts.answerFile({f.path(u"x.dat"_s), 0});
        if (command.startsWith(u"Create"_s) || command == u"Insert"_s || command.startsWith(u"FolCreate"_s)
            || command == u"FolAddnewsub"_s)
            f.prompts.answerInput(u"New"_s);
        else if (command == u"FolRemovefolder"_s || command == u"drop"_s)
            f.prompts.answer(Prompts::Answer::Yes);
        else if (command == u"SaveMdBt"_s)
            f.prompts.answerFile({f.path(u"other.dat"_s), 0});
        // The cast relies on the tree's model being a FolderTreeModel, which gives indexOf for a
        // folder.
        auto *model = static_cast<FolderTreeModel *>(f.tree()->model());
        bool given = false;
        f.duringProgress([&] {
            given = true;
            if (command == u"Insert"_s)
                QTest::keyClick(f.tree(), Qt::Key_Insert);
            else if (command == u"rename"_s)
                model->setData(model->indexOf(current), u"Renamed"_s, Qt::EditRole);
            else if (command == u"drop"_s)
                model->dropMimeData(std::unique_ptr<QMimeData>(model->mimeData({model->indexOf(current)})).get(),
                                    Qt::MoveAction, -1, -1, model->indexOf(f.form->catalogue().rootFolders().back().get()));
            else if (command == u"column"_s)
                Q_EMIT f.list()->horizontalHeader()->sectionClicked(0);
            else if (command.endsWith(u"Bt"_s))
                f.button(command)->click();
            else
                f.child<QAction>(command)->trigger();
        });
        // Starts the save only after the command is posted, since the posted work only runs once
        // the save has reported progress.
        f.form->saveMdBtClick();

        QVERIFY(given);
        QCOMPARE(f.prompts.messages.size(), 1); // only the save dialog: no command asked anything
        QCOMPARE(describe(f.form->catalogue()), before);
        Catalogue saved;
        CatalogueTotals totals;
        readCatalogueFile(f.path(u"x.dat"_s), saved, totals);
        QCOMPARE(describe(saved), before);
        QVERIFY(!f.form->document().isModified());
        // The second file answer was never consumed, because a save button clicked inside the save
        // opens no dialog.
        QVERIFY(!QFile::exists(f.path(u"other.dat"_s)));
        QVERIFY(!f.form->isBusy());
    }

    // A digest that arrives while the file is written marks the catalogue changed; the file
    // may not hold it, so the catalogue stays unsaved after the save.
    void aChangeDuringTheSaveKeepsTheCatalogueUnsaved()
    {
        Fixture f;
        // Enough folders for the save to report progress, so the change is made while the file is
        // being written.
        for (int i = 0; i < 3000; ++i)
            f.add(u"F%1\\"_s.arg(i), u"x"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        bool changed = false;
        f.duringProgress([&] {
            f.form->document().setModified(true); // what a digest's arrival does
            changed = true;
        });
        f.save(f.path(u"x.dat"_s));
        QVERIFY(changed);
        QVERIFY(f.form->document().isModified());
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    // The save button is off for the whole save, so a click cannot start a save inside it;
    // afterwards it shows whether anything is left unsaved.
    void theSaveButtonIsOffWhileTheCatalogueIsSaved_data()
    {
        QTest::addColumn<bool>("changedDuringTheSave");
        QTest::newRow("nothing changes meanwhile") << false;
        QTest::newRow("a digest arrives meanwhile") << true;
    }
    // In both rows the posted work runs exactly once and clicks the disabled button. The single
    // recorded prompt shows that the click started no second save.
    void theSaveButtonIsOffWhileTheCatalogueIsSaved()
    {
        QFETCH(bool, changedDuringTheSave);
        Fixture f;
        for (int i = 0; i < 3000; ++i)
            f.add(u"F%1\\"_s.arg(i), u"x"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        f.form->document().setModified(true);
        QToolButton *saveButton = f.button(u"SaveMdBt"_s);
        QVERIFY(saveButton->isEnabled());
        int seen = 0;
        f.duringProgress([&] {
            ++seen;
            QVERIFY(!saveButton->isEnabled());
            if (changedDuringTheSave)
                f.form->document().setModified(true); // what a digest's arrival does
            QVERIFY(!saveButton->isEnabled());
            QTest::mouseClick(saveButton, Qt::LeftButton);
        });
        f.save(f.path(u"x.dat"_s));
        QCOMPARE(seen, 1);
        QCOMPARE(f.prompts.messages.size(), 1); // the one save dialog
        QVERIFY(QFile::exists(f.path(u"x.dat"_s)));
        // After the save, the button reflects only whether a change arrived during it: enabled and
        // unsaved when one did, disabled and saved when none did.
        QCOMPARE(f.form->document().isModified(), changedDuringTheSave);
        QCOMPARE(saveButton->isEnabled(), changedDuringTheSave);
    }

    // Esc stops a long load: what was read is dropped, the catalogue is left empty, of no file
    // and usable, the status line says so, and the file loads whole when asked again.
    void escapeStopsALoad()
    {
        Fixture f;
        {
            // The big file is written without the window, so the window's first load of it is the
            // one that gets stopped.
            Catalogue big;
            for (int i = 0; i < 3000; ++i)
                big.addFolder(nullptr, u"F%1"_s.arg(i));
            CatalogueTotals totals;
            saveCatalogueFile(big, f.path(u"big.dat"_s), totals);
        }
        // The Escape key click is delivered only if the window is active, so the test waits for
        // that before it starts the load.
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        bool pressed = false;
        f.duringProgress([&] {
            QTest::keyClick(f.form.get(), Qt::Key_Escape);
            pressed = true;
        });
        f.form->loadCatalogue(f.path(u"big.dat"_s));
        QVERIFY(pressed);
        // After the stop, nothing read so far is kept, no file name or hold remains, no prompt was
        // shown, and the window is not busy, so it can load again.
        QVERIFY(!f.form->catalogue().hasFolders());
        QCOMPARE(f.tree()->model()->rowCount(), 0);
        QCOMPARE(f.status(), u"已停止读取效验值, 效验值为空."_s);
        QVERIFY(f.form->fileName().isEmpty());
        QVERIFY(!f.form->document().holdsFile(f.path(u"big.dat"_s)));
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(!f.form->isBusy());
        QVERIFY(f.button(u"LoadMdRegBt"_s)->isEnabled());
        QVERIFY(!f.form->document().isModified());

        // The same file, loaded without interruption, gives all 3000 folders and becomes the
        // window's file.
        f.form->loadCatalogue(f.path(u"big.dat"_s));
        QCOMPARE(f.form->catalogue().folderCount(), 3000);
        QCOMPARE(f.form->fileName(), f.path(u"big.dat"_s));
    }

    // The export never writes onto the catalogue file itself.
    void exportRefusesTheCatalogueFile()
    {
        // Choosing the catalogue's own file as the export target gives an error, and the catalogue
        // bytes stay exactly as saved.
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        f.save(f.path(u"x.dat"_s));
        const QByteArray saved = readAll(f.path(u"x.dat"_s));
        f.prompts.answerFile({f.path(u"x.dat"_s), 0});
        f.form->exportBtClick();
        QCOMPARE(f.prompts.messages.last().kind, Kind::Error);
        QCOMPARE(readAll(f.path(u"x.dat"_s)), saved);
    }

    // With a catalogue file, the export dialog opens beside it.
    void exportOpensBesideTheCatalogue()
    {
        // The dialog is cancelled; only its title and starting folder are checked, and the folder
        // is the one that holds x.dat.
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        f.save(f.path(u"x.dat"_s));
        f.prompts.answerFile({});
        f.form->exportBtClick();
        QCOMPARE(f.prompts.fileRequests.last().title, u"导出效验值"_s);
        QCOMPARE(f.prompts.fileRequests.last().directory, f.dir.path());
    }

    // Fields that hold the separator, a quote or a line break are quoted, quotes doubled, so
    // that every row reads whole; a file with a character that GBK lacks is GB18030 throughout.
    void exportQuotesAndKeepsToOneEncoding()
    {
        Fixture f;
        // The name holds both quotes and the separator, so it is quoted with its quotes doubled.
        // The CRLF inside the comment splits this row across two lines of the file.
        f.add(u"A\\"_s, u"say \"hi\"; now"_s)->comment = u"one\r\ntwo"_s;
        f.add(u"A\\"_s, u"snow ☃"_s)->comment = u"line\nbreak"_s;
        f.add(u"A\\"_s, u"文件 €"_s);
        f.prompts.answerFile({f.path(u"out.csv"_s), 0});
        f.form->exportBtClick();

        const QList<QByteArray> lines = readAll(f.path(u"out.csv"_s)).split('\n');
        // The file ends in a newline, so the split leaves one empty piece after the last row.
        QCOMPARE(lines.size(), 1 + 5 + 1); // the header, three records over five lines, the end
        QCOMPARE(lines[1], QByteArray(";A\\;\"say \"\"hi\"\"; now\";1000;15 Mar 2005 14:07:30;\"one\r"));
        QCOMPARE(lines[2], QByteArray("two\";/media/disk/;\r"));
        QVERIFY(lines[3].endsWith(";1000;15 Mar 2005 14:07:30;\"line"));
        QCOMPARE(lines[4], QByteArray("break\";/media/disk/;\r"));
        QVERIFY(lines[5].startsWith(";A\\;\xCE\xC4\xBC\xFE \xA2\xE3;")); // 文件 € in GB18030, as ☃ needs it
    }

    // Twenty folders give the export enough work for the zero timer to run while it is busy.
    void menusStayClosedDuringALongOperation()
    {
        Fixture f;
        for (int i = 0; i < 20; ++i)
            f.add(u"F%1\\"_s.arg(i), u"x"_s);
        // Starts true, so the final check passes only if the timer ran and found the menu closed.
        bool optionsOpened = true;
        bool clicked = false;
        // This timer does not wait for progress, only for the first event-loop pass; `clicked`
        // records that the window was already busy at that moment.
        QTimer::singleShot(0, f.form.get(), [&] { // runs while the export lets events run
            clicked = f.form->isBusy();
            f.button(u"OptionsBt"_s)->click();
            optionsOpened = f.child<QMenu>(u"OptionsPopup"_s)->isVisible();
        });
        f.prompts.answerFile({f.path(u"out.csv"_s), 0});
        f.form->exportBtClick();
        QVERIFY(clicked);
        QVERIFY(!optionsOpened);
        f.button(u"OptionsBt"_s)->click(); // afterwards it opens again
        QVERIFY(f.child<QMenu>(u"OptionsPopup"_s)->isVisible());
        // Closes the menu so it does not stay open after the test.
        f.child<QMenu>(u"OptionsPopup"_s)->close();
    }

    // A folder at the chosen name makes the export fail. The error names it, and the window
    // returns to idle with the load button enabled and no success status.
    void aFailedExportReportsAndRecovers()
    {
        Fixture f;
        f.add(u"A\\"_s, u"x"_s);
        QDir().mkdir(f.path(u"folder.csv"_s)); // a folder stands where the file should be
        f.prompts.answerFile({f.path(u"folder.csv"_s), 0});
        f.form->exportBtClick();
        QCOMPARE(f.prompts.messages.last().kind, Kind::Error);
        QVERIFY(f.prompts.messages.last().text.contains(u"folder.csv"_s));
        QVERIFY(!f.form->isBusy());
        QVERIFY(f.button(u"LoadMdRegBt"_s)->isEnabled());
        QVERIFY(!f.status().startsWith(u"MD5 效验值已导出"_s));
    }
};

// Creates the application and runs every private slot as a test. The moc include is needed because
// a class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestStorageCommands)
#include "tst_storagecommands.moc"
