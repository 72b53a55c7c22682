/*
 * Takes a snapshot of catalogue records, with where their disks are now, and checks it against the
 * disk. snapshotRecords copies the records on the catalogue's thread, sharing one SnapshotDisk
 * among consecutive records of the same folder and disk; Verification then works only on that
 * copy. Its read reports offline records without touching the disk, then looks at or digests each
 * reachable record in the order and amount the slice allows. When every record was reached, it
 * walks the folder trees above them to report new files and to match missing records to moved
 * ones. Results pass through tellOf, which tallies them by disk, to the found hook.
 */
#include "verify/verification.h"

#include "catalogue/support.h"
#include "digest/filedigest.h"
#include "disks/mounttable.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

QString folderOf(const QString &filePath)
{
    // The folder part keeps its trailing '/'; a path without any '/' gives empty text.
    return filePath.left(filePath.lastIndexOf(u'/') + 1);
}

// The path as QDir::cleanPath gives it, without making a copy of one that is clean already, as
// nearly all are.
QString cleanPath(const QString &path)
{
    // Examples: /a/b and / are taken as they are; /a//b, /a/./b and /a/b/ go through
    // QDir::cleanPath.
    const bool clean = !path.contains(u"//") && !path.contains(u"/./") && !path.contains(u"/../")
        && !path.endsWith(u"/.") && !path.endsWith(u"/..") && (path.size() <= 1 || !path.endsWith(u'/'));
    return clean ? path : QDir::cleanPath(path);
}

// Where the disks of records are now, asked once for each run of records with the same real
// folder and disk, as the records of a catalogue folder mostly are.
class DiskReaches
{
public:
    DiskReaches(const DiskShelf &shelf, const DiskLocator &locator) : m_shelf(shelf), m_locator(locator) {}

    std::shared_ptr<const SnapshotDisk> of(const FileDat &record)
    {
        // Records without a disk or real path get no disk snapshot.
        if (record.disk == Disk::None || record.realPath.isEmpty())
            return nullptr;
        // Only a found disk is reused: after a look-up that gave null, the next record looks up
        // again, even with the same folder and disk.
        if (m_last && record.disk == m_lastNumber && record.realPath == m_lastFolder)
            return m_last;
        m_lastNumber = record.disk;
        m_lastFolder = record.realPath;
        m_last = lookUp(record);
        return m_last;
    }

private:
    std::shared_ptr<const SnapshotDisk> lookUp(const FileDat &record) const
    {
        const Disk *disk = m_shelf.find(record.disk);
        if (!disk)
            return nullptr;
        auto found = std::make_shared<SnapshotDisk>();
        found->disk = *disk;
        // Without a name the reach is that of the folder itself: its path ends in a separator.
        const FileReach reach = reachOf(record.realPath, QString(), record.disk, m_shelf, m_locator);
        found->reach = reach.kind;
        // Only a folder reached elsewhere gets folderNow, which pathToRead uses in place of the
        // real path.
        if (reach.kind == FileReach::Kind::Elsewhere)
            found->folderNow = reach.path;
        // An offline disk gets no mount point.
        if (reach.kind == FileReach::Kind::DiskOffline)
            return found;
        const QString folderRead = withoutTrailingSeparator(reach.path);
        // Each place whose mount point holds the folder overwrites the one before, so the last
        // matching place in placesOf order stays.
        for (const DiskPlace &place : m_locator.placesOf(disk->identity)) {
            if (isAtOrBelow(folderRead, place.mountPoint))
                found->mountPoint = place.mountPoint;
        }
        return found;
    }

    const DiskShelf &m_shelf;
    const DiskLocator &m_locator;
    Disk::Number m_lastNumber = Disk::None;
    QString m_lastFolder;
    std::shared_ptr<const SnapshotDisk> m_last;
};

void collectRecords(const Folder *folder, std::vector<RecordSnapshot> &snapshot, DiskReaches *disks)
{
    // disks is null when no locator was given; the records then carry no disk snapshot.
    for (const auto &record : folder->records())
        snapshot.push_back({record.get(), record->diskName(), record->realPath, record->size, record->fileDate,
                            record->exactTime, record->md5, disks ? disks->of(*record) : nullptr,
                            record->confirmedAt, record->finding, record->findingSince});
}

