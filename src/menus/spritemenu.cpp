#include "menus/spritemenu.h"
#include "menus/liveitems.h"

#include "model/project.h"

#include <QKeySequence>

SpriteMenu::SpriteMenu(QWidget* parent)
    : QMenu(tr("Sprites"), parent)
    , _importFileDialog(parent, tr("Select a file to import"))
    , _bankActions(this)
    , _new(tr("New"))
    , _import(tr("Import"))
    , _swapPalette(tr("Swap Palette"))
    , _export(tr("Export Data"))
    , _spriteDialog(parent)
    , _binaryDialog(parent)
    , _imageDialog(parent)
    , _paletteDialog(parent)
    , _exportFileDialog(parent, tr("Export Sprite Data"))
{
    _importFileDialog.setNameFilters({ tr("Images (*.png *.bmp)"), tr("Next sprites (*.spr)") });
    _importFileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    _importFileDialog.setFileMode(QFileDialog::ExistingFile);
    _exportFileDialog.setNameFilter(tr("Next Sprites (*.spr)"));
    _exportFileDialog.setDefaultSuffix(QStringLiteral(".spr"));
    _exportFileDialog.setAcceptMode(QFileDialog::AcceptSave);

    // The group only switches the commands that need a current bank together.
    _bankActions.setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    _bankActions.addAction(&_swapPalette);
    _bankActions.addAction(&_export);
    _new.setShortcut(QKeySequence(tr("Ctrl+Shift+B")));

    buildMenu();
    connectDialogs();
    setEnabled(false);
}

SpriteMenu::~SpriteMenu() = default;

void SpriteMenu::buildMenu()
{
    addAction(&_new);
    addAction(&_import);
    addSeparator();
    addAction(&_swapPalette);
    addAction(&_export);

    connect(&_new, &QAction::triggered, this, &SpriteMenu::displayCreateDialog);
    connect(&_import, &QAction::triggered, this, &SpriteMenu::displayImportDialog);
    connect(&_swapPalette, &QAction::triggered, this, &SpriteMenu::displaySwapPaletteDialog);
    connect(&_export, &QAction::triggered, this, &SpriteMenu::displayExportFileDialog);
}

void SpriteMenu::connectDialogs()
{
    connect(&_spriteDialog, &SpriteDialog::accepted, this, &SpriteMenu::create);
    connect(&_paletteDialog, &PaletteSelectorDialog::accepted, this, &SpriteMenu::swapPalette);
    connect(&_importFileDialog, &QDialog::accepted, this, &SpriteMenu::importFileSelected);
    connect(&_exportFileDialog, &QDialog::accepted, this, &SpriteMenu::exportFileSelected);
    connect(&_binaryDialog, &SpriteEditor::ImportBinaryDialog::accepted, this, &SpriteMenu::importBinaryData);
    connect(&_imageDialog, &SpriteEditor::ImportImageDialog::accepted, this, &SpriteMenu::importImage);
}

void SpriteMenu::setProject(QPointer<Project> project)
{
    _project = project;
    setEnabled(!_project.isNull());
    _bankActions.setEnabled(false);
}

QList<QPointer<Palette>> SpriteMenu::projectPalettes() const
{
    return _project ? liveItems(_project->palettes()) : QList<QPointer<Palette>>();
}

void SpriteMenu::displayCreateDialog()
{
    if (!_project)
        return;
    _spriteDialog.show(projectPalettes());
    _spriteDialog.open();
}

void SpriteMenu::displayImportDialog()
{
    if (_project)
        _importFileDialog.open();
}

void SpriteMenu::displaySwapPaletteDialog()
{
    if (_project)
        _paletteDialog.show(projectPalettes());
}

void SpriteMenu::displayExportFileDialog()
{
    if (_project)
        _exportFileDialog.open();
}

void SpriteMenu::removeSpriteBank(QPointer<SpriteBank> sprites)
{
    if (sprites != _currentBank)
        return;
    _currentBank = nullptr;
    _bankActions.setEnabled(false);
}
