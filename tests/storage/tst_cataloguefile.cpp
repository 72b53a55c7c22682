/*
 * Tests the catalogue file end to end: a catalogue is written as a zlib-compressed XML document,
 * read back by the fast reader of the writer's own shape or by the general parser, and saved over
 * an older file with a backup. The helpers in the anonymous namespace compress and inflate with
 * zlib directly, build catalogues by hand or from a seeded mt19937, and turn a catalogue into text
 * lines with describe so two catalogues compare as string lists. A read's result, totals, progress
 * and error are gathered in a Reading, whose equality lets one test require both readers to give
 * exactly the same result. The test class keeps one temporary folder for the whole run, and
 * roundTrip and readDocument write into it under fixed names, so each test overwrites the files of
 * the one before. Data-driven tests pair a _data method that fills QTest columns with the test of
 * the same name that fetches them.
 */
#include "catalogue/filenames.h"
#include "catalogue/support.h"
#include "sequentialbytes.h"
#include "storage/cataloguefile.h"
#include "storage/csvexport.h"
#include "storage/cataloguesave.h"
#include "catalogue/recordpool.h"
#include "storage/documenttree.h"
#include "storage/ownshapereader.h"
#include "storage/readingwalk.h"
#include "storage/wellformedness.h"
#include "storage/zlibstreams.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include <zlib.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A tmpfs of the given number of pages mounted for the life of the object, to show a full disk.
// Mounting needs root; where it fails, mounted says so and the test skips.
struct SmallFileSystem
{
    // The folder the tmpfs is mounted on; the destructor unmounts it again by this path.
    QString mountPoint;
    bool mounted = false;

    // The size is passed to mount in kilobytes at four per page, so 2 pages become "size=8k". The
    // mount is tried only when mkpath succeeds, because && stops at the first false.
    SmallFileSystem(const QString &path, qint64 pages)
        : mountPoint(path)
    {
        // Only an exit code of 0 counts as mounted; a missing mount program, a refusal without
        // root or a failed mkpath all leave mounted false, and the tests then skip.
        mounted = QDir().mkpath(path)
                  && QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=%1k"_s.arg(pages * 4),
                                                   u"tmpfs"_s, path})
                         == 0;
    }
    // Unmounts only what this object mounted. The folder made by mkpath is not removed here; it
    // lies inside the caller's QTemporaryDir, which removes it.
    ~SmallFileSystem()
    {
        if (mounted)
            QProcess::execute(u"umount"_s, {mountPoint});
    }
    // Copying is deleted so that no two objects ever try to unmount the same point.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
};

// Compresses at level 9 into one complete zlib stream with header and checksum, the form a
// catalogue file holds. compressBound gives the worst-case size, so a single compress2 call is
// enough; an empty array means compress2 failed.
QByteArray zlibCompress(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray compressed(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(compressed.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9)
        != Z_OK) {
        return {};
    }
    // compress2 writes the number of bytes it used back into size, so the buffer is shrunk from
    // the bound to the real length.
    compressed.resize(qsizetype(size));
    return compressed;
}

// The data of a complete zlib stream, or a text saying what went wrong.
QByteArray zlibInflate(const QByteArray &stream)
{
    // Zero-initialised so zalloc, zfree and opaque are null and inflateInit uses zlib's default
    // allocator.
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    // The whole stream is given as input at once; only the output is drained in blocks, 64 KiB at
    // a time, from the stack buffer below.
    z.avail_in = uInt(stream.size());
    QByteArray data;
    char block[64 * 1024];
    int code = Z_OK;
    // The loop runs while inflate returns Z_OK. Z_STREAM_END ends a good stream; any other code,
    // such as a data error on a bad checksum or a buffer error on a cut stream, ends it too and
    // leads to the marker text. Each pass appends whatever output it produced, including the last
    // one.
    while (code == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(block);
        z.avail_out = sizeof block;
        code = inflate(&z, Z_NO_FLUSH);
        data.append(block, qsizetype(sizeof block - z.avail_out));
    }
    inflateEnd(&z);
    // keepAsSeed compares the result with this exact marker text to tell a stream that inflated
    // from one that did not.
    return code == Z_STREAM_END ? data : QByteArray("(broken stream)");
}

// On failure a marker text takes the place of the contents, so a QCOMPARE of file contents fails
// visibly instead of comparing two empty arrays.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// True only when the file opened and every byte was written. Truncate makes a shorter file fully
// replace a longer one written earlier under the same name.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Counts the ancestors of a folder: 0 for a root, 1 for a child of a root, and so on. describe
// indents each folder by two spaces per level.
int depthOf(const Folder *folder)
{
    int depth = 0;
    // Starts from the parent, so the folder itself is not counted.
    for (folder = folder->parent(); folder; folder = folder->parent())
        ++depth;
    return depth;
}

// Every folder in pre-order with its picture, every record with all its stored fields.
QStringList describe(const Catalogue &catalogue)
{
    // Disk lines come first, one per disk of the shelf, then one line per folder followed by the
    // lines of its records.
    QStringList lines;
    for (const Disk &disk : catalogue.shelf().disks()) {
        const DiskVerification &verified = disk.lastVerification;
        // The line is built from two arg chains: the number fills %1, then eight strings fill %2
        // to %9 in one call; the second part holds capacity, the two date texts and the four
        // verification counts separated by spaces.
        lines << u"disk %1 %2|%3|%4|%5|%6|%7|%8|%9"_s.arg(disk.number)
                     .arg(disk.identity.uuid, disk.identity.source, disk.identity.fileSystem, disk.label, disk.name,
                          disk.note, disk.mountPoint, disk.mountRoot)
                 + u"|%1|%2|%3|%4 %5 %6 %7"_s.arg(disk.capacity)
                       .arg(shelfDateText(disk.lastAdded), shelfDateText(verified.when))
                       .arg(verified.ok)
                       .arg(verified.corrupted)
                       .arg(verified.modified)
                       .arg(verified.missing);
    }
    // Each folder line is indented by its depth, and its records follow with the same indent, so
    // the nesting can be read from the text alone.
    catalogue.forEachFolder([&](Folder *folder) {
        const QString indent(depthOf(folder) * 2, u' ');
        lines << u"%1%2 [%3]"_s.arg(indent, folder->name()).arg(folder->imageIndex());
        for (const auto &record : folder->records()) {
            // Every record must point back to the folder that holds it; a failure here is recorded
            // for the running test.
            QVERIFY(record->folder == folder);
            // The fields always present come in a fixed order: name, size, date text, real path,
            // md5 text, comment and state.
            QString line = u"%1- %2|%3|%4|%5|%6|%7|%8"_s.arg(indent, record->name)
                               .arg(record->size)
                               .arg(dateToText(record->fileDate), record->realPath,
                                    record->md5.toString(), record->comment)
                               .arg(record->state);
            // The optional fields are appended only when they differ from their none value, each
            // behind the letter of its attribute in the document, so a record without them
            // describes exactly as it did before they existed. Tests strip these suffixes with
            // regular expressions to compare readings with and without the attributes.
            if (record->exactTime != NoExactTime)
                line += u"|t%1"_s.arg(record->exactTime);
            if (!record->nameOnDisk.isEmpty())
                line += u"|b"_s + hexOfFileSystemName(record->nameOnDisk);
            if (record->disk != Disk::None)
                line += u"|v%1"_s.arg(record->disk);
            if (record->confirmedAt != 0)
                line += u"|g%1"_s.arg(record->confirmedAt);
            // Finding and its start are shown together, e.g. "|o1e1765500000" for finding 1 since
            // that second count.
            if (record->finding != FindingNone)
                line += u"|o%1e%2"_s.arg(record->finding).arg(record->findingSince);
            lines << line;
        }
    });
    return lines;
}

// An empty md5 makes the record pending, any other md5 done. The fixed date, size 1000 and real
// path are what the expected document texts in the tests below spell out.
std::unique_ptr<FileDat> makeRecord(const QString &name, qint64 size = 1000,
                                    const QString &md5 = u"0123456789abcdef0123456789abcdef"_s)
{
    auto record = std::make_unique<FileDat>();
    record->name = name;
    record->size = size;
    record->fileDate = toDayCount(QDateTime(QDate(2005, 3, 15), QTime(14, 7)));
    record->realPath = u"/media/disk/"_s;
    record->md5 = md5;
    record->state = md5.isEmpty() ? StatePending : StateDone;
    return record;
}

// The message of the expected error, or a text saying that none was thrown.
template<typename ErrorType, typename Call> QString thrownMessage(Call call)
{
    try {
        call();
    } catch (const ErrorType &error) {
        return error.message();
    }
    return u"(nothing thrown)"_s;
}

// Records the progress calls as text.
struct ProgressLog
{
    // Each callback of the report appends one line, in the order the calls came.
    QStringList calls;
    ProgressReport report()
    {
        // Only the first two callbacks, total and step, are set; the other two stay empty. The
        // lambdas capture this, so the log must outlive every use of the report it made.
        return {[this](qint64 total) { calls << u"total %1"_s.arg(total); },
                [this](qint64 step) { calls << u"step %1"_s.arg(step); },
                {},
                {}};
    }
};

// The declaration the writer puts first, as oneFolderFileBytes checks byte for byte; handwritten
// documents start with it so they look like the writer's own. Tests that need raw UTF-8 replace
// it.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// With SUMVANE_FUZZ_SEEDS set to a folder, the small catalogue files the tests read go there as
// seeds of the fuzz target (scripts/fuzz.sh): a byte 1 and the file, and a byte 0 and its
// document when it inflates.
void keepAsSeed(const QByteArray &file)
{
    // Static, so the environment variable is read once per run; an empty value turns seeds off.
    static const QString folder = qEnvironmentVariable("SUMVANE_FUZZ_SEEDS");
    // Seeds larger than 8 KiB, the prefix byte included, are not written.
    constexpr qsizetype LargestSeed = 8 * 1024;
    if (folder.isEmpty())
        return;
    // Each seed is the form byte followed by the bytes and is named by the hex SHA-1 of that whole
    // seed, so the same seed kept twice lands in one file. The result of writeFile is ignored.
    const auto keep = [&](char form, const QByteArray &bytes) {
        const QByteArray seed = form + bytes;
        if (seed.size() <= LargestSeed)
            writeFile(folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex()), seed);
    };
    keep('\1', file);
    // The inflated document is kept as a second seed only when the file is a complete zlib stream.
    const QByteArray document = zlibInflate(file);
    if (document != "(broken stream)")
        keep('\0', document);
}


// What reading a catalogue file gave: the catalogue, its totals and progress, or the error.
struct Reading
{
    // The lines of describe for what was read, even when reading stopped with an error.
    QStringList catalogue;
    qint64 records = 0;
    qint64 size = 0;
    // Progress calls from the last announced total onward, and only for a read without error.
    QStringList progress;
    QString error;

    // The defaulted comparison checks every field, so two readings are equal only when catalogue,
    // totals, progress and error all match.
    friend bool operator==(const Reading &, const Reading &) = default;
};

// QTest picks up this overload to print a Reading when a QCOMPARE of two readings fails; the
// string is made with qstrdup, and QTest frees it.
char *toString(const Reading &reading)
{
    return qstrdup(qPrintable(u"%1 records, size %2, progress %3, error \"%4\":\n%5"_s
                                  .arg(reading.records)
                                  .arg(reading.size)
                                  .arg(reading.progress.join(u", "_s), reading.error,
                                       reading.catalogue.join(u'\n'))));
}

// Reads a catalogue file's bytes; generalOnly hands them to the general parser alone.
Reading readBytes(QByteArray file, bool generalOnly,
                  const ReadingLimits &limits = ReadingLimits::ofThisMachine())
{
    // The bytes are taken by value so the QBuffer below can point at a copy that lives as long as
    // this call.
    keepAsSeed(file);
    Reading reading;
    ProgressLog log;
    Catalogue catalogue;
    CatalogueTotals totals;
    // Two devices over the same bytes: the buffer, or the SequentialBytes device when generalOnly
    // is set. Which one is passed is how generalOnly reaches readCatalogueData.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    SequentialBytes stream(file);
    // Any Error ends the read with its message; the catalogue and totals are described as far as
    // reading left them.
    try {
        readCatalogueData(generalOnly ? static_cast<QIODevice &>(stream) : buffer, u"x.dat"_s, catalogue, totals, log.report(), limits);
    } catch (const Error &error) {
        reading.error = error.message();
    }
    reading.catalogue = describe(catalogue);
    reading.records = totals.records;
    reading.size = totals.size;
    // A document the fast reader gives up on is read again from the start, with the total
    // announced again; a read that fails may have shown some progress first. What counts is
    // the progress of the complete read.
    if (reading.error.isEmpty()) {
        // lastIndexOf returns -1 when no total was announced; the max with 0 then keeps all calls.
        const qsizetype lastTotal = log.calls.lastIndexOf(QRegularExpression(u"total .*"_s));
        reading.progress = log.calls.mid(std::max<qsizetype>(lastTotal, 0));
    }
    return reading;
}

// Whether the fast reader of the program's own shape takes the document.
bool ownShapeTakes(QByteArray file)
{
    // Asks the fast reader directly, without the fallback of readCatalogueData: the boolean of
    // readOwnShape is the answer, and the catalogue and totals it filled are thrown away. The last
    // argument is an empty progress report.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    Inflater inflater(buffer, u"x.dat"_s);
    Catalogue catalogue;
    CatalogueTotals totals;
    return readOwnShape(inflater, catalogue, totals, ReadingLimits::ofThisMachine(), {});
}

