#include "catalogue/support.h"

#include "catalogue/filenames.h"

#include "catalogue/decodetext.h"
#include "catalogue/errors.h"
#include "catalogue/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <optional>

#define ZLIB_CONST
#include <zlib.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// ---- sizes -------------------------------------------------------------------------------

// Like "%.2f": plain digits, no group separators, only the decimal separator is the locale's.
QString twoDecimals(double value)
{
    QString text = QString::number(value, 'f', 2);
    text.replace(u'.', QLocale().decimalPoint());
    return text;
}

// ---- day counts --------------------------------------------------------------------------

constexpr double msecsPerDay = 86'400'000.0;
// 1 January 0001 and 1 January 10000: the years a day count may name.
constexpr double firstDay = -693593.0;
constexpr double endDay = 2958466.0;

QDate dayZero()
{
    return QDate(1899, 12, 30);
}

double dayCount(QDate date, QTime time)
{
    const qint64 days = dayZero().daysTo(date);
    const double fraction = time.msecsSinceStartOfDay() / msecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

struct DayParts
{
    QDate date;
    QTime time;
};

std::optional<DayParts> splitDayCount(double days)
{
    // The hours of the first day lie between firstDay - 1 and firstDay: below zero the fraction
    // counts away from zero. The comparison also refuses NaN.
    if (!(days > firstDay - 1 && days < endDay))
        return std::nullopt;
    const double whole = std::trunc(days);
    qint64 msecs = std::llround(std::abs(days - whole) * msecsPerDay);
    QDate date = dayZero().addDays(qint64(whole));
    if (msecs == qint64(msecsPerDay)) { // rounded up to midnight: the next day begins
        date = date.addDays(1);
        msecs = 0;
    }
    if (date.year() > 9999)
        return std::nullopt;
    return DayParts{date, QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

int windowedYear(int twoDigitYear, int currentYear)
{
    const int windowStart = currentYear - 50;
    const int year = windowStart / 100 * 100 + twoDigitYear;
    return year < windowStart ? year + 100 : year;
}

// ---- temporary files ---------------------------------------------------------------------

// Letters and digits, valid in file names everywhere.
constexpr QStringView encodedNameCharacters =
    u"9y3GAcSjAsFKhjBi_y0WUNqZUpY2ldlQJDK7ea15YfANk58VkgR1XaMefS3XSqSyS2FAyGTRLGLg1X9pHba=";

// Also true for a dangling symbolic link, which exclusive creation refuses just the same.
bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// ---- compression -------------------------------------------------------------------------

constexpr qsizetype blockSize = 256 * 1024;

QString fileMessage(QStringView action, const QFile &file)
{
    return u"Cannot %1 file \"%2\": %3"_s.arg(action, QDir::toNativeSeparators(file.fileName()),
                                              file.errorString());
}

void checkZlib(int code)
{
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
        throw CompressionError(QString::fromLatin1(zError(code)));
}

int zlibLevel(int level)
{
    switch (level) {
    case 0:
        return Z_NO_COMPRESSION;
    case 1:
        return Z_BEST_SPEED;
    case 3:
        return Z_BEST_COMPRESSION;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

// The source read and the target written block by block, so files of any size pass through
// a fixed amount of memory. QFile closes both on every path.
class FileStreams
{
public:
    FileStreams(const QString &source, const QString &target)
        : m_source(source)
        , m_target(target)
        , m_input(blockSize, Qt::Uninitialized)
        , m_output(blockSize, Qt::Uninitialized)
    {
        if (!m_source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw FileError(fileMessage(u"open", m_source));
        if (!m_target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw FileError(fileMessage(u"create", m_target));
    }

    // Hands zlib the next block of the source; false at its end.
    bool feed(z_stream &stream)
    {
        const qint64 count = m_source.read(m_input.data(), m_input.size());
        if (count < 0)
            throw FileError(fileMessage(u"read", m_source));
        stream.next_in = reinterpret_cast<const Bytef *>(m_input.constData());
        stream.avail_in = uInt(count);
        return count > 0;
    }

    // Gives zlib an empty output block, runs one step and writes what it produced.
    int pump(z_stream &stream, int (*step)(z_streamp, int), int flush)
    {
        stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
        stream.avail_out = uInt(m_output.size());
        const int code = step(&stream, flush);
        checkZlib(code);
        const qint64 produced = m_output.size() - stream.avail_out;
        if (m_target.write(m_output.constData(), produced) != produced)
            throw FileError(fileMessage(u"write", m_target));
        return code;
    }

private:
    QFile m_source;
    QFile m_target;
    QByteArray m_input;
    QByteArray m_output;
};

class Deflater
{
public:
    explicit Deflater(int level)
    {
        checkZlib(deflateInit2(&m_stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
};

class Inflater
{
public:
    Inflater() { checkZlib(inflateInit2(&m_stream, 15)); }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
};

} // namespace

QString formatSize(qint64 size, bool withByteCount)
{
    struct Unit
    {
        qint64 threshold;
        double divisor;
        QStringView name;
    };
    static constexpr Unit units[] = {
        {1'000'000'000, 1024.0 * 1024 * 1024, u"GB"},
        {1'000'000, 1024.0 * 1024, u"MB"},
        {1'000, 1024.0, u"KB"},
    };
    const QString bytes = QString::number(size) + u"Bytes"_s;
    for (const Unit &unit : units) {
        if (size >= unit.threshold) {
            QString text = twoDecimals(double(size) / unit.divisor);
            text += unit.name;
            return withByteCount ? text + u" ("_s + bytes + u')' : text;
        }
    }
    return bytes;
}

double toDayCount(const QDateTime &local)
{
    if (!local.isValid())
        return 0;
    const QDateTime time = local.toLocalTime();
    return dayCount(time.date(), time.time());
}

QDateTime fromDayCount(double days)
{
    const std::optional<DayParts> parts = splitDayCount(days);
    return parts ? QDateTime(parts->date, parts->time) : QDateTime();
}

DateTimeFormatter::DateTimeFormatter(const QLocale &locale) : m_locale(locale)
{
    // Local times: a zone name would only widen the text.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\bt+\b\s*)"));
    m_timeFormat = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

// The day count already is a local date and time: shown as they are, with no time zone
// consulted (which would cost a look at the system's zone file per date).
QString DateTimeFormatter::text(double days) const
{
    const std::optional<DayParts> parts = splitDayCount(days);
    if (!parts)
        return {};
    const QDate date = parts->date;
    auto day = m_dayTexts.constFind(date.toJulianDay());
    if (day == m_dayTexts.cend())
        day = m_dayTexts.insert(date.toJulianDay(), m_locale.toString(date, QLocale::ShortFormat));
    if (parts->time == QTime(0, 0))
        return *day;
    return *day + u' ' + m_locale.toString(parts->time, m_timeFormat);
}

QString dateTimeText(double days, const QLocale &locale)
{
    return DateTimeFormatter(locale).text(days);
}

QString dateToText(double days)
{
    const std::optional<DayParts> parts = splitDayCount(days);
    if (!parts)
        return {};
    return u"%1/%2/%3 %4:%5:%6"_s.arg(twoDigits(parts->date.month()), twoDigits(parts->date.day()),
                                      u"%1"_s.arg(parts->date.year(), 4, 10, QChar(u'0')),
                                      twoDigits(parts->time.hour()), twoDigits(parts->time.minute()),
                                      twoDigits(parts->time.second()));
}

double textToDate(const QString &text, int currentYear)
{
    static const QRegularExpression pattern(
        uR"(^\s*([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{1,4}))?(?:\s+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\s*$)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const QString yearText = match.captured(3);
    const int year = yearText.isEmpty()     ? currentYear
                     : yearText.size() <= 2 ? windowedYear(yearText.toInt(), currentYear)
                                            : yearText.toInt();
    const QDate date(year, match.captured(1).toInt(), match.captured(2).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return 0;
    return dayCount(date, time);
}

quint32 hashText(QByteArrayView text)
{
    quint32 hash = 0;
    for (const char c : text) {
        hash = (hash << 4) + quint8(c);
        const quint32 high = hash & 0xF000'0000u;
        if (high != 0)
            hash ^= high >> 24;
        hash &= ~high;
    }
    return hash;
}

quint32 hashText(QStringView text)
{
    return hashText(QByteArrayView(text.toUtf8()));
}

std::mt19937 &runRandomGenerator()
{
    static std::mt19937 generator;
    return generator;
}

QString randomText(int count, std::mt19937 &generator)
{
    const QString characters = decodeText(encodedNameCharacters);
    std::uniform_int_distribution<qsizetype> position(0, characters.size() - 1);
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += characters[position(generator)];
    return text;
}

QString randomText(int count)
{
    return randomText(count, runRandomGenerator());
}

QString tempFolder()
{
    // QDir::tempPath() is empty when TMPDIR names a folder that does not exist. Keep that name
    // then, so that creating a file there fails and says where instead of landing in "/".
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        const QString named = qEnvironmentVariable("TMPDIR");
        folder = QDir::cleanPath(named.isEmpty() ? u"/tmp"_s : named);
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString newTempFileName()
{
    // Names already taken are simply skipped; any other failure will not go away by retrying.
    constexpr int failuresAllowed = 8;
    const QString folder = tempFolder();
    QString reason;
    for (int failures = 0; failures < failuresAllowed;) {
        const QString name = folder + randomText(8) + u".dat"_s;
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!nameTaken(name)) {
            ++failures;
            reason = file.errorString();
        }
    }
    throw FileError(u"Cannot create a temporary file in \"%1\": %2"_s.arg(
        QDir::toNativeSeparators(folder), reason));
}

qint64 getFileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

void writeAll(QFile &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0) {
            const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(errno);
            throw FileError(writeFailure(file, reason));
        }
        data += written;
        size -= written;
    }
}

QString writeFailure(const QFile &file, const QString &reason)
{
    if (file.fileName().isEmpty())
        return u"Cannot write to standard output: "_s + reason;
    return u"Cannot write file \"%1\": %2"_s.arg(QDir::toNativeSeparators(file.fileName()), reason);
}

bool fileExists(const QString &path)
{
    struct stat status;
    return ::stat(fileSystemName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<DeviceId> deviceOf(const QString &path)
{
    QString place = path;
    for (;;) {
        struct stat status;
        if (::stat(fileSystemName(place).constData(), &status) == 0)
            return DeviceId(status.st_dev);
        const QString above = QFileInfo(place).path();
        if (above == place || above.isEmpty())
            return std::nullopt;
        place = above;
    }
}

namespace {

// Where writing path creates a file when nothing is there yet: a symbolic link leads on to what
// it names (writers follow it), and the folder is taken by its canonical path.
QString creationPlace(const QString &path)
{
    constexpr int MostLinksFollowed = 40; // as the system itself follows them
    QFileInfo place(QFileInfo(path).absoluteFilePath());
    for (int links = 0; place.isSymLink() && links < MostLinksFollowed; ++links)
        place.setFile(place.symLinkTarget());
    const QString folder = QFileInfo(place.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? place.absolutePath() : folder) + u'/' + place.fileName();
}

} // namespace

std::optional<QString> inputReplacedBy(const QString &output, const QStringList &inputs)
{
    struct stat written;
    const bool exists = ::stat(QFile::encodeName(output).constData(), &written) == 0;
    const QString place = exists ? QString() : creationPlace(output);
    for (const QString &input : inputs) {
        struct stat read;
        if (::stat(QFile::encodeName(input).constData(), &read) == 0) {
            if (exists && read.st_dev == written.st_dev && read.st_ino == written.st_ino)
                return input;
        } else if (!exists && creationPlace(input) == place) {
            return input;
        }
    }
    return std::nullopt;
}

QString saveLeftoverPattern(const QString &catalogueName)
{
    return u"."_s + catalogueName + u".sumvane-XXXXXX.tmp"_s;
}

QString catalogueLockName(const QString &catalogueName)
{
    return u"."_s + catalogueName + u".sumvane.lock"_s;
}

bool isCatalogueWorkFile(const char *name)
{
    static const QRegularExpression pattern(uR"(^\..*\.sumvane(-[A-Za-z0-9]{6}\.tmp|\.lock)$)"_s);
    return name[0] == '.' && pattern.match(QFile::decodeName(name)).hasMatch();
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool catalogueCanCarry(QStringView name)
{
    // Unit by unit, without a copy: this runs for every name of every folder read.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i; // a pair: U+10000 and above, all XML characters
            continue;
        }
        if (!isXmlCharacter(unit)) // a lone surrogate is none either
            return false;
    }
    return true;
}

double getFileDateOf(const QString &path)
{
    // Read from the file system itself: Qt takes a time of exactly 0 (1 January 1970, 00:00 UTC)
    // for "unknown".
    const std::optional<RegularFileFacts> facts = regularFileFacts(path);
    return facts ? facts->date : -1;
}

double fileDateOfSeconds(qint64 secondsSinceEpoch)
{
    // The C library's local time: the same rules as QDateTime's, at a fraction of the cost, which
    // counts when a folder of many thousand files is read.
    const time_t seconds = time_t(secondsSinceEpoch);
    struct tm local;
    if (::localtime_r(&seconds, &local) == nullptr) {
        const QDateTime written = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toLocalTime();
        const QTime time = written.time();
        return dayCount(written.date(), QTime(time.hour(), time.minute(), time.second() / 2 * 2));
    }
    return dayCount(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                    QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59) / 2 * 2));
}

qint64 exactTimeOf(qint64 secondsSinceEpoch, qint64 nanoseconds)
{
    qint64 time = 0;
    if (__builtin_mul_overflow(secondsSinceEpoch, qint64(1'000'000'000), &time)
        || __builtin_add_overflow(time, nanoseconds, &time))
        return NoExactTime;
    return time;
}

std::optional<RegularFileFacts> regularFileFacts(const QString &path)
{
    struct stat status;
    if (::stat(fileSystemName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return RegularFileFacts{qint64(status.st_size), fileDateOfSeconds(status.st_mtime),
                            exactTimeOf(status.st_mtim.tv_sec, status.st_mtim.tv_nsec)};
}

namespace {

// A day count as whole seconds since 30 December 1899 00:00 on one straight line: before that
// day the whole part counts backwards while the fraction still counts forward.
qint64 secondsOfDayCount(double days)
{
    const double whole = std::trunc(days);
    return std::llround((whole + std::abs(days - whole)) * 86'400.0);
}

} // namespace

bool isSameVersion(qint64 storedSize, double storedDate, qint64 storedExactTime, const RegularFileFacts &found)
{
    if (storedSize != found.size)
        return false;
    if (storedExactTime != NoExactTime && found.exactTime != NoExactTime)
        return storedExactTime == found.exactTime;
    const auto isDate = [](double days) { return days > firstDay - 1 && days < endDay; };
    if (!isDate(storedDate) || !isDate(found.date))
        return false;
    constexpr qint64 Minute = 60;
    constexpr qint64 QuarterHour = 15 * Minute;
    constexpr qint64 LargestZoneShift = 14 * 60 * Minute;
    const qint64 stored = secondsOfDayCount(storedDate);
    qint64 onDisk = secondsOfDayCount(found.date);
    if ((stored % Minute + Minute) % Minute == 0) // stored to the minute, or at a whole minute
        onDisk -= (onDisk % Minute + Minute) % Minute;
    const qint64 shift = onDisk - stored;
    return shift == 0 || (shift % QuarterHour == 0 && std::abs(shift) <= LargestZoneShift);
}

void compressFile(const QString &source, const QString &target, int level)
{
    if (!QFileInfo::exists(source))
        return;
    FileStreams files(source, target);
    Deflater deflater(zlibLevel(level));
    z_stream &stream = deflater.stream();
    bool more = true;
    while (more) {
        more = files.feed(stream);
        const int flush = more ? Z_NO_FLUSH : Z_FINISH;
        do
            files.pump(stream, deflate, flush);
        while (stream.avail_out == 0);
    }
}

void decompressFile(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        return;
    FileStreams files(source, target);
    Inflater inflater;
    z_stream &stream = inflater.stream();
    int code = Z_OK;
    // Input that runs out before the stream's end leaves what was decoded so far.
    while (code != Z_STREAM_END && files.feed(stream)) {
        do
            code = files.pump(stream, inflate, Z_NO_FLUSH);
        while (stream.avail_out == 0 && code != Z_STREAM_END);
    }
}
