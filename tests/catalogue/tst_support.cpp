/*
 * Tests the catalogue's support helpers. These cover size text under different locales, day counts
 * measured from 1899-12-30, date text in both directions, a text hash, a decoder of encoded byte
 * text, random text drawn from one generator per run, new temporary file names, size and date
 * probes, and file compression to and from zlib streams. initTestCase builds a shared fixture
 * folder of plain, hidden and epoch-dated files, links and a pipe, while other tests make their
 * own QTemporaryDir. Guard classes change the default locale or TMPDIR for one test and restore
 * them on destruction. Compressed files are checked against Qt's own zlib, so packing and
 * unpacking are not judged only by each other.
 */
#include "catalogue/decodetext.h"
#include "catalogue/errors.h"
#include "catalogue/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// m_saved is default-constructed, which takes the current default locale, before the constructor
// body installs the new one. The destructor therefore restores exactly what was there before.
class DefaultLocaleOverride
{
public:
    explicit DefaultLocaleOverride(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocaleOverride() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Both members are initialised before the constructor body changes TMPDIR, so they record the
// earlier state. m_wasSet lets the destructor unset a variable that was absent, rather than
// leaving it set to an empty value.
class TemporaryFolderOverride
{
public:
    explicit TemporaryFolderOverride(const QString &folder)
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderOverride()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_saved);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_saved = qgetenv("TMPDIR");
    bool m_wasSet = qEnvironmentVariableIsSet("TMPDIR");
};

// The message of the expected error, or a text saying that none was thrown.
template<typename ErrorType, typename Call>
QString thrownMessage(Call call)
{
    // Exceptions of any other type leave this helper and fail the test. Returning a fixed text
    // when nothing is thrown makes that case show up as a mismatch in the caller's comparison.
    try {
        call();
    } catch (const ErrorType &error) {
        return error.message();
    }
    return u"(nothing thrown)"_s;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate makes rewriting an existing file, such as "unpacked" in compressionRoundTrip, start
    // from empty.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker text lets a missing output compare unequal to an expected empty result, instead
    // of passing as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // The file must be open before setFileTime can be used. ReadWrite opens it without truncating
    // the content just written.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Text and noise, larger than the helpers' blocks so that several pass in both directions.
QByteArray sampleContent()
{
    // At least 300000 bytes of numbered text lines are followed by 400000 bytes from a generator
    // with the fixed seed 7, so the content is the same on every run. Text that compresses well is
    // mixed with bytes that hardly compress at all.
    QByteArray content;
    for (int line = 0; content.size() < 300'000; ++line)
        content += "record " + QByteArray::number(line) + " of the catalogue;"
                   + QByteArray::number(line * 2654435761u, 16) + '\n';
    std::mt19937 noise(7);
    for (int i = 0; i < 400'000; ++i)
        content += char(noise());
    return content;
}

// A zlib stream made by Qt's own zlib, without qCompress's length prefix.
QByteArray independentStream(const QByteArray &content)
{
    // qCompress puts a 4-byte big-endian length before the zlib stream. Dropping it leaves a bare
    // stream, the form compressFile writes.
    return qCompress(content, 9).mid(4);
}

QByteArray independentlyInflated(const QByteArray &stream, qsizetype expectedSize)
{
    // Rebuilds the length prefix that qUncompress needs in front of a bare stream.
    QByteArray prefixed(4, '\0');
    qToBigEndian(quint32(expectedSize), prefixed.data());
    return qUncompress(prefixed + stream);
}

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

// Day count 0. textToDate returns 0 for text it cannot read, so failing rows in textToDate_data
// expect this date.
const QDateTime dayZero = at(1899, 12, 30);

} // namespace

class TestSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void runGeneratorStartsUnseeded();

    void formatSize_data();
    void formatSize();

    void dayCounts_data();
    void dayCounts();
    void fromDayCountEdges_data();
    void fromDayCountEdges();
    void dateToText_data();
    void dateToText();
    void textToDate_data();
    void textToDate();
    void dateTextKeepsTheMinute_data();
    void dateTextKeepsTheMinute();

    void hashText_data();
    void hashText();

    void decodeBytes_data();
    void decodeBytes();
    void titleText();

    void randomTextDrawsFromLettersAndDigits();
    void randomTextIsDeterministic();

    void newTempFileNameCreatesNewEmptyFiles();
    void newTempFileNameSkipsTakenNames_data();
    void newTempFileNameSkipsTakenNames();
    void newTempFileNameFailsWithoutFolder();

    void fileProbes_data();
    void namesTheCatalogueCanCarry_data();
    void namesTheCatalogueCanCarry();
    void fileProbes();
    void sizeBeyond32Bits();
    void outputsThatReplaceInputs_data();
    void outputsThatReplaceInputs();

    void compressionRoundTrip_data();
    void compressionRoundTrip();
    void missingSourceDoesNothing();
    void decompressTruncatedStream_data();
    void decompressTruncatedStream();
    void decompressIgnoresTrailingBytes_data();
    void decompressIgnoresTrailingBytes();
    void decompressDamagedStream_data();
    void decompressDamagedStream();
    void uncreatableTargetThrowsFileError_data();
    void uncreatableTargetThrowsFileError();

private:
    QString fixturePath(const QString &name) const { return QDir(m_fixture.path()).filePath(name); }

    QTemporaryDir m_fixture;
};

// file.txt is stamped at 31.456 seconds and .hidden at 5.5 seconds. fileProbes expects 10:20:30
// and 03:04:04, the even second at or below each stamp.
void TestSupport::initTestCase()
{
    QVERIFY(m_fixture.isValid());
    writeFile(fixturePath(u"file.txt"_s), "12345");
    writeFile(fixturePath(u".hidden"_s), "abc");
    setModificationTime(fixturePath(u"file.txt"_s), at(2021, 6, 15, 10, 20, 31, 456));
    setModificationTime(fixturePath(u".hidden"_s), at(2003, 1, 2, 3, 4, 5, 500));
    writeFile(fixturePath(u"epoch"_s), "e");
    setModificationTime(fixturePath(u"epoch"_s), QDateTime::fromSecsSinceEpoch(0));
    QVERIFY(QDir(m_fixture.path()).mkdir(u"folder"_s));
    // Links to a file, to a folder and to nothing, and a pipe: each probes how getFileSizeOf and
    // getFileDateOf treat entries other than plain files.
    QVERIFY(QFile::link(fixturePath(u"file.txt"_s), fixturePath(u"link-to-file"_s)));
    QVERIFY(QFile::link(fixturePath(u"folder"_s), fixturePath(u"link-to-folder"_s)));
    QVERIFY(QFile::link(fixturePath(u"nowhere"_s), fixturePath(u"dangling"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(fixturePath(u"fifo"_s)).constData(), 0600), 0);
}

void TestSupport::runGeneratorStartsUnseeded()
{
    // Compares equal to a default-seeded generator only if nothing has drawn from the run's
    // generator yet. This test must therefore stay ahead of those that call randomText or
    // newTempFileName.
    QVERIFY(runRandomGenerator() == std::mt19937());
}

void TestSupport::formatSize_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("withByteCount");
    QTest::addColumn<QString>("expected");

    // The unit changes once a size reaches 1000 of the smaller unit, but the divisor is 1024. For
    // example, 1000 / 1024 = 0.977 gives "0.98KB", and 999999 / 1024 = 976.56. GB is the largest
    // unit, so the largest qint64 gives 2^63 / 2^30 = 8589934592.00.
    const QLocale c = QLocale::c();
    const qint64 largest = std::numeric_limits<qint64>::max();
    QTest::newRow("zero") << c << qint64(0) << false << u"0Bytes"_s;
    QTest::newRow("999") << c << qint64(999) << false << u"999Bytes"_s;
    QTest::newRow("1000") << c << qint64(1000) << false << u"0.98KB"_s;
    QTest::newRow("999999") << c << qint64(999'999) << false << u"976.56KB"_s;
    QTest::newRow("1000000") << c << qint64(1'000'000) << false << u"0.95MB"_s;
    QTest::newRow("999999999") << c << qint64(999'999'999) << false << u"953.67MB"_s;
    QTest::newRow("1000000000") << c << qint64(1'000'000'000) << false << u"0.93GB"_s;
    QTest::newRow("largest") << c << largest << false << u"8589934592.00GB"_s;
    // Negative sizes never change unit and never get a byte count.
    QTest::newRow("-1") << c << qint64(-1) << false << u"-1Bytes"_s;
    QTest::newRow("large negative") << c << qint64(-5'000'000'000) << false << u"-5000000000Bytes"_s;

    // The byte count is added in brackets only when the size was given in KB, MB or GB.
    QTest::newRow("count after KB") << c << qint64(1000) << true << u"0.98KB (1000Bytes)"_s;
    QTest::newRow("count after MB") << c << qint64(1'500'000) << true << u"1.43MB (1500000Bytes)"_s;
    QTest::newRow("count after GB")
        << c << qint64(3'221'225'472) << true << u"3.00GB (3221225472Bytes)"_s;
    QTest::newRow("no count after Bytes") << c << qint64(999) << true << u"999Bytes"_s;
    QTest::newRow("no count after negative") << c << qint64(-1) << true << u"-1Bytes"_s;

    // The default locale chooses the decimal separator. Long numbers get no group separators even
    // where the locale would use them.
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("comma") << german << qint64(999'999) << true << u"976,56KB (999999Bytes)"_s;
    QTest::newRow("no group separators")
        << german << largest << true << u"8589934592,00GB (9223372036854775807Bytes)"_s;
    QTest::newRow("french") << QLocale(QLocale::French, QLocale::France) << qint64(1'500'000) << false
                            << u"1,43MB"_s;
}

void TestSupport::formatSize()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, size);
    QFETCH(bool, withByteCount);
    QFETCH(QString, expected);

    // ::formatSize reads the locale through the default, which this guard sets for the current row
    // only.
    const DefaultLocaleOverride localeOverride(locale);
    QCOMPARE(::formatSize(size, withByteCount), expected);
}

void TestSupport::dayCounts_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<double>("days");

    QTest::newRow("day zero") << dayZero << 0.0;
    QTest::newRow("next day") << at(1899, 12, 31) << 1.0;
    // 1900 has no 29 February, so 1 March 1900 is 2 + 31 + 28 = 61 days after day zero.
    QTest::newRow("1900 is no leap year") << at(1900, 3, 1) << 61.0;
    // 14:07 is 847 minutes, as a fraction of the 1440 minutes in a day.
    QTest::newRow("afternoon") << at(2005, 3, 15, 14, 7) << 38426 + 847 / 1440.0;
    QTest::newRow("last millisecond of a leap day")
        << at(2024, 2, 29, 23, 59, 59, 999) << 45351 + 86'399'999 / 86'400'000.0;
    // Below zero, the whole part gives the day and the fraction, with the same sign, gives the
    // time. So 06:00 on the day before day zero is -1.25, and 18:00 is -1.75 rather than -0.25.
    QTest::newRow("morning before day zero") << at(1899, 12, 29, 6) << -1.25;
    QTest::newRow("evening before day zero") << at(1899, 12, 29, 18) << -1.75;
    QTest::newRow("noon in 1800") << at(1800, 1, 1, 12) << -36522.5;
    QTest::newRow("first day") << at(1, 1, 1) << -693593.0;
    QTest::newRow("last millisecond")
        << at(9999, 12, 31, 23, 59, 59, 999) << 2958465 + 86'399'999 / 86'400'000.0;
}

void TestSupport::dayCounts()
{
    QFETCH(QDateTime, local);
    QFETCH(double, days);

    // Exact: the conversion of every catalogue date goes through here.
    const double converted = toDayCount(local);
    // The plain == avoids QCOMPARE's fuzzy comparison of doubles. The 17 significant digits show
    // the exact value on failure.
    QVERIFY2(converted == days, qPrintable(QString::number(converted, 'g', 17)));
    QCOMPARE(fromDayCount(days), local);
    QCOMPARE(fromDayCount(toDayCount(local)), local);
}

void TestSupport::fromDayCountEdges_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Rounding to the millisecond carries into the next day: 1.9999999999 is 1900-01-01 00:00.
    // Likewise -1.9999999999, the very end of 29 December, becomes day zero.
    QTest::newRow("rounds up into the next day") << 1.9999999999 << at(1900, 1, 1);
    QTest::newRow("rounds up into day zero") << -1.9999999999 << dayZero;
    // A value between -1 and 0 has whole part 0, so it is day zero with the time taken from the
    // fraction: -0.5 is noon.
    QTest::newRow("between -1 and 0 is day zero") << -0.5 << at(1899, 12, 30, 12);
    QTest::newRow("noon of the first day") << -693593.5 << at(1, 1, 1, 12);
    // This value rounds past 9999-12-31, outside the range, so it gives an invalid QDateTime, as
    // do values beyond the range, NaN and infinities.
    QTest::newRow("rounds up beyond the last day") << 2958465.999999999 << QDateTime();
    QTest::newRow("after the last day") << 2958466.0 << QDateTime();
    QTest::newRow("before the first day") << -693594.0 << QDateTime();
    QTest::newRow("NaN") << nan << QDateTime();
    QTest::newRow("infinity") << infinity << QDateTime();
    QTest::newRow("minus infinity") << -infinity << QDateTime();
}

void TestSupport::fromDayCountEdges()
{
    QFETCH(double, days);
    QFETCH(QDateTime, expected);

    QCOMPARE(fromDayCount(days), expected);
}

void TestSupport::dateToText_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected");

    // Four-digit years and seconds, so that every date reads back as it was.
    QTest::newRow("seconds kept") << toDayCount(at(2005, 3, 15, 14, 7, 31)) << u"03/15/2005 14:07:31"_s;
    // Seconds are cut, not rounded: 59.999 prints as 59.
    QTest::newRow("never rounded to the second")
        << toDayCount(at(2005, 3, 15, 14, 7, 59, 999)) << u"03/15/2005 14:07:59"_s;
    // 1e-10 days is under 9 microseconds. The count is rounded to the millisecond before seconds
    // are cut, so 14:07 minus that still prints 14:07:00 and not 14:06:59.
    QTest::newRow("a hair below the minute")
        << toDayCount(at(2005, 3, 15, 14, 7)) - 1e-10 << u"03/15/2005 14:07:00"_s;
    QTest::newRow("a century ago") << toDayCount(at(1975, 3, 15, 14, 7, 31)) << u"03/15/1975 14:07:31"_s;
    QTest::newRow("day zero") << 0.0 << u"12/30/1899 00:00:00"_s;
    QTest::newRow("before day zero") << -1.25 << u"12/29/1899 06:00:00"_s;
    QTest::newRow("year 2000") << toDayCount(at(2000, 1, 1)) << u"01/01/2000 00:00:00"_s;
    // Years always have four digits, so year 75 prints as "0075" and cannot later be read as a
    // two-digit year.
    QTest::newRow("year 75") << toDayCount(at(75, 6, 1)) << u"06/01/0075 00:00:00"_s;
    QTest::newRow("last second") << toDayCount(at(9999, 12, 31, 23, 59, 30)) << u"12/31/9999 23:59:30"_s;
    // Counts that do not convert to a valid date give empty text.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QString();
    QTest::newRow("far future") << 1e12 << QString();
    QTest::newRow("far past") << -1e7 << QString();
}

void TestSupport::dateToText()
{
    QFETCH(double, days);
    QFETCH(QString, expected);

    // The German default locale does not change the month/day/year order or the separators.
    const DefaultLocaleOverride localeOverride(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(::dateToText(days), expected);
}

void TestSupport::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime afternoon = at(2005, 3, 15, 14, 7);
    // A two-digit year is placed in the window from currentYear - 50 to currentYear + 49. Read in
    // 2024, that window is 1974 to 2073, so "74" is 1974, "73" is 2073 and "60" is 2060. Read in
    // 1955, the window is 1905 to 2004, so "05" is 1905.
    QTest::newRow("read in 2024") << u"03/15/05 14:07"_s << 2024 << afternoon;
    QTest::newRow("read in 1956") << u"03/15/05 14:07"_s << 1956 << afternoon;
    QTest::newRow("read in 2055") << u"03/15/05 14:07"_s << 2055 << afternoon;
    QTest::newRow("read in 1955") << u"03/15/05 14:07"_s << 1955 << at(1905, 3, 15, 14, 7);
    QTest::newRow("read in 2056") << u"03/15/05 14:07"_s << 2056 << at(2105, 3, 15, 14, 7);
    QTest::newRow("60 in 2024") << u"03/15/60"_s << 2024 << at(2060, 3, 15);
    QTest::newRow("80 in 2024") << u"03/15/80"_s << 2024 << at(1980, 3, 15);
    QTest::newRow("window start") << u"03/15/74"_s << 2024 << at(1974, 3, 15);
    QTest::newRow("window end") << u"03/15/73"_s << 2024 << at(2073, 3, 15);
    QTest::newRow("single digits") << u"3/5/5 4:7"_s << 2024 << at(2005, 3, 5, 4, 7);
    // Three- and four-digit years are taken as written.
    QTest::newRow("four-digit year") << u"03/15/1805"_s << 2024 << at(1805, 3, 15);
    QTest::newRow("three-digit year") << u"03/15/105"_s << 2024 << at(105, 3, 15);
    // Without a year, the given current year is used.
    QTest::newRow("no year") << u"03/15"_s << 2024 << at(2024, 3, 15);
    QTest::newRow("no year, with time") << u"03/15 14:07"_s << 1999 << at(1999, 3, 15, 14, 7);
    QTest::newRow("seconds") << u"03/15/05 14:07:31"_s << 2024 << at(2005, 3, 15, 14, 7, 31);
    QTest::newRow("surrounding spaces") << u" 03/15/05  14:07 "_s << 2024 << afternoon;
    QTest::newRow("leap day") << u"02/29/04"_s << 2024 << at(2004, 2, 29);

    // Unreadable or impossible text gives day count 0, which reads back as dayZero. This covers
    // invalid numbers, an hour without minutes, other separators, day-first order and trailing
    // words.
    QTest::newRow("empty") << QString() << 2024 << dayZero;
    QTest::newRow("month 13, day 45") << u"13/45/05"_s << 2024 << dayZero;
    QTest::newRow("no such day") << u"02/29/05"_s << 2024 << dayZero;
    QTest::newRow("year 0") << u"03/15/0000"_s << 2024 << dayZero;
    QTest::newRow("hour 24") << u"03/15/05 24:00"_s << 2024 << dayZero;
    QTest::newRow("minute 60") << u"03/15/05 14:60"_s << 2024 << dayZero;
    QTest::newRow("hour without minutes") << u"03/15/05 14"_s << 2024 << dayZero;
    QTest::newRow("other separators") << u"03-15-05 14.07"_s << 2024 << dayZero;
    QTest::newRow("day first") << u"15.03.2005"_s << 2024 << dayZero;
    QTest::newRow("words") << u"yesterday"_s << 2024 << dayZero;
    QTest::newRow("trailing text") << u"03/15/05 14:07 pm"_s << 2024 << dayZero;
}

void TestSupport::textToDate()
{
    QFETCH(QString, text);
    QFETCH(int, currentYear);
    QFETCH(QDateTime, expected);

    const DefaultLocaleOverride localeOverride(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(fromDayCount(::textToDate(text, currentYear)), expected);
    // Checks that the override was in force during the call, so the rows above really show that
    // the German default locale does not change how text is read.
    QCOMPARE(QLocale().name(), u"de_DE"_s);
}

void TestSupport::dateTextKeepsTheMinute_data()
{
    QTest::addColumn<QDateTime>("local");

    QTest::newRow("afternoon") << at(2005, 3, 15, 14, 7, 31, 250);
    QTest::newRow("last second of a year") << at(1999, 12, 31, 23, 59, 59, 999);
    QTest::newRow("leap day") << at(2024, 2, 29, 0, 0, 59);
}

void TestSupport::dateTextKeepsTheMinute()
{
    QFETCH(QDateTime, local);

    const QString text = ::dateToText(toDayCount(local));
    const QTime time = local.time();
    // Date text keeps seconds but not milliseconds, so the expected value drops them.
    const QDateTime second(local.date(), QTime(time.hour(), time.minute(), time.second()));
    // Read in a year whose window would put a two-digit year in another century.
    QCOMPARE(fromDayCount(::textToDate(text, local.date().year() + 80)), second);
}

void TestSupport::hashText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("a") << QByteArray("a") << 0x61u;
    // Each step shifts the sum four bits left and adds the byte: "a" gives 0x61, "ab" gives 0x610
    // + 0x62 = 0x672, and "abc" gives 0x6720 + 0x63 = 0x6783.
    QTest::newRow("ab") << QByteArray("ab") << 0x672u;
    QTest::newRow("abc") << QByteArray("abc") << 0x6783u;
    QTest::newRow("high nibble folded") << QByteArray("abcdefgh") << 0x89abaa8u;
    QTest::newRow("md5 text") << QByteArray("d41d8cd98f00b204e9800998ecf8427e") << 0x403ee85u;
    QTest::newRow("bytes above 127") << QByteArray(8, '\xff') << 0x10efu;
}

void TestSupport::hashText()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, expected);

