#pragma once

#include "disks/mounttable.h"

#include <QString>

#include <vector>

// What the filesystem of a mount calls itself.
struct VolumeFacts
{
    QString uuid;  // empty when it has none or it cannot be read
    QString label; // empty when it has none
};

// Room on a mounted filesystem, in bytes; -1 where not known.
struct SpaceFacts
{
    qint64 capacity = -1;
    qint64 free = -1;
};

// What the machine tells of its filesystems. Tests give tables of mount situations in its place.
class DiskSystem
{
public:
    virtual ~DiskSystem() = default;
    virtual MountTable mounts() const = 0;
    virtual VolumeFacts volumeOf(const MountEntry &mount) const = 0;
    virtual SpaceFacts spaceOf(const QString &mountPoint) const = 0;
};

// This machine's: the kernel's mount table; the UUID and label from udev's /dev/disk links (a
// user who may not read the device still finds them there), else read from the device by
// libblkid where it is readable (machines without udev); room from the filesystem.
class LocalDiskSystem final : public DiskSystem
{
public:
    MountTable mounts() const override;
    VolumeFacts volumeOf(const MountEntry &mount) const override;
    SpaceFacts spaceOf(const QString &mountPoint) const override;
};