// The files that records name, by disk folder; the names point into the records' snapshot. A
// file of a tree is looked up without a copy of its path: files come folder by folder.
class KnownFiles
{
public:
    // Returns whether the record's folder is new to the set. Records of a folder come together.
    bool add(const RecordSnapshot &record)
    {
        const QString &folder = record.folderToRead();
        // m_names points into m_byFolder, and it is looked up again only when the folder differs
        // from the last record's, so a run of records in one folder costs one hash look-up.
        const bool newFolder = !m_names || folder != m_lastRealPath;
        if (newFolder) {
            m_lastRealPath = folder;
            const QString clean = cleanPath(folder);
            // The key is the cleaned folder with a trailing '/', to match the folders that
            // contains cuts from clean walked paths.
            m_names = &m_byFolder[clean.endsWith(u'/') ? clean : clean + u'/'];
        }
        // The view points at the snapshot record's name text, so the snapshot has to outlive this
        // set.
        m_names->insert(QStringView(record.name));
        return newFolder;
    }

    // file: clean, as the walk of a clean root gives it.
    bool contains(const QString &file)
    {
        // A file with no '/' has an empty folder part, and its whole text is the name.
        const qsizetype slash = file.lastIndexOf(u'/');
        const QStringView folder = QStringView(file).left(slash + 1);
        // The last folder's names are kept, found or not, so the files of one walked folder share
        // one look-up.
        if (!m_lookedUp || folder != m_lookedUpFolder) {
            m_lookedUpFolder = folder.toString();
            const auto found = m_byFolder.find(m_lookedUpFolder);
            m_lookedUpNames = found == m_byFolder.end() ? nullptr : &found->second;
            m_lookedUp = true;
        }
        return m_lookedUpNames && m_lookedUpNames->count(QStringView(file).mid(slash + 1));
    }

private:
    struct ViewHash
    {
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    using Names = std::unordered_set<QStringView, ViewHash>;

    // Keyed by QString but hashed through QStringView, with the same hash the names use.
    std::unordered_map<QString, Names, ViewHash> m_byFolder;
    QString m_lastRealPath;
    Names *m_names = nullptr;
    bool m_lookedUp = false;
    QString m_lookedUpFolder;
    const Names *m_lookedUpNames = nullptr;
};

} // namespace

// Thrown from within the work, also from a walk of the disk, when a stop was asked for.
class DiskReading::Stopped
{
};

qint64 secondsNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString RecordSnapshot::filePath() const
{
    if (realPath.isEmpty())
        return {};
    // The name is joined with one '/' whether or not the real path ends in one: /m/a and /m/a/
    // both give /m/a/x for x.
    return realPath.endsWith(u'/') ? realPath + name : realPath + u'/' + name;
}

QString RecordSnapshot::pathToRead() const
{
    return isElsewhere() ? disk->folderNow + name : filePath();
}

bool RecordSnapshot::digestIs(QStringView digest) const
{
    // Digests compare without case; a record with no digest matches nothing.
    return !md5.isEmpty() && md5.view().compare(digest, Qt::CaseInsensitive) == 0;
}

SharedSnapshot snapshotRecords(const Catalogue &catalogue, const Folder *top, const DiskLocator *locator)
{
    std::vector<const Folder *> folders;
    // A first pass counts the records, so the snapshot is allocated once.
    size_t records = 0;
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) {
        folders.push_back(folder);
        records += folder->records().size();
    });
    auto snapshot = std::make_shared<std::vector<RecordSnapshot>>();
    snapshot->reserve(records);
    std::optional<DiskReaches> disks;
    // Disks are looked up only with a locator and a shelf that holds disks.
    if (locator && !catalogue.shelf().isEmpty())
        disks.emplace(catalogue.shelf(), *locator);
    for (const Folder *folder : folders)
        collectRecords(folder, *snapshot, disks ? &*disks : nullptr);
    return snapshot;
}

