#include "ui/prompts.h"
#include "ui/qttranslations.h"
#include "ui/sumvaneform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {
// Without a display the platform plugin would abort with a core dump; say what to do instead.
bool displayAvailable()
{
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    return platformChosen || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("sumvane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it on a desktop, or under a virtual X server: xvfb-run -a sumvane\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    // No display name: Qt would append it to every dialog's title.
    QApplication::setApplicationName(QStringLiteral("Sumvane"));
    installQtTranslations(&app);

    QtPrompts prompts;
    SumvaneForm form(prompts);
    prompts.setParent(&form);
    form.show();

    // A catalogue named on the command line (a double-clicked .dat file) is loaded once the
    // window is up, as the load command would load it.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (!arguments.isEmpty()) {
        const QString catalogue = arguments.constFirst();
        QTimer::singleShot(0, &form, [&form, catalogue] { form.loadCatalogue(catalogue); });
    }
    return app.exec();
}
