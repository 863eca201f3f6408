#include "shell/applicationidentity.h"
#include "shell/logging.h"
#include "shell/mainwindow.h"
#include "shell/startup/exitwhenexposed.h"
#include "widgets/cachediconstyle.h"

#include <QApplication>

namespace {

// Set, the program ends as soon as its main window is first on screen (see
// ExitWhenExposed): how start-up is timed from outside.
constexpr char ExitAfterShowVariable[] = "QUORVANE_EXIT_AFTER_SHOW";

} // namespace

int main(int argc, char** argv)
{
    Logging::start();
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    // A style named on the command line or in QT_STYLE_OVERRIDE is kept.
    QApplication::setStyle(new CachedIconStyle(QApplication::style()->name()));
    MainWindow window;
    ExitWhenExposed exitWhenExposed(&window);
    if (qEnvironmentVariableIsSet(ExitAfterShowVariable))
        exitWhenExposed.watch();
    return app.exec();
}