    QCOMPARE(::hashText(text), expected);
    // Whatever the input, the top four bits of the result are zero.
    QCOMPARE(::hashText(text) & 0xF000'0000u, 0u);
}

void TestSupport::decodeBytes_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QByteArray>("expected");

    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += char(byte);

    QTest::newRow("empty") << QString() << QByteArray();
    // Every four characters give three bytes. A final group of fewer than four characters gives
    // nothing, so three characters decode to empty.
    QTest::newRow("three characters") << u"fpS"_s << QByteArray();
    QTest::newRow("one group") << u"fpSB"_s << QByteArray("Sum");
    QTest::newRow("incomplete group ignored") << u"fpSBlj"_s << QByteArray("Sum");
    QTest::newRow("two groups") << u"fpSBljqP"_s << QByteArray("Sumvan");
    // Padding at the end of a group shortens its output: two "=" leave one byte and one "=" leaves
    // two.
    QTest::newRow("two padding characters") << u"fC=="_s << QByteArray("S");
    QTest::newRow("one padding character") << u"fpf="_s << QByteArray("Su");
    // A NUL ends the text, and the group it falls in is dropped with everything after it.
    QTest::newRow("NUL ends the text") << u"fpSB\0ljqP"_s << QByteArray("Sum");
    QTest::newRow("NUL in the first group") << u"fp\0SBljqP"_s << QByteArray();
    QTest::newRow("every byte")
        << u"TT5vTCeq76UEveI4bTgHbRTY5FLfqY9Dc7ahcRClNFw6EkEG3vfj3Z6KVOii4kQWLb5ZLue21GUQHXIxnbg.ng77"
           "ea15YfANk58VkgR1XaMefS3XSqSyS2FAy8BUDS0z9cqO9sY8AjlIhyKt_c2P_p7RUd1glDApJN8oJpRMzd.T69Vb"
           "FEycFQO3OIPLG9ona3cka0kS8KJ9jAr_d3sJdovFIrHaKhhdrVjrroZBtr.Ci_VuB4ysBxO0PtPwW_omCLNvCwXq"
           "RizEZUt4uLpHuMbYgBnf2l_Ds1dhsMulpBm6QJ4G0HDj0.GKoPWixJxWwnNZwmX2MWzQ.ztxmnp.mC=="_s
        << everyByte;
}

