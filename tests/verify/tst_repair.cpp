// Restoring corrupted files from a copy that reads good, never losing either file.

#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/support.h"
#include "digest/filedigest.h"
#include "verify/repair.h"
#include "verify/verificationsession.h"
#include "workspace/jobrunner.h"

#include "filetimes.h"
#include "mounts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class Case {
    GoodCopy,
    CopyAlsoCorrupted, // the copy's bytes changed too, its size and date as they were
    CopyChanged,       // the copy is written to while it is read
    NoCopy,            // no other record holds the content
    CopyOffline,       // the copy's disk is not connected (its old place still holds a good file)
    TargetChanged,     // the corrupted file was written to after it was verified
    ReadOnlyTarget,    // the corrupted file's folder is on a read-only filesystem
    DiskFull,          // its filesystem has no room for the good copy beside it
};

class NoQueue : public RecordQueue
{
public:
    void enqueue(FileDat *) override {}
};

// Other than a block, so that reading the copy takes several blocks.
QByteArray content()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3 * DigestBlockSize + 100; ++i)
        bytes += QByteArray::number(i) + ' ';
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file");
}

qint64 exactTimeOfFile(const QString &path)
{
    const std::optional<RegularFileFacts> facts = regularFileFacts(path);
    return facts ? facts->exactTime : NoExactTime;
}

// The trash's files of the test mode's data folder, with their contents.
QList<QByteArray> trashedContents()
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
    QList<QByteArray> contents;
    QDirIterator files(trash, QDir::Files | QDir::Hidden);
    while (files.hasNext())
        contents << readAll(files.next());
    return contents;
}

QString outcomeName(RepairOutcome outcome)
{
    switch (outcome) {
    case RepairOutcome::Restored: return u"restored"_s;
    case RepairOutcome::NoGoodCopy: return u"no good copy"_s;
    case RepairOutcome::TargetChanged: return u"target changed"_s;
    case RepairOutcome::WriteFailed: return u"write failed"_s;
    case RepairOutcome::ResultDiffers: return u"result differs"_s;
    case RepairOutcome::Stopped: return u"stopped"_s;
    }
    return {};
}

// Two folders holding the same file, catalogued and digested; then the first one's file is
// damaged in place and a full verification finds it corrupted.
struct Fixture
{
    QTemporaryDir dir;
    QString target = dir.filePath(u"a/data.bin"_s);
    QString copy = dir.filePath(u"b/data.bin"_s);
    QByteArray good = content();
    QByteArray bad;
    Catalogue catalogue;
    Mounts mounts;
    std::unique_ptr<VerificationSession> session;

    // A filesystem of its own for the target's folder, mounted with these options.
    bool mountTargetFolder(const QString &options)
    {
        return mounts.mount({u"-t"_s, u"tmpfs"_s, u"-o"_s, options, u"tmpfs"_s, dir.filePath(u"a"_s)});
    }

