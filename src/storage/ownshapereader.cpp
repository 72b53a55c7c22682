/*
 * Reads a catalogue document back from an inflater, accepting only the exact byte layout its
 * writer makes: fixed literals, a fixed attribute order and no whitespace between tags. Window
 * keeps inflated bytes in one contiguous buffer at least a tag's length ahead of the reading
 * position. tag() hands that span to a lambda and moves the position only when the whole tag
 * matched. read() takes the header, then the optional disk shelf, then walks the folder tree depth
 * first with an explicit stack of open folders. Each element is charged to the reading budget, and
 * progress advances in passes. A false result leaves in the catalogue whatever was added before
 * the mismatch.
 */
#include "storage/ownshapereader.h"

#include "catalogue/support.h"
#include "storage/datereader.h"
#include "storage/zlibstreams.h"


#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// No tag the writer makes for a real catalogue is near this long; a longer one goes to the
// general parser. Keeping this much ahead of the reading position lets each tag be read from
// one contiguous buffer.
constexpr qsizetype TagLimit = 64 * 1024;
// Size of the larger buffer beyond its TagLimit of lookahead.
constexpr qsizetype BlockSize = 1024 * 1024;
// Progress is advanced only on passes that are a multiple of five.
constexpr qint64 PassStepInterval = 5;
// Every 4096th element sends a beat to the progress report.
constexpr quint64 PulseElements = 4096;

// Bytes of attribute values as the writer writes them: printable ASCII and DEL as themselves,
// everything else as references. '"' ends a value, '&' starts a reference.
enum ByteClass : quint8 { Plain, Quote, Ampersand, Foreign };
// Bytes 0x20 to 0x7F are plain, except '"', '&' and '<'; control bytes, '<' and every byte from
// 0x80 up make value() fail.
constexpr std::array<quint8, 256> byteClasses = [] {
    std::array<quint8, 256> classes{};
    classes.fill(Foreign);
    for (int c = 0x20; c < 0x80; ++c)
        classes[size_t(c)] = Plain;
    classes[size_t('"')] = Quote;
    classes[size_t('&')] = Ampersand;
    classes[size_t('<')] = Foreign;
    return classes;
}();

// The document as a window of contiguous bytes that keeps at least a tag's length ahead of the
// reading position, or the rest of the document when less is left.
class Window
{
public:
    // The window starts empty; the first fill() pulls bytes from the inflater.
    explicit Window(Inflater &inflater)
        : m_inflater(inflater)
    {}

    const char *position() const { return m_position; }
    // How far one tag may reach.
    const char *tagLimit() const { return m_position + std::min<qsizetype>(m_end - m_position, TagLimit); }
    void moveTo(const char *position) { m_position = position; }
    // Fills first, so the window is at its end only when the inflater has no more bytes either.
    bool atEnd()
    {
        fill();
        return m_position == m_end;
    }
    // Moves the unread bytes to the front and appends more, when fewer than a tag's length
    // are left. The buffer starts small and grows once a document does not fit.
    void fill()
    {
        // Near the end of the document nothing more can arrive, so fewer than TagLimit bytes stay
        // ahead, and tagLimit() caps each tag at what is there.
        if (m_end - m_position >= TagLimit || m_inflater.atEnd())
            return;
        const qsizetype left = m_end - m_position;
        // Grows only when the small buffer was filled to its end, since data that does not reach
        // the end means the inflater ran out. For example, once 128 KiB have filled it, the unread
        // bytes move to the front of a new buffer of 1 MiB plus 64 KiB. Otherwise memmove is used,
        // because the unread bytes and the front of the same buffer may overlap.
        if (m_capacity < FullSize && m_end == m_buffer.get() + m_capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(FullSize);
            std::memcpy(larger.get(), m_position, size_t(left));
            m_buffer = std::move(larger);
            m_capacity = FullSize;
        } else {
            std::memmove(m_buffer.get(), m_position, size_t(left));
        }
        // The buffer's free space is filled after the unread bytes, and m_end counts only the
        // bytes actually read.
        const qint64 read = m_inflater.read(m_buffer.get() + left, m_capacity - left);
        m_position = m_buffer.get();
        m_end = m_position + left + read;
    }

private:
    // One block plus a tag's length, so a full block can be read while a tag's worth of unread
    // bytes is kept.
    static constexpr qsizetype FullSize = BlockSize + TagLimit;

