/*
 * Maps paths to the mounted disks that hold them, and disks back to where they are mounted now,
 * from the one mount table read when the locator is made. Each mount's identity is asked of
 * DiskSystem only when first needed and is cached in m_places, which is indexed like m_mounts.
 * currentPath turns a path under a disk's last mount point into the filesystem's own folder, then
 * places that folder under a current mount. reachOf combines placesOf and currentPath to say where
 * a record's file can be read.
 */
#include "disks/disklocator.h"

#include "catalogue/filenames.h"

#include <cstdlib>
#include <memory>

QString withoutTrailingSeparator(QString path)
{
    // The size check keeps "/" itself; "//" becomes "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

namespace {

// The path with every symbolic link followed; none when it does not exist.
std::optional<QString> canonicalPath(const QString &path)
{
    // realpath allocates its result when given a null buffer, and the unique_ptr frees it with
    // free; it fails for a path that does not exist.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(fileSystemName(path).constData(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return fromFileSystemName(resolved.get());
}

// The part of path below folder, starting with a separator; empty for folder itself.
QString below(const QString &path, const QString &folder)
{
    // Under "/" the path itself is already the rest; for example, /media/a/x below /media/a gives
    // /x.
    return folder == u"/" ? (path == u"/" ? QString() : path) : path.mid(folder.size());
}

QString joined(const QString &folder, const QString &rest)
{
    if (rest.isEmpty())
        return folder;
    // This avoids a doubled separator: "/" followed by "/x" would otherwise give "//x".
    return folder == u"/" ? rest : folder + rest;
}

} // namespace

DiskLocator::DiskLocator(const DiskSystem &system)
    : m_system(system)
{
    // Mount points are normalised before they are compared. An earlier entry on the same point is
    // dropped, so only the last mount there stays, and it goes to the end of the list.
    for (MountEntry &mount : system.mounts().entries) {
        mount.mountPoint = withoutTrailingSeparator(mount.mountPoint);
        std::erase_if(m_mounts, [&](const MountEntry &earlier) { return earlier.mountPoint == mount.mountPoint; });
        m_mounts.push_back(std::move(mount));
    }
    // There is one empty slot per kept mount, and placeOf fills it on first use.
    m_places.resize(m_mounts.size());
}

const DiskPlace &DiskLocator::placeOf(size_t mount) const
{
    std::optional<DiskPlace> &place = m_places[mount];
    if (!place) {
        const MountEntry &entry = m_mounts[mount];
        const VolumeFacts volume = m_system.volumeOf(entry);
        // The identity is made of the volume's UUID, the mount's source and its type; an empty
        // root is taken as "/".
        place = DiskPlace{{volume.uuid, entry.source, entry.type}, volume.label, entry.mountPoint,
                          withoutTrailingSeparator(entry.root.isEmpty() ? QStringLiteral("/") : entry.root)};
    }
    return *place;
}

std::optional<DiskPlace> DiskLocator::diskOf(const QString &path) const
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    // A path that cannot be resolved is looked up as it is written.
    return deepestMountAt(canonicalPath(path).value_or(path));
}

std::optional<DiskPlace> DiskLocator::diskOfExisting(const QString &path) const
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    const std::optional<QString> canonical = canonicalPath(path);
    return canonical ? deepestMountAt(*canonical) : std::nullopt;
}

std::optional<DiskPlace> DiskLocator::deepestMountAt(const QString &path) const
{
    const QString at = withoutTrailingSeparator(path);
    std::optional<size_t> deepest;
    for (size_t mount = 0; mount < m_mounts.size(); ++mount) {
        const QString &point = m_mounts[mount].mountPoint;
        // The longest mount point that holds the path wins: /media/a/b beats /media/a, which beats
        // /.
        if (isAtOrBelow(at, point) && (!deepest || point.size() > m_mounts[*deepest].mountPoint.size()))
            deepest = mount;
    }
    if (!deepest)
        return std::nullopt;
    return placeOf(*deepest);
}

std::vector<DiskPlace> DiskLocator::placesOf(const DiskIdentity &identity) const
{
    std::vector<DiskPlace> places;
    for (size_t mount = 0; mount < m_mounts.size(); ++mount) {
        // Only a mount from the same source kind can be the disk: no need to probe the others.
        const MountEntry &entry = m_mounts[mount];
        // An identity without a UUID can only equal a mount with the same source and type, so
        // other mounts are skipped before placeOf would ask the system about them.
        if (identity.uuid.isEmpty() && (entry.source != identity.source || entry.type != identity.fileSystem))
            continue;
        if (const DiskPlace &place = placeOf(mount); place.identity == identity)
            places.push_back(place);
    }
    return places;
}

std::optional<QString> DiskLocator::currentPath(const Disk &disk, const QString &path) const
{
    const QString lastSeen = withoutTrailingSeparator(disk.mountPoint);
    const QString at = withoutTrailingSeparator(path);
    if (lastSeen.isEmpty() || !isAtOrBelow(at, lastSeen))
        return std::nullopt;
    // Example: a disk last seen at /media/a with mountRoot / and the path /media/a/photos give
    // /photos; if a current mount is at /run/b with root /, the result is /run/b/photos.
    const QString inFileSystem = joined(withoutTrailingSeparator(disk.mountRoot), below(at, lastSeen));
    const std::vector<DiskPlace> places = placesOf(disk.identity);
    // The search starts from the most recent mount. A mount whose root does not contain the
    // folder, such as a bind of another folder, is passed over.
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        if (isAtOrBelow(inFileSystem, place->mountRoot))
            return joined(place->mountPoint, below(inFileSystem, place->mountRoot));
    }
    return std::nullopt;
}

FileReach reachOf(const QString &folder, const QString &fileName, Disk::Number number, const DiskShelf &shelf,
                  const DiskLocator &locator)
{
    // A folder that already ends in a separator, such as "/", is not given a second one.
    const QString recorded = folder.endsWith(u'/') ? folder + fileName : folder + u'/' + fileName;
    FileReach reach{FileReach::Kind::AsRecorded, recorded, shelf.find(number)};
    // When the number names no shelf disk, including None, the file is read at its recorded path.
    if (!reach.disk)
        return reach;
    const std::vector<DiskPlace> places = locator.placesOf(reach.disk->identity);
    if (places.empty()) {
        reach.kind = FileReach::Kind::DiskOffline;
        return reach;
    }
    const std::optional<QString> current = locator.currentPath(*reach.disk, folder);
    if (!current) {
        reach.kind = FileReach::Kind::DiskOffline;
        return reach;
    }
    const QString moved = *current == u"/" ? u'/' + fileName : *current + u'/' + fileName;
    // A disk connected where it was last seen gives back the recorded path and stays AsRecorded.
    if (moved != recorded) {
        reach.kind = FileReach::Kind::Elsewhere;
        reach.path = moved;
    }
    return reach;
}
