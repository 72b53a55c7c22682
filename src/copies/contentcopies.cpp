/*
 * Works out, for each disk of a catalogue, which files would be lost with it. CopiesInputReader
 * flattens the folder tree in pre-order into CopiesInput, folders with their parent index and
 * record range, turning each record's MD5 text into a 16-byte key; read can be called in slices.
 * ContentCopies::count then makes two passes over the records: the first files each known content
 * in an open-addressing hash table with the disks that hold it, the second adds each record to its
 * disk's and its folder's figures as safe, only here, within a disk or unknown. Folder figures are
 * then rolled up into their parents, and the disk rows are ordered by the shelf.
 */
#include "copies/contentcopies.h"

#include "catalogue/catalogue.h"
#include "catalogue/folder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Filing a record takes a fraction of a microsecond: the progress is told now and then, often
// enough for a window to stay responsive and for a stop to be heard at once.
constexpr qsizetype ProgressStride = 16384;

// The value of each hexadecimal digit, by character; -1 for any other. A table, as every record's
// digest is read digit by digit.
constexpr std::array<qint8, 128> HexValues = [] {
    // Filled with -1 before the digits are set, so every other character reads as no digit.
    std::array<qint8, 128> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i)
        values[size_t('0' + i)] = qint8(i);
    for (int i = 0; i < 6; ++i) {
        values[size_t('a' + i)] = qint8(10 + i);
        values[size_t('A' + i)] = qint8(10 + i);
    }
    return values;
}();

int hexValue(char16_t c)
{
    // Characters of 128 and above lie beyond the table and are never digits.
    return c < HexValues.size() ? HexValues[c] : -1;
}

} // namespace

bool operator==(const ContentKey &a, const ContentKey &b)
{
    // Two words at a time: the table compares keys for every record.
    quint64 wordsA[2];
    quint64 wordsB[2];
    // memcpy reads the 16 digest bytes as two 64-bit words without depending on the array's
    // alignment.
    std::memcpy(wordsA, a.digest.data(), sizeof wordsA);
    std::memcpy(wordsB, b.digest.data(), sizeof wordsB);
    return wordsA[0] == wordsB[0] && wordsA[1] == wordsB[1] && a.size == b.size;
}

size_t qHash(const ContentKey &key, size_t seed) noexcept
{
    // The digest is already spread evenly: eight of its bytes serve.
    quint64 head;
    std::memcpy(&head, key.digest.data(), sizeof head);
    // The size is multiplied by an odd 64-bit constant before it joins the digest bytes, so sizes
    // that differ a little still change many bits of the hash.
    return size_t(head ^ quint64(key.size) * 0x9E3779B97F4A7C15ULL) ^ seed;
}

std::optional<ContentKey> contentKeyOf(const FileDat &record)
{
    const QStringView text = record.md5.view();
    // Text of any other length, an empty digest included, gives no key, and the record counts as
    // unknown.
    if (text.size() != 32)
        return std::nullopt;
    ContentKey key;
    for (int i = 0; i < 16; ++i) {
        const int high = hexValue(text[2 * i].unicode());
        const int low = hexValue(text[2 * i + 1].unicode());
        // The OR of the two values is negative whenever either is -1, so one test catches a bad
        // digit in either place. Example: "0f" gives 0 and 15, the byte 0x0F.
        if ((high | low) < 0)
            return std::nullopt;
        key.digest[size_t(i)] = quint8(high << 4 | low);
    }
    key.size = record.size;
    return key;
}

CopiesInputReader::CopiesInputReader(const Catalogue &catalogue)
{
    for (const Disk &disk : catalogue.shelf().disks())
        m_input.shelf.push_back(disk.number);
    catalogue.forEachFolder([&](const Folder *folder) { m_recordsToRead += qsizetype(folder->records().size()); });
    // All records are counted first, so the vector never reallocates while read fills it slice by
    // slice.
    m_input.records.reserve(size_t(m_recordsToRead));
    const Folder::Children &roots = catalogue.rootFolders();
    // Roots are pushed last to first so the stack pops the first root first, and the walk is
    // pre-order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        m_toRead.push_back(it->get());
}