    Inflater &m_inflater;
    // Starts at two tags' length, 128 KiB.
    qsizetype m_capacity = 2 * TagLimit;
    // Not cleared first: a small document touches only the pages it fills.
    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
    const char *m_position = m_buffer.get();
    const char *m_end = m_buffer.get();
};

// A parsed attribute value: its bytes and whether they hold references.
struct Value
{
    // Both point into the window's buffer, so they are good only until the next fill() moves or
    // replaces it; each tag turns its values into text before it returns.
    const char *begin = nullptr;
    const char *end = nullptr;
    bool hasReference = false;

    std::string_view bytes() const { return {begin, size_t(end - begin)}; }
};

class OwnShapeReader
{
public:
    OwnShapeReader(Inflater &inflater, Catalogue &catalogue, CatalogueTotals &totals,
                   const ReadingLimits &limits, const ProgressReport &progress)
        : m_window(inflater)
        , m_catalogue(catalogue)
        , m_totals(totals)
        , m_budget(limits)
        , m_progress(progress)
    {}

    bool read();

private:
    // A folder whose subfolders are still being read, with how many of them remain.
    struct OpenFolder
    {
        Folder *folder;
        qint64 subfoldersLeft;
    };

    bool readShelf();
    bool readDisk(const char *&at, const char *limit, Disk &disk);
    bool readFolder(Folder *parent, Folder *&folder, qint64 &subfolders);
    bool readRecords(Folder *folder, qint64 count);
    bool readRecord(const char *&at, const char *limit, FileDat &record);
    bool takeElement();

    static bool literal(const char *&at, const char *limit, std::string_view text);
    static bool integer(const char *&at, const char *limit, qint64 &value);
    static bool value(const char *&at, const char *limit, Value &result);
    // Decoded into the scratch buffer; false for a reference the writer cannot have written or
    // that names no XML character.
    bool decode(const Value &value, QStringView &text);
    bool text(const Value &value, QString &result);
    // The tag that begins at the reading position, read by a function of (at, limit) that
    // returns whether it had the expected shape.
    template<typename Read>
    bool tag(Read read)
    {
        // Filling before the match gives the lambda up to TagLimit contiguous bytes. The lambda
        // moves its own copy of the position, so an optional tag that does not match, such as
        // "<Disks>", leaves the window where it was for the next try.
        m_window.fill();
        const char *at = m_window.position();
        if (!read(at, m_window.tagLimit()))
            return false;
        m_window.moveTo(at);
        return true;
    }

    Window m_window;
    Catalogue &m_catalogue;
    CatalogueTotals &m_totals;
    ReadingBudget m_budget;
    const ProgressReport &m_progress;
    DateReader m_dates;
    // Decode output; it is reused, so a view from decode() lasts only until the next decode.
    std::vector<char16_t> m_scratch;
    // Raw bytes of the last decoded real path, compared with each record's path before decoding it
    // again.
    std::string m_lastRealPathBytes;
    QString m_lastRealPath;
    // Cleared at the start of each folder's records.
    std::vector<std::unique_ptr<FileDat>> m_records; // one folder's, reused
    quint64 m_elements = 0;
    qint64 m_pass = 0;
};

