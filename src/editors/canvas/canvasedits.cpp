// Canvas: tool and action dispatch, and the edit transaction every change of
// the image goes through.
#include "editors/canvas/canvas.h"

#include "editors/canvas/canvasclipboard.h"
#include "editors/canvas/imageops.h"
#include "editors/canvas/tools/canvastool.h"
#include "editors/canvas/tools/pixelgeometry.h"
#include "widgets/quorvaneui.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>

// Runs change between a copy of the image and commitEdit, so one call gives at most one edited
// signal. imageChanged goes out even when change altered nothing. change runs before this returns,
// which is why callers may capture locals by reference.
void Canvas::applyEdit(const QString& text, PixelEditCommand::Kind kind, const std::function<void()>& change)
{
    // A deep copy, so in-place writes by change cannot reach the earlier state.
    _snapshot = _layer.image().copy();
    change();
    update();
    emit imageChanged();
    commitEdit(text, kind);
}

// Closes the edit that _snapshot holds open and reports it with the images before and after.
void Canvas::commitEdit(const QString& text, PixelEditCommand::Kind kind)
{
    // No snapshot means no open edit, so a repeated call does nothing.
    if (_snapshot.isNull())
        return;
    const QImage before = _snapshot;
    // Cleared before the signal, so a slot that calls commitEdit again finds no open edit.
    _snapshot = QImage();
    // An edit that left the image as it was, such as filling with the colour already there, emits
    // no edited signal.
    if (!ImageOps::identical(before, _layer.image()))
        emit edited(text, before, _layer.image(), kind);
}

// Handles a toolbar button: tools become current, the rest act at once. checked matters for Grid
// alone.
void Canvas::setMode(Quorvane::Ui::ToolButton button, bool checked)
{
    // Cut and Copy work on the selection, so it must survive until they run; other buttons drop it
    // first, even Grid and the zooms.
    if (button != Quorvane::Ui::Cut && button != Quorvane::Ui::Copy)
        selectNone();
    switch (button) {
    case Quorvane::Ui::Draw:
    case Quorvane::Ui::Line:
    case Quorvane::Ui::Rectangle:
    case Quorvane::Ui::RectangleFill:
    case Quorvane::Ui::Circle:
    case Quorvane::Ui::Select:
    case Quorvane::Ui::Fill:
    case Quorvane::Ui::Pick:
        chooseTool(button);
        break;
    case Quorvane::Ui::Paste:
        _clipboard->pasteFromClipboard();
        break;
    case Quorvane::Ui::Cut:
        // The copy comes first because erasing overwrites the selected pixels with paper.
        _clipboard->copyToClipboard();
        eraseSelected();
        _rubberBand->hide();
        break;
    case Quorvane::Ui::Copy:
        _clipboard->copyToClipboard();
        _rubberBand->hide();
        break;
    case Quorvane::Ui::Grid:
        _gridOverlay = checked;
        break;
    case Quorvane::Ui::ZoomIn:
        setZoomLevel(CanvasGeometry::zoomedIn(_zoom));
        break;
    case Quorvane::Ui::ZoomOut:
        setZoomLevel(CanvasGeometry::zoomedOut(_zoom));
        break;
    default:
        // A false result means the button is no transform either, so it is logged.
        if (!transformImage(button))
            logUnhandled(button);
        break;
    }
    update();
}

void Canvas::chooseTool(Quorvane::Ui::ToolButton button)
{
    // A button without an entry in _tools gives a null pointer here.
    CanvasTool* tool = _tools.value(button).get();
    if (!tool) {
        logUnhandled(button);
        return;
    }
    // Set only after the null check, so an unknown button leaves the earlier mode and tool in
    // place.
    _mode = button;
    _currentTool = tool;
    _currentTool->activate();
}