void TestSupport::decodeBytes()
{
    QFETCH(QString, encoded);
    QFETCH(QByteArray, expected);

    QCOMPARE(::decodeBytes(encoded), expected);
    // decodeText is the UTF-8 reading of the same bytes.
    QCOMPARE(decodeText(encoded), QString::fromUtf8(expected));
}

void TestSupport::titleText()
{
    QCOMPARE(::titleText(), u"Sumvane - MD5 效验值"_s);
}

void TestSupport::randomTextDrawsFromLettersAndDigits()
{
    std::mt19937 generator;
    QCOMPARE(randomText(0, generator), QString());

    const QString text = randomText(5000, generator);
    QCOMPARE(text.size(), 5000);
    // 5000 draws are enough to meet every one of the 26 + 26 + 10 ASCII letters and digits. The
    // loop checks that nothing else appears.
    const QSet<QChar> drawn(text.cbegin(), text.cend());
    for (const QChar c : drawn)
        QVERIFY2(c.isLetterOrNumber() && c.unicode() < 128, qPrintable(QString(c)));
    QCOMPARE(drawn.size(), 26 + 26 + 10);
}

void TestSupport::randomTextIsDeterministic()
{
    std::mt19937 first;
    std::mt19937 second;
    QCOMPARE(randomText(32, first), randomText(32, second));

    // A copy of the run's generator predicts the next randomText call without a generator, which
    // shows that this overload draws from the run's generator.
    std::mt19937 preview = runRandomGenerator();
    QCOMPARE(randomText(32), randomText(32, preview));
    // The run's generator goes on drawing rather than starting over.
    QVERIFY(randomText(32) != randomText(32));
}

