/*
 * Joins a canvas, a number field, a colour palette and a sprite list into one editor for a bank.
 * The number field holds the current sprite, 1-based, and currentIndex() derives the 0-based index
 * from it. A canvas change runs through updateSpriteImage() into the bank, and a finished edit
 * goes to pushEdit(); writes made elsewhere return through spriteWritten(). The flags _writing and
 * _showing break that circle, one for each direction. setSprites() drops the old bank's
 * connections before showBank() makes new ones, so that a signal is not handled twice.
 */
#include "editors/sprite/spritewindow.h"
#include "widgets/quorvaneui.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <utility>

using namespace Quorvane::Ui;

namespace {

// Set for the length of a scope, restored after it.
class WritingScope
{
public:
    // The exchange returns the old value, so a scope nested in another leaves the flag set until
    // the outer one ends.
    explicit WritingScope(bool& flag)
        : _flag(flag)
        , _was(std::exchange(flag, true))
    { }
    ~WritingScope() { _flag = _was; }

private:
    bool& _flag;
    bool _was;
};

} // namespace

SpriteWindow::SpriteWindow(QWidget* parent)
    : DockWidget(parent)
    , _toolPalette(8, this)
    , _scrollCanvas(QSize(16, 16), this)
    , _colourPalette(Qt::Horizontal, this)
    , _spriteNumber(this)
    , _spriteList(this)
{
    _colourPalette.setPrimaryColour(1);
    _colourPalette.setSecondaryColour(0);
    _colourPalette._sixteenColours = false;
    _spriteNumber.setMaximum(64);
    _spriteNumber._value = 1;
    _spriteNumber.updateEdit();

    setObjectName(QStringLiteral("SpriteEditor"));
    setPlaceholderText(tr("No sprites selected"));
    setWindowTitle(tr("Sprite Editor"));
    showPlaceholder();
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    buildContent();
    _toolPalette.setShortcutScope(this);
    _toolPalette.addButtons({ Draw, Pick, Select, RotateCW, RotateCCW, Flip, Mirror, Fill, Grid, ZoomIn,
                              ZoomOut, MoveLeft, MoveUp, MoveDown, MoveRight, Cut, Copy, Paste });
    canvas()->setGridLinesVisible(true);
    // The colour signals are connected only in connectWidgets(), so the canvas is given the same 1
    // and 0 by hand here.
    canvas()->setInk(1);
    canvas()->setPaper(0);
    connectWidgets();
    // With the window as their focus proxy, a click on one of these focuses the window, and key
    // events arrive in event().
    for (QWidget* widget : { static_cast<QWidget*>(canvas()), static_cast<QWidget*>(&_colourPalette),
                             static_cast<QWidget*>(&_spriteNumber), static_cast<QWidget*>(&_spriteList) })
        widget->setFocusProxy(this);
    setFocusPolicy(Qt::ClickFocus);
}

SpriteWindow::~SpriteWindow() = default;

void SpriteWindow::buildContent()
{
    _listScrollArea = new QScrollArea(this);
    _listScrollArea->setWidgetResizable(true);
    _listScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll area, and below it the layout, take member widgets as children. Nothing is
    // deleted twice: members are destroyed before the base class deletes its children, and each
    // leaves its parent as it goes.
    _listScrollArea->setWidget(&_spriteList);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(&_toolPalette);
    layout->addWidget(&_scrollCanvas, 0, Qt::AlignTop);
    layout->addWidget(&_spriteNumber);
    layout->addWidget(&_colourPalette, 0, Qt::AlignTop);
    layout->addWidget(_listScrollArea);
    setContentWidget(content);
}

