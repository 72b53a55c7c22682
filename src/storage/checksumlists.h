#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class Catalogue;
class Folder;
class QFile;

// The checksum lists that other tools read and write: md5sum's, BSD's (md5sum --tag), hashdeep's
// audit files, and a CSV in UTF-8 for spreadsheets.
enum class ChecksumFormat {
    Md5sum,   // "<md5>  <path>" lines, GNU md5sum's escaping for backslashes and line breaks
    Bsd,      // "MD5 (<path>) = <md5>" lines
    Hashdeep, // "%%%% HASHDEEP-1.0" header, then "size,md5,filename" rows
    Utf8Csv,  // byte-order mark, RFC 4180, one row per record
};

// ---- Export

struct ChecksumExportOptions
{
    ChecksumFormat format = ChecksumFormat::Md5sum;
    // Paths relative to base, or absolute. An empty base means the deepest disk folder that
    // holds every exported real file. (The CSV always names real files by their full path.)
    // A hashdeep list names relative paths as hashdeep -l does from the base: "./a/b.txt".
    bool absolutePaths = false;
    QString base;
    // What made the list, for the "## $" line of a hashdeep list; the program's name when empty.
    QString invocation;
};

// What an export wrote and what it left out, never silently: a record without a digest or
// without a real file is counted, not written, and so is one whose path the format cannot hold.
// The CSV is a listing rather than a checksum list: it writes every record, and these counts
// stay 0.
struct ChecksumExportResult
{
    qint64 written = 0;
    qint64 withoutDigest = 0;
    qint64 withoutRealFile = 0;
    qint64 withUnwritableName = 0; // a line break in the path of a hashdeep list's record
    QString base; // the folder relative paths start from; empty for absolute paths and the CSV
    // A hashdeep list with relative paths written in base or below: hashdeep's audit of base
    // ("hashdeep -a -l -k LIST -r .") counts the list itself as a new file and fails.
    bool hashdeepListInBase = false;
};

// Writes the records of top and every folder below it (of the whole catalogue when top is
// null) to path: completely beside it first, then renamed over it. A record of the list's own
// file is left out: no list holds its own digest. The progress total is the number of records
// to look at. Throws FileError when the file cannot be written, leaving any previous file as it
// was.
ChecksumExportResult exportChecksumList(const Catalogue &catalogue, const Folder *top, const QString &path,
                                        const ChecksumExportOptions &options, const ProgressReport &progress = {});
// The same into a file that is open for writing already (standard output), as it comes.
ChecksumExportResult exportChecksumList(const Catalogue &catalogue, const Folder *top, QFile &file,
                                        const ChecksumExportOptions &options, const ProgressReport &progress = {});

// One md5sum list to keep on a medium: in a root disk folder of the exported records (a folder
// that holds real files of them and lies in no other such folder), naming every exported record
// below it relative to it, but the list's own file.
struct MediaList
{
    QString folder;     // the root disk folder
    QString path;       // folder + the list's name
    bool exists = false; // a file is there already: replace it only when the user agrees
    qint64 records = 0;
};

struct MediaPlan
{
    std::vector<MediaList> lists;
    qint64 withoutDigest = 0;
    qint64 withoutRealFile = 0;
};

// Where the lists named name (such as "MD5SUMS") would go for the records of top and below
// (the whole catalogue when top is null).
MediaPlan planMediaLists(const Catalogue &catalogue, const Folder *top, const QString &name);
// Writes one planned list (beside its target, then renamed), whether or not one exists there.
// Returns the number of records written; throws FileError.
qint64 writeMediaList(const Catalogue &catalogue, const Folder *top, const MediaList &list,
                      const ProgressReport &progress = {});

// ---- Import

// One line of a list that could not be read.
struct ChecksumListProblem
{
    qint64 line = 0; // from 1
    QString reason;  // in English, for the command line and the window alike
};

struct ChecksumListEntry
{
    QString path; // as the list names it (unescaped), relative to the list's folder or absolute
    Md5Code md5;  // 32 lower-case hex digits, kept inline as records keep them: no heap block per line
    qint64 size = -1; // from a hashdeep list; -1 when the list has none
    qint64 line = 0;
};

struct ChecksumList
{
    QString fileName;  // the list itself
    ChecksumFormat format = ChecksumFormat::Md5sum; // recognised from the content
    std::vector<ChecksumListEntry> entries;
    QList<ChecksumListProblem> problems;
};

// Reads an md5sum list (text or binary marker "*", escaped lines, LF or CR LF; blank lines and
// "#" comments pass), a BSD list or a hashdeep list, recognised by the first line that holds
// anything. Lines that cannot be read are listed as problems with their numbers, the others
// kept; a path that names no file or holds a character a catalogue cannot keep is a problem
// too. Throws FileError when the file cannot be read, FormatError ("LIST:LINE: reason") when it
// is not a checksum list at all (a hashdeep file without its header, binary data). Time linear
// in the lines; the progress total is the file's size in bytes.
ChecksumList readChecksumList(const QString &fileName, const ProgressReport &progress = {});

struct ChecksumImportResult
{
    qint64 imported = 0; // records made
    qint64 present = 0;  // of them, with their file on disk (state done)
    qint64 missing = 0;  // of them, without (state missing, the list's digest kept)
    qint64 alreadyThere = 0; // lines whose record (same name and folder) existed: left alone
};

// Adds one record per entry under the folder `under` (when null, under the root folder named
// like the list's own disk folder, as adding that disk folder names it; made when missing), in
// folders that mirror the entry's path: "a/b/c.txt" goes to a\b\ as "c.txt"; an absolute path
// mirrors its folders from the root; "." and leading ".." are dropped. The real file is resolved
// against the list's own folder (an absolute path stays as it is); the record's real path is its
// folder with a trailing separator, as adding disk folders sets it. Size and date come from the
// file when it is there (the record is done, with the list's digest), otherwise size from the
// list where it has one and the record is missing. An entry whose name the folder already holds
// is left alone and counted. Linear in the entries; the progress total is their number. A list
// with problems is imported only when the caller decided to skip them.
ChecksumImportResult importChecksumList(Catalogue &catalogue, Folder *under, const ChecksumList &list,
                                        const ProgressReport &progress = {});