void TestSupport::newTempFileNameCreatesNewEmptyFiles()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const TemporaryFolderOverride temporaryFolder(folder.path());
    // tempFolder takes TMPDIR and adds a trailing slash.
    QCOMPARE(tempFolder(), folder.path() + u'/');

    const QString first = newTempFileName();
    const QString second = newTempFileName();
    QVERIFY(first != second);
    static const QRegularExpression shape(u"^[A-Za-z0-9]{8}\\.dat$"_s);
    for (const QString &name : {first, second}) {
        const QFileInfo info(name);
        QVERIFY2(info.isFile(), qPrintable(name));
        QCOMPARE(info.size(), qint64(0));
        QCOMPARE(info.absolutePath(), folder.path());
        QVERIFY2(shape.match(info.fileName()).hasMatch(), qPrintable(name));
    }
}

void TestSupport::newTempFileNameSkipsTakenNames_data()
{
    QTest::addColumn<bool>("plantLink");

    QTest::newRow("a file") << false;
    QTest::newRow("a dangling symbolic link") << true;
}

void TestSupport::newTempFileNameSkipsTakenNames()
{
    QFETCH(bool, plantLink);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const TemporaryFolderOverride temporaryFolder(folder.path());

    // Take the names the next calls would try first; a long run of taken names must not
    // use up the attempts that are meant for real failures.
    std::mt19937 preview = runRandomGenerator();
    QStringList planted;
    for (int i = 0; i < 20; ++i)
        planted += tempFolder() + randomText(8, preview) + u".dat"_s;
    // Every planted link points at victim, which does not exist. If newTempFileName opened a
    // planted name and followed its link, victim would appear, which the last check rules out.
    const QString victim = folder.filePath(u"victim"_s);
    for (const QString &name : std::as_const(planted)) {
        if (plantLink)
            QVERIFY(QFile::link(victim, name));
        else
            writeFile(name, "planted");
    }

    const QString name = newTempFileName();
    QVERIFY(!planted.contains(name));
    QVERIFY(QFileInfo(name).isFile());
    for (const QString &taken : std::as_const(planted)) {
        // The planted entries must be left exactly as they were: links stay links and files keep
        // their content.
        QCOMPARE(QFileInfo(taken).isSymLink(), plantLink);
        if (!plantLink)
            QCOMPARE(readFile(taken), QByteArray("planted"));
    }
    QVERIFY(!QFileInfo::exists(victim));
}

