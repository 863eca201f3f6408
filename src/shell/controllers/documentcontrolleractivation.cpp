// The activation slots: an item's dock or tab to the front, and the menus
// told which item is current.
#include "shell/controllers/documentcontroller.h"

#include "editors/block/blockeditorview.h"
#include "editors/image/view.h"
#include "editors/sprite/spriteeditorview.h"
#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "menus/menubar.h"
#include "model/image.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileset.h"
#include "shell/documents/documenttabview.h"
#include "shell/documents/documenttype.h"
#include "widgets/colour/palettewindow.h"

#include <QVariant>

// Tagged before it becomes a tab: the first tab turns current inside addTab,
// and the current-tab handling must already find its document there.
void DocumentController::addDocumentTab(QWidget* editor, DocumentType type, const QUuid& id,
                                        const QString& name, bool makeCurrent, int index)
{
    editor->setProperty(DocumentProperty::Id, QVariant(id));
    editor->setProperty(DocumentProperty::Type, static_cast<int>(type));
    DocumentTabView* tabs = _views.tabView;
    const int added = index < 0 ? tabs->addTab(editor, name) : tabs->insertTab(index, editor, name);
    if (makeCurrent)
        tabs->setCurrentIndex(added);
}

void DocumentController::setActivePalette(QUuid paletteId)
{
    Project* open = project();
    PaletteWindow* dock = _views.paletteWindow;
    dock->setEnabled(true);
    dock->showContent();
    dock->setPalette(open ? open->palette(paletteId) : QPointer<Palette>());
    dock->raise();
    _views.menuBar->paletteMenu().setPalette(paletteId);
}

void DocumentController::setActiveTileSet(QUuid tileSetId)
{
    Project* open = project();
    TileWindow* tiles = _views.tileWindow;
    tiles->setEnabled(true);
    tiles->showContent();
    // An id that names no tile set empties the docks it would fill.
    QPointer<TileSet> tileSet = open ? open->tileSet(tileSetId) : nullptr;
    _views.tilePicker->setTileSet(tileSet);
    _views.blockSelector->setTileSet(tileSet);
    tiles->setTileSet(tileSet);
    tiles->raise();

    TileMenu& menu = _views.menuBar->tileMenu();
    menu.setActiveTileSet(tileSet ? tileSet->id() : QUuid());
    menu.setEnabled(true);
    menu.newTileSetAction()->setEnabled(true);
    // Without a tile set the tile-set commands would find nothing to work on.
    menu.tileSetActions()->setEnabled(tileSet != nullptr);
}

void DocumentController::scratchEditorActivated()
{
    Project* open = project();
    // As a project read from a file does.
    if (open)
        open->adoptFirstScratchPalette();
    showScratchPalette();
    _views.paletteWindow->setPalette(open ? open->scratchPalette() : QPointer<Palette>());
    _views.paletteWindow->raise();
    SpriteMenu& sprites = _views.menuBar->spriteMenu();
    sprites.setCurrentSpriteBank(nullptr);
    sprites.spriteBankActions()->setEnabled(false);
}

void DocumentController::setActiveImageEditor(QUuid imageId)
{
    Project* open = project();
    QPointer<Image> image = open ? open->image(imageId) : nullptr;
    if (!image)
        return;
    const int index = _views.tabView->findTab(imageId);
    if (index < 0)
        openImageEditor(image);
    else
        _views.tabView->setCurrentIndex(index);
    setActivePalette(image->palette() ? image->palette()->id() : QUuid());
}

QPointer<ImageEditor::View> DocumentController::openImageEditor(QPointer<Image> image)
{
    auto* view = new ImageEditor::View(_views.tabView);
    view->canvas()->setPalette(image->palette());
    view->colourPalette()->setPalette(image->palette());
    view->canvas()->setImage(image->image());
    // Drawn without a palette, a stroke would show nothing.
    if (!image->palette())
        view->setNotice(tr("This image has no palette to draw in: its palette is missing from the project."));
    connect(view, &ImageEditor::View::imageChanged, image, &Image::setImage);
    const QUuid id = image->id();
    // The stack before the tab: making the tab current asks for it.
    view->setUndoStack(undoStackFor(id));
    addDocumentTab(view, DocumentType::ImageEditor, id, image->name());
    connect(view, &QObject::destroyed, this, [this, id] { removeUndoStack(id); });
    return view;
}

void DocumentController::setActiveSpriteEditor(QUuid spriteBankId)
{
    Project* open = project();
    QPointer<SpriteBank> bank = open ? open->spriteBank(spriteBankId) : nullptr;
    if (_views.spriteWindow) {
        _views.spriteWindow->setSprites(bank);
        _views.spriteWindow->raise();
    }
    const int index = _views.tabView->findTab(spriteBankId);
    if (index >= 0)
        _views.tabView->setCurrentIndex(index);
    else if (bank)
        addDocumentTab(new SpriteEditor::View(bank, _views.tabView), DocumentType::SpriteEditor, bank->id(),
                       bank->name());
    // A bank that is gone only empties the sprite dock and the menu's bank.
    SpriteMenu& menu = _views.menuBar->spriteMenu();
    menu.setCurrentSpriteBank(bank);
    menu.spriteBankActions()->setEnabled(bank != nullptr);
}

void DocumentController::setActiveBlockEditor(QUuid blocksId)
{
    Project* open = project();
    QPointer<MapObjects> blocks = open ? open->blocks(blocksId) : nullptr;
    if (!blocks)
        return;
    const int index = _views.tabView->findTab(blocksId);
    if (index >= 0) {
        _views.tabView->setCurrentIndex(index);
    } else {
        auto* view = new BlockEditor::View(blocks, _views.tabView);
        addDocumentTab(view, DocumentType::BlockEditor, blocks->id(), blocks->name());
        connect(view, &BlockEditor::View::tileDoubleClicked, _views.tileWindow, &TileWindow::setTileIndex);
    }
    // A block list without a tile set leaves the tile docks as they are.
    if (blocks->tileSet())
        setActiveTileSet(blocks->tileSet()->id());
}