// Returns true when the button names a transform, even if the image came out unchanged; false
// tells setMode to log it.
bool Canvas::transformImage(Quorvane::Ui::ToolButton button)
{
    const QString rotate = QCoreApplication::translate("Undo Commands", "Rotate");
    const QString scroll = QCoreApplication::translate("Undo Commands", "Scroll");
    // The lambdas write through this reference into the layer's own image.
    QImage& image = _layer.image();
    switch (button) {
    case Quorvane::Ui::RotateCW:
        applyEdit(rotate, PixelEditCommand::NoMerge, [this] { _layer.rotateClockwise(); });
        return true;
    case Quorvane::Ui::RotateCCW:
        // Three clockwise turns equal one counterclockwise turn; inside one applyEdit they make a
        // single edit.
        applyEdit(rotate, PixelEditCommand::NoMerge, [this] {
            for (int turn = 0; turn < 3; ++turn)
                _layer.rotateClockwise();
        });
        return true;
    case Quorvane::Ui::MoveUp:
        applyEdit(scroll, PixelEditCommand::Scroll, [&image] { ImageOps::wrap(image, ImageOps::Wrap::Up); });
        return true;
    case Quorvane::Ui::MoveDown:
        applyEdit(scroll, PixelEditCommand::Scroll,
                  [&image] { ImageOps::wrap(image, ImageOps::Wrap::Down); });
        return true;
    case Quorvane::Ui::MoveLeft:
        applyEdit(scroll, PixelEditCommand::Scroll,
                  [&image] { ImageOps::wrap(image, ImageOps::Wrap::Left); });
        return true;
    case Quorvane::Ui::MoveRight:
        applyEdit(scroll, PixelEditCommand::Scroll,
                  [&image] { ImageOps::wrap(image, ImageOps::Wrap::Right); });
        return true;
    // Flip swaps top and bottom, Mirror swaps left and right.
    case Quorvane::Ui::Flip:
        applyEdit(QCoreApplication::translate("Undo Commands", "Flip"), PixelEditCommand::NoMerge,
                  [&image] { image = image.mirrored(false, true); });
        return true;
    case Quorvane::Ui::Mirror:
        applyEdit(QCoreApplication::translate("Undo Commands", "Mirror"), PixelEditCommand::NoMerge,
                  [&image] { image = image.mirrored(true, false); });
        return true;
    default:
        return false;
    }
}

void Canvas::logUnhandled(Quorvane::Ui::ToolButton button)
{
    // valueToKey gives null for a value the enum does not declare; the number is printed then.
    const char* name = QMetaEnum::fromType<Quorvane::Ui::ToolButton>().valueToKey(button);
    qInfo().noquote() << "PaintCanvas::setMode("
                      << (name ? QString::fromLatin1(name) : QString::number(button)) << ")";
}

// Fills the selection with paper as one edit. A negative paper turns into a huge uint, which
// fillRect rejects as outside the colour table, so nothing is erased.
void Canvas::eraseSelected()
{
    if (!hasSelection())
        return;
    const QRect rect = selectedRect();
    applyEdit(QCoreApplication::translate("Undo Commands", "Erase"), PixelEditCommand::NoMerge,
              [this, rect] { ImageOps::fillRect(_layer.image(), rect, uint(_requestedPaper)); });
}

// As eraseSelected, but with the requested ink.
void Canvas::fillSelected()
{
    if (!hasSelection())
        return;
    const QRect rect = selectedRect();
    applyEdit(QCoreApplication::translate("Undo Commands", "Fill"), PixelEditCommand::NoMerge,
              [this, rect] { ImageOps::fillRect(_layer.image(), rect, uint(_requestedInk)); });
}

void Canvas::cut()
{
    _clipboard->copyToClipboard();
    eraseSelected();
}

void Canvas::copy()
{
    _clipboard->copyToClipboard();
}

void Canvas::paste()
{
    _clipboard->pasteFromClipboard();
}

// Erases the selection for a cut; a plain copy leaves the image alone.
void Canvas::copiedToClipboard(bool cut)
{
    if (!cut)
        return;
    eraseSelected();
    emit imageChanged();
}

void Canvas::setPasteMode(QUuid paletteId)
{
    // A different palette is only logged; the paste mode is entered all the same.
    if (_palette && _palette->id() != paletteId)
        qInfo("Pasting to image with different palette");
    _rubberBand->hide();
    _mode = Quorvane::Ui::Paste;
    _currentTool = _tools.value(Quorvane::Ui::Paste).get();
}

// Stamps the clipboard image at a position worked out from the hover pixel and the image's size.
// Parts beyond the edges are clipped by ImageOps::paste.
void Canvas::pasteAtCursor()
{
    const QImage pasted = _clipboard->pasteImage();
    if (pasted.isNull())
        return;
    const QPoint topLeft = PixelGeometry::pasteTopLeft(_hover, pasted.size());
    applyEdit(QCoreApplication::translate("Undo Commands", "Paste"), PixelEditCommand::NoMerge,
              [this, &pasted, topLeft] { ImageOps::paste(_layer.image(), pasted, topLeft); });
}