void TestSupport::newTempFileNameFailsWithoutFolder()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(u"missing"_s);
    // TMPDIR names a folder that does not exist, so no temporary file can be created there.
    const TemporaryFolderOverride temporaryFolder(missing);
    QCOMPARE(tempFolder(), missing + u'/');

    const QString message = thrownMessage<FileError>([] { newTempFileName(); });
    // The message quotes the folder with its trailing slash, as tempFolder returns it.
    QVERIFY2(message.startsWith(u"Cannot create a temporary file in \""_s + missing + u"/\""_s),
             qPrintable(message));
}

void TestSupport::namesTheCatalogueCanCarry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("carried");
    QTest::newRow("plain") << u"photo 1.jpg"_s << true;
    QTest::newRow("Chinese") << u"文件.txt"_s << true;
    QTest::newRow("a pair of surrogates") << u"smile 😀.png"_s << true;
    // Tab, line feed and carriage return are allowed, unlike the other control characters such as
    // the bell on the next row but one.
    QTest::newRow("tab and line breaks") << u"a\tb\nc\rd"_s << true;
    QTest::newRow("replacement character") << u"a\uFFFDb"_s << true;
    QTest::newRow("control character") << u"bell\x07"_s << false;
    // Lone surrogates of either kind and U+FFFE are refused. U+FFFD and a proper surrogate pair
    // are carried.
    QTest::newRow("lone high surrogate") << (u"a"_s + QChar(0xD83D) + u"b"_s) << false;
    QTest::newRow("lone low surrogate at the end") << (u"a"_s + QChar(0xDE00)) << false;
    QTest::newRow("not a character") << (u"a"_s + QChar(0xFFFE)) << false;
}