// Whether xmllint finds the document well-formed, or an empty optional without xmllint.
std::optional<bool> xmllintAccepts(const QString &path)
{
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    if (xmllint.isEmpty())
        return std::nullopt;
    QProcess process;
    // --noout prints nothing for a good document and --nonet keeps xmllint off the network, so the
    // exit code alone tells the result.
    process.start(xmllint, {u"--noout"_s, u"--nonet"_s, path});
    process.waitForFinished();
    // A crash or a non-zero exit counts as refusal. A file that does not exist is refused too,
    // which wellFormednessAgreesWithXmllint relies on.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Texts with every kind of character the writer turns into references or the reader must
// replace, and sizes and dates at their edges.
QString randomText(std::mt19937 &random)
{
    // Pieces the writer must turn into references, pieces XML cannot carry and the reader must
    // replace, multi-byte and surrogate-pair characters, and a text that looks like a reference
    // and must stay text.
    static const QStringList pieces = {u"a"_s, u"Name 1"_s, u"&"_s, u"<>"_s, u"\""_s, u"'"_s,
                                       u"\t"_s, u"\r\n"_s, u"照片"_s, u"😀"_s, u"é"_s, u"\u0001"_s,
                                       u"\u007F"_s, u"  "_s, u"&amp;"_s, u"\uFFFF"_s};
    QString text;
    // Zero to three pieces, so about one text in four is empty.
    for (int n = int(random() % 4); n > 0; --n)
        text += pieces[qsizetype(random() % pieces.size())];
    return text;
}

void randomCatalogue(std::mt19937 &random, Catalogue &catalogue)
{
    // Six sizes, five dates and five exact times; the draws below take them modulo these counts,
    // so a change to a table's length needs the same change there.
    static const qint64 sizes[] = {0, -1, 7, qint64(5) << 30, std::numeric_limits<qint64>::max(),
                                   std::numeric_limits<qint64>::min()};
    static const double dates[] = {38426.588, 0.0, -1.0, 1e300, 45000.5};
    static const qint64 exactTimes[] = {NoExactTime, 0, -1, 1'710'512'851'123'456'789,
                                        std::numeric_limits<qint64>::max()};
    std::vector<Folder *> folders;
    // The draw gives -1 to 2, so half the catalogues have no disk, and the others one or two.
    for (int disks = int(random() % 4) - 1; disks > 0; --disks) {
        Disk disk;
        disk.identity.uuid = random() % 2 ? randomText(random) : QString();
        disk.identity.source = randomText(random);
        disk.label = randomText(random);
        disk.note = randomText(random);
        disk.capacity = sizes[random() % 6];
        // lastAdded is either an invalid date time or a UTC time from a 32-bit count of seconds.
        disk.lastAdded = random() % 2 ? QDateTime() : QDateTime::fromSecsSinceEpoch(qint64(random()), Qt::UTC);
        disk.lastVerification.missing = sizes[random() % 6];
        catalogue.addDisk(disk);
    }
    // One to six folders, each added before any of its children.
    for (int i = 0, count = 1 + int(random() % 6); i < count; ++i) {
        // A folder becomes a root when none exists yet or on one draw in three; otherwise it is a
        // child of a folder made earlier, so a parent always precedes its children.
        Folder *parent = folders.empty() || random() % 3 == 0 ? nullptr : folders[random() % folders.size()];
        Folder *folder = catalogue.addFolder(parent, randomText(random));
        folders.push_back(folder);
        // Zero to three records per folder, made with the shared size and date tables.
        for (int r = int(random() % 4); r > 0; --r) {
            // One draw per statement, so every compiler makes the same catalogue.
            const QString name = randomText(random);
            const qint64 size = sizes[random() % 6];
            const bool pending = random() % 3 == 0;
            // One record in three gets an empty md5 and so is pending.
            auto record = makeRecord(name, size, pending ? QString() : u"0123456789abcdef0123456789abcdef"_s);
            record->fileDate = dates[random() % 5];
            record->exactTime = exactTimes[random() % 5];
            record->realPath = random() % 2 ? u"/media/disk/"_s : randomText(random);
            record->comment = randomText(random);
            // One record in four gets a name on disk from fixed bytes followed by the record's
            // loop number, so the b attribute shows up in the documents.
            if (random() % 4 == 0)
                record->nameOnDisk = fromFileSystemName("\xB2\xE2" + QByteArray::number(r));
            record->disk = Disk::Number(random() % 3); // 2 may be none of the shelf's: dropped
            // A number the shelf does not hold is reset before appending, so the catalogue matches
            // what both readers give back, since they drop such numbers too.
            if (!catalogue.shelf().find(record->disk))
                record->disk = Disk::None;
            catalogue.appendRecord(folder, std::move(record));
        }
    }
}

// What verification knows, drawn for every record of the catalogue.
void randomVerification(std::mt19937 &random, Catalogue &catalogue)
{
    // Zero stands for never confirmed, which describe leaves out, and the largest 32-bit value
    // tests the edge of the field.
    static const quint32 seconds[] = {0, 1, 1'765'000'000, std::numeric_limits<quint32>::max()};
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            record->confirmedAt = seconds[random() % 4];
            // Findings 0 to 2; findingSince stays 0 when there is no finding.
            record->finding = quint8(random() % 3);
            record->findingSince = record->finding == FindingNone ? 0 : seconds[random() % 4];
        }
    });
}

// One or two small faults of the kinds a damaged or hostile file has: a flipped bit, a byte
// lost, a markup character put in; behind the declaration, whose faults are a table's own.
QByteArray mutated(QByteArray document, std::mt19937 &random)
{
    // The bytes put in by the mutations: markup characters, a control byte, a byte above 127 and
    // name characters.
    static const QByteArray inserted = "<>&\"'=/!?;# \x01\x80-:x";
    // Damage starts after the first "?>", so the declaration is never touched and the mutants fail
    // in their markup, not in the declaration.
    const qsizetype body = document.indexOf("?>") + 2;
    for (int n = 1 + int(random() % 2); n > 0; --n) {
        // A position from the first byte after the declaration to the last byte; it is drawn again
        // for each fault because a removal or insertion changes the size.
        const qsizetype at = body + qsizetype(random() % (document.size() - body));
        // Four kinds of fault with equal chance: flip one bit, remove a byte, insert a byte, or
        // overwrite a byte with one of the inserted characters.
        switch (random() % 4) {
        case 0:
            document[at] = char(document[at] ^ (1 << (random() % 8)));
            break;
        case 1:
            document.remove(at, 1);
            break;
        case 2:
            document.insert(at, inserted[qsizetype(random() % inserted.size())]);
            break;
        default:
            document[at] = inserted[qsizetype(random() % inserted.size())];
            break;
        }
    }
    return document;
}

} // namespace

class TestCatalogueFile : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run, removed with the test object; initTestCase checks
    // that it exists.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Saves and loads again; both totals must agree.
    void roundTrip(const Catalogue &source, Catalogue &loaded)
    {
        // Writes to round.dat in the shared folder, replacing any earlier test's file; the written
        // file is also kept as a fuzz seed.
        CatalogueTotals written;
        writeCatalogueFile(source, path(u"round.dat"_s), written);
        keepAsSeed(readFile(path(u"round.dat"_s)));
        CatalogueTotals read;
        readCatalogueFile(path(u"round.dat"_s), loaded, read);
        // The totals counted while reading must equal those counted while writing, for records and
        // for the sum of sizes.
        QCOMPARE(read.records, written.records);
        QCOMPARE(read.size, written.size);
    }

    // Reads a handwritten document, compressed as the catalogue file holds it.
    void readDocument(const QByteArray &document, Catalogue &catalogue)
    {
        // The same compressed bytes are written to the file and kept as a seed; any error of
        // readCatalogueFile reaches the calling test as an exception.
        QVERIFY(writeFile(path(u"handwritten.dat"_s), zlibCompress(document)));
        keepAsSeed(zlibCompress(document));
        CatalogueTotals totals;
        readCatalogueFile(path(u"handwritten.dat"_s), catalogue, totals);
    }

