// sumvane-cli: the catalogue files of the window, read and written from scripts.

#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Command
{
    QString name;
    QString operandsText; // as the usage shows them
    QString option;       // the one option that takes a value, or empty
    QString valueName;    // what the option's value is, as the usage shows it
    qsizetype minOperands;
    qsizetype maxOperands; // -1: no limit
    QString description;
    ExitStatus (*run)(const CommandInput &, Console &);

    QString synopsis() const
    {
        QString text = name + u' ' + operandsText;
        if (!option.isEmpty())
            text += u" ["_s + option + u' ' + valueName + u']';
        return text;
    }
};

const QList<Command> &commands()
{
    static const QList<Command> table{
        {u"info"_s, u"CATALOGUE"_s, {}, {}, 1, 1,
         u"Counts the folders and records, adds up the sizes, and counts the records with and\n"
         u"without a digest."_s,
         infoCommand},
        {u"export"_s, u"CATALOGUE OUT.csv"_s, {}, {}, 2, 2,
         u"Writes the catalogue as the window's CSV export does, byte for byte."_s, exportCommand},
        {u"dups"_s, u"CATALOGUE"_s, u"--folder"_s, u"PATH"_s, 1, 1,
         u"Lists the sets of records with equal MD5 codes, in the whole catalogue or among the\n"
         u"records of one folder (not its subfolders), in the window's order: the code, then one\n"
         u"record line per member; a blank line between sets."_s,
         dupsCommand},
        {u"find"_s, u"CATALOGUE CODE"_s, {}, {}, 2, 2,
         u"Shows the first record, in catalogue order, with the MD5 code; blanks in CODE are\n"
         u"dropped and case does not count."_s,
         findCommand},
        {u"add"_s, u"CATALOGUE DIR..."_s, u"--under"_s, u"PATH"_s, 2, -1,
         u"Adds every file below each disk folder as the window's add-folder command does, in a\n"
         u"catalogue folder named like it under PATH (made when missing) or at the root;\n"
         u"digests the new records and saves the catalogue, the previous file becoming the .bak\n"
         u"file. A missing catalogue is created. Files that cannot be read are marked missing.\n"
         u"Ctrl-C stops the digests and saves what is done; the rest stays pending."_s,
         addCommand},
        {u"digest"_s, u"CATALOGUE"_s, {}, {}, 1, 1,
         u"Digests every record of the catalogue that has no digest yet and a real file, and\n"
         u"saves the catalogue as add does: finishes an add that was interrupted."_s,
         digestCommand},
        {u"md5"_s, u"FILE..."_s, {}, {}, 1, -1,
         u"Prints the MD5 code of each file in md5sum's format; - is standard input."_s, md5Command},
    };
    return table;
}

QString usageText()
{
    QString text = u"Usage: sumvane-cli COMMAND ARGUMENTS...\n"
                   u"  or:  sumvane-cli --help | --version\n"
                   u"Reads and writes the catalogue files (.dat) of Sumvane.\n\nCommands:\n"_s;
    for (const Command &command : commands()) {
        text += u"  "_s + command.synopsis() + u'\n';
        for (const QString &line : command.description.split(u'\n'))
            text += u"      "_s + line + u'\n';
    }
    text += u"\nPATH is a catalogue folder path: the names from the root folder down, each followed\n"
            u"by a backslash, as in 'Disk\\Photos\\' (quoted for the shell); names match exactly; a\n"
            u"backslash inside a name is written twice, as in 'Disk\\a\\\\b\\'.\n"
            u"A record line holds the record's folder path and name, a tab, and its real file\n"
            u"(empty when the record has none).\n"
            u"\nExit status: 0 done; 1 nothing found (no duplicates, code not found), or add done but\n"
            u"not everything could be read; 2 bad usage, a file that cannot be read or written, a\n"
            u"catalogue held by another program, or results that cannot be written; 130 add or\n"
            u"digest stopped by Ctrl-C or SIGTERM, what was digested saved.\n"_s;
    return text;
}

void printUsage(FILE *stream)
{
    std::fputs(usageText().toUtf8().constData(), stream);
}

const Command *findCommandNamed(const QString &name)
{
    for (const Command &command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

CommandInput commandInput(const Command &command, const Arguments &arguments)
{
    const qsizetype count = arguments.operands.size();
    if (count < command.minOperands || (command.maxOperands >= 0 && count > command.maxOperands))
        throw UsageError(u"wrong number of arguments; usage: sumvane-cli "_s + command.synopsis());
    return {arguments.operands, arguments.option};
}

int run(const QStringList &words, Console &console)
{
    if (words.isEmpty()) {
        printUsage(stderr);
        return ExitFailure;
    }
    if (words.constFirst() == u"--help" || words.constFirst() == u"-h" || words.constFirst() == u"help") {
        printUsage(stdout);
        return ExitSuccess;
    }
    if (words.constFirst() == u"--version") {
        std::fputs("sumvane-cli " SUMVANE_VERSION "\n", stdout);
        return ExitSuccess;
    }
    try {
        const Command *command = findCommandNamed(words.constFirst());
        if (!command)
            throw UsageError(u"unknown command \"%1\""_s.arg(words.constFirst()));
        const Arguments arguments = parseArguments(words.mid(1), command->option);
        if (arguments.helpAsked) {
            printUsage(stdout);
            return ExitSuccess;
        }
        return command->run(commandInput(*command, arguments), console);
    } catch (const UsageError &failure) {
        console.complain(failure.message());
        console.complain(u"try 'sumvane-cli --help' for more information"_s);
    } catch (const Error &failure) {
        console.complain(failure.message());
    }
    return ExitFailure;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"sumvane-cli"_s);
    Console console;
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << commandLineText(argv[i]);
    const int status = run(words, console);
    if (!console.finish()) {
        console.complain(u"write error: "_s + qt_error_string(errno));
        return ExitFailure;
    }
    return status;
}
