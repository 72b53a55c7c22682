// Exporting checksum lists, also onto the media; the formats' own lines are in md5sumformat,
// hashdeepformat and utf8csv, reading lists in checksumread, the import in checksumimport.

#include "storage/checksumlists.h"

#include "catalogue/catalogue.h"
#include "catalogue/errors.h"
#include "catalogue/realfiles.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "storage/hashdeepformat.h"
#include "storage/md5sumformat.h"
#include "storage/replacementfile.h"
#include "storage/utf8csv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype FlushSize = 1 << 20;
constexpr qint64 ProgressInterval = 4096; // records between two progress steps

qint64 recordCount(const Catalogue &catalogue, const Folder *top)
{
    qint64 count = 0;
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) { count += qint64(folder->records().size()); });
    return count;
}

QString parentFolder(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash < 0 || folder == u"/")
        return {};
    return slash == 0 ? u"/"_s : folder.left(slash);
}

// The bytes of a list: written beside the target and put in its place once complete, or into a
// file open for writing already (standard output) as they come.
class ListFile
{
public:
    ListFile(const QString &path, const ProgressReport &progress)
        : m_replacement(std::in_place, path)
        , m_ownFile(m_replacement->temporaryName())
        , m_file(m_ownFile)
        , m_progress(progress)
    {
        // Buffered here, in blocks: the file's own buffer would hide why a write fell short.
        if (!m_ownFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw FileError(u"Cannot write file \"%1\": %2"_s.arg(path, m_ownFile.errorString()));
    }
    ListFile(QFile &file, const ProgressReport &progress) : m_file(file), m_progress(progress) {}

    void write(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= FlushSize)
            flush();
    }
    // Lines name files in the lossless form: their bytes reach the list as the disk holds them.
    void write(QStringView text) { write(fileSystemName(text)); }

    void commit()
    {
        flush();
        if (!m_replacement) {
            if (!m_file.flush())
                throw FileError(writeFailure(m_file, m_file.errorString()));
            return;
        }
        m_ownFile.close();
        m_replacement->finish();
        m_replacement->commit();
    }

private:
    void flush()
    {
        writeAll(m_file, m_buffer.constData(), m_buffer.size());
        m_bytes += m_buffer.size();
        m_buffer.resize(0);
        m_progress.wrote(m_bytes);
    }

    std::optional<ReplacementFile> m_replacement; // none for a file open already
    QFile m_ownFile;
    QFile &m_file;
    const ProgressReport &m_progress;
    QByteArray m_buffer;
    qint64 m_bytes = 0;
};

// How a list names the real files: relative to a base folder, or absolute. Records of one folder
// share their real path, so the folder's part is worked out once for a run of them.
class ListPaths
{
public:
    // base: clean; ignored for absolute paths. leading: put before relative paths.
    ListPaths(bool absolute, const QString &base, const QString &leading = {})
        : m_absolute(absolute)
        , m_base(base)
        , m_baseFolder(base.endsWith(u'/') ? base : base + u'/')
        , m_leading(leading)
    {
    }

    QString of(const FileDat &record)
    {
        settle(record.realPath);
        return m_prefix + record.diskName();
    }
    // Whether the record's real file lies in the base folder or below it.
    bool inBase(const FileDat &record)
    {
        settle(record.realPath);
        return m_inBase;
    }

private:
    void settle(const QString &realPath)
    {
        if (m_realPath.isNull() || realPath != m_realPath) {
            m_realPath = realPath;
            const QString folder = QDir::cleanPath(realPath);
            m_inBase = folder == m_base || folder.startsWith(m_baseFolder);
            m_prefix = m_absolute ? folder : m_leading + relativeFolder(folder);
            if (!m_prefix.isEmpty() && !m_prefix.endsWith(u'/'))
                m_prefix += u'/';
        }
    }

    QString relativeFolder(const QString &folder) const
    {
        if (folder == m_base)
            return {};
        if (folder.startsWith(m_baseFolder))
            return folder.mid(m_baseFolder.size());
        return QDir(m_base).relativeFilePath(folder);
    }

