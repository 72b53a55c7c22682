#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Texts the program keeps in its own base64-style encoding: 64 characters in an order of our
// own, "=" as padding. Decoding reads up to the first NUL in whole groups of four characters;
// a last incomplete group is ignored. A character outside the alphabet counts as position 0.
QByteArray decodeBytes(QStringView encoded);
// The decoded bytes read as UTF-8.
QString decodeText(QStringView encoded);

// The main window's title.
QString titleText();
