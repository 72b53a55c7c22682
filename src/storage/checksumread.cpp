// Reading checksum lists: the format recognised from the content, each line read by its format's
// reader (md5sumformat, hashdeepformat), its problems kept with their line numbers.

#include "storage/checksumlists.h"

#include "catalogue/support.h"
#include "storage/cataloguefile.h"
#include "storage/hashdeepformat.h"
#include "storage/md5sumformat.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");
constexpr qint64 BlockSize = 1 << 20;
// Far more than a line naming the longest path a system allows, with its digest, size and
// escapes: a longer line names no file, and is passed over without being held in memory.
constexpr qsizetype LongestLine = 64 * 1024;
static_assert(LongestLine < BlockSize && LongestLine < ReadingLimits::LongestText);

[[noreturn]] void notAList(const QString &fileName, qint64 line, const QString &reason)
{
    throw FormatError(u"%1:%2: %3"_s.arg(fileName).arg(line).arg(reason));
}

// Why an entry's path cannot become a record; empty when it can.
QString pathProblem(const QString &path)
{
    if (path.isEmpty())
        return u"no file name"_s;
    const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return u"\"%1\" names a folder, not a file"_s.arg(path);
    if (!catalogueCanCarry(path))
        return u"the file name holds a control character that a catalogue cannot keep"_s;
    return {};
}

// Takes the lines of a list one by one, in the format that its first line holding anything shows.
class ListReader
{
public:
    explicit ListReader(ChecksumList &list)
        : m_list(list)
    {
    }

    void take(QStringView line, qint64 number)
    {
        if (!m_format && !(m_format = formatShownBy(line, number)))
            return;
        ListLine read = *m_format == ChecksumFormat::Hashdeep ? m_hashdeep.read(line) : readMd5sumListLine(line);
        switch (read.kind) {
        case ListLine::Nothing:
            return;
        case ListLine::NotAList:
            notAList(m_list.fileName, number, read.reason);
        case ListLine::Problem:
            m_list.problems.append({number, read.reason});
            return;
        case ListLine::Entry:
            if (const QString problem = pathProblem(read.entry.path); !problem.isEmpty()) {
                m_list.problems.append({number, problem});
                return;
            }
            read.entry.line = number;
            m_list.entries.push_back(std::move(read.entry));
        }
    }

    void problem(qint64 number, const QString &reason) { m_list.problems.append({number, reason}); }

private:
    // The format a line shows, none for a line that holds nothing (a blank line, a comment).
    std::optional<ChecksumFormat> formatShownBy(QStringView line, qint64 number)
    {
        if (isHashdeepHeader(line)) {
            m_list.format = ChecksumFormat::Hashdeep;
            return m_list.format;
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            return std::nullopt;
        if (looksLikeHashdeep(line))
            notAList(m_list.fileName, number, u"hashdeep rows without the \"%%%% HASHDEEP-1.0\" header"_s);
        m_list.format = isBsdLine(line) ? ChecksumFormat::Bsd : ChecksumFormat::Md5sum;
        return m_list.format;
    }

    ChecksumList &m_list;
    std::optional<ChecksumFormat> m_format;
    HashdeepReader m_hashdeep;
};

// Decodes the lines of a list into one buffer, rather than into a string each.
class LineText
{
public:
    // None when the line is no UTF-8.
    std::optional<QStringView> decode(QByteArrayView line)
    {
        m_text.resize(line.size());
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QChar *end = decoder.appendToBuffer(m_text.data(), line);
        if (decoder.hasError())
            return std::nullopt;
        return QStringView(m_text.constData(), end);
    }

private:
    QString m_text;
};

} // namespace

ChecksumList readChecksumList(const QString &fileName, const ProgressReport &progress)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(u"Cannot open file \"%1\": %2"_s.arg(fileName, file.errorString()));
    ChecksumList list;
    list.fileName = fileName;
    const qint64 size = file.size();
    progress.setTotal(size);
    // Room for as many entries as there can be lines of the shortest entry (a digest, two blanks,
    // one character and the line end), up to a quarter million: a file of a few long lines claims no
    // more than that.
    constexpr qint64 MostReserved = 1 << 18;
    list.entries.reserve(size_t(std::min(size / 36 + 1, MostReserved)));

    ListReader reader(list);
    LineText text;
    // The start of a line the block before ended in, then a block of the file.
    QByteArray data(LongestLine + BlockSize, Qt::Uninitialized);
    qsizetype kept = 0;
    bool passingOver = false; // the rest of a line too long to read
    qint64 number = 0;
    qint64 read = 0;
    for (bool ended = false; !ended;) {
        const qint64 count = file.read(data.data() + kept, BlockSize);
        if (count < 0)
            throw FileError(u"Cannot read file \"%1\": %2"_s.arg(fileName, file.errorString()));
        const QByteArrayView bytes(data.constData(), kept + count);
        ended = count == 0;
        if (const qsizetype zero = bytes.indexOf('\0', kept); zero >= 0)
            notAList(fileName, number + bytes.first(zero).count('\n') + 1, u"binary data, not a checksum list"_s);

        qsizetype start = read == 0 && bytes.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
        const QString tooLong = u"the line is longer than %1 bytes: it names no file"_s.arg(LongestLine);
        if (passingOver) {
            const qsizetype end = bytes.indexOf('\n');
            if (end >= 0 || ended) {
                reader.problem(++number, tooLong);
                passingOver = false;
            }
            start = end >= 0 ? end + 1 : bytes.size();
        }
        for (qsizetype end = bytes.indexOf('\n', start); end >= 0 || (ended && start < bytes.size());
             end = bytes.indexOf('\n', start)) {
            if (end < 0)
                end = bytes.size(); // the last line, without a line end
            QByteArrayView line = bytes.sliced(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > LongestLine)
                reader.problem(++number, tooLong);
            else if (const std::optional<QStringView> decoded = text.decode(line))
                reader.take(*decoded, ++number);
            else
                reader.problem(++number, u"the line is not valid UTF-8"_s);
            start = end + 1;
        }
        kept = std::max<qsizetype>(bytes.size() - start, 0);
        if (kept > LongestLine) {
            passingOver = true;
            kept = 0;
        }
        std::memmove(data.data(), data.constData() + bytes.size() - kept, size_t(kept));
        read += count;
        progress.advance(read);
    }
    return list;
}