    bool m_absolute;
    QString m_base;
    QString m_baseFolder; // with its trailing separator
    QString m_leading;
    QString m_realPath; // of the records the prefix is for
    QString m_prefix;
    bool m_inBase = false;
};

// The record whose real file is the list itself, which no list can hold the digest of.
class OwnFile
{
public:
    explicit OwnFile(const QString &listPath)
        : m_path(QDir::cleanPath(QFileInfo(listPath).absoluteFilePath()))
        , m_name(QFileInfo(listPath).fileName())
    {
    }
    bool is(const FileDat &record) const
    {
        return record.diskName() == m_name && QDir::cleanPath(record.filePath()) == m_path;
    }

private:
    QString m_path;
    QString m_name;
};

// A record's line of a digest list (md5sum, BSD or hashdeep), line end included; none when the
// format cannot hold its path.
std::optional<QString> digestLine(ChecksumFormat format, const FileDat &record, const QString &path)
{
    if (format == ChecksumFormat::Md5sum)
        return md5sumLine(record.md5.view(), path) + u'\n';
    if (format == ChecksumFormat::Bsd)
        return bsdLine(record.md5.view(), path) + u'\n';
    if (!hashdeepCanCarry(path))
        return std::nullopt;
    return hashdeepRow(record.size, record.md5.view(), path) + u'\n';
}

// What a digest list holds and how it names the files.
struct DigestList
{
    ChecksumFormat format;
    ListPaths paths;
    QByteArray header;
    bool onlyInBase = false; // records whose real files lie outside the base are passed over
};

// Writes the records of top and below that have a digest and a real file, counting the others;
// path is the list's own file, empty for one written to a stream.
ChecksumExportResult writeDigestList(const Catalogue &catalogue, const Folder *top, ListFile &file,
                                     const QString &path, DigestList &list, const ProgressReport &progress)
{
    ChecksumExportResult result;
    file.write(list.header);
    const std::optional<OwnFile> ownFile = path.isEmpty() ? std::nullopt : std::optional<OwnFile>(path);
    progress.setTotal(recordCount(catalogue, top));
    qint64 looked = 0;
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            if (++looked % ProgressInterval == 0)
                progress.advance(looked);
            if (record->md5.isEmpty()) {
                ++result.withoutDigest;
            } else if (record->realPath.isEmpty()) {
                ++result.withoutRealFile;
            } else if ((!list.onlyInBase || list.paths.inBase(*record)) && !(ownFile && ownFile->is(*record))) {
                if (const std::optional<QString> line = digestLine(list.format, *record, list.paths.of(*record))) {
                    file.write(*line);
                    ++result.written;
                } else {
                    ++result.withUnwritableName;
                }
            }
        }
    });
    progress.advance(looked);
    file.commit();
    return result;
}

ChecksumExportResult exportUtf8Csv(const Catalogue &catalogue, const Folder *top, ListFile &file,
                                   const ProgressReport &progress)
{
    ChecksumExportResult result;
    file.write(utf8CsvHeader());
    progress.setTotal(recordCount(catalogue, top));
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) {
        if (!folder->hasRecords())
            return;
        const QString folderPath = Catalogue::folderPath(folder);
        for (const auto &record : folder->records()) {
            file.write(utf8CsvRow(*record, folderPath));
            if (++result.written % ProgressInterval == 0)
                progress.advance(result.written);
        }
    });
    progress.advance(result.written);
    file.commit();
    return result;
}

