/*
 * Keeps the results of one verification against a snapshot of the records and applies them to the
 * catalogue, one outcome kind per call. The constructor indexes each snapshot entry by the
 * catalogue record it holds, then listens to the catalogue, whose removals and resets prune that
 * index and the results. Each apply takes its kind off the list through applyEach, checks every
 * record with liveRecord against its snapshot values, and counts what changed, was left alone or
 * was queued. addNew places new files through the disk folders of the records still indexed.
 */
#include "verify/applying.h"

#include "catalogue/support.h"

#include <QDir>

#include <algorithm>
#include <unordered_set>

VerificationResults::VerificationResults(Catalogue &catalogue, SharedSnapshot snapshot)
    : m_catalogue(catalogue), m_snapshot(std::move(snapshot))
{
    m_stored.reserve(m_snapshot->size());
    // A record listed twice keeps its first entry, as emplace does not replace one.
    for (const RecordSnapshot &record : *m_snapshot)
        m_stored.emplace(record.record, &record);
    // Listening starts only once the index is complete, so any removal heard finds its entry; the
    // destructor stops it.
    m_catalogue.addObserver(this);
}

VerificationResults::~VerificationResults()
{
    m_catalogue.removeObserver(this);
}

void VerificationResults::add(std::vector<VerifyResult> results)
{
    for (VerifyResult &result : results) {
        // Results of new files have no record and are always kept; those of a record already
        // removed since the snapshot are dropped here, as recordsAboutToBeRemoved does for results
        // already kept.
        if (!result.record || m_stored.count(result.record))
            m_results.push_back(std::move(result));
    }
}

FileDat *VerificationResults::liveRecord(const VerifyResult &result) const
{
    const auto found = m_stored.find(result.record);
    if (found == m_stored.end())
        return nullptr;
    const RecordSnapshot &was = *found->second;
    // The snapshot holds the catalogue's own record, which is ours to change once it proved alive.
    FileDat *record = const_cast<FileDat *>(was.record);
    // A difference in any of these means the record was changed after the snapshot, so the result
    // no longer describes it.
    const bool unchanged = record->diskName() == was.name && record->realPath == was.realPath && record->size == was.size
        && record->fileDate == was.date && record->exactTime == was.exactTime && record->md5 == was.md5;
    return unchanged ? record : nullptr;
}

template <typename Apply>
VerificationResults::Applied VerificationResults::applyEach(VerifyOutcome outcome, Apply apply)
{
    std::vector<VerifyResult> chosen;
    // The other kinds stay at the front in their order; the chosen tail is moved to a local list
    // and erased before any apply runs, so observer calls that erase from m_results during an
    // apply cannot disturb the loop.
    const auto kept = std::stable_partition(m_results.begin(), m_results.end(),
                                            [&](const VerifyResult &result) { return result.outcome != outcome; });
    std::move(kept, m_results.end(), std::back_inserter(chosen));
    m_results.erase(kept, m_results.end());
    Applied applied;
    // Each chosen result counts once: five Modified results of which one record changed meanwhile
    // give changed 4 and leftAlone 1.
    for (const VerifyResult &result : chosen) {
        if (apply(result))
            ++applied.changed;
        else
            ++applied.leftAlone;
    }
    return applied;
}

VerificationResults::Applied VerificationResults::updateModified(RecordQueue &queue)
{
    int queued = 0;
    Applied applied = applyEach(VerifyOutcome::Modified, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (!record)
            return false;
        // A quick run leaves the digest empty.
        if (result.digest.isEmpty()) {
            // Size, date and digest change together, once the digest is known: a run cut short
            // leaves the record as it was.
            m_catalogue.setRecordState(record, StatePending);
            queue.enqueue(record);
            ++queued;
            return true;
        }
        m_catalogue.setRecordFile(record, result.size, result.date, result.exactTime);
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
        return true;
    });
    // Queued results returned true and were counted as changed: three Modified, two of them
    // without digest, give changed 3 from applyEach, then changed 1 and queued 2.
    applied.changed -= queued;
    applied.queued = queued;
    return applied;
}

VerificationResults::Applied VerificationResults::storeDigests()
{
    return applyEach(VerifyOutcome::Digested, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (!record)
            return false;
        m_catalogue.setRecordFile(record, result.size, result.date, result.exactTime);
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
        return true;
    });
}

VerificationResults::Applied VerificationResults::acceptCorrupted(const FileDat *which)
{
    Applied applied;
    // Only the first Corrupted result of that record is taken; with none, all counts stay zero.
    const auto named = std::find_if(m_results.begin(), m_results.end(), [&](const VerifyResult &result) {
        return result.outcome == VerifyOutcome::Corrupted && result.record == which;
    });
    if (named == m_results.end())
        return applied;
    const VerifyResult result = std::move(*named);
    m_results.erase(named);
    FileDat *record = liveRecord(result);
    if (record)
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
    // A record changed since still loses its result, counted as left alone.
    ++(record ? applied.changed : applied.leftAlone);
    return applied;
}

