#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/progress.h"
#include "storage/cataloguefile.h"
#include "storage/cataloguesave.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// What a save wrote, and what became of the backup.
struct SavedCatalogue
{
    CatalogueTotals totals;
    BackupOutcome backup;
};

// The open catalogue, as an editor holds its document: the catalogue itself, the file it was
// loaded from or last saved to, and whether it has changes that are not saved. Loading, saving
// and exporting go through it, so the flag and the name always tell the truth about the file.
class QFile;

// Unsaved changes follow from the catalogue's own change events: whatever changes what the
// catalogue file keeps marks the document, changes of digest states alone (a digest started or
// stopped) do not, and neither does replacing the whole catalogue (loading, a new catalogue).
class CatalogueDocument : public QObject, private CatalogueObserver
{
    Q_OBJECT

public:
    explicit CatalogueDocument(QObject *parent = nullptr);
    ~CatalogueDocument() override;

    // The commands that count as a change whatever they changed (the window has always marked
    // them so, e.g. adding folders that held no file): each calls markChanged with its name.
    enum class MarkedAnyway {
        FoldersAdded,
        FilesAdded,
        ListSorted,
        DigestsEnded,
        RealPathsRemoved,
        FilesDeleted,
        DuplicatesRemoved,
        VerificationApplied, // also where only digest states changed: records marked missing
        ListImported,
    };
    void markChanged(MarkedAnyway command);
    // While one lives, changes leave the unsaved state as it was: for a command that on purpose
    // does not count as a change (removing the last folder).
    class UnmarkedChanges
    {
    public:
        explicit UnmarkedChanges(CatalogueDocument &document) : m_document(document) { ++m_document.m_unmarked; }
        ~UnmarkedChanges() { --m_document.m_unmarked; }
        UnmarkedChanges(const UnmarkedChanges &) = delete;
        UnmarkedChanges &operator=(const UnmarkedChanges &) = delete;

    private:
        CatalogueDocument &m_document;
    };

    Catalogue &catalogue() { return m_catalogue; }
    const Catalogue &catalogue() const { return m_catalogue; }

    // The current catalogue file, empty when none.
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // Reads a catalogue file in place of the catalogue. It is read aside and taken over only
    // when complete: after a failure the catalogue is empty, the file name is cleared and the
    // file held let go (the catalogue is that of no file), and the error is thrown. A progress
    // callback that throws WorkStopped stops the load so. Not modified afterwards.
    CatalogueTotals load(const QString &fileName, const ProgressReport &progress = {});
    // Saves under fileName, which becomes the current file, keeping the previous file as the
    // backup; a catalogue without folders is not written: the previous file becomes the backup.
    // Not modified afterwards; a failure leaves the previous file and the flag on, and throws.
    SavedCatalogue save(const QString &fileName, const ProgressReport &progress = {});
    // Holds the catalogue file for this process's read-modify-write until the document goes or
    // another file is held: a hidden lock file beside it (".<name>.sumvane.lock"), taken over from a
    // process that died. Throws FileError when another process holds it. A save holds the file
    // it writes from then on; a failed load lets go of it.
    void holdFile(const QString &fileName);
    // Lets go of the file held, if any.
    void releaseFile();
    // Whether this document holds the file, by whatever name it is given.
    bool holdsFile(const QString &fileName) const;
    // Whether the file differs (size, modification time, identity) from what this document last
    // loaded from or saved to it: another program changed it meanwhile. Names are compared as
    // the paths they resolve to.
    bool changedOnDisk(const QString &fileName) const;

    // Writes the catalogue as a CSV file; the progress total is the number of folders. Returns
    // the number of records written.
    qint64 exportCsv(const QString &path, const ProgressReport &progress = {}) const;
    // The same into a file that is open for writing already (standard output).
    qint64 exportCsv(QFile &file, const ProgressReport &progress = {}) const;
    // Empties the catalogue; the file name and the flag stay.
    void clear() { m_catalogue.clearCatalogue(); }

Q_SIGNALS:
    void modifiedChanged(bool modified);

private:
    void changed();
    void foldersInserted() override { changed(); }
    void foldersRemoved() override { changed(); }
    void folderMoved() override { changed(); }
    void foldersReordered() override { changed(); }
    void folderChanged(Folder *) override { changed(); }
    void recordsAdded(Folder *, int, int) override { changed(); }
    void recordsRemoved() override { changed(); }
    void recordsMoved(const std::vector<FileDat *> &, Folder *) override { changed(); }
    void recordChanged(FileDat *, RecordChange change) override;
    void shelfChanged() override { changed(); }

    // Size, modification time, device and inode of a file, or none for no file.
    struct FileStamp
    {
        qint64 size;
        qint64 modified;
        quint64 device;
        quint64 inode;
        bool operator==(const FileStamp &) const = default;
    };
    static std::optional<FileStamp> stampOf(const QString &fileName);
    // The absolute path a name stands for, links resolved where the file exists.
    static QString canonicalName(const QString &fileName);
    static QString lockName(const QString &fileName);

    Catalogue m_catalogue;
    QString m_fileName;
    bool m_modified = false;
    int m_unmarked = 0; // UnmarkedChanges alive
    bool m_saving = false;
    bool m_changedWhileSaving = false;
    std::optional<FileStamp> m_stamp; // of m_fileName as last loaded or saved
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockedFile;
};
