#include "shell/applicationidentity.h"
#include "shell/logging.h"
#include "shell/mainwindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Logging::start();
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    MainWindow window;
    return app.exec();
}
