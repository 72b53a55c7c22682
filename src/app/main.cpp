/*
 * Starts the windowed program: help and version requests are answered before any Qt object exists,
 * a missing display ends the run with a message, then the application's names, icon and language
 * are set and the main window is built with its workspace and prompts. A catalogue named on the
 * command line is loaded only after the event loop starts. The language option is taken from the
 * argument list before the first remaining argument is read as a catalogue path.
 */
#include "ui/language.h"
#include "ui/prompts.h"
#include "ui/sumvaneform.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const char Usage[] =
    "Usage: sumvane [--lang zh|en] [CATALOGUE.dat]\n"
    "Keeps a catalogue of files with their MD5 digests: folders of the catalogue's own, filled\n"
    "with files and whole folders from disk, digested in the background, saved as one\n"
    "zlib-compressed XML file, checked later for duplicates, changes and missing files.\n"
    "\n"
    "Options:\n"
    "  --lang zh|en   the interface's language for this run; without it, the language chosen\n"
    "                 in the options menu, else the system's (Chinese for Chinese locales and\n"
    "                 for the C locale, English for any other)\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "A catalogue named on the command line is loaded once the window is up.\n"
    "sumvane-cli does the same work without a window.\n";

// Answered before anything else, so that they work without a display too.
bool answersAtOnce(int argc, char *argv[], int &status)
{
    // Every argument is scanned, so a help or version flag anywhere counts; whichever of the two
    // comes first decides.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(Usage, stdout);
            status = 0;
            return true;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::printf("sumvane %s\n", SUMVANE_VERSION);
            status = 0;
            return true;
        }
    }
    return false;
}

// Without a display the platform plugin would abort with a core dump; say what to do instead.
bool displayAvailable()
{
    // Any chosen platform, such as offscreen, is accepted without either display variable.
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    return platformChosen || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QIcon programIcon()
{
    QIcon icon;
    // One image per size from the resources, so the icon can be drawn at each of these sizes
    // without scaling.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/sumvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    int status = 0;
    if (answersAtOnce(argc, argv, status))
        return status;
    if (!displayAvailable()) {
        std::fputs("sumvane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it on a desktop, or under a virtual X server: xvfb-run -a sumvane\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sumvane"));
    // No display name: Qt would append it to every dialog's title.
    QApplication::setApplicationName(QStringLiteral("Sumvane"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.sumvane.Sumvane"));
    QApplication::setWindowIcon(programIcon());

    // mid(1) drops the program's own path, leaving only the user's arguments.
    QStringList arguments = QApplication::arguments().mid(1);
    const LanguageOption languageOption = takeLanguageOption(arguments);
    // A malformed language option ends the run with status 2 and prints the usage text after the
    // error.
    if (!languageOption.error.isEmpty()) {
        std::fprintf(stderr, "sumvane: %s\n%s", qPrintable(languageOption.error), Usage);
        return 2;
    }
    installTranslations(chooseLanguage(languageOption.language, rememberedLanguageSetting(), QLocale::system()),
                        &app);

    QtPrompts prompts;
    Workspace workspace;
    SumvaneForm form(workspace, prompts);
    prompts.setParent(&form);
    form.show();

    // A catalogue named on the command line (a double-clicked .dat file) is loaded once the
    // window is up, as the load command would load it.
    if (!arguments.isEmpty()) {
        // Only the first remaining argument is used; any further ones are ignored.
        const QString catalogue = arguments.constFirst();
        // The zero-delay timer fires once app.exec() runs, so the window is shown before loading
        // starts; the path is captured by value, while the form, which lives until main returns,
        // is captured by reference.
        QTimer::singleShot(0, &form, [&form, catalogue] { form.loadCatalogue(catalogue); });
    }
    return app.exec();
}