bool OwnShapeReader::read()
{
    qint64 total = 0;
    qint64 roots = 0;
    // The header must match byte for byte, declaration and newline included; Total feeds progress
    // and Folders counts the root folders.
    const bool header = tag([&](const char *&at, const char *limit) {
        return literal(at, limit, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Tree Total=\"")
            && integer(at, limit, total) && literal(at, limit, "\" Folders=\"")
            && integer(at, limit, roots) && literal(at, limit, "\">");
    });
    if (!header || !takeElement())
        return false;
    // Total is clamped into int's range before it is given to the progress report.
    m_progress.setTotal(std::clamp<qint64>(total, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));
    if (!readShelf())
        return false;
    // The walk over the tree takes one pass per folder and a last one that finds none.
    std::vector<OpenFolder> open;
    // Each pass either reads a folder, closes the innermost open one, or stops. For example, with
    // one root holding two empty subfolders: the root is read and pushed with 2 left, the two
    // leaves are read and close themselves, then "</Folder>" pops the root, and with roots at 0
    // and the stack empty the loop ends.
    for (;;) {
        // A reference, so the decrement updates the stack entry or the root count in place.
        qint64 &left = open.empty() ? roots : open.back().subfoldersLeft;
        if (left > 0) {
            --left;
            qint64 subfolders = 0;
            Folder *folder = nullptr;
            if (!readFolder(open.empty() ? nullptr : open.back().folder, folder, subfolders))
                return false;
            // A folder with subfolders stays open; its end tag is read by the branch below once
            // its children are done.
            if (subfolders > 0)
                open.push_back({folder, subfolders});
        } else if (!open.empty()) {
            if (!tag([](const char *&at, const char *limit) { return literal(at, limit, "</Folder>"); }))
                return false;
            open.pop_back();
        } else {
            break;
        }
    }
    // Nothing may follow "</Tree>\n": atEnd() fills first and requires every inflated byte to be
    // consumed.
    if (!tag([](const char *&at, const char *limit) { return literal(at, limit, "</Tree>\n"); })
        || !m_window.atEnd())
        return false;
    // A last progress step for the pass that found no folder.
    if (m_pass % PassStepInterval == 0)
        m_progress.advance(m_pass);
    return true;
}

// The disks, when the document has them.
bool OwnShapeReader::readShelf()
{
    // A document without "<Disks>" is valid, and the window stays where it was.
    const auto start = [](const char *&at, const char *limit) { return literal(at, limit, "<Disks>"); };
    if (!tag(start))
        return true;
    if (!takeElement())
        return false;
    // The walk takes a pass to go across the shelf.
    if (m_pass % PassStepInterval == 0)
        m_progress.advance(m_pass);
    ++m_pass;
    for (;;) {
        // The end tag is tried before each disk, so an empty shelf ends at once.
        if (tag([](const char *&at, const char *limit) { return literal(at, limit, "</Disks>"); }))
            return true;
        Disk disk;
        // Each disk counts as an element, and the read fails if the catalogue does not accept the
        // disk.
        if (!tag([&](const char *&at, const char *limit) { return readDisk(at, limit, disk); }) || !takeElement()
            || !m_catalogue.insertDisk(disk))
            return false;
    }
}

