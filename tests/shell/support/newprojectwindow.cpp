#include "shell/support/newprojectwindow.h"

#include <QTest>

#include "shell/mainwindow.h"
#include "shell/support/quietconfig.h"

namespace ShellTest {

std::unique_ptr<MainWindow> newProjectWindow(const QString& name)
{
    freshQuietConfig();
    auto window = std::make_unique<MainWindow>();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    window->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    emit window->_menuBar.fileMenu().newProject(name);
    return window;
}

} // namespace ShellTest
