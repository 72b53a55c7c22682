/*
 * Parses an inflated catalogue XML stream into a compact DocumentTree that a later reading walk
 * consumes. DocumentTree::parse chains the inflater through a well-formedness check into a
 * QXmlStreamReader and feeds each start and end tag to DocumentTreeBuilder. The builder keeps a
 * stack of open elements and appends one entry per element in document order, linking parent,
 * first child and next sibling by index. It builds FileDat records for "File" elements while
 * parsing and fills the disk shelf from a leading "Disks" element. Numeric attributes that hold no
 * integer are stored as text and only raise FormatError when an accessor reads them.
 */
#include "storage/documenttree.h"

#include "catalogue/support.h"
#include "storage/cataloguefile.h"
#include "storage/datereader.h"
#include "storage/wellformedness.h"
#include "storage/zlibstreams.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Decimal with an optional minus sign and white space around it; nothing on overflow.
std::optional<qint64> parseInteger(QStringView text)
{
    // White space is trimmed before the sign is checked, so "- 5" fails on the inner space and
    // "+5" fails on the plus sign.
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    // A negative number may reach one more than qint64's maximum, so that the minimum value
    // parses.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const quint64 digit = unit - u'0';
        // This rejects value*10+digit > limit without overflowing. For example, with value
        // 922337203685477580 and a positive limit, digit 7 gives (limit-7)/10 = value and passes,
        // while digit 8 gives value-1 and fails.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // The magnitude is negated in unsigned arithmetic and then converted, which yields the qint64
    // minimum for a magnitude of 2^63.
    return negative ? qint64(0 - value) : qint64(value);
}

QString positionMessage(const QXmlStreamReader &reader, const QString &problem)
{
    return u"XML error at line %1, column %2: %3"_s.arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(problem);
}

// Namespace processing is off, so a prefixed name such as "x:File" is Other.
ElementKind kindOf(QStringView name)
{
    if (name == u"Folder")
        return ElementKind::Folder;
    if (name == u"Files")
        return ElementKind::Files;
    if (name == u"File")
        return ElementKind::File;
    return ElementKind::Other;
}

} // namespace

// Builds the tree from the parser's element tokens.
class DocumentTreeBuilder
{
public:
    explicit DocumentTreeBuilder(const ReadingLimits &limits)
        : m_budget(limits)
    {}

    void startElement(const QXmlStreamReader &reader);
    bool overBudget() const { return m_budget.exceeded(); }
    bool textTooLong() const { return m_textTooLong; }
    // This relies on the parser balancing end tags against start tags, which the parse loop leaves
    // to QXmlStreamReader.
    void endElement() { m_open.pop_back(); }
    DocumentTree take() { return std::move(m_tree); }

private:
    using Index = DocumentTree::Index;
    using Count = DocumentTree::Count;
    using NumberAttribute = DocumentTree::NumberAttribute;

    // One stack entry per element that is still open; lastChild lets a new child be linked as a
    // sibling without walking the chain.
    struct OpenElement
    {
        Index index;
        Index lastChild = DocumentTree::None;
        // Once set, later non-Folder siblings no longer hold records, so only the first non-Folder
        // child of a folder yields records.
        bool hasNonFolderChild = false;
        // The first child not named "Folder": the one whose "File" children a folder reads.
        bool holdsRecords = false;
    };

    Index appendElement(ElementKind kind, bool &holdsRecords);
    void readAttributes(Index index, DocumentTree::Element &element,
                        const QXmlStreamAttributes &attributes, FileDat *record);
    void readRecordAttribute(Index index, FileDat &record, char16_t key, QStringView value);
    void readDisk(const QXmlStreamAttributes &attributes);
    Count count(Index index, NumberAttribute attribute, QStringView text);
    void readTotal(QStringView text);
    DocumentTree::FolderAttributes &folderAttributes(DocumentTree::Element &element);
    double now();

    // A text the tree keeps, counted against the budget.
    QString kept(QStringView text)
    {
        m_budget.takeText(text.size());
        return text.toString();
    }

    DocumentTree m_tree;
    ReadingBudget m_budget;
    std::vector<OpenElement> m_open;
    QString m_lastRealPath;
    // Index of the "Disks" element when it is the document element's first child; it stays None
    // otherwise, so no "Disk" is read.
    Index m_shelfElement = DocumentTree::None;
    DateReader m_dates;
    // Filled on first use, so every record without a date gets the same moment.
    std::optional<double> m_now;
    bool m_textTooLong = false;
};

