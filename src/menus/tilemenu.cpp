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
    , _tileSetDialog(parent)
    , _animationDialog(parent)
    , _paletteDialog(parent)
    , _fontDialog(parent)
    , _exportDialog(parent)
    , _attributeDialog(this, tr("Export tile attributes"))
{
    // The group only switches the commands that need a tile set together.
    _tileSetActions.setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* action : { &_createAnimations, &_swapPalette, &_export, &_exportAttributes, &_spectrumChars,
                             &_nextTile, &_previousTile })
        _tileSetActions.addAction(action);

    _attributeDialog.setNameFilters({ tr("ASM Code (*.asm)"), tr("Binary Data (*.bin)") });
    _attributeDialog.setDefaultSuffix(QStringLiteral(".asm"));
    _attributeDialog.setAcceptMode(QFileDialog::AcceptSave);

    _newTileSet.setShortcut(QKeySequence(tr("Ctrl+Alt+T")));
    _nextTile.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    _previousTile.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));

    buildMenu();
    connectDialogs();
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
    connect(&_exportAttributes, &QAction::triggered, &_attributeDialog, [this] { _attributeDialog.open(); });
    connect(&_spectrumChars, &QAction::triggered, this, &TileMenu::displayImportFontDialog);
    connect(&_nextTile, &QAction::triggered, this, &TileMenu::nextTile);
    connect(&_previousTile, &QAction::triggered, this, &TileMenu::previousTile);
}

void TileMenu::connectDialogs()
{
    connect(&_tileSetDialog, &TileSetDialog::accepted, this, &TileMenu::createTiles);
    connect(&_paletteDialog, &PaletteSelectorDialog::accepted, this, &TileMenu::swapPalette);
    connect(&_fontDialog, &ImportZXFontDialog::accepted, this, &TileMenu::importZXFont);
    connect(&_animationDialog, &TileAnimationDialog::accepted, this, &TileMenu::createBlocks);
    connect(&_exportDialog, &TileEditor::ExportDialog::accepted, this, &TileMenu::exportAccepted);
    connect(&_attributeDialog, &QDialog::accepted, this, &TileMenu::exportAttributesAccepted);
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

QPointer<TileSet> TileMenu::activeTiles() const
{
    return _project ? _project->tileSet(_tileSetId) : QPointer<TileSet>();
}

void TileMenu::displayNewTilesDialog()
{
    if (!_project)
        return;
    _tileSetDialog._name->clear();
    QComboBox* palettes = _tileSetDialog._palettes;
    palettes->clear();
    for (const QPointer<Palette>& palette : std::as_const(_project->palettes())) {
        if (palette)
            palettes->addItem(palette->name(), palette->id());
    }
    palettes->setEnabled(palettes->count() > 0);
    QCheckBox* newPalette = _tileSetDialog._newPalette;
    if (!palettes->isEnabled()) {
        newPalette->setChecked(true);
        newPalette->setEnabled(false);
    } else {
        newPalette->setEnabled(true);
        palettes->setEnabled(!newPalette->isChecked());
    }
    _tileSetDialog.open();
}

void TileMenu::displayPaletteDialog()
{
    if (!_project)
        return;
    _paletteDialog.show(liveItems(_project->palettes()));
}

void TileMenu::displayAnimDialog()
{
    if (!_project)
        return;
    _animationDialog.show(liveItems(_project->tileSets()));
}

void TileMenu::displayImportFontDialog()
{
    const QPointer<TileSet> tiles = activeTiles();
    if (!tiles)
        return;
    _fontDialog._file.clear();
    _fontDialog._fileName->clear();
    _fontDialog._startTile->setRange(0, tiles->tileCount() - 1);
    _fontDialog._colours->setPalette(tiles->palette());
    _fontDialog._colours->update();
    _fontDialog.open();
}

void TileMenu::displayExportDialog()
{
    const QPointer<TileSet> tiles = activeTiles();
    if (!tiles)
        return;
    const int count = tiles->tileCount();
    _exportDialog._tiles = tiles;
    // The dialog's own bound-keeping would clamp one box to the other's old
    // value; both get the whole range of this tile set.
    const QSignalBlocker startBlocker(_exportDialog._startBlock);
    const QSignalBlocker endBlocker(_exportDialog._endBlock);
    _exportDialog._startBlock->setRange(1, count);
    _exportDialog._startBlock->setValue(1);
    _exportDialog._endBlock->setRange(1, count);
    _exportDialog._endBlock->setValue(count);
    _exportDialog._rotate->setChecked(false);
    _exportDialog.open();
}

void TileMenu::exportAccepted(QString name, int first, int last, bool rotate)
{
    const QPointer<TileSet> tiles = activeTiles();
    if (tiles)
        _warning.show(TileExport::exportTiles(tiles, name, first, last, rotate));
}

void TileMenu::exportAttributesAccepted()
{
    const QStringList files = _attributeDialog.selectedFiles();
    if (files.size() != 1)
        return;
    _warning.show(TileAttributeFile::exportAttributes(activeTiles(), files.first()));
}
