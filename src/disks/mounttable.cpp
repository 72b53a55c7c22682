/*
 * Reads the kernel's mountinfo text into MountEntry rows, undoing octal escapes and splitting an
 * overlay's layer folders out of its super options. On the parsed table, containing finds the
 * mount that holds a path. backing follows an overlay's layers down through containing to the
 * device numbers of the filesystems the mount shows, and gives up on network, user-space and union
 * types. isAtOrBelow is the prefix test that all of these lookups rest on.
 */
#include "disks/mounttable.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

namespace {

// Overlays may lie on overlays; deeper than this the table is taken for unreadable.
constexpr int MaxOverlayDepth = 8;

// The kernel writes a blank, tab, line break or backslash in a name as \ and three octal digits.
QString unescapeOctal(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash counts as an escape only when three octal digits follow it; any other
        // backslash is kept. Example: \040 gives (0<<6)|(4<<3)|0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size()
            && std::all_of(text.begin() + i + 1, text.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
            bytes += char(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    // The bytes are decoded as a file name, not as UTF-8 text.
    return QFile::decodeName(bytes);
}

// An overlay's folder list: folders separated by ":", a ":" inside a name written "\:".
QStringList overlayFolders(QByteArrayView list)
{
    QStringList folders;
    QByteArray folder;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // "\:" is handled before octal escapes are undone, so a colon inside a name does not split
        // it: a\:b:c gives "a:b" and "c".
        if (list[i] == '\\' && i + 1 < list.size() && list[i + 1] == ':') {
            folder += ':';
            ++i;
        } else if (list[i] == ':') {
            folders << unescapeOctal(folder);
            folder.clear();
        } else {
            folder += list[i];
        }
    }
    // A trailing ":" leaves an empty last folder, which is not added; an empty folder between two
    // colons is added.
    if (!folder.isEmpty())
        folders << unescapeOctal(folder);
    return folders;
}

QStringList overlayLayers(const QByteArray &superOptions)
{
    static const QByteArray layerOptions[] = {"lowerdir=", "upperdir=", "lowerdir+=", "datadir+="};
    QStringList layers;
    // Options are separated by commas. Every option that names a layer adds its folders in order,
    // so repeated lowerdir+= options accumulate; "lowerdir+=" does not match "lowerdir=".
    for (const QByteArray &option : superOptions.split(',')) {
        for (const QByteArray &name : layerOptions) {
            if (option.startsWith(name))
                layers << overlayFolders(QByteArrayView(option).sliced(name.size()));
        }
    }
    return layers;
}

std::optional<MountEntry> parseLine(const QByteArray &line)
{
    // Fields are split on single blanks. The optional fields end at a lone "-", which must come
    // after the six fixed fields and be followed by the type and the source.
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype separator = fields.indexOf("-");
    // An empty line, such as the one after the final newline, has no "-" and is dropped here.
    if (separator < 6 || separator + 2 >= fields.size())
        return std::nullopt;
    const QList<QByteArray> numbers = fields[2].split(':');
    bool idRead = false;
    bool majorRead = false;
    bool minorRead = false;
    MountEntry entry;
    entry.id = fields[0].toInt(&idRead);
    const uint major = numbers.value(0).toUInt(&majorRead);
    const uint minor = numbers.value(1).toUInt(&minorRead);
    // The device field must be exactly major:minor with both parts numbers, or the line is
    // dropped.
    if (!idRead || !majorRead || !minorRead || numbers.size() != 2)
        return std::nullopt;
    // makedev packs major and minor into a dev_t, the form that stat reports as st_dev.
    entry.device = makedev(major, minor);
    entry.root = unescapeOctal(fields[3]);
    entry.mountPoint = unescapeOctal(fields[4]);
    entry.type = QString::fromUtf8(fields[separator + 1]);
    entry.source = unescapeOctal(fields[separator + 2]);
    // The super options come after the source; layers are read only for overlays.
    if (entry.type == u"overlay"_s && separator + 3 < fields.size())
        entry.layers = overlayLayers(fields[separator + 3]);
    return entry;
}

// Filesystems that may show the files of any other: in user space (FUSE, but for fuseblk, which
// keeps a filesystem on a device) and over the network, or unions whose layers are not told.
bool mayShowAnyFiles(const QString &type)
{
    static const QStringList types{u"nfs"_s,  u"nfs4"_s,      u"cifs"_s, u"smb3"_s,      u"smbfs"_s,
                                   u"9p"_s,   u"virtiofs"_s,  u"ceph"_s, u"glusterfs"_s, u"afs"_s,
                                   u"aufs"_s, u"unionfs"_s,   u"davfs"_s};
    return (type.startsWith(u"fuse"_s) && type != u"fuseblk"_s) || types.contains(type);
}


} // namespace

MountTable MountTable::parse(const QByteArray &mountinfo)
{
    MountTable table;
    for (const QByteArray &line : mountinfo.split('\n')) {
        if (std::optional<MountEntry> entry = parseLine(line))
            table.entries.push_back(std::move(*entry));
    }
    return table;
}

MountTable MountTable::current()
{
    QFile file(u"/proc/self/mountinfo"_s);
    // A file of the proc filesystem tells no size: read to its end.
    return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : MountTable();
}

const MountEntry *MountTable::byId(int id) const
{
    // This is a linear search: the first entry with the id, or null.
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const MountEntry &entry) { return entry.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

const MountEntry *MountTable::containing(const QString &path) const
{
    const MountEntry *deepest = nullptr;
    for (const MountEntry &entry : entries) {
        // A longer point means a deeper mount. The ">=" lets a later entry on the same point
        // replace an earlier one, so the last one mounted wins.
        if (isAtOrBelow(path, entry.mountPoint) && (!deepest || entry.mountPoint.size() >= deepest->mountPoint.size()))
            deepest = &entry;
    }
    return deepest;
}

std::optional<std::vector<quint64>> MountTable::backing(const MountEntry &mount) const
{
    return backing(mount, 0);
}

std::optional<std::vector<quint64>> MountTable::backing(const MountEntry &mount, int depth) const
{
    // This test comes first: a filesystem that may show any files has no set of devices to give.
    if (mayShowAnyFiles(mount.type))
        return std::nullopt;
    if (mount.type != u"overlay"_s)
        return std::vector<quint64>{mount.device};
    // An overlay whose layer options were not read, or one nested past MaxOverlayDepth, cannot be
    // resolved; the depth limit also stops a loop of overlays.
    if (mount.layers.isEmpty() || depth >= MaxOverlayDepth)
        return std::nullopt;
    std::vector<quint64> devices;
    for (const QString &layer : mount.layers) {
        // A relative layer path cannot be placed in the table. A layer that lies on the overlay
        // itself would recurse into that same mount, so it is refused.
        const MountEntry *under = QDir::isAbsolutePath(layer) ? containing(QDir::cleanPath(layer)) : nullptr;
        if (!under || under == &mount)
            return std::nullopt;
        // One unresolvable layer makes the whole overlay unknown. Otherwise the devices of all
        // layers are put together, and duplicates are kept.
        const std::optional<std::vector<quint64>> layerDevices = backing(*under, depth + 1);
        if (!layerDevices)
            return std::nullopt;
        devices.insert(devices.end(), layerDevices->begin(), layerDevices->end());
    }
    return devices;
}


bool isAtOrBelow(QStringView path, QStringView folder)
{
    // "/" holds every path. Otherwise the character after the prefix must be a separator: for
    // /media/a/b under /media/a, index 8 is '/'.
    return folder == u"/" || path == folder || (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == u'/');
}
