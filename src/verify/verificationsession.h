#pragma once

#include "verify/repair.h"
#include "verify/verification.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CatalogueCheck;
class DiskArbiter;
class JobRunner;
class QObject;

// One reading of the disk against the catalogue, as the window and the command line share it:
// the snapshot of the records it verifies, the record each result names, the reading run as a
// job, and the results kept until the user applies them, each kind on its own request.
//
// A result is applied only to a record that is still in the catalogue and unchanged since the
// snapshot (name, real file, size, date, digest): a record disposed of meanwhile loses its results
// as it goes, and one changed meanwhile is left alone. Every change goes through the catalogue's
// setters, so its observers hear of it. A result applied, or left alone, is taken off the list.
class VerificationSession : private CatalogueObserver
{
public:
    struct Applied
    {
        int changed = 0;
        int leftAlone = 0; // changed since the snapshot, or nowhere to go
        int queued = 0;    // to be changed once the digest queue has their new digest

        Applied &operator+=(const Applied &other);
    };

    // Where the reading runs: it takes its turn on the disks with the arbiter (none: no one else
    // reads); its runner is a child of the owner when there is one (the window that shows it),
    // and goes with the session all the same.
    struct Runner
    {
        DiskArbiter *disks; // a Runner{} has none of either
        QObject *owner;
    };

    // Verifies the snapshot's records; the results are kept for applying.
    VerificationSession(Catalogue &catalogue, SharedSnapshot snapshot, VerifyMode mode, Runner runner = {});
    // Looks the files below the disk folders up among the catalogue's records; nothing is kept,
    // since nothing of it is applied.
    VerificationSession(Catalogue &catalogue, const QStringList &diskFolders, Runner runner = {});
    ~VerificationSession();
    VerificationSession(const VerificationSession &) = delete;
    VerificationSession &operator=(const VerificationSession &) = delete;

    // What walking disk folders passes over; the system names unless told otherwise. Set before
    // the reading starts.
    void setSkipList(const SkipList &skip);
    // A run that applies nothing keeps no results: those found are only handed out.
    void keepNoResults() { m_keeps = false; }
    // How much of the records to read; before the reading starts.
    void setSlice(const VerifySlice &slice);
    // The records are left as they were, but for what is applied to them.
    void rememberNothing() { m_remembers = false; }
    // How many records took what the reading found; the catalogue does not count it as a change of
    // its owner's.
    qint64 remembered() const { return m_remembered; }
    // What tells the dates verification keeps in the records.
    void setClock(SecondsClock clock) { m_clock = std::move(clock); }

    // Starts and stops the reading, and tells its progress; resultsReady() says that
    // takeFound() has more, finished() follows the last of them.
    JobRunner &runner() { return *m_runner; }
    const JobRunner &runner() const { return *m_runner; }
    // What the reading found since last asked, in the order found; those to apply are kept. The
    // records remember it as they are told (see remember()).
    std::vector<VerifyResult> takeFound();
    const DiskReading &reading() const { return *m_reading; }
    // The verification; none when disk files are checked.
    const Verification *verification() const { return m_verification; }
    // The check of disk files; none when records are verified.
    const CatalogueCheck *check() const { return m_check; }
    // The records verified, as they were when the session began; none when disk files are checked.
    const SharedSnapshot &snapshot() const { return m_snapshot; }

    // The record as the snapshot saw it; none for a record the snapshot does not hold.
    const RecordSnapshot *storedOf(const FileDat *record) const;
    // Whether the catalogue disposed of the record since the session began, or was replaced.
    bool isGone(const FileDat *record) const;

    // Results to apply, as the reading found them; applying takes them off.
    void add(std::vector<VerifyResult> results);
    const std::vector<VerifyResult> &results() const { return m_results; }
    // How many results of the outcome wait to be applied.
    qint64 pending(VerifyOutcome outcome) const;

