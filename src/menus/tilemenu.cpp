/*
 * Turns the tile commands into dialogs, signals and exports. New tile sets, block lists, palette
 * swaps and font imports go straight from a dialog's accepted signal to a signal of the menu,
 * while the two exports come back to slots here that write the files. The active tile set is kept
 * as an id and resolved through the project at the moment it is needed, so no pointer to it is
 * held between commands. The dialogs are reused, so most display methods refill theirs before
 * opening it.
 */
#include "menus/tilemenu.h"
#include "menus/liveitems.h"

#include "menus/formats/fileresult.h"
#include "menus/formats/tileattributefile.h"
#include "menus/formats/tileexport.h"
#include "model/project.h"
#include "widgets/colour/colourselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

// The action group and the two submenus are members as well as children of this menu. Members are
// destroyed before the QMenu base, and each takes itself off its parent's list of children, so Qt
// does not delete them a second time.
TileMenu::TileMenu(QWidget* parent)
    : QMenu(tr("Tiles"), parent)
    , _tileSetActions(this)
    , _newTileSet(tr("New Tile Set"))
    , _createAnimations(tr("Create Animations"))
    , _spectrumChars(tr("Spectrum Chars"))
    , _swapPalette(tr("Swap Palette"))
    , _export(tr("Export"))
    , _exportAttributes(tr("Export Attributes"))
    , _nextTile(tr("Next Tile"))
    , _previousTile(tr("Previous Tile"))
    , _importMenu(tr("Import"), this)
    , _magnificationMenu(tr("Tile List Magnification"), this)
    , _tileSetDialog([this, parent] {
        auto* dialog = new TileSetDialog(parent);
        connect(dialog, &TileSetDialog::accepted, this, &TileMenu::createTiles);
        return dialog;
    })
    , _animationDialog([this, parent] {
        auto* dialog = new TileAnimationDialog(parent);
        connect(dialog, &TileAnimationDialog::accepted, this, &TileMenu::createBlocks);
        return dialog;
    })
    , _paletteDialog([this, parent] {
        auto* dialog = new PaletteSelectorDialog(parent);
        connect(dialog, &PaletteSelectorDialog::accepted, this, &TileMenu::swapPalette);
        return dialog;
    })
    , _fontDialog([this, parent] {
        auto* dialog = new ImportZXFontDialog(parent);
        connect(dialog, &ImportZXFontDialog::accepted, this, &TileMenu::importZXFont);
        return dialog;
    })
    , _exportDialog([this, parent] {
        auto* dialog = new TileEditor::ExportDialog(parent);
        connect(dialog, &TileEditor::ExportDialog::accepted, this, &TileMenu::exportAccepted);
        return dialog;
    })
    , _attributeDialog([this] {
        auto* dialog = new QFileDialog(this, tr("Export tile attributes"));
        dialog->setNameFilters({ tr("ASM Code (*.asm)"), tr("Binary Data (*.bin)") });
        dialog->setDefaultSuffix(QStringLiteral(".asm"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        connect(dialog, &QDialog::accepted, this, &TileMenu::exportAttributesAccepted);
        return dialog;
    })
{
    // The group only switches the commands that need a tile set together.
    _tileSetActions.setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // "New Tile Set" stays out of the group, as it needs only a project.
    for (QAction* action : { &_createAnimations, &_swapPalette, &_export, &_exportAttributes, &_spectrumChars,
                             &_nextTile, &_previousTile })
        _tileSetActions.addAction(action);

    _newTileSet.setShortcut(QKeySequence(tr("Ctrl+Alt+T")));
    // Key codes instead of translated text, so a translation cannot change these two as it can the
    // shortcut above.
    _nextTile.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    _previousTile.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));

    buildMenu();
}

TileMenu::~TileMenu() = default;

void TileMenu::buildMenu()
{
    addAction(&_newTileSet);
    addSeparator();
    addAction(&_createAnimations);
    addAction(&_swapPalette);
    addAction(&_export);
    addAction(&_exportAttributes);
    // Sits in the submenu yet belongs to the group as well, so it is switched with the other
    // tile-set commands.
    _importMenu.addAction(&_spectrumChars);
    addMenu(&_importMenu);
    addSeparator();
    addAction(&_nextTile);
    addAction(&_previousTile);
    addMenu(&_magnificationMenu);

    connect(&_newTileSet, &QAction::triggered, this, &TileMenu::displayNewTilesDialog);
    connect(&_createAnimations, &QAction::triggered, this, &TileMenu::displayAnimDialog);
    connect(&_swapPalette, &QAction::triggered, this, &TileMenu::displayPaletteDialog);
    connect(&_export, &QAction::triggered, this, &TileMenu::displayExportDialog);
    // Opens without looking at the active tile set, which is resolved only after a file has been
    // chosen.
    connect(&_exportAttributes, &QAction::triggered, this, [this] { attributeDialog().open(); });
    connect(&_spectrumChars, &QAction::triggered, this, &TileMenu::displayImportFontDialog);
    // Stepping is not done here: both commands are passed on as signals without arguments.
    connect(&_nextTile, &QAction::triggered, this, &TileMenu::nextTile);
    connect(&_previousTile, &QAction::triggered, this, &TileMenu::previousTile);
}

