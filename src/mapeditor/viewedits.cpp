// Map view: the Edit menu's operations, the Cancel and Delete actions, the
// palette-offset reset and the resize and export flows.
#include "mapeditor/view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QRubberBand>
#include <QSpinBox>

#include "mapeditor/paletteoffsets.h"
#include "model/animatedblocks.h"
#include "model/map.h"
#include "model/tileset.h"
#include "widgets/dialogs/exportmapdialog.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

namespace {

QString undoText(const char* text)
{
    return QCoreApplication::translate("Undo Commands", text);
}

} // namespace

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
    if (_spritePopover.isVisible()) {
        _spritePopover.hide();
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
    if (deleteHoveredSprite() || deleteHoveredBlock())
        return;
    _mapGrid.clearSelectedCells();
}

bool View::deleteHoveredSprite()
{
    MapGrid& g = _mapGrid;
    const int index = g._hoveredSprite;
    if (!g._map || index < 0 || index >= g._map->sprites().size())
        return false;
    g.beginEdit();
    g._map->sprites().removeAt(index);
    g.endEdit(undoText("Delete Sprite"));
    g._hoveredSprite = -1;
    if (g._selectedSprite == index) {
        g._selectedSprite = -1;
        emit g.selectedSpriteChanged(-1);
    } else if (g._selectedSprite > index) {
        --g._selectedSprite;
        emit g.selectedSpriteChanged(g._selectedSprite);
    }
    g.update();
    return true;
}

bool View::deleteHoveredBlock()
{
    MapGrid& g = _mapGrid;
    const QRect area = g._hoveredBlock;
    if (!g._map || area.isEmpty())
        return false;
    AnimatedBlocks* placed = g._map->animatedBlocks();
    if (!placed || !placed->find(area))
        return false;
    g.beginEdit();
    placed->remove(area);
    if (TileMap* tiles = g._map->tileMap())
        tiles->fillRect(area, false);
    if (TileMap* objects = g._map->objectMap())
        objects->fillRect(area, true);
    g.endEdit(undoText("Remove Animation"));
    g._hoveredBlock = QRect();
    g.repaint();
    return true;
}

// One edit, so that undoing an earlier step cannot silently bring the old
// offsets back and Redo can reapply the reset.
void View::resetPaletteOffsets()
{
    TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    const TileSet* tiles = layer ? layer->tileSet() : nullptr;
    if (!tiles)
        return;
    _mapGrid.beginEdit();
    if (matchTilePaletteOffsets(layer->cells(), *tiles))
        layer->dropImage();
    _mapGrid.endEdit(undoText("Reset Palette Offsets"));
    _mapGrid.repaint();
}

void View::openResizeDialog()
{
    const TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    if (!layer)
        return;
    _resizeDialog._currentWidth->setText(QString::number(layer->width()));
    _resizeDialog._currentHeight->setText(QString::number(layer->height()));
    _resizeDialog._width->setMinimum(1);
    _resizeDialog._height->setMinimum(1);
    _resizeDialog._width->setValue(layer->width());
    _resizeDialog._height->setValue(layer->height());
    _resizeDialog.setWindowModality(Qt::WindowModal);
    _resizeDialog.open();
}

void View::resizeMap()
{
    const TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    if (!layer)
        return;
    const QSize size(_resizeDialog._width->value(), _resizeDialog._height->value());
    if (size == layer->size())
        return;
    _mapGrid.resizeMap(size, Qt::Alignment(_resizeDialog._alignment));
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
