// Commands that meet: a long operation and a close request, a drop, or the digest queue taking
// a record that a command is about to dispose of.

#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "formfixture.h"
#include "storage/cataloguedocument.h"
#include "storage/cataloguefile.h"
#include "testfiles.h"
#include "ui/filelistmodel.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

enum class Operation { AddFolders, Save, Export, Load };

struct Fixture : FormFixture
{
    QTemporaryDir dir;
    DigestGate gate;

    Fixture() { gate.install(form.get()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A disk folder of files in nested folders, large enough that reading it lets events run.
    QString diskFolder(int files)
    {
        for (int i = 0; i < files; ++i)
            writeTestFile(path(u"disk/%1/f%2"_s.arg(i % 7).arg(i)), QByteArray::number(i));
        return path(u"disk"_s);
    }
    // Records with real files under one catalogue folder, shown in the list.
    Folder *folderWithFiles(const QStringList &names)
    {
        for (const QString &name : names) {
            FileDat record;
            record.name = name;
            record.size = 1;
            record.realPath = path(u"real/"_s);
            record.state = StatePending;
            writeTestFile(record.filePath(), name.toUtf8());
            form->addRecordAtPath(u"Disk\\"_s, record);
        }
        Folder *folder = form->catalogue().rootFolders().front().get();
        selectFolder(folder);
        return folder;
    }
    FileDat *record(Folder *folder, const QString &name) const
    {
        for (const auto &each : folder->records()) {
            if (each->name == name)
                return each.get();
        }
        return nullptr;
    }
    void run(Operation operation)
    {
        switch (operation) {
        case Operation::AddFolders:
            prompts.answerChoice({diskFolder(3000)});
            form->addFoldersBtClick();
            break;
        case Operation::Save:
            prompts.answerFile({path(u"x.dat"_s), 0});
            form->saveMdBtClick();
            break;
        case Operation::Export:
            prompts.answerFile({path(u"x.csv"_s), 0});
            form->exportBtClick();
            break;
        case Operation::Load:
            prompts.answerFile({path(u"x.dat"_s), 0});
            form->loadMdRegBtClick();
            break;
        }
    }
};

// Runs the action at the next point where the window lets events run.
void atNextEvents(const std::function<void()> &action)
{
    QTimer::singleShot(0, action);
}

// Runs the action, from the event loop, as soon as the condition holds.
void once(const std::function<bool()> &condition, const std::function<void()> &action)
{
    QTimer::singleShot(0, [=] {
        if (condition())
            action();
        else
            once(condition, action);
    });
}

// A catalogue of many folders, so saving and exporting take many steps.
void fillCatalogue(SumvaneForm &form, int folders)
{
    FileDat record;
    record.name = u"file"_s;
    record.size = 10;
    record.md5 = u"900150983cd24fb0d6963f7d28e17f72"_s;
    record.state = StateDone;
    for (int i = 0; i < folders; ++i)
        form.addRecordAtPath(u"Root\\%1\\"_s.arg(i), record);
}

} // namespace

class TestCombinations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A close request while an operation works on the catalogue is refused with a message; the
    // operation completes and leaves whole files; afterwards the window closes normally.
    void closingDuringALongOperation_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("add folders") << Operation::AddFolders;
        QTest::newRow("save") << Operation::Save;
        QTest::newRow("export") << Operation::Export;
        QTest::newRow("load") << Operation::Load;
    }
    void closingDuringALongOperation()
    {
        QFETCH(Operation, operation);
        Fixture f;
        fillCatalogue(*f.form, 2000);
        if (operation == Operation::Load) {
            f.prompts.answerFile({f.path(u"x.dat"_s), 0});
            f.form->saveMdBtClick();
        }
        const qsizetype before = f.prompts.messages.size();
        bool closedMeanwhile = true;
        bool busyMeanwhile = false;
        atNextEvents([&] {
            busyMeanwhile = f.form->isBusy();
            closedMeanwhile = f.form->close();
        });

        f.run(operation);

        QVERIFY(busyMeanwhile); // the request came while the operation ran
        QVERIFY(!closedMeanwhile);
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.form->isBusy());
        QCOMPARE(f.prompts.messages.size(), before + 1); // its dialog only: no question, no error
        QVERIFY(!f.form->digestQueue().isShutDown());
        switch (operation) {
        case Operation::AddFolders:
            QCOMPARE(f.form->catalogue().rootFolders().back()->name(), u"disk"_s);
            QCOMPARE(f.form->catalogue().rootFolders().back()->childCount(), 7);
            break;
        case Operation::Save:
        case Operation::Load: {
            Catalogue reread;
            CatalogueTotals totals;
            readCatalogueFile(f.path(u"x.dat"_s), reread, totals);
            QCOMPARE(totals.records, 2000);
            QCOMPARE(f.form->catalogue().folderCount(), 2001);
            break;
        }
        case Operation::Export: {
            QFile csv(f.path(u"x.csv"_s));
            QVERIFY(csv.open(QIODevice::ReadOnly));
            QCOMPARE(csv.readAll().count('\n'), 2001); // the header and every record
            break;
        }
        }
        f.form->document().setModified(false);
        QVERIFY(f.form->close());
    }

    // The close and load questions, answered Yes: when the save fails the catalogue stays, with
    // its unsaved marker, and nothing is loaded over it.
    void aFailedSaveKeepsTheCatalogue_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("close") << true;
        QTest::newRow("load") << false;
    }
    void aFailedSaveKeepsTheCatalogue()
    {
        QFETCH(bool, closing);
        Fixture f;
        fillCatalogue(*f.form, 3);
        f.form->document().setModified(true);
        f.prompts.answer(Prompts::Answer::Yes);
        f.prompts.answerFile({f.path(u"no-such-folder/x.dat"_s), 0});

        if (closing)
            QVERIFY(!f.form->close());
        else
            f.form->loadMdRegBtClick();

        QCOMPARE(f.prompts.messages.size(), 3); // the question, the save dialog, the error
        QCOMPARE(f.prompts.messages.last().kind, ScriptedPrompts::Kind::Error);
        QVERIFY(!f.prompts.hasUnusedReplies());
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.form->catalogue().folderCount(), 4);
        QVERIFY(f.form->document().isModified());
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
    }

    // The digest queue may start a record while a command that will dispose of it lets events
    // run; the record's digest is cancelled as it goes, so the worker never holds a record that
    // is gone and no result is written into one.
    void disposedRecordsLeaveTheWorker_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("delete from disk") << true;
        QTest::newRow("remove") << false;
    }
    void disposedRecordsLeaveTheWorker()
    {
        QFETCH(bool, deleting);
        Fixture f;
        Folder *folder = f.folderWithFiles({u"x"_s, u"a"_s, u"b"_s});
        FileDat *x = f.record(folder, u"x"_s);
        const QString aFile = f.record(folder, u"a"_s)->filePath();
        f.form->digestQueue().start();
        QTRY_COMPARE(f.form->digestQueue().current(), x); // held by the gate
        f.selectRows({1, 2});
        f.prompts.answer(Prompts::Answer::Yes);
        QTest::qWait(15); // the command's first step lets events run

        // Once the command is under way, x's digest ends and the queue moves on to the records
        // the command is disposing of.
        const auto underWay = [&] {
            return deleting ? !QFile::exists(aFile) : folder->records().size() < 3;
        };
        bool reached = false;
        once(underWay, [&] {
            reached = true;
            f.gate.admitted = 1;
            QTRY_COMPARE(x->state, quint8(StateDone));
        });
        if (deleting)
            f.form->filDeletefilesClick();
        else
            f.form->removeFilesBtClick();
        QTRY_VERIFY(reached);

        QCOMPARE(folder->records().size(), size_t(1));
        QCOMPARE(folder->records().front().get(), x);
        QTRY_VERIFY(!f.form->digestQueue().isWorking());
        QVERIFY(f.form->digestQueue().isEmpty());
        f.gate.released = true;
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        QCOMPARE(x->state, quint8(StateDone));
    }

    // Files dropped on the list while an operation runs are refused: nothing joins the
    // catalogue and the operation keeps its busy state and disabled commands to the end.
    void dropsDuringALongOperationAreRefused()
    {
        Fixture f;
        Folder *target = f.form->catalogue().addFolder(nullptr, u"Target"_s);
        f.selectFolder(target);
        const QString dropped = writeTestFile(f.path(u"dropped.txt"_s));
        bool accepted = true;
        bool busyAfterDrop = false;
        bool addFoldersOffAfterDrop = false;
        atNextEvents([&] {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(dropped)});
            QWidget *viewport = f.list()->viewport();
            // As a file manager's drag arrives: enter, then drop.
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &enter);
            QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &drop);
            accepted = enter.isAccepted() || drop.isAccepted();
            busyAfterDrop = f.form->isBusy();
            addFoldersOffAfterDrop = !f.button(u"AddFoldersBt"_s)->isEnabled();
        });

        f.prompts.answerChoice({f.diskFolder(3000)});
        f.form->addFoldersBtClick();

        QVERIFY(!accepted);
        QVERIFY(busyAfterDrop);
        QVERIFY(addFoldersOffAfterDrop);
        QVERIFY(!target->hasRecords());
        QVERIFY(f.prompts.messages.size() == 1); // only the picker
        QVERIFY(!f.form->isBusy());
        QVERIFY(f.button(u"AddFoldersBt"_s)->isEnabled());
    }
};

QTEST_MAIN(TestCombinations)
#include "tst_combinations.moc"
