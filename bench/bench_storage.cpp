// Builds, saves and loads a large catalogue file; bench/run.sh times it against gzip.
//
//   bench_storage make CAT.dat          build 1,000,000 records in 20,000 folders and save them
//   bench_storage save CAT.dat OUT.dat  load CAT.dat, then save it again (the save is timed)
//   bench_storage load CAT.dat          load CAT.dat (timed)
//   bench_storage xml CAT.dat OUT.xml   load CAT.dat and write its uncompressed document
//   bench_storage import LIST           read a checksum list and import it into an empty catalogue (timed)
//   bench_storage shelve CAT.dat OUT.dat  give each root folder of CAT.dat a disk of its own and
//                                       make records that share a digest true copies (equal sizes)
//
// Each prints the records and folders it handled and "seconds N", the wall time of the timed
// operation alone.

#include "storage/cataloguefile.h"
#include "storage/checksumlists.h"
#include "storage/csvexport.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int RootFolders = 200;
constexpr int ChildrenPerRoot = 9;
constexpr int GrandchildrenPerChild = 10;
constexpr int RecordsPerFolder = 50; // 20,000 folders in all: 1,000,000 records

class Stopwatch
{
public:
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Names, paths, sizes and dates as a photo and document archive has them; a fifth of the
// records share their digest with an earlier one, a few are still pending.
class CatalogueMaker
{
public:
    void fill(Catalogue &catalogue)
    {
        for (int root = 0; root < RootFolders; ++root) {
            Folder *disk =
                catalogue.addFolder(nullptr, u"Disk %1"_s.arg(root + 1, 3, 10, QChar(u'0')));
            addRecords(catalogue, disk, u"/media/disk%1/"_s.arg(root + 1));
            for (int child = 0; child < ChildrenPerRoot; ++child) {
                const int year = 2000 + child;
                Folder *photos = catalogue.addFolder(disk, u"Photos %1"_s.arg(year));
                addRecords(catalogue, photos,
                           u"/media/disk%1/Photos %2/"_s.arg(root + 1).arg(year));
                for (int month = 1; month <= GrandchildrenPerChild; ++month) {
                    Folder *monthFolder = catalogue.addFolder(photos, u"%1月 照片"_s.arg(month));
                    addRecords(
                        catalogue, monthFolder,
                        u"/media/disk%1/Photos %2/%3月 照片/"_s.arg(root + 1).arg(year).arg(month));
                }
            }
        }
    }

private:
    void addRecords(Catalogue &catalogue, Folder *folder, const QString &realPath)
    {
        for (int i = 0; i < RecordsPerFolder; ++i) {
            auto record = std::make_unique<FileDat>();
            ++m_serial;
            record->name = m_serial % 7 == 0 ? u"照片 %1.jpg"_s.arg(m_serial)
                                             : u"IMG_%1.JPG"_s.arg(m_serial, 8, 10, QChar(u'0'));
            record->size = m_serial % 1000 == 0 ? qint64(5) << 30 : qint64(m_sizes(m_random));
            record->fileDate = std::floor(m_days(m_random) * 86400) / 86400;
            record->realPath = realPath;
            record->md5 = nextDigest();
            record->state = record->md5.isEmpty() ? StatePending : StateDone;
            if (m_serial % 50 == 0)
                record->comment = u"备注 %1: \"original\" & <copy>"_s.arg(m_serial);
            catalogue.appendRecord(folder, std::move(record));
        }
    }

    QString nextDigest()
    {
        if (m_serial % 33 == 0)
            return {};
        if (m_serial % 5 == 0 && !m_digests.empty())
            return m_digests[std::uniform_int_distribution<size_t>(0,
                                                                   m_digests.size() - 1)(m_random)];
        QString digest(32, Qt::Uninitialized);
        for (QChar &c : digest)
            c = QLatin1Char("0123456789abcdef"[m_random() & 15]);
        m_digests.push_back(digest);
        return digest;
    }