void SpriteWindow::connectWidgets()
{
    Canvas* c = canvas();
    connect(&_toolPalette, &ToolPalette::actionActivated, c, &Canvas::setMode);
    connect(&_colourPalette, &ColourPalette::primaryIndexChanged, c, &Canvas::setInk);
    connect(&_colourPalette, &ColourPalette::secondaryIndexChanged, c, &Canvas::setPaper);
    connect(c, &Canvas::imageChanged, this, &SpriteWindow::updateSpriteImage);
    connect(c, &Canvas::edited, this, &SpriteWindow::pushEdit);
    // A picked colour goes to the colour palette, whose index signals then set ink or paper, so
    // both show the same choice.
    connect(c, &Canvas::foregroundPicked, &_colourPalette, &ColourPalette::setPrimaryColour);
    connect(c, &Canvas::backgroundPicked, &_colourPalette, &ColourPalette::setSecondaryColour);
    connect(&_spriteNumber, &NumberRange::currentValueChanged, this, &SpriteWindow::changeSprite);
}

void SpriteWindow::setSprites(QPointer<SpriteBank> sprites)
{
    // showBank() connects the list again through connectList(); without this each change of bank
    // would add another call per signal.
    disconnect(&_spriteList, nullptr, this, nullptr);
    if (_sprites) {
        // The destroyed handler has this window as its context, so it goes too and the old bank's
        // deletion cannot clear a newer one.
        disconnect(_sprites, nullptr, this, nullptr);
        disconnect(_sprites, &SpriteBank::countChanged, &_spriteList, nullptr);
    }
    _sprites = sprites;
    if (!_sprites) {
        showPlaceholder();
        setWindowTitle(tr("Sprite Editor"));
        return;
    }
    showBank(_sprites);
}

void SpriteWindow::showBank(SpriteBank* bank)
{
    connect(bank, &SpriteBank::restored, this, &SpriteWindow::refresh);
    connect(bank, &SpriteBank::imageChanged, this, &SpriteWindow::spriteWritten);
    // A bank deleted under the window (its project closed) must not leave its
    // name and pixels on show with nothing behind them.
    connect(bank, &QObject::destroyed, this, [this] { setSprites(nullptr); });
    setWindowTitle(bank->name());
    _spriteNumber._value = 1;
    _spriteNumber.updateEdit();
    _spriteNumber.setMaximum(bank->spriteCount());
    if (SpriteBank* previous = _spriteList.sprites())
        disconnect(previous, &SpriteBank::countChanged, &_spriteList, nullptr);
    _spriteList.setSprites(bank);
    connect(bank, &SpriteBank::countChanged, &_spriteList, &SpriteEditor::SpriteList::updateSize);
    connect(bank, &SpriteBank::paletteChanged, this, &SpriteWindow::paletteChanged);
    showPalette();
    showSprite(0);
    _colourPalette._sixteenColours = bank->depth() == Quorvane::FourBit;
    _colourPalette.update();
    showContent();
    setWindowTitle(tr("Sprites: %1").arg(bank->name()));
    connectList();
}

void SpriteWindow::connectList()
{
    using SpriteEditor::SpriteList;
    connect(&_spriteList, &SpriteList::addSprite, this, &SpriteWindow::addSprite);
    connect(&_spriteList, &SpriteList::deleteRequested, this, &SpriteWindow::deleteSprite);
    connect(&_spriteList, &SpriteList::clearRequested, this, &SpriteWindow::clearSprite);
    connect(&_spriteList, &SpriteList::copySprite, this, &SpriteWindow::copySprite);
    connect(&_spriteList, &SpriteList::moveSprite, this, &SpriteWindow::moveSprite);
    connect(&_spriteList, &SpriteList::indexChanged, this, &SpriteWindow::changeSprite);
}

void SpriteWindow::showSprite(int index)
{
    // Showing a sprite edits nothing: the canvas's picture is the bank's,
    // and writing it back would tell every view of the bank it changed.
    WritingScope showing(_showing);
    canvas()->setImage(_sprites->sprite(index));
}

// The index means two things: the list sends it 0-based and the number field 1-based. Cell 4 of
// the list sets the number to 5 and shows sprite 4; number 5 selects cell 4 and shows the same
// sprite. A call from anything but the list is read as 1-based.
void SpriteWindow::changeSprite(int index)
{
    if (!_sprites)
        return;
    if (sender() == &_spriteList) {
        // Set first, since refresh() below shows currentIndex(), which reads this value.
        _spriteNumber._value = index + 1;
        _spriteNumber.updateEdit();
        showSprite(index);
    } else {
        _spriteList.setSelectedIndex(index - 1);
        showSprite(index - 1);
    }
    refresh();
}

