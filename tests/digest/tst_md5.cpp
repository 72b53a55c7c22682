/*
 * Checks the MD5 engine against known digests and against QCryptographicHash, with the input fed
 * in one piece or in random pieces, and checks that finishing clears the context. Then checks
 * digestFile on files written in a temporary folder: its 32-digit uppercase hex result and the
 * FileError messages for paths it refuses. It also checks that a raised stop flag gives an empty
 * string, and that a file which shrinks, grows once or keeps changing between reads is failed or
 * read again. The per-block callback is where those tests raise the stop flag or change the file.
 */
#include "catalogue/errors.h"
#include "digest/filedigest.h"
#include "digest/md5engine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The digest of the whole buffer in one update, in lowercase hex to compare with the known
// digests.
QByteArray engineDigest(QByteArrayView data)
{
    Md5Context context;
    md5Init(context);
    md5UpdateBuffer(context, reinterpret_cast<const unsigned char *>(data.data()), data.size());
    const auto digest = md5Final(context);
    return QByteArray(reinterpret_cast<const char *>(digest.data()), digest.size()).toHex();
}

// The same size and seed always give the same bytes, so each data row is reproducible.
QByteArray randomBytes(qsizetype size, std::mt19937::result_type seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    std::generate(bytes.begin(), bytes.end(), [&] { return char(generator()); });
    return bytes;
}

// Uppercase hex, the form digestFile returns.
QString oracleDigest(QByteArrayView data)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

// A fixture that cannot be written aborts the whole run instead of letting a later comparison
// fail. Several tests reuse the name "content", which overwrites the earlier file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// The size cases for digestFile: around one block, and more than one block with a rest.
const qint64 TwoBlocksAndRest = 2 * DigestBlockSize + 7;

} // namespace

class TestMd5 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rfcSuite_data();
    void rfcSuite();
    void pieceSizesDoNotMatter_data();
    void pieceSizesDoNotMatter();
    void finalZeroesTheContext();

    void digestFileMatchesContent_data();
    void digestFileMatchesContent();
    void digestFileOverFourGiB();
    void digestFileRefuses_data();
    void digestFileRefuses();
    void digestFileRefusesUnreadableFile();
    void stopBeforeStartGivesEmpty_data();
    void stopBeforeStartGivesEmpty();
    void stopDuringBlockGivesEmpty_data();
    void stopDuringBlockGivesEmpty();
    void fileThatShrinksFails_data();
    void fileThatShrinksFails();
    void fileThatGrowsIsReadAgain();
    void fileThatKeepsChangingFails();

private:
    // Every fixture is created in this folder, which QTemporaryDir removes along with the test
    // object.
    QTemporaryDir m_dir;
};

void TestMd5::rfcSuite_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e"_ba;
    QTest::newRow("a") << "a"_ba << "0cc175b9c0f1b6a831c399e269772661"_ba;
    QTest::newRow("abc") << "abc"_ba << "900150983cd24fb0d6963f7d28e17f72"_ba;
    QTest::newRow("message digest") << "message digest"_ba << "f96b697d7cb7938d525a2f31aaf161d0"_ba;
    QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"_ba
                              << "c3fcd3d76192e4007dfb496cca67e13b"_ba;
    QTest::newRow("alphanumerics")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_ba
        << "d174ab98d277d9f5a5611c2c9f419d9f"_ba;
    QTest::newRow("digits 80")
        << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"_ba
        << "57edf4a22be3c955ac49da2e2107b67a"_ba;
}

void TestMd5::rfcSuite()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);
    QCOMPARE(engineDigest(message), digest);
}

void TestMd5::pieceSizesDoNotMatter_data()
{
    QTest::addColumn<int>("smallestPiece");
    QTest::addColumn<int>("largestPiece");
    QTest::newRow("single bytes and short runs") << 1 << 9;
    QTest::newRow("around a block") << 1 << 200;
    QTest::newRow("across the largest piece") << 16000 << 40000;
    // A lower bound of 0 lets some updates have length zero.
    QTest::newRow("any size") << 0 << 70000;
}

// The same bytes fed through md5UpdateBuffer in random pieces give the digest of the whole.
void TestMd5::pieceSizesDoNotMatter()
{
    QFETCH(int, smallestPiece);
    QFETCH(int, largestPiece);
    const QByteArray data = randomBytes(300000, 7);
    // Seeding with largestPiece gives each row its own piece sequence, reproducible from run to
    // run.
    std::mt19937 generator(largestPiece);
    std::uniform_int_distribution<int> pieceSize(smallestPiece, largestPiece);

    Md5Context context;
    md5Init(context);
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    for (qsizetype fed = 0; fed < data.size();) {
        // The last piece is cut to what remains, so exactly 300,000 bytes are fed.
        const qsizetype piece = std::min<qsizetype>(pieceSize(generator), data.size() - fed);
        md5UpdateBuffer(context, bytes + fed, piece);
        fed += piece;
    }
    const auto digest = md5Final(context);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest.data()), digest.size()),
             QCryptographicHash::hash(data, QCryptographicHash::Md5));
}

