#include "storage/csvexport.h"

#include "catalogue/catalogue.h"
#include "catalogue/errors.h"
#include "catalogue/support.h"
#include "storage/csvfield.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString Header = u"MD5 代码;路径;文件名;大小;文件日期/时间;备注;真实文件路径;"_s;
constexpr qsizetype FlushSize = 1 << 20;

// GBK for every character it has, GB18030 (which extends GBK) for the others.
class GbkEncoder
{
public:
    QByteArray encode(QStringView text)
    {
        QByteArray bytes;
        if (encodeGbk(text, bytes))
            return bytes;
        bytes.clear();
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QStringView character = text.mid(i, length);
            QByteArray encoded;
            if (!encodeGbk(character, encoded)) {
                m_gb18030.resetState();
                encoded = m_gb18030.encode(character);
            }
            bytes += encoded;
            i += length;
        }
        return bytes;
    }

private:
    // False when GBK lacks a character of the text. The encoder keeps its error flag through
    // resetState(), so after an error a fresh one takes its place.
    bool encodeGbk(QStringView text, QByteArray &bytes)
    {
        bytes = m_gbk->encode(text);
        if (!m_gbk->hasError())
            return true;
        m_gbk.emplace("GBK");
        return false;
    }

    std::optional<QStringEncoder> m_gbk{std::in_place, "GBK"};
    QStringEncoder m_gb18030{"GB18030"};
};

// Appends a field and its ";", quoted where it needs to be.
void appendField(QString &line, QStringView field)
{
    appendCsvField(line, field, u';');
    line += u';';
}

class CsvFile
{
public:
    explicit CsvFile(QFile &file) : m_file(file) {}
    void writeLine(const QString &line)
    {
        m_buffer += m_encoder.encode(line);
        m_buffer += "\r\n";
        if (m_buffer.size() >= FlushSize)
            flush();
    }
    void flush()
    {
        writeAll(m_file, m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
    }
    void close()
    {
        flush();
        if (!m_file.flush())
            fail();
        m_file.close();
    }

private:
    [[noreturn]] void fail()
    {
        throw FileError(writeFailure(m_file, m_file.errorString()));
    }

    QFile &m_file;
    GbkEncoder m_encoder;
    QByteArray m_buffer;
};

} // namespace

qint64 exportCsv(const Catalogue &catalogue, const QString &path,
                 const std::function<void(qint64 folderIndex)> &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(u"Cannot write file \"%1\": %2"_s.arg(path, file.errorString()));
    return exportCsv(catalogue, file, progress);
}

qint64 exportCsv(const Catalogue &catalogue, QFile &file, const std::function<void(qint64 folderIndex)> &progress)
{
    CsvFile csv(file);
    csv.writeLine(Header);
    const DateTimeFormatter dates;
    qint64 records = 0;
    qint64 folderIndex = 0;
    QString line;
    catalogue.forEachFolder([&](Folder *folder) {
        if (folder->hasRecords()) {
            const QString folderPath = Catalogue::folderPath(folder);
            for (const auto &record : folder->records()) {
                line.clear();
                appendField(line, record->md5.view());
                appendField(line, folderPath);
                appendField(line, record->name);
                appendField(line, QString::number(record->size));
                appendField(line, dates.text(record->fileDate));
                appendField(line, record->comment);
                appendField(line, record->realPath);
                csv.writeLine(line);
                ++records;
            }
        }
        if (progress)
            progress(folderIndex);
        ++folderIndex;
    });
    csv.close();
    return records;
}
