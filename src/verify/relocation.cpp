/*
 * Rewrites the real paths of catalogue records whose files moved from one disk folder to another.
 * relocated decides for one record and gives the new path, or empty text for no change; newFiles
 * and apply both walk the records from the top folder through forEachRecord and share that
 * decision. preview and RelocationPreview both check the new file paths through countExisting:
 * preview on the calling thread, the job on its own after claiming the target's disk.
 */
#include "verify/relocation.h"

#include "catalogue/support.h"

namespace {

QString withSeparator(const QString &folder)
{
    // Both folders and real paths get a trailing '/' before they are compared, so /media/a/ is not
    // a prefix of /media/ab/.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

Relocation::Relocation(const Folder *top, const QString &from, const QString &to, Disk::Number disk)
    : m_top(top), m_from(withSeparator(from)), m_to(withSeparator(to)), m_disk(disk)
{
}

QString Relocation::relocated(const FileDat &record) const
{
    // A record whose real path is the from folder itself also matches: /media/a becomes /media/a/,
    // and the mid below, starting past its end, gives empty text, so the new path is the to
    // folder. Equal from and to change nothing, so apply then returns 0.
    if ((m_disk != Disk::None && record.disk != m_disk) || record.realPath.isEmpty() || !withSeparator(record.realPath).startsWith(m_from) || m_from == m_to)
        return QString();
    return m_to + record.realPath.mid(m_from.size());
}

template <typename Visit>
void Relocation::forEachRecord(const Catalogue &catalogue, Visit visit) const
{
    catalogue.forEachFolderFrom(m_top, [&](Folder *folder) {
        for (const auto &record : folder->records())
            visit(record.get());
    });
}

QStringList Relocation::newFiles(const Catalogue &catalogue) const
{
    QStringList files;
    forEachRecord(catalogue, [&](FileDat *record) {
        const QString realPath = relocated(*record);
        if (realPath.isEmpty())
            return;
        FileDat moved;
        moved.name = record->name;
        moved.nameOnDisk = record->nameOnDisk;
        moved.realPath = realPath;
        files << moved.filePath();
    });
    return files;
}

Relocation::Preview Relocation::preview(const Catalogue &catalogue) const
{
    RelocationPreview scan(*this, catalogue);
    // The callback always goes on, so the count runs to the end.
    scan.countExisting([](qint64) { return true; });
    return scan.preview();
}

int Relocation::apply(Catalogue &catalogue) const
{
    // All new paths are gathered before any is set, so the walk over the folders' records runs
    // while none of them changes.
    std::vector<std::pair<FileDat *, QString>> changes;
    forEachRecord(catalogue, [&](FileDat *record) {
        QString realPath = relocated(*record);
        if (!realPath.isEmpty())
            changes.emplace_back(record, std::move(realPath));
    });
    for (const auto &[record, realPath] : changes)
        catalogue.setRecordRealPath(record, realPath);
    return int(changes.size());
}

RelocationPreview::RelocationPreview(const Relocation &relocation, const Catalogue &catalogue)
    : m_target(relocation.target()), m_files(relocation.newFiles(catalogue))
{
    m_preview.changing = int(m_files.size());
}

bool RelocationPreview::run(JobControl &control)
{
    if (!control.claimDisks({m_target}))
        return false;
    constexpr qint64 FilesBetweenTells = 256;
    JobProgress progress;
    progress.filesTotal = qint64(m_files.size());
    const bool completed = countExisting([&](qint64 done) {
        // Every 256th file is told, the first one included; done is below the file count here, so
        // m_files[done] is in range.
        if (done % FilesBetweenTells == 0) {
            progress.filesDone = done;
            progress.currentFile = m_files[done];
            control.advanced(progress);
        }
        return !control.stopRequested();
    });
    // A stopped count tells no final progress.
    if (completed) {
        progress.filesDone = progress.filesTotal;
        control.advanced(progress);
    }
    return completed;
}

bool RelocationPreview::countExisting(const std::function<bool(qint64 done)> &goOn)
{
    for (qsizetype done = 0; done < m_files.size(); ++done) {
        if (!goOn(done))
            return false;
        if (fileExists(m_files[done]))
            ++m_preview.existing;
    }
    return true;
}
