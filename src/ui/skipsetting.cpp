/*
 * Reads and writes the skipping switch and its pattern list under two QSettings keys. A value
 * equal to the default is removed rather than stored, so a changed default reaches users who never
 * changed the setting.
 */
#include "ui/skipsetting.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString SkippingKey = u"reading/passOverSystemEntries"_s;
const QString PatternsKey = u"reading/skipPatterns"_s;

} // namespace

bool rememberedSkipping()
{
    return QSettings().value(SkippingKey, true).toBool();
}

void rememberSkipping(bool on)
{
    QSettings settings;
    if (on)
        settings.remove(SkippingKey);
    else
        settings.setValue(SkippingKey, false);
}

QStringList rememberedSkipPatterns()
{
    const QSettings settings;
    // contains tells a stored list apart from none stored; rememberSkipPatterns never stores an
    // empty list.
    return settings.contains(PatternsKey) ? settings.value(PatternsKey).toStringList() : SkipList::systemPatterns();
}

void rememberSkipPatterns(const QStringList &patterns)
{
    QSettings settings;
    if (patterns.isEmpty() || patterns == SkipList::systemPatterns())
        settings.remove(PatternsKey);
    else
        settings.setValue(PatternsKey, patterns);
}

SkipList rememberedSkipList()
{
    return rememberedSkipping() ? SkipList(rememberedSkipPatterns()) : SkipList(QStringList());
}