SharedSnapshot recordsOnDisk(const SharedSnapshot &snapshot, Disk::Number disk)
{
    auto chosen = std::make_shared<std::vector<RecordSnapshot>>();
    for (const RecordSnapshot &record : *snapshot) {
        // Records without a disk snapshot belong to no disk and are left out.
        if (record.disk && record.disk->disk.number == disk)
            chosen->push_back(record);
    }
    return chosen;
}

QStringList topmostFolders(const QStringList &filePaths)
{
    QStringList folders;
    for (const QString &path : filePaths)
        folders.append(QDir::cleanPath(folderOf(path)) + u'/');
    // Sorting puts each folder after the folders above it. Example: /m/a/, /m/a/b/ and /m/ab/ give
    // the roots /m/a/ and /m/ab/, since the trailing '/' keeps /m/ab/ from starting with /m/a/.
    folders.sort();
    folders.removeDuplicates();
    QStringList roots;
    for (const QString &folder : folders) {
        // Sorted, a folder comes right after the topmost folder above it or its own kind.
        if (roots.isEmpty() || !folder.startsWith(roots.last()))
            roots.append(folder);
    }
    return roots;
}

bool DiskReading::run(const Hooks &hooks, const std::atomic<bool> &stopRequested)
{
    // The hooks and the stop flag are kept for the whole run; checkStop reads the flag through the
    // pointer.
    m_hooks = hooks;
    m_stop = &stopRequested;
    try {
        read();
        return true;
    } catch (const Stopped &) {
        return false;
    }
}

bool DiskReading::run(JobControl &control)
{
    // Nothing is read when the disks cannot be claimed.
    if (!control.claimDisks(places()))
        return false;
    Hooks hooks;
    hooks.found = [this](VerifyResult &&result) { deliver(std::move(result)); };
    hooks.advanced = [&control](const VerifyProgress &progress) { control.advanced(progress); };
    return run(hooks, control.stopRequested());
}

void DiskReading::checkStop() const
{
    if (m_stop->load(std::memory_order_relaxed))
        throw Stopped();
}

void DiskReading::tellProgress()
{
    if (m_hooks.advanced)
        m_hooks.advanced(m_progress);
}

void DiskReading::advance(qint64 bytes)
{
    ++m_progress.filesDone;
    m_progress.bytesDone += bytes;
    tellProgress();
}

VerifyResult DiskReading::readFile(const QString &path, qint64 expectedBytes)
{
    checkStop();
    VerifyResult result;
    result.path = path;
    m_progress.currentFile = path;
    tellProgress();
    // A large file's bytes count as they are read, not only once it is done.
    const qint64 bytesBefore = m_progress.bytesDone;
    // Every 32nd block sets bytesDone to the bytes before this file plus whole blocks read so far;
    // the exact count is set once the file is done.
    const DigestBlockObserver afterBlock = [&](qint64 block) {
        constexpr qint64 BlocksBetweenTells = 32; // about a megabyte
        if ((block + 1) % BlocksBetweenTells == 0) {
            m_progress.bytesDone = bytesBefore + (block + 1) * DigestBlockSize;
            tellProgress();
        }
    };
    DigestedFile read;
    try {
        result.digest = digestFile(path, *m_stop, afterBlock, &read).toLower();
        checkStop(); // a digest cut short by the stop is empty
        result.size = read.size;
        result.date = fileDateOfSeconds(read.modifiedSeconds);
        result.exactTime = read.exactTime;
    } catch (const MissingFileError &) {
        result.outcome = VerifyOutcome::Missing;
    } catch (const FileError &error) {
        result.outcome = VerifyOutcome::Unreadable;
        result.reason = error.message();
    }
    // Example: a record of 100 bytes whose file now has 150 raises bytesTotal by 50 and bytesDone
    // by 150, so done still meets total at the end.
    m_progress.bytesDone = bytesBefore;
    if (result.size >= 0)
        m_progress.bytesTotal += result.size - expectedBytes; // the file is not what it was
    // A missing or unreadable file counts its expected bytes as done, since they stay in the
    // total.
    advance(result.size >= 0 ? result.size : expectedBytes);
    return result;
}