    // Modified records take their new size, date and digest and are done. Those of a quick run,
    // which has no digest, become pending and join the queue, keeping their size, date and digest
    // until the queue has the new digest; the queue never replaces the digest of a file whose
    // size and date are what the record knows (see DigestQueue::corrupted).
    Applied updateModified(RecordQueue &queue);
    // Records that had no digest take the one computed.
    Applied storeDigests();
    // A corrupted record takes the digest its file has now: only the one named.
    Applied acceptCorrupted(const FileDat *record);
    // Every corrupted record takes the digest its file has now.
    Applied acceptAllCorrupted();
    // The corrupted records named (every one when none is named) that are unchanged since the
    // snapshot, each with the other records of the catalogue that hold its digest and size; where
    // their files are now is looked up with the locator, when there is one.
    std::vector<RepairCandidate> repairCandidates(const std::vector<const FileDat *> &which,
                                                  const DiskLocator *locator = nullptr) const;
    // Restored records take the size and date of their file as restored and are confirmed, their
    // corrupted results taken off the list; records changed meanwhile are left alone.
    Applied applyRepairs(const std::vector<RepairResult> &repairs);
    Applied markMissing();
    // Moved records point at their new file. The catalogue has no rename of a record, so one whose
    // file has another name is replaced by a copy with that name (comment and digest kept).
    Applied moveMoved(RecordQueue &queue);
    // New files become pending records, queued, in the catalogue folder that adding their disk
    // folder would have chosen: below the catalogue folder of the nearest disk folder above them
    // that holds the real file of a verified record still in the catalogue, by the names between.
    Applied addNew(RecordQueue &queue);

    // Once a full verification ran to its end: each disk whose every record in the catalogue it
    // verified, none on a disk that was not connected, keeps the date and how they came out as
    // its last complete verification. Returns how many disks did.
    int noteCompleteDiskVerifications(const QDateTime &when);

private:
    VerificationSession(Catalogue &catalogue, SharedSnapshot snapshot, std::unique_ptr<DiskReading> reading,
                        Runner runner);
    // Records unchanged since the snapshot keep what a verification found, whether or not it is
    // applied, since it changes nothing of what they describe: a file found equal to the digest
    // is confirmed now and its finding cleared; one found missing (or moved away) or corrupted
    // keeps that finding, since the first run that found it so; one found there in another
    // version is no longer missing. Unreadable and offline files tell nothing.
    void remember(const std::vector<VerifyResult> &found);
    // The record's file holds its digest now: confirmed, nothing found wrong.
    void confirm(FileDat *record);
    void rememberOf(FileDat *record, quint32 confirmedAt, quint8 finding, quint32 findingSince);
    // The record behind a result when it is there and unchanged, else none.
    FileDat *liveRecord(const VerifyResult &result) const;
    // Takes the results of a kind off the list and hands each to apply.
    template <typename Apply>
    Applied applyEach(VerifyOutcome outcome, Apply apply);
    // The catalogue folders of the verified records still in the catalogue, by their disk folders.
    QHash<QString, Folder *> liveFolders() const;
    Folder *folderForNewFile(const QHash<QString, Folder *> &folders, const QString &diskFolder);
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void catalogueAboutToBeReset() override;

    Catalogue &m_catalogue;
    SharedSnapshot m_snapshot;
    mutable std::unordered_map<const FileDat *, const RecordSnapshot *> m_stored; // into m_snapshot, made when first asked
    std::unordered_set<const FileDat *> m_gone; // disposed of since the session began
    bool m_replaced = false;                    // the catalogue the records belong to is gone
    DiskReading *m_reading;                     // the runner's job
    const Verification *m_verification = nullptr;
    const CatalogueCheck *m_check = nullptr;
    std::unique_ptr<JobRunner> m_runner;
    bool m_keeps;
    std::vector<VerifyResult> m_results;
    SecondsClock m_clock = secondsNow;
    bool m_remembers = true;
    qint64 m_remembered = 0;
};