void DocumentTreeBuilder::startElement(const QXmlStreamReader &reader)
{
    const ElementKind kind = kindOf(reader.qualifiedName());
    bool holdsRecords = false;
    const Index index = appendElement(kind, holdsRecords);
    // This reference stays valid because nothing appends to m_elements until the next
    // startElement.
    DocumentTree::Element &element = m_tree.m_elements[index];

    std::unique_ptr<FileDat> record;
    // A record is made only for a "File" whose parent is a record-holding child. It exists before
    // the attributes are read, so that they fill it.
    if (kind == ElementKind::File && !m_open.empty() && m_open.back().holdsRecords) {
        record = std::make_unique<FileDat>();
    }
    readAttributes(index, element, reader.attributes(), record.get());
    // The shelf is the document element's first child, so the walk passes over it.
    if (index == 1 && m_open.size() == 1 && reader.qualifiedName() == u"Disks")
        m_shelfElement = index;
    else if (m_open.size() == 2 && m_open.back().index == m_shelfElement && reader.qualifiedName() == u"Disk")
        readDisk(reader.attributes());
    // The record is stored after its attributes are read, and the element remembers its slot so
    // that takeRecord can find it.
    if (record) {
        element.record = Index(m_tree.m_records.size());
        m_tree.m_records.push_back(std::move(record));
    }
    // The element is pushed last, so only its own children see it as their parent.
    m_open.push_back({index, DocumentTree::None, false, holdsRecords});
}

DocumentTreeBuilder::Index DocumentTreeBuilder::appendElement(ElementKind kind, bool &holdsRecords)
{
    // Indices must stay below None, because None is the "no link" sentinel in every Element field.
    if (m_tree.m_elements.size() >= DocumentTree::None)
        throw FormatError(u"The document holds more elements than can be read."_s);
    const Index index = Index(m_tree.m_elements.size());
    // The element is charged to the budget before any check; the caller tests overBudget after
    // startElement returns.
    m_budget.takeElement();
    DocumentTree::Element element;
    element.kind = kind;
    if (!m_open.empty()) {
        OpenElement &parent = m_open.back();
        element.parent = parent.index;
        if (parent.lastChild == DocumentTree::None)
            m_tree.m_elements[parent.index].firstChild = index;
        else
            m_tree.m_elements[parent.lastChild].nextSibling = index;
        parent.lastChild = index;
        // This computes the holdsRecords flag for the element being appended, not for its parent.
        if (kind != ElementKind::Folder && !parent.hasNonFolderChild) {
            parent.hasNonFolderChild = true;
            holdsRecords = true;
        }
    }
    m_tree.m_elements.push_back(element);
    return index;
}

void DocumentTreeBuilder::readAttributes(Index index, DocumentTree::Element &element,
                                         const QXmlStreamAttributes &attributes, FileDat *record)
{
    if (record)
        record->fileDate = now(); // unless "d" tells otherwise
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView key = attribute.qualifiedName();
        const QStringView value = attribute.value();
        // Reading stops at the first over-long value and leaves the remaining attributes unread;
        // parse fails as soon as it sees the flag.
        if (value.size() > ReadingLimits::LongestText) {
            m_textTooLong = true;
            return;
        }
        // Single-letter keys go to the record only when there is one, so the same key on any other
        // element is ignored.
        if (record && key.size() == 1)
            readRecordAttribute(index, *record, key.front().unicode(), value);
        else if (key == u"Folders")
            element.folders = count(index, NumberAttribute::Folders, value);
        else if (key == u"Name")
            folderAttributes(element).name = kept(value);
        else if (key == u"Files")
            folderAttributes(element).files = count(index, NumberAttribute::Files, value);
        else if (index == 0 && key == u"Total")
            readTotal(value);
    }
    if (record) {
        // A record without an MD5 is pending and one with an MD5 is done.
        record->state = record->md5.isEmpty() ? StatePending : StateDone;
        // A record that has no finding keeps no "since" time, even when "e" was present.
        if (record->finding == FindingNone)
            record->findingSince = 0; // a date of nothing
    }
}

void DocumentTreeBuilder::readTotal(QStringView text)
{
    if (const std::optional<qint64> total = parseInteger(text))
        m_tree.m_total = *total;
    else
        m_tree.m_notNumbers.insert(DocumentTree::numberKey(0, NumberAttribute::Total), kept(text));
}

