#pragma once

#include <QStringList>
#include <QStringView>

#include <optional>

class QLocale;
class QObject;

// The interface's language. Chinese is the language the texts are written in; English comes
// from the translation built into the program.
enum class Language { Chinese, English };

// What the user picked in the options menu; remembered between runs.
enum class LanguageSetting { FollowSystem, Chinese, English };

// Chinese for Chinese locales and for the plain C/POSIX locale, English for every other one.
Language languageOfLocale(const QLocale &locale);

// "zh" or "en", as the --lang option takes them; nothing for any other text.
std::optional<Language> languageOfCode(QStringView code);

// The --lang option ("--lang zh", "--lang=en"), taken out of the program's arguments; error
// tells what is wrong with a bad one.
struct LanguageOption
{
    std::optional<Language> language;
    QString error;
};
LanguageOption takeLanguageOption(QStringList &arguments);

// The command line's choice wins, then the remembered setting, then the system's locale.
Language chooseLanguage(std::optional<Language> commandLine, LanguageSetting setting,
                        const QLocale &system);

// Kept with QSettings under the application's organisation and name.
LanguageSetting rememberedLanguageSetting();
void rememberLanguageSetting(LanguageSetting setting);

// The language installTranslations installed last; Chinese before any.
Language interfaceLanguage();

// Installs, owned by owner, the program's English translation or Qt's own Chinese texts (the
// buttons of message boxes, file dialogs, context menus of text fields), so that the interface
// speaks one language throughout. Returns whether every translation it needs was found (Qt's
// Chinese texts come with Debian's qt6-translations-l10n).
bool installTranslations(Language language, QObject *owner);
