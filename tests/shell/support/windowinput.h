#pragma once

#include <QPoint>
#include <QString>

class Canvas;
class QPushButton;
class QWidget;

// Where the shell tests aim their clicks in a window.
namespace WindowInput {

// The dialog's push button whose text, without its mnemonic, is `text`;
// null when it has none.
QPushButton* button(QWidget* dialog, const QString& text);

// The widget point at the centre of a canvas pixel, as the canvas is
// scrolled and zoomed now.
QPoint pixelCentre(const Canvas* canvas, QPoint pixel);

} // namespace WindowInput