bool OwnShapeReader::readDisk(const char *&at, const char *limit, Disk &disk)
{
    qint64 number = 0;
    // Every attribute is required and in this order. value() consumes the closing quote, so the
    // next literal starts with a blank; integer() leaves the quote, so the next literal starts
    // with '"'.
    Value uuid, source, type, label, name, note, mount, root, added, verified;
    DiskVerification &outcome = disk.lastVerification;
    if (!literal(at, limit, "<Disk number=\"") || !integer(at, limit, number)
        || !literal(at, limit, "\" uuid=\"") || !value(at, limit, uuid)
        || !literal(at, limit, " source=\"") || !value(at, limit, source)
        || !literal(at, limit, " type=\"") || !value(at, limit, type)
        || !literal(at, limit, " label=\"") || !value(at, limit, label)
        || !literal(at, limit, " name=\"") || !value(at, limit, name)
        || !literal(at, limit, " note=\"") || !value(at, limit, note)
        || !literal(at, limit, " capacity=\"") || !integer(at, limit, disk.capacity)
        || !literal(at, limit, "\" mount=\"") || !value(at, limit, mount)
        || !literal(at, limit, " root=\"") || !value(at, limit, root)
        || !literal(at, limit, " added=\"") || !value(at, limit, added)
        || !literal(at, limit, " verified=\"") || !value(at, limit, verified)
        || !literal(at, limit, " ok=\"") || !integer(at, limit, outcome.ok)
        || !literal(at, limit, "\" corrupted=\"") || !integer(at, limit, outcome.corrupted)
        || !literal(at, limit, "\" modified=\"") || !integer(at, limit, outcome.modified)
        || !literal(at, limit, "\" missing=\"") || !integer(at, limit, outcome.missing)
        || !literal(at, limit, "\"/>"))
        return false;
    // The number must be above Disk::None and fit in Disk::Number before it is narrowed.
    if (number <= Disk::None || number > std::numeric_limits<Disk::Number>::max())
        return false;
    disk.number = Disk::Number(number);
    QString addedText, verifiedText;
    if (!text(uuid, disk.identity.uuid) || !text(source, disk.identity.source) || !text(type, disk.identity.fileSystem)
        || !text(label, disk.label) || !text(name, disk.name) || !text(note, disk.note) || !text(mount, disk.mountPoint)
        || !text(root, disk.mountRoot) || !text(added, addedText) || !text(verified, verifiedText))
        return false;
    // The date texts are turned into dates by shelfDateOf.
    disk.lastAdded = shelfDateOf(addedText);
    outcome.when = shelfDateOf(verifiedText);
    return true;
}

// A folder's start tag, its records, and its end tag unless subfolders follow.
bool OwnShapeReader::readFolder(Folder *parent, Folder *&folder, qint64 &subfolders)
{
    Value name;
    qint64 files = 0;
    bool empty = false;
    const bool start = tag([&](const char *&at, const char *limit) {
        if (!literal(at, limit, "<Folder Name=\"") || !value(at, limit, name)
            || !literal(at, limit, " Files=\"") || !integer(at, limit, files)
            || !literal(at, limit, "\" Folders=\"") || !integer(at, limit, subfolders)
            || files < 0 || subfolders < 0)
            return false;
        // A folder with no files and no subfolders is self-closing, for example Files="0"
        // Folders="0" ends in "\"/>"; any other folder ends its start tag with "\">".
        empty = files == 0 && subfolders == 0;
        return literal(at, limit, empty ? "\"/>" : "\">");
    });
    QString folderName;
    if (!start || !text(name, folderName) || !takeElement())
        return false;
    if (m_pass % PassStepInterval == 0)
        m_progress.advance(m_pass);
    ++m_pass;
    // The folder is added before its records are read, so a failure in them leaves the folder in
    // the catalogue without records.
    folder = m_catalogue.addFolder(parent, folderName);
    if (files > 0 && !readRecords(folder, files))
        return false;
    // Only a folder with files and no subfolders closes here; an empty one closed itself, and one
    // with subfolders is closed by read() after its children.
    return subfolders > 0 || empty
        || tag([](const char *&at, const char *limit) { return literal(at, limit, "</Folder>"); });
}

bool OwnShapeReader::readRecords(Folder *folder, qint64 count)
{
    // Only a folder with files has this element, since readFolder() calls this only when files >
    // 0.
    if (!tag([](const char *&at, const char *limit) { return literal(at, limit, "<Files>"); })
        || !takeElement())
        return false;
    // Records are gathered first and attached only after "</Files>" matches, so a malformed record
    // adds none of the folder's records; their sizes are already added to the totals one by one as
    // they are read.
    m_records.clear();
    for (qint64 i = 0; i < count; ++i) {
        auto record = std::make_unique<FileDat>();
        if (!tag([&](const char *&at, const char *limit) { return readRecord(at, limit, *record); })
            || !takeElement())
            return false;
        m_totals.addSize(record->size);
        m_records.push_back(std::move(record));
    }
    if (!tag([](const char *&at, const char *limit) { return literal(at, limit, "</Files>"); }))
        return false;
    for (auto &record : m_records)
        m_catalogue.appendRecord(folder, std::move(record));
    m_totals.records += count;
    return true;
}

