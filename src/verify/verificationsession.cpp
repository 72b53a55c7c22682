/*
 * Runs one disk reading through a JobRunner (a Verification of a snapshot, or a CatalogueCheck of
 * disk folders), collects its results as takeFound drains them, and applies the outcomes the
 * caller chooses to the catalogue. As a catalogue observer it records removed records in m_gone
 * and a reset in m_replaced, and drops their pending results. liveRecord hands out a record only
 * while it is still present and still matches its snapshot, so no result is applied to a record
 * changed in the meantime. Each apply method takes its results out of m_results and counts what it
 * changed, left alone or queued, and confirmations are stored on records through
 * setRecordVerification.
 */
#include "verify/verificationsession.h"

#include "catalogue/support.h"
#include "verify/cataloguecheck.h"
#include "workspace/jobrunner.h"

#include <QDir>

#include <algorithm>

// Sums the counts of several applications, as acceptAllCorrupted does for one record at a time.
VerificationSession::Applied &VerificationSession::Applied::operator+=(const Applied &other)
{
    changed += other.changed;
    leftAlone += other.leftAlone;
    queued += other.queued;
    return *this;
}

VerificationSession::VerificationSession(Catalogue &catalogue, SharedSnapshot snapshot, VerifyMode mode, Runner runner)
    : VerificationSession(catalogue, snapshot, std::make_unique<Verification>(snapshot, mode), runner)
{
    // m_reading points at the reading the runner owns; this typed pointer also tells later calls
    // that the session is a verification.
    m_verification = static_cast<const Verification *>(m_reading);
}

VerificationSession::VerificationSession(Catalogue &catalogue, const QStringList &diskFolders, Runner runner)
    : VerificationSession(catalogue, nullptr, std::make_unique<CatalogueCheck>(catalogue, diskFolders), runner)
{
    // A catalogue check has no snapshot, and m_keeps is false so takeFound hands its results out
    // without keeping them for applying.
    m_check = static_cast<const CatalogueCheck *>(m_reading);
    m_keeps = false;
}

// The runner owns the reading; m_reading is only a pointer to it, valid until m_runner is reset in
// the destructor.
VerificationSession::VerificationSession(Catalogue &catalogue, SharedSnapshot snapshot,
                                         std::unique_ptr<DiskReading> reading, Runner runner)
    : m_catalogue(catalogue), m_snapshot(std::move(snapshot)), m_reading(reading.get()),
      m_runner(std::make_unique<JobRunner>(std::move(reading), runner.disks, runner.owner)), m_keeps(true)
{
    // Registered so that removals and resets of the catalogue reach recordsAboutToBeRemoved and
    // catalogueAboutToBeReset.
    m_catalogue.addObserver(this);
}

VerificationSession::~VerificationSession()
{
    m_runner.reset(); // stops the reading and waits for its thread before the results go
    m_catalogue.removeObserver(this);
}

void VerificationSession::setSkipList(const SkipList &skip)
{
    m_reading->setSkipList(skip);
}

void VerificationSession::setSlice(const VerifySlice &slice)
{
    // Only a verification reads by slices; for a catalogue check the slice is ignored.
    if (m_verification)
        static_cast<Verification *>(m_reading)->setSlice(slice);
}

std::vector<VerifyResult> VerificationSession::takeFound()
{
    // takeResults hands over what was found since the last call; remembering looks at every
    // result, while add keeps only those still tied to live records.
    std::vector<VerifyResult> found = m_reading->takeResults();
    if (m_verification && m_remembers)
        remember(found);
    if (m_keeps)
        add(found);
    return found;
}

