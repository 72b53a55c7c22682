#pragma once

#include "verify/verification.h"

#include <QHash>

#include <unordered_map>
#include <vector>

// The results of a verification, kept until the user applies them, each kind on its own request.
// A result is applied only to a record that is still in the catalogue and unchanged since the
// snapshot (name, real file, size, date, digest): a record disposed of meanwhile loses its results
// as it goes, and one changed meanwhile is left alone. Every change goes through the catalogue's
// setters, so its observers hear of it. A result applied, or left alone, is taken off the list.
class VerificationResults : private CatalogueObserver
{
public:
    struct Applied
    {
        int changed = 0;
        int leftAlone = 0; // changed since the snapshot, or nowhere to go
        int queued = 0;    // to be changed once the digest queue has their new digest
    };

    VerificationResults(Catalogue &catalogue, SharedSnapshot snapshot);
    ~VerificationResults();
    VerificationResults(const VerificationResults &) = delete;
    VerificationResults &operator=(const VerificationResults &) = delete;

    void add(std::vector<VerifyResult> results);
    const std::vector<VerifyResult> &results() const { return m_results; }

    // Modified records take their new size, date and digest and are done. Those of a quick run,
    // which has no digest, become pending and join the queue, keeping their size, date and digest
    // until the queue has the new digest; the queue never replaces the digest of a file whose
    // size and date are what the record knows (see DigestQueue::corrupted).
    Applied updateModified(RecordQueue &queue);
    // Records that had no digest take the one computed.
    Applied storeDigests();
    // A corrupted record takes the digest its file has now: only the one named.
    Applied acceptCorrupted(const FileDat *record);
    Applied markMissing();
    // Moved records point at their new file. The catalogue has no rename of a record, so one whose
    // file has another name is replaced by a copy with that name (comment and digest kept).
    Applied moveMoved(RecordQueue &queue);
    // New files become pending records, queued, in the catalogue folder that adding their disk
    // folder would have chosen: below the catalogue folder of the nearest disk folder above them
    // that holds the real file of a verified record still in the catalogue, by the names between.
    Applied addNew(RecordQueue &queue);

private:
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
    std::unordered_map<const FileDat *, const RecordSnapshot *> m_stored; // into m_snapshot
    std::vector<VerifyResult> m_results;
};
