/*
 * Drives the file window's per-record commands through a `FormFixture` form and checks what each
 * one leaves behind: the rows listed, record states, the digest queue, the clipboard, the opened
 * URLs, the status line and the scripted prompt texts. `Fixture` adds a temporary directory for
 * real files, a URL opener that only records what it is given, and helpers that create a root
 * folder "A" on demand and insert catalogue records straight into it. Each test builds its own
 * `Fixture`, scripts the prompt answers before triggering a command, and then compares the full
 * prompt history.
 */
#include "catalogue/support.h"
#include "digest/md5thread.h"
#include "formfixture.h"
#include "jobhold.h"
#include "tablediskssystem.h"
#include "testfiles.h"
#include "ui/filelistmodel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUrl>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;
using Message = ScriptedPrompts::Message;

namespace {

// Per-test state; its destructor removes the temporary directory and every file written into it.
struct Fixture : FormFixture
{
    // Real files live here, so commands that touch the disk act on paths the test controls.
    QTemporaryDir disk;
    // URLs the form asked to open. Nothing reaches the system because the opener lambda only
    // appends and reports success.
    QList<QUrl> opened;
    // Installed on the form in the constructor and released by default; a test clears `released`
    // to hold digesting.
    DigestGate gate;

    Fixture()
    {
        // Replaces the system opener so open and open-folder commands can be asserted without
        // launching anything.
        form->setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        gate.released = true;
        gate.install(form.get());
    }

