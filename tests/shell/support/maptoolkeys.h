#pragma once

#include <QString>

class MainWindow;
namespace MapEditor {
class View;
}

// Map > New Map as a user meets it: the dialog opens, the name is typed to
// whatever holds the focus and Ok is clicked. Where no window manager steps
// in (offscreen, a bare X server) the dialog's closing leaves no window
// active, so the main window is made active again as one would. made: the
// view of the new map.
void newMapThroughTheDialog(MainWindow& window, const QString& name, MapEditor::View** made);

// Clicks into the view's grid, then on one of its tool buttons; after each
// click the map tool keys go to whatever holds the focus, and each must do
// what its button does: the map tools become the grid's mode, the others
// reach the palette.
void checkMapToolKeys(MapEditor::View& view);
