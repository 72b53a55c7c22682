#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// What tells one disk (a filesystem) from every other: its filesystem UUID where it has one;
// otherwise what it is mounted from and its type (a network share, a FUSE or memory filesystem).
// The label is no identity: two sticks may carry the same one.
struct DiskIdentity
{
    QString uuid;
    QString source;
    QString fileSystem;

    bool isValid() const { return !uuid.isEmpty() || !source.isEmpty(); }
    friend bool operator==(const DiskIdentity &a, const DiskIdentity &b)
    {
        if (!a.uuid.isEmpty() || !b.uuid.isEmpty())
            return a.uuid == b.uuid;
        return a.source == b.source && a.fileSystem == b.fileSystem;
    }
};

// How the last complete verification of a disk's files came out.
struct DiskVerification
{
    QDateTime when; // invalid: never verified
    qint64 ok = 0;
    qint64 corrupted = 0;
    qint64 modified = 0;
    qint64 missing = 0;
};

// A disk the catalogue has files of.
struct Disk
{
    using Number = quint16;
    static constexpr Number None = 0;

    Number number = None; // what the records refer to
    DiskIdentity identity;
    QString label;      // the filesystem's own, when last seen
    QString name;       // the user's name for it; empty until given, the label standing for it
    QString note;       // free text: where it is kept
    qint64 capacity = -1; // bytes, when last seen
    QString mountPoint; // where it was last seen mounted
    // The folder of the filesystem mounted there: "/" but for a bind mount of a folder.
    QString mountRoot = QStringLiteral("/");
    QDateTime lastAdded; // when files were last added from it
    DiskVerification lastVerification;

    // The name shown: the user's, else the label, else where it was mounted.
    QString displayName() const;
};

// A date of the shelf as the catalogue file keeps it: UTC, ISO 8601 to the second
// ("2026-12-13T20:15:00Z"); empty for none. Reading a text that is no such date gives none.
QString shelfDateText(const QDateTime &when);
QDateTime shelfDateOf(QStringView text);

// The disks a catalogue knows, in the order they became known.
class DiskShelf
{
public:
    const std::vector<Disk> &disks() const { return m_disks; }
    bool isEmpty() const { return m_disks.empty(); }
    const Disk *find(Disk::Number number) const;
    const Disk *find(const DiskIdentity &identity) const;

    // Takes a disk as it is, its number included (a shelf being read); false when the number is
    // none or taken.
    bool insert(const Disk &disk);
    // Takes a new disk and gives it the next free number; None when every number is taken.
    Disk::Number add(Disk disk);
    // Replaces the disk of the same number; false when there is none.
    bool replace(const Disk &disk);
    bool remove(Disk::Number number);
    void clear() { m_disks.clear(); }

private:
    std::vector<Disk> m_disks;
};