void VerificationSession::remember(const std::vector<VerifyResult> &found)
{
    // One time stamp serves the whole batch, so results delivered together share it.
    const quint32 now = verifySecondsOf(m_clock());
    for (const VerifyResult &result : found) {
        FileDat *record = result.record ? liveRecord(result) : nullptr;
        if (!record)
            continue;
        const auto keepFinding = [&](quint8 finding) {
            // A finding already held with a start keeps that start; any other starts now.
            // Corrupted since 1000 and found corrupted again at 2000 keeps 1000; missing since
            // 1000 then found corrupted at 2000 gives 2000. confirmedAt is never changed here.
            const quint32 since = record->finding == finding && record->findingSince != 0 ? record->findingSince : now;
            rememberOf(record, record->confirmedAt, finding, since);
        };
        switch (result.outcome) {
        case VerifyOutcome::Ok:
            confirm(record);
            break;
        case VerifyOutcome::Corrupted:
            keepFinding(FindingCorrupted);
            break;
        case VerifyOutcome::Missing:
        // A moved record counts as missing until the move is applied: nothing is at its recorded
        // place.
        case VerifyOutcome::Moved:
            keepFinding(FindingMissing);
            break;
        case VerifyOutcome::Modified:
        // The file is there again, so only a missing finding is cleared; a corrupted finding and
        // confirmedAt stay as they were.
        case VerifyOutcome::Unchanged:
            if (record->finding == FindingMissing)
                rememberOf(record, record->confirmedAt, FindingNone, 0);
            break;
        // Offline, Unreadable, Digested, New and Catalogued results leave what the record
        // remembers as it is.
        default:
            break;
        }
    }
}

void VerificationSession::confirm(FileDat *record)
{
    rememberOf(record, verifySecondsOf(m_clock()), FindingNone, 0);
}

void VerificationSession::rememberOf(FileDat *record, quint32 confirmedAt, quint8 finding, quint32 findingSince)
{
    // Counted only when setRecordVerification reports that it changed the record.
    if (m_catalogue.setRecordVerification(record, confirmedAt, finding, findingSince))
        ++m_remembered;
}

const RecordSnapshot *VerificationSession::storedOf(const FileDat *record) const
{
    if (!m_snapshot)
        return nullptr;
    // The index from record to snapshot entry is built on the first ask and reused afterwards.
    if (m_stored.empty()) { // most readings find everything as it was and never ask
        m_stored.reserve(m_snapshot->size());
        for (const RecordSnapshot &stored : *m_snapshot)
            m_stored.emplace(stored.record, &stored);
    }
    const auto found = m_stored.find(record);
    return found == m_stored.end() ? nullptr : found->second;
}

bool VerificationSession::isGone(const FileDat *record) const
{
    // After a reset every record counts as gone, whether or not it was named in a removal.
    return m_replaced || m_gone.count(record);
}

void VerificationSession::add(std::vector<VerifyResult> results)
{
    for (VerifyResult &result : results) {
        // Results for new files are always kept; those for records only while the record is in
        // this snapshot and has not been removed.
        if (!result.record || (storedOf(result.record) && !isGone(result.record)))
            m_results.push_back(std::move(result));
    }
}

qint64 VerificationSession::pending(VerifyOutcome outcome) const
{
    return std::count_if(m_results.begin(), m_results.end(),
                         [&](const VerifyResult &result) { return result.outcome == outcome; });
}

// Returns null for a record absent from the snapshot, removed, or whose name, real path, size,
// date, exact time or digest differ from the snapshot's, so a result about an older version is
// never written over newer data.
FileDat *VerificationSession::liveRecord(const VerifyResult &result) const
{
    const RecordSnapshot *stored = storedOf(result.record);
    if (!stored || isGone(result.record))
        return nullptr;
    const RecordSnapshot &was = *stored;
    // The snapshot holds the catalogue's own record, which is ours to change once it proved alive.
    FileDat *record = const_cast<FileDat *>(was.record);
    const bool unchanged = record->diskName() == was.name && record->realPath == was.realPath && record->size == was.size
        && record->fileDate == was.date && record->exactTime == was.exactTime && record->md5 == was.md5;
    return unchanged ? record : nullptr;
}

