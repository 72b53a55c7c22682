/*
 * Converts command-line bytes to text and back without loss, splits words into options and
 * operands, and handles catalogue folder paths. A byte that starts no well-formed UTF-8 sequence
 * becomes one code unit in U+DC80..U+DCFF, and commandLineBytes turns such units back into the
 * same bytes. parseArguments matches words against a list of OptionSpec, where an entry with
 * orPrevious joins the group of the one before; checkAlternatives and optionsSynopsis both read
 * the groups this way. folderPathText writes the backslash-terminated form that folderPathNames
 * reads, and findFolderAtPath and addFolderPath walk such name lists from a root folder down.
 */
#include "cli/commandline.h"

#include "catalogue/catalogue.h"

using namespace Qt::StringLiterals;

namespace {

// Byte b (0x80..0xFF) is kept as 0xDC00 + b, e.g. 0xFF becomes U+DCFF; bytes below 0x80 are always
// valid on their own and never need this.
constexpr char16_t FirstEscapedByte = 0xDC80;
constexpr char16_t LastEscapedByte = 0xDCFF;

bool isContinuation(uchar byte, uchar low = 0x80, uchar high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence that begins the bytes, 0 when none does
// (no overlong forms, no surrogates, nothing beyond U+10FFFF).
qsizetype utf8SequenceLength(const uchar *bytes, qsizetype available)
{
    const uchar lead = bytes[0];
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, F5..FF would exceed U+10FFFF, and 80..BF are
    // continuation bytes, so all of these fall to the rejecting branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0, which rules out overlong three-byte forms;
        // after ED at most 9F, which rules out the surrogates U+D800..U+DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 at least 90 rules out overlong forms; after F4 at most 8F keeps the value below
        // U+110000.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length check comes before bytes[1] is read, so the read stays in bounds. E.g. E2 82 at
    // the end: E2 wants 3 bytes but only 2 remain, so E2 is escaped and 82 is then escaped on its
    // own.
    if (available < length || !isContinuation(bytes[1], low, high))
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
    }
    return length;
}

} // namespace

QString commandLineText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8SequenceLength(data + i, bytes.size() - i);
        if (length == 0) {
            // Only the offending byte is escaped and decoding resumes at the next byte, so a bad
            // byte never swallows a valid sequence after it.
            text += QChar(char16_t(FirstEscapedByte + data[i] - 0x80));
            ++i;
        } else {
            // fromUtf8 only sees a sequence already checked as well-formed.
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return text;
}

QByteArray commandLineBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are tested first because the low half of a real pair can fall in the escape range:
        // U+10080 is D800 DC80, and DC80 must not become byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += text.mid(i, 2).toUtf8();
            ++i;
        } else if (unit >= FirstEscapedByte && unit <= LastEscapedByte) {
            bytes += char(unit - FirstEscapedByte + 0x80);
        } else {
            // Every other unit goes through Qt's own UTF-8 encoding.
            bytes += text.mid(i, 1).toUtf8();
        }
    }
    return bytes;
}

namespace {

const OptionSpec *findOption(const QList<OptionSpec> &options, const QString &word)
{
    // A word matches by the exact name or by the name followed by '=', so "--skip-list=x" matches
    // --skip-list but "--skip-listx" matches nothing; the first match in list order wins.
    for (const OptionSpec &option : options) {
        if (word == option.name || word.startsWith(option.name + u'='))
            return &option;
    }
    return nullptr;
}

// Of options that are alternatives to each other, one at most is given.
void checkAlternatives(const QList<OptionSpec> &options, const Arguments &arguments)
{
    QString given;
    for (const OptionSpec &option : options) {
        // A new group starts at each option whose orPrevious is false. E.g. A, B (orPrevious), C:
        // giving A and B fails with "A and B cannot be given together", while A and C pass.
        if (!option.orPrevious)
            given.clear();
        if (!arguments.options.contains(option.name))
            continue;
        if (!given.isEmpty())
            throw UsageError(u"%1 and %2 cannot be given together"_s.arg(given, option.name));
        given = option.name;
    }
}

} // namespace

Arguments parseArguments(const QStringList &words, const QList<OptionSpec> &options)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        // A lone '-' and any word without a leading '-' are operands; once '--' has been seen,
        // every word is one, even "--help".
        if (optionsEnded || word == u"-" || !word.startsWith(u'-')) {
            arguments.operands << word;
            continue;
        }
        if (word == u"--") {
            optionsEnded = true;
            continue;
        }
        // Help is recognized before the option list is searched, needs no OptionSpec and may be
        // repeated.
        if (word == u"--help" || word == u"-h") {
            arguments.helpAsked = true;
            continue;
        }
        const OptionSpec *option = findOption(options, word);
        if (!option)
            throw UsageError(u"unknown option \"%1\""_s.arg(word));
        // Repeats are found by the option's name, so "--x v" and "--x=v" together also count as
        // twice.
        if (arguments.options.contains(option->name))
            throw UsageError(u"%1 is given more than once"_s.arg(option->name));
        const bool joined = word != option->name;
        if (option->valueName.isEmpty()) {
            if (joined)
                throw UsageError(u"%1 takes no value"_s.arg(option->name));
            // An option without a value is stored with an empty string, so only its presence in
            // the map matters.
            arguments.options.insert(option->name, QString());
        } else if (joined) {
            arguments.options.insert(option->name, word.mid(option->name.size() + 1));
        } else if (i + 1 < words.size()) {
            // The next word is taken as the value even when it begins with '-', e.g. "--skip-list
            // -list.txt".
            arguments.options.insert(option->name, words[++i]);
        } else {
            throw UsageError(u"%1 needs %2"_s.arg(option->name, option->valueText));
        }
    }
    // Alternatives are checked once all words are read, so their order on the line does not
    // matter.
    checkAlternatives(options, arguments);
    return arguments;
}

QString optionsSynopsis(const QList<OptionSpec> &options)
{
    QString text;
    for (qsizetype i = 0; i < options.size(); ++i) {
        // E.g. --a, then --b with orPrevious and valueName FILE, then --c gives "[--a | --b FILE]
        // [--c]" after the leading space is trimmed.
        text += options[i].orPrevious ? u" | "_s : u" ["_s;
        text += options[i].name;
        if (!options[i].valueName.isEmpty())
            text += u' ' + options[i].valueName;
        if (i + 1 == options.size() || !options[i + 1].orPrevious)
            text += u']';
    }
    return text.trimmed();
}

QStringList folderPathNames(const QString &path)
{
    QStringList names;
    QString name;
    bool ended = false; // the last name was followed by its backslash
    for (qsizetype i = 0; i < path.size(); ++i) {
        // ended is reset at every character, so it is still true at the end only when the last
        // character was a separating backslash. An empty path and "a\\" (a name ending in an
        // escaped backslash) both fail for this reason.
        ended = false;
        if (path[i] != u'\\') {
            name += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == u'\\') {
            name += u'\\'; // two backslashes: one inside the name
            ++i;
        } else {
            // Because a doubled backslash is read as part of the name, an empty name can only come
            // from a backslash at the very start of the path.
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

QString folderPathText(const QStringList &names)
{
    QString path;
    for (const QString &name : names)
        path += QString(name).replace(u"\\"_s, u"\\\\"_s) + u'\\';
    return path;
}

Folder *findFolderAtPath(const Catalogue &catalogue, const QStringList &names)
{
    Folder *folder = nullptr;
    for (const QString &name : names) {
        // The first name is looked up among the root folders and each later name among the
        // children of the folder before it; an empty list gives nullptr.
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