    std::mt19937_64 m_random{20240601};
    std::uniform_int_distribution<qint64> m_sizes{1, 12'000'000};
    std::uniform_real_distribution<double> m_days{36526.0, 45657.0}; // 2000 to 2024
    std::vector<QString> m_digests;
    int m_serial = 0;
};

// The last ten disks hold copies of the first ten, folder for folder: five whole, five short of
// one file, so that duplicate folders have identical and contained pairs to find.
void copyFirstDisksToLast(Catalogue &catalogue)
{
    const Folder::Children &roots = catalogue.rootFolders();
    const size_t count = roots.size();
    for (size_t disk = 0; disk < 10 && disk + 10 < count; ++disk) {
        std::vector<Folder *> from;
        std::vector<Folder *> to;
        catalogue.forEachFolderFrom(roots[disk].get(), [&](Folder *folder) { from.push_back(folder); });
        catalogue.forEachFolderFrom(roots[count - 10 + disk].get(), [&](Folder *folder) { to.push_back(folder); });
        for (size_t folder = 0; folder < std::min(from.size(), to.size()); ++folder) {
            const auto &originals = from[folder]->records();
            const auto &copies = to[folder]->records();
            for (size_t record = 0; record < std::min(originals.size(), copies.size()); ++record) {
                copies[record]->md5 = originals[record]->md5;
                copies[record]->size = originals[record]->size;
            }
        }
        if (disk >= 5 && !to.front()->records().empty())
            catalogue.disposeRecords({to.front()->records().back().get()});
    }
}

// A drawer of disks: each root folder is a disk, and a record whose digest an earlier record has
// is a copy of it, size included, so that the copies' figures have work to do.
void shelveRootFolders(Catalogue &catalogue)
{
    int serial = 0;
    for (const auto &root : catalogue.rootFolders()) {
        Disk disk;
        disk.identity = {u"bench-%1"_s.arg(++serial), u"/dev/sd%1"_s.arg(serial), u"ext4"_s};
        disk.label = root->name();
        const Disk::Number number = catalogue.addDisk(disk);
        catalogue.forEachFolderFrom(root.get(), [&](Folder *folder) {
            for (const auto &record : folder->records())
                catalogue.setRecordDisk(record.get(), number);
        });
    }
    copyFirstDisksToLast(catalogue);
    QHash<QString, qint64> firstSizes;
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            if (record->md5.isEmpty())
                continue;
            const QString digest = record->md5.toString();
            if (const auto first = firstSizes.constFind(digest); first != firstSizes.cend())
                record->size = *first;
            else
                firstSizes.insert(digest, record->size);
        }
    });
}

void printCounts(const Catalogue &catalogue, const CatalogueTotals &totals)
{
    std::printf("records %lld folders %lld size %lld\n", qlonglong(totals.records),
                qlonglong(catalogue.folderCount()), qlonglong(totals.size));
}

void load(const char *path, Catalogue &catalogue, CatalogueTotals &totals)
{
    readCatalogueFile(QFile::decodeName(path), catalogue, totals);
}

int run(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    Catalogue catalogue;
    CatalogueTotals totals;
    if (mode == "make" && argc == 3) {
        CatalogueMaker().fill(catalogue);
        const Stopwatch stopwatch;
        writeCatalogueFile(catalogue, QFile::decodeName(argv[2]), totals);
        printCounts(catalogue, totals);
        std::printf("seconds %.3f\n", stopwatch.seconds());
    } else if (mode == "save" && argc == 4) {
        load(argv[2], catalogue, totals);
        CatalogueTotals saved;
        const Stopwatch stopwatch;
        writeCatalogueFile(catalogue, QFile::decodeName(argv[3]), saved);
        printCounts(catalogue, saved);
        std::printf("seconds %.3f\n", stopwatch.seconds());
    } else if (mode == "load" && argc == 3) {
        const Stopwatch stopwatch;
        load(argv[2], catalogue, totals);
        const double seconds = stopwatch.seconds();
        printCounts(catalogue, totals);
        std::printf("seconds %.3f\n", seconds);
    } else if (mode == "export" && argc == 4) {
        load(argv[2], catalogue, totals);
        const Stopwatch stopwatch;
        const qint64 records = exportCsv(catalogue, QFile::decodeName(argv[3]));
        std::printf("exported %lld\n", qlonglong(records));
        std::printf("seconds %.3f\n", stopwatch.seconds());
    } else if (mode == "import" && argc == 3) {
        const Stopwatch stopwatch;
        const ChecksumList list = readChecksumList(QFile::decodeName(argv[2]));
        const ChecksumImportResult imported = importChecksumList(catalogue, nullptr, list);
        const double seconds = stopwatch.seconds();
        std::printf("records %lld folders %lld problems %lld\n", qlonglong(imported.imported),
                    qlonglong(catalogue.folderCount()), qlonglong(list.problems.size()));
        std::printf("seconds %.3f\n", seconds);
    } else if (mode == "shelve" && argc == 4) {
        load(argv[2], catalogue, totals);
        shelveRootFolders(catalogue);
        CatalogueTotals saved;
        writeCatalogueFile(catalogue, QFile::decodeName(argv[3]), saved);
        printCounts(catalogue, saved);
    } else if (mode == "xml" && argc == 4) {
        load(argv[2], catalogue, totals);
        QFile out(QFile::decodeName(argv[3]));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(catalogueDocument(catalogue)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        printCounts(catalogue, totals);
    } else {
        std::fprintf(stderr,
                     "usage: %s make CAT.dat | save CAT.dat OUT.dat | load CAT.dat | "
                     "export CAT.dat OUT.csv | xml CAT.dat OUT.xml | import LIST | shelve CAT.dat OUT.dat\n",
                     argv[0]);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return run(argc, argv);
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