void TestSupport::namesTheCatalogueCanCarry()
{
    QFETCH(QString, name);
    QFETCH(bool, carried);
    QCOMPARE(catalogueCanCarry(name), carried);
}

void TestSupport::fileProbes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QDateTime>("date");

    QTest::newRow("file") << u"file.txt"_s << qint64(5) << at(2021, 6, 15, 10, 20, 30);
    QTest::newRow("hidden file") << u".hidden"_s << qint64(3) << at(2003, 1, 2, 3, 4, 4);
    QTest::newRow("link to a file") << u"link-to-file"_s << qint64(5) << at(2021, 6, 15, 10, 20, 30);
    // fromDayCount yields local time, so the epoch is compared in local time.
    QTest::newRow("dated at the epoch") << u"epoch"_s << qint64(1)
                                        << QDateTime::fromSecsSinceEpoch(0).toLocalTime();
    // Anything that is not a plain file, reached directly or through a link, gives size -1 and
    // date -1.0. This includes folders, links to folders, dangling links, missing paths, pipes,
    // devices and the empty path.
    QTest::newRow("folder") << u"folder"_s << qint64(-1) << QDateTime();
    QTest::newRow("link to a folder") << u"link-to-folder"_s << qint64(-1) << QDateTime();
    QTest::newRow("dangling link") << u"dangling"_s << qint64(-1) << QDateTime();
    QTest::newRow("missing") << u"missing.txt"_s << qint64(-1) << QDateTime();
    QTest::newRow("pipe") << u"fifo"_s << qint64(-1) << QDateTime();
    QTest::newRow("device") << u"/dev/null"_s << qint64(-1) << QDateTime();
    QTest::newRow("empty path") << QString() << qint64(-1) << QDateTime();
}

void TestSupport::fileProbes()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QDateTime, date);

    // The empty name stays empty. fixturePath would otherwise turn it into the fixture folder
    // itself, which would probe a folder instead.
    const QString path = name.isEmpty() ? name : fixturePath(name);
    QCOMPARE(getFileSizeOf(path), size);
    const double days = getFileDateOf(path);
    if (date.isValid())
        QCOMPARE(fromDayCount(days), date);
    else
        QCOMPARE(days, -1.0);
}

void TestSupport::sizeBeyond32Bits()
{
    const QString path = fixturePath(u"sparse.bin"_s);
    // 3 GiB is 3221225472 bytes, above the largest signed 32-bit value, 2147483647.
    const qint64 threeGiB = 3LL * 1024 * 1024 * 1024;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(threeGiB))
            QSKIP("the file system refuses a 3 GiB file");
    }
    QCOMPARE(getFileSizeOf(path), threeGiB);
    QFile::remove(path);
}