void TestMd5::finalZeroesTheContext()
{
    const QByteArray data = randomBytes(100, 1);
    Md5Context context;
    md5Init(context);
    md5UpdateBuffer(context, reinterpret_cast<const unsigned char *>(data.constData()), data.size());
    md5Final(context);
    // Every byte of the context, read as raw memory, must be zero after md5Final.
    const auto *raw = reinterpret_cast<const unsigned char *>(&context);
    QVERIFY(std::all_of(raw, raw + sizeof context, [](unsigned char byte) { return byte == 0; }));
}

void TestMd5::digestFileMatchesContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray() << u"D41D8CD98F00B204E9800998ECF8427E"_s;
    QTest::newRow("abc") << "abc"_ba << u"900150983CD24FB0D6963F7D28E17F72"_s;
    // Sizes just under, at and just over one block, and two blocks and 7 bytes. Each size also
    // serves as its own seed.
    for (const qint64 size :
         {DigestBlockSize - 1, DigestBlockSize, DigestBlockSize + 1, TwoBlocksAndRest}) {
        const QByteArray content = randomBytes(size, size);
        QTest::addRow("%lld bytes", size) << content << oracleDigest(content);
    }
}

void TestMd5::digestFileMatchesContent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, digest);
    const QString path = writeFile(m_dir, u"content"_s, content);
    // false is passed as the stop argument, so the digest is never stopped.
    const QString result = digestFile(path, false);
    QCOMPARE(result, digest);
    QVERIFY(QRegularExpression(u"^[0-9A-F]{32}$"_s).match(result).hasMatch());
}

// Sizes and bit counts beyond 32 bits: a sparse file of 4 GiB + 1000 bytes with data at its end.
void TestMd5::digestFileOverFourGiB()
{
    // The size is 2^32 + 1000 bytes. The file is made sparse by resizing, and only the last 5000
    // bytes are written.
    const qint64 size = (qint64(1) << 32) + 1000;
    const QByteArray tail = randomBytes(5000, 3);
    const QString path = m_dir.filePath(u"large"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(size) || !file.seek(size - tail.size()))
            QSKIP("The file system refuses a sparse file of more than 4 GiB");
        QCOMPARE(file.write(tail), tail.size());
    }

    QCryptographicHash oracle(QCryptographicHash::Md5);
    const QByteArray zeros(1 << 20, '\0');
    qint64 remaining = size - tail.size();
    // The oracle is fed 2^32 − 4000 zero bytes: 4095 whole mebibytes, then a last run of 1,044,576
    // bytes, followed by the tail.
    for (; remaining >= zeros.size(); remaining -= zeros.size())
        oracle.addData(zeros);
    oracle.addData(QByteArrayView(zeros).first(remaining));
    oracle.addData(tail);

    const QString result = digestFile(path, false);
    // The file is removed before the comparison, so a failing QCOMPARE does not leave 4 GiB
    // behind.
    QFile::remove(path);
    QCOMPARE(result, QString::fromLatin1(oracle.result().toHex().toUpper()));
}

void TestMd5::digestFileRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"missing"_s << qt_error_string(ENOENT);
    QTest::newRow("folder") << u"folder"_s << qt_error_string(EISDIR);
    QTest::newRow("pipe") << u"pipe"_s << u"Not a regular file"_s;
}

// Opening a pipe for reading would block until a writer came; it must be refused instead.
void TestMd5::digestFileRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name);
    if (name == u"folder")
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    if (name == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    try {
        digestFile(path, false);
        QFAIL("digestFile returned for a path it must refuse");
    } catch (const FileError &error) {
        // The message names the path and, for a missing file or a folder, the system error text.
        QCOMPARE(error.message(), u"Cannot open file \"%1\": %2"_s.arg(path, reason));
    }
}

void TestMd5::digestFileRefusesUnreadableFile()
{
    // Root reads the file despite its permissions, so the test would not see a refusal.
    if (::geteuid() == 0)
        QSKIP("root reads files without read permission");
    const QString path = writeFile(m_dir, u"unreadable"_s, "abc"_ba);
    // An empty permission set removes every read, write and execute bit.
    QVERIFY(QFile::setPermissions(path, {}));
    QVERIFY_THROWS_EXCEPTION(FileError, digestFile(path, false));
}

void TestMd5::stopBeforeStartGivesEmpty_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("rest only") << qint64(3);
    QTest::newRow("blocks and rest") << TwoBlocksAndRest;
}

