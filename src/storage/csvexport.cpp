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

// Appends a field and its ";", quoted where it needs to be.
void appendField(QString &line, QStringView field)
{
    appendCsvField(line, field, u';');
    line += u';';
}

// Builds the header and then every record's line, in catalogue order, and hands each to take;
// folderDone is told the folder's position after each folder.
template <typename Take, typename FolderDone>
void forEachLine(const Catalogue &catalogue, Take take, FolderDone folderDone)
{
    take(Header);
    const DateTimeFormatter dates;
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
                take(line);
            }
        }
        folderDone(folderIndex++);
    });
}

// The file is in code page 936 (GBK) when that has every character of it, otherwise wholly in
// GB18030: the two differ in the euro sign (0x80 against A2 E3), so a file mixing them would be
// read whole by neither. Decided before the first byte is written, as standard output cannot be
// written again.
const char *encodingFor(const Catalogue &catalogue)
{
    QStringEncoder gbk("GBK");
    bool lacking = false;
    forEachLine(
        catalogue,
        [&](const QString &line) {
            if (!lacking) {
                const QByteArray encoded = gbk.encode(line); // encodes only when taken
                Q_UNUSED(encoded);
                lacking = gbk.hasError();
            }
        },
        [](qint64) {});
    return lacking ? "GB18030" : "GBK";
}

class CsvFile
{
public:
    CsvFile(QFile &file, const char *encoding) : m_file(file), m_encoder(encoding) {}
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
    QStringEncoder m_encoder;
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
    CsvFile csv(file, encodingFor(catalogue));
    qint64 lines = 0;
    forEachLine(
        catalogue,
        [&](const QString &line) {
            csv.writeLine(line);
            ++lines;
        },
        [&](qint64 folderIndex) {
            if (progress)
                progress(folderIndex);
        });
    csv.close();
    return lines - 1; // the header is no record
}