void TestSupport::compressionRoundTrip_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("stored");

    // Levels 0 and 1 share a header. Level 2 and any value outside 0 to 3 take the default header,
    // and 3 takes the best.
    QTest::newRow("0 stored") << 0 << QByteArray("\x78\x01") << true;
    QTest::newRow("1 fastest") << 1 << QByteArray("\x78\x01") << false;
    QTest::newRow("2 default") << 2 << QByteArray("\x78\x9c") << false;
    QTest::newRow("3 best") << 3 << QByteArray("\x78\xda") << false;
    QTest::newRow("other default") << -7 << QByteArray("\x78\x9c") << false;
}

void TestSupport::compressionRoundTrip()
{
    QFETCH(int, level);
    QFETCH(QByteArray, header);
    QFETCH(bool, stored);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString original = folder.filePath(u"original"_s);
    const QString packed = folder.filePath(u"packed"_s);
    const QString unpacked = folder.filePath(u"unpacked"_s);
    const QByteArray content = sampleContent();
    writeFile(original, content);
    writeFile(unpacked, content + content); // must be replaced, not overwritten in place

    compressFile(original, packed, level);
    const QByteArray stream = readFile(packed);
    QCOMPARE(stream.left(2), header);
    // At level 0 the data is stored uncompressed with block framing, so the output is larger than
    // the content. Every other level makes it smaller.
    QCOMPARE(stream.size() > content.size(), stored);
    QVERIFY(independentlyInflated(stream, content.size()) == content);

    decompressFile(packed, unpacked);
    // "unpacked" held twice the content beforehand. Any leftover tail from writing in place would
    // fail this equality.
    QVERIFY(readFile(unpacked) == content);
}

void TestSupport::missingSourceDoesNothing()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(u"missing"_s);
    const QString target = folder.filePath(u"target"_s);

    // A missing source neither throws nor creates a target; a throw would fail the test.
    compressFile(missing, target, 3);
    QVERIFY(!QFileInfo::exists(target));
    decompressFile(missing, target);
    QVERIFY(!QFileInfo::exists(target));
}

void TestSupport::decompressTruncatedStream_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("complete");

    QTest::newRow("empty") << 0 << false;
    QTest::newRow("header only") << 2 << false;
    QTest::newRow("half") << -1 << false;
    // -4 keeps everything but the stream's last four bytes, the checksum, so all the content still
    // comes out.
    QTest::newRow("checksum missing") << -4 << true;
}

void TestSupport::decompressTruncatedStream()
{
    QFETCH(int, kept);
    QFETCH(bool, complete);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray content = sampleContent();
    const QByteArray stream = independentStream(content);
    // The kept column maps to a byte count: -1 means half the stream, other negatives count back
    // from the end, and zero or more is a byte count. For example, kept -4 with a stream of N
    // bytes keeps N - 4.
    const qsizetype keep = kept == -1 ? stream.size() / 2 : kept < 0 ? stream.size() + kept : kept;
    writeFile(folder.filePath(u"packed"_s), stream.left(keep));

    // A truncated stream does not throw. Whatever was inflated before the end is written, and it
    // is always a prefix of the content.
    decompressFile(folder.filePath(u"packed"_s), folder.filePath(u"unpacked"_s));
    const QByteArray result = readFile(folder.filePath(u"unpacked"_s));
    QVERIFY(content.startsWith(result));
    QCOMPARE(result.size() == content.size(), complete);
    if (kept == -1)
        QVERIFY(result.size() > content.size() / 4);
}

void TestSupport::decompressIgnoresTrailingBytes_data()
{
    QTest::addColumn<QByteArray>("trailer");

    QTest::newRow("garbage") << QByteArray("garbage after the stream");
    QTest::newRow("second stream") << independentStream("another document");
}

void TestSupport::decompressIgnoresTrailingBytes()
{
    QFETCH(QByteArray, trailer);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray content = sampleContent();
    // Whatever follows the end of the first stream is ignored, even a second complete stream.
    writeFile(folder.filePath(u"packed"_s), independentStream(content) + trailer);

    decompressFile(folder.filePath(u"packed"_s), folder.filePath(u"unpacked"_s));
    QVERIFY(readFile(folder.filePath(u"unpacked"_s)) == content);
}

void TestSupport::decompressDamagedStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");

    QByteArray damaged = independentStream(sampleContent());
    // Sixteen bytes in the middle are inverted, so the header is still good and the error shows up
    // only while inflating.
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i)
        damaged[i] = char(~damaged[i]);

    QTest::newRow("not a zlib header") << QByteArray("PK\x03\x04 not zlib at all") << u"data error"_s;
    QTest::newRow("damaged data") << damaged << u"data error"_s;
    QTest::newRow("needs a dictionary")
        << QByteArray::fromHex("7820000000014b040000") << u"need dictionary"_s;
}

void TestSupport::decompressDamagedStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFile(folder.filePath(u"packed"_s), stream);

    // The damaged-stream rows expect a CompressionError whose message is the text given in the
    // row.
    QCOMPARE(thrownMessage<CompressionError>([&] {
                 decompressFile(folder.filePath(u"packed"_s), folder.filePath(u"unpacked"_s));
             }),
             message);
}