    void makeFiles(bool copyHoldsContent)
    {
        writeFile(target, good);
        writeFile(copy, copyHoldsContent ? good : QByteArray(good).replace('1', '7'));
        QVERIFY(setExactModificationTime(target, 1'600'000'000, 250));
        QVERIFY(setExactModificationTime(copy, 1'500'000'000, 500)); // another date than the target's
        NoQueue queue;
        addDiskFolderRecords(catalogue, nullptr, dir.path(), queue);
        const std::atomic<bool> noStop{false};
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                catalogue.setRecordDigest(record.get(), digestFile(record->filePath(), noStop).toLower(), StateDone);
        });
        QVERIFY(damageKeepingSizeAndTime(target));
        bad = readAll(target);
    }

    void verify()
    {
        session = std::make_unique<VerificationSession>(catalogue, snapshotRecords(catalogue, nullptr), VerifyMode::Full);
        const std::atomic<bool> noStop{false};
        Verification verification(session->snapshot(), VerifyMode::Full);
        std::vector<VerifyResult> found;
        verification.run({[&](VerifyResult &&result) { found.push_back(std::move(result)); }, [](const VerifyProgress &) {}},
                         noStop);
        session->add(std::move(found));
    }

    FileDat *record(const QString &path) const
    {
        return catalogue.findFirstRecord([&](const FileDat &r) { return r.filePath() == path; });
    }
    // The names in the target's folder: no file written and left behind.
    QStringList targetFolder() const
    {
        return QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

class TestRepair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void restoresFromAGoodCopyOnly_data()
    {
        QTest::addColumn<Case>("situation");
        QTest::addColumn<BadFileKeeping>("keeping");
        QTest::addColumn<RestoredDate>("date");
        QTest::addColumn<RepairOutcome>("outcome");

        const auto keep = BadFileKeeping::KeepCorrupt;
        const auto trash = BadFileKeeping::Trash;
        const auto ofCopy = RestoredDate::OfCopy;
        const auto recorded = RestoredDate::Recorded;
        QTest::newRow("good copy, bad file kept, date of the copy") << Case::GoodCopy << keep << ofCopy << RepairOutcome::Restored;
        QTest::newRow("good copy, bad file to the trash, recorded date") << Case::GoodCopy << trash << recorded << RepairOutcome::Restored;
        QTest::newRow("copy also corrupted") << Case::CopyAlsoCorrupted << keep << ofCopy << RepairOutcome::NoGoodCopy;
        QTest::newRow("copy changed while read") << Case::CopyChanged << keep << ofCopy << RepairOutcome::NoGoodCopy;
        QTest::newRow("no copy") << Case::NoCopy << keep << ofCopy << RepairOutcome::NoGoodCopy;
        QTest::newRow("copy on an offline disk") << Case::CopyOffline << keep << ofCopy << RepairOutcome::NoGoodCopy;
        QTest::newRow("target changed since verified") << Case::TargetChanged << keep << ofCopy << RepairOutcome::TargetChanged;
        QTest::newRow("read-only target") << Case::ReadOnlyTarget << keep << ofCopy << RepairOutcome::WriteFailed;
        QTest::newRow("disk full while writing") << Case::DiskFull << keep << ofCopy << RepairOutcome::WriteFailed;
    }

    void restoresFromAGoodCopyOnly()
    {
        QFETCH(Case, situation);
        QFETCH(BadFileKeeping, keeping);
        QFETCH(RestoredDate, date);
        QFETCH(RepairOutcome, outcome);

        Fixture f;
        if ((situation == Case::ReadOnlyTarget || situation == Case::DiskFull) && !Mounts::canMount())
            QSKIP("a read-only or full filesystem needs root to mount one (root ignores permissions)");
        // Room for the file and a little, not for a second one beside it.
        if (situation == Case::DiskFull)
            QVERIFY(f.mountTargetFolder(u"size=%1k"_s.arg(f.good.size() / 1024 + 12)));
        if (situation == Case::ReadOnlyTarget)
            QVERIFY(f.mountTargetFolder(u"size=1m"_s));
        f.makeFiles(situation != Case::NoCopy);
        if (situation == Case::CopyAlsoCorrupted)
            QVERIFY(damageKeepingSizeAndTime(f.copy));
        f.verify();
        QCOMPARE(f.session->pending(VerifyOutcome::Corrupted), situation == Case::CopyAlsoCorrupted ? 2 : 1);
        const QByteArray copyBefore = readAll(f.copy);
        const qint64 targetTime = exactTimeOfFile(f.target);
        const qint64 copyTime = exactTimeOfFile(f.copy);

        FileDat *targetRecord = f.record(f.target);
        std::vector<RepairCandidate> candidates = f.session->repairCandidates({targetRecord});
        QCOMPARE(candidates.size(), size_t(1));
        QCOMPARE(candidates[0].copies.size(), size_t(situation == Case::NoCopy ? 0 : 1));
        if (situation == Case::CopyOffline) {
            auto offline = std::make_shared<SnapshotDisk>();
            offline->reach = FileReach::Kind::DiskOffline;
            candidates[0].copies[0].disk = offline;
        }
        if (situation == Case::TargetChanged)
            writeFile(f.target, f.bad + "more");
        if (situation == Case::ReadOnlyTarget)
            QVERIFY(f.mounts.run(u"mount"_s, {u"-o"_s, u"remount,ro"_s, QFileInfo(f.target).path()}));
        const QByteArray targetBefore = readAll(f.target);
        // Root restores a file of another user's: it stays theirs.
        const bool root = ::geteuid() == 0;
        if (root && situation != Case::ReadOnlyTarget)
            QCOMPARE(::chown(QFile::encodeName(f.target).constData(), 4321, 4322), 0);

        const std::atomic<bool> noStop{false};
        Repair repair({keeping, date}, noStop);
        if (situation == Case::CopyChanged) {
            repair.setAfterBlock([&](const QString &copyPath) {
                // A writer appends and puts the bytes back: the size and content end as they
                // were, only the time tells.
                QVERIFY(setExactModificationTime(copyPath, copyTime / 1'000'000'000 + 60, 0));
            });
        }
        const RepairResult result = repair.restore(candidates[0]);
        QCOMPARE(outcomeName(result.outcome), outcomeName(outcome));
        QCOMPARE(result.record, targetRecord);

        // The copy is never touched.
        QCOMPARE(readAll(f.copy), copyBefore);
        if (outcome != RepairOutcome::Restored) {
            QCOMPARE(readAll(f.target), targetBefore);
            QCOMPARE(f.targetFolder(), QStringList{u"data.bin"_s});
            if (outcome == RepairOutcome::WriteFailed)
                QVERIFY(!result.reason.isEmpty());
            QCOMPARE(f.session->applyRepairs({result}).changed, 0);
            QCOMPARE(targetRecord->confirmedAt, quint32(0));
            return;
        }
        QCOMPARE(readAll(f.target), f.good);
        QCOMPARE(result.copyPath, f.copy);
        if (root) {
            struct stat status;
            QCOMPARE(::stat(QFile::encodeName(f.target).constData(), &status), 0);
            QCOMPARE(std::pair(status.st_uid, status.st_gid), std::pair(uid_t(4321), gid_t(4322)));
        }
        QCOMPARE(exactTimeOfFile(f.target), date == RestoredDate::OfCopy ? copyTime : targetTime);
        // The corrupted file is kept, beside or in the trash.
        if (keeping == BadFileKeeping::KeepCorrupt) {
            QCOMPARE(result.keptAs, f.target + u".corrupt"_s);
            QCOMPARE(readAll(result.keptAs), f.bad);
            QCOMPARE(f.targetFolder(), (QStringList{u"data.bin"_s, u"data.bin.corrupt"_s}));
        } else {
            QVERIFY(result.keptAs.isEmpty());
            QVERIFY(trashedContents().contains(f.bad));
            QCOMPARE(f.targetFolder(), QStringList{u"data.bin"_s});
        }
        // The record is confirmed with the file as it now is, and no longer waits to be repaired.
        QCOMPARE(f.session->applyRepairs({result}).changed, 1);
        QVERIFY(targetRecord->confirmedAt != 0);
        QCOMPARE(targetRecord->finding, quint8(FindingNone));
        QCOMPARE(targetRecord->exactTime, exactTimeOfFile(f.target));
        QCOMPARE(f.session->pending(VerifyOutcome::Corrupted), 0);
        QVERIFY(f.session->repairCandidates({}).empty());
    }

    // A second repair of a file whose name.corrupt exists keeps both corrupted versions.
    void keepsAnEarlierCorruptFile()
    {
        Fixture f;
        f.makeFiles(true);
        writeFile(f.target + u".corrupt"_s, "an earlier one");
        f.verify();
        const std::atomic<bool> noStop{false};
        Repair repair({BadFileKeeping::KeepCorrupt, RestoredDate::OfCopy}, noStop);
        const RepairResult result = repair.restore(f.session->repairCandidates({})[0]);
        QCOMPARE(outcomeName(result.outcome), outcomeName(RepairOutcome::Restored));
        QCOMPARE(result.keptAs, f.target + u".corrupt.1"_s);
        QCOMPARE(readAll(result.keptAs), f.bad);
        QCOMPARE(readAll(f.target + u".corrupt"_s), QByteArray("an earlier one"));
    }

    // The file the digest worker reads is left alone.
    void leavesTheRecordBeingDigested()
    {
        Fixture f;
        f.makeFiles(true);
        f.verify();
        QCOMPARE(f.session->repairCandidates({}).size(), size_t(1));
        f.catalogue.setRecordState(f.record(f.target), StateComputing);
        QVERIFY(f.session->repairCandidates({}).empty());
    }

    // As a job: it restores in its turn; stopped before, it touches nothing and says so.
    void runsAsAJob_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<RepairOutcome>("outcome");
        QTest::newRow("run") << false << RepairOutcome::Restored;
        QTest::newRow("stopped first") << true << RepairOutcome::Stopped;
    }
    void runsAsAJob()
    {
        QFETCH(bool, stopFirst);
        QFETCH(RepairOutcome, outcome);
        Fixture f;
        f.makeFiles(true);
        f.verify();
        JobRunner runner(std::make_unique<RepairJob>(f.session->repairCandidates({}),
                                                     RepairOptions{BadFileKeeping::KeepCorrupt, RestoredDate::OfCopy}));
        QSignalSpy finished(&runner, &JobRunner::finished);
        if (stopFirst)
            runner.stop();
        runner.start();
        QVERIFY(finished.wait(60'000));
        QCOMPARE(finished.at(0).at(0).toBool(), !stopFirst);
        const auto &results = static_cast<RepairJob &>(runner.job()).results();
        QCOMPARE(results.size(), size_t(1));
        QCOMPARE(outcomeName(results[0].outcome), outcomeName(outcome));
        QCOMPARE(readAll(f.target), stopFirst ? f.bad : f.good);
        QCOMPARE(readAll(f.copy), f.good);
    }
};

QTEST_GUILESS_MAIN(TestRepair)
#include "tst_repair.moc"