private Q_SLOTS:
    // A catalogue named like its own backup keeps no backup; the new file replaces the old one
    // by the rename alone, and the name never stands empty.
    void aBakNameKeepsNoBackup()
    {
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.appendRecord(catalogue.addFolder(nullptr, u"F"_s), makeRecord(u"f"_s));
        const QString name = dir.filePath(u"x.bak"_s);
        CatalogueTotals totals;
        // The first save finds no previous file to back up.
        QCOMPARE(saveCatalogueFile(catalogue, name, totals).kind, BackupOutcome::NoPrevious);
        catalogue.appendRecord(catalogue.rootFolders().front().get(), makeRecord(u"g"_s));
        // The second save meets a file under the name the backup would take, the catalogue's own
        // name, and reports SameName.
        QCOMPARE(saveCatalogueFile(catalogue, name, totals).kind, BackupOutcome::SameName);
        // Hidden files are listed too, so a leftover temporary file of the save would make this
        // fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"x.bak"_s});
        Catalogue reread;
        CatalogueTotals read;
        readCatalogueFile(name, reread, read);
        // Both records are there, so the file holds the second save.
        QCOMPARE(read.records, 2);
        moveToBackup(name); // saving no folders under such a name keeps the file too
        QVERIFY(QFile::exists(name));
    }

    // A symbolic link under the name stays a link: its target is saved, backed up beside it.
    // Anything else that is no regular file is refused and left as it is.
    void savingThroughALinkAndOntoOtherThings()
    {
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.appendRecord(catalogue.addFolder(nullptr, u"F"_s), makeRecord(u"f"_s));
        CatalogueTotals totals;
        QVERIFY(QDir(dir.path()).mkdir(u"real"_s));
        // The target is saved first, inside real/, so the link made next points at an existing
        // file.
        saveCatalogueFile(catalogue, dir.filePath(u"real/x.dat"_s), totals);
        QVERIFY(QFile::link(dir.filePath(u"real/x.dat"_s), dir.filePath(u"link.dat"_s)));
        // Saving through the link backs up its target, so the outcome is Made.
        QCOMPARE(saveCatalogueFile(catalogue, dir.filePath(u"link.dat"_s), totals).kind, BackupOutcome::Made);
        QVERIFY(QFileInfo(dir.filePath(u"link.dat"_s)).isSymLink());
        // The backup sits beside the target in real/, not beside the link.
        QVERIFY(QFile::exists(dir.filePath(u"real/x.bak"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"link.bak"_s)));

        // A named pipe under the catalogue's name: something that exists but is no regular file.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.dat"_s)).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(FileError, saveCatalogueFile(catalogue, dir.filePath(u"pipe.dat"_s), totals));
        struct stat status;
        // lstat, not stat, so the entry itself is checked: it must still be the pipe, not a file
        // put in its place.
        QCOMPARE(::lstat(QFile::encodeName(dir.filePath(u"pipe.dat"_s)).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }

    // On a file system without hard links the backup is copied; when the copy cannot be made
    // (the disk is full), the previous backup stays whole and the outcome says so. Never an
    // empty backup, never silence.
    void aBackupThatCannotBeMade()
    {
        QTemporaryDir scratch;
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        // A fixed seed gives the same names on every run, so the probe file and the page count
        // below stay the same.
        std::mt19937 random(7);
        for (int i = 0; i < 600; ++i)
            catalogue.appendRecord(folder, makeRecord(QString::number(random(), 36) + QString::number(random(), 36)));
        CatalogueTotals totals;
        // A probe save on the normal disk measures how large the saved file is, to size the small
        // file system.
        saveCatalogueFile(catalogue, scratch.filePath(u"probe.dat"_s), totals);
        // Rounds up to whole 4 KiB pages, e.g. 5000 bytes give 2 pages.
        const qint64 pages = (QFileInfo(scratch.filePath(u"probe.dat"_s)).size() + 4095) / 4096;

        // Room for the catalogue, its next version and a small backup, not for a copy as well.
        const SmallFileSystem small(scratch.filePath(u"small"_s), 2 * pages + 1);
        if (!small.mounted)
            QSKIP("cannot mount a small file system here (needs root)");
        const QString &mountPoint = small.mountPoint;
        const QString name = mountPoint + u"/x.dat"_s;
        saveCatalogueFile(catalogue, name, totals);
        // A backup with short, known contents, so the test can tell whether the failing save
        // touched it.
        QFile previous(mountPoint + u"/x.bak"_s);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("previous backup");
        previous.close();

        setHardLinksAvailable(false);
        // The guard turns hard links back on at any exit from the test, including the return of a
        // failing QCOMPARE.
        const auto restore = qScopeGuard([] { setHardLinksAvailable(true); });
        // One more record makes the new file differ from the old one, 601 records in all.
        catalogue.appendRecord(folder, makeRecord(u"newest"_s));
        const BackupOutcome outcome = saveCatalogueFile(catalogue, name, totals);
        QCOMPARE(outcome.kind, BackupOutcome::Failed);
        QVERIFY(!outcome.reason.isEmpty());
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("previous backup"));
        // Only the backup and the catalogue remain: no temporary file or half-made copy is left.
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), (QStringList{u"x.bak"_s, u"x.dat"_s}));
        Catalogue reread;
        CatalogueTotals read;
        readCatalogueFile(name, reread, read);
        // The new catalogue was still saved, with all 601 records, even though the backup could
        // not be made.
        QCOMPARE(read.records, 601);
    }

    // What the readers refuse is never saved: a text beyond the limit stops the save with a
    // message naming it, before the file takes the catalogue's name; the previous file stays.
    void textsBeyondTheLimitAreNotSaved_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // The ending every message shares; the number is the limit the readers apply to one text.
        const QString longest = u"is longer than 524288 characters, more than a catalogue file can hold."_s;
        // A long folder name is cut in the message: the parent "A", a backslash, the first 58
        // characters and "...".
        QTest::newRow("folder name") << u"folder"_s
                                     << u"Cannot save the catalogue: the name of folder \"A\\"_s + QString(58, u'x')
                + u"...\" "_s + longest;
        QTest::newRow("record name") << u"name"_s
                                     << u"Cannot save the catalogue: the name of record \"A\\"_s + QString(58, u'x')
                + u"...\" "_s + longest;
        // For the real path and the comment the message names the record by its folder and name,
        // "A\f".
        QTest::newRow("real path") << u"realPath"_s
                                   << u"Cannot save the catalogue: the real path of record \"A\\f\" "_s + longest;
        QTest::newRow("comment") << u"comment"_s
                                 << u"Cannot save the catalogue: the comment of record \"A\\f\" "_s + longest;
    }

    void textsBeyondTheLimitAreNotSaved()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString name = dir.filePath(u"x.dat"_s);
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"A"_s);
        FileDat *record = catalogue.appendRecord(folder, makeRecord(u"f"_s));
        CatalogueTotals totals;
        saveCatalogueFile(catalogue, name, totals);
        // The bytes of the good file, to show the refused save leaves them as they were.
        const QByteArray previous = readFile(name);

        // One character beyond the limit; the field chosen by the data row gets it.
        const QString tooLong(ReadingLimits::LongestText + 1, u'x');
        if (field == u"folder")
            catalogue.addFolder(folder, tooLong);
        else if (field == u"name")
            record->name = tooLong;
        else if (field == u"realPath")
            record->realPath = tooLong;
        else
            record->comment = tooLong;
        // The save stops with a FormatError whose message is compared word for word.
        QCOMPARE(thrownMessage<FormatError>([&] { saveCatalogueFile(catalogue, name, totals); }), message);
        QCOMPARE(readFile(name), previous);
        // No temporary file is left beside the catalogue.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"x.dat"_s});
    }

    // Texts at the limit, each character in its longest written form, are saved and read back
    // whole by both readers.
    void textsAtTheLimitRoundTrip()
    {
        Catalogue source;
        // Each of the four characters is written as a reference or entity, since the writer's
        // document holds only ASCII bytes, so the document text is several times longer than the
        // limit while each text read back is exactly at the limit.
        Folder *folder = source.addFolder(nullptr, QString(ReadingLimits::LongestText, u'\uFFFD'));
        auto record = makeRecord(QString(ReadingLimits::LongestText, u'\u4E2D'));
        record->realPath = QString(ReadingLimits::LongestText, u'"');
        record->comment = QString(ReadingLimits::LongestText, u'\u00E9');
        source.appendRecord(folder, std::move(record));
        CatalogueTotals totals;
        writeCatalogueFile(source, path(u"longest.dat"_s), totals);
        const QByteArray file = readFile(path(u"longest.dat"_s));
        // The same bytes are read by both readers, and both must give the source catalogue back.
        for (const bool generalOnly : {false, true}) {
            const Reading reading = readBytes(file, generalOnly);
            QCOMPARE(reading.error, QString());
            QCOMPARE(reading.catalogue, describe(source));
        }
    }

    // A long token is handed to the well-formedness check in few, growing pieces, however small
    // the parser's reads: expat scans an unfinished token again on every call, so many small
    // pieces would make the check's time grow with the square of the token's length.
    void aLongAttributeIsCheckedInFewPieces()
    {
        // One attribute value of 8 MiB, a single long token for the parser.
        const QByteArray document = declaration + "<Tree Total=\"1\" Folders=\"1\"><Folder Name=\""
            + QByteArray(8 << 20, 'n') + "\" Files=\"0\" Folders=\"0\"/></Tree>";
        // Unbuffered, so every read of the parser reaches the source and is counted in
        // source.reads.
        SequentialBytes source(document, QIODevice::Unbuffered);
        WellFormednessCheck check(ReadingLimits::ofThisMachine());
        // The XML reader reads through checked, which passes the bytes on to the check as well.
        CheckedDevice checked(source, check);
        QXmlStreamReader reader(&checked);
        qint64 elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        QCOMPARE(reader.errorString(), QString());
        // The two start elements, Tree and Folder, are all the document holds.
        QCOMPARE(elements, 2);
        QVERIFY(!check.failed());
        // With pieces of a fixed small size, 8 MiB would take far more than 24 reads, so the bound
        // holds only when the pieces grow.
        QVERIFY2(source.reads <= 24, qPrintable(QString::number(source.reads)));
    }

    // A save tells how many bytes of the file it has written, rising to the file's size.
    void saveTellsTheBytesWritten()
    {
        QTemporaryDir dir;
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        std::mt19937 random(5);
        // Four 8-digit hex parts make a 32-character md5 text; random texts compress poorly, so
        // the file grows large enough.
        const auto randomCode = [&] {
            QString code;
            for (int part = 0; part < 4; ++part)
                code += u"%1"_s.arg(random(), 8, 16, QChar(u'0'));
            return code;
        };
        for (int i = 0; i < 80000; ++i) // more than one output buffer of compressed bytes
            catalogue.appendRecord(folder, makeRecord(u"f%1"_s.arg(i), 1000, randomCode()));
        QList<qint64> told;
        ProgressReport progress;
        // Only the written callback is set; the others stay empty.
        progress.written = [&](qint64 bytes) { told << bytes; };
        CatalogueTotals totals;
        writeCatalogueFile(catalogue, dir.filePath(u"x.dat"_s), totals, progress);
        QVERIFY(told.size() > 1);
        // The counts never go down.
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        // The last count is exactly the size of the finished file.
        QCOMPARE(told.last(), QFileInfo(dir.filePath(u"x.dat"_s)).size());
    }

    // A full disk is named as such, not as an unknown error, and a failed save leaves nothing
    // behind; the same for the CSV export.
    void aFullDiskIsNamed()
    {
        QTemporaryDir scratch;
        // Two pages, 8 KiB: far too small for the catalogue made below.
        const SmallFileSystem small(scratch.filePath(u"small"_s), 2);
        if (!small.mounted)
            QSKIP("cannot mount a small file system here (needs root)");
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        std::mt19937 random(11);
        // 2000 records with random names, whose compressed file is far larger than the file
        // system.
        for (int i = 0; i < 2000; ++i)
            catalogue.appendRecord(folder, makeRecord(QString::number(random(), 36) + QString::number(random(), 36)));

        CatalogueTotals totals;
        const QString saveMessage =
            thrownMessage<FileError>([&] { saveCatalogueFile(catalogue, small.mountPoint + u"/x.dat"_s, totals); });
        // The message carries the system's own text for a full device.
        QVERIFY2(saveMessage.contains(u"No space left on device"_s), qPrintable(saveMessage));
        // The failed save leaves nothing at all on the file system, no partial or temporary file.
        QCOMPARE(QDir(small.mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList());

        // The CSV export must report the full disk the same way.
        const QString exportMessage = thrownMessage<FileError>([&] { exportCsv(catalogue, small.mountPoint + u"/x.csv"_s); });
        QVERIFY2(exportMessage.contains(u"No space left on device"_s), qPrintable(exportMessage));
    }

    // A folder where no file can be made is named with the system's reason, quietly: no warning
    // on the console, no empty name in the message.
    void aFolderThatTakesNoFileIsNamed()
    {
        QTemporaryDir scratch;
        Catalogue catalogue;
        catalogue.appendRecord(catalogue.addFolder(nullptr, u"F"_s), makeRecord(u"f"_s));
        CatalogueTotals totals;
        // From here on, any warning printed during the test makes it fail.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        // A folder inside the scratch folder that is never made.
        const QString missing = scratch.filePath(u"missing"_s);
        // The message names the folder and the system's reason.
        QCOMPARE(thrownMessage<FileError>([&] { saveCatalogueFile(catalogue, missing + u"/x.dat"_s, totals); }),
                 u"Cannot create a file in \""_s + missing + u"\": No such file or directory"_s);
    }

    // A saved catalogue gets the mode of the file it replaces, or for a new one what the umask
    // lets through, never the private mode of the temporary file it was written as.
    void savedCatalogueModes()
    {
        QTemporaryDir dir;
        Catalogue catalogue;
        catalogue.appendRecord(catalogue.addFolder(nullptr, u"F"_s), makeRecord(u"f"_s));
        // The permission bits, setuid, setgid and sticky included, or -1 when the file cannot be
        // stat'ed.
        const auto modeOf = [](const QString &path) {
            struct stat status;
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
        };
        // Under umask 022 a new file gets 0644.
        const mode_t previousMask = ::umask(022);
        CatalogueTotals totals;
        saveCatalogueFile(catalogue, dir.filePath(u"new.dat"_s), totals);
        const int firstMode = modeOf(dir.filePath(u"new.dat"_s));
        ::umask(027);
        saveCatalogueFile(catalogue, dir.filePath(u"other.dat"_s), totals);
        // new.dat is set to 0604 before being saved over under umask 027; a new file would get
        // 0640, so 0604 afterwards shows the mode was taken from the file it replaced.
        QVERIFY(QFile::setPermissions(dir.filePath(u"new.dat"_s),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        saveCatalogueFile(catalogue, dir.filePath(u"new.dat"_s), totals);
        ::umask(previousMask);
        QCOMPARE(firstMode, 0644);
        QCOMPARE(modeOf(dir.filePath(u"other.dat"_s)), 0640);
        QCOMPARE(modeOf(dir.filePath(u"new.dat"_s)), 0604); // kept from the file it replaced
    }

    // If the folder cannot be made, this check fails and QTest runs none of the tests.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void treeAndOrderRoundTrip()
    {
        Catalogue source;
        Folder *disk = source.addFolder(nullptr, u"Disk"_s);
        // Records are appended out of name order, so the round trip shows that order is kept, not
        // sorted.
        source.appendRecord(disk, makeRecord(u"z-first.txt"_s, 10));
        // An empty md5 makes this record pending, checked after loading.
        source.appendRecord(disk, makeRecord(u"a-second.txt"_s, 20, {}));
        Folder *photos = source.addFolder(disk, u"Photos"_s);
        source.appendRecord(photos, makeRecord(u"p.jpg"_s, 30));
        Folder *empty = source.addFolder(disk, u"Empty"_s);
        // A subfolder under an empty folder, so a folder without records still carries its
        // children.
        source.addFolder(empty, u"Deeper"_s);
        source.addFolder(nullptr, u"Second root"_s);
        // Differs from the first root only in case, so names must not be folded.
        source.addFolder(nullptr, u"disk"_s);

        Catalogue loaded;
        roundTrip(source, loaded);
        QCOMPARE(describe(loaded), describe(source));
        QCOMPARE(loaded.rootFolders().front()->records()[1]->state, quint8(StatePending));
        // Records of one folder read with the same real path share its text.
        const auto &records = loaded.rootFolders().front()->records();
        QVERIFY(records[0]->realPath.isSharedWith(records[1]->realPath));
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Rows whose text must come back unchanged.
        const auto same = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << text;
        };
        same("empty", QString());
        same("ascii", u"plain name.txt"_s);
        same("chinese", u"效验值 照片 文件"_s);
        same("latin-1", u"Café Ñandú ÿ ©"_s);
        same("emoji beyond the BMP", u"smile 😀 and 𠀀"_s);
        same("markup characters", u"a & b < c > d \"quoted\" 'single'"_s);
        same("references as text", u"&amp; &#65; &lt;"_s);
        same("tab, newline, carriage return", u"line 1\tcol\nline 2\r\nline 3"_s);
        same("C1 control and DEL", u"x\u0085y\u007Fz"_s);
        same("leading and trailing blanks", u"  spaced  "_s);
        // XML cannot carry these at all: they come back as the replacement character.
        QTest::newRow("other C0 controls") << u"a\u0001b\u001Fc"_s << u"a\uFFFDb\uFFFDc"_s;
        // The literal is split in two so the escape \xD800 ends there; written as one, the hex
        // escape would take the following b as one more digit.
        QTest::newRow("lone surrogates") << u"a\xD800"
                                            "b\xDC00"_s
                                         << u"a\uFFFDb\uFFFD"_s;
        QTest::newRow("non-characters") << u"a\uFFFEb\uFFFF"_s << u"a\uFFFDb\uFFFD"_s;
    }

    void textsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Catalogue source;
        Folder *folder = source.addFolder(nullptr, text);
        // The same text goes into the folder name, record name, real path and comment.
        auto record = makeRecord(text);
        record->realPath = text;
        record->comment = text;
        source.appendRecord(folder, std::move(record));

        Catalogue loaded;
        roundTrip(source, loaded);
        QCOMPARE(loaded.rootFolders().size(), size_t(1));
        const Folder *read = loaded.rootFolders().front().get();
        QCOMPARE(read->name(), expected);
        QCOMPARE(read->records().size(), size_t(1));
        const FileDat &readRecord = *read->records().front();
        QCOMPARE(readRecord.name, expected);
        QCOMPARE(readRecord.realPath, expected);
        QCOMPARE(readRecord.comment, expected);
    }

    void documentIsIsoLatin1AcceptedByXmllint()
    {
        Catalogue source;
        // Characters beyond ASCII, markup characters, controls, a lone surrogate and a
        // non-character, so every kind of replacement and reference shows up in the document.
        Folder *folder = source.addFolder(nullptr, u"照片 😀 Café \"&<>\""_s);
        auto record = makeRecord(u"a\tb\nc\rd\u0001e"_s);
        record->comment = u"lone \xD800 surrogate \uFFFF and ÿ"_s;
        source.appendRecord(folder, std::move(record));
        source.addFolder(folder, u"child ©"_s);
        const QByteArray document = catalogueDocument(source);
        // Every byte of the document is below 0x80, so anything else must have been written as a
        // reference.
        QVERIFY(
            std::all_of(document.begin(), document.end(), [](char c) { return uchar(c) < 0x80; }));

        const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
        if (xmllint.isEmpty())
            QSKIP("xmllint is not installed");
        QVERIFY(writeFile(path(u"document.xml"_s), document));
        QProcess process;
        process.start(xmllint, {u"--noout"_s, path(u"document.xml"_s)});
        QVERIFY(process.waitForFinished());
        // xmllint writes nothing to standard error, not even a warning.
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
    }

    void sizesRoundTrip_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("file not found") << qint64(-1);
        // One beyond 4 GiB, larger than 32 bits hold.
        QTest::newRow("beyond 4 GiB") << (qint64(4) << 30) + 1;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min();
    }

    void sizesRoundTrip()
    {
        QFETCH(qint64, size);
        Catalogue source;
        Folder *folder = source.addFolder(nullptr, u"F"_s);
        source.appendRecord(folder, makeRecord(u"f"_s, size));
        Catalogue loaded;
        roundTrip(source, loaded);
        QCOMPARE(loaded.rootFolders().front()->records().front()->size, size);
    }

    // Dates keep the minute; the two-digit year falls within 50 years before and 49 after now.
    void datesRoundTrip_data()
    {
        QTest::addColumn<double>("written");
        QTest::addColumn<QDateTime>("expected");
        // The window of two-digit years moves with the current year, so the rows are built from
        // it.
        const int year = QDate::currentDate().year();
        const auto day = [](int y, int m, int d, QTime time = QTime(0, 0)) {
            return QDateTime(QDate(y, m, d), time);
        };
        // Written with four-digit years and seconds: every date comes back as it was.
        QTest::newRow("seconds are kept")
            << toDayCount(day(2005, 3, 15, QTime(14, 7, 31))) << day(2005, 3, 15, QTime(14, 7, 31));
        // The last day the two-digit window would reach, written with four digits and so read as
        // that year.
        QTest::newRow("last year of the two-digit window")
            << toDayCount(day(year + 49, 12, 31)) << day(year + 49, 12, 31);
        // 51 years back lies outside the two-digit window, yet comes back unchanged because the
        // year is written with four digits.
        QTest::newRow("a century ago stays a century ago")
            << toDayCount(day(year - 51, 6, 1)) << day(year - 51, 6, 1);
        QTest::newRow("1975") << toDayCount(day(1975, 6, 1, QTime(8, 0, 59))) << day(1975, 6, 1, QTime(8, 0, 59));
        QTest::newRow("the epoch") << toDayCount(day(1970, 1, 1)) << day(1970, 1, 1);
        // Day count -1 is one day before day 0 and comes back as that day, not as now or as an
        // error.
        QTest::newRow("a missing file's -1 stays 29 December 1899") << -1.0 << day(1899, 12, 29);
    }

    void datesRoundTrip()
    {
        QFETCH(double, written);
        QFETCH(QDateTime, expected);
        Catalogue source;
        Folder *folder = source.addFolder(nullptr, u"F"_s);
        auto record = makeRecord(u"f"_s);
        record->fileDate = written;
        source.appendRecord(folder, std::move(record));
        Catalogue loaded;
        roundTrip(source, loaded);
        // The date read back is turned into a date time and must equal the expected one to the
        // second.
        QCOMPARE(fromDayCount(loaded.rootFolders().front()->records().front()->fileDate), expected);
    }

    // The writer formats dates itself for speed; its text must be dateToText's for every value.
    void writtenDatesMatchDateToText()
    {
        // Edge values for the writer's own formatting: zero, negative fractions, the ends of the
        // range dateToText handles and values just beyond them, a huge value, NaN and both
        // infinities.
        std::vector<double> values = {0.0,
                                      -0.5,
                                      -1.25,
                                      -693593.0,
                                      -693593.9999999999,
                                      -693594.0,
                                      2958465.9999999999,
                                      2958466.0,
                                      1e300,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
        std::mt19937_64 random(42);
        // Any day from a little before to a little after the edge values.
        std::uniform_real_distribution<double> anyDay(-693600.0, 2958470.0);
        std::uniform_int_distribution<int> anyMillisecond(0, 86'399'999);
        for (int i = 0; i < 10000; ++i) {
            values.push_back(anyDay(random));
            // Half a millisecond off a whole one, where rounding decides the minute or the day.
            const double whole = std::trunc(anyDay(random));
            // Half a millisecond past a whole one, where rounding to the millisecond decides.
            values.push_back(whole + (anyMillisecond(random) + 0.5) / 86'400'000.0);
            // 0.4 ms before midnight, e.g. whole + 86399999.6 / 86400000, where rounding can carry
            // into the next day.
            values.push_back(whole + (86'400'000 - 0.4) / 86'400'000.0);
        }
        Catalogue catalogue;
        Folder *folder = catalogue.addFolder(nullptr, u"F"_s);
        for (const double value : values) {
            auto record = makeRecord(u"f"_s);
            record->fileDate = value;
            catalogue.appendRecord(folder, std::move(record));
        }

        // The document is parsed straight from memory; no file is written.
        QXmlStreamReader reader(catalogueDocument(catalogue));
        size_t index = 0;
        while (!reader.atEnd()) {
            // Only File start elements count; all records are in one folder, so their order is the
            // order of values.
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"File")
                continue;
            // The d attribute written for each record must be dateToText's text for the same
            // value.
            QCOMPARE(reader.attributes().value(u"d"_s).toString(), dateToText(values[index]));
            ++index;
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // Every value was found, none more and none less.
        QCOMPARE(index, values.size());
    }

    // The reader reads the writer's dates its own fast way; the value must be textToDate's.
    void readDatesMatchTextToDate()
    {
        // Malformed and edge date texts: short fields, impossible days, hours and minutes, month
        // and day 0 or out of range, extra blanks, four-digit years, a missing time, another
        // separator, a full-width digit, garbage and an empty text.
        QStringList texts = {u"1/2/3 4:5"_s,
                             u"02/30/05 10:00"_s,
                             u"02/29/00 00:00"_s,
                             u"02/29/01 23:59"_s,
                             u"12/31/99 24:00"_s,
                             u"03/15/05 14:60"_s,
                             u"00/10/05 10:00"_s,
                             u"13/01/05 10:00"_s,
                             u"03/00/05 10:00"_s,
                             u"03/32/05 10:00"_s,
                             u" 03/15/05 14:07"_s,
                             u"03/15/05  14:07"_s,
                             u"03/15/2005 14:07:09"_s,
                             u"03/15/05"_s,
                             u"12/30/99 00:00"_s,
                             u"03-15-05 14:07"_s,
                             u"０3/15/05 14:07"_s,
                             u"garbage"_s,
                             QString()};
        const int year = QDate::currentDate().year();
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> inWindow(
            toDayCount(QDateTime(QDate(year - 50, 1, 1), QTime(0, 0))),
            toDayCount(QDateTime(QDate(year + 49, 12, 31), QTime(23, 59))));
        // 20,000 more texts written by dateToText for dates inside the two-digit window.
        for (int i = 0; i < 20000; ++i)
            texts << dateToText(inWindow(random));

        // The document has no Total attribute; reading still takes every File of the folder.
        QByteArray document =
            declaration + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"1\"><Files>";
        for (const QString &text : texts)
            document += "<File d=\"" + text.toUtf8() + "\"/>";
        // The declaration is changed to UTF-8 because toUtf8 writes the full-width digit as UTF-8
        // bytes.
        document.replace(declaration, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        document += "</Files></Folder></Tree>";
        Catalogue catalogue;
        readDocument(document, catalogue);
        const auto &records = catalogue.rootFolders().front()->records();
        QCOMPARE(records.size(), size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // textToDate is the reference; the fast way must give the same double.
            const double expected = textToDate(texts[i]);
            // Exact equality of the doubles, shown with 17 significant digits on failure.
            QVERIFY2(records[size_t(i)]->fileDate == expected,
                     qPrintable(u"%1: %2 instead of %3"_s.arg(texts[i])
                                    .arg(records[size_t(i)]->fileDate, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }

    void oneFolderFileBytes()
    {
        Catalogue source;
        source.addFolder(nullptr, u"A"_s);
        CatalogueTotals totals;
        writeCatalogueFile(source, path(u"one.dat"_s), totals);
        const QByteArray file = readFile(path(u"one.dat"_s));
        // The file starts with these two bytes of a zlib stream header.
        QCOMPARE(file.left(2), QByteArray("\x78\xDA"));
        // The complete document the writer makes for one empty folder, ending with a newline.
        const QByteArray expected = declaration
            + "<Tree Total=\"1\" Folders=\"1\">"
              "<Folder Name=\"A\" Files=\"0\" Folders=\"0\"/></Tree>\n";
        // The file inflates to exactly that document, and catalogueDocument gives the same text
        // without a file.
        QCOMPARE(zlibInflate(file), expected);
        QCOMPARE(catalogueDocument(source), expected);
        QCOMPARE(totals.records, qint64(0));
        QCOMPARE(totals.size, qint64(0));

        Catalogue loaded;
        readCatalogueFile(path(u"one.dat"_s), loaded, totals);
        // The folder comes back with no records.
        QCOMPARE(describe(loaded), QStringList{u"A [0]"_s});
    }

    void filesElementComesBeforeSubfolders()
    {
        Catalogue source;
        Folder *parent = source.addFolder(nullptr, u"P"_s);
        source.addFolder(parent, u"C"_s);
        // Size -1 and an empty md5, a name with an ampersand and a comment with quotes, so the
        // expected text shows their escaping.
        auto record = makeRecord(u"f & g"_s, -1, {});
        record->comment = u"say \"hi\""_s;
        source.appendRecord(parent, std::move(record));
        // The Files element of P comes before its child folder C, and the date is written with a
        // four-digit year and seconds.
        QCOMPARE(
            catalogueDocument(source),
            declaration
                + "<Tree Total=\"2\" Folders=\"1\"><Folder Name=\"P\" Files=\"1\" Folders=\"1\">"
                  "<Files><File n=\"f &amp; g\" s=\"-1\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
                  "m=\"\" c=\"say &quot;hi&quot;\"/></Files>"
                  "<Folder Name=\"C\" Files=\"0\" Folders=\"0\"/></Folder></Tree>\n");
    }

    // The exact time rides as an extra attribute after the format's own: written only where
    // known, read by name by the general walk and by the fast reader alike, so a catalogue
    // without it keeps its bytes, and the tree and records read are those without it.
    void exactTimesRideBesideTheFormat()
    {
        Catalogue source;
        Folder *parent = source.addFolder(nullptr, u"P"_s);
        source.addFolder(parent, u"C"_s);
        source.appendRecord(parent, makeRecord(u"known"_s));
        source.appendRecord(parent, makeRecord(u"unknown"_s));
        source.appendRecord(parent, makeRecord(u"before 1970"_s));
        const auto &records = parent->records();
        records[0]->exactTime = 1'110'892'051'123'456'789; // 15 March 2005, to the nanosecond
        // A negative exact time, before the epoch, written with its sign.
        records[2]->exactTime = -86'400'000'000'001;
        const QByteArray document = catalogueDocument(source);
        const QByteArray fileElements =
            "<File n=\"known\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
            "m=\"0123456789abcdef0123456789abcdef\" c=\"\" t=\"1110892051123456789\"/>"
            "<File n=\"unknown\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
            "m=\"0123456789abcdef0123456789abcdef\" c=\"\"/>"
            "<File n=\"before 1970\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
            "m=\"0123456789abcdef0123456789abcdef\" c=\"\" t=\"-86400000000001\"/>";
        QCOMPARE(document, declaration
                               + "<Tree Total=\"2\" Folders=\"1\"><Folder Name=\"P\" Files=\"3\" Folders=\"1\">"
                                 "<Files>" + fileElements + "</Files>"
                                 "<Folder Name=\"C\" Files=\"0\" Folders=\"0\"/></Folder></Tree>\n");

        // Both readers give the same tree and records, the exact times included.
        const Reading fast = readBytes(zlibCompress(document), false);
        // The fast reader takes the document with its t attributes.
        QVERIFY(ownShapeTakes(zlibCompress(document)));
        // The general parser gives exactly the same reading, progress and totals included.
        QCOMPARE(fast, readBytes(zlibCompress(document), true));
        QCOMPARE(fast.catalogue, describe(source));
        // The exact time of the first record is among the lines read.
        QVERIFY(fast.catalogue.join(u'\n').contains(u"|t1110892051123456789"_s));

        // Without the attribute, the walk reads the same tree and records, the times unknown; a
        // catalogue without them saves byte for byte as before.
        QByteArray withoutTimes = document;
        // Both t attributes are removed, leaving the document as it was before exact times.
        withoutTimes.replace(" t=\"1110892051123456789\"", "").replace(" t=\"-86400000000001\"", "");
        QVERIFY(withoutTimes != document);
        // Both times are reset, so the source now describes as a catalogue without them.
        records[0]->exactTime = NoExactTime;
        records[2]->exactTime = NoExactTime;
        QCOMPARE(readBytes(zlibCompress(withoutTimes), true).catalogue, describe(source));
        // A catalogue without exact times is written as the document without the attribute.
        QCOMPARE(catalogueDocument(source), withoutTimes);
        Catalogue reloaded;
        readDocument(withoutTimes, reloaded);
        // A document without them is read and written back byte for byte.
        QCOMPARE(catalogueDocument(reloaded), withoutTimes);
    }

    // The bytes of a name that is not UTF-8 ride as one more attribute after the format's own,
    // the reading stays the name: the general walk and the fast reader read the same, a value
    // that could lead out of the folder is passed over, and without it the bytes are as before.
    void namesOnDiskRideBesideTheFormat()
    {
        Catalogue source;
        Folder *folder = source.addFolder(nullptr, u"P"_s);
        source.appendRecord(folder, makeRecord(u"测试.txt"_s));
        source.appendRecord(folder, makeRecord(u"plain"_s));
        // The bytes of the name on disk, written in hex as the b attribute after t.
        folder->records()[0]->nameOnDisk = fromFileSystemName("\xB2\xE2\xCA\xD4.txt");
        folder->records()[0]->exactTime = 5;
        const QByteArray document = catalogueDocument(source);
        const QByteArray fileElements =
            "<File n=\"&#27979;&#35797;.txt\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
            "m=\"0123456789abcdef0123456789abcdef\" c=\"\" t=\"5\" b=\"b2e2cad42e747874\"/>"
            "<File n=\"plain\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
            "m=\"0123456789abcdef0123456789abcdef\" c=\"\"/>";
        QCOMPARE(document, declaration
                               + "<Tree Total=\"1\" Folders=\"1\"><Folder Name=\"P\" Files=\"2\" Folders=\"0\">"
                                 "<Files>" + fileElements + "</Files></Folder></Tree>\n");
        QVERIFY(ownShapeTakes(zlibCompress(document)));
        const Reading fast = readBytes(zlibCompress(document), false);
        QCOMPARE(fast, readBytes(zlibCompress(document), true));
        QCOMPARE(fast.catalogue, describe(source));
        // The hex of the name on disk is among the lines read.
        QVERIFY(fast.catalogue.join(u'\n').contains(u"|bb2e2cad42e747874"_s));

        // Before the exact time too, for the general walk; a value that names no file is passed over.
        const std::pair<QByteArray, QString> variants[] = {
            {" b=\"b2e2cad42e747874\" t=\"5\"", u"|t5|bb2e2cad42e747874"_s},
            {" t=\"5\" b=\"2e2e2f6574632f706173737764\"", u"|t5"_s},
            {" t=\"5\" b=\"not hex\"", u"|t5"_s},
        };
        // Each variant replaces the t and b pair and must be read without error, by the general
        // parser and by the fast reader alike.
        for (const auto &[attributes, described] : variants) {
            QByteArray variant = document;
            variant.replace(" t=\"5\" b=\"b2e2cad42e747874\"", attributes);
            const Reading reading = readBytes(zlibCompress(variant), true);
            QCOMPARE(reading.error, QString());
            // The second line of describe is the record whose attributes changed; the expected
            // suffix follows the state.
            QCOMPARE(reading.catalogue.value(1), u"- 测试.txt|1000|03/15/2005 14:07:00|/media/disk/|0123456789abcdef0123456789abcdef||0"_s + described);
            QCOMPARE(readBytes(zlibCompress(variant), false), reading);
        }

        // Without the attribute the same tree is read, and saved byte for byte as before.
        QByteArray without = document;
        // Removing b leaves the document the writer makes for a record without a name on disk.
        without.replace(" b=\"b2e2cad42e747874\"", "");
        folder->records()[0]->nameOnDisk.clear();
        QCOMPARE(readBytes(zlibCompress(without), true).catalogue, describe(source));
        QCOMPARE(catalogueDocument(source), without);
    }

    // The disks are the document element's first child, with no "Folders" count, so the reading
    // walk goes across them to the first folder; each record names its disk by an attribute of
    // its own. Both readers read them; without disks the bytes are those of before.
    void disksRideBesideTheFormat()
    {
        Catalogue source;
        Disk photos;
        photos.identity = {u"1b2c-3d4e"_s, u"/dev/sdb1"_s, u"vfat"_s};
        photos.label = u"PHOTOS"_s;
        photos.name = u"照片 2019"_s;
        photos.note = u"drawer 2 & box \"A\""_s;
        photos.capacity = 64'000'000'000;
        photos.mountPoint = u"/media/me/PHOTOS"_s;
        photos.lastAdded = QDateTime(QDate(2026, 12, 1), QTime(10, 30), Qt::UTC);
        // Verification time and counts: ok 10, corrupted 1, modified 2, missing 3, as the shelf
        // text below shows.
        photos.lastVerification = {QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC), 10, 1, 2, 3};
        // addDisk returns the disk numbers from 1 upward in the order disks are added.
        QCOMPARE(source.addDisk(photos), Disk::Number(1));
        Disk share;
        share.identity = {QString(), u"server:/export"_s, u"nfs4"_s};
        share.mountRoot = u"/export/sub"_s;
        QCOMPARE(source.addDisk(share), Disk::Number(2));
        Folder *folder = source.addFolder(nullptr, u"P"_s);
        source.addFolder(folder, u"Q"_s);
        // appendRecord returns the record it stored, so its disk can be set after appending.
        source.appendRecord(folder, makeRecord(u"a"_s))->disk = 1;
        source.appendRecord(folder, makeRecord(u"b"_s));
        source.appendRecord(source.addFolder(nullptr, u"R"_s), makeRecord(u"c"_s))->disk = 2;

        const QByteArray document = catalogueDocument(source);
        const QByteArray shelf =
            "<Disks><Disk number=\"1\" uuid=\"1b2c-3d4e\" source=\"/dev/sdb1\" type=\"vfat\" label=\"PHOTOS\" "
            "name=\"&#29031;&#29255; 2019\" note=\"drawer 2 &amp; box &quot;A&quot;\" capacity=\"64000000000\" "
            "mount=\"/media/me/PHOTOS\" root=\"/\" added=\"2026-12-01T10:30:00Z\" verified=\"2026-12-02T08:00:00Z\" "
            "ok=\"10\" corrupted=\"1\" modified=\"2\" missing=\"3\"/>"
            "<Disk number=\"2\" uuid=\"\" source=\"server:/export\" type=\"nfs4\" label=\"\" name=\"\" note=\"\" "
            "capacity=\"-1\" mount=\"\" root=\"/export/sub\" added=\"\" verified=\"\" ok=\"0\" corrupted=\"0\" "
            "modified=\"0\" missing=\"0\"/></Disks>";
        // The shelf comes right after Tree's opening tag and before the first folder.
        QVERIFY2(document.startsWith(declaration + "<Tree Total=\"3\" Folders=\"2\">" + shelf + "<Folder Name=\"P\""),
                 document.constData());
        // Record a carries v after c; record b, with no disk, has none.
        QVERIFY(document.contains("c=\"\" v=\"1\"/><File n=\"b\""));
        QVERIFY(ownShapeTakes(zlibCompress(document)));
        const Reading fast = readBytes(zlibCompress(document), false);
        QCOMPARE(fast, readBytes(zlibCompress(document), true));
        QCOMPARE(fast.catalogue, describe(source));

        // The walk followed literally gives the same tree and records as without the shelf.
        QByteArray withoutShelf = document;
        withoutShelf.replace(shelf, "");
        // The disk lines are dropped and the v suffixes stripped, leaving the folder and record
        // lines to compare with the reading without the shelf.
        QStringList records = readBytes(zlibCompress(document), true).catalogue.filter(QRegularExpression(u"^(?!disk )"_s));
        records.replaceInStrings(QRegularExpression(u"\\|v\\d+$"_s), QString());
        QCOMPARE(records, readBytes(zlibCompress(withoutShelf), true).catalogue);

        // A record naming a disk the shelf does not hold, or no number, has none; a disk without
        // a valid number is passed over; attributes may come in any order for the general walk.
        const std::pair<QByteArray, QByteArray> variants[] = {
            {"v=\"1\"/>", "v=\"7\"/>"},
            {"v=\"1\"/>", "v=\"65537\"/>"},
            {"v=\"1\"/>", "v=\"x\"/>"},
            {"<Disk number=\"1\"", "<Disk number=\"0\""},
            {"<Disk number=\"1\"", "<Disk number=\"2\""}, // taken twice: the first counts
        };
        // The variants: a number the shelf lacks, one beyond the range of numbers, one that is no
        // number, a disk numbered 0, and a disk taking the number of the next; in each, no record
        // may end up with disk 1.
        for (const auto &[from, to] : variants) {
            QByteArray variant = document;
            variant.replace(from, to);
            const Reading reading = readBytes(zlibCompress(variant), true);
            QCOMPARE(reading.error, QString());
            QVERIFY2(!reading.catalogue.join(u'\n').contains(u"|v1"_s), to.constData());
            // The fast reader must read each variant exactly as the general parser does.
            QCOMPARE(readBytes(zlibCompress(variant), false), reading);
        }

        // Without disks the document is byte for byte that of before.
        source.forgetDisk(1);
        // Forgetting both disks also leaves the records without a disk, as the expected document,
        // with no v attributes, shows.
        source.forgetDisk(2);
        QVERIFY(source.shelf().isEmpty());
        QCOMPARE(catalogueDocument(source),
                 declaration + "<Tree Total=\"3\" Folders=\"2\"><Folder Name=\"P\" Files=\"2\" Folders=\"1\"><Files>"
                     "<File n=\"a\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" m=\"0123456789abcdef0123456789abcdef\" c=\"\"/>"
                     "<File n=\"b\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" m=\"0123456789abcdef0123456789abcdef\" c=\"\"/>"
                     "</Files><Folder Name=\"Q\" Files=\"0\" Folders=\"0\"/></Folder><Folder Name=\"R\" Files=\"1\" Folders=\"0\"><Files>"
                     "<File n=\"c\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" m=\"0123456789abcdef0123456789abcdef\" c=\"\"/>"
                     "</Files></Folder></Tree>\n");
    }

    // What verification knows of a record rides as attributes after the format's own, written only
    // where known: both readers read it, values that are none are passed over, the walk reads the
    // same tree and records, and without it the bytes are those of before.
    void verificationRidesBesideTheFormat()
    {
        Catalogue source;
        Folder *folder = source.addFolder(nullptr, u"P"_s);
        FileDat *good = source.appendRecord(folder, makeRecord(u"good"_s));
        FileDat *gone = source.appendRecord(folder, makeRecord(u"gone"_s));
        source.appendRecord(folder, makeRecord(u"never"_s));
        good->confirmedAt = 1'765'000'000;
        gone->confirmedAt = 1'700'000'000;
        gone->finding = FindingMissing;
        gone->findingSince = 1'765'500'000;
        const QByteArray document = catalogueDocument(source);
        // A template whose %1 is replaced by QByteArray::replace, once per record name.
        const QByteArray plain = "<File n=\"%1\" s=\"1000\" d=\"03/15/2005 14:07:00\" r=\"/media/disk/\" "
                                 "m=\"0123456789abcdef0123456789abcdef\" c=\"\"";
        QCOMPARE(document, declaration
                               + "<Tree Total=\"1\" Folders=\"1\"><Folder Name=\"P\" Files=\"3\" Folders=\"0\"><Files>"
                               + QByteArray(plain).replace("%1", "good") + " g=\"1765000000\"/>"
                               + QByteArray(plain).replace("%1", "gone") + " g=\"1700000000\" o=\"1\" e=\"1765500000\"/>"
                               + QByteArray(plain).replace("%1", "never") + "/></Files></Folder></Tree>\n");
        QVERIFY(ownShapeTakes(zlibCompress(document)));
        const Reading fast = readBytes(zlibCompress(document), false);
        QCOMPARE(fast, readBytes(zlibCompress(document), true));
        QCOMPARE(fast.catalogue, describe(source));
        // The third line of describe is the record gone, with its confirmation, finding and its
        // start.
        QCOMPARE(fast.catalogue.value(2), u"- gone|1000|03/15/2005 14:07:00|/media/disk/|0123456789abcdef0123456789abcdef||0|g1700000000|o1e1765500000"_s);

        // The walk followed literally gives the same tree and records as without the attributes.
        QByteArray without = document;
        without.replace(" g=\"1765000000\"", "").replace(" g=\"1700000000\" o=\"1\" e=\"1765500000\"", "");
        QStringList records = readBytes(zlibCompress(document), true).catalogue;
        // Strips the g suffix and, where present, the o and e suffix, the same lines the document
        // without attributes gives.
        records.replaceInStrings(QRegularExpression(u"\\|g\\d+(\\|o\\de\\d+)?$"_s), QString());
        QCOMPARE(records, readBytes(zlibCompress(without), true).catalogue);

        // Values that are none leave the record as if they were not there; the general walk takes
        // them in any order.
        const std::pair<QByteArray, QString> variants[] = {
            {" g=\"x\" o=\"1\" e=\"1765500000\"", u"|o1e1765500000"_s},
            {" g=\"0\" o=\"1\" e=\"1765500000\"", u"|o1e1765500000"_s},
            {" g=\"4294967296\" o=\"1\" e=\"1765500000\"", u"|o1e1765500000"_s},
            {" g=\"-5\" o=\"2\" e=\"-5\"", u"|o2e0"_s},
            {" g=\"1700000000\" o=\"3\" e=\"1765500000\"", u"|g1700000000"_s},
            {" g=\"1700000000\" o=\"0\" e=\"1765500000\"", u"|g1700000000"_s},
            {" g=\"1700000000\" o=\"1\"", u"|g1700000000|o1e0"_s},
            {" e=\"1765500000\" o=\"2\" g=\"1700000000\"", u"|g1700000000|o2e1765500000"_s},
        };
        // Each variant replaces the attributes of gone: a g that is no number, 0, one past the
        // largest 32-bit value or negative is dropped; an o of 0 or 3 drops o and e; a negative or
        // missing e reads as 0; and the order of the attributes does not matter.
        for (const auto &[attributes, described] : variants) {
            QByteArray variant = document;
            variant.replace(" g=\"1700000000\" o=\"1\" e=\"1765500000\"", attributes);
            const Reading reading = readBytes(zlibCompress(variant), true);
            QCOMPARE(reading.error, QString());
            QCOMPARE(reading.catalogue.value(2), u"- gone|1000|03/15/2005 14:07:00|/media/disk/|0123456789abcdef0123456789abcdef||0"_s + described);
            // The fast reader gives the same reading for each variant.
            QCOMPARE(readBytes(zlibCompress(variant), false), reading);
        }

        // Without it the document is byte for byte that of before.
        good->confirmedAt = 0;
        // With everything reset to none, the writer makes the document without the attributes.
        gone->confirmedAt = 0;
        gone->finding = FindingNone;
        gone->findingSince = 0;
        QCOMPARE(catalogueDocument(source), without);
    }

    // A value that is no number leaves the time unknown, in both readers; it is no error.
    void exactTimesThatAreNoNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("described");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("text") << QByteArray("soon") << QString();
        // One past the largest 64-bit value.
        QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << QString();
        // Blanks around the number are passed over.
        QTest::newRow("blanks around") << QByteArray(" 42 ") << u"|t42"_s;
        // A character reference in the value is resolved before the number is read.
        QTest::newRow("a reference") << QByteArray("&#52;2") << u"|t42"_s;
    }
    void exactTimesThatAreNoNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, described);
        const QByteArray document = declaration
            + "<Tree Total=\"1\" Folders=\"1\"><Folder Name=\"A\" Files=\"1\" Folders=\"0\"><Files>"
              "<File n=\"x\" s=\"5\" d=\"03/15/2005 14:07:00\" r=\"/r/\" m=\"\" c=\"\" t=\""
            + value + "\"/></Files></Folder></Tree>\n";
        const Reading reading = readBytes(zlibCompress(document), false);
        QCOMPARE(reading, readBytes(zlibCompress(document), true));
        QCOMPARE(reading.error, QString());
        // With an empty md5 the record reads with state 3; the exact time, when readable, follows.
        QCOMPARE(reading.catalogue, (QStringList{u"A [2]"_s, u"- x|5|03/15/2005 14:07:00|/r/|||3"_s + described}));
    }

    void totalsCountRecordsAndSizes()
    {
        Catalogue source;
        Folder *a = source.addFolder(nullptr, u"A"_s);
        source.appendRecord(a, makeRecord(u"1"_s, qint64(5) << 30));
        source.appendRecord(a, makeRecord(u"2"_s, -1));
        Folder *b = source.addFolder(a, u"B"_s);
        source.appendRecord(b, makeRecord(u"3"_s, 7));
        CatalogueTotals totals;
        writeCatalogueFile(source, path(u"totals.dat"_s), totals);
        QCOMPARE(totals.records, qint64(3));
        // The -1 of the missing file counts as -1 in the sum: 5 GiB + (-1) + 7 = 5 GiB + 6.
        QCOMPARE(totals.size, (qint64(5) << 30) + 6);
        Catalogue loaded;
        CatalogueTotals read;
        readCatalogueFile(path(u"totals.dat"_s), loaded, read);
        QCOMPARE(read.records, qint64(3));
        QCOMPARE(read.size, (qint64(5) << 30) + 6);
    }

    // 5 roots of 4 subfolders each: the writer steps every tenth folder, the reader every fifth
    // of its 26 passes.
    void progressOfBothWalks()
    {
        Catalogue source;
        for (int root = 0; root < 5; ++root) {
            // 5 roots and 20 children, 25 folders in all.
            Folder *folder = source.addFolder(nullptr, u"R%1"_s.arg(root));
            for (int child = 0; child < 4; ++child)
                source.addFolder(folder, u"C%1"_s.arg(child));
        }
        ProgressLog writing;
        CatalogueTotals totals;
        writeCatalogueFile(source, path(u"progress.dat"_s), totals, writing.report());
        // The writer announces 25 and steps at 0, 10 and 20.
        QCOMPARE(writing.calls,
                 (QStringList{u"total 25"_s, u"step 0"_s, u"step 10"_s, u"step 20"_s}));

        ProgressLog reading;
        Catalogue loaded;
        readCatalogueFile(path(u"progress.dat"_s), loaded, totals, reading.report());
        // The reader announces 25 and steps from 0 to 25 by 5.
        QCOMPARE(reading.calls,
                 (QStringList{u"total 25"_s, u"step 0"_s, u"step 5"_s, u"step 10"_s, u"step 15"_s,
                              u"step 20"_s, u"step 25"_s}));
        QCOMPARE(describe(loaded), describe(source));
    }

    // The writer's progress lets the window's events run; folders added there, at every level,
    // leave what is written as it began: the counts written stay true and no folder is reached
    // through a stale reference (the sanitizer build checks that).
    void foldersAddedDuringTheWriteAreLeftOut()
    {
        Catalogue source;
        for (int root = 0; root < 3; ++root) {
            Folder *folder = source.addFolder(nullptr, u"R%1"_s.arg(root));
            for (int child = 0; child < 12; ++child)
                source.addFolder(folder, u"C%1"_s.arg(child));
        }
        // takeFrom moves the tree, so the expected document is made from the untouched tree before
        // it is moved back into source for the write.
        Catalogue original;
        original.takeFrom(source);
        const QByteArray expected = catalogueDocument(original);
        source.takeFrom(original);
        int added = 0;
        ProgressReport progress;
        // Each step adds 64 roots, enough to move the root list's storage, and then one child to
        // every root, the new ones included.
        progress.step = [&](qint64) {
            // Enough roots to move the root list's storage, and a child of each open folder.
            for (int i = 0; i < 64; ++i)
                source.addFolder(nullptr, u"New%1.%2"_s.arg(added).arg(i));
            for (const auto &root : source.rootFolders())
                source.addFolder(root.get(), u"New%1"_s.arg(added));
            ++added;
        };
        CatalogueTotals totals;
        writeCatalogueFile(source, path(u"growing.dat"_s), totals, progress);
        // 39 folders stepped every tenth folder give at least three steps, so the additions
        // happened while the write was under way.
        QVERIFY(added >= 3);
        Catalogue loaded;
        readCatalogueFile(path(u"growing.dat"_s), loaded, totals);
        // The file holds the 39 folders that were there when the write began, nothing added during
        // it.
        QCOMPARE(catalogueDocument(loaded), expected);
    }

    void readerQuirks_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("expected");
        // What file reads as: the two-digit date comes back with a four-digit year and seconds,
        // and state 0 with its md5.
        const QString record = u"- x|5|03/15/2005 14:07:00|/r/|0123456789abcdef0123456789abcdef|c|0"_s;
        const QByteArray file = "<File n=\"x\" s=\"5\" d=\"03/15/05 14:07\" r=\"/r/\" "
                                "m=\"0123456789abcdef0123456789abcdef\" c=\"c\"/>";

        // Files="0" makes the reader pass over the File children that are there.
        QTest::newRow("Files 0 drops the File children") << declaration
                + "<Tree Total=\"1\" Folders=\"1\"><Folder Name=\"A\" Files=\"0\" "
                  "Folders=\"0\"><Files>"
                + file + "</Files></Folder></Tree>" << QStringList{u"A [0]"_s};
        // Folders="0" makes the reader pass over the child folder that is there.
        QTest::newRow("Folders 0 drops the subfolders") << declaration
                + "<Tree Total=\"2\" Folders=\"1\"><Folder Name=\"A\" Files=\"0\" "
                  "Folders=\"0\"><Folder Name=\"B\" Files=\"0\" Folders=\"0\"/></Folder>"
                  "</Tree>" << QStringList{u"A [0]"_s};
        // The bracket shows 2 though no record line follows, since no File element exists.
        QTest::newRow("a positive Files count without File elements still shows records")
            << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"3\" Folders=\"0\">"
                  "<Files/></Folder></Tree>"
            << QStringList{u"A [2]"_s};
        // The records are looked for in the first child not named Folder, here Note, which holds
        // none, so the Files element after it is not read.
        QTest::newRow("records come from the first child not named Folder") << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"1\" Folders=\"0\">"
                  "<Folder/><Note/><Files>"
                + file + "</Files></Folder></Tree>" << QStringList{u"A [2]"_s};
        QTest::newRow("children of Files other than File are passed over") << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"1\" Folders=\"0\">"
                  "<Files><Note/>"
                + file + "<Note>" + file
                + "</Note></Files>"
                  "</Folder></Tree>" << QStringList{u"A [2]"_s, record};
        // After B, the walk goes up and reads the next sibling of A, here Other, as a folder
        // whatever its element name.
        QTest::newRow("the element found going up is read whatever its name")
            << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"0\" Folders=\"1\">"
                  "<Folder Name=\"B\" Files=\"0\" Folders=\"0\"/></Folder>"
                  "<Other Name=\"X\" Files=\"1\" Folders=\"0\"><Files>"
                + file + "</Files></Other></Tree>"
            << QStringList{u"A [0]"_s, u"  B [0]"_s, u"X [2]"_s, record};
        // Going across from A, the sibling Other is passed over and B is read.
        QTest::newRow("going across reads only Folder elements")
            << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"0\" Folders=\"0\"/>"
                  "<Other Name=\"X\" Files=\"0\" Folders=\"0\"/>"
                  "<Folder Name=\"B\" Files=\"0\" Folders=\"0\"/></Tree>"
            << QStringList{u"A [0]"_s, u"B [0]"_s};
        // Counts larger than the children present read what is there and end without error.
        QTest::newRow("a Folders count larger than the children")
            << declaration
                + "<Tree Folders=\"9\"><Folder Name=\"A\" Files=\"0\" Folders=\"5\">"
                  "<Folder Name=\"B\" Files=\"0\" Folders=\"0\"/></Folder>"
                  "<Folder Name=\"C\" Files=\"0\" Folders=\"0\"/></Tree>"
            << QStringList{u"A [0]"_s, u"  B [0]"_s, u"C [0]"_s};
        // C claims a subfolder but has no child, so the walk goes on without one.
        QTest::newRow("a Folders count without a child to descend to is passed over")
            << declaration
                + "<Tree Folders=\"2\"><Folder Name=\"A\" Files=\"1\" Folders=\"1\">"
                  "<Files>"
                + file
                + "</Files></Folder>"
                  "<Folder Name=\"C\" Files=\"0\" Folders=\"1\"/></Tree>"
            << QStringList{u"A [2]"_s, record, u"C [0]"_s};
        // A folder without a name reads with an empty name; the record without attributes reads
        // with size 0, the day-0 date for an empty d, and state 3.
        QTest::newRow("absent attributes take their defaults")
            << declaration
                + "<Tree Folders=\"1\"><Folder Files=\"1\"><Files><File d=\"\"/>"
                  "</Files></Folder></Tree>"
            << QStringList{u" [2]"_s, u"- |0|12/30/1899 00:00:00||||3"_s};
        // A date that cannot be read gives day 0; the md5 keeps its first 32 characters.
        QTest::newRow("an unreadable date is day 0, a long md5 is cut to 32")
            << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"1\"><Files>"
                  "<File n=\"x\" d=\"13/45/05 99:99\" "
                  "m=\"0123456789abcdef0123456789abcdefEXTRA678\"/></Files></Folder></Tree>"
            << QStringList{u"A [2]"_s,
                           u"- x|0|12/30/1899 00:00:00||0123456789abcdef0123456789abcdef||0"_s};
        // Blanks around numbers are passed over, and a negative size is read with its sign.
        QTest::newRow("numbers with blanks around them")
            << declaration
                + "<Tree Total=\" 2 \" Folders=\" 1\"><Folder Name=\"A\" Files=\"1 \" "
                  "Folders=\"0\"><Files><File n=\"x\" s=\" -12 \" d=\"03/15/05 14:07\" "
                  "m=\"\"/></Files></Folder></Tree>"
            << QStringList{u"A [2]"_s, u"- x|-12|03/15/2005 14:07:00||||3"_s};
        // Under a UTF-8 declaration raw multi-byte characters are read as UTF-8.
        QTest::newRow("declared UTF-8 with raw characters")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Tree Folders=\"1\">"
                          "<Folder Name=\"\xE7\x85\xA7\xE7\x89\x87 \xF0\x9F\x98\x80\" Files=\"0\" "
                          "Folders=\"0\"/></Tree>")
            << QStringList{u"照片 😀 [0]"_s};
        // Under the ISO-8859-1 declaration bytes above 127 are read as Latin-1 characters.
        QTest::newRow("raw ISO-8859-1 bytes") << declaration
                + "<Tree Folders=\"1\"><Folder Name=\"Caf\xE9 \xFF\" Files=\"0\" "
                  "Folders=\"0\"/></Tree>" << QStringList{u"Café ÿ [0]"_s};
        // Hexadecimal references and single-quoted attributes are read as well.
        QTest::newRow("hexadecimal references and single quotes") << declaration
                + "<Tree Folders='1'><Folder Name='&#x7167;&#x7247;&#x1F600;&#233;' "
                  "Files='0' Folders='0'/></Tree>" << QStringList{u"照片😀é [0]"_s};
        // Comments, processing instructions and white space between elements are passed over.
        QTest::newRow("white space, comments and instructions between elements") << declaration
                + "<!-- saved by hand -->\n<Tree Folders=\"1\">\n  <?pi data?>\n"
                  "  <Folder Name=\"A\" Files=\"1\" Folders=\"1\">\n    <Files>\n      "
                + file
                + "\n    </Files>\n    <!-- child -->\n"
                  "    <Folder Name=\"B\" Files=\"0\" Folders=\"0\"/>\n  </Folder>\n"
                  "</Tree>\n" << QStringList{u"A [2]"_s, record, u"  B [0]"_s};
    }

    void readerQuirks()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, expected);
        Catalogue catalogue;
        readDocument(document, catalogue);
        QCOMPARE(describe(catalogue), expected);
    }

    void missingDateIsNow()
    {
        Catalogue catalogue;
        readDocument(declaration
                         + "<Tree Folders=\"1\"><Folder Name=\"A\" Files=\"1\"><Files>"
                           "<File n=\"x\"/></Files></Folder></Tree>",
                     catalogue);
        // A File without a d attribute takes the current time.
        const double now = toDayCount(QDateTime::currentDateTime());
        const double date = catalogue.rootFolders().front()->records().front()->fileDate;
        // Within one minute of now: 1/(24*60) of a day, since dates are counted in days.
        QVERIFY2(std::abs(date - now) < 1.0 / (24 * 60), qPrintable(dateToText(date)));
    }

    void damagedAndHostileInputs_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("readBefore");

        const QByteArray valid = declaration
            + "<Tree Total=\"1\" Folders=\"1\"><Folder Name=\"A\" Files=\"0\" "
              "Folders=\"0\"/></Tree>";
        // The last byte of the stream belongs to its checksum; flipping bits in it leaves the
        // document whole but the stream invalid.
        QByteArray damagedChecksum = zlibCompress(valid);
        damagedChecksum.back() = char(damagedChecksum.back() ^ 0x55);
        // Nested entity declarations, each ten of the one before; the reader must refuse the
        // declarations, not expand them.
        const QByteArray laughs =
            "<?xml version=\"1.0\"?><!DOCTYPE Tree [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
            "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
            "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
            "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
            "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i "
            "\"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
            "]>\n<Tree Folders=\"1\"><Folder Name=\"&i;\" Files=\"0\" Folders=\"0\"/></Tree>";
        const auto compressed = [](const QByteArray &document) { return zlibCompress(document); };
        // Two root folders under a Tree that says three records, for rows that fail in the middle
        // of the tree.
        const auto withRoots = [&](const QByteArray &roots) {
            return compressed(declaration + "<Tree Total=\"3\" Folders=\"2\">" + roots + "</Tree>");
        };

        QTest::newRow("not zlib") << QByteArray("This is plain text, not a zlib stream.")
                                  << u"data error"_s << QStringList();
        // An empty file is reported by the XML layer, not by zlib.
        QTest::newRow("an empty file")
            << QByteArray() << u"XML error at line 1, column 0: Premature end of document."_s
            << QStringList();
        QTest::newRow("a file of zeros")
            << QByteArray(4096, '\0') << u"data error"_s << QStringList();
        QTest::newRow("a damaged checksum after a complete document")
            << damagedChecksum << u"data error"_s << QStringList();
        // Cutting 8 bytes removes the checksum and the end of the data, so the document ends
        // early.
        QTest::newRow("a truncated stream")
            << compressed(valid).chopped(8)
            << u"XML error at line 2, column 70: Premature end of document."_s << QStringList();
        QTest::newRow("not well-formed")
            << compressed(declaration
                          + "<Tree Total=\"1\" Folders=\"1\">\n<Folder Name=\"A\" "
                            "Files=\"0\" Folders=\"0\">\n</Tree>")
            << u"XML error at line 4, column 7: Opening and ending tag mismatch."_s
            << QStringList();
        QTest::newRow("an undeclared entity")
            << compressed(declaration + "<Tree Folders=\"1\"><Folder Name=\"&nope;\"/></Tree>")
            << u"XML error at line 2, column 38: Entity 'nope' not declared."_s << QStringList();
        QTest::newRow("a billion laughs")
            << compressed(laughs)
            << u"XML error at line 1, column 415: Entity declarations are not accepted."_s
            << QStringList();
        // A 17 MiB name, more than the 16 MiB the parser may buffer.
        QTest::newRow("a name larger than the parser may buffer")
            << compressed(declaration + "<Tree Folders=\"1\"><Folder Name=\""
                          + QByteArray(17 * 1024 * 1024, 'n') + "\"/></Tree>")
            << u"XML error at line 2, column 16785364: An element or text is larger than 16 MiB."_s
            << QStringList();
        // A and B are built before the bad size stops the read, but the record that read well is
        // not kept.
        QTest::newRow("a size that is no number")
            << withRoots("<Folder Name=\"A\" Files=\"0\" Folders=\"0\"/><Folder Name=\"B\" "
                         "Files=\"2\" Folders=\"0\"><Files><File n=\"ok\" s=\"1\"/>"
                         "<File n=\"bad\" s=\"12x\"/></Files></Folder>")
            << u"'12x' is not a valid integer value"_s << QStringList{u"A [0]"_s, u"B [0]"_s};
        QTest::newRow("a Folders count that is no number")
            << withRoots("<Folder Name=\"A\" Files=\"0\" Folders=\"0\"/>"
                         "<Folder Name=\"B\" Files=\"0\" Folders=\"abc\"/>")
            << u"'abc' is not a valid integer value"_s << QStringList{u"A [0]"_s, u"B [0]"_s};
        // B is missing from what was read, so the Files count is read before the folder is added.
        QTest::newRow("a Files count that is no number")
            << withRoots("<Folder Name=\"A\" Files=\"0\" Folders=\"0\"/>"
                         "<Folder Name=\"B\" Files=\"1.5\" Folders=\"0\"/>")
            << u"'1.5' is not a valid integer value"_s << QStringList{u"A [0]"_s};
        // A count beyond 64 bits is no valid integer.
        QTest::newRow("an enormous Folders count")
            << withRoots("<Folder Name=\"A\" Files=\"0\" Folders=\"999999999999999999999\"/>")
            << u"'999999999999999999999' is not a valid integer value"_s << QStringList{u"A [0]"_s};
        QTest::newRow("a Total that is no number")
            << compressed(declaration
                          + "<Tree Total=\"many\" Folders=\"1\"><Folder Name=\"A\"/></Tree>")
            << u"'many' is not a valid integer value"_s << QStringList();
    }

    void damagedAndHostileInputs()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QFETCH(QStringList, readBefore);
        // Read from a file by readCatalogueFile, the program's own entry point, not through
        // readBytes.
        QVERIFY(writeFile(path(u"damaged.dat"_s), file));
        keepAsSeed(file);
        Catalogue catalogue;
        CatalogueTotals totals;
        const QString message = thrownMessage<Error>(
            [&] { readCatalogueFile(path(u"damaged.dat"_s), catalogue, totals); });
        QCOMPARE(message, error);
        // What the catalogue holds after the failure must be exactly the rows' readBefore.
        QCOMPARE(describe(catalogue), readBefore);
    }

    // A file cut short in the stream's checksum holds the whole document, but is no valid stream:
    // both readers stop with zlib's error and keep no record of it.
    void aStreamCutInItsChecksumIsRefused_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("generalOnly");
        // Cuts of one to four bytes, all within the four-byte checksum, for each reader.
        for (int cut = 1; cut <= 4; ++cut) {
            QTest::addRow("%d bytes, own shape", cut) << cut << false;
            QTest::addRow("%d bytes, general parser", cut) << cut << true;
        }
    }

    void aStreamCutInItsChecksumIsRefused()
    {
        QFETCH(int, cut);
        QFETCH(bool, generalOnly);
        Catalogue source;
        source.appendRecord(source.addFolder(nullptr, u"A"_s), makeRecord(u"a.txt"_s));
        const QByteArray file = zlibCompress(catalogueDocument(source));
        QVERIFY(ownShapeTakes(file));
        // The whole file reads without error, so the error below comes from the cut alone.
        QCOMPARE(readBytes(file, generalOnly).error, QString());
        const Reading reading = readBytes(file.chopped(cut), generalOnly);
        // zlib's own text for a stream that ends before it is complete.
        QCOMPARE(reading.error, u"buffer error"_s);
        QCOMPARE(reading.catalogue, QStringList());
        QCOMPARE(reading.records, 0);
    }

    // A table of hostile documents: each is refused with a message that says why, quickly and
    // within bounded memory; none is read as an empty catalogue.
    void hostileDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("memoryLimit"); // 0: this machine's
        QTest::addColumn<QString>("error");

        const QByteArray folder = "<Folder Name=\"A\" Files=\"0\" Folders=\"0\"/>";
        const auto tree = [&](const QByteArray &content) {
            return declaration + "<Tree Total=\"1\" Folders=\"1\">" + content + "</Tree>\n";
        };
        // One element with 100,000 empty attributes.
        QByteArray attributes = "<Folder Name=\"A\" Files=\"0\" Folders=\"0\"";
        for (int i = 0; i < 100'000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        // 5,000 empty File elements under one folder.
        QByteArray emptyRecords = "<Folder Name=\"A\" Files=\"1\" Folders=\"0\"><Files>";
        for (int i = 0; i < 5'000; ++i)
            emptyRecords += "<File/>";
        emptyRecords += "</Files></Folder>";
        // Four names of 300 KiB each, every one under the length limit, so only their total can
        // make the read refuse them.
        QByteArray longNames;
        for (int i = 0; i < 4; ++i)
            longNames += "<Folder Name=\"" + QByteArray(300 * 1024, 'n') + "\"/>";

        QTest::newRow("a control character in an attribute name")
            << tree("<Folder Name=\"A\" Files=\"0\" Folder\x01s=\"0\"/>") << qint64(0)
            << u"XML error at line 2, column 61: not well-formed (invalid token)"_s;
        QTest::newRow("a control character in an element name")
            << tree("<Fol\x02" "der Name=\"A\" Files=\"0\" Folders=\"0\"/>") << qint64(0)
            << u"XML error at line 2, column 37: Invalid XML name."_s;
        QTest::newRow("a repeated pseudo-attribute in the declaration")
            << QByteArray("<?xml version=\"1.0\" version=\"1.0\"?><Tree Total=\"1\" Folders=\"1\">"
                          + folder + "</Tree>")
            << qint64(0) << u"XML error at line 1, column 35: Invalid attribute in XML declaration."_s;
        QTest::newRow("a DOCTYPE inside the content")
            << tree("<!DOCTYPE Tree>" + folder) << qint64(0)
            << u"XML error at line 2, column 30: not well-formed (invalid token)"_s;
        QTest::newRow("100,000 attributes on one element")
            << tree(attributes + "/>") << qint64(0)
            << u"XML error at line 2, column 28: An element has more than 256 attributes."_s;
        QTest::newRow("more records than the memory limit allows")
            << tree(emptyRecords) << qint64(512 * 1024)
            << u"XML error at line 2, column 14389: The catalogue is too large to read: it would "
               "need more than 1 MB of memory."_s;
        // The same number of records as the program writes them, so the fast reader meets the
        // memory limit too.
        Catalogue ownShape;
        Folder *records = ownShape.addFolder(nullptr, u"A"_s);
        for (int i = 0; i < 5'000; ++i)
            ownShape.appendRecord(records, makeRecord(u"f"_s));
        QTest::newRow("a catalogue as the program writes it, beyond the memory limit")
            << catalogueDocument(ownShape) << qint64(512 * 1024)
            << u"XML error at line 2, column 213227: The catalogue is too large to read: it would "
               "need more than 1 MB of memory."_s;
        QTest::newRow("a name longer than a catalogue holds")
            << tree("<Folder Name=\"" + QByteArray(ReadingLimits::LongestText + 1, 'n')
                    + "\" Files=\"0\" Folders=\"0\"/>")
            << qint64(0) << u"XML error at line 2, column 524356: A text is longer than 524288 characters."_s;
        // A default for Name would give each of the 1,000 folders a 1,000-character name not
        // written in the document; the declaration is refused before any folder is read.
        QTest::newRow("attribute defaults")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Tree [<!ATTLIST Folder Name CDATA \""
                          + QByteArray(1000, 'n') + "\">]>\n<Tree Total=\"1\" Folders=\"1\">"
                          + QByteArray("<Folder Files=\"0\" Folders=\"0\"/>").repeated(1000) + "</Tree>")
            << qint64(0) << u"XML error at line 1, column 65: Attribute-list declarations are not accepted."_s;
        QTest::newRow("more text than the memory limit allows")
            << tree(longNames) << qint64(2 * 1024 * 1024)
            << u"XML error at line 2, column 1228896: The catalogue is too large to read: it "
               "would need more than 2 MB of memory."_s;
    }

    void hostileDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(qint64, memoryLimit);
        QFETCH(QString, error);
        ReadingLimits limits = ReadingLimits::ofThisMachine();
        // Only a positive limit replaces this machine's memory limit.
        if (memoryLimit > 0)
            limits.memoryBytes = memoryLimit;
        // Read with the fast reader first, falling back to the general parser as readCatalogueData
        // does.
        const Reading reading = readBytes(zlibCompress(document), false, limits);
        QCOMPARE(reading.error, error);
        // Nothing of a refused document is kept.
        QCOMPARE(reading.catalogue, QStringList());
    }

    // The limits are far above a real catalogue: one of 200,000 records reads within a budget
    // of 64 MB.
    void limitsLeaveRoomForRealCatalogues()
    {
        Catalogue source;
        Folder *folder = source.addFolder(nullptr, u"F"_s);
        for (int i = 0; i < 200'000; ++i)
            source.appendRecord(folder, makeRecord(u"IMG_%1.JPG"_s.arg(i)));
        const QByteArray file = zlibCompress(catalogueDocument(source));
        QVERIFY(!file.isEmpty());
        // Default limits, except that memory is set to 64 MiB.
        ReadingLimits limits;
        limits.memoryBytes = 64 << 20;
        for (const bool generalOnly : {false, true}) {
            const Reading reading = readBytes(file, generalOnly, limits);
            QCOMPARE(reading.error, QString());
            QCOMPARE(reading.records, 200'000);
        }
    }

    // Sizes near the 64-bit limits: the totals of writing and reading stop at the limit
    // instead of overflowing.
    void totalsSaturate()
    {
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        constexpr qint64 smallest = std::numeric_limits<qint64>::min();
        // Three records of the largest and then of the smallest size: the sum would overflow, so
        // it stays at the limit.
        for (const qint64 size : {largest, smallest}) {
            Catalogue source;
            Folder *folder = source.addFolder(nullptr, u"F"_s);
            for (int i = 0; i < 3; ++i)
                source.appendRecord(folder, makeRecord(u"f"_s, size));
            CatalogueTotals written;
            writeCatalogueFile(source, path(u"huge.dat"_s), written);
            QCOMPARE(written.size, size);
            const QByteArray file = readFile(path(u"huge.dat"_s));
            for (const bool generalOnly : {false, true}) {
                const Reading reading = readBytes(file, generalOnly);
                QCOMPARE(reading.size, size);
                // The last line, the third record, still shows the full size.
                QVERIFY(reading.catalogue.last().contains(QString::number(size)));
            }
        }
    }

    // Our reader refuses a document as XML exactly when xmllint does: a table of faults the
    // general parser alone let through, and damaged versions of a real catalogue document.
    void wellFormednessAgreesWithXmllint()
    {
        // xmllintAccepts gives an empty optional only when xmllint is not installed; on a file
        // that does not exist it gives false, so the test runs whenever xmllint is there.
        if (!xmllintAccepts(path(u"none.xml"_s)))
            QSKIP("xmllint is not installed");
        std::mt19937 random(2024);
        Catalogue source;
        randomCatalogue(random, source);
        const QByteArray document = catalogueDocument(source);
        // The generated document and a table of faults: control characters in names and values,
        // declarations with repeated, misordered or missing pseudo-attributes, DOCTYPEs out of
        // place, repeated attributes, bad references, "]]>" in text, "--" in a comment, two root
        // elements, trailing text, bad names, a second declaration, leading white space, unquoted
        // values, mismatched tags and repeated prefixed attributes.
        QList<QByteArray> documents = {
            document,
            declaration + "<Tree Folders=\"1\"><Folder Na\x01me=\"A\"/></Tree>",
            declaration + "<Tree Folders=\"1\"><Folder Name=\"A\x01\"/></Tree>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-8\"?><Tree/>",
            "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><Tree/>",
            "<?xml encoding=\"UTF-8\"?><Tree/>",
            declaration + "<Tree><!DOCTYPE Tree></Tree>",
            declaration + "<Tree/><!DOCTYPE Tree>",
            declaration + "<Tree a=\"1\" a=\"2\"/>",
            declaration + "<Tree a=\"<\"/>",
            declaration + "<Tree>&#0;</Tree>",
            declaration + "<Tree>&#xD800;</Tree>",
            declaration + "<Tree>]]></Tree>",
            declaration + "<Tree><!-- a -- b --></Tree>",
            declaration + "<Tree/>\n<Tree/>",
            declaration + "<Tree/>text",
            declaration + "<1Tree/>",
            declaration + "<Tree><?xml version=\"1.0\"?></Tree>",
            "\n" + declaration + "<Tree/>",
            declaration + "<Tree a=1/>",
            declaration + "<Tree></tree>",
            declaration + "<Tree xmlns:a=\"u\" a:b=\"1\" a:b=\"2\"/>",
        };
        // 300 damaged versions of the document, drawn from the same generator after the catalogue.
        for (int i = 0; i < 300; ++i)
            documents << mutated(document, random);

        int refused = 0;
        for (qsizetype i = 0; i < documents.size(); ++i) {
            const QByteArray &tested = documents[i];
            QVERIFY(writeFile(path(u"mutant.xml"_s), tested));
            // Dereferenced without a check, since the test has already skipped when xmllint is
            // missing.
            const bool xmllint = *xmllintAccepts(path(u"mutant.xml"_s));
            const QString error = readBytes(zlibCompress(tested), false).error;
            // Only an error starting with "XML error" counts as refusing the document as XML;
            // other errors, such as a count that is no number, come after it was accepted.
            const bool ours = !error.startsWith(u"XML error"_s);
            QVERIFY2(ours == xmllint, qPrintable(u"document %1, xmllint %2, ours \"%3\":\n%4"_s
                                                     .arg(i)
                                                     .arg(xmllint)
                                                     .arg(error, QString::fromLatin1(tested))));
            // Counts the documents xmllint refused, to show the mutants do not all stay
            // well-formed.
            refused += !xmllint;
        }
        QVERIFY(refused > 50); // the mutants are no near-copies of one accepted document
    }

    // The fast reader of the program's own documents takes every document the writer makes and
    // reads it exactly as the general parser does; of damaged documents it takes only what a
    // conforming parser accepts, again with the general parser's result.
    void ownShapeAgreesWithGeneralParser()
    {
        std::mt19937 random(99);
        const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
        int taken = 0;
        // 60 random catalogues with verification data, each written and then damaged ten times.
        for (int round = 0; round < 60; ++round) {
            Catalogue source;
            randomCatalogue(random, source);
            randomVerification(random, source);
            const QByteArray document = catalogueDocument(source);
            QVERIFY(ownShapeTakes(zlibCompress(document)));
            // For every document the writer makes, the fast path and the general parser give equal
            // readings.
            QCOMPARE(readBytes(zlibCompress(document), false), readBytes(zlibCompress(document), true));
            for (int i = 0; i < 10; ++i) {
                const QByteArray damaged = mutated(document, random);
                const QByteArray file = zlibCompress(damaged);
                // Even damaged, the fast path must give the general parser's reading, whether it
                // takes the document or falls back.
                QCOMPARE(readBytes(file, false), readBytes(file, true));
                // Only documents the fast reader takes are checked against xmllint.
                if (!ownShapeTakes(file))
                    continue;
                ++taken;
                QVERIFY(writeFile(path(u"taken.xml"_s), damaged));
                // Without xmllint value_or(true) lets the check pass.
                QVERIFY2(xmllintAccepts(path(u"taken.xml"_s)).value_or(true), damaged.constData());
            }
        }
        QVERIFY(taken > 0); // some damage leaves a document of the same shape
    }

    // Records come from a pool of slabs; a catalogue that is closed or replaced gives its slabs
    // back.
    void recordPoolReturnsItsMemory()
    {
        if (!RecordPool::enabled())
            QSKIP("records come from the heap in this build");
        // Slabs already in use, by other tests, before this one starts.
        const size_t before = RecordPool::slabCount();
        {
            Catalogue source;
            Folder *folder = source.addFolder(nullptr, u"F"_s);
            for (int i = 0; i < 50'000; ++i)
                source.appendRecord(folder, makeRecord(u"f"_s));
            CatalogueTotals totals;
            writeCatalogueFile(source, path(u"pool.dat"_s), totals);
            const size_t written = RecordPool::slabCount();
            // Filling the source took new slabs.
            QVERIFY(written > before);
            Catalogue loaded;
            CatalogueTotals read;
            readCatalogueFile(path(u"pool.dat"_s), loaded, read);
            QCOMPARE(read.records, 50'000);
            // Loading the file took more slabs still.
            QVERIFY(RecordPool::slabCount() > written);
            source.clearCatalogue();
            Catalogue replacement;
            replacement.addFolder(nullptr, u"G"_s);
            // takeFrom replaces the loaded catalogue's records with the replacement's single
            // folder, which has none.
            loaded.takeFrom(replacement);
            // With the source cleared and the loaded catalogue replaced, the slab count is back
            // where it started while both objects still exist.
            QCOMPARE(RecordPool::slabCount(), before);
        }
        // It stays there when the catalogues go out of scope.
        QCOMPARE(RecordPool::slabCount(), before);
    }

    void errorKinds()
    {
        Catalogue catalogue;
        CatalogueTotals totals;
        QVERIFY(writeFile(path(u"plain.dat"_s), "plain text"));
        // Bytes that are no zlib stream give a CompressionError with zlib's text.
        QCOMPARE(thrownMessage<CompressionError>(
                     [&] { readCatalogueFile(path(u"plain.dat"_s), catalogue, totals); }),
                 u"data error"_s);
        // A document without a declaration, whose only count is no number, gives a FormatError.
        QVERIFY(writeFile(path(u"bad.dat"_s), zlibCompress("<Tree Folders=\"x\"/>")));
        QCOMPARE(thrownMessage<FormatError>(
                     [&] { readCatalogueFile(path(u"bad.dat"_s), catalogue, totals); }),
                 u"'x' is not a valid integer value"_s);
        const QString missing = path(u"missing.dat"_s);
        // A file that does not exist gives a FileError naming it and the system's reason.
        QCOMPARE(thrownMessage<FileError>([&] { readCatalogueFile(missing, catalogue, totals); }),
                 u"Cannot open file \"%1\": No such file or directory"_s.arg(missing));
    }

    void deepNestingIsReadWithoutRecursion()
    {
        // 100,000 nested folders, each claiming one subfolder; reading with recursion this deep
        // could run out of stack.
        constexpr int depth = 100'000;
        QByteArray document = declaration + "<Tree Total=\"1\" Folders=\"1\">";
        for (int i = 0; i < depth; ++i)
            document += "<Folder Name=\"d\" Files=\"0\" Folders=\"1\">";
        for (int i = 0; i < depth; ++i)
            document += "</Folder>";
        document += "</Tree>";
        Catalogue catalogue;
        readDocument(document, catalogue);
        // Every nested folder was read.
        QCOMPARE(catalogue.folderCount(), qint64(depth));

        // And it is written back the same way.
        QCOMPARE(catalogueDocument(catalogue).count("<Folder "), qsizetype(depth));
    }

    void writeErrors()
    {
        Catalogue catalogue;
        catalogue.addFolder(nullptr, u"A"_s);
        CatalogueTotals totals;
        // A path inside a folder that does not exist, so the file cannot be created.
        const QString target = path(u"no such folder/x.dat"_s);
        QCOMPARE(thrownMessage<FileError>([&] { writeCatalogueFile(catalogue, target, totals); }),
                 u"Cannot create file \"%1\": No such file or directory"_s.arg(target));
        // /dev/full accepts opening but fails every write as a full device.
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("no /dev/full to fill");
        QCOMPARE(thrownMessage<FileError>(
                     [&] { writeCatalogueFile(catalogue, u"/dev/full"_s, totals); }),
                 u"Cannot write file \"/dev/full\": No space left on device"_s);
    }
};

// Makes main with a QCoreApplication, no GUI, and runs every private slot of the test class.
QTEST_GUILESS_MAIN(TestCatalogueFile)
#include "tst_cataloguefile.moc"
