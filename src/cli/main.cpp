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
    QList<OptionSpec> options;
    qsizetype minOperands;
    qsizetype maxOperands; // -1: no limit
    QString description;
    ExitStatus (*run)(const CommandInput &, Console &);

    QString synopsis() const
    {
        QString text = name + u' ' + operandsText;
        if (!options.isEmpty())
            text += u' ' + optionsSynopsis(options);
        return text;
    }
};

const QString CatalogueFolderPath = u"a catalogue folder path"_s;

const QList<Command> &commands()
{
    static const QList<Command> table{
        {u"info"_s, u"CATALOGUE"_s, {}, 1, 1,
         u"Counts the folders and records, adds up the sizes, and counts the records with and\n"
         u"without a digest."_s,
         infoCommand},
        {u"export"_s, u"CATALOGUE OUT.csv|LIST"_s,
         {{u"--format"_s, u"FORMAT"_s, u"a format: csv-gbk, csv, md5sum, bsd or hashdeep"_s},
          {u"--folder"_s, u"PATH"_s, CatalogueFolderPath},
          {u"--relative-to"_s, u"DIR"_s, u"a disk folder"_s},
          {u"--absolute"_s, {}, {}, true}},
         2, 2,
         u"Writes the catalogue as the window's CSV export does, byte for byte (FORMAT csv-gbk, the\n"
         u"default), or the records of PATH and every folder below it (of the whole catalogue\n"
         u"without --folder) in another FORMAT:\n"
         u"  csv       a CSV file in UTF-8 with a byte-order mark (RFC 4180): folder path, name,\n"
         u"            size, date (ISO 8601), MD5, state, comment and real file of every record;\n"
         u"  md5sum    a list that 'md5sum -c' checks: \"MD5  path\" lines;\n"
         u"  bsd       the same as 'md5sum --tag' writes it: \"MD5 (path) = MD5\" lines;\n"
         u"  hashdeep  a list that hashdeep audits: 'hashdeep -c md5 -a -k LIST ...' (a name with a\n"
         u"            line break cannot be written in it: such records are left out and counted).\n"
         u"The lists name the real files of the records that have a digest, relative to DIR or by\n"
         u"default to the deepest disk folder that holds them all (where the list belongs: check\n"
         u"it from there, a hashdeep list with 'hashdeep -c md5 -a -l -k LIST -r .'), or absolute\n"
         u"with --absolute. The summary counts the records left out."_s,
         exportCommand},
        {u"export-media"_s, u"CATALOGUE"_s,
         {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath},
          {u"--name"_s, u"NAME"_s, u"a file name"_s},
          {u"--replace"_s, {}, {}}},
         1, 1,
         u"Writes an md5sum list called NAME (MD5SUMS by default) into each root disk folder of the\n"
         u"records of PATH and below (the topmost disk folders that hold their real files), naming\n"
         u"the files below it relative to it, so that 'md5sum -c NAME' checks them from there.\n"
         u"Prints each list written, a tab and the number of files it names. A list that exists is\n"
         u"left as it is and named on standard error unless --replace is given."_s,
         exportMediaCommand},
        {u"import"_s, u"CATALOGUE LIST..."_s, {{u"--under"_s, u"PATH"_s, CatalogueFolderPath}}, 2, -1,
         u"Reads md5sum lists (also escaped lines and binary marks), BSD lists (md5sum --tag) and\n"
         u"hashdeep lists, and adds a record for every line in catalogue folders that mirror the\n"
         u"list's paths, under PATH (made when missing) or under a root folder named like the\n"
         u"list's disk folder; a file that is there becomes done with the list's digest, one that\n"
         u"is not becomes missing, and a record of the same name is left alone. Saves the\n"
         u"catalogue as add does; a missing catalogue is created. A list with lines that cannot be\n"
         u"read changes nothing: each such line is told as LIST:LINE: reason."_s,
         importCommand},
        {u"relocate"_s, u"CATALOGUE OLD NEW"_s, {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath}}, 3, 3,
         u"Moves the real files of the records (of PATH and below, or of the whole catalogue) from\n"
         u"the disk folder OLD to NEW, as when a disk is mounted at another place: every real path\n"
         u"at or below OLD gets NEW in its place. Saves the catalogue as add does; tells how many\n"
         u"records changed and how many of them now name existing files. Exit 1 when no record\n"
         u"has its real file in OLD."_s,
         relocateCommand},
        {u"check"_s, u"CATALOGUE DIR..."_s, {}, 2, -1,
         u"Tells for every file below the disk folders whether its content is in the catalogue:\n"
         u"catalogued, a tab, the file, a tab and the first catalogue place holding it; or new, a\n"
         u"tab and the file. Only files of a size some record has are read. Exit 0 when every\n"
         u"file is catalogued, 1 when some are new, 2 when some cannot be read."_s,
         checkCommand},
        {u"dups"_s, u"CATALOGUE"_s, {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath}}, 1, 1,
         u"Lists the sets of records with equal MD5 codes, in the whole catalogue or among the\n"
         u"records of one folder (not its subfolders), in the window's order: the code, then one\n"
         u"record line per member; a blank line between sets."_s,
         dupsCommand},
        {u"find"_s, u"CATALOGUE CODE"_s, {}, 2, 2,
         u"Shows the first record, in catalogue order, with the MD5 code; blanks in CODE are\n"
         u"dropped and case does not count."_s,
         findCommand},
        {u"add"_s, u"CATALOGUE DIR..."_s, {{u"--under"_s, u"PATH"_s, CatalogueFolderPath}}, 2, -1,
         u"Adds every file below each disk folder as the window's add-folder command does, in a\n"
         u"catalogue folder named like it under PATH (made when missing) or at the root;\n"
         u"digests the new records and saves the catalogue, the previous file becoming the .bak\n"
         u"file. A missing catalogue is created. Files that cannot be read are marked missing.\n"
         u"Ctrl-C stops the digests and saves what is done; the rest stays pending."_s,
         addCommand},
        {u"digest"_s, u"CATALOGUE"_s, {}, 1, 1,
         u"Digests every record of the catalogue that has no digest yet and a real file, and\n"
         u"saves the catalogue as add does: finishes an add that was interrupted."_s,
         digestCommand},
        {u"md5"_s, u"FILE..."_s, {}, 1, -1,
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
            u"\nExit status: 0 done; 1 nothing found (no duplicates, code not found, no list to write),\n"
            u"or done but not everything: add could not read everything, export left out names its\n"
            u"format cannot hold, export-media left an existing list as it was; 2 bad usage, a file\n"
            u"that cannot be read or written, a list with lines that cannot be read, a catalogue held\n"
            u"by another program, or results that cannot be written; 130 add or digest stopped by\n"
            u"Ctrl-C or SIGTERM, what was digested saved.\n"_s;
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
    return {arguments.operands, arguments.options};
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
        const Arguments arguments = parseArguments(words.mid(1), command->options);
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