QStringList DiskReading::readTree(const QString &root)
{
    ProgressReport walk;
    // The walk calls back often, so checkStop can throw Stopped from inside readDiskFolder; run
    // catches it.
    walk.step = [this](qint64) { checkStop(); };
    walk.pulse = [this] { checkStop(); };
    // Problems met on the way go into m_problems; m_skip is passed to the walk as it is.
    return readDiskFolder(root, walk, &m_problems, m_skip);
}

Verification::Verification(SharedSnapshot records, VerifyMode mode)
    : m_snapshot(std::move(records)), m_records(*m_snapshot), m_mode(mode)
{
}

QStringList Verification::places() const
{
    QStringList folders;
    QSet<QString> seen;
    for (const RecordSnapshot &record : m_records) {
        const QString &folder = record.folderToRead();
        // Each folder of an online record with a file is claimed once, in snapshot order.
        if (record.hasFile() && !record.isOffline() && !seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return folders;
}

void Verification::read()
{
    // The totals first, from what the records say: a full run corrects its bytes as it reads, so
    // that each file is looked up on the disk once.
    std::vector<const RecordSnapshot *> withFile;
    std::vector<const RecordSnapshot *> offline;
    for (const RecordSnapshot &record : m_records) {
        // Records with no file are only counted as skipped.
        if (!record.hasFile()) {
            ++m_skipped;
            continue;
        }
        if (record.isOffline()) {
            offline.push_back(&record);
            continue;
        }
        withFile.push_back(&record);
    }
    // Ordering and cutting come before the totals, so the totals cover only the records that will
    // be read.
    orderAndCut(withFile);
    for (const RecordSnapshot *record : withFile) {
        ++m_progress.filesTotal;
        // Only a full run counts bytes; a look counts files only.
        if (m_mode == VerifyMode::Full)
            m_progress.bytesTotal += expectedBytes(*record);
    }
    tellProgress();
    // Nothing of a disk that is not connected is looked at: its files are neither there nor gone.
    for (const RecordSnapshot *record : offline)
        tellOf(*record, {VerifyOutcome::Offline, record->record, record->filePath(), -1, -1, NoExactTime, {}, {}, {}});
    std::vector<const RecordSnapshot *> missing;
    // The clock is read only when the slice has a time limit.
    const qint64 started = m_slice.seconds >= 0 ? m_slice.clock() : 0;
    for (size_t i = 0; i < withFile.size(); ++i) {
        // The time is checked before each record; once it is up, that record and all after it
        // count as not reached.
        if (timeIsUp(started)) {
            m_notReached += qint64(withFile.size() - i);
            break;
        }
        const RecordSnapshot *record = withFile[i];
        VerifyResult result = m_mode == VerifyMode::Full ? readRecord(*record) : lookAt(*record);
        // Missing records wait: the walk may still find them moved.
        if (result.outcome == VerifyOutcome::Missing)
            missing.push_back(record);
        else
            tellOf(*record, std::move(result));
    }
    // Looking for new files reads every folder below the records': more than a slice's share.
    if (m_notReached == 0) {
        findNewAndMoved(missing);
        return;
    }
    // With records not reached there is no walk, and every missing record is told as missing.
    for (const RecordSnapshot *record : missing)
        tellMissing(*record);
}

void Verification::orderAndCut(std::vector<const RecordSnapshot *> &records)
{
    // Never confirmed is 0: first.
    if (m_slice.oldestFirst) {
        // Stable: records with the same confirmation time keep the catalogue's order.
        std::stable_sort(records.begin(), records.end(), [](const RecordSnapshot *a, const RecordSnapshot *b) {
            return a->confirmedAt < b->confirmedAt;
        });
    }
    // A negative byte budget means no cut.
    if (m_slice.bytes < 0)
        return;
    size_t taken = 0;
    qint64 bytes = 0;
    for (; taken < records.size(); ++taken) {
        const qint64 size = expectedBytes(*records[taken]);
        // The first record is always taken, even beyond the budget. After it, the cut comes at the
        // first record that does not fit, and smaller ones after it are not tried. Example: budget
        // 100 with sizes 60, 50, 10 takes 60, stops at 50 > 40, and counts two as not reached.
        // Comparing against the budget left keeps bytes from passing the qint64 range.
        if (taken > 0 && size > m_slice.bytes - bytes)
            break;
        bytes += size;
    }
    m_notReached += qint64(records.size() - taken);
    records.resize(taken);
}

bool Verification::timeIsUp(qint64 started) const
{
    // A negative seconds value means no time limit.
    return m_slice.seconds >= 0 && m_slice.clock() - started >= m_slice.seconds;
}

void Verification::tellMissing(const RecordSnapshot &record)
{
    tellOf(record, {VerifyOutcome::Missing, record.record, record.pathToRead(), -1, -1, NoExactTime, {}, {}, {}});
}

std::optional<VerifySlice> budgetOf(const QString &text)
{
    // Examples: "2 G" gives 2 << 30 bytes and "90min" gives 5400 seconds; lower-case m is minutes,
    // upper-case M mebibytes.
    static const QRegularExpression form(u"^([0-9]+) ?(K|M|G|T|s|m|min|h|d)?$"_s);
    const QRegularExpressionMatch parts = form.match(text.trimmed());
    bool inRange = false;
    // A number too long for qint64 fails toLongLong and, like zero or text that does not match,
    // gives nullopt.
    const qint64 number = parts.hasMatch() ? parts.captured(1).toLongLong(&inRange) : 0;
    if (!inRange || number <= 0)
        return std::nullopt;
    static const std::map<QString, std::pair<qint64, bool>> units{
        {QString(), {1, true}},         {u"K"_s, {qint64(1) << 10, true}}, {u"M"_s, {qint64(1) << 20, true}},
        {u"G"_s, {qint64(1) << 30, true}}, {u"T"_s, {qint64(1) << 40, true}}, {u"s"_s, {1, false}},
        {u"m"_s, {60, false}},          {u"min"_s, {60, false}},           {u"h"_s, {3600, false}},
        {u"d"_s, {86400, false}},
    };
    // A number with no unit counts as bytes.
    const auto [factor, isBytes] = units.at(parts.captured(2));
    // Checking against max / factor keeps number * factor in range.
    if (number > std::numeric_limits<qint64>::max() / factor)
        return std::nullopt;
    VerifySlice slice;
    (isBytes ? slice.bytes : slice.seconds) = number * factor;
    return slice;
}

qint64 Verification::expectedBytes(const RecordSnapshot &record)
{
    // A negative recorded size counts as no bytes.
    return std::max<qint64>(record.size, 0);
}

VerifyResult Verification::lookAt(const RecordSnapshot &record)
{
    checkStop();
    const QString path = record.pathToRead();
    // A look reads only the file's facts, never its content.
    const std::optional<RegularFileFacts> facts = regularFileFacts(path);
    // The file counts as done with no bytes, since a look adds nothing to the byte total.
    advance(0);
    if (!facts)
        return {VerifyOutcome::Missing, record.record, path, -1, -1, NoExactTime, {}, {}, {}};
    const VerifyOutcome outcome = record.isVersion(*facts) ? VerifyOutcome::Unchanged : VerifyOutcome::Modified;
    return {outcome, record.record, path, facts->size, facts->date, facts->exactTime, {}, {}, {}};
}

VerifyResult Verification::readRecord(const RecordSnapshot &record)
{
    VerifyResult result = readFile(record.pathToRead(), expectedBytes(record));
    result.record = record.record;
    if (result.outcome != VerifyOutcome::Ok)
        return result; // missing or unreadable
    // With no recorded digest there is nothing to compare, and the digest read becomes the result.
    // A mismatch while size and times are those recorded is Corrupted; with other facts it is
    // Modified.
    if (record.md5.isEmpty())
        result.outcome = VerifyOutcome::Digested;
    else if (record.digestIs(result.digest))
        result.outcome = VerifyOutcome::Ok;
    else if (record.isVersion({result.size, result.date, result.exactTime}))
        result.outcome = VerifyOutcome::Corrupted;
    else
        result.outcome = VerifyOutcome::Modified;
    return result;
}

void Verification::findNewAndMoved(const std::vector<const RecordSnapshot *> &missing)
{
    // The files the records name, and one of them for each disk folder to find the roots by.
    KnownFiles knownFiles;
    QStringList oneFilePerFolder;
    // A disk that is not connected has no files to find: its mount point may hold another disk.
    for (const RecordSnapshot &record : m_records) {
        // Every online record with a file goes in, those cut off by the slice too, so their files
        // are not reported as new.
        if (record.hasFile() && !record.isOffline() && knownFiles.add(record))
            oneFilePerFolder.append(record.pathToRead());
    }

    // Only missing records with a digest can be found again, and only among files of their size.
    std::multimap<qint64, const RecordSnapshot *> lost;
    // Keyed by size: a found file is read only when some lost record has its size.
    for (const RecordSnapshot *record : missing) {
        if (!record->md5.isEmpty())
            lost.emplace(record->size, record);
    }
    QSet<const RecordSnapshot *> found;
    for (const QString &root : topmostFolders(oneFilePerFolder)) {
        for (const QString &file : readTree(root)) {
            // Files named by a record are passed over without a look.
            if (knownFiles.contains(file))
                continue;
            checkStop();
            const std::optional<RegularFileFacts> facts = regularFileFacts(file);
            if (!facts)
                continue; // gone since the folder was read
            VerifyResult result{VerifyOutcome::New, nullptr, file, facts->size, facts->date, facts->exactTime, {}, {}, {}};
            auto [first, last] = lost.equal_range(facts->size);
            // A size match costs a full read, which is added to the totals as it happens.
            if (first != last) {
                ++m_progress.filesTotal;
                m_progress.bytesTotal += facts->size;
                VerifyResult read = readFile(file, facts->size);
                result.digest = read.digest;
                const auto match = std::find_if(first, last, [&](const auto &entry) {
                    // An empty digest, from an unreadable file, matches no record.
                    return !read.digest.isEmpty() && entry.second->digestIs(read.digest);
                });
                if (match != last) {
                    result.outcome = VerifyOutcome::Moved;
                    result.record = match->second->record;
                    const RecordSnapshot &moved = *match->second;
                    found.insert(match->second);
                    // Erasing the entry lets each lost record be matched by one file only.
                    lost.erase(match);
                    tellOf(moved, std::move(result));
                    continue;
                }
            }
            // A new file belongs to no record, so it goes to tell and into no disk's tally.
            tell(std::move(result));
        }
    }
    // Missing records that no file matched, and those with no digest, are told as missing.
    for (const RecordSnapshot *record : missing) {
        if (!found.contains(record))
            tellMissing(*record);
    }
}

void Verification::tellOf(const RecordSnapshot &record, VerifyResult &&result)
{
    if (record.disk) {
        // A disk's tally is created on first use, and its first record supplies the disk snapshot.
        DiskTally &tally = m_disks[record.disk->disk.number];
        if (tally.records == 0)
            tally.disk = *record.disk;
        ++tally.records;
        tally.offline += record.isOffline() ? 1 : 0;
        tally.elsewhere += record.isElsewhere() ? 1 : 0;
        DiskVerification &outcome = tally.outcome;
        switch (result.outcome) {
        case VerifyOutcome::Ok:
        case VerifyOutcome::Digested: ++outcome.ok; break;
        case VerifyOutcome::Corrupted: ++outcome.corrupted; break;
        case VerifyOutcome::Modified: ++outcome.modified; break;
        // Moved and Unreadable are counted together with Missing in the disk's missing count.
        case VerifyOutcome::Missing:
        case VerifyOutcome::Moved:
        case VerifyOutcome::Unreadable: ++outcome.missing; break;
        default: break;
        }
    }
    tell(std::move(result));
}