void TileMenu::setProject(QPointer<Project> project)
{
    _project = project;
    if (!_project) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    _newTileSet.setEnabled(true);
    _tileSetActions.setEnabled(false);
}

// Null without a project, and a caller that needs the tile set must test for null before using it.
QPointer<TileSet> TileMenu::activeTiles() const
{
    return _project ? _project->tileSet(_tileSetId) : QPointer<TileSet>();
}

void TileMenu::displayNewTilesDialog()
{
    if (!_project)
        return;
    tileSetDialog()._name->clear();
    QComboBox* palettes = tileSetDialog()._palettes;
    palettes->clear();
    // as_const keeps the loop from detaching the project's list, which would copy it if it is
    // shared.
    for (const QPointer<Palette>& palette : std::as_const(_project->palettes())) {
        if (palette)
            palettes->addItem(palette->name(), palette->id());
    }
    // Counts what reached the box, not the length of the project's list: two entries that are both
    // null leave a count of 0 and the box off.
    palettes->setEnabled(palettes->count() > 0);
    QCheckBox* newPalette = tileSetDialog()._newPalette;
    // With nothing to choose from, a new palette is the one option left, so it is ticked and
    // locked.
    if (!palettes->isEnabled()) {
        newPalette->setChecked(true);
        newPalette->setEnabled(false);
    } else {
        // Undoes the lock of an earlier opening. The tick itself is kept, and while it is set the
        // box goes off again: with three palettes and the tick on, the box is enabled above and
        // disabled here.
        newPalette->setEnabled(true);
        palettes->setEnabled(!newPalette->isChecked());
    }
    tileSetDialog().open();
}

void TileMenu::displayPaletteDialog()
{
    if (!_project)
        return;
    paletteDialog().show(liveItems(_project->palettes()));
}

void TileMenu::displayAnimDialog()
{
    if (!_project)
        return;
    animationDialog().show(liveItems(_project->tileSets()));
}

void TileMenu::displayImportFontDialog()
{
    const QPointer<TileSet> tiles = activeTiles();
    if (!tiles)
        return;
    // Clears both the stored file and the name shown, so that the last import's file is not taken
    // for this one.
    fontDialog()._file.clear();
    fontDialog()._fileName->clear();
    // Tiles are counted from 0 here: a set of 64 offers 0 to 63. An empty set asks for 0 to -1,
    // which Qt reduces to 0 alone.
    fontDialog()._startTile->setRange(0, tiles->tileCount() - 1);
    fontDialog()._colours->setPalette(tiles->palette());
    fontDialog()._colours->update();
    fontDialog().open();
}

void TileMenu::displayExportDialog()
{
    const QPointer<TileSet> tiles = activeTiles();
    if (!tiles)
        return;
    const int count = tiles->tileCount();
    exportDialog()._tiles = tiles;
    // The dialog's own bound-keeping would clamp one box to the other's old
    // value; both get the whole range of this tile set.
    const QSignalBlocker startBlocker(exportDialog()._startBlock);
    // Both blockers last until the method returns. open() does not wait for the dialog to close,
    // so the boxes signal again by the time the user edits them.
    const QSignalBlocker endBlocker(exportDialog()._endBlock);
    exportDialog()._startBlock->setRange(1, count);
    exportDialog()._startBlock->setValue(1);
    // The range must come before the value, because setValue clamps to the range in force. After a
    // set of 16 tiles, setting 64 first would leave 16 in the box. Blocks count from 1 here, so 64
    // tiles give 1 to 64.
    exportDialog()._endBlock->setRange(1, count);
    exportDialog()._endBlock->setValue(count);
    exportDialog()._rotate->setChecked(false);
    exportDialog().open();
}

void TileMenu::exportAccepted(QString name, int first, int last, bool rotate)
{
    // Resolved again on acceptance, since the active tile set may have changed or gone while the
    // dialog was open; with none, nothing is exported.
    const QPointer<TileSet> tiles = activeTiles();
    if (tiles)
        _warning.show(TileExport::exportTiles(tiles, name, first, last, rotate));
}

void TileMenu::exportAttributesAccepted()
{
    const QStringList files = attributeDialog().selectedFiles();
    if (files.size() != 1)
        return;
    // Writes the tile set that is active now, not the one that was active when the dialog opened.
    _warning.show(TileAttributeFile::exportAttributes(activeTiles(), files.first()));
}