void TestMd5::stopBeforeStartGivesEmpty()
{
    QFETCH(qint64, size);
    const QString path = writeFile(m_dir, u"content"_s, randomBytes(size, 5));
    // With stop already true the result is empty, even for a file of 0 bytes whose digest would be
    // known at once.
    QCOMPARE(digestFile(path, true), QString());
}

void TestMd5::stopDuringBlockGivesEmpty_data()
{
    QTest::addColumn<qint64>("stopAfterBlock");
    QTest::newRow("first block") << qint64(0);
    QTest::newRow("last full block") << qint64(1);
}

// The stop arrives while a block is read. To show that nothing more is read after it, the file
// loses everything after that block at the same moment: reading on would fail.
void TestMd5::stopDuringBlockGivesEmpty()
{
    QFETCH(qint64, stopAfterBlock);
    const QString path = writeFile(m_dir, u"content"_s, randomBytes(TwoBlocksAndRest, 11));
    std::atomic<bool> stop = false;
    qint64 blocksSeen = 0;
    // The callback gets the index of each block read. At the chosen block it raises the stop flag
    // and cuts the file to end right after that block: block 0 leaves DigestBlockSize bytes and
    // block 1 leaves two blocks.
    const QString result = digestFile(path, stop, [&](qint64 block) {
        ++blocksSeen;
        if (block == stopAfterBlock) {
            stop = true;
            QVERIFY(QFile::resize(path, (block + 1) * DigestBlockSize));
        }
    });
    QCOMPARE(result, QString());
    // The callback ran once for each block up to the stop and never after it.
    QCOMPARE(blocksSeen, stopAfterBlock + 1);
}

void TestMd5::fileThatShrinksFails_data()
{
    QTest::addColumn<qint64>("shrunkSize");
    QTest::newRow("ends where the next block starts") << DigestBlockSize;
    QTest::newRow("ends within the next block") << DigestBlockSize + 100;
    QTest::newRow("ends within the rest") << 2 * DigestBlockSize + 3;
}

void TestMd5::fileThatShrinksFails()
{
    QFETCH(qint64, shrunkSize);
    const QString path = writeFile(m_dir, u"content"_s, randomBytes(TwoBlocksAndRest, 13));
    // The cut happens after the first block, so the new end lies at the start of the second block,
    // inside it, or inside the rest after two blocks.
    const auto shrinkAfterFirstBlock = [&](qint64 block) {
        if (block == 0)
            QVERIFY(QFile::resize(path, shrunkSize));
    };
    try {
        digestFile(path, false, shrinkAfterFirstBlock);
        QFAIL("digestFile gave a digest of a file that changed while it was read");
    } catch (const FileError &error) {
        QCOMPARE(error.message(),
                 u"Cannot read file \"%1\": The file became shorter while it was read"_s.arg(path));
    }
}

// Expands to a main without a GUI that runs every private slot of TestMd5, including those defined
// below.
QTEST_GUILESS_MAIN(TestMd5)
// A file that grows while it is read: the first reading mixes versions, so it is read again,
// and the digest, size and time are those of the version read whole.
void TestMd5::fileThatGrowsIsReadAgain()
{
    const QByteArray first = randomBytes(TwoBlocksAndRest, 21);
    const QString path = writeFile(m_dir, u"growing"_s, first);
    int readings = 0;
    const auto growOnce = [&](qint64 block) {
        // readings counts the passes that reach block 0; only the first pass appends, so a second
        // pass sees a file that no longer changes.
        if (block == 0 && ++readings == 1) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // Appends 4 bytes, which is why the size checked below is first.size() + 4.
            file.write("more");
        }
    };
    DigestedFile read;
    const QString digest = digestFile(path, false, growOnce, &read);
    QCOMPARE(readings, 2);
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(first + "more", QCryptographicHash::Md5).toHex().toUpper()));
    QCOMPARE(read.size, first.size() + 4);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The time recorded is the file's modification time after the append, read again here with
    // stat.
    QCOMPARE(read.modifiedSeconds, qint64(status.st_mtime));
}

void TestMd5::fileThatKeepsChangingFails()
{
    const QString path = writeFile(m_dir, u"changing"_s, randomBytes(TwoBlocksAndRest, 22));
    const auto growEveryTime = [&](qint64 block) {
        // Every pass appends one more byte at block 0, so no pass ever reads the file unchanged
        // and digestFile gives up with an error.
        if (block == 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("x");
        }
    };
    try {
        digestFile(path, false, growEveryTime);
        QFAIL("digestFile gave a digest of a file that kept changing");
    } catch (const FileError &error) {
        QCOMPARE(error.message(), u"Cannot read file \"%1\": The file kept changing while it was read"_s.arg(path));
    }
}

#include "tst_md5.moc"
