/*
 * Sets up the sprite commands and opens their dialogs, whose accepted signals lead on to the file
 * slots or out of the menu. New banks and palette swaps go straight from a dialog's signal to one
 * of the menu's own, so the menu changes nothing in the project for them. The commands share two
 * weak pointers, the project and the current bank. Those that need a bank are switched as a group:
 * setProject and removeSpriteBank turn it off, and making a bank current does not by itself turn
 * it on.
 */
#include "menus/spritemenu.h"
#include "menus/liveitems.h"

#include "model/project.h"

#include <QKeySequence>

SpriteMenu::SpriteMenu(QWidget* parent)
    : QMenu(tr("Sprites"), parent)
    , _importFileDialog([this, parent] {
        auto* dialog = new QFileDialog(parent, tr("Select a file to import"));
        // Both kinds of file come through this one dialog; importFileSelected decides which import
        // dialog follows.
        dialog->setNameFilters({ tr("Images (*.png *.bmp)"), tr("Next sprites (*.spr)") });
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Limits the choice to one existing file, which is why importFile can take the first
        // entry.
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QDialog::accepted, this, &SpriteMenu::importFileSelected);
        return dialog;
    })
    , _bankActions(this)
    , _new(tr("New"))
    , _import(tr("Import"))
    , _swapPalette(tr("Swap Palette"))
    , _export(tr("Export Data"))
    , _spriteDialog([this, parent] {
        auto* dialog = new SpriteDialog(parent);
        connect(dialog, &SpriteDialog::accepted, this, &SpriteMenu::create);
        return dialog;
    })
    , _binaryDialog([this, parent] {
        auto* dialog = new SpriteEditor::ImportBinaryDialog(parent);
        connect(dialog, &SpriteEditor::ImportBinaryDialog::accepted, this, &SpriteMenu::importBinaryData);
        return dialog;
    })
    , _imageDialog([this, parent] {
        auto* dialog = new SpriteEditor::ImportImageDialog(parent);
        connect(dialog, &SpriteEditor::ImportImageDialog::accepted, this, &SpriteMenu::importImage);
        return dialog;
    })
    , _paletteDialog([this, parent] {
        auto* dialog = new PaletteSelectorDialog(parent);
        connect(dialog, &PaletteSelectorDialog::accepted, this, &SpriteMenu::swapPalette);
        return dialog;
    })
    , _exportFileDialog([this, parent] {
        auto* dialog = new QFileDialog(parent, tr("Export Sprite Data"));
        dialog->setNameFilter(tr("Next Sprites (*.spr)"));
        dialog->setDefaultSuffix(QStringLiteral(".spr"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        connect(dialog, &QDialog::accepted, this, &SpriteMenu::exportFileSelected);
        return dialog;
    })
{
    // The group only switches the commands that need a current bank together.
    _bankActions.setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    _bankActions.addAction(&_swapPalette);
    _bankActions.addAction(&_export);
    _new.setShortcut(QKeySequence(tr("Ctrl+Shift+B")));

    buildMenu();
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

void SpriteMenu::setProject(QPointer<Project> project)
{
    _project = project;
    setEnabled(!_project.isNull());
    _bankActions.setEnabled(false);
}

// Empty without a project. fillPalettes dereferences each entry without a test, so the list must
// hold no null pointers.
QList<QPointer<Palette>> SpriteMenu::projectPalettes() const
{
    return _project ? liveItems(_project->palettes()) : QList<QPointer<Palette>>();
}

void SpriteMenu::displayCreateDialog()
{
    if (!_project)
        return;
    // The palettes are handed over at each opening, so the dialog offers those the project has
    // now. The answer arrives later, through the create signal.
    spriteDialog().show(projectPalettes());
    spriteDialog().open();
}

void SpriteMenu::displayImportDialog()
{
    if (_project)
        importFileDialog().open();
}

void SpriteMenu::displaySwapPaletteDialog()
{
    if (_project)
        paletteDialog().show(projectPalettes());
}

void SpriteMenu::displayExportFileDialog()
{
    // Needs only a project to open; whether there is a bank to write is checked in
    // exportFileSelected, once a file has been chosen.
    if (_project)
        exportFileDialog().open();
}

void SpriteMenu::removeSpriteBank(QPointer<SpriteBank> sprites)
{
    // Removing some other bank leaves the menu as it is. A null argument while no bank is current
    // counts as a match and merely turns the group off again.
    if (sprites != _currentBank)
        return;
    _currentBank = nullptr;
    _bankActions.setEnabled(false);
}