template <typename Apply>
VerificationSession::Applied VerificationSession::applyEach(VerifyOutcome outcome, Apply apply)
{
    std::vector<VerifyResult> chosen;
    // stable_partition moves the results of this outcome to the end, both groups keeping their
    // order. They leave m_results before any is applied, so each is applied at most once; one that
    // fails counts as left alone and is not tried again.
    const auto kept = std::stable_partition(m_results.begin(), m_results.end(),
                                            [&](const VerifyResult &result) { return result.outcome != outcome; });
    std::move(kept, m_results.end(), std::back_inserter(chosen));
    m_results.erase(kept, m_results.end());
    Applied applied;
    for (const VerifyResult &result : chosen) {
        if (apply(result))
            ++applied.changed;
        else
            ++applied.leftAlone;
    }
    return applied;
}

VerificationSession::Applied VerificationSession::updateModified(RecordQueue &queue)
{
    int queued = 0;
    Applied applied = applyEach(VerifyOutcome::Modified, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (!record)
            return false;
        if (result.digest.isEmpty()) {
            // Size, date and digest change together, once the digest is known: a run cut short
            // leaves the record as it was.
            m_catalogue.setRecordState(record, StatePending);
            // applyEach counts a queued record as changed, so the queued ones are moved from
            // changed to queued below: five modified results, two of them without a digest, give
            // changed 3 and queued 2.
            queue.enqueue(record);
            ++queued;
            return true;
        }
        // With the digest known, the new size, date and digest are written together and the record
        // is confirmed now.
        m_catalogue.setRecordFile(record, result.size, result.date, result.exactTime);
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
        confirm(record);
        return true;
    });
    applied.changed -= queued;
    applied.queued = queued;
    return applied;
}

VerificationSession::Applied VerificationSession::storeDigests()
{
    return applyEach(VerifyOutcome::Digested, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (!record)
            return false;
        // The size and date are those of the version whose digest was read.
        m_catalogue.setRecordFile(record, result.size, result.date, result.exactTime);
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
        return true;
    });
}

VerificationSession::Applied VerificationSession::acceptCorrupted(const FileDat *which)
{
    Applied applied;
    // Only the first corrupted result of that record is taken.
    const auto named = std::find_if(m_results.begin(), m_results.end(), [&](const VerifyResult &result) {
        return result.outcome == VerifyOutcome::Corrupted && result.record == which;
    });
    if (named == m_results.end())
        return applied;
    const VerifyResult result = std::move(*named);
    m_results.erase(named);
    FileDat *record = liveRecord(result);
    if (record) {
        // A corrupted result has the same size and date, so only the stored digest is replaced by
        // the one read.
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
        confirm(record);
    }
    // A result whose record is no longer live is still removed, and counted as left alone.
    ++(record ? applied.changed : applied.leftAlone);
    return applied;
}

std::vector<RepairCandidate> VerificationSession::repairCandidates(const std::vector<const FileDat *> &which,
                                                                   const DiskLocator *locator) const
{
    // An empty list means every corrupted result is a candidate.
    const std::unordered_set<const FileDat *> named(which.begin(), which.end());
    std::vector<RepairCandidate> candidates;
    QHash<QString, std::vector<size_t>> byDigest; // candidates by their digest
    for (const VerifyResult &result : m_results) {
        if (result.outcome != VerifyOutcome::Corrupted || (!named.empty() && !named.contains(result.record)))
            continue;
        // The digest worker's record is left alone, as every command that changes real files does.
        const FileDat *record = liveRecord(result);
        if (!record || record->state == StateComputing)
            continue;
        const RecordSnapshot &stored = *storedOf(result.record);
        // Candidates are indexed by stored digest so that one pass over the whole catalogue finds
        // copies for all of them; several candidates may share a digest.
        byDigest[stored.md5.toString()].push_back(candidates.size());
        candidates.push_back({stored, result.path, {result.size, result.date, result.exactTime}, {}});
    }
    if (candidates.empty())
        return candidates;
    // A fresh snapshot of the whole catalogue, taken with the locator so each copy carries where
    // its disk is now.
    const SharedSnapshot all = snapshotRecords(m_catalogue, nullptr, locator);
    for (const RecordSnapshot &record : *all) {
        const auto found = byDigest.constFind(record.md5.toString());
        if (found == byDigest.cend())
            continue;
        for (size_t index : *found) {
            RepairCandidate &candidate = candidates[index];
            // A copy is any other record with the same stored digest and the same stored size as
            // the target.
            if (record.record != candidate.target.record && record.size == candidate.target.size)
                candidate.copies.push_back(record);
        }
    }
    return candidates;
}