void DocumentTreeBuilder::readRecordAttribute(Index index, FileDat &record, char16_t key,
                                              QStringView value)
{
    switch (key) {
    case u'n':
        record.name = kept(value);
        break;
    case u's':
        if (const std::optional<qint64> size = parseInteger(value))
            record.size = *size;
        else
            m_tree.m_notNumbers.insert(DocumentTree::numberKey(index, NumberAttribute::Size),
                                       kept(value));
        break;
    case u'd':
        record.fileDate = m_dates.read(value);
        break;
    case u'r':
        // Records of one folder mostly share their real path: share the text too.
        if (value != m_lastRealPath)
            m_lastRealPath = kept(value);
        record.realPath = m_lastRealPath;
        break;
    case u'm':
        record.md5 = value;
        break;
    case u'c':
        record.comment = kept(value);
        break;
    case u't': // the exact time; a value that is none leaves it unknown
        record.exactTime = parseInteger(value).value_or(NoExactTime);
        break;
    case u'b':
        record.setNameOnDiskOfHex(value);
        break;
    case u'v': { // the disk; a value that names none leaves it unknown
        // A missing or non-integer value becomes Disk::None; anything outside 1..the largest
        // Disk::Number is stored as None.
        const qint64 disk = parseInteger(value).value_or(Disk::None);
        record.disk = disk > 0 && disk <= std::numeric_limits<Disk::Number>::max() ? Disk::Number(disk) : Disk::None;
        break;
    }
    case u'g': // verification: values that are none leave it unknown
        // A missing or non-integer value becomes 0 before verifySecondsOf sees it.
        record.confirmedAt = verifySecondsOf(parseInteger(value).value_or(0));
        break;
    case u'o':
        record.finding = verifyFindingOf(parseInteger(value).value_or(FindingNone));
        break;
    case u'e':
        record.findingSince = verifySecondsOf(parseInteger(value).value_or(0));
        break;
    default:
        break;
    }
}

void DocumentTreeBuilder::readDisk(const QXmlStreamAttributes &attributes)
{
    // A missing attribute gives an empty view, so its text is stored as empty.
    const auto text = [&](QLatin1StringView key) { return kept(attributes.value(key)); };
    const auto number = [&](QLatin1StringView key, qint64 absent) {
        return parseInteger(attributes.value(key)).value_or(absent);
    };
    Disk disk;
    const qint64 diskNumber = number("number"_L1, Disk::None);
    // A disk whose number is missing, non-positive or out of range is skipped entirely.
    if (diskNumber <= Disk::None || diskNumber > std::numeric_limits<Disk::Number>::max())
        return;
    disk.number = Disk::Number(diskNumber);
    disk.identity.uuid = text("uuid"_L1);
    disk.identity.source = text("source"_L1);
    disk.identity.fileSystem = text("type"_L1);
    disk.label = text("label"_L1);
    disk.name = text("name"_L1);
    disk.note = text("note"_L1);
    disk.capacity = number("capacity"_L1, -1);
    disk.mountPoint = text("mount"_L1);
    // Without "root", mountRoot keeps its default instead of being set to an empty text.
    if (attributes.hasAttribute("root"_L1))
        disk.mountRoot = text("root"_L1);
    disk.lastAdded = shelfDateOf(attributes.value("added"_L1));
    DiskVerification &verified = disk.lastVerification;
    verified.when = shelfDateOf(attributes.value("verified"_L1));
    verified.ok = number("ok"_L1, 0);
    verified.corrupted = number("corrupted"_L1, 0);
    verified.modified = number("modified"_L1, 0);
    verified.missing = number("missing"_L1, 0);
    m_tree.m_shelf.insert(disk);
}

DocumentTree::Count DocumentTreeBuilder::count(Index index, NumberAttribute attribute,
                                               QStringView text)
{
    // For example, "0" gives BelowOne, "3" gives AtLeastOne, and "x" gives NotANumber, with "x"
    // stored under the element and attribute.
    const std::optional<qint64> value = parseInteger(text);
    if (!value) {
        m_tree.m_notNumbers.insert(DocumentTree::numberKey(index, attribute), kept(text));
        return Count::NotANumber;
    }
    return *value >= 1 ? Count::AtLeastOne : Count::BelowOne;
}

DocumentTree::FolderAttributes &
DocumentTreeBuilder::folderAttributes(DocumentTree::Element &element)
{
    // The side entry is created only on first need, so elements without "Name" or "Files" cost no
    // FolderAttributes entry.
    if (element.folderAttributes == DocumentTree::None) {
        element.folderAttributes = Index(m_tree.m_folderAttributes.size());
        m_tree.m_folderAttributes.emplace_back();
    }
    return m_tree.m_folderAttributes[element.folderAttributes];
}

// Records without a date get the time of reading, taken once for the whole document.
double DocumentTreeBuilder::now()
{
    if (!m_now)
        m_now = toDayCount(QDateTime::currentDateTime());
    return *m_now;
}