void TestSupport::uncreatableTargetThrowsFileError_data()
{
    QTest::addColumn<bool>("compress");

    QTest::newRow("compress") << true;
    QTest::newRow("decompress") << false;
}

void TestSupport::uncreatableTargetThrowsFileError()
{
    QFETCH(bool, compress);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(u"source"_s);
    // The target lies in a folder that does not exist, so it cannot be created.
    const QString target = folder.filePath(u"missing/target"_s);
    // For decompressing, the source is a valid stream, so the failure can only come from the
    // target.
    writeFile(source, compress ? QByteArray("plain text") : independentStream("plain text"));

    const QString message = thrownMessage<FileError>([&] {
        if (compress)
            compressFile(source, target, 3);
        else
            decompressFile(source, target);
    });
    QVERIFY2(message.startsWith(u"Cannot create file \""_s + target + u'"'), qPrintable(message));
}

void TestSupport::outputsThatReplaceInputs_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("replaced"); // empty: none

    // In the fixture folder "io": cat.dat, other.dat, hard (a second name of cat.dat), soft (a
    // link to cat.dat), sub/up (a link to ../cat.dat), dangling (a link to new.dat, missing),
    // chain (a link to dangling), elsewhere (a link to the missing sub/none.dat).
    QTest::newRow("the same name") << u"cat.dat"_s << QStringList{u"cat.dat"_s} << u"cat.dat"_s;
    // A different path to the same file still counts, whether it goes through "..", a second hard
    // link or a symbolic link.
    QTest::newRow("another way to the same name") << u"sub/../cat.dat"_s << QStringList{u"cat.dat"_s} << u"cat.dat"_s;
    QTest::newRow("a second name") << u"hard"_s << QStringList{u"cat.dat"_s} << u"cat.dat"_s;
    QTest::newRow("a link") << u"soft"_s << QStringList{u"cat.dat"_s} << u"cat.dat"_s;
    // A relative link resolves from its own folder: "sub/up" leads to "../cat.dat", which is
    // io/cat.dat, and of the two inputs only that one is replaced.
    QTest::newRow("a relative link") << u"sub/up"_s << QStringList{u"other.dat"_s, u"cat.dat"_s} << u"cat.dat"_s;
    QTest::newRow("an input through a link") << u"cat.dat"_s << QStringList{u"soft"_s} << u"soft"_s;
    // Identical content in another file does not count: only the file itself does.
    QTest::newRow("another file") << u"other.dat"_s << QStringList{u"cat.dat"_s} << QString();
    QTest::newRow("a new file") << u"new.dat"_s << QStringList{u"cat.dat"_s} << QString();
    // Nothing is there yet: the place where writing would create the file decides.
    QTest::newRow("a link to nothing, to a missing input") << u"dangling"_s << QStringList{u"new.dat"_s} << u"new.dat"_s;
    // A chain of links is followed to the place where the file would be created. "chain" leads to
    // "dangling", which leads to io/new.dat, and that matches the input "./new.dat".
    QTest::newRow("links to nothing") << u"chain"_s << QStringList{u"./new.dat"_s} << u"./new.dat"_s;
    QTest::newRow("a link to nothing elsewhere") << u"elsewhere"_s << QStringList{u"new.dat"_s} << QString();
    // A missing input matches only a missing output that leads to the same place, never an
    // existing file.
    QTest::newRow("a missing input, an existing output") << u"cat.dat"_s << QStringList{u"new.dat"_s} << QString();
}

void TestSupport::outputsThatReplaceInputs()
{
    QFETCH(QString, output);
    QFETCH(QStringList, inputs);
    QFETCH(QString, replaced);
    const QDir io(fixturePath(u"io"_s));
    // The "io" tree is built by the first row and reused by the following rows, since the fixture
    // folder lasts for the whole test run.
    if (!io.exists()) {
        QVERIFY(QDir().mkpath(io.filePath(u"sub"_s)));
        writeFile(io.filePath(u"cat.dat"_s), "catalogue");
        writeFile(io.filePath(u"other.dat"_s), "catalogue"); // the same bytes, another file
        QVERIFY(QFile::link(io.filePath(u"cat.dat"_s), io.filePath(u"soft"_s)));
        QVERIFY(::link(QFile::encodeName(io.filePath(u"cat.dat"_s)).constData(),
                       QFile::encodeName(io.filePath(u"hard"_s)).constData()) == 0);
        QVERIFY(::symlink("../cat.dat", QFile::encodeName(io.filePath(u"sub/up"_s)).constData()) == 0);
        QVERIFY(::symlink("new.dat", QFile::encodeName(io.filePath(u"dangling"_s)).constData()) == 0);
        QVERIFY(::symlink("dangling", QFile::encodeName(io.filePath(u"chain"_s)).constData()) == 0);
        QVERIFY(::symlink("sub/none.dat", QFile::encodeName(io.filePath(u"elsewhere"_s)).constData()) == 0);
    }
    QStringList paths;
    for (const QString &input : inputs)
        paths << io.filePath(input);
    const std::optional<QString> found = inputReplacedBy(io.filePath(output), paths);
    // The found input is the path exactly as passed in, not normalised, so for "./new.dat" the
    // expected value keeps the "./".
    QCOMPARE(found.value_or(QString()), replaced.isEmpty() ? QString() : io.filePath(replaced));
}

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_support.moc"
