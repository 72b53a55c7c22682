/*
 * Runs expat over the bytes before the general parser sees them. CheckedDevice reads the source in
 * blocks and hands each block to WellFormednessCheck, and only then lets the parser read it. The
 * check stops expat from its handlers on excess attributes or on declarations, and records where
 * the first fault lies and its message. After a fault the device lets the parser read only a
 * little further. Separately, limitNextReads caps what the parser may read next.
 */
#include "storage/wellformedness.h"

#include <algorithm>
#include <cstring>

#include <expat.h>

using namespace Qt::StringLiterals;

namespace {

// How far past a fault found by the check the parser may read, to find it too.
constexpr qint64 BytesPastFault = 4096;
// The least the check is handed at a time.
constexpr qint64 CheckBlock = 64 * 1024;

} // namespace

struct WellFormednessCheck::Parser
{
    XML_Parser expat = XML_ParserCreate(nullptr);
    ~Parser() { XML_ParserFree(expat); }
};

WellFormednessCheck::WellFormednessCheck(const ReadingLimits &limits)
    : m_parser(std::make_unique<Parser>())
    , m_attributeLimit(limits.attributesPerElement)
{
    if (!m_parser->expat)
        throw std::bad_alloc();
    XML_SetUserData(m_parser->expat, this);
    XML_SetStartElementHandler(m_parser->expat, [](void *self, const XML_Char *,
                                                   const XML_Char **attributes) {
        auto *check = static_cast<WellFormednessCheck *>(self);
        int count = 0;
        // Expat passes the attributes as a null-terminated array of name and value pairs, so every
        // second entry is one attribute.
        while (attributes[2 * count])
            ++count;
        if (count > check->m_attributeLimit)
            check->stop(u"An element has more than %1 attributes."_s.arg(check->m_attributeLimit));
    });
    XML_SetAttlistDeclHandler(m_parser->expat,
                              [](void *self, const XML_Char *, const XML_Char *, const XML_Char *,
                                 const XML_Char *, int) {
                                  static_cast<WellFormednessCheck *>(self)->stop(
                                      u"Attribute-list declarations are not accepted."_s);
                              });
    XML_SetEntityDeclHandler(m_parser->expat,
                             [](void *self, const XML_Char *, int, const XML_Char *, int,
                                const XML_Char *, const XML_Char *, const XML_Char *,
                                const XML_Char *) {
                                 static_cast<WellFormednessCheck *>(self)->stop(
                                     u"Entity declarations are not accepted."_s);
                             });
}

WellFormednessCheck::~WellFormednessCheck() = default;

void WellFormednessCheck::check(const char *data, qint64 size, bool final)
{
    // Once a final call has been made, every later call does nothing, since expat takes no bytes
    // after the end.
    if (m_ended)
        return;
    m_ended = final;
    while (!failed() && (size > 0 || final)) {
        // XML_Parse takes an int length, so a block is handed over in pieces of at most 1 GiB;
        // only the piece that ends a final block is marked last.
        const int piece = int(std::min<qint64>(size, 1 << 30));
        const bool last = final && piece == size;
        // A handler's stop also makes XML_Parse report an error; the failed() test keeps the
        // handler's message rather than expat's.
        if (XML_Parse(m_parser->expat, data, piece, last) == XML_STATUS_ERROR && !failed())
            recordFailure(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser->expat))));
        m_checked += piece;
        data += piece;
        size -= piece;
        // Also ends a final call with no bytes, which still runs once so that expat sees the
        // document's end.
        if (last)
            break;
    }
}

qint64 WellFormednessCheck::unfinishedBytes() const
{
    // Expat's position after a call is the start of the token it could not finish.
    const qint64 position = XML_GetCurrentByteIndex(m_parser->expat);
    return position < 0 ? 0 : m_checked - position;
}

void WellFormednessCheck::stop(const QString &problem)
{
    recordFailure(problem);
    XML_StopParser(m_parser->expat, XML_FALSE);
}

void WellFormednessCheck::recordFailure(const QString &problem)
{
    // Before anything is parsed the index is negative; counting it as 0 keeps failed() true.
    m_failedAt = std::max<qint64>(0, XML_GetCurrentByteIndex(m_parser->expat));
    m_message = u"XML error at line %1, column %2: %3"_s
                    .arg(XML_GetCurrentLineNumber(m_parser->expat))
                    .arg(XML_GetCurrentColumnNumber(m_parser->expat))
                    .arg(problem);
}

CheckedDevice::CheckedDevice(QIODevice &source, WellFormednessCheck &check)
    : m_source(source)
    , m_check(check)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// The parser is given bytes only once the check has passed them. The check is handed at least
// as many new bytes as its unfinished token holds, so a long token is scanned a few times, not
// once for every small read of the parser.
qint64 CheckedDevice::readData(char *data, qint64 maxSize)
{
    if (m_allowance <= 0) {
        // With the allowance used up the parser sees the end; the limit counts as reached only if
        // bytes were really left, reading more of the source when none are held.
        m_limitReached = m_aheadAt < m_ahead.size() || checkMore();
        return 0;
    }
    // Nothing is held, so the next block is checked first; the parser never gets bytes the check
    // has not seen.
    if (m_aheadAt == m_ahead.size() && !checkMore())
        return 0;
    qint64 size = std::min({maxSize, m_allowance, qint64(m_ahead.size() - m_aheadAt)});
    if (m_check.failed()) {
        // With a fault at byte 10000, delivery may run to 14096 bytes in all; after that the
        // parser finds the end, marked as cut short.
        size = std::min(size, allowanceAfterFault());
        if (size == 0) {
            m_cutShort = true;
            return 0;
        }
    }
    std::memcpy(data, m_ahead.constData() + m_aheadAt, size_t(size));
    m_aheadAt += size;
    m_delivered += size;
    m_allowance -= size;
    return size;
}

bool CheckedDevice::checkMore()
{
    if (m_sourceEnded)
        return false;
    // An unfinished token of 200 KiB makes this block 200 KiB rather than 64 KiB.
    m_ahead.resize(qsizetype(std::max(CheckBlock, m_check.unfinishedBytes())));
    const qint64 size = m_source.read(m_ahead.data(), m_ahead.size());
    m_ahead.resize(qsizetype(std::max<qint64>(size, 0)));
    m_aheadAt = 0;
    // A read of nothing and a failed read both end the source, and the check is told that this
    // block is the last.
    m_sourceEnded = size <= 0;
    m_check.check(m_ahead.constData(), m_ahead.size(), m_sourceEnded);
    return !m_sourceEnded;
}

qint64 CheckedDevice::allowanceAfterFault() const
{
    return std::max<qint64>(0, m_check.failedAt() + BytesPastFault - m_delivered);
}

void CheckedDevice::checkRest()
{
    while (!m_check.failed() && checkMore()) {
    }
}
