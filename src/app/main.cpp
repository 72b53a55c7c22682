#include "prompts.h"
#include "sumvaneform.h"

#include <QApplication>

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
    QApplication::setApplicationName(QStringLiteral("Sumvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sumvane"));

    QtPrompts prompts;
    SumvaneForm form(prompts);
    prompts.setParent(&form);
    form.show();
    return app.exec();
}