VerificationResults::Applied VerificationResults::markMissing()
{
    return applyEach(VerifyOutcome::Missing, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (record)
            m_catalogue.setRecordState(record, StateMissing);
        return record != nullptr;
    });
}

VerificationResults::Applied VerificationResults::moveMoved(RecordQueue &queue)
{
    return applyEach(VerifyOutcome::Moved, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (!record)
            return false;
        // For "/a/b/f.txt" the slash is at 4, giving realPath "/a/b/" and name "f.txt"; with no
        // slash, realPath is empty and the name is the whole path.
        const qsizetype slash = result.path.lastIndexOf(u'/');
        const QString realPath = result.path.left(slash + 1);
        const QString name = result.path.mid(slash + 1);
        if (name == record->diskName()) {
            m_catalogue.setRecordRealPath(record, realPath);
            m_catalogue.setRecordFile(record, result.size, result.date, result.exactTime);
            m_catalogue.setRecordState(record, StateDone);
            return true;
        }
        // The copy is made and added before the original is disposed of, and record is not used
        // after disposeRecords.
        FileDat copy = *record;
        copy.setNameFromDisk(name);
        copy.realPath = realPath;
        copy.size = result.size;
        copy.fileDate = result.date;
        copy.exactTime = result.exactTime;
        copy.state = StateDone;
        m_catalogue.addRecord(record->folder, copy, queue);
        m_catalogue.disposeRecords({record});
        return true;
    });
}

QHash<QString, Folder *> VerificationResults::liveFolders() const
{
    QHash<QString, Folder *> folders;
    // This reads each record's current real path, not the snapshot's; cleanPath drops the trailing
    // slash, so "/a/b/" is keyed "/a/b". When records of one disk folder sit in several catalogue
    // folders, the last inserted wins.
    for (const auto &[identity, was] : m_stored) {
        // Records disposed of are no longer here; those left point where they point now.
        if (!identity->realPath.isEmpty())
            folders.insert(QDir::cleanPath(identity->realPath), identity->folder);
    }
    return folders;
}

Folder *VerificationResults::folderForNewFile(const QHash<QString, Folder *> &folders,
                                              const QString &diskFolder)
{
    // Climbs until a known disk folder is met, keeping the names passed: with "/a" known,
    // "/a/b/c/" becomes "/a/b/c", then "/a/b" with below ["c"], then "/a" with below ["b", "c"];
    // the folders b and then c are found or added beneath it.
    QString above = QDir::cleanPath(diskFolder);
    QStringList below;
    while (!folders.contains(above)) {
        const qsizetype slash = above.lastIndexOf(u'/');
        // A relative path, or reaching the root unmatched, yields no folder.
        if (slash < 0 || above == QStringLiteral("/"))
            return nullptr;
        below.prepend(above.mid(slash + 1));
        above = slash == 0 ? QStringLiteral("/") : above.left(slash);
    }
    Folder *folder = folders.value(above);
    for (const QString &name : below)
        folder = m_catalogue.findOrAddFolder(folder, name);
    return folder;
}

VerificationResults::Applied VerificationResults::addNew(RecordQueue &queue)
{
    // Built once, before any record is added, so records added here never serve as anchors;
    // folders added for one file are found again by findOrAddFolder for the next.
    const QHash<QString, Folder *> folders = liveFolders();
    return applyEach(VerifyOutcome::New, [&](const VerifyResult &result) {
        const qsizetype slash = result.path.lastIndexOf(u'/');
        Folder *folder = folderForNewFile(folders, result.path.left(slash + 1));
        // With no catalogue folder above, the file counts as left alone and its result still
        // leaves the list.
        if (!folder)
            return false;
        FileDat record;
        record.setNameFromDisk(result.path.mid(slash + 1));
        record.realPath = result.path.left(slash + 1);
        record.size = result.size;
        record.fileDate = result.date;
        record.exactTime = result.exactTime;
        record.state = StatePending;
        m_catalogue.addRecord(folder, record, queue);
        return true;
    });
}

void VerificationResults::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    const std::unordered_set<const FileDat *> leaving(records.begin(), records.end());
    for (const FileDat *record : records)
        m_stored.erase(record);
    // Results without a record are kept; the set makes each look-up constant time.
    std::erase_if(m_results, [&](const VerifyResult &result) { return result.record && leaving.count(result.record); });
}

void VerificationResults::catalogueAboutToBeReset()
{
    m_stored.clear();
    // After a reset no record result can apply; only those of new files remain.
    std::erase_if(m_results, [](const VerifyResult &result) { return result.record != nullptr; });
}
