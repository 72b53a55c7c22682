#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Names that a disk keeps for itself rather than for its user, passed over when disk folders are
// read: the trash folders that desktops make on removable disks (.Trash-1000, .Trash), the file
// system's lost+found, Windows' System Volume Information and $RECYCLE.BIN, macOS's
// .Spotlight-V100 and .fseventsd, and the Thumbs.db, desktop.ini and .DS_Store files that file
// managers leave in any folder, deep ones too.
//
// A pattern is a whole name with wildcards: * any characters, ? one, [abc] one of those. One that
// ends with / names folders only; any other names files and folders alike. Letter case does not
// count: these names come from disks of Windows and macOS, which ignore it ($Recycle.Bin and
// $RECYCLE.BIN, THUMBS.DB and Thumbs.db are one name there).
class SkipList
{
public:
    // The names above, one pattern each.
    static const QStringList &systemPatterns();

    // The system names.
    SkipList();
    // The given patterns; blanks around them and empty ones are dropped. None skips nothing.
    explicit SkipList(const QStringList &patterns);

    // The patterns, one per line, from a text such as the user edits; blank lines are dropped.
    static QStringList patternsOfText(const QString &text);

    const QStringList &patterns() const { return m_patterns; }
    bool skipsFolder(const QString &name) const { return matches(m_folders, name); }
    bool skipsFile(const QString &name) const { return matches(m_files, name); }

private:
    static bool matches(const QRegularExpression &expression, const QString &name);

    QStringList m_patterns;
    // One expression for each kind of entry, so that a name is matched once; none when no
    // pattern names that kind.
    QRegularExpression m_folders;
    QRegularExpression m_files;
};
