#pragma once

// Small catalogues written as lists of entries, for the tests of comparing and merging.

#include "catalogue/catalogue.h"

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

struct NoQueue : RecordQueue
{
    void enqueue(FileDat *) override {}
};

// A record written as "Folder\Sub\name=c:size@disk": c stands for the MD5 code of 32 such
// letters, none for a record without a digest; "@disk" is optional.
inline FileDat *addEntry(Catalogue &catalogue, const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    const QString place = entry.left(equals);
    const qsizetype nameStart = place.lastIndexOf(u'\\') + 1;
    QString rest = entry.mid(equals + 1);
    Disk::Number disk = Disk::None;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        disk = Disk::Number(rest.mid(at + 1).toUInt());
        rest.truncate(at);
    }
    const QString code = rest.section(u':', 0, 0);
    FileDat record;
    record.name = place.mid(nameStart);
    record.size = rest.section(u':', 1, 1).toLongLong();
    record.md5 = code.isEmpty() ? QString() : QString(32, code[0]);
    record.state = code.isEmpty() ? StatePending : StateDone;
    record.disk = disk;
    NoQueue queue;
    Folder *folder = catalogue.addRecordAtPath(place.left(nameStart), record, queue);
    return folder->records().back().get();
}

inline void addEntries(Catalogue &catalogue, const QStringList &entries)
{
    for (const QString &entry : entries)
        addEntry(catalogue, entry);
}

// The folder at a catalogue path such as "Top\R\"; none for an empty path.
inline const Folder *folderAt(const Catalogue &catalogue, const QString &path)
{
    const Folder *folder = nullptr;
    for (const QString &name : path.split(u'\\', Qt::SkipEmptyParts)) {
        folder = folder ? Catalogue::findChildFolder(folder, name) : catalogue.findRootFolder(name);
        if (!folder)
            return nullptr;
    }
    return folder;
}

inline Disk diskOfUuid(const QString &uuid, const QString &name)
{
    Disk disk;
    disk.identity.uuid = uuid;
    disk.identity.fileSystem = u"ext4"_s;
    disk.name = name;
    return disk;
}


// A catalogue document cut after each tag, so that a comparison names the first that differs.
inline QStringList documentLines(const QByteArray &document)
{
    return QString::fromLatin1(document).replace(u"><"_s, u">\n<"_s).split(u'\n');
}