bool CopiesInputReader::read(qsizetype records)
{
    // The limit is checked only between folders, so a slice can overshoot: asking for 100 records
    // before a folder of 300 reads all 300. A negative count reads nothing.
    const size_t until = m_input.records.size() + size_t(std::max<qsizetype>(records, 0));
    while (!m_toRead.empty() && m_input.records.size() < until) {
        Folder *folder = m_toRead.back();
        m_toRead.pop_back();
        readFolder(folder);
        const Folder::Children &children = folder->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            m_toRead.push_back(it->get());
    }
    // True once every folder is read; until then the caller calls again.
    return m_toRead.empty();
}

void CopiesInputReader::readFolder(Folder *folder)
{
    // m_path holds the indices from a root down to the last folder read; popping until its back is
    // this folder's parent leaves the parent's index there, or an empty path for a root.
    while (!m_path.empty() && m_input.folders[size_t(m_path.back())].folder != folder->parent())
        m_path.pop_back();
    const int index = int(m_input.folders.size());
    // The folder's records take the range from first to first + count in records, which the second
    // pass of count walks.
    m_input.folders.push_back({folder, m_path.empty() ? -1 : m_path.back(), qsizetype(m_input.records.size()),
                               qsizetype(folder->records().size())});
    m_path.push_back(index);
    for (const auto &record : folder->records()) {
        CopiesInput::Record &taken = m_input.records.emplace_back();
        taken.record = record.get();
        taken.disk = record->disk;
        // The size is kept even when the digest is unknown, so the record's bytes still count.
        taken.key.size = record->size;
        if (const std::optional<ContentKey> key = contentKeyOf(*record)) {
            taken.key = *key;
            taken.known = true;
        }
    }
}

CopiesInput copiesInput(const Catalogue &catalogue)
{
    CopiesInputReader reader(catalogue);
    // With no limit one call reads every folder.
    reader.read(std::numeric_limits<qsizetype>::max());
    return reader.take();
}

void CopyFigures::add(const CopyFigures &other)
{
    files += other.files;
    bytes += other.bytes;
    onlyHereFiles += other.onlyHereFiles;
    onlyHereBytes += other.onlyHereBytes;
    safeFiles += other.safeFiles;
    safeBytes += other.safeBytes;
    withinBytes += other.withinBytes;
    unknownFiles += other.unknownFiles;
    unknownBytes += other.unknownBytes;
}