// Whether the file lies in the folder (clean and absolute) or below it.
bool liesIn(const QString &file, const QString &folder)
{
    const QString fileFolder = QDir::cleanPath(QFileInfo(file).absolutePath());
    return fileFolder == folder || fileFolder.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// An export into the file, which is the list at path (empty for a stream).
ChecksumExportResult exportInto(ListFile &file, const QString &path, const Catalogue &catalogue, const Folder *top,
                                const ChecksumExportOptions &options, const ProgressReport &progress)
{
    if (options.format == ChecksumFormat::Utf8Csv)
        return exportUtf8Csv(catalogue, top, file, progress);

    const QString base = options.absolutePaths    ? QString()
                         : options.base.isEmpty() ? QDir::cleanPath(commonDiskFolder(catalogue, top))
                                                  : QDir::cleanPath(QDir(options.base).absolutePath());
    const bool hashdeep = options.format == ChecksumFormat::Hashdeep;
    QByteArray header;
    if (hashdeep) {
        const QString command =
            options.invocation.isEmpty() ? QCoreApplication::applicationName() : options.invocation;
        header = hashdeepHeader(options.absolutePaths ? QDir::currentPath() : base, command);
    }
    DigestList list{options.format, ListPaths(options.absolutePaths, base, hashdeep ? u"./"_s : QString()), header};
    ChecksumExportResult result = writeDigestList(catalogue, top, file, path, list, progress);
    result.base = base;
    result.hashdeepListInBase = hashdeep && !base.isEmpty() && !path.isEmpty() && liesIn(path, base);
    return result;
}

} // namespace

ChecksumExportResult exportChecksumList(const Catalogue &catalogue, const Folder *top, const QString &path,
                                        const ChecksumExportOptions &options, const ProgressReport &progress)
{
    ListFile file(path, progress);
    return exportInto(file, path, catalogue, top, options, progress);
}

ChecksumExportResult exportChecksumList(const Catalogue &catalogue, const Folder *top, QFile &file,
                                        const ChecksumExportOptions &options, const ProgressReport &progress)
{
    ListFile stream(file, progress);
    return exportInto(stream, QString(), catalogue, top, options, progress);
}

MediaPlan planMediaLists(const Catalogue &catalogue, const Folder *top, const QString &name)
{
    MediaPlan plan;
    // The real folders of the records to list, with the records in each; and the folders of
    // records named like the lists, which may be lists there already.
    QHash<QString, qint64> folders;
    std::vector<QString> namedLikeLists;
    QString lastRealPath;
    QString lastFolder; // lastRealPath made clean
    catalogue.forEachFolderFrom(top, [&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            if (record->md5.isEmpty()) {
                ++plan.withoutDigest;
                continue;
            }
            if (record->realPath.isEmpty()) {
                ++plan.withoutRealFile;
                continue;
            }
            if (lastFolder.isNull() || record->realPath != lastRealPath) {
                lastRealPath = record->realPath;
                lastFolder = QDir::cleanPath(lastRealPath);
            }
            ++folders[lastFolder];
            if (record->diskName() == name)
                namedLikeLists.push_back(lastFolder);
        }
    });

    // Each folder counts for the topmost of the folders above it that hold records too.
    QHash<QString, qint64> roots;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        QString root = it.key();
        for (QString above = parentFolder(root); !above.isEmpty(); above = parentFolder(above)) {
            if (folders.contains(above))
                root = above;
        }
        roots[root] += it.value();
    }
    // A list that is there already is no file for the new list to name.
    for (const QString &folder : namedLikeLists) {
        if (roots.contains(folder))
            --roots[folder];
    }

    for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
        MediaList list;
        list.folder = it.key();
        list.path = (list.folder.endsWith(u'/') ? list.folder : list.folder + u'/') + name;
        const QFileInfo existing(list.path);
        list.exists = existing.exists() || existing.isSymLink();
        list.records = it.value();
        plan.lists.push_back(std::move(list));
    }
    std::sort(plan.lists.begin(), plan.lists.end(),
              [](const MediaList &a, const MediaList &b) { return a.folder < b.folder; });
    return plan;
}

qint64 writeMediaList(const Catalogue &catalogue, const Folder *top, const MediaList &list,
                      const ProgressReport &progress)
{
    DigestList digests{ChecksumFormat::Md5sum, ListPaths(false, QDir::cleanPath(list.folder)), {}, true};
    ListFile file(list.path, progress);
    return writeDigestList(catalogue, top, file, list.path, digests, progress).written;
}
