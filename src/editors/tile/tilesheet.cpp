/*
 * Shows a tile's attribute bits and value in editors and writes each change back to that tile.
 * setTile drives everything: it disconnects the editors, loads them from the new tile and connects
 * them again, so loading is never taken for an edit. Flag boxes and edge items each carry their
 * own bit, which lets one slot serve all the boxes and another all the edges. Both slots change
 * only their own bits in the tile's attributes, while the value box is connected directly to the
 * tile.
 */
#include "editors/tile/tilesheet.h"

namespace {

// Name of the dynamic property that holds a flag box's bit; the constructor sets it, and
// loadEditors and updateAttributes read it back.
constexpr char AttributeProperty[] = "attribute";
// The item role under which loading and writing look up an edge's bit.
constexpr int EdgeBitRole = Qt::UserRole + 1;

} // namespace

TileSheet::TileSheet(QWidget* parent)
    : QWidget(parent)
    , _layout(this)
    , _deadly(this)
    , _collectible(this)
    , _climbable(this)
    , _door(this)
    , _valueBox(this)
{
    _solidEdges.setParent(this);

    struct Flag
    {
        QCheckBox& box;
        int bit;
        const char* tip;
    };
    // QT_TR_NOOP only marks the texts for translation; the tr call in the loop below looks them
    // up.
    const Flag flags[] = {
        { _deadly, TileAttribute::Deadly, QT_TR_NOOP("Makes this tile harmful to the player") },
        { _collectible, TileAttribute::Collectible,
          QT_TR_NOOP("Tile can be picked up/removed on contact with the player") },
        { _climbable, TileAttribute::Ladder, QT_TR_NOOP("Tile represents a rope/ladder climbable element") },
        { _door, TileAttribute::Door, QT_TR_NOOP("May be used as a door or exit") },
    };
    for (const Flag& flag : flags) {
        flag.box.setProperty(AttributeProperty, flag.bit);
        flag.box.setToolTip(tr(flag.tip));
    }

    _valueBox.setRange(0, 255);
    _valueBox.setMinimumHeight(_valueBox.sizeHint().height());

    _solidEdges.setAllCheckedText(tr("All Sides"));
    _solidEdges.setNoneCheckedText(tr("Empty"));
    _solidEdges.setUndeterminedText(tr("Oook!"));
    _edgeItems[0] = _solidEdges.addCheckableItem(tr("Top"), int(TileAttribute::TopSolid));
    _edgeItems[1] = _solidEdges.addCheckableItem(tr("Right"), int(TileAttribute::RightSolid));
    _edgeItems[2] = _solidEdges.addCheckableItem(tr("Bottom"), int(TileAttribute::BottomSolid));
    _edgeItems[3] = _solidEdges.addCheckableItem(tr("Left"), int(TileAttribute::LeftSolid));

    _layout.setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    _layout.setRowWrapPolicy(QFormLayout::DontWrapRows);
    _layout.addRow(tr("Solid Edges"), &_solidEdges);
    _layout.addRow(tr("Deadly/Harmful"), &_deadly);
    _layout.addRow(tr("Collectible"), &_collectible);
    _layout.addRow(tr("Climbable"), &_climbable);
    _layout.addRow(tr("Door/Exit"), &_door);
    _layout.addRow(tr("Value/Weight"), &_valueBox);
}

TileSheet::~TileSheet()
{
    // The editors go before this part of the object does; nothing they
    // announce on the way out may reach the slots.
    disconnectEditors();
}

QList<QCheckBox*> TileSheet::flagBoxes()
{
    return { &_deadly, &_collectible, &_climbable, &_door };
}

void TileSheet::setTile(QPointer<Tile> tile)
{
    // Whatever became of the previous tile (deleted, or rebuilt by an undo of
    // a structure edit), loading must not write into the new one.
    disconnectEditors();
    _tile = tile;
    if (_tile)
        loadEditors(*_tile);
    connectEditors();
}

void TileSheet::disconnectEditors()
{
    for (QCheckBox* box : flagBoxes())
        disconnect(box, nullptr, this, nullptr);
    disconnect(&_solidEdges, nullptr, this, nullptr);
    // The receiver of this connection is the tile, not this widget, so it needs its stored handle
    // to be cut. Before the first tile the handle is empty and this does nothing.
    disconnect(_valueConnection);
}

void TileSheet::loadEditors(const Tile& tile)
{
    const int attributes = tile.attributes();
    for (QCheckBox* box : flagBoxes())
        box->setChecked(attributes & box->property(AttributeProperty).toInt());
    _valueBox.setValue(tile.value());
    for (QStandardItem* item : _edgeItems) {
        // An edge is solid when its bit is set; loading yields only checked or unchecked, never
        // partial.
        const bool solid = attributes & item->data(EdgeBitRole).toInt();
        item->setData(int(solid ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    }
}

void TileSheet::connectEditors()
{
    for (QCheckBox* box : flagBoxes())
        connect(box, &QCheckBox::toggled, this, &TileSheet::updateAttributes);
    connect(&_solidEdges, &CheckList::checkStateChanged, this, &TileSheet::solidStateChanged);
    // The boxes and edges are connected even without a tile, since their slots test for one; the
    // value goes straight to the tile and so needs it to exist.
    if (_tile)
        _valueConnection = connect(&_valueBox, &QSpinBox::valueChanged, _tile.data(), &Tile::setValue);
}

void TileSheet::updateAttributes(bool state)
{
    // The box that sent the signal tells which bit to change. Called without a sender, the slot
    // gets an invalid variant and returns.
    const QVariant bits = sender() ? sender()->property(AttributeProperty) : QVariant();
    if (!_tile || !bits.isValid())
        return;
    const int attributes = _tile->attributes();
    // Sets or clears that bit and leaves the rest: with attributes 5 and bit 4, unchecking gives
    // 1, and checking again gives 5.
    _tile->setAttributes(state ? attributes | bits.toInt() : attributes & ~bits.toInt());
}

void TileSheet::solidStateChanged(int)
{
    // Every edge is rewritten from its item; a partial check clears its bit.
    for (int edge : { 0, 3, 2, 1 }) {
        const QStandardItem* item = _edgeItems[edge];
        const QVariant bit = item->data(EdgeBitRole);
        if (!_tile || !bit.isValid())
            continue;
        const bool checked = item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Read afresh on each pass, because the pass before may have changed another edge's bit; a
        // value read once before the loop would undo it.
        const int attributes = _tile->attributes();
        _tile->setAttributes(checked ? attributes | bit.toInt() : attributes & ~bit.toInt());
    }
}
