#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Console;

// What a command ends with; scripts rely on these numbers.
enum ExitStatus : int {
    ExitSuccess = 0,
    ExitNothingFound = 1, // asked for something that is not there: no duplicates, no such code
    ExitLeftOut = 1,      // done, but not everything could be read (folders, names)
    ExitFailure = 2,      // bad usage, or a file that cannot be read or written
    ExitInterrupted = 130, // stopped by a signal, what was done saved (128 + SIGINT, as shells count)
};

// The operands of a command, checked for their number, and the value of its option.
struct CommandInput
{
    QStringList operands;
    std::optional<QString> option;
};

// Each command throws UsageError for a request that cannot be carried out as given and the
// core's errors for files that cannot be read or written.
ExitStatus infoCommand(const CommandInput &input, Console &console);
ExitStatus exportCommand(const CommandInput &input, Console &console);
ExitStatus dupsCommand(const CommandInput &input, Console &console);
ExitStatus findCommand(const CommandInput &input, Console &console);
ExitStatus addCommand(const CommandInput &input, Console &console);
ExitStatus digestCommand(const CommandInput &input, Console &console);
ExitStatus md5Command(const CommandInput &input, Console &console);
