#pragma once

#include "storage/checksumlists.h"

#include <QString>
#include <QStringView>

// What the readers of the list formats share.

// What one line of a list holds: nothing (a blank line, a comment, a header), an entry, or a
// problem; or it shows that the file is no checksum list at all.
struct ListLine
{
    enum Kind { Nothing, Entry, Problem, NotAList };
    Kind kind = Nothing;
    ChecksumListEntry entry; // path and md5 of an entry
    QString reason;          // of a problem, or why the file is no list

    static ListLine problem(const QString &reason) { return {Problem, {}, reason}; }
};

bool isHexDigit(QChar c);
// Why the text is not an MD5 digest of 32 hexadecimal digits; empty when it is one.
QString digestProblem(QStringView digest);
// A digest that passed digestProblem, in lower case.
Md5Code lowerCaseDigest(QStringView digest);
