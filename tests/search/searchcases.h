// The catalogue and the table of searches that the core's tests and sumvane-cli's tests share,
// so that both answer the same questions the same way.
#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "search/searchcriteria.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>

#include <vector>

// Lets SearchTerms travel in a QVariant, which QTest needs in order to hold it in a data column
// such as "terms".
Q_DECLARE_METATYPE(SearchTerms)

namespace searchcases {

using namespace Qt::StringLiterals;

// The codes are shared among records: codeA by 海边.JPG, 海边 (2).jpg and scan_001.tif, codeB by
// 山顶.png and a+b[1].txt, and codeC by cover.jpg and report.final.DOCX, so a code search finds one
// record only when a folder or a disk narrows it.
inline const QString codeA = u"0123456789abcdef0123456789abcdef"_s;
inline const QString codeB = u"fedcba9876543210fedcba9876543210"_s;
inline const QString codeC = u"00112233445566778899aabbccddeeff"_s;

// Turns a local date and time into the day count that FileDat::fileDate holds, through toDayCount.
// The time defaults to midnight, so localDays(2024, 5, 1) is the very start of that day.
inline double localDays(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return toDayCount(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// The moment of report.final.DOCX, in UTC: a bound with a zone is turned into local time.
inline QString reportMomentInUtc()
{
    // Local noon of 2024-05-01, turned into UTC and written in ISO form with its zone. Used as
    // both date bounds, it must come back to exactly localDays(2024, 5, 1, 12) and so find the
    // report alone, whatever the machine's zone.
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toUTC().toString(Qt::ISODate);
}

struct Entry
{
    QString name;
    qint64 size;
    double date;
    QString md5;
    quint8 state;
    QString comment = QString();
};

// Appends one FileDat per entry, in the vector's order, so the order written here is the catalogue
// order that the expected lists follow. Every entry in one call shares the folder, the real path
// and the disk, which is Disk::None unless given.
inline void addEntries(Catalogue &catalogue, Folder *folder, const QString &realPath, const std::vector<Entry> &entries,
                       Disk::Number disk = Disk::None)
{
    for (const Entry &entry : entries) {
        auto record = std::make_unique<FileDat>();
        record->name = entry.name;
        record->size = entry.size;
        record->fileDate = entry.date;
        record->realPath = realPath;
        record->md5 = entry.md5;
        record->state = entry.state;
        record->comment = entry.comment;
        record->disk = disk;
        catalogue.appendRecord(folder, std::move(record));
    }
}

// The disks of the shelf, by number: the photos' stick, the old scans' disc, and a disk that
// holds no record. The documents lie on no known disk.
enum SearchDisk : Disk::Number { PhotosDisk = 1, ScansDisk, EmptyDisk };

// The filesystem type is always vfat, and fields not set here keep their defaults.
inline Disk shelfDisk(const QString &uuid, const QString &label, const QString &mountPoint)
{
    Disk disk;
    disk.identity = {uuid, QString(), u"vfat"_s};
    disk.label = label;
    disk.mountPoint = mountPoint;
    return disk;
}

// A local moment as verification keeps it.
inline quint32 localSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Seconds since the epoch of a local moment, narrowed to the 32 bits in which verification
    // times are kept.
    return quint32(QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

// What verification found of a few records, on both sides of the bounds the table asks for.
inline void addVerifications(Catalogue &catalogue)
{
    // Against the table: cover.jpg, confirmed at noon on 2025-03-01, lies within that day and at
    // its noon. 海边.JPG, confirmed at midnight on 2025-03-02, lies after that day but not before
    // it. scan_001.tif lies only before it. report.final.DOCX, confirmed at midnight on
    // 2025-03-01, lies within the day and at the moment 00:00:00.
    const auto set = [&](const QString &name, quint32 confirmedAt, quint8 finding = FindingNone, quint32 since = 0) {
        // Takes the first record with exactly that name; no two names in this catalogue are alike.
        // A confirmedAt of 0, as scan_002.tif has, is what the table counts as never verified.
        catalogue.setRecordVerification(catalogue.findFirstRecord([&](const FileDat &r) { return r.name == name; }),
                                        confirmedAt, finding, since);
    };
    set(u"cover.jpg"_s, localSeconds(2025, 3, 1, 12));
    set(u"海边.JPG"_s, localSeconds(2025, 3, 2), FindingCorrupted, localSeconds(2025, 3, 3));
    set(u"scan_001.tif"_s, localSeconds(2024, 12, 31, 23, 59, 59));
    set(u"scan_002.tif"_s, 0, FindingMissing, localSeconds(2025, 3, 3));
    set(u"report.final.DOCX"_s, localSeconds(2025, 3, 1));
}

// Sizes and dates sit on both sides of the bounds the table asks for. Catalogue order:
// 照片\ first, then its subfolders, then 文档\.
inline void buildCatalogue(Catalogue &catalogue)
{
    // The disks are added in the order of their SearchDisk numbers. Spare never gets a record, so
    // a search on it must find nothing.
    catalogue.addDisk(shelfDisk(u"1111-AAAA"_s, u"Photos"_s, u"/media/photos"_s));
    catalogue.addDisk(shelfDisk(u"2222-BBBB"_s, u"Scans"_s, u"/media/old"_s));
    catalogue.addDisk(shelfDisk(u"3333-CCCC"_s, u"Spare"_s, u"/media/spare"_s));
    // The expected lists follow 照片, then its two subfolders, then 文档.
    Folder *photos = catalogue.addFolder(nullptr, u"照片"_s);
    Folder *may = catalogue.addFolder(photos, u"2024年5月"_s);
    Folder *old = catalogue.addFolder(photos, u"旧照片"_s);
    Folder *documents = catalogue.addFolder(nullptr, u"文档"_s);
    // cover.jpg lies in 照片 itself, so a search limited to 2024年5月 leaves it out.
    addEntries(catalogue, photos, u"/media/photos/"_s,
               {{u"cover.jpg"_s, 2048, localDays(2023, 1, 1), codeC, StateDone}}, PhotosDisk);
    // The sizes 1023, 1024 and 1025 straddle the range 1024 to 1025 and the single size 1K, and
    // 日落.jpeg is exactly 1 MiB. The dates fall one second before 2024-05-01, at its start, one
    // second before its end and at the next midnight, so the whole-day bound takes only the middle
    // two.
    addEntries(catalogue, may, u"/media/photos/2024-05/"_s,
               {{u"海边.JPG"_s, 1023, localDays(2024, 4, 30, 23, 59, 59), codeA, StateDone, u"给妈妈的"_s},
                {u"海边 (2).jpg"_s, 1024, localDays(2024, 5, 1), codeA, StateDone},
                {u"山顶.png"_s, 1025, localDays(2024, 5, 1, 23, 59, 59), codeB, StateDone, u"Print THIS one"_s},
                {u"日落.jpeg"_s, 1'048'576, localDays(2024, 5, 2), QString(), StatePending}},
               PhotosDisk);
    // scan_001.tif is exactly 1 GiB (1 << 30) and dated 06:00 on 1899-12-29, for the cases before
    // 1900. scan_002.tif keeps -1 as both size and date, and the table expects no size or date
    // bound to take it in.
    addEntries(catalogue, old, u"/media/old/"_s,
               {{u"scan_001.tif"_s, qint64(1) << 30, localDays(1899, 12, 29, 6), codeA, StateDone},
                {u"scan_002.tif"_s, -1, -1, QString(), StateMissing}}, // not found when it was added
               ScansDisk);
    // report.final.DOCX, at size 0, is the only match for a largest size of 0. report-final.docx
    // is dated one second later, so moment bounds part the two. Its StateComputing is what the
    // pending case takes in.
    addEntries(catalogue, documents, u"/home/docs"_s,
               {{u"report.final.DOCX"_s, 0, localDays(2024, 5, 1, 12), codeC, StateDone},
                {u"report-final.docx"_s, 4096, localDays(2024, 5, 1, 12, 0, 1), QString(), StateComputing},
                {u"a+b[1].txt"_s, 1536, localDays(2010, 6, 15, 8, 30), codeB, StateDone, u"price: 1.5 (approx)"_s}});
    // Verification comes last because it looks records up by name.
    addVerifications(catalogue);
}

// The folder a catalogue folder path names, walked by exact names; none when there is none.
inline Folder *folderAt(const Catalogue &catalogue, const QString &path)
{
    // An empty path never enters the loop and yields nullptr. Callers test for an empty path
    // first, because nullptr also means the whole catalogue to the search.
    Folder *folder = nullptr;
    // SkipEmptyParts drops the piece after a trailing backslash. The first name is looked up among
    // the root folders, and each later name among the children of the folder found before it.
    for (const QString &name : path.split(u'\\', Qt::SkipEmptyParts)) {
        folder = folder ? Catalogue::findChildFolder(folder, name) : catalogue.findRootFolder(name);
        if (!folder)
            break;
    }
    return folder;
}

struct Case
{
    const char *tag;
    SearchTerms terms;
    QString folder; // a catalogue folder path; empty for the whole catalogue
    QStringList expected; // folder path and name of each match, in catalogue order
};

// Each helper below fills only its own fields of a default SearchTerms. An empty QString leaves
// that bound open, which is why the table writes QString() for an open end.
inline SearchTerms named(const QString &name, NameSyntax syntax = NameSyntax::Substring)
{
    SearchTerms terms;
    terms.name = name;
    terms.nameSyntax = syntax;
    return terms;
}

inline SearchTerms sized(const QString &minSize, const QString &maxSize)
{
    SearchTerms terms;
    terms.minSize = minSize;
    terms.maxSize = maxSize;
    return terms;
}

inline SearchTerms dated(const QString &after, const QString &before)
{
    SearchTerms terms;
    terms.after = after;
    terms.before = before;
    return terms;
}

inline SearchTerms commented(const QString &comment)
{
    SearchTerms terms;
    terms.comment = comment;
    return terms;
}

inline SearchTerms coded(const QString &md5)
{
    SearchTerms terms;
    terms.md5 = md5;
    return terms;
}

inline SearchTerms inState(const QString &state)
{
    SearchTerms terms;
    terms.state = state;
    return terms;
}

inline SearchTerms onDisk(Disk::Number disk)
{
    SearchTerms terms;
    terms.disk = disk;
    return terms;
}

inline SearchTerms verified(const QString &after, const QString &before)
{
    SearchTerms terms;
    terms.verifiedAfter = after;
    terms.verifiedBefore = before;
    return terms;
}

inline SearchTerms verification(const QString &found)
{
    SearchTerms terms;
    terms.verification = found;
    return terms;
}

inline std::vector<Case> cases()
{
    // Each place is the folder path, ending in a backslash, followed by the record's name.
    const QString cover = u"照片\\cover.jpg"_s;
    const QString sea = u"照片\\2024年5月\\海边.JPG"_s;
    const QString sea2 = u"照片\\2024年5月\\海边 (2).jpg"_s;
    const QString peak = u"照片\\2024年5月\\山顶.png"_s;
    const QString sunset = u"照片\\2024年5月\\日落.jpeg"_s;
    const QString scan1 = u"照片\\旧照片\\scan_001.tif"_s;
    const QString scan2 = u"照片\\旧照片\\scan_002.tif"_s;
    const QString report = u"文档\\report.final.DOCX"_s;
    const QString report2 = u"文档\\report-final.docx"_s;
    const QString sum = u"文档\\a+b[1].txt"_s;

    // Traced through: REPORT, as a substring that ignores case, takes both reports. done then
    // drops report-final.docx, which is computing. A largest size of 0 keeps report.final.DOCX,
    // whose size is 0.
    SearchTerms combined = named(u"REPORT"_s);
    combined.state = u"done"_s;
    combined.maxSize = u"0"_s;
    // Within 2024年5月, codeA finds only the two 海边 photos; scan_001.tif lies in 旧照片.
    SearchTerms codeInFolder = coded(codeA);
    SearchTerms codeOnDisk = coded(codeA);
    codeOnDisk.disk = ScansDisk;

    // Some rows traced: scan_00[2-9].tif takes scan_002 but not scan_001. In a+b[[]1].txt the set
    // [[] stands for a literal bracket and the + is plain. "one whole day" takes 海边 (2).jpg and
    // 山顶.png, but not 海边.JPG one second earlier or 日落.jpeg at the next midnight.
    return {
        {"everything", SearchTerms(), QString(), {cover, sea, sea2, peak, sunset, scan1, scan2, report, report2, sum}},
        // Names
        {"substring in Chinese", named(u"海边"_s), QString(), {sea, sea2}},
        {"substring ignores case", named(u"jPg"_s), QString(), {cover, sea, sea2}},
        {"folder names are not names", named(u"照片"_s), QString(), {}},
        {"substring takes no wildcards", named(u"*.jpg"_s), QString(), {}},
        {"wildcard, whole name, case ignored", named(u"*.jpg"_s, NameSyntax::Wildcard), QString(), {cover, sea, sea2}},
        {"wildcard in Chinese", named(u"?顶.*"_s, NameSyntax::Wildcard), QString(), {peak}},
        {"wildcard set", named(u"scan_00[2-9].tif"_s, NameSyntax::Wildcard), QString(), {scan2}},
        {"wildcard dots and pluses are plain", named(u"report.final.*"_s, NameSyntax::Wildcard), QString(), {report}},
        {"wildcard bracket as a set", named(u"a+b[[]1].txt"_s, NameSyntax::Wildcard), QString(), {sum}},
        {"regular expression, anywhere", named(u"\\d{3}\\.TIF$"_s, NameSyntax::RegularExpression), QString(), {scan1, scan2}},
        {"regular expression dot", named(u"^report.final"_s, NameSyntax::RegularExpression), QString(), {report, report2}},
        {"regular expression with case", named(u"(?-i)^report.*\\.docx$"_s, NameSyntax::RegularExpression), QString(), {report2}},
        {"regular expression in Chinese", named(u"^(海|山)\\w"_s, NameSyntax::RegularExpression), QString(), {sea, sea2, peak}},
        // Sizes: both ends belong to the range; a size never found meets no bound
        {"size range edges", sized(u"1024"_s, u"1025"_s), QString(), {sea2, peak}},
        {"one kibibyte exactly", sized(u"1k"_s, u"1K"_s), QString(), {sea2}},
        {"from a mebibyte", sized(u"1M"_s, QString()), QString(), {sunset, scan1}},
        {"from a gibibyte", sized(u"1g"_s, QString()), QString(), {scan1}},
        {"up to nothing", sized(QString(), u"0"_s), QString(), {report}},
        // Dates: a date alone is its whole day; a moment is exact
        {"after a day takes it in", dated(u"2024-05-01"_s, QString()), QString(), {sea2, peak, sunset, report, report2}},
        {"before a day takes it in", dated(QString(), u"2024-05-01"_s), QString(),
         {cover, sea, sea2, peak, scan1, report, report2, sum}},
        {"one whole day", dated(u"2024-05-01"_s, u"2024-05-01"_s), QString(), {sea2, peak, report, report2}},
        {"after a moment takes it in", dated(u"2024-05-01T12:00:01"_s, u"2024-05-01T23:00"_s), QString(), {report2}},
        {"before a moment takes it in", dated(u"2024-05-01T00:00:01"_s, u"2024-05-01T12:00:00"_s), QString(), {report}},
        {"a moment with a zone", dated(reportMomentInUtc(), reportMomentInUtc()), QString(), {report}},
        {"before 1900 the hours run forwards", dated(u"1899-12-29T05:00"_s, u"1899-12-29T07:00"_s), QString(), {scan1}},
        {"before 1900, after the hour", dated(u"1899-12-29T07:00"_s, u"1899-12-31"_s), QString(), {}},
        // Comments, codes, states
        {"comment ignores case", commented(u"print this"_s), QString(), {peak}},
        {"comment in Chinese", commented(u"妈妈"_s), QString(), {sea}},
        {"comment is plain text", commented(u"1.5 (approx)"_s), QString(), {sum}},
        {"every record with the code", coded(u" 01234567 89ABCDEF 01234567 89ABCDEF "_s), QString(), {sea, sea2, scan1}},
        {"done", inState(u"done"_s), QString(), {cover, sea, sea2, peak, scan1, report, sum}},
        {"pending takes in computing", inState(u"pending"_s), QString(), {sunset, report2}},
        {"missing", inState(u"missing"_s), QString(), {scan2}},
        // Disks: the records on one disk of the shelf
        {"on a disk", onDisk(PhotosDisk), QString(), {cover, sea, sea2, peak, sunset}},
        {"on a disk, in a folder", onDisk(PhotosDisk), u"照片\\2024年5月\\"_s, {sea, sea2, peak, sunset}},
        {"on a disk that holds nothing", onDisk(EmptyDisk), QString(), {}},
        {"a code on a disk", codeOnDisk, QString(), {scan1}},
        // Verification: when last found good (never is neither before nor after), and what was found
        {"verified after a day takes it in", verified(u"2025-03-01"_s, QString()), QString(), {cover, sea, report}},
        {"verified before a day takes it in", verified(QString(), u"2025-03-01"_s), QString(), {cover, scan1, report}},
        {"verified on one day", verified(u"2025-03-01"_s, u"2025-03-01"_s), QString(), {cover, report}},
        {"verified before a moment takes it in", verified(QString(), u"2025-03-01T00:00:00"_s), QString(),
         {scan1, report}},
        {"verified after a moment takes it in", verified(u"2025-03-01T12:00:00"_s, QString()), QString(), {cover, sea}},
        {"never verified", verification(u"never"_s), QString(), {sea2, peak, sunset, scan2, report2, sum}},
        {"found missing", verification(u"missing"_s), QString(), {scan2}},
        {"found corrupted", verification(u"corrupted"_s), QString(), {sea}},
        {"found corrupted, verified before", [] {
             // 海边.JPG is the only corrupted record, and it was last confirmed after the whole of
             // 2025-03-01, so nothing matches.
             SearchTerms terms = verification(u"corrupted"_s);
             terms.verifiedBefore = u"2025-03-01"_s;
             return terms;
         }(), QString(), {}},
        // Folders: the folder and every folder below it
        {"a folder with its subfolders", named(u"*.t?f"_s, NameSyntax::Wildcard), u"照片\\"_s, {scan1, scan2}},
        {"a folder without subfolders", SearchTerms(), u"照片\\旧照片\\"_s, {scan1, scan2}},
        {"a code in one folder", codeInFolder, u"照片\\2024年5月\\"_s, {sea, sea2}},
        {"every criterion at once", combined, QString(), {report}},
    };
}

} // namespace searchcases
