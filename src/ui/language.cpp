/*
 * Decides the interface language from the command line, then the stored setting, then the locale,
 * and loads the matching translations. Parsing --lang removes the option from the argument list,
 * so later argument handling never sees it. installTranslations records the language for
 * interfaceLanguage before loading, so the record changes even when loading fails.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

const QString SettingKey = u"interface/language"_s;
// This holds the value until installTranslations first runs, and interfaceLanguage returns it.
Language InstalledLanguage = Language::Chinese;

bool installTranslator(QObject *owner, const QString &file, const QString &directory)
{
    auto *translator = new QTranslator(owner);
    // A translator that fails to load is deleted at once, so the owner never keeps an unused one.
    if (!translator->load(file, directory)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

Language languageOfLocale(const QLocale &locale)
{
    // The language of messages, which may differ from that of numbers and dates.
    const QLocale::Language language = QLocale(locale.uiLanguages().value(0, locale.name())).language();
    // The C locale counts as Chinese, the language the texts are written in. A first UI language
    // of "en-GB" gives English, and an empty list falls back to locale.name().
    return language == QLocale::Chinese || language == QLocale::C ? Language::Chinese
                                                                  : Language::English;
}

std::optional<Language> languageOfCode(QStringView code)
{
    if (code == u"zh")
        return Language::Chinese;
    if (code == u"en")
        return Language::English;
    return std::nullopt;
}

LanguageOption takeLanguageOption(QStringList &arguments)
{
    LanguageOption option;
    // i moves forward only past unrelated arguments; a removal leaves i on the next one. For
    // example, ["prog","--lang","en","x"] becomes ["prog","x"] with English chosen. With several
    // options the last one sets the language, and an error message from an earlier one is kept.
    for (qsizetype i = 0; i < arguments.size();) {
        QString code;
        if (arguments[i] == u"--lang") {
            // A trailing --lang with no code is removed and sets the error, leaving the language
            // as it was.
            if (i + 1 == arguments.size()) {
                option.error = u"--lang needs a language: zh or en"_s;
                arguments.removeAt(i);
                continue;
            }
            code = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i].startsWith(u"--lang=")) {
            // Seven is the length of "--lang=".
            code = arguments[i].mid(7);
            arguments.removeAt(i);
        } else {
            ++i;
            continue;
        }
        option.language = languageOfCode(code);
        // An unknown code sets the language back to none, so the caller falls back to the setting.
        if (!option.language)
            option.error = u"unknown language \"%1\": use zh or en"_s.arg(code);
    }
    return option;
}

Language chooseLanguage(std::optional<Language> commandLine, LanguageSetting setting,
                        const QLocale &system)
{
    if (commandLine)
        return *commandLine;
    switch (setting) {
    case LanguageSetting::Chinese:
        return Language::Chinese;
    case LanguageSetting::English:
        return Language::English;
    case LanguageSetting::FollowSystem:
        break;
    }
    return languageOfLocale(system);
}

LanguageSetting rememberedLanguageSetting()
{
    // Any stored value other than zh or en, including a missing key, means follow the system.
    const QString value = QSettings().value(SettingKey).toString();
    if (value == u"zh")
        return LanguageSetting::Chinese;
    if (value == u"en")
        return LanguageSetting::English;
    return LanguageSetting::FollowSystem;
}

void rememberLanguageSetting(LanguageSetting setting)
{
    QSettings settings;
    switch (setting) {
    case LanguageSetting::Chinese:
        settings.setValue(SettingKey, u"zh"_s);
        break;
    case LanguageSetting::English:
        settings.setValue(SettingKey, u"en"_s);
        break;
    case LanguageSetting::FollowSystem:
        // Following the system removes the key instead of storing a value; reading then falls to
        // its default.
        settings.remove(SettingKey);
        break;
    }
}

Language interfaceLanguage()
{
    return InstalledLanguage;
}

bool installTranslations(Language language, QObject *owner)
{
    InstalledLanguage = language;
    // English loads only the program's own translation from resources. Chinese needs no program
    // translation, only Qt's own Chinese texts from Qt's translations directory.
    if (language == Language::English)
        return installTranslator(owner, u":/i18n/sumvane_en.qm"_s, QString());
    return installTranslator(owner, u"qtbase_zh_CN.qm"_s,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
