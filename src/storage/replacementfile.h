#pragma once

#include <QString>
#include <QTemporaryFile>

// Makes sure what was written to a file reached the disk; for a folder, that the names in it did.
// False when it cannot.
bool syncToDisk(const QString &path, bool folder);

// A file that takes the place of another only once it is complete: written under a name of its
// own beside the target (".<name>.sumvane-XXXXXX.tmp", made exclusively, which reading disk
// folders passes over), synced to the disk, then renamed over the target by an atomic rename,
// and the folder synced. So the name holds the previous file or the complete new one, never a
// part. A symbolic link under the name stays a link: its target is replaced. Anything else than
// a regular file under the name is refused. Until committed, the file written goes with the
// object.
class ReplacementFile
{
public:
    // Throws FileError when the name holds something else than a regular file or when no file
    // can be made beside it.
    explicit ReplacementFile(const QString &fileName);
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // The file replaced: the name, or the target of the symbolic link under it.
    const QString &target() const { return m_target; }
    // Where the new content is written.
    QString temporaryName() const { return m_temporary.fileName(); }

    // Gives the written file the mode of the file it replaces (for a new one, what a newly created
    // file gets) and syncs it to the disk. Throws FileError.
    void finish();
    // Renames the finished file over the target and syncs the folder. Throws FileError.
    void commit();

private:
    [[noreturn]] void fail(const QString &reason) const;

    QString m_fileName;
    QString m_target;
    QString m_folder;
    QTemporaryFile m_temporary;
};

// Writes the bytes as the file at path through a ReplacementFile: the name holds the previous
// file until the new one is complete. Throws FileError.
void writeFileReplacing(const QString &path, const QByteArray &bytes);
