#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Console;
class Workspace;
struct FileDat;

// What a command ends with; scripts rely on these numbers.
enum ExitStatus : int {
    ExitSuccess = 0,
    ExitNothingFound = 1, // asked for something that is not there: no duplicates, no such code
    ExitLeftOut = 1,      // done, but not everything could be read (folders, names)
    ExitFailure = 2,      // bad usage, or a file that cannot be read or written
    ExitInterrupted = 130, // stopped by a signal, what was done saved (128 + SIGINT, as shells count)
};

// The operands of a command, checked for their number, and the options given.
struct CommandInput
{
    QStringList operands;
    QHash<QString, QString> options;

    // The value of an option; none when it is not given.
    std::optional<QString> option(const QString &name) const
    {
        const auto found = options.constFind(name);
        return found == options.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    bool has(const QString &name) const { return options.contains(name); }
};

// A record as one line of results: its catalogue folder path and name, a tab, its real file.
QString recordLine(const FileDat &record);

// Each command throws UsageError for a request that cannot be carried out as given and the
// core's errors for files that cannot be read or written.
ExitStatus infoCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus exportCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus dupsCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus findCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus searchCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus addCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus digestCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus md5Command(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus exportMediaCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus verifyCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus relocateCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus checkCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus importCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus disksCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus compareCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus mergeCommand(const CommandInput &input, Workspace &workspace, Console &console);
ExitStatus copiesCommand(const CommandInput &input, Workspace &workspace, Console &console);