    // Writes `content` (one byte by default) at a path relative to the temporary directory and
    // returns the full path.
    QString make(const QString &relative, const QByteArray &content = "x")
    {
        return writeTestFile(disk.filePath(relative), content);
    }
    // Finds or creates root folder "A" and selects it. Tests that need "no current folder" must
    // avoid calling this or `record()`, since both create the folder.
    Folder *current()
    {
        Folder *folder = form->catalogue().findRootFolder(u"A") ? form->catalogue().findRootFolder(u"A")
                                                                 : form->catalogue().addFolder(nullptr, u"A"_s);
        selectFolder(folder);
        return folder;
    }
    // Inserts a record into folder "A" and refreshes the list, so rows appear in call order. A
    // record with an md5 starts as done, and one without starts as pending.
    FileDat *record(const QString &name, const QString &realPath, const QString &md5 = QString(), qint64 size = 1)
    {
        FileDat made;
        made.name = name;
        made.size = size;
        made.realPath = realPath;
        made.md5 = md5;
        made.state = md5.isEmpty() ? StatePending : StateDone;
        FileDat *added = form->catalogue().addRecord(current(), made, form->digestQueue());
        // `addRecord` queues the record for digesting; taking it off again keeps the digest pump
        // from changing the states tests set by hand.
        form->digestQueue().remove({added});
        form->showFolderFiles(form->currentFolder());
        return added;
    }
    // Reads names in the list model's row order, which tests compare against insertion order.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < listModel()->rowCount(); ++row)
            names << listModel()->recordAt(row)->name;
        return names;
    }
};

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Picker candidates: `same` and `one` clash with the existing 3-byte record, and the count of
    // 2 expects the name test to ignore case. `gone` is absent and `more` is a directory, giving
    // the second count of 2. `bigger` is accepted twice.
    void addFilesThroughThePicker()
    {
        Fixture f;
        // Holds digesting so the first accepted record can be seen while it is still in
        // `StateComputing`.
        f.gate.released = false;
        const QString one = f.make(u"one.txt"_s, "abc");
        const QString same = f.make(u"other/ONE.TXT"_s, "xyz"); // same name and size as one.txt
        const QString bigger = f.make(u"more/one.txt"_s, "abcd");
        f.record(u"one.txt"_s, f.disk.path() + u'/', QString(), 3);
        // Equal candidates are both taken: the list is not compared with itself.
        f.prompts.answerChoice({same, one, bigger, f.disk.filePath(u"gone"_s), f.disk.filePath(u"more"_s), bigger});
        f.button(u"AddFilesBt"_s)->click();

        QCOMPARE(f.prompts.texts(), (QStringList{u"选择文件"_s, u"2 由于一直存在当前文件，文件无法添加 (同样的文件名和大小)."_s,
                                                 u"2 由于不存在或无法读取，文件无法添加"_s}));
        QCOMPARE(f.rowNames(), (QStringList{u"one.txt"_s, u"one.txt"_s, u"one.txt"_s}));
        // Row 0 is the record made above, so row 1 is the first `bigger` taken from the picker
        // list. Its real path is the containing directory with a trailing slash.
        FileDat *added = f.listModel()->recordAt(1);
        QCOMPARE(added->realPath, f.disk.filePath(u"more/"_s));
        QCOMPARE(added->size, 4);
        QCOMPARE(added->fileDate, getFileDateOf(bigger));
        QTRY_COMPARE(added->state, quint8(StateComputing)); // the pump started on it
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        // Adding files must not leave the form busy even while a digest is still running.
        QVERIFY(!f.form->isBusy());
        // Releasing the gate lets the pump go on to the duplicate in row 2 and store its md5.
        f.gate.released = true;
        QTRY_COMPARE(f.listModel()->recordAt(2)->md5.toString(), u"e2fc714c4727ee9395f324cd2e7f331f"_s);
    }

    // A picker pass that adds nothing still flags the folder (image index 2) and enables saving.
    void everyCandidateRejectedStillCountsAsAChange()
    {
        Fixture f;
        Folder *folder = f.current();
        f.prompts.answerChoice({f.disk.filePath(u"gone"_s)});
        f.form->addFilesBtClick();
        QCOMPARE(f.prompts.texts().last(), u"1 由于不存在或无法读取，文件无法添加"_s);
        QCOMPARE(folder->imageIndex(), 2);
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    // Without a current folder the command returns before showing the picker or any message.
    void noCurrentFolderAddsNothing()
    {
        Fixture f;
        f.form->addFilesBtClick();
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // Drops a file and its parent directory; the directory is counted as unreadable and never
    // listed.
    void droppedFilesJoinTheCurrentFolder()
    {
        Fixture f;
        const QString a = f.make(u"a"_s);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(f.disk.path())});
        QWidget *viewport = f.list()->viewport();
        const auto drop = [&] { // as a file manager's drag arrives: enter, then drop
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &enter);
            // The viewport must accept the enter event, or the drop that follows would not be
            // delivered.
            QVERIFY(enter.isAccepted());
            QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &event);
        };
        drop(); // no current folder: nothing, silently
        QVERIFY(!f.form->catalogue().hasFolders());
        f.current();
        drop();
        QCOMPARE(f.rowNames(), QStringList{u"a"_s});
        QCOMPARE(f.prompts.texts(), QStringList{u"1 由于不存在或无法读取，文件无法添加"_s}); // the folder
    }

    // Covers the no-selection prompt, a refused confirmation, and a confirmed removal of three
    // rows.
    void removeFiles()
    {
        Fixture f;
        // With no rows selected this only asks the user to select files.
        f.form->removeFilesBtClick();
        FileDat *a = f.record(u"a"_s, u"/d/"_s);
        f.record(u"b"_s, u"/d/"_s);
        FileDat *c = f.record(u"c"_s, u"/d/"_s);
        f.form->digestQueue().enqueue(c);
        // A record in `StateComputing` survives the confirmed removal below, while `b` and `c` go.
        a->state = StateComputing; // as if being digested
        f.selectRows({0, 1, 2});
        f.prompts.answer(Prompts::Answer::No);
        f.form->removeFilesBtClick();
        QCOMPARE(f.rowNames().size(), 3);
        f.prompts.answer(Prompts::Answer::Yes);
        f.button(u"RemoveFilesBt"_s)->click();
        QCOMPARE(f.prompts.texts(), (QStringList{u"请选择文件并重试"_s, u"3 文件将从列表中移除，是否继续?"_s,
                                                 u"3 文件将从列表中移除，是否继续?"_s}));
        QCOMPARE(f.rowNames(), QStringList{u"a"_s});
        // Removing `c` must also drop its pending digest entry, so the pump never reaches a freed
        // record.
        QVERIFY(f.form->digestQueue().entries().empty()); // c's entry went with it
        QVERIFY(!f.list()->selectionModel()->isRowSelected(0));
        a->state = StateDone;
        f.selectRows({0});
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->removeFilesBtClick();
        // With one record selected, the confirmation names it instead of giving a count.
        QCOMPARE(f.prompts.texts().last(), u"文件 \"a\" 将从列表中移除，是否继续?"_s);
        QVERIFY(!f.form->currentFolder()->hasRecords());
        // An emptied folder drops back to image index 0.
        QCOMPARE(f.form->currentFolder()->imageIndex(), 0);
    }

    void comments()
    {
        Fixture f;
        f.form->commentsBtClick();
        FileDat *a = f.record(u"a"_s, u"/d/"_s);
        a->comment = u"old"_s;
        // Clears the modified flag so the save button shows only changes made by the commands
        // below.
        f.form->document().setModified(false); // as saved
        f.selectRows({0});
        f.prompts.answerInput(u"old"_s);
        f.form->commentsBtClick();
        // Entering the same comment leaves the document unmodified.
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled()); // unchanged text
        f.prompts.answerInput(u"新备注"_s);
        f.form->commentsBtClick();
        QCOMPARE(a->comment, u"新备注"_s);
        QCOMPARE(f.listModel()->index(0, FileListModel::CommentColumn).data().toString(), u"新备注"_s);
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QCOMPARE(f.prompts.texts(), (QStringList{u"请选择文件并保存"_s, u"输入新文件备注并按确定,否则按取消按钮"_s,
                                                 u"输入新文件备注并按确定,否则按取消按钮"_s}));
    }

    // Rows in order: pathless, here, back (marked missing although its file exists) and gone
    // (absent from disk).
    void checkExistence()
    {
        Fixture f;
        f.make(u"here"_s);
        f.make(u"back"_s);
        const QString folder = f.disk.path() + u'/';
        f.record(u"pathless"_s, QString());
        f.record(u"here"_s, folder, u"900150983cd24fb0d6963f7d28e17f72"_s);
        FileDat *back = f.record(u"back"_s, folder);
        back->state = StateMissing;
        FileDat *gone = f.record(u"gone"_s, folder, u"900150983cd24fb0d6963f7d28e17f72"_s);
        f.selectRows({0, 1, 2});
        f.form->filCheckexistenceClick();
        // A missing record whose file is found again returns to pending, but it is not put back on
        // the digest queue.
        QCOMPARE(back->state, quint8(StatePending));
        QVERIFY(f.form->digestQueue().entries().empty());
        // The check clears the selection once it finishes.
        QVERIFY(!f.list()->selectionModel()->hasSelection());
        f.selectRows({0, 3});
        f.form->filCheckexistenceClick();
        // The second pass selects pathless and gone, so only gone is marked missing.
        QCOMPARE(gone->state, quint8(StateMissing));
        f.selectRows({0});
        f.form->filCheckexistenceClick();
        QCOMPARE(f.prompts.texts(),
                 (QStringList{u"结果为3 分析文件:\n\n1 由于没有真实的文件路径，文件无法检查\n所有被检查文件存在"_s,
                              u"结果为2 分析文件:\n\n1 由于没有真实的文件路径，文件无法检查\n1 文件不存在，被标上红色标记"_s,
                              u"结果为1 分析文件:\n\n1 由于没有真实的文件路径，文件无法检查"_s}));
    }

    // The check looks at the disk off the window thread: while a file is being looked at, the
    // window handles events and stays busy, so nothing changes the catalogue (a second check asked
    // from another window is refused); the answer comes once the check ends.
    void checkingExistenceLeavesTheWindowResponsive()
    {
        // The hold callback runs while the check job is paused, which gives it a chance to probe
        // the form's busy state and try a second command.
        Fixture f;
        f.make(u"here"_s);
        const QString folder = f.disk.path() + u'/';
        f.record(u"here"_s, folder);
        FileDat *gone = f.record(u"gone"_s, folder);
        f.selectRows({0, 1});
        bool busyWhileHeld = false;
        QStringList messagesWhileHeld{u"not looked at"_s};
        JobHold hold(f.form.get(), [&] {
            busyWhileHeld = f.form->isBusy();
            // This second check arrives through the workspace while the first is running, and is
            // refused with a busy message instead of being queued.
            f.form->workspace().request(Workspace::RecordCommand::CheckExistence, {gone});
            messagesWhileHeld = f.prompts.texts();
        });
        f.form->filCheckexistenceClick();
        QVERIFY(hold.ranWhileHeld());
        QVERIFY(busyWhileHeld);
        const QStringList refused{u"正在进行其他操作, 请等它完成后再试。"_s};
        QCOMPARE(messagesWhileHeld, refused);
        QVERIFY(!f.form->isBusy());
        QCOMPARE(gone->state, quint8(StateMissing));
        QCOMPARE(f.prompts.texts(), refused + QStringList{u"结果为2 分析文件:\n\n1 文件不存在，被标上红色标记"_s});
    }

    // Rows: here (exists), gone (absent), pathless (no real path) and lost (its folder is absent).
    void openWithTheSystem()
    {
        Fixture f;
        const QString here = f.make(u"here"_s);
        f.record(u"here"_s, f.disk.path() + u'/');
        f.record(u"gone"_s, f.disk.path() + u'/');
        f.record(u"pathless"_s, QString());
        f.record(u"lost"_s, f.disk.filePath(u"nowhere/"_s));
        // With nothing selected, open shows the select-a-folder information text.
        f.form->filShellopenClick();
        for (int row : {0, 1, 2}) {
            f.list()->clearSelection();
            f.selectRows({row});
            f.form->filShellopenClick();
        }
        f.list()->clearSelection();
        f.selectRows({0});
        f.form->filOpenfolderClick();
        f.list()->clearSelection();
        f.selectRows({3});
        f.form->filOpenfolderClick();
        // Only the existing file and the existing folder reach the opener. Every other case
        // produces a message instead.
        QCOMPARE(f.opened, (QList<QUrl>{QUrl::fromLocalFile(here), QUrl::fromLocalFile(f.disk.path() + u'/')}));
        QCOMPARE(f.prompts.messages,
                 (QList<Message>{{Kind::Information, u"请选择文件夹并重试"_s},
                                 {Kind::Error, u"错误, 文件不存在。\n\""_s + f.disk.filePath(u"gone"_s) + u'"'},
                                 {Kind::Information, u"已选文件无真实路径"_s},
                                 {Kind::Error, u"错误, 文件夹不存在\n\""_s + f.disk.filePath(u"nowhere/"_s) + u'"'}}));
    }

    // A command that misses the file of a record whose disk is known and not connected does what
    // it always does, and the status line says which disk to connect; a disk that is connected, or
    // none known, adds nothing.
    void aMissedFileOnADiskNotConnectedNamesTheDisk_data()
    {
        // Twelve rows: each of four commands crossed with the record's disk being known but
        // unmounted, known and mounted, or unset.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("disk"); // where the record's file is: offline, online or none
        for (const char *command : {"check existence", "open", "open folder", "delete"}) {
            for (const char *disk : {"offline", "online", "none"})
                QTest::addRow("%s, disk %s", command, disk) << QString::fromLatin1(command) << QString::fromLatin1(disk);
        }
    }
    void aMissedFileOnADiskNotConnectedNamesTheDisk()
    {
        QFETCH(QString, command);
        QFETCH(QString, disk);
        Fixture f;
        Disk photos;
        // The single mount entry below matches this identity, which lets the mount table report
        // the disk as connected.
        photos.identity = {u"AAAA-1111"_s, QString(), u"vfat"_s};
        photos.label = u"PHOTOS"_s;
        photos.name = u"Photos 2019"_s;
        photos.mountPoint = u"/media/photos"_s;
        const Disk::Number number = f.form->catalogue().addDisk(photos);
        std::vector<Mounted> mounted;
        if (disk == u"online")
            mounted.push_back({u"/media/photos"_s, u"/dev/sdb1"_s, u"vfat"_s, u"AAAA-1111"_s, u"PHOTOS"_s});
        // The mount table is empty except in the "online" case, so the known disk counts as not
        // connected.
        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(mounted));
        // The folder is never created, so every command misses the file whatever the disk state.
        const QString folder = f.disk.filePath(u"photos/"_s); // not there, as on a disk not connected
        FileDat *gone = f.record(u"gone"_s, folder);
        // In the "none" case the record keeps its default disk, so the status line must not
        // mention any disk.
        if (disk != u"none")
            gone->disk = number;
        f.selectRows({0});

        const QString file = folder + u"gone"_s;
        QList<Message> told;
        if (command == u"check existence") {
            f.form->filCheckexistenceClick();
            told = {{Kind::Information, u"结果为1 分析文件:\n\n1 文件不存在，被标上红色标记"_s}};
        } else if (command == u"open") {
            f.form->filShellopenClick();
            told = {{Kind::Error, u"错误, 文件不存在。\n\""_s + file + u'"'}};
        } else if (command == u"open folder") {
            f.form->filOpenfolderClick();
            told = {{Kind::Error, u"错误, 文件夹不存在\n\""_s + folder + u'"'}};
        } else {
            // Delete confirms first; after a Yes, the missing file is only marked, the same as a
            // plain existence check.
            f.prompts.answer(Prompts::Answer::Yes);
            f.form->filDeletefilesClick();
            told = {{Kind::Confirm, u"警告: 文件 \"gone\" 将从硬盘删除，是否继续?"_s},
                    {Kind::Information, u"结果 1 分析文件:\n\n1 由于不存在无法删除的文件，做红色标记"_s}};
        }
        QCOMPARE(f.prompts.messages, told);
        QVERIFY(f.opened.isEmpty());
        // The offline message uses the disk's `name` field, not its label.
        if (disk == u"offline")
            QCOMPARE(f.status(), u"磁盘“Photos 2019”未连接"_s);
        else
            QVERIFY2(!f.status().contains(u"磁盘"_s), qPrintable(f.status()));
    }

    // Files missed on several disks name each disk once.
    void filesMissedOnSeveralDisksNameEachDiskOnce()
    {
        Fixture f;
        // An empty mount table leaves both catalogued disks unconnected.
        f.workspace.setDiskSystem(std::make_unique<TableDiskSystem>(std::vector<Mounted>{}));
        const QString folder = f.disk.filePath(u"gone/"_s);
        for (const QString &label : {u"A"_s, u"B"_s}) {
            Disk disk;
            disk.identity = {label + u"-UUID"_s, QString(), u"vfat"_s};
            disk.label = label;
            const Disk::Number number = f.form->catalogue().addDisk(disk);
            // Two records per disk, so each disk is missed twice but named only once, in the order
            // A then B, joined by "; ".
            f.record(label + u'1', folder)->disk = number;
            f.record(label + u'2', folder)->disk = number;
        }
        f.selectRows({0, 1, 2, 3});
        f.form->filCheckexistenceClick();
        QCOMPARE(f.status(), u"磁盘“A”未连接; 磁盘“B”未连接"_s);
    }

    void removeRealPaths()
    {
        Fixture f;
        FileDat *a = f.record(u"a"_s, u"/d/"_s);
        FileDat *b = f.record(u"b"_s, u"/d/"_s);
        // A record being digested keeps its real path even when it is selected for removal.
        b->state = StateComputing;
        f.selectRows({0});
        // The refusal leaves `a`'s path unchanged.
        f.prompts.answer(Prompts::Answer::No);
        f.form->filRemoverealpathClick();
        QCOMPARE(a->realPath, u"/d/"_s);
        // Row 1 joins the selection that is still held, which is why the confirmation counts two
        // files.
        f.selectRows({1});
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->filRemoverealpathClick();
        QCOMPARE(a->realPath, QString());
        QCOMPARE(b->realPath, u"/d/"_s);
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QCOMPARE(f.prompts.texts(), (QStringList{u"文件真实路径\"a\" 将移除，是否继续?"_s,
                                                 u"真实路径2 文件将移除，是否继续"_s, u"操作完成"_s}));
    }

    void deleteFromDisk()
    {
        Fixture f;
        const QString folder = f.disk.path() + u'/';
        const QString doomed = f.make(u"doomed"_s);
        f.make(u"kept"_s);
        // Rows: doomed (exists), kept (computing), gone (absent) and pathless.
        f.record(u"doomed"_s, folder);
        FileDat *computing = f.record(u"kept"_s, folder);
        computing->state = StateComputing;
        FileDat *gone = f.record(u"gone"_s, folder);
        f.record(u"pathless"_s, QString());
        f.selectRows({0, 1, 2, 3});
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->filDeletefilesClick();
        QVERIFY(!QFile::exists(doomed));
        // The computing record's file is left alone, and the record is not counted in the summary.
        QVERIFY(QFile::exists(f.disk.filePath(u"kept"_s)));
        QCOMPARE(f.rowNames(), (QStringList{u"kept"_s, u"gone"_s, u"pathless"_s}));
        QCOMPARE(gone->state, quint8(StateMissing));
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        // No record has a disk, so the status line stays empty.
        QCOMPARE(f.status(), QString());
        QCOMPARE(f.prompts.texts(),
                 (QStringList{u"警告: 4 文件将从硬盘删除，是否继续?"_s,
                              u"结果 4 分析文件:\n\n1 由于没有真实路径，文件无法删除\n1 由于不存在无法删除的文件，做红色标记"_s}));
    }

    // A file that another record reaches too (here a second name, a hard link, catalogued in
    // another folder) is not deleted: the other record would lose its file.
    void aFileSharedWithAnotherRecordIsKept()
    {
        Fixture f;
        const QString folder = f.disk.path() + u'/';
        const QString original = f.make(u"original"_s);
        // Creates a second directory entry for the same file, so both names share one inode.
        QVERIFY(::link(QFile::encodeName(original).constData(),
                       QFile::encodeName(f.disk.filePath(u"twin"_s)).constData()) == 0);
        f.record(u"original"_s, folder);
        FileDat twin;
        twin.name = u"twin"_s;
        twin.size = 1;
        twin.realPath = folder;
        twin.state = StateDone;
        // Catalogues the twin in another folder, which keeps it out of the current list while the
        // catalogue still knows about it.
        f.form->addRecordAtPath(u"Elsewhere\\"_s, twin);
        f.selectRows({0});
        f.prompts.answer(Prompts::Answer::Yes);
        f.form->filDeletefilesClick();
        // The selected record's file survives, and so does its row.
        QVERIFY(QFile::exists(original));
        QCOMPARE(f.rowNames(), QStringList{u"original"_s});
        QCOMPARE(f.prompts.texts().last(), u"结果 1 分析文件:\n\n1 文件与另一条目是同一个硬盘文件，未删除"_s);
    }

    void tipAndClipboard()
    {
        Fixture f;
        // With no selection, the tip still shows its information text, while copying an md5 asks
        // for a selection.
        f.form->filTipClick();
        f.form->filCopymd5Click();
        f.record(u"a"_s, u"/d/"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        f.record(u"b"_s, u"/d/"_s);
        // Seeds the clipboard so the test can show that a record without an md5 leaves it
        // untouched.
        QGuiApplication::clipboard()->setText(u"before"_s);
        f.selectRows({1});
        f.form->filCopymd5Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        f.list()->clearSelection();
        f.selectRows({0});
        f.form->filCopymd5Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"900150983cd24fb0d6963f7d28e17f72"_s);
        QCOMPARE(f.prompts.texts(), (QStringList{u"关于真实路径: 你可以移除真实路径并保存效验值空间.\n文件在可产出驱动器中可读取"_s,
                                                 u"清选择文件并重试"_s, u"已选文件不含MD5 代码."_s}));
    }
};

// `Q_OBJECT` in this source file is why the moc output is included below `QTEST_MAIN`.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