VerificationSession::Applied VerificationSession::applyRepairs(const std::vector<RepairResult> &repairs)
{
    Applied applied;
    for (const RepairResult &repair : repairs) {
        // Only a restored file changes the catalogue; other repair outcomes are passed over.
        if (repair.outcome != RepairOutcome::Restored)
            continue;
        const auto named = std::find_if(m_results.begin(), m_results.end(), [&](const VerifyResult &result) {
            return result.outcome == VerifyOutcome::Corrupted && result.record == repair.record;
        });
        // The corrupted result is removed even when its record is no longer live, so it cannot be
        // applied twice.
        FileDat *record = named == m_results.end() ? nullptr : liveRecord(*named);
        if (named != m_results.end())
            m_results.erase(named);
        if (!record) {
            ++applied.leftAlone;
            continue;
        }
        // The restored file's size and date are written; the stored digest is kept.
        m_catalogue.setRecordFile(record, repair.restored.size, repair.restored.date, repair.restored.exactTime);
        confirm(record);
        ++applied.changed;
    }
    return applied;
}

VerificationSession::Applied VerificationSession::acceptAllCorrupted()
{
    // Records are gathered first because acceptCorrupted erases from m_results, which would break
    // a loop over it.
    std::vector<const FileDat *> corrupted;
    for (const VerifyResult &result : m_results) {
        if (result.outcome == VerifyOutcome::Corrupted)
            corrupted.push_back(result.record);
    }
    Applied all;
    for (const FileDat *record : corrupted)
        all += acceptCorrupted(record);
    return all;
}

VerificationSession::Applied VerificationSession::markMissing()
{
    return applyEach(VerifyOutcome::Missing, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (record)
            m_catalogue.setRecordState(record, StateMissing);
        return record != nullptr;
    });
}

