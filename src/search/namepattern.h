#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// A name pattern may backtrack for ages on one name ("(a+)+$"): the matcher gives up on a name
// after this many of its steps (PCRE2's own default is ten times more), so that a search stays
// bounded. A pattern cannot raise it.
constexpr int NamePatternMatchLimit = 1'000'000;

// A Perl-compatible regular expression for record names, case ignored unless the pattern says
// (?-i), with Unicode classes. It matches QString's UTF-16 as it is (PCRE2's 16-bit library) and
// runs with a match limit, so that a catastrophic pattern gives up on a name instead of running
// for seconds. Compiled once; copies share the compiled form, and any thread may match with it.
class NamePattern
{
public:
    // A pattern that is not valid: PCRE2's message and the offset in the pattern where it stopped.
    struct Fault
    {
        QString message;
        qsizetype offset = 0;
    };

    NamePattern() = default;
    // Throws Fault.
    explicit NamePattern(const QString &pattern);

    enum class Match { No, Yes, GaveUp };
    // Whether the pattern is found in name; GaveUp when the matcher hit its limit first. A name
    // that is not valid UTF-16 (a lone surrogate) is matched for its valid parts.
    Match match(QStringView name) const;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> m_compiled;
};
