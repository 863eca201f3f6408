/*
 * Prepares a main window for tests that need an open project, and adds a tile set to it by way of
 * the dialog. Both helpers report a failed wait as null instead of failing the test, so callers
 * must check the result.
 */
#include "shell/support/newprojectwindow.h"

#include <QLineEdit>
#include <QTest>

#include "common/hangdeadline.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/quietconfig.h"
#include "shell/support/windowinput.h"
#include "widgets/dialogs/tilesetdialog.h"

namespace ShellTest {

std::unique_ptr<MainWindow> newProjectWindow(const QString& name)
{
    // Comes before the window is made, so that it starts with these preferences.
    freshQuietConfig();
    auto window = std::make_unique<MainWindow>();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // Replaced before the project is made, so no question about unsaved changes can hold up the
    // test.
    window->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    emit window->_menuBar.fileMenu().newProject(name);
    return window;
}

QPointer<TileSet> newTileSetThroughTheDialog(MainWindow& window, const QString& name)
{
    TileMenu& menu = window._menuBar.tileMenu();
    menu.newTileSetAction()->trigger();
    TileSetDialog& dialog = menu.tileSetDialog();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return nullptr;
    QTest::keyClicks(dialog._name, name);
    QTest::mouseClick(WindowInput::button(&dialog, "Ok"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, HangDeadline::Milliseconds))
        return nullptr;
    // The first tile set with the name is returned, so the name should be new to the project.
    for (const QPointer<TileSet>& tiles : window._projects.project()->tileSets()) {
        if (tiles && tiles->name() == name)
            return tiles;
    }
    return nullptr;
}

} // namespace ShellTest