VerificationSession::Applied VerificationSession::moveMoved(RecordQueue &queue)
{
    return applyEach(VerifyOutcome::Moved, [&](const VerifyResult &result) {
        FileDat *record = liveRecord(result);
        if (!record)
            return false;
        // Splits the new path at its last slash: "/m/a/f.txt" gives real path "/m/a/" and name
        // "f.txt".
        const qsizetype slash = result.path.lastIndexOf(u'/');
        const QString realPath = result.path.left(slash + 1);
        const QString name = result.path.mid(slash + 1);
        // With the same name the record itself takes the new place; with another name a copy is
        // added to the same catalogue folder and the old record disposed of.
        if (name == record->diskName()) {
            m_catalogue.setRecordRealPath(record, realPath);
            m_catalogue.setRecordFile(record, result.size, result.date, result.exactTime);
            m_catalogue.setRecordState(record, StateDone);
            confirm(record);
            return true;
        }
        FileDat copy = *record;
        // The copy keeps the record's digest and everything else it holds, and is confirmed now
        // with no finding.
        copy.confirmedAt = verifySecondsOf(m_clock());
        copy.finding = FindingNone;
        copy.findingSince = 0;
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

// Maps each disk folder holding live records of the snapshot to the catalogue folder of those
// records; a later record in the same disk folder replaces an earlier one's entry.
QHash<QString, Folder *> VerificationSession::liveFolders() const
{
    QHash<QString, Folder *> folders;
    if (!m_snapshot)
        return folders;
    for (const RecordSnapshot &stored : *m_snapshot) {
        // Records disposed of are left out; those left point where they point now.
        if (isGone(stored.record))
            continue;
        // A disk that is not connected has no folder on the disks read; one read at another
        // place has its records' folders there.
        const FileDat *record = stored.record;
        if (record->realPath.isEmpty() || stored.isOffline())
            continue;
        // A record on a disk read elsewhere whose real path has not changed since the snapshot is
        // placed where the disk is now; otherwise its current real path counts.
        const bool followed = stored.isElsewhere() && record->realPath == stored.realPath;
        folders.insert(QDir::cleanPath(followed ? stored.folderToRead() : record->realPath), record->folder);
    }
    return folders;
}

Folder *VerificationSession::folderForNewFile(const QHash<QString, Folder *> &folders,
                                              const QString &diskFolder)
{
    // Climbs from the file's folder to the nearest known one, then adds the missing catalogue
    // folders downward: "/m/a/b/c" with "/m/a" known adds b, then c under it.
    QString above = QDir::cleanPath(diskFolder);
    QStringList below;
    while (!folders.contains(above)) {
        const qsizetype slash = above.lastIndexOf(u'/');
        // No known folder up to the root: the file is left alone.
        if (slash < 0 || above == QStringLiteral("/"))
            return nullptr;
        below.prepend(above.mid(slash + 1));
        // "/x" has its slash at 0, so its parent is "/" rather than an empty string.
        above = slash == 0 ? QStringLiteral("/") : above.left(slash);
    }
    Folder *folder = folders.value(above);
    for (const QString &name : below)
        folder = m_catalogue.findOrAddFolder(folder, name);
    return folder;
}

VerificationSession::Applied VerificationSession::addNew(RecordQueue &queue)
{
    const QHash<QString, Folder *> folders = liveFolders();
    return applyEach(VerifyOutcome::New, [&](const VerifyResult &result) {
        const qsizetype slash = result.path.lastIndexOf(u'/');
        Folder *folder = folderForNewFile(folders, result.path.left(slash + 1));
        if (!folder)
            return false;
        FileDat record;
        record.setNameFromDisk(result.path.mid(slash + 1));
        record.realPath = result.path.left(slash + 1);
        record.size = result.size;
        record.fileDate = result.date;
        record.exactTime = result.exactTime;
        // Pending: the queue is to compute its digest.
        record.state = StatePending;
        m_catalogue.addRecord(folder, record, queue);
        return true;
    });
}

int VerificationSession::noteCompleteDiskVerifications(const QDateTime &when)
{
    // Only a full verification notes disks, and nothing is noted once the catalogue was reset.
    if (!m_verification || m_verification->mode() != VerifyMode::Full || m_replaced)
        return 0;
    std::unordered_map<Disk::Number, qint64> complete; // the disks read whole, by their records
    for (const auto &[number, tally] : m_verification->disks()) {
        // A disk counts only when none of its records was offline, with the number of records
        // verified on it.
        if (tally.offline == 0)
            complete.emplace(number, tally.records);
    }
    if (complete.empty())
        return 0;
    // A disk with records the run did not verify (out of its scope, or added since) is not done.
    std::unordered_map<Disk::Number, qint64> catalogued;
    m_catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            if (complete.count(record->disk))
                ++catalogued[record->disk];
        }
    });
    int noted = 0;
    for (const auto &[number, verified] : complete) {
        const Disk *onShelf = m_catalogue.shelf().find(number);
        // The catalogue's count must equal the verified count: 40 records verified on a disk that
        // now holds 42 leaves it unnoted.
        if (!onShelf || catalogued[number] != verified)
            continue;
        Disk disk = *onShelf;
        // The tally's outcomes are copied to the disk and stamped with when.
        disk.lastVerification = m_verification->disks().at(number).outcome;
        disk.lastVerification.when = when;
        m_catalogue.updateDisk(disk);
        ++noted;
    }
    return noted;
}

void VerificationSession::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    // Kept so that later results for these records are dropped by add and refused by liveRecord.
    m_gone.insert(records.begin(), records.end());
    std::erase_if(m_results, [&](const VerifyResult &result) { return result.record && m_gone.count(result.record); });
}

void VerificationSession::catalogueAboutToBeReset()
{
    // Permanent for this session; results for records go, those for new files stay.
    m_replaced = true;
    std::erase_if(m_results, [](const VerifyResult &result) { return result.record != nullptr; });
}
