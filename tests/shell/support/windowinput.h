#pragma once

#include <QPoint>
#include <QString>

class Canvas;
class QPushButton;
class QTabWidget;
class QWidget;

// Where the shell tests aim their clicks in a window.
namespace WindowInput {

// The dialog's push button whose text, without its mnemonic, is `text`;
// null when it has none.
QPushButton* button(QWidget* dialog, const QString& text);

// The widget point at the centre of a canvas pixel, as the canvas is
// scrolled and zoomed now.
QPoint pixelCentre(const Canvas* canvas, QPoint pixel);

// Clicks the tab whose text is `text` on the tab bar, as a user brings a
// document to the front.
void clickTab(QTabWidget* tabs, const QString& text);

} // namespace WindowInput
