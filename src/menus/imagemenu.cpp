/*
 * Leads from the menu action to a new image: showImageDialog refills the dialog and opens it, and
 * its accepted signal carries the name, mode and palette choice to createImage. Both steps test
 * the project again, since it can go away while the dialog is open and the QPointer then turns
 * null.
 */
#include "menus/imagemenu.h"

#include "model/project.h"

#include <QComboBox>
#include <QLineEdit>

ImageMenu::ImageMenu(QWidget* parent)
    : QMenu(tr("Image"), parent)
    , _imageDialog([this, parent] {
        auto* dialog = new ImageDialog(parent);
        // Connected where the dialog is built, not where it is shown, so that accepting it once
        // makes one image.
        connect(dialog, &ImageDialog::accepted, this, &ImageMenu::createImage);
        return dialog;
    })
{
    _newImage = addAction(tr("New Image"));
    connect(_newImage, &QAction::triggered, this, &ImageMenu::showImageDialog);
    setEnabled(false);
}

ImageMenu::~ImageMenu() = default;

void ImageMenu::setProject(QPointer<Project> project)
{
    _project = project;
    setEnabled(!_project.isNull());
}

// The resolution keeps its last choice; the palettes are the project's of
// now, after the two choices that make one.
void ImageMenu::showImageDialog()
{
    if (!_project)
        return;
    imageDialog().setError(QString());
    imageDialog()._palette->clear();
    imageDialog()._name->clear();
    imageDialog()._palette->addItem(tr("* Create a new empty palette"));
    imageDialog()._palette->addItem(tr("* Default Next colours"));
    for (const QPointer<Palette>& palette : std::as_const(_project->palettes())) {
        if (palette)
            imageDialog()._palette->addItem(palette->name(), palette->id());
    }
    imageDialog().open();
}

void ImageMenu::createImage(QString name, Quorvane::ImageMode mode, QUuid id)
{
    if (!_project)
        return;
    QUuid paletteId = id;
    if (id == ImageDialog::NewPaletteId || id == ImageDialog::DefaultPaletteId) {
        // These two ids only mark a choice, so a palette is made under the image's name and its
        // real id replaces the marker. If that fails, no image is made either.
        const CreateAction action
            = id == ImageDialog::NewPaletteId ? CreateAction::BlankPalette : CreateAction::DefaultPalette;
        const QPointer<Palette> palette = _project->createPalette(action, name, QUuid());
        if (!palette)
            return;
        paletteId = palette->id();
    }
    _project->createImage(mode, name, paletteId);
}
