#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class MainWindow;
class TileSet;

namespace ShellTest {

// A main window on a fresh quiet configuration, shown and exposed, with a
// new project of that name open and unsaved changes always discarded; null
// when the window is never exposed.
std::unique_ptr<MainWindow> newProjectWindow(const QString& name);

// Tiles > New Tile Set through its dialog, on a new palette of its own; null
// when the dialog does not make it.
QPointer<TileSet> newTileSetThroughTheDialog(MainWindow& window, const QString& name);

} // namespace ShellTest
