#include "cli/commandline.h"

#include "catalogue/catalogue.h"

using namespace Qt::StringLiterals;

Arguments parseArguments(const QStringList &words, const QString &optionName)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        if (optionsEnded || word == u"-" || !word.startsWith(u'-')) {
            arguments.operands << word;
        } else if (word == u"--") {
            optionsEnded = true;
        } else if (word == u"--help" || word == u"-h") {
            arguments.helpAsked = true;
        } else if (!optionName.isEmpty() && (word == optionName || word.startsWith(optionName + u'='))) {
            if (arguments.option)
                throw UsageError(u"%1 is given more than once"_s.arg(optionName));
            if (word != optionName)
                arguments.option = word.mid(optionName.size() + 1);
            else if (i + 1 < words.size())
                arguments.option = words[++i];
            else
                throw UsageError(u"%1 needs a catalogue folder path"_s.arg(optionName));
        } else {
            throw UsageError(u"unknown option \"%1\""_s.arg(word));
        }
    }
    return arguments;
}

QStringList folderPathNames(const QString &path)
{
    QStringList names;
    QString name;
    bool ended = false; // the last name was followed by its backslash
    for (qsizetype i = 0; i < path.size(); ++i) {
        ended = false;
        if (path[i] != u'\\') {
            name += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == u'\\') {
            name += u'\\'; // two backslashes: one inside the name
            ++i;
        } else {
            if (name.isEmpty())
                throw UsageError(u"\"%1\" holds an empty folder name"_s.arg(path));
            names << std::exchange(name, QString());
            ended = true;
        }
    }
    if (!ended) {
        throw UsageError(u"\"%1\" is not a catalogue folder path: every name is followed by a "
                         u"backslash, as in 'Disk\\Photos\\' (a backslash inside a name is written twice)"_s.arg(path));
    }
    return names;
}

Folder *findFolderAtPath(const Catalogue &catalogue, const QStringList &names)
{
    Folder *folder = nullptr;
    for (const QString &name : names) {
        folder = folder ? Catalogue::findChildFolder(folder, name) : catalogue.findRootFolder(name);
        if (!folder)
            return nullptr;
    }
    return folder;
}

Folder *addFolderPath(Catalogue &catalogue, const QStringList &names)
{
    Folder *folder = nullptr;
    for (const QString &name : names)
        folder = catalogue.findOrAddFolder(folder, name);
    return folder;
}
