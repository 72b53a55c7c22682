/*
 * Maps file names between the file system's bytes and QString without loss. Valid UTF-8 runs are
 * decoded as usual, and each stray byte becomes one unit from U+DC80 to U+DCFF. fileSystemName
 * reverses this exactly. The other functions build on the same pair: a readable form for people, a
 * file URL, and the hexadecimal form the catalogue stores.
 */
#include "catalogue/filenames.h"

#include <QStringDecoder>

namespace {

// Bytes below 0x80 are always valid UTF-8, so escapes only ever fill U+DC80 to U+DCFF.
constexpr char16_t EscapeBase = 0xDC00; // + a byte from 0x80 to 0xFF
constexpr char16_t FirstEscape = EscapeBase + 0x80;
constexpr char16_t LastEscape = EscapeBase + 0xFF;

bool isEscape(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    // A low surrogate after a high one is half of a character, not an escaped byte.
    return unit >= FirstEscape && unit <= LastEscape && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence that starts at at, 0 when none does.
int utf8SequenceLength(const unsigned char *at, const unsigned char *end)
{
    const unsigned char lead = *at;
    if (lead < 0x80)
        return 1;
    int length = 0;
    // Lead E0 needs a second byte of at least A0, so E0 80 80 (an overlong form) is refused. Lead
    // ED stops at 9F so surrogates cannot be encoded, and lead F4 stops at 8F to stay within
    // U+10FFFF. Leads C0, C1 and F5 to FF fall to the else branch.
    unsigned char low = 0x80, high = 0xBF; // the second byte's range, narrowed against overlong forms
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid.
    if (end - at < length || at[1] < low || at[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF)
            return 0;
    }
    return length;
}

bool isUtf8(QByteArrayView bytes)
{
    return QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8();
}

} // namespace

QString fromFileSystemName(QByteArrayView bytes)
{
    // A name that is valid UTF-8 throughout needs no escapes and is decoded in one step.
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString path;
    path.reserve(bytes.size());
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = at + bytes.size();
    // Worked example: for the bytes 61 E9 62, E9 announces three bytes but only two remain. It is
    // stored as U+DCE9, giving "a", U+DCE9, "b".
    while (at < end) {
        const int length = utf8SequenceLength(at, end);
        if (length == 0) {
            path += QChar(char16_t(EscapeBase + *at));
            ++at;
            continue;
        }
        path += QString::fromUtf8(reinterpret_cast<const char *>(at), length);
        at += length;
    }
    return path;
}

bool holdsForeignBytes(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscape(path, i))
            return true;
    }
    return false;
}

QByteArray fileSystemName(QStringView path)
{
    if (!holdsForeignBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    // Each UTF-16 unit yields at most three UTF-8 bytes.
    bytes.reserve(path.size() * 3);
    qsizetype from = 0; // the start of the run of text not yet converted
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscape(path, i))
            continue;
        bytes += path.sliced(from, i - from).toUtf8();
        // Worked example: U+DCE9 minus the base gives back the byte E9.
        bytes += char(path[i].unicode() - EscapeBase);
        from = i + 1;
    }
    bytes += path.sliced(from).toUtf8();
    return bytes;
}

QString readableFileName(QByteArrayView bytes)
{
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Stateless: a name that ends inside a character is a fault, not a character to come.
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    // The decoder is invalid when this Qt build has no GB18030 codec.
    if (gb18030.isValid()) {
        QString reading = gb18030.decode(bytes);
        if (!gb18030.hasError())
            return reading;
    }
    // Latin-1 maps every byte to a character, so this reading never fails.
    return QString::fromLatin1(bytes);
}

QString readablePath(const QString &path)
{
    if (!holdsForeignBytes(path))
        return path;
    QString readable;
    readable.reserve(path.size());
    // The separator is ASCII, so it is never part of an escape or of a multibyte sequence.
    // Splitting on it lets each name get its own reading.
    const QList<QStringView> names = QStringView(path).split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            readable += u'/';
        readable += holdsForeignBytes(names[i]) ? readableFileName(fileSystemName(names[i])) : names[i].toString();
    }
    return readable;
}

QUrl localFileUrl(const QString &path)
{
    if (!holdsForeignBytes(path))
        return QUrl::fromLocalFile(path);
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // Percent-encoded, the path's bytes reach the opener as they are.
    url.setPath(QString::fromLatin1(fileSystemName(path).toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

QString hexOfFileSystemName(QStringView name)
{
    // Worked example: the name "a" gives "61". A stray byte E9 gives "e9", since toHex writes
    // lower case.
    return QString::fromLatin1(fileSystemName(name).toHex());
}

std::optional<QString> fileSystemNameOfHex(QStringView hex)
{
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    // Checked by hand because QByteArray::fromHex skips characters that are not hex digits instead
    // of refusing them.
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // A NUL byte would cut the name short, and "/", "." or ".." would point outside the record's
    // folder.
    if (bytes == "." || bytes == ".." || bytes.contains('/') || bytes.contains('\0'))
        return std::nullopt;
    return fromFileSystemName(bytes);
}
