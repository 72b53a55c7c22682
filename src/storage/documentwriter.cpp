#include "storage/documentwriter.h"

#include "catalogue/filenames.h"

#include "catalogue/support.h"

#include <QChar>
#include <QDate>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype BufferSize = 64 * 1024;
// The longest form of one UTF-16 code unit is "&#65533;", of a surrogate pair "&#1114111;".
constexpr qsizetype MaxBytesPerUnit = 10;
constexpr qsizetype TextSlice = 2048;
constexpr qsizetype MaxIntegerBytes = 20;
constexpr qsizetype DateTextBytes = 19; // "mm/dd/yyyy hh:nn:ss"
constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr int FolderStepInterval = 10;
// A record's three free texts at their longest fit in an element that the readers take.
static_assert(3 * MaxBytesPerUnit * ReadingLimits::LongestText + 1024 <= ReadingLimits::LongestElement);

// Written as themselves: printable ASCII and DEL, except what markup and attribute-value
// normalisation would change. Everything else becomes a character reference.
constexpr std::array<bool, 128> plainCharacters = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = true;
    for (const char c : {'&', '<', '>', '"'})
        plain[size_t(c)] = false;
    return plain;
}();

char *putBytes(char *out, std::string_view bytes)
{
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

char *putReference(char *out, char32_t c)
{
    switch (c) {
    case '&':
        return putBytes(out, "&amp;");
    case '<':
        return putBytes(out, "&lt;");
    case '>':
        return putBytes(out, "&gt;");
    case '"':
        return putBytes(out, "&quot;");
    default:
        break;
    }
    if (!isXmlCharacter(c))
        c = ReplacementCharacter;
    out = putBytes(out, "&#");
    out = std::to_chars(out, out + 7, quint32(c)).ptr;
    *out++ = ';';
    return out;
}

char *putTwoDigits(char *out, int value)
{
    *out++ = char('0' + value / 10);
    *out++ = char('0' + value % 10);
    return out;
}

// The text dateToText gives, "mm/dd/yyyy hh:nn:ss", built without QString for speed; nothing for
// a value that is not a date. Same range, same rounding to the millisecond.
char *putDateText(char *out, double days)
{
    constexpr double firstDay = -693593.0; // 1 January 0001
    constexpr double endDay = 2958466.0; // 1 January 10000
    constexpr qint64 msecsPerDay = 86'400'000;
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();

    if (!(days > firstDay - 1 && days < endDay))
        return out;
    const double whole = std::trunc(days);
    qint64 msecs = std::llround(std::abs(days - whole) * double(msecsPerDay));
    qint64 julianDay = dayZero + qint64(whole);
    if (msecs == msecsPerDay) {
        ++julianDay;
        msecs = 0;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    if (year > 9999)
        return out;
    out = putTwoDigits(out, month);
    *out++ = '/';
    out = putTwoDigits(out, day);
    *out++ = '/';
    out = putTwoDigits(out, year / 100);
    out = putTwoDigits(out, year % 100);
    *out++ = ' ';
    out = putTwoDigits(out, int(msecs / 3'600'000));
    *out++ = ':';
    out = putTwoDigits(out, int(msecs / 60'000 % 60));
    *out++ = ':';
    return putTwoDigits(out, int(msecs / 1'000 % 60));
}

// What no reader takes is never written: a text beyond the limits would make the whole file
// unreadable, so the save stops before the file takes the catalogue's name.
[[noreturn]] void refuseLongText(QStringView field, const Folder &folder, const FileDat *record)
{
    constexpr qsizetype ShownUnits = 60;
    QString name = Catalogue::folderPath(record ? &folder : folder.parent())
        + (record ? record->name : folder.name());
    if (name.size() > ShownUnits)
        name = name.left(ShownUnits) + u"..."_s;
    throw FormatError(u"Cannot save the catalogue: the %1 of %2 \"%3\" is longer than %4 characters, "
                      "more than a catalogue file can hold."_s
                          .arg(field, record ? u"record"_s : u"folder"_s, name)
                          .arg(ReadingLimits::LongestText));
}

void requireReadableLength(QStringView text, QStringView field, const Folder &folder,
                           const FileDat *record = nullptr)
{
    if (text.size() > ReadingLimits::LongestText)
        refuseLongText(field, folder, record);
}

class DocumentWriter
{
public:
    explicit DocumentWriter(ByteSink &sink)
        : m_sink(sink)
        , m_buffer(size_t(BufferSize))
    {}

    void writeCatalogue(const Catalogue &catalogue, CatalogueTotals &totals,
                        const ProgressReport &progress);

private:
    struct OpenFolder
    {
        const Folder *folder;
        int nextChild;
        int childCount; // as its start tag says
    };

    void writeShelf(const DiskShelf &shelf);
    bool writeFolderStart(const Folder &folder, int childCount, CatalogueTotals &totals);
    void writeRecord(const Folder &folder, const FileDat &record);

    void putLiteral(std::string_view text)
    {
        m_used = putBytes(reserve(qsizetype(text.size())), text) - begin();
    }
    void putInteger(qint64 value)
    {
        char *out = reserve(MaxIntegerBytes);
        m_used = std::to_chars(out, out + MaxIntegerBytes, value).ptr - begin();
    }
    void putDate(double days) { m_used = putDateText(reserve(DateTextBytes), days) - begin(); }
    void putText(QStringView text);

    char *begin() { return m_buffer.data(); }
    // Where the next bytes go, with room for at least size of them.
    char *reserve(qsizetype size)
    {
        if (m_used + size > BufferSize)
            flush();
        return begin() + m_used;
    }
    void flush()
    {
        m_sink.write(begin(), m_used);
        m_used = 0;
    }

    ByteSink &m_sink;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
};

// Folders in the tree's pre-order, kept on an explicit stack: the nesting may be deeper than
// recursion could follow. Progress may let events run: the walk follows the tree's shape as it
// began (every folder's child count, taken first) and reaches folders by position, so a folder
// added meanwhile (always after its siblings) is left out and no reference goes stale.
void DocumentWriter::writeCatalogue(const Catalogue &catalogue, CatalogueTotals &totals,
                                    const ProgressReport &progress)
{
    const qint64 folderCount = catalogue.folderCount();
    const auto &roots = catalogue.rootFolders();
    const size_t rootCount = roots.size();
    std::vector<int> childCounts; // in the walk's order
    childCounts.reserve(size_t(folderCount));
    catalogue.forEachFolder([&](const Folder *folder) { childCounts.push_back(folder->childCount()); });
    putLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Tree Total=\"");
    putInteger(folderCount);
    putLiteral("\" Folders=\"");
    putInteger(qint64(rootCount));
    putLiteral("\">");
    writeShelf(catalogue.shelf());
    progress.setTotal(folderCount);

    std::vector<OpenFolder> open;
    qint64 position = 0;
    const auto writeFolder = [&](const Folder *folder) {
        const int childCount = childCounts[size_t(position)];
        const bool hasContent = writeFolderStart(*folder, childCount, totals);
        if (childCount > 0)
            open.push_back({folder, 0, childCount});
        else if (hasContent)
            putLiteral("</Folder>");
        if (position % FolderStepInterval == 0)
            progress.advance(position);
        ++position;
    };
    for (size_t root = 0; root < rootCount; ++root) {
        writeFolder(roots[root].get());
        while (!open.empty()) {
            OpenFolder &top = open.back();
            if (top.nextChild < top.childCount) {
                writeFolder(top.folder->child(top.nextChild++));
            } else {
                putLiteral("</Folder>");
                open.pop_back();
            }
        }
    }
    putLiteral("</Tree>\n");
    flush();
}

// The disks, as the first child of the document element and without a "Folders" count, so the
// reading walk goes across them to the first folder; nothing at all without disks, so such a
// catalogue keeps its bytes.
void DocumentWriter::writeShelf(const DiskShelf &shelf)
{
    if (shelf.isEmpty())
        return;
    putLiteral("<Disks>");
    for (const Disk &disk : shelf.disks()) {
        for (const QString *text : {&disk.identity.uuid, &disk.identity.source, &disk.identity.fileSystem, &disk.label,
                                    &disk.name, &disk.note, &disk.mountPoint, &disk.mountRoot}) {
            if (text->size() > ReadingLimits::LongestText)
                throw FormatError(u"Cannot save the catalogue: a text of the disk \"%1\" is longer than %2 characters, "
                                  "more than a catalogue file can hold."_s.arg(disk.displayName().left(60))
                                      .arg(ReadingLimits::LongestText));
        }
        const DiskVerification &verified = disk.lastVerification;
        putLiteral("<Disk number=\"");
        putInteger(disk.number);
        const auto putAttribute = [this](std::string_view start, QStringView text) {
            putLiteral(start);
            putText(text);
        };
        putAttribute("\" uuid=\"", disk.identity.uuid);
        putAttribute("\" source=\"", disk.identity.source);
        putAttribute("\" type=\"", disk.identity.fileSystem);
        putAttribute("\" label=\"", disk.label);
        putAttribute("\" name=\"", disk.name);
        putAttribute("\" note=\"", disk.note);
        putLiteral("\" capacity=\"");
        putInteger(disk.capacity);
        putAttribute("\" mount=\"", disk.mountPoint);
        putAttribute("\" root=\"", disk.mountRoot);
        putAttribute("\" added=\"", shelfDateText(disk.lastAdded));
        putAttribute("\" verified=\"", shelfDateText(verified.when));
        putLiteral("\" ok=\"");
        putInteger(verified.ok);
        putLiteral("\" corrupted=\"");
        putInteger(verified.corrupted);
        putLiteral("\" modified=\"");
        putInteger(verified.modified);
        putLiteral("\" missing=\"");
        putInteger(verified.missing);
        putLiteral("\"/>");
    }
    putLiteral("</Disks>");
}

// The start tag and the records; true when the element has content and awaits its end tag.
bool DocumentWriter::writeFolderStart(const Folder &folder, int childCount, CatalogueTotals &totals)
{
    const auto &records = folder.records();
    requireReadableLength(folder.name(), u"name", folder);
    putLiteral("<Folder Name=\"");
    putText(folder.name());
    putLiteral("\" Files=\"");
    putInteger(qint64(records.size()));
    putLiteral("\" Folders=\"");
    putInteger(childCount);
    if (records.empty() && childCount == 0) {
        putLiteral("\"/>");
        return false;
    }
    putLiteral("\">");
    if (!records.empty()) {
        putLiteral("<Files>");
        for (const auto &record : records) {
            writeRecord(folder, *record);
            totals.addSize(record->size);
        }
        putLiteral("</Files>");
        totals.records += qint64(records.size());
    }
    return true;
}

void DocumentWriter::writeRecord(const Folder &folder, const FileDat &record)
{
    requireReadableLength(record.name, u"name", folder, &record);
    requireReadableLength(record.realPath, u"real path", folder, &record);
    requireReadableLength(record.comment, u"comment", folder, &record);
    putLiteral("<File n=\"");
    putText(record.name);
    putLiteral("\" s=\"");
    putInteger(record.size);
    putLiteral("\" d=\"");
    putDate(record.fileDate);
    putLiteral("\" r=\"");
    putText(record.realPath);
    putLiteral("\" m=\"");
    putText(record.md5.view());
    putLiteral("\" c=\"");
    putText(record.comment);
    // Written only where known, so a catalogue without exact times keeps its bytes.
    if (record.exactTime != NoExactTime) {
        putLiteral("\" t=\"");
        putInteger(record.exactTime);
    }
    if (!record.nameOnDisk.isEmpty()) {
        putLiteral("\" b=\"");
        putText(hexOfFileSystemName(record.nameOnDisk));
    }
    if (record.disk != Disk::None) {
        putLiteral("\" v=\"");
        putInteger(record.disk);
    }
    // What verification knows: when the file was last found good (g), what it last found wrong
    // (o) and since when (e), in seconds since 1970 UTC.
    if (record.confirmedAt != 0) {
        putLiteral("\" g=\"");
        putInteger(record.confirmedAt);
    }
    if (record.finding != FindingNone) {
        putLiteral("\" o=\"");
        putInteger(record.finding);
        putLiteral("\" e=\"");
        putInteger(record.findingSince);
    }
    putLiteral("\"/>");
}

// A slice of text at a time, with room reserved for its longest form; a surrogate pair that
// straddles the slice's end is finished within the same reservation.
void DocumentWriter::putText(QStringView text)
{
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        const char16_t *const sliceEnd = unit + std::min<qsizetype>(end - unit, TextSlice);
        char *out = reserve(TextSlice * MaxBytesPerUnit + MaxBytesPerUnit);
        while (unit < sliceEnd) {
            char32_t c = *unit++;
            if (c < 0x80 && plainCharacters[c]) {
                *out++ = char(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit))
                c = QChar::surrogateToUcs4(char16_t(c), *unit++);
            out = putReference(out, c);
        }
        m_used = out - begin();
    }
}

} // namespace

void writeDocument(const Catalogue &catalogue, ByteSink &sink, CatalogueTotals &totals,
                   const ProgressReport &progress)
{
    DocumentWriter(sink).writeCatalogue(catalogue, totals, progress);
}
