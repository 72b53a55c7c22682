#include "disks/disksystem.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <memory>

namespace {

// The device numbers that may stand for the mount's filesystem: the one its files report, and
// that of the block device it is mounted from (they differ on btrfs).
std::vector<dev_t> devicesOf(const MountEntry &mount)
{
    std::vector<dev_t> devices{dev_t(mount.device)};
    struct stat facts {};
    if (mount.source.startsWith(u"/dev/") && ::stat(QFile::encodeName(mount.source).constData(), &facts) == 0
        && S_ISBLK(facts.st_mode))
        devices.push_back(facts.st_rdev);
    return devices;
}

// udev writes characters that a file name cannot hold as \xNN.
QString unescapedLinkName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bool ok = false;
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += bytes[i];
    }
    return QString::fromUtf8(out);
}

// The name of the link in folder that leads to one of the devices; empty when none does.
QString linkTo(const QString &folder, const std::vector<dev_t> &devices)
{
    const QDir links(folder);
    for (const QString &name : links.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat facts {};
        if (::stat(QFile::encodeName(links.filePath(name)).constData(), &facts) != 0 || !S_ISBLK(facts.st_mode))
            continue;
        if (std::find(devices.begin(), devices.end(), facts.st_rdev) != devices.end())
            return unescapedLinkName(name);
    }
    return {};
}

struct ProbeDeleter
{
    void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};

// What libblkid reads of the device's superblock; nothing when the device cannot be read.
VolumeFacts probed(const QString &device)
{
    VolumeFacts facts;
    const std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeDeleter> probe(
        blkid_new_probe_from_filename(QFile::encodeName(device).constData()));
    if (!probe || blkid_probe_enable_superblocks(probe.get(), 1) != 0
        || blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL) != 0
        || blkid_do_safeprobe(probe.get()) != 0)
        return facts;
    const char *value = nullptr;
    if (blkid_probe_lookup_value(probe.get(), "UUID", &value, nullptr) == 0 && value)
        facts.uuid = QString::fromUtf8(value);
    if (blkid_probe_lookup_value(probe.get(), "LABEL", &value, nullptr) == 0 && value)
        facts.label = QString::fromUtf8(value);
    return facts;
}

} // namespace

MountTable LocalDiskSystem::mounts() const
{
    return MountTable::current();
}

VolumeFacts LocalDiskSystem::volumeOf(const MountEntry &mount) const
{
    const std::vector<dev_t> devices = devicesOf(mount);
    VolumeFacts facts{linkTo(QStringLiteral("/dev/disk/by-uuid"), devices),
                      linkTo(QStringLiteral("/dev/disk/by-label"), devices)};
    if (facts.uuid.isEmpty() && mount.source.startsWith(u"/dev/")) {
        const VolumeFacts read = probed(mount.source);
        facts.uuid = read.uuid;
        if (facts.label.isEmpty())
            facts.label = read.label;
    }
    return facts;
}

SpaceFacts LocalDiskSystem::spaceOf(const QString &mountPoint) const
{
    const QStorageInfo storage(mountPoint);
    if (!storage.isValid() || !storage.isReady())
        return {};
    return {storage.bytesTotal(), storage.bytesAvailable()};
}
