#pragma once

#include "catalogue/filedat.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <random>

class QFile;

// Sizes as the user reads them: decimal thresholds, binary units, two decimals with the
// decimal separator of QLocale(). With withByteCount the exact size follows a KB/MB/GB text.
QString formatSize(qint64 size, bool withByteCount = false);

// Day counts: whole days since 30 December 1899 (local time), the fraction being the time of
// day. Before that day the whole part counts backwards while the fraction still counts forward
// through the day, so 29 December 1899 06:00 is -1.25.
// UTC and other time zones are first turned into local time; an invalid QDateTime gives 0.
double toDayCount(const QDateTime &local);
// Invalid for NaN, infinities and values outside the years 1 to 9999; rounds to the millisecond.
QDateTime fromDayCount(double days);

// "mm/dd/yyyy hh:nn:ss" whatever the locale says; empty when the value is not a date. The year
// has four digits and the seconds are kept, so that a date reads back as it was; textToDate
// still reads the older two-digit form.
QString dateToText(double days);

// File dates as a locale shows them: the short date and, unless the time is midnight exactly,
// the long time without a zone name; empty for a value that is no date. Keep one formatter for
// many dates: it prepares the formats once and remembers the text of each day.
class DateTimeFormatter
{
public:
    explicit DateTimeFormatter(const QLocale &locale = QLocale());
    QString text(double days) const;

private:
    QLocale m_locale;
    QString m_timeFormat;
    mutable QHash<qint64, QString> m_dayTexts;
};

// One date, formatted as above.
QString dateTimeText(double days, const QLocale &locale);
// Reads "m/d[/y] [h:m[:s]]"; a year of one or two digits falls in the hundred years starting
// fifty years before currentYear, a text without year takes currentYear. 0 when it does not parse.
double textToDate(const QString &text, int currentYear = QDate::currentDate().year());

// The ELF (PJW) hash over 8-bit characters; the top four bits of the result are always 0.
quint32 hashText(QByteArrayView text);
// The same over the text's UTF-8 bytes.
quint32 hashText(QStringView text);

// The generator kept for the run. It is never seeded, so every run draws the same sequence.
std::mt19937 &runRandomGenerator();
// count characters drawn uniformly from a fixed set of letters and digits.
QString randomText(int count, std::mt19937 &generator);
QString randomText(int count);

// The system's temporary folder with a trailing '/'.
QString tempFolder();
// Creates a new empty file named tempFolder() + 8 random characters + ".dat" exclusively, so
// nothing can be planted at the name, and returns that name. Throws FileError when the
// folder does not let us create a file.
QString newTempFileName();

// Size and last-write time of a regular file (hidden ones included, symbolic links followed);
// -1 for anything else: missing paths, folders, devices, pipes, sockets.
qint64 getFileSizeOf(const QString &path);
// The date is a day count at two-second precision: seconds made even, milliseconds dropped.
double getFileDateOf(const QString &path);
// The date a file modified at the given second (since 1970) gets: local time, to the even second.
double fileDateOfSeconds(qint64 secondsSinceEpoch);
// Nanoseconds since 1970 from a time of the file system; NoExactTime for a time beyond what
// they can hold (before 1678 or after 2261).
qint64 exactTimeOf(qint64 secondsSinceEpoch, qint64 nanoseconds);
// A regular file's size, date (as getFileDateOf gives it) and exact time from one look at the
// file system; none when no regular file stands at the path.
struct RegularFileFacts
{
    qint64 size;
    double date;
    qint64 exactTime = NoExactTime;
};
// path: in the lossless form of filenames.h, as every path to a catalogued file.
std::optional<RegularFileFacts> regularFileFacts(const QString &path);
// Whether a file found with these facts is still the version a record describes by its stored
// size, date and exact time. The exact times decide where both are known. Without one (older
// catalogues, the original program's) the date is compared at the precision it was stored with,
// the minute when it has no seconds, and a date off by whole quarter hours, up to 14 hours, is
// the same: a catalogue made under another time zone or daylight saving time keeps local dates.
// The size must be equal either way.
bool isSameVersion(qint64 storedSize, double storedDate, qint64 storedExactTime, const RegularFileFacts &found);

// Writes all the bytes to an open file; throws FileError with the system's reason when it cannot,
// also when a write stops short (a full disk) without an error of its own.
void writeAll(QFile &file, const char *data, qint64 size);
// The message of a failed write: "Cannot write file "NAME": reason", or for a file opened on a
// stream without a name, "Cannot write to standard output: reason".
QString writeFailure(const QFile &file, const QString &reason);

// Whether a regular file (not a folder, device or pipe) stands at the path (lossless form).
bool fileExists(const QString &path);
// A disk, as the device of the file system on it: two paths with the same device share a disk.
using DeviceId = quint64;
// The device that holds path, or the nearest folder above it that exists; none when not even
// the root can be looked at.
std::optional<DeviceId> deviceOf(const QString &path);
// The input that writing output would replace, so that no command writes a result over what it
// reads: an existing output is compared as a file (device and inode, through symbolic links and
// second names); one that does not exist yet, a symbolic link to nothing included, by the place
// where writing it would create the file. None when output is none of the inputs.
std::optional<QString> inputReplacedBy(const QString &output, const QStringList &inputs);

// The characters an XML 1.0 document can carry at all, as text or as a reference.
bool isXmlCharacter(char32_t c);
// The temporary file a save of the catalogue file writes first, beside it: ".<name>.sumvane-"
// and six random characters, ".tmp". A save cut short leaves one behind.
QString saveLeftoverPattern(const QString &catalogueName);
// The lock file that holds a catalogue for one process, beside it: ".<name>.sumvane.lock".
QString catalogueLockName(const QString &catalogueName);
// Whether a file name is one of those two: a file of the program's own work, never a file to
// catalogue.
bool isCatalogueWorkFile(const char *name);

// Whether every character of a name survives the catalogue file: a name that does not would
// come back as another name.
bool catalogueCanCarry(QStringView name);

// Writes the whole source as one zlib stream. A missing source does nothing.
// level: 0 stored, 1 fastest, 3 best, anything else zlib's default.
// Throws FileError for files that cannot be opened, created, read or written, and
// CompressionError for zlib failures.
void compressFile(const QString &source, const QString &target, int level);
// Writes the data of the zlib stream the source begins with. Bytes after the stream are
// ignored; a stream that ends early yields what was decoded. A missing source does nothing.
void decompressFile(const QString &source, const QString &target);
