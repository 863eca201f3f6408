/*
 * Stands in for the application around a canvas in the editor tests: it hands out undo stacks,
 * forwards Edit menu commands and turns canvas edits into undo commands. An edit flows from
 * Canvas::edited through pushEdit to the stack the provider returns, and undo or redo flows back
 * through a lambda that sets the canvas image. The free functions build and compare indexed
 * pictures and answer popup menus; as a menu may block in exec(), its answer has to be arranged
 * before it opens.
 */
#include "editortestsupport.h"

#include "common/modalanswerer.h"

#include <QtGlobal>
#include <QtTest>

#include <cstring>

namespace EditorTest {

// The lambda holds this, so the shell must outlive the function it returns. projectOpen is read at
// each call, so a test can open or close the project after handing the provider over.
std::function<QUndoStack*(const QUuid&)> ShellDouble::undoStackProvider()
{
    return [this](const QUuid& id) -> QUndoStack* {
        return projectOpen ? stacks.undoStackFor(id) : nullptr;
    };
}

EditTarget* EditMenuDouble::editTarget() const
{
    // The cast gives null both for a destroyed target and for a widget without the EditTarget
    // interface; the five commands then do nothing.
    return qobject_cast<EditTarget*>(target.data());
}

void EditMenuDouble::cut()
{
    if (EditTarget* t = editTarget())
        t->cut();
}

void EditMenuDouble::copy()
{
    if (EditTarget* t = editTarget())
        t->copy();
}

void EditMenuDouble::paste()
{
    if (EditTarget* t = editTarget())
        t->paste();
}

void EditMenuDouble::selectAll()
{
    if (EditTarget* t = editTarget())
        t->selectAll();
}

void EditMenuDouble::selectNone()
{
    if (EditTarget* t = editTarget())
        t->selectNone();
}

CanvasEditorDouble::CanvasEditorDouble(QSize size, std::function<QUndoStack*(const QUuid&)> provider,
                                       QWidget* parent)
    : QWidget(parent)
    , _canvas(new Canvas(size, this))
    , _provider(std::move(provider))
{
    connect(_canvas, &Canvas::edited, this, &CanvasEditorDouble::pushEdit);
}

void CanvasEditorDouble::pushEdit(const QString& text, const QImage& before, const QImage& after,
                                  PixelEditCommand::Kind kind)
{
    // An unset provider is tested for first because calling an empty std::function throws. Without
    // a stack the edit gets no undo command.
    QUndoStack* stack = _provider ? _provider(_itemId) : nullptr;
    if (!stack)
        return;
    // The command sits on a stack this editor does not own and may outlive the canvas; the guarded
    // pointer then turns apply into a no-op.
    QPointer<Canvas> canvas = _canvas;
    auto apply = [canvas](const QImage& image) {
        if (canvas)
            canvas->setImage(image);
    };
    // push() takes ownership of the command and runs its redo() at once, while the canvas is still
    // emitting edited.
    stack->push(new PixelEditCommand(text, before, after, apply, QVariant(_itemId.toString()), kind));
}

void CanvasEditorDouble::cut()
{
    calls << "cut";
    _canvas->cut();
}

void CanvasEditorDouble::copy()
{
    calls << "copy";
    _canvas->copy();
}

void CanvasEditorDouble::paste()
{
    calls << "paste";
    _canvas->paste();
}

void CanvasEditorDouble::selectAll()
{
    calls << "selectAll";
    _canvas->selectAll();
}

void CanvasEditorDouble::selectNone()
{
    calls << "selectNone";
    _canvas->selectNone();
}

void RecordingTool::record(const QString& what)
{
    calls.append({ what, start(), current(), hover(), buttons() });
}

void RecordingTool::activate()
{
    record("activate");
}

void RecordingTool::mousePress(QMouseEvent*)
{
    record("press");
}

bool RecordingTool::mouseMove(QMouseEvent*)
{
    record("move");
    return moveResult;
}

void RecordingTool::mouseRelease(QMouseEvent*)
{
    record("release");
}

void RecordingTool::drawPreview(Layer2Image&)
{
    record("preview");
}

void RecordingTool::paintOverlay(CanvasPaintContext&)
{
    record("overlay");
}

QStringList RecordingTool::names() const
{
    QStringList list;
    for (const Call& call : calls)
        list << call.what;
    return list;
}

std::unique_ptr<Palette> distinctPalette()
{
    auto palette = std::make_unique<Palette>();
    Palette::Entries entries;
    // Entry i shows the 9-bit colour i * 2 + 1 spread over the high byte
    // and the low blue bit: 256 different colours.
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[i] = ushort(i << 8 | ((i * 7) & 1));
    palette->setEntries(entries);
    return palette;
}

QImage indexedImage(QSize size, int index, const Palette* palette)
{
    QImage image(size, QImage::Format_Indexed8);
    if (palette) {
        image.setColorTable(palette->colourTable());
    } else {
        // Distinct colours, but not the grey ramp: PNG would store an image
        // with that table as a grey picture rather than an indexed one.
        QList<QRgb> colours;
        // Red alone keeps the entries distinct; entry 200 is (200, 100, 55).
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, i / 2, 255 - i);
        image.setColorTable(colours);
    }
    image.fill(uint(index));
    return image;
}

bool sameIndexedImage(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    // Bits rounded up to whole bytes: 5 pixels of 8 bits give 5, while QImage pads the scan line
    // to 8. The padding is left out of the comparison, as it holds no pixels.
    const int bytes = (a.width() * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    return true;
}

namespace {

// An answerer for one popup, gone with its answer or with the context.
void onNextPopup(QObject* context, std::function<void(QMenu*)> act)
{
    auto* answerer = new ModalAnswerer(false);
    answerer->setParent(context);
    answerer->onNext<QMenu>([answerer, act](QMenu* menu) {
        act(menu);
        // Deferred, because the answerer is still running this lambda.
        answerer->deleteLater();
    });
}

} // namespace

void closeNextPopup(QObject* context, QPointer<QMenu>& shown)
{
    // shown is captured by reference and must live until the menu opens or context is gone.
    onNextPopup(context, [&shown](QMenu* menu) {
        shown = menu;
        menu->close();
    });
}

void chooseInNextPopup(QObject* context, const QString& text)
{
    onNextPopup(context, [text](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // Return triggers the active action, so the match is made active first. The text
                // must match exactly, including an ampersand for a mnemonic.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

bool closeColour(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

AnimationFrame::Cell frameCell(quint32 key, int offset, bool flip, bool mirror, bool rotate)
{
    AnimationFrame::Cell cell;
    cell.offset = offset;
    cell.flip = flip;
    cell.mirror = mirror;
    cell.rotate = rotate;
    cell.key = key;
    return cell;
}

} // namespace EditorTest