DocumentTree DocumentTree::parse(Inflater &inflater, const ReadingLimits &limits,
                                 const ProgressReport &progress)
{
    // Bytes pass from the inflater through the well-formedness check before the parser sees them,
    // so the check can stop the parser.
    InflatingDevice device(inflater);
    WellFormednessCheck check(limits);
    CheckedDevice checked(device, check);
    QXmlStreamReader reader(&checked);
    // With namespaces off, names are compared as written, prefixes included.
    reader.setNamespaceProcessing(false);
    DocumentTreeBuilder builder(limits);
    // Every 4096 start tags, progress gets a beat.
    constexpr quint64 PulseElements = 4096;
    quint64 elements = 0;
    // Whatever stopped the parser, damage further on in the stream comes first: the file is
    // then no catalogue at all.
    const auto failWith = [&](const QString &message) {
        // The rest of the stream is inflated first, so a compression error found anywhere later is
        // thrown instead of the XML message.
        inflater.drain();
        inflater.throwIfFailed();
        throw FormatError(message);
    };
    const auto fail = [&](const QString &problem) { failWith(positionMessage(reader, problem)); };
    while (!reader.atEnd()) {
        // Each token may read at most LongestElement bytes, which caps the size of a single tag.
        checked.limitNextReads(ReadingLimits::LongestElement);
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            builder.startElement(reader);
            // Text length is tested before the budget, so an over-long value reports its own
            // message.
            if (builder.textTooLong())
                fail(ReadingLimits::textTooLongMessage());
            if (builder.overBudget())
                fail(ReadingBudget::exceededMessage(limits));
            // The count includes the element just read, so the first beat comes at the 4096th
            // element.
            if (++elements % PulseElements == 0)
                progress.beat();
            break;
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::DTD:
            // A catalogue declares no entities; refusing them rules out expansion attacks.
            if (!reader.entityDeclarations().isEmpty())
                fail(u"Entity declarations are not accepted."_s);
            break;
        default:
            break;
        }
    }
    // The element-length message takes precedence over whatever error the parser reported when it
    // was stopped.
    if (checked.limitReached())
        fail(ReadingLimits::elementTooLongMessage());
    if (reader.hasError()) {
        // An end the parser met only because the check had stopped it is the check's fault.
        if (checked.cutShort() && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            failWith(check.message());
        fail(reader.errorString());
    }
    // With the limit lifted, the bytes after the document end are still run through the check.
    checked.limitNextReads(std::numeric_limits<qint64>::max());
    checked.checkRest();
    if (check.failed())
        failWith(check.message());
    // This presumably throws if the compressed stream did not end cleanly, even when the XML was
    // complete.
    inflater.throwUnlessWhole();
    return builder.take();
}

qint64 DocumentTree::total() const
{
    // The error is raised only here, when "Total" is read, not while parsing.
    if (m_notNumbers.contains(numberKey(0, NumberAttribute::Total)))
        throwNotANumber(0, NumberAttribute::Total);
    return m_total;
}

bool DocumentTree::hasSubfolders(Index element) const
{
    return isAtLeastOne(m_elements[element].folders, element, NumberAttribute::Folders);
}

bool DocumentTree::hasFileCount(Index element) const
{
    const Index attributes = m_elements[element].folderAttributes;
    return attributes != None
        && isAtLeastOne(m_folderAttributes[attributes].files, element, NumberAttribute::Files);
}

QString DocumentTree::folderName(Index element) const
{
    const Index attributes = m_elements[element].folderAttributes;
    return attributes == None ? QString() : m_folderAttributes[attributes].name;
}

std::unique_ptr<FileDat> DocumentTree::takeRecord(Index element)
{
    // The isEmpty test avoids a hash lookup for each record when every number was valid.
    if (!m_notNumbers.isEmpty() && m_notNumbers.contains(numberKey(element, NumberAttribute::Size)))
        throwNotANumber(element, NumberAttribute::Size);
    const Index record = m_elements[element].record;
    // Each record can be taken once; a second take finds an empty pointer.
    Q_ASSERT(record != None && m_records[record]);
    // The slot is left empty, so the record now belongs to the caller.
    return std::move(m_records[record]);
}

bool DocumentTree::isAtLeastOne(Count count, Index element, NumberAttribute attribute) const
{
    if (count == Count::NotANumber)
        throwNotANumber(element, attribute);
    // BelowOne covers 0, negative counts and absent attributes.
    return count == Count::AtLeastOne;
}

void DocumentTree::throwNotANumber(Index element, NumberAttribute attribute) const
{
    // An absent key gives an empty text in the message.
    throw FormatError(u"'%1' is not a valid integer value"_s.arg(
        m_notNumbers.value(numberKey(element, attribute))));
}
