// The Sprites menu's file commands: routing an import by its suffix, the
// Next sprite file import and export, and images as sprites.
#include "menus/spritemenu.h"

#include "menus/formats/binaryspriteimport.h"
#include "menus/formats/imagespriteimport.h"
#include "menus/formats/spritefile.h"
#include "model/project.h"

#include <QComboBox>
#include <QFileInfo>

// Gives an empty string when nothing is selected, which the callers take as nothing to import. The
// path is not stored: importFileSelected and the later import slots each read it from the file
// dialog, so its selection must stay unchanged in between.
QString SpriteMenu::importFile()
{
    const QStringList files = importFileDialog().selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void SpriteMenu::fillPalettes(QComboBox& box) const
{
    // The dialogs are reused, so entries from the last opening would otherwise be listed twice.
    // Each item carries the palette's id as its data.
    box.clear();
    for (const QPointer<Palette>& palette : projectPalettes())
        box.addItem(palette->name(), palette->id());
}

void SpriteMenu::importFileSelected()
{
    const QString fileName = importFile();
    if (!_project || fileName.isEmpty())
        return;
    if (SpriteFile::isSpriteFile(fileName))
        showBinaryDialog(fileName);
    else
        showImageDialog(fileName);
}

void SpriteMenu::showBinaryDialog(const QString& fileName)
{
    SpriteEditor::ImportBinaryDialog& dialog = binaryDialog();
    dialog._currentBank = _currentBank;
    // Unticked before it may be hidden: a tick left from an earlier import would otherwise still
    // count with no bank to append to.
    dialog._append.setChecked(false);
    dialog._append.setVisible(!_currentBank.isNull());
    fillPalettes(dialog._palette);
    const bool palettes = dialog._palette.count() > 0;
    dialog._palette.setVisible(palettes);
    dialog._existingPalette.setVisible(palettes);
    dialog._newPalette.setVisible(true);
    // The choice of an existing palette has just been hidden, so the other one must be ticked.
    // With palettes to offer, the last choice stands.
    if (!palettes)
        dialog._newPalette.setChecked(true);
    dialog._file.setText(QFileInfo(fileName).fileName());
    dialog.open();
}

void SpriteMenu::showImageDialog(const QString& fileName)
{
    SpriteEditor::ImportImageDialog& dialog = imageDialog();
    dialog._currentBank = _currentBank;
    dialog._append.setEnabled(!_currentBank.isNull());
    fillPalettes(dialog._palette);
    const bool palettes = dialog._palette.count() > 0;
    // Without a palette in the project the existing-palette choice is disabled below, so the
    // selection is moved off it first.
    if (!palettes)
        dialog._imagePalette.setChecked(true);
    dialog._palette.setEnabled(palettes);
    dialog._existingPalette.setEnabled(palettes);
    dialog._file.setText(QFileInfo(fileName).fileName());
    dialog.open();
}

void SpriteMenu::exportFileSelected()
{
    const QStringList files = exportFileDialog().selectedFiles();
    // The bank is a weak pointer and may have become null while the file dialog was open.
    if (files.size() != 1 || !_currentBank)
        return;
    _warning.show(SpriteFile::exportBank(_currentBank, files.first()));
}

void SpriteMenu::importBinaryData(SpriteEditor::ImportBinaryDialog::ImportActions flags, QUuid paletteId)
{
    const QString fileName = importFile();
    if (!_project || fileName.isEmpty())
        return;
    // The dialog's flags pass through int into another flag type, so both types must give the same
    // action the same bit; importImage relies on this too.
    const BinarySpriteImport::Result result = BinarySpriteImport::run(
        *_project, _currentBank, fileName, BinarySpriteImport::Actions(int(flags)), paletteId);
    // A bank made by the import becomes current, so that a following export or appending import
    // works on it. Without one the current bank stays.
    if (result.newBank)
        _currentBank = result.newBank;
    _warning.show(result.file);
}

void SpriteMenu::importImage(SpriteEditor::ImportImageDialog::ImportActions actions, QUuid paletteId)
{
    const QString fileName = importFile();
    // The project is dereferenced below and may have closed while the options dialog was open.
    if (!_project || fileName.isEmpty())
        return;
    // A picture that reads nothing, or more sprites than a bank holds, is
    // named in a warning and leaves the project as it was.
    _warning.show(ImageSpriteImport::run(*_project, _currentBank, fileName,
                                         ImageSpriteImport::Actions(int(actions)), paletteId)
                      .file);
}
