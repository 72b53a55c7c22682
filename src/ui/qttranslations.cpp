#include "ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Loads Qt's qtbase catalogue for Chinese (China) from Qt's translations folder and installs it,
// with owner as the translator's parent; if loading fails, the translator is deleted at once.
bool installQtTranslations(QObject *owner)
{
    auto *translator = new QTranslator(owner);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
