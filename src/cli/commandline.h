#pragma once

#include "catalogue/errors.h"

#include <QString>
#include <QStringList>

#include <optional>

class Catalogue;
class Folder;

// The command line asks for something that cannot be done as asked.
class UsageError : public Error
{
public:
    using Error::Error;
};

// The words that follow a command: its operands and the value of its one option.
struct Arguments
{
    QStringList operands;
    std::optional<QString> option;
    bool helpAsked = false;
};

// A word of the command line as text, and the text back as the very bytes it came from: bytes
// that are no UTF-8 become the lone surrogates U+DC80..U+DCFF, so that a file named by them can
// still be opened and its name written as it was given.
QString commandLineText(const QByteArray &bytes);
QByteArray commandLineBytes(QStringView text);

// Splits the words after the command. optionName names the one option the command takes
// ("--folder"), given as "--folder VALUE" or "--folder=VALUE"; empty when it takes none. "--"
// ends the options, so that an operand may begin with a dash.
Arguments parseArguments(const QStringList &words, const QString &optionName);

// The names of a catalogue folder path as the command line gives it, each name followed by a
// backslash: Disk\Photos\ names Photos under the root folder Disk. A backslash inside a name is
// written twice (a\\b\ names the folder "a\b"); an empty name is refused.
QStringList folderPathNames(const QString &path);

// The folder that the names lead to, walked from the root folders by exact name, the first
// match winning; none when a name is not found.
Folder *findFolderAtPath(const Catalogue &catalogue, const QStringList &names);

// The same folder, with the folders that are missing on the way made.
Folder *addFolderPath(Catalogue &catalogue, const QStringList &names);
