// Map view: the Edit menu's operations, the Cancel and Delete actions, the
// palette-offset reset and the resize and export flows.
#include "mapeditor/view.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QRubberBand>
#include <QSpinBox>

#include "mapeditor/cellblock.h"
#include "mapeditor/paletteoffsets.h"
#include "mapeditor/scopedmapedit.h"
#include "model/map.h"
#include "model/tileset.h"
#include "widgets/dialogs/exportmapdialog.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

void View::cut()
{
    _mapGrid.cutSelection();
}

void View::copy()
{
    _mapGrid.copySelection();
}

void View::paste()
{
    const std::optional<CellBlock> block = CellBlock::read(QGuiApplication::clipboard()->mimeData());
    const TileSet* tiles = _mapGrid.map() ? _mapGrid.map()->tileSet() : nullptr;
    // The same numbers name other pictures in another set: the paste is
    // refused, and the user would otherwise not know why nothing happens.
    if (block && tiles && !block->isOf(tiles)) {
        if (_showMessage)
            _showMessage(tr("Cannot paste the cells as they were copied from a map of another tile set"),
                         MessageTimeout);
        return;
    }
    _mapGrid.setMode(Quorvane::Ui::Paste);
}

void View::selectAll()
{
    _mapGrid.setMode(Quorvane::Ui::Select);
    const TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    if (layer)
        _mapGrid.setSelection(layer->rect());
    _mapGrid.update();
}

void View::selectNone()
{
    _mapGrid.rubberBand()->hide();
}

void View::cancel()
{
    if (_spritePopover.isBuilt() && _spritePopover.get().isVisible()) {
        _spritePopover.get().hide();
        return;
    }
    _mapGrid.setMode(Quorvane::Ui::Draw);
    _mapGrid.rubberBand()->hide();
}

void View::deleteUnderPointer()
{
    // While a press holds an edit open the removal would join that step, and
    // a sprite being dragged would hand its index to the next one.
    if (_mapGrid.editDepth() > 0)
        return;
    if (_mapGrid.deleteHoveredSprite() || _mapGrid.deleteHoveredBlock())
        return;
    _mapGrid.clearSelectedCells();
}

// One edit, so that undoing an earlier step cannot silently bring the old
// offsets back and Redo can reapply the reset.
void View::resetPaletteOffsets()
{
    TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    const TileSet* tiles = layer ? layer->tileSet() : nullptr;
    if (!tiles)
        return;
    {
        ScopedMapEdit edit(&_mapGrid, "Reset Palette Offsets");
        if (matchTilePaletteOffsets(layer->cells(), *tiles))
            layer->dropImage();
    }
    _mapGrid.repaint();
}

void View::openResizeDialog()
{
    const TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    if (!layer)
        return;
    ResizeMapDialog& dialog = _resizeDialog.get();
    dialog._currentWidth->setText(QString::number(layer->width()));
    dialog._currentHeight->setText(QString::number(layer->height()));
    dialog._width->setMinimum(1);
    dialog._height->setMinimum(1);
    dialog._width->setValue(layer->width());
    dialog._height->setValue(layer->height());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.open();
}

void View::resizeMap()
{
    const TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    if (!layer)
        return;
    const ResizeMapDialog& dialog = _resizeDialog.get();
    const QSize size(dialog._width->value(), dialog._height->value());
    if (size == layer->size())
        return;
    _mapGrid.resizeMap(size, Qt::Alignment(dialog._alignment));
    updateSizeLabel();
}

void View::exportMap()
{
    Map* map = _mapGrid.map();
    if (!map)
        return;
    ExportMapDialog choice(this);
    if (choice.exec() != QDialog::Accepted)
        return;
    QFileDialog folders(this, tr("Choose a directory to export anim into"));
    folders.setFileMode(QFileDialog::Directory);
    folders.setOption(QFileDialog::ShowDirsOnly);
    if (folders.exec() != QDialog::Accepted || folders.selectedFiles().isEmpty())
        return;
    const QString dir = folders.selectedFiles().constFirst();
    const TileSet* tiles = map->tileSet();
    if (choice._mapData->isChecked())
        emit exportTileMap(dir, map->id());
    if (choice._tileData->isChecked())
        emit exportTiles(dir, tiles ? tiles->id() : QUuid());
    if (choice._paletteData->isChecked())
        emit exportTilePalette(dir, tiles && tiles->palette() ? tiles->palette()->id() : QUuid());
}

} // namespace MapEditor
