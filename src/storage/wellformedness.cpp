#include "storage/wellformedness.h"

#include <algorithm>

#include <expat.h>

using namespace Qt::StringLiterals;

namespace {

// How far past a fault found by the check the parser may read, to find it too.
constexpr qint64 BytesPastFault = 4096;
constexpr qint64 DrainBlock = 64 * 1024;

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
        while (attributes[2 * count])
            ++count;
        if (count > check->m_attributeLimit)
            check->stop(u"An element has more than %1 attributes."_s.arg(check->m_attributeLimit));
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
    if (m_ended)
        return;
    m_ended = final;
    while (!failed() && (size > 0 || final)) {
        const int piece = int(std::min<qint64>(size, 1 << 30));
        const bool last = final && piece == size;
        if (XML_Parse(m_parser->expat, data, piece, last) == XML_STATUS_ERROR && !failed())
            recordFailure(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser->expat))));
        data += piece;
        size -= piece;
        if (last)
            break;
    }
}

void WellFormednessCheck::stop(const QString &problem)
{
    recordFailure(problem);
    XML_StopParser(m_parser->expat, XML_FALSE);
}

void WellFormednessCheck::recordFailure(const QString &problem)
{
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

qint64 CheckedDevice::readData(char *data, qint64 maxSize)
{
    if (m_check.failed())
        maxSize = std::min(maxSize, allowance());
    if (m_check.failed() && maxSize == 0) {
        m_cutShort = true;
        return 0;
    }
    qint64 size = m_source.read(data, maxSize);
    if (size < 0)
        return -1;
    if (!m_check.failed()) {
        m_check.check(data, size, size == 0);
        if (m_check.failed() && size > allowance()) {
            size = allowance();
            m_cutShort = true;
        }
    }
    m_delivered += size;
    return size;
}

qint64 CheckedDevice::allowance() const
{
    return std::max<qint64>(0, m_check.failedAt() + BytesPastFault - m_delivered);
}

void CheckedDevice::checkRest()
{
    const auto block = std::make_unique_for_overwrite<char[]>(DrainBlock);
    while (!m_check.failed()) {
        const qint64 size = m_source.read(block.get(), DrainBlock);
        m_check.check(block.get(), std::max<qint64>(size, 0), size <= 0);
        if (size <= 0)
            break;
    }
}
