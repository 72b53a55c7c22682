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
    if (!path.endsWith(u'\\')) {
        throw UsageError(u"\"%1\" is not a catalogue folder path: every name is followed by a "
                         u"backslash, as in 'Disk\\Photos\\'"_s.arg(path));
    }
    QStringList names = path.split(u'\\');
    names.removeLast(); // the empty text after the last backslash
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