bool OwnShapeReader::readRecord(const char *&at, const char *limit, FileDat &record)
{
    // n, s, d, r, m and c are required; t, b, v, g and o are optional but must come in that order.
    Value name, date, realPath, md5, comment, nameBytes;
    bool hasNameBytes = false;
    qint64 disk = Disk::None;
    qint64 confirmedAt = 0;
    qint64 finding = FindingNone;
    qint64 findingSince = 0;
    // Each optional clause is true only when its attribute is present and malformed: literal()
    // moves nothing when the attribute is absent, so the next one is tried at the same place. For
    // b, whether it was present is kept in hasNameBytes.
    if (!literal(at, limit, "<File n=\"") || !value(at, limit, name)
        || !literal(at, limit, " s=\"") || !integer(at, limit, record.size)
        || !literal(at, limit, "\" d=\"") || !value(at, limit, date)
        || !literal(at, limit, " r=\"") || !value(at, limit, realPath)
        || !literal(at, limit, " m=\"") || !value(at, limit, md5)
        || !literal(at, limit, " c=\"") || !value(at, limit, comment)
        || (literal(at, limit, " t=\"") && (!integer(at, limit, record.exactTime) || !literal(at, limit, "\"")))
        || ((hasNameBytes = literal(at, limit, " b=\"")) && !value(at, limit, nameBytes))
        || (literal(at, limit, " v=\"") && (!integer(at, limit, disk) || !literal(at, limit, "\"")))
        || (literal(at, limit, " g=\"") && (!integer(at, limit, confirmedAt) || !literal(at, limit, "\"")))
        || (literal(at, limit, " o=\"")
            && (!integer(at, limit, finding) || !literal(at, limit, "\" e=\"") || !integer(at, limit, findingSince)
                || !literal(at, limit, "\"")))
        || !literal(at, limit, "/>"))
        return false;
    // A disk the shelf does not hold is not known, as the general reading has it.
    if (disk > Disk::None && disk <= std::numeric_limits<Disk::Number>::max() && m_catalogue.shelf().find(Disk::Number(disk)))
        record.disk = Disk::Number(disk);
    // The raw numbers are mapped by verifySecondsOf and verifyFindingOf.
    record.confirmedAt = verifySecondsOf(confirmedAt);
    record.finding = verifyFindingOf(finding);
    // A finding time is kept only alongside a finding.
    record.findingSince = record.finding == FindingNone ? 0 : verifySecondsOf(findingSince);
    if (hasNameBytes) {
        QString hex;
        if (!text(nameBytes, hex))
            return false;
        record.setNameOnDiskOfHex(hex);
    }
    // decoded points into m_scratch, which the next decode() overwrites, so the date is read
    // before md5 is decoded.
    QStringView decoded;
    if (!text(name, record.name) || !text(comment, record.comment) || !decode(date, decoded))
        return false;
    record.fileDate = m_dates.read(decoded);
    if (!decode(md5, decoded))
        return false;
    record.md5 = decoded;
    // A record without a digest is pending; one with a digest is done.
    record.state = record.md5.isEmpty() ? StatePending : StateDone;
    // Records of one folder mostly share their real path: share the text too.
    if (realPath.bytes() != m_lastRealPathBytes) {
        if (!text(realPath, m_lastRealPath))
            return false;
        m_lastRealPathBytes = realPath.bytes();
    }
    record.realPath = m_lastRealPath;
    return true;
}

bool OwnShapeReader::takeElement()
{
    // The budget decides whether one more element is allowed.
    if (++m_elements % PulseElements == 0)
        m_progress.beat();
    return m_budget.takeElement();
}

bool OwnShapeReader::literal(const char *&at, const char *limit, std::string_view text)
{
    // The length is checked before memcmp, so no byte past limit is read; on a mismatch at is not
    // moved.
    if (size_t(limit - at) < text.size() || std::memcmp(at, text.data(), text.size()) != 0)
        return false;
    at += text.size();
    return true;
}