void SpriteWindow::updateSpriteImage()
{
    if (!_sprites || _showing)
        return;
    {
        // The write makes the bank signal imageChanged; with the flag set, spriteWritten() ignores
        // it and the canvas is not reloaded with its own pixels.
        WritingScope writing(_writing);
        _sprites->setImage(currentIndex(), canvas()->image());
    }
    _spriteList.update();
}

void SpriteWindow::spriteWritten(int index)
{
    // A write from elsewhere (the strip's "Paste Image") into the sprite on
    // the canvas: without this the canvas would write its old pixels back.
    if (_writing || !_sprites || index != currentIndex())
        return;
    showSprite(index);
}

void SpriteWindow::refresh()
{
    if (!_sprites)
        return;
    _spriteList.update();
    _spriteNumber.setMaximum(_sprites->spriteCount());
    showSprite(currentIndex());
}

void SpriteWindow::setSpritePalette(Palette* palette)
{
    if (_sprites)
        _sprites->setPalette(palette);
}

void SpriteWindow::showPalette()
{
    const QPointer<Palette> palette = _sprites ? _sprites->palette() : QPointer<Palette>();
    canvas()->setPalette(palette);
    _colourPalette.setPalette(palette);
}

void SpriteWindow::paletteChanged()
{
    // Entry edits reach the canvas and the colours through the palette
    // itself; another palette has to be handed to them.
    if (_sprites && _sprites->palette() != canvas()->imagePalette())
        showPalette();
}

void SpriteWindow::pushEdit(const QString& text, const QImage& before, const QImage& after,
                            PixelEditCommand::Kind kind)
{
    if (!_sprites || !undoStackProvider)
        return;
    QUndoStack* stack = undoStackProvider(_sprites->id());
    if (!stack)
        return;
    const int index = currentIndex();
    if (index < 0 || index >= _sprites->spriteCount())
        return;
    // The step names its sprite by key: moves and deletes made since renumber
    // it, and a sprite deleted or drawn on since by another step is left
    // alone.
    const quint32 spriteKey = _sprites->numbering().keys().at(index);
    const QString key = QStringLiteral("%1:%2").arg(_sprites->id().toString()).arg(spriteKey);
    // Weak pointers, because the step can stay on the undo stack after the window or the bank has
    // been deleted.
    QPointer<SpriteBank> bank = _sprites;
    QPointer<SpriteWindow> window = this;
    auto apply = PixelEditCommand::onSprite(bank, spriteKey, [bank, window](int index, const QImage& image) {
        // False means the canvas did not take the image, because the window is gone or shows
        // another bank or sprite.
        if (!window || window->_sprites != bank || window->currentIndex() != index)
            return false;
        // Not wrapped in _showing as showSprite() is, so an imageChanged from the canvas carries
        // the restored picture into the bank.
        window->canvas()->setImage(image);
        return true;
    });
    PixelEditCommand* command = PixelEditCommand::over(text, before, after, apply, QVariant(key), kind);
    command->setOwner(_sprites->id());
    // The stack takes ownership and may merge and delete the command, so the owner is set before
    // the push.
    stack->push(command);
}

bool SpriteWindow::event(QEvent* event)
{
    // Qt sends ShortcutOverride before it matches shortcuts, so the canvas sees the key first; the
    // event type makes the cast below valid.
    if (event->type() == QEvent::ShortcutOverride && _stack && _stack->currentIndex() == 1)
        canvas()->scrollByKey(static_cast<QKeyEvent*>(event));
    return QDockWidget::event(event);
}

void SpriteWindow::cut()
{
    canvas()->clipboard()->copyToClipboard();
    // Erased last, since the copy reads the selected pixels.
    canvas()->eraseSelected();
}

void SpriteWindow::copy()
{
    canvas()->clipboard()->copyToClipboard();
}

void SpriteWindow::paste()
{
    canvas()->clipboard()->pasteFromClipboard();
}

void SpriteWindow::selectAll()
{
    canvas()->selectAll();
}

void SpriteWindow::selectNone()
{
    canvas()->selectNone();
}
