#pragma once

#include "disks/mounttable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the system tells of the file at a path, links followed.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    int mountId = -1;  // -1: unknown, the mount is then found by the path
    QByteArray handle; // the filesystem's handle (name_to_handle_at) with its type; empty where none
    QString path;      // canonical
};

// None when the path names nothing that can be looked at.
std::optional<FileIdentity> fileIdentity(const QString &path);

// Whether the two are certainly two files, so that removing one leaves the other: other inodes
// (and handles) of one filesystem, or filesystems of which neither shows the other's files. The
// same file, the same file seen through a bind, overlay, FUSE or network mount, and every case the
// table cannot tell apart are not.
bool areSeparateFiles(const FileIdentity &a, const FileIdentity &b, const MountTable &mounts);
