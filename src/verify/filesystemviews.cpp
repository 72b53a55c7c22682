/*
 * Decides whether two paths are certainly distinct files. fileIdentity() gathers the device,
 * inode, mount id, canonical path and filesystem handle through statx and name_to_handle_at.
 * areSeparateFiles() compares two such identities directly when they share a device. Otherwise it
 * resolves each one's mount and compares the backing devices, and it answers false whenever a
 * mount or its backing is unknown.
 */
#include "verify/filesystemviews.h"

#include "catalogue/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;



std::optional<FileIdentity> fileIdentity(const QString &path)
{
    const QByteArray name = fileSystemName(path);
    struct statx facts;
    if (::statx(AT_FDCWD, name.constData(), 0, STATX_INO | STATX_MNT_ID, &facts) != 0)
        return std::nullopt;
    FileIdentity identity;
    // statx gives the device as a major and a minor part; makedev joins them into one number that
    // can be compared.
    identity.device = makedev(facts.stx_dev_major, facts.stx_dev_minor);
    identity.inode = facts.stx_ino;
    if (facts.stx_mask & STATX_MNT_ID)
        identity.mountId = int(facts.stx_mnt_id);
    identity.path = QFileInfo(path).canonicalFilePath();

    struct
    {
        struct file_handle header;
        unsigned char bytes[MAX_HANDLE_SZ];
    } handle;
    // On input handle_bytes is the buffer's room; the call replaces it with the handle's real
    // length, which the copy below uses.
    handle.header.handle_bytes = MAX_HANDLE_SZ;
    int mountId = -1;
    if (::name_to_handle_at(AT_FDCWD, name.constData(), &handle.header, &mountId, AT_SYMLINK_FOLLOW) == 0) {
        identity.handle = QByteArray::number(handle.header.handle_type) + ':'
                          + QByteArray(reinterpret_cast<const char *>(handle.header.f_handle), handle.header.handle_bytes);
        // The mount id from statx wins; the one from name_to_handle_at fills in only when statx
        // did not report STATX_MNT_ID.
        if (identity.mountId < 0)
            identity.mountId = mountId;
    }
    return identity;
}

bool areSeparateFiles(const FileIdentity &a, const FileIdentity &b, const MountTable &mounts)
{
    // On one device, the same inode is the same file, and distinct inodes still count as one file
    // when both have handles and the handles match.
    if (a.device == b.device)
        return a.inode != b.inode && (a.handle.isEmpty() || b.handle.isEmpty() || a.handle != b.handle);
    const auto mountOf = [&mounts](const FileIdentity &file) {
        const MountEntry *byId = file.mountId >= 0 ? mounts.byId(file.mountId) : nullptr;
        return byId ? byId : mounts.containing(file.path);
    };
    const MountEntry *mountA = mountOf(a);
    const MountEntry *mountB = mountOf(b);
    if (!mountA || !mountB)
        return false;
    std::optional<std::vector<quint64>> devicesA = mounts.backing(*mountA);
    std::optional<std::vector<quint64>> devicesB = mounts.backing(*mountB);
    if (!devicesA || !devicesB)
        return false;
    // A file may report a device of its own (a subvolume, an overlay's layer): it counts too.
    devicesA->push_back(a.device);
    devicesB->push_back(b.device);
    return std::none_of(devicesA->begin(), devicesA->end(), [&](quint64 device) {
        return std::find(devicesB->begin(), devicesB->end(), device) != devicesB->end();
    });
}
