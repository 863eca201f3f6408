#pragma once

#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

#include "editors/canvas/canvas.h"
#include "editors/canvas/edittarget.h"
#include "editors/canvas/tools/canvastool.h"
#include "model/animationframe.h"
#include "model/palette.h"
#include "undo/undostackprovider.h"

namespace EditorTest {

// The shell's side of a window's undoStackProvider: the document's own stack
// while a project is open, null otherwise.
class ShellDouble
{
public:
    bool projectOpen = false;
    UndoStackProvider stacks;
    std::function<QUndoStack*(const QUuid&)> undoStackProvider();
};

// The Edit menu's dispatch: the five commands go to the widget that last held
// the focus, through a guarded pointer, when it is an EditTarget.
class EditMenuDouble
{
public:
    QPointer<QWidget> target;
    void cut();
    void copy();
    void paste();
    void selectAll();
    void selectNone();

private:
    EditTarget* editTarget() const;
};

// An editor around one canvas, as the pixel editors are: each edited(...)
// becomes a PixelEditCommand on the stack its provider gives for the item,
// whose apply writes the image back into the canvas; the Edit menu reaches
// the canvas through EditTarget.
class CanvasEditorDouble : public QWidget, public EditTarget
{
    Q_OBJECT
    Q_INTERFACES(EditTarget)

public:
    CanvasEditorDouble(QSize size, std::function<QUndoStack*(const QUuid&)> provider,
                       QWidget* parent = nullptr);

    Canvas* canvas() const { return _canvas; }
    QUuid itemId() const { return _itemId; }
    QStringList calls; // the EditTarget operations received, in order

    void cut() override;
    void copy() override;
    void paste() override;
    void selectAll() override;
    void selectNone() override;

private:
    void pushEdit(const QString& text, const QImage& before, const QImage& after,
                  PixelEditCommand::Kind kind);

    Canvas* _canvas;
    QUuid _itemId = QUuid::createUuid();
    std::function<QUndoStack*(const QUuid&)> _provider;
};

// A tool that records every call the canvas makes, with the canvas's drag
// state at that moment.
class RecordingTool : public CanvasTool
{
public:
    struct Call
    {
        QString what;
        QPoint start;
        QPoint current;
        QPoint hover;
        Qt::MouseButtons buttons;
    };
    using CanvasTool::CanvasTool;
    QList<Call> calls;
    bool moveResult = false;

    void activate() override;
    void mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void drawPreview(Layer2Image& layer) override;
    void paintOverlay(CanvasPaintContext& context) override;
    QStringList names() const;

private:
    void record(const QString& what);
};

// A palette whose 256 entries are all different Next colours, so a rendered
// colour names its index.
std::unique_ptr<Palette> distinctPalette();

// An 8-bit indexed image filled with one index, with the palette's colour
// table (or 256 distinct colours without one).
QImage indexedImage(QSize size, int index, const Palette* palette = nullptr);

// Same size, format, colour table and pixel indices.
bool sameIndexedImage(const QImage& a, const QImage& b);

// Closes the next popup menu once it is open (the one a blocking exec()
// shows), noting which it was; the wait ends with context.
void closeNextPopup(QObject* context, QPointer<QMenu>& shown);

// Chooses the action of that text in the next popup menu with the keyboard,
// as a user does (the menu is closed when it has no such action).
void chooseInNextPopup(QObject* context, const QString& text);

// Channel-by-channel difference of at most tolerance.
bool closeColour(QRgb a, QRgb b, int tolerance = 2);

// A frame cell naming the tile or sprite of the key, with the other fields
// given.
AnimationFrame::Cell frameCell(quint32 key, int offset, bool flip, bool mirror, bool rotate);

} // namespace EditorTest
