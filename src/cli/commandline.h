#pragma once

#include "catalogue/errors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Catalogue;
class Folder;

// The command line asks for something that cannot be done as asked.
class UsageError : public Error
{
public:
    using Error::Error;
};

// An option that a command takes: "--name VALUE" or "--name=VALUE", or a switch without a value.
struct OptionSpec
{
    QString name;        // "--folder"
    QString valueName;   // the value as the usage shows it ("PATH"); empty for a switch
    QString valueText;   // what the value is, for the message when it is missing
    bool orPrevious = false; // an alternative to the option before it: one of them at most
};

// The words that follow a command: its operands and the options given, by name; a switch given
// has an empty value.
struct Arguments
{
    QStringList operands;
    QHash<QString, QString> options;
    bool helpAsked = false;
};

// A word of the command line as text, and the text back as the very bytes it came from: bytes
// that are no UTF-8 become the lone surrogates U+DC80..U+DCFF, so that a file named by them can
// still be opened and its name written as it was given.
QString commandLineText(const QByteArray &bytes);
QByteArray commandLineBytes(QStringView text);

// Splits the words after the command, which takes the given options, each at most once, and of
// alternatives one at most. "--" ends the options, so that an operand may begin with a dash.
Arguments parseArguments(const QStringList &words, const QList<OptionSpec> &options);
// The options as the usage shows them: "[--folder PATH] [--relative-to DIR | --absolute]".
QString optionsSynopsis(const QList<OptionSpec> &options);

// The names of a catalogue folder path as the command line gives it, each name followed by a
// backslash: Disk\Photos\ names Photos under the root folder Disk. A backslash inside a name is
// written twice (a\\b\ names the folder "a\b"); an empty name is refused.
QStringList folderPathNames(const QString &path);
// The path of those names as the command line writes it.
QString folderPathText(const QStringList &names);

// The folder that the names lead to, walked from the root folders by exact name, the first
// match winning; none when a name is not found.
Folder *findFolderAtPath(const Catalogue &catalogue, const QStringList &names);

// The same folder, with the folders that are missing on the way made.
Folder *addFolderPath(Catalogue &catalogue, const QStringList &names);
