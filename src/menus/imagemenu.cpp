#include "menus/imagemenu.h"

#include "model/project.h"

const QUuid ImageMenu::NewBlankPalette = QUuid();
const QUuid ImageMenu::NewDefaultPalette = QUuid(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);

ImageMenu::ImageMenu(QWidget* parent)
    : QMenu(tr("Image"), parent)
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

void ImageMenu::showImageDialog()
{
    if (!_project)
        return;
}

void ImageMenu::createImage(QString name, Quorvane::ImageMode mode, QUuid id)
{
    if (!_project)
        return;
    QUuid paletteId = id;
    if (id == NewBlankPalette || id == NewDefaultPalette) {
        const CreateAction action
            = id == NewBlankPalette ? CreateAction::BlankPalette : CreateAction::DefaultPalette;
        const QPointer<Palette> palette = _project->createPalette(action, name, QUuid());
        if (!palette)
            return;
        paletteId = palette->id();
    }
    _project->createImage(mode, name, paletteId);
}
