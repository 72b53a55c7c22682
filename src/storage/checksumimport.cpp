// Importing a checksum list: one record per entry, in catalogue folders that mirror the list's.

#include "storage/checksumlists.h"

#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/support.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 ProgressInterval = 4096;

// Where the entries of one folder of the list go: the catalogue folder that mirrors it, and the
// disk folder their real files lie in.
struct Place
{
    Folder *folder;
    QString realPath; // with a trailing separator, as adding disk folders sets it
    bool onDisk;      // the disk folder is there: its files are looked at one by one
};

// Finds the places of a list's entries, each folder of the list once: the list's folders and the
// children of each catalogue folder met are hashed, so a list of a million lines costs a million
// lookups, never a walk along the siblings for every line.
class Places
{
public:
    Places(Catalogue &catalogue, Folder *under, const QString &listFileName)
        : m_catalogue(catalogue)
        , m_target(under)
        , m_listFolder(QFileInfo(listFileName).absolutePath())
    {
    }

    // The place of a folder of the list, as the list writes it ("a/b", "/x/y", "" for its own).
    // Lists name the files of a folder together: the place of the last one is kept at hand.
    const Place &of(QStringView listFolder)
    {
        if (m_last && m_lastFolder == listFolder)
            return *m_last;
        m_lastFolder = listFolder.toString();
        auto found = m_places.find(m_lastFolder);
        if (found == m_places.end()) {
            const QString folder = realFolder(m_lastFolder);
            found = m_places.insert(m_lastFolder, {mirror(m_lastFolder), folder, QFileInfo(folder).isDir()});
        }
        m_last = &*found;
        return *m_last;
    }

private:
    // The catalogue folder for a folder of the list, made with the folders on the way when
    // missing: "." and leading ".." pass, an absolute path's folders count from the root.
    Folder *mirror(const QString &listFolder)
    {
        Folder *folder = target();
        for (const QString &name : QDir::cleanPath(listFolder).split(u'/', Qt::SkipEmptyParts)) {
            if (name != u"." && name != u"..")
                folder = child(folder, name);
        }
        return folder;
    }

    QString realFolder(const QString &listFolder) const
    {
        const QString folder = QDir::cleanPath(QDir::isAbsolutePath(listFolder) ? listFolder : m_listFolder + u'/' + listFolder);
        return folder.endsWith(u'/') ? folder : folder + u'/';
    }

    // Without a folder given, the list's records go under the root folder named like its disk
    // folder, made when the first one comes.
    Folder *target()
    {
        if (!m_target)
            m_target = m_catalogue.findOrAddFolder(nullptr, diskFolderName(m_listFolder));
        return m_target;
    }

    // The child of that name, the first of them as the tree shows them; made when missing.
    Folder *child(Folder *parent, const QString &name)
    {
        auto children = m_children.find(parent);
        if (children == m_children.end()) {
            QHash<QString, Folder *> byName;
            for (const auto &existing : parent->children()) {
                if (!byName.contains(existing->name()))
                    byName.insert(existing->name(), existing.get());
            }
            children = m_children.insert(parent, byName);
        }
        Folder *&found = (*children)[name];
        if (!found)
            found = m_catalogue.addFolder(parent, name);
        return found;
    }

    Catalogue &m_catalogue;
    Folder *m_target;
    QString m_listFolder;
    QHash<QString, Place> m_places;
    QString m_lastFolder;
    const Place *m_last = nullptr; // of m_lastFolder; valid until the next place is added
    QHash<const Folder *, QHash<QString, Folder *>> m_children;
};

// The names of the records in the folders an import fills, so that no record is made twice. A
// table for each folder, small enough to stay in the cache; lists name the files of a folder
// together, so the table of the last folder is kept at hand.
class RecordNames
{
public:
    // Whether the folder holds no record of the name yet; if so, the name is taken. The table
    // keeps a view of the name: it must be the text of the record made for it.
    bool take(const Folder *folder, QStringView name)
    {
        if (folder != m_lastFolder) {
            auto names = m_names.find(folder);
            if (names == m_names.end()) {
                names = m_names.insert(folder, {});
                for (const auto &record : folder->records())
                    names->insert(record->name);
            }
            m_lastFolder = folder;
            m_last = &*names;
        }
        const qsizetype before = m_last->size();
        m_last->insert(name);
        return m_last->size() > before;
    }

private:
    QHash<const Folder *, QSet<QStringView>> m_names;
    const Folder *m_lastFolder = nullptr;
    QSet<QStringView> *m_last = nullptr; // the names of m_lastFolder; valid until a table is added
};

} // namespace

ChecksumImportResult importChecksumList(Catalogue &catalogue, Folder *under, const ChecksumList &list,
                                        const ProgressReport &progress)
{
    ChecksumImportResult result;
    Places places(catalogue, under, list.fileName);
    RecordNames names;
    progress.setTotal(qint64(list.entries.size()));
    qint64 done = 0;
    for (const ChecksumListEntry &entry : list.entries) {
        if (++done % ProgressInterval == 0)
            progress.advance(done);
        const qsizetype slash = entry.path.lastIndexOf(u'/');
        // "/name" lies in the root folder, "name" in the list's own.
        const Place &place = places.of(slash == 0 ? QStringView(u"/") : QStringView(entry.path).left(std::max<qsizetype>(slash, 0)));
        const QString name = entry.path.mid(slash + 1); // the record's name shares its text
        if (!names.take(place.folder, name)) {
            ++result.alreadyThere;
            continue;
        }
        auto record = std::make_unique<FileDat>();
        record->name = name;
        record->realPath = place.realPath;
        record->md5 = entry.md5;
        // A list of media kept in a drawer names folders that are not there: one look at each
        // folder rather than at each of its files.
        const std::optional<RegularFileFacts> facts =
            place.onDisk ? regularFileFacts(place.realPath + name) : std::nullopt;
        if (facts) {
            record->size = facts->size;
            record->fileDate = facts->date;
            record->exactTime = facts->exactTime;
            record->state = StateDone;
            ++result.present;
        } else {
            record->size = entry.size;
            record->fileDate = -1;
            record->state = StateMissing;
            ++result.missing;
        }
        catalogue.appendRecord(place.folder, std::move(record));
        ++result.imported;
    }
    progress.advance(done);
    return result;
}