// Decimal as the writer writes it, then the closing quote is left to the caller.
bool OwnShapeReader::integer(const char *&at, const char *limit, qint64 &value)
{
    const bool negative = at < limit && *at == '-';
    const char *digits = at + (negative ? 1 : 0);
    const char *end = digits;
    quint64 magnitude = 0;
    // The most a magnitude may reach: 2^63 - 1, or 2^63 for a negative number. For example
    // "-9223372036854775808" is accepted and "9223372036854775808" fails.
    const quint64 largest = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    while (end < limit && *end >= '0' && *end <= '9') {
        const quint64 digit = quint64(*end - '0');
        // This is magnitude * 10 + digit > largest, rearranged so that it cannot overflow.
        if (magnitude > (largest - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        ++end;
    }
    // A lone "-", or no digit at all, is no number.
    if (end == digits)
        return false;
    // The negation is done in unsigned arithmetic, so a magnitude of 2^63 becomes the lowest
    // qint64 without signed overflow.
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    at = end;
    return true;
}

// The bytes up to the closing quote, which is passed over.
bool OwnShapeReader::value(const char *&at, const char *limit, Value &result)
{
    // A value that meets a foreign byte, or reaches limit before its quote because it is too long
    // or cut off, fails.
    result.begin = at;
    result.hasReference = false;
    for (; at < limit; ++at) {
        switch (byteClasses[uchar(*at)]) {
        case Plain:
            continue;
        case Ampersand:
            result.hasReference = true;
            continue;
        case Quote:
            result.end = at++;
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool OwnShapeReader::decode(const Value &value, QStringView &text)
{
    // The byte count always suffices: each plain byte gives one UTF-16 unit, and each reference,
    // at least four bytes long, gives at most two.
    m_scratch.resize(size_t(value.end - value.begin));
    char16_t *out = m_scratch.data();
    for (const char *at = value.begin; at < value.end;) {
        if (*at != '&') {
            *out++ = char16_t(uchar(*at++));
            continue;
        }
        const char *const semicolon =
            static_cast<const char *>(std::memchr(at, ';', size_t(value.end - at)));
        if (!semicolon)
            return false;
        const std::string_view name(at + 1, size_t(semicolon - at - 1));
        char32_t c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name == "apos")
            c = '\'';
        else if (name.size() >= 2 && name.size() <= 8 && name[0] == '#'
                 && std::all_of(name.begin() + 1, name.end(),
                                [](char d) { return d >= '0' && d <= '9'; })) {
            for (const char d : name.substr(1))
                c = c * 10 + char32_t(d - '0');
            if (!isXmlCharacter(c))
                return false;
        } else {
            return false;
        }
        // Above the BMP the character takes a surrogate pair: "&#128512;" is 0x1F600 and gives
        // 0xD83D then 0xDE00.
        if (c > 0xFFFF) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = char16_t(c);
        }
        at = semicolon + 1;
    }
    // The view is good only until the next decode().
    text = QStringView(m_scratch.data(), out - m_scratch.data());
    return true;
}

bool OwnShapeReader::text(const Value &value, QString &result)
{
    // A value without '&' is converted straight from its Latin-1 bytes, without the scratch
    // buffer.
    if (value.hasReference) {
        QStringView decoded;
        if (!decode(value, decoded))
            return false;
        result = decoded.toString();
    } else {
        result = QString::fromLatin1(value.begin, value.end - value.begin);
    }
    // Every text is charged to the budget by its length; false once the budget is spent.
    return m_budget.takeText(result.size());
}

} // namespace

bool readOwnShape(Inflater &inflater, Catalogue &catalogue, CatalogueTotals &totals,
                  const ReadingLimits &limits, const ProgressReport &progress)
{
    // The reader lives only for this call, so none of its caches outlast one document.
    return OwnShapeReader(inflater, catalogue, totals, limits, progress).read();
}