ContentCopies ContentCopies::count(CopiesInput &input, const ProgressReport &progress)
{
    ContentCopies copies;
    const qsizetype total = qsizetype(input.records.size());
    progress.setTotal(2 * total);
    // First every record joins its content, so that each content knows all its disks ...
    size_t slots = 16;
    // The slot count is a power of two at least twice the records, so the mask in slotOf works and
    // the table stays at most half full. Example: 100 records give 256 slots.
    while (slots < size_t(2 * total))
        slots *= 2;
    copies.m_slots.assign(slots, -1);
    copies.m_contents.reserve(size_t(total)); // pages that stay unused are never touched
    for (qsizetype i = 0; i < total; ++i) {
        if (i % ProgressStride == 0)
            progress.advance(i);
        CopiesInput::Record &record = input.records[size_t(i)];
        // file() returns true when the disk already held the content, marking the record as a
        // repeat copy within that disk.
        if (record.known)
            record.extra = copies.file(record);
    }
    // ... then every record tells its disk and its folder what losing that disk would cost.
    std::vector<CopyFigures> ownFigures(input.folders.size());
    for (size_t f = 0; f < input.folders.size(); ++f) {
        const CopiesInput::FolderRange &range = input.folders[f];
        for (qsizetype i = range.first; i < range.first + range.count; ++i) {
            if (i % ProgressStride == 0)
                progress.advance(total + i);
            const CopiesInput::Record &record = input.records[size_t(i)];
            const qint64 size = std::max<qint64>(record.key.size, 0); // -1: the file was not found
            CopyFigures one;
            one.files = 1;
            one.bytes = size;
            if (!record.known) {
                one.unknownFiles = 1;
                one.unknownBytes = size;
            } else {
                const Content &content = copies.m_contents[size_t(record.content)];
                const bool safe = copies.isSafeElsewhere(content, record.disk);
                (safe ? one.safeFiles : one.onlyHereFiles) = 1;
                // A repeat on the same disk counts only as within-disk bytes, so each content's
                // bytes count once per disk as safe or only here.
                if (record.extra)
                    one.withinBytes = size;
                else
                    (safe ? one.safeBytes : one.onlyHereBytes) = size;
            }
            copies.figuresFor(record.disk).add(one);
            ownFigures[f].add(one);
            // Unknown and only-here records are listed under their disk as what losing it would
            // lose.
            if (one.unknownFiles || one.onlyHereFiles) {
                if (copies.m_atRisk.size() <= record.disk)
                    copies.m_atRisk.resize(size_t(record.disk) + 1);
                copies.m_atRisk[record.disk].push_back(record.record);
            }
        }
    }
    progress.advance(2 * total);
    // A folder's figures take in those of the folders below it: in reverse pre-order, every
    // folder has its own complete before it is added to its parent.
    for (size_t f = input.folders.size(); f-- > 0;) {
        // Roots have parent -1 and add to no folder.
        if (input.folders[f].parent >= 0)
            ownFigures[size_t(input.folders[f].parent)].add(ownFigures[f]);
    }
    copies.m_folders.reserve(input.folders.size());
    for (size_t f = 0; f < input.folders.size(); ++f)
        copies.m_folders.push_back({input.folders[f].folder, ownFigures[f]});
    copies.sortDiskRows(input.shelf);
    return copies;
}

bool ContentCopies::file(CopiesInput::Record &record)
{
    // slotOf gives either the key's slot or the first empty slot on its probe path; -1 there means
    // a content not seen before.
    qint32 &slot = m_slots[slotOf(record.key)];
    if (slot < 0) {
        slot = qint32(m_contents.size());
        Content &content = m_contents.emplace_back();
        content.key = record.key;
        content.records = 1;
        content.disk = record.disk;
        content.onNoDisk = record.disk == Disk::None;
        record.content = slot;
        return false;
    }
    record.content = slot;
    Content &content = m_contents[size_t(slot)];
    ++content.records;
    if (content.disk == record.disk)
        return true;
    // Further disks are a linked list in m_nodes, newest first, so the record's disk is checked
    // against the first disk and every node before it is added. Example: records on disks 3, 5, 3:
    // the third matches the first disk and adds nothing.
    for (qint32 node = content.moreDisks; node >= 0; node = m_nodes[size_t(node)].next) {
        if (m_nodes[size_t(node)].disk == record.disk)
            return true;
    }
    m_nodes.push_back({record.disk, content.moreDisks});
    content.moreDisks = qint32(m_nodes.size() - 1);
    ++content.diskCount;
    // Set once any copy lacks a disk, and never cleared.
    content.onNoDisk = content.onNoDisk || record.disk == Disk::None;
    return false;
}

size_t ContentCopies::slotOf(const ContentKey &key) const
{
    const size_t mask = m_slots.size() - 1;
    // Linear probing wraps round through the mask; with the table at most half full an empty slot
    // is always reached.
    for (size_t slot = qHash(key) & mask;; slot = (slot + 1) & mask) {
        const qint32 index = m_slots[slot];
        if (index < 0 || m_contents[size_t(index)].key == key)
            return slot;
    }
}

