#pragma once

#include "catalogue/diskshelf.h"
#include "disks/disksystem.h"

#include <QString>

#include <optional>
#include <vector>

// A disk as it is mounted now.
struct DiskPlace
{
    DiskIdentity identity;
    QString label;
    QString mountPoint;
    QString mountRoot; // the folder of the filesystem seen at the mount point
};

// Finds the disks of paths and the places of disks in one reading of the mount table, taken
// when it is made. Each mount's identity is asked of the system once, when first needed, so a
// command that looks up many files pays one look-up per mount.
class DiskLocator
{
public:
    explicit DiskLocator(const DiskSystem &system);

    // The disk that holds an absolute path (in the lossless form of filenames.h): the deepest
    // mount at or above it, symbolic links followed where the path exists. None for a path
    // below no mount.
    std::optional<DiskPlace> diskOf(const QString &path) const;
    // The same for a path that exists now; none for one that does not: a folder of a disk that
    // is not connected must not be taken for one of the disk its mount point lies on.
    std::optional<DiskPlace> diskOfExisting(const QString &path) const;
    // Every mount of the disk now, the most recent last; none while it is not connected.
    std::vector<DiskPlace> placesOf(const DiskIdentity &identity) const;
    bool isOnline(const DiskIdentity &identity) const { return !placesOf(identity).empty(); }
    // Where a file that the disk held at path, when it was last seen mounted, is now: the same
    // folder of the filesystem under one of its current mounts. None while the disk is not
    // connected, or when path lies outside where it was last seen or no mount shows its folder.
    std::optional<QString> currentPath(const Disk &disk, const QString &path) const;
    SpaceFacts spaceOf(const DiskPlace &place) const { return m_system.spaceOf(place.mountPoint); }

private:
    // The mount's place, its identity asked once.
    const DiskPlace &placeOf(size_t mount) const;
    std::optional<DiskPlace> deepestMountAt(const QString &path) const;

    const DiskSystem &m_system;
    std::vector<MountEntry> m_mounts; // those not hidden by a later mount on the same point
    mutable std::vector<std::optional<DiskPlace>> m_places;
};

// Where a record's real file can be reached now, by what the shelf knows of its disk.
struct FileReach
{
    enum class Kind {
        AsRecorded, // at its real path (no disk known, or its disk is where it was last seen)
        Elsewhere,  // its disk is connected at another place: path is the file there
        DiskOffline, // its disk is known and not connected: the file cannot be there now
    };
    Kind kind = Kind::AsRecorded;
    QString path;            // the file to read: the real file, or its place on the disk now
    const Disk *disk = nullptr; // the shelf's disk, when the record has one
};
// folder: the record's real folder; fileName: its name on disk. A disk connected at another
// place whose folder cannot be followed there is taken as offline.
FileReach reachOf(const QString &folder, const QString &fileName, Disk::Number number, const DiskShelf &shelf,
                  const DiskLocator &locator);

// path without a trailing separator, but for "/".
QString withoutTrailingSeparator(QString path);
