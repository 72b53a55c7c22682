#include "storage/csvexport.h"

#include "catalogue/catalogue.h"
#include "catalogue/errors.h"
#include "catalogue/support.h"
#include "storage/csvfield.h"

#include <QFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

const QString Header = u"MD5 代码;路径;文件名;大小;文件日期/时间;备注;真实文件路径;"_s;
constexpr qsizetype FlushSize = 1 << 20;

// The encodings of the file: code page 936 (GBK) when it has every character of the file,
// otherwise GB18030 throughout. The two differ in the euro sign (0x80 against A2 E3), so a file
// mixing them would be read whole by neither.
enum class CsvEncoding { CodePage936, Gb18030 };

// Thrown when code page 936 lacks a character: the file is then written again in GB18030.
struct NeedsGb18030
{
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
    CsvFile(const QString &path, CsvEncoding encoding)
        : m_file(path), m_encoder(encoding == CsvEncoding::CodePage936 ? "GBK" : "GB18030")
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail();
    }
    void writeLine(const QString &line)
    {
        m_buffer += m_encoder.encode(line);
        if (m_encoder.hasError()) // only code page 936 lacks characters
            throw NeedsGb18030();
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
        throw FileError(u"Cannot write file \"%1\": %2"_s.arg(m_file.fileName(), m_file.errorString()));
    }

    QFile m_file;
    QStringEncoder m_encoder;
    QByteArray m_buffer;
};

qint64 writeCsv(const Catalogue &catalogue, const QString &path, CsvEncoding encoding,
                const std::function<void(qint64 folderIndex)> &progress)
{
    CsvFile csv(path, encoding);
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

} // namespace

qint64 exportCsv(const Catalogue &catalogue, const QString &path,
                 const std::function<void(qint64 folderIndex)> &progress)
{
    try {
        return writeCsv(catalogue, path, CsvEncoding::CodePage936, progress);
    } catch (const NeedsGb18030 &) {
        return writeCsv(catalogue, path, CsvEncoding::Gb18030, progress);
    }
}