qint32 ContentCopies::find(const ContentKey &key) const
{
    // Before count has filled the table it is empty, and no key is found.
    return m_slots.empty() ? -1 : m_slots[slotOf(key)];
}

// A copy on another disk keeps the content safe; the records without a disk may be anywhere,
// even on this disk, so they keep nothing safe, while their own content is safe wherever a
// known disk holds it.
bool ContentCopies::isSafeElsewhere(const Content &content, Disk::Number disk) const
{
    // Example: a content on disks 2 and 5 and without a disk has diskCount 3; for disk 2, 2 - 1 =
    // 1 other, so it is safe. On disk 2 and without a disk only: 1 - 1 = 0, not safe.
    const int others = content.diskCount - 1; // the disks but this one, which holds the content
    const int unknownOthers = (disk != Disk::None && content.onNoDisk) ? 1 : 0;
    return others - unknownOthers > 0;
}

CopyFigures &ContentCopies::figuresFor(Disk::Number disk)
{
    // Entries stay empty until a record of that disk arrives, so figuresOf can tell a disk without
    // records from one with zero figures.
    if (m_byDisk.size() <= disk)
        m_byDisk.resize(size_t(disk) + 1);
    std::optional<CopyFigures> &figures = m_byDisk[disk];
    if (!figures)
        figures.emplace();
    return *figures;
}

void ContentCopies::sortDiskRows(const std::vector<Disk::Number> &shelf)
{
    std::vector<bool> listed(m_byDisk.size(), false);
    // Shelf disks come first in shelf order, those without records with zero figures; then disks
    // named by records but missing from the shelf, by number; then the records without a disk.
    for (Disk::Number disk : shelf) {
        const CopyFigures *figures = figuresOf(disk);
        m_disks.push_back({disk, figures ? *figures : CopyFigures()});
        if (disk < listed.size())
            listed[disk] = true;
    }
    for (size_t disk = 1; disk < m_byDisk.size(); ++disk) {
        if (m_byDisk[disk] && !listed[disk])
            m_disks.push_back({Disk::Number(disk), *m_byDisk[disk]});
    }
    if (const CopyFigures *figures = figuresOf(Disk::None))
        m_disks.push_back({Disk::None, *figures});
}

const CopyFigures *ContentCopies::figuresOf(Disk::Number disk) const
{
    return disk < m_byDisk.size() && m_byDisk[disk] ? &*m_byDisk[disk] : nullptr;
}

const std::vector<FileDat *> &ContentCopies::recordsAtRisk(Disk::Number disk) const
{
    static const std::vector<FileDat *> none;
    // A disk with nothing at risk gets one shared empty list.
    return disk < m_atRisk.size() ? m_atRisk[disk] : none;
}

ContentSpread ContentCopies::spreadOf(const ContentKey &key) const
{
    ContentSpread spread;
    const qint32 index = find(key);
    if (index < 0)
        return spread;
    const Content *found = &m_contents[size_t(index)];
    spread.records = found->records;
    spread.disks.push_back(found->disk);
    std::vector<Disk::Number> more;
    for (qint32 node = found->moreDisks; node >= 0; node = m_nodes[size_t(node)].next)
        more.push_back(m_nodes[size_t(node)].disk);
    // The node list runs newest first, so reversing it gives the disks in the order the records
    // met them.
    spread.disks.insert(spread.disks.end(), more.rbegin(), more.rend()); // the list holds the latest first
    return spread;
}

bool ContentCopies::isOnDisk(const ContentKey &key, Disk::Number disk) const
{
    const qint32 index = find(key);
    if (index < 0)
        return false;
    const Content *found = &m_contents[size_t(index)];
    if (found->disk == disk)
        return true;
    for (qint32 node = found->moreDisks; node >= 0; node = m_nodes[size_t(node)].next) {
        if (m_nodes[size_t(node)].disk == disk)
            return true;
    }
    return false;
}
