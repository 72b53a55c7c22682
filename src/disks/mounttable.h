#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One mount of the mount table (/proc/self/mountinfo).
struct MountEntry
{
    int id = -1;
    quint64 device = 0; // the mounted filesystem's device number, as st_dev gives it
    QString root;       // the folder of that filesystem seen at the mount point (not / for a bind)
    QString mountPoint;
    QString type;
    QString source;
    QStringList layers; // an overlay's lower and upper folders, as mounted
};

// The mounts of this process's view of the system, and what each one shows.
class MountTable
{
public:
    // The table from the text of a mountinfo file; lines that do not read are left out.
    static MountTable parse(const QByteArray &mountinfo);
    // This process's table; empty where the system has none to read.
    static MountTable current();

    const MountEntry *byId(int id) const;
    // The mount that holds a canonical path: the deepest mount point above it, the one mounted
    // last among mounts on one place (it hides the others).
    const MountEntry *containing(const QString &path) const;
    // The device numbers of the filesystems whose files the mount shows: its own filesystem (a
    // bind mount's the same as the original's), all of the layers' for an overlay. None when that
    // cannot be known: user-space and network filesystems may show any files at all, and an
    // overlay whose layers are not in the table.
    std::optional<std::vector<quint64>> backing(const MountEntry &mount) const;

    std::vector<MountEntry> entries;

private:
    std::optional<std::vector<quint64>> backing(const MountEntry &mount, int depth) const;
};

// Whether path is folder or lies below it: /media/a holds /media/a/b, not /media/ab. Both
// without a trailing separator but for "/" itself.
bool isAtOrBelow(QStringView path, QStringView folder);
