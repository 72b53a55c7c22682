/*
 * Turns text kept in the program's own base64-style form back into bytes and then into UTF-8 text,
 * and supplies the window title from one fixed text. decodeBytes maps each character to its place
 * in a 64-character alphabet and packs four 6-bit places into up to three bytes.
 */
#include "catalogue/decodetext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView alphabet = u"T7vb5qcNE3V4L1HneYkXfSyD9Ah_UlJz6FOGa8jdIKrtiBPWCRZug2spQ0oxwM.m";
constexpr QChar padding = u'=';

int positionOf(QChar c)
{
    // indexOf gives -1 for a character outside the alphabet, padding included, and the max turns
    // that into 0.
    return std::max<qsizetype>(alphabet.indexOf(c), 0);
}

} // namespace

QByteArray decodeBytes(QStringView encoded)
{
    const qsizetype nul = encoded.indexOf(QChar(0));
    const QStringView text = nul < 0 ? encoded : encoded.first(nul);

    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i + 4 <= text.size(); i += 4) {
        const int a = positionOf(text[i]);
        const int b = positionOf(text[i + 1]);
        const int c = positionOf(text[i + 2]);
        const int d = positionOf(text[i + 3]);
        // Places 10, 37, 5 and 63 give bytes 10*4 + 37/16 = 42, (37%16)*16 + 5/4 = 81 and (5%4)*64
        // + 63 = 127.
        bytes.append(char(a * 4 + b / 16));
        // Padding in the third or fourth place drops the byte that place would complete.
        if (text[i + 2] != padding)
            bytes.append(char((b % 16) * 16 + c / 4));
        if (text[i + 3] != padding)
            bytes.append(char((c % 4) * 64 + d));
    }
    return bytes;
}

QString decodeText(QStringView encoded)
{
    return QString::fromUtf8(decodeBytes(encoded));
}

QString titleText()
{
    return decodeText(u"fpSBljqPAkTBE5251kbj89GKrIu864C=");
}
