#include "copies/cataloguecompare.h"

#include "catalogue/catalogue.h"

#include <QHash>

namespace {

// A content as a record knows it. The code is viewed in the record, not copied.
struct ContentKey
{
    QStringView md5;
    qint64 size;

    bool operator==(const ContentKey &other) const { return size == other.size && md5 == other.md5; }
};

size_t qHash(const ContentKey &key, size_t seed = 0)
{
    return ::qHash(key.md5, seed) ^ ::qHash(key.size, seed);
}

struct Presence
{
    bool inA = false;
    bool inB = false;
};

using ContentTable = QHash<ContentKey, Presence>;

bool hasDigest(const FileDat &record)
{
    return !record.md5.isEmpty();
}

ContentKey contentOf(const FileDat &record)
{
    return {record.md5.view(), record.size};
}

// The folder's path below top, in the form comparedPlace gives it.
QString placeBelow(const Folder *folder, qsizetype topPathLength)
{
    return Catalogue::folderPath(folder).mid(topPathLength);
}

qsizetype recordCount(const ComparedSide &side)
{
    qsizetype count = 0;
    side.catalogue->forEachFolderFrom(side.top, [&](Folder *folder) { count += qsizetype(folder->records().size()); });
    return count;
}

template <typename Visit>
void forEachRecord(const ComparedSide &side, Visit visit)
{
    side.catalogue->forEachFolderFrom(side.top, [&](Folder *folder) {
        for (const auto &record : folder->records())
            visit(record.get());
    });
}

// Notes the side's contents in the table and its records without a digest.
void noteContents(const ComparedSide &side, ContentTable &contents, bool sideA, std::vector<FileDat *> &unknown)
{
    forEachRecord(side, [&](FileDat *record) {
        if (!hasDigest(*record)) {
            unknown.push_back(record);
            return;
        }
        Presence &presence = contents[contentOf(*record)];
        (sideA ? presence.inA : presence.inB) = true;
    });
}

// The side's records whose content the other side lacks; counts the others.
void collectOnlyHere(const ComparedSide &side, const ContentTable &contents, std::vector<FileDat *> &only,
                     qint64 &inBoth)
{
    forEachRecord(side, [&](FileDat *record) {
        if (!hasDigest(*record))
            return;
        const Presence &presence = *contents.constFind(contentOf(*record));
        if (presence.inA && presence.inB)
            ++inBoth;
        else
            only.push_back(record);
    });
}

// The records of B whose place A holds with another known content: A's folders are looked up
// by their place, and within a folder pair the records by name (the first of a name counts).
void collectDiffering(const ComparedSide &a, const ComparedSide &b, std::vector<DifferingPair> &differing)
{
    const qsizetype aTopLength = comparedTopPath(a.top).size();
    QHash<QString, const Folder *> foldersOfA;
    a.catalogue->forEachFolderFrom(a.top, [&](Folder *folder) {
        if (folder->hasRecords())
            foldersOfA.insert(placeBelow(folder, aTopLength), folder);
    });
    const qsizetype bTopLength = comparedTopPath(b.top).size();
    b.catalogue->forEachFolderFrom(b.top, [&](Folder *folder) {
        if (!folder->hasRecords())
            return;
        const Folder *twin = foldersOfA.value(placeBelow(folder, bTopLength));
        if (!twin)
            return;
        QHash<QStringView, FileDat *> byName;
        for (auto it = twin->records().rbegin(); it != twin->records().rend(); ++it)
            byName.insert(QStringView((*it)->name), it->get()); // last to first: the first of a name stays
        for (const auto &record : folder->records()) {
            FileDat *other = byName.value(QStringView(record->name));
            if (other && hasDigest(*other) && hasDigest(*record) && !(contentOf(*other) == contentOf(*record)))
                differing.push_back({other, record.get()});
        }
    });
}

} // namespace

CatalogueComparison compareCatalogues(const ComparedSide &a, const ComparedSide &b)
{
    CatalogueComparison result;
    ContentTable contents;
    contents.reserve(recordCount(a) + recordCount(b)); // growing would move every entry again and again
    noteContents(a, contents, true, result.unknownInA);
    noteContents(b, contents, false, result.unknownInB);
    collectOnlyHere(a, contents, result.onlyInA, result.recordsInBoth);
    collectOnlyHere(b, contents, result.onlyInB, result.recordsInBoth);
    for (const Presence &presence : std::as_const(contents)) {
        if (presence.inA && presence.inB)
            ++result.contentsInBoth;
    }
    collectDiffering(a, b, result.differing);
    return result;
}

QString comparedPlace(const FileDat &record, const Folder *top)
{
    return comparedPlace(record, comparedTopPath(top));
}

QString comparedPlace(const FileDat &record, const QString &topPath)
{
    return placeBelow(record.folder, topPath.size()) + record.name;
}

QString comparedTopPath(const Folder *top)
{
    return top ? Catalogue::folderPath(top) : QString();
}
