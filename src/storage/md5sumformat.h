#pragma once

#include "storage/checksumline.h"

#include <QString>
#include <QStringView>

// GNU md5sum's lists: "<md5>  <path>" per line (a "*" in place of the second blank marks binary
// mode), and the BSD form that md5sum --tag writes, "MD5 (<path>) = <md5>". A path holding a
// backslash, a line break or a carriage return is written with the escapes \\, \n and \r, and
// its line then begins with a backslash, so that every name reads back unchanged.

QString md5sumLine(QStringView md5, QStringView path);
QString bsdLine(QStringView md5, QStringView path);

// Reads a line of an md5sum list, without its line end: md5sum's own form or the BSD form,
// as md5sum -c takes both; blank lines and comments ("#") hold nothing.
ListLine readMd5sumListLine(QStringView line);
// Whether the line is in the BSD form, escaped or not.
bool isBsdLine(QStringView line);
