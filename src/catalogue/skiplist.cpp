#include "catalogue/skiplist.h"

using namespace Qt::StringLiterals;

namespace {

// One alternative of an expression: the pattern's wildcards as a regular expression. Brackets
// that do not close make no wildcard: such a pattern is taken as it is written.
QString alternativeOf(const QString &pattern)
{
    const QString converted =
        QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion);
    return QRegularExpression(converted).isValid() ? converted : QRegularExpression::escape(pattern);
}

// Matches a whole name that any of the alternatives matches; compiled at once, so that threads
// reading disks can share it.
QRegularExpression anyOf(const QStringList &alternatives)
{
    if (alternatives.isEmpty())
        return {};
    QRegularExpression expression(u"\\A(?:"_s + alternatives.join(u'|') + u")\\z"_s,
                                  QRegularExpression::CaseInsensitiveOption);
    expression.optimize();
    return expression;
}

} // namespace

const QStringList &SkipList::systemPatterns()
{
    static const QStringList patterns{
        u".Trash-*/"_s,        u".Trash/"_s,           u"lost+found/"_s, u"System Volume Information/"_s,
        u"$RECYCLE.BIN/"_s,    u".Spotlight-V100/"_s,  u".fseventsd/"_s, u"Thumbs.db"_s,
        u"desktop.ini"_s,      u".DS_Store"_s,
    };
    return patterns;
}

SkipList::SkipList()
{
    static const SkipList system(systemPatterns());
    *this = system;
}

SkipList::SkipList(const QStringList &patterns)
{
    QStringList folders;
    QStringList files;
    for (const QString &written : patterns) {
        const QString pattern = written.trimmed();
        if (pattern.isEmpty())
            continue;
        m_patterns << pattern;
        if (pattern.endsWith(u'/')) {
            folders << alternativeOf(pattern.chopped(1));
        } else {
            folders << alternativeOf(pattern);
            files << folders.constLast();
        }
    }
    m_folders = anyOf(folders);
    m_files = anyOf(files);
}

QStringList SkipList::patternsOfText(const QString &text)
{
    return SkipList(text.split(u'\n')).patterns();
}

bool SkipList::matches(const QRegularExpression &expression, const QString &name)
{
    return !expression.pattern().isEmpty() && expression.match(name).hasMatch();
}
