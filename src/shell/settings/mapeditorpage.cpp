/*
 * Edits the map grid preferences through check boxes, spin boxes and two colour buttons. The
 * colours live in fields, since a button holds just a swatch of its colour; the colour setters
 * change field and swatch together. A button press goes to showColourPicker(), which opens a
 * shared dialog and lets its accepted signal call the matching setter. Loading and saving pass
 * through setSettings() and settings().
 */
#include "shell/settings/mapeditorpage.h"

#include "widgets/themediconengine.h"

#include <QFormLayout>
#include <QPainter>
#include <QPixmap>

namespace {

// Used for both the icon size and the drawn pixmap, so the two must stay equal for the outline to
// appear unscaled.
const QSize SwatchSize(48, 16);

} // namespace

MapEditorPage::MapEditorPage()
    : BasePreferencesPage(tr("Map Editor"), nullptr)
    , _colourDialog([this] {
        // Runs when the dialog is first asked for; the page becomes its parent and so deletes it.
        auto* dialog = new QColorDialog(this);
        dialog->setModal(true);
        return dialog;
    })
{
    setWindowIcon(ThemedIconEngine::icon(":/tb-new-file"));
    _gridColourButton1.setIconSize(SwatchSize);
    _gridColourButton2.setIconSize(SwatchSize);
    // The ranges come before setSettings(): a spin box starts with 0 to 99 and would cut a larger
    // value to fit.
    _gridSize.setRange(Preferences::MinimumGridSize, Preferences::MaximumGridSize);
    _gridSize.setSingleStep(8);
    _defaultZoom.setRange(Preferences::MinimumZoom, Preferences::MaximumZoom);
    _defaultZoom.setSingleStep(1);
    setSettings(Preferences::MapEditor());

    addHeading(tr("Map Editor"));
    form()->addRow(tr("Render checker board beneath maps"), &_checkerBoard);
    form()->addRow(tr("Grid colour"), &_gridColourButton1);
    form()->addRow(tr("Alternate colour"), &_gridColourButton2);
    form()->addRow(tr("Enable grid line overlay"), &_overlayGrid);
    form()->addRow(tr("Grid size (in pixels)"), &_gridSize);
    form()->addRow(tr("Default magnification"), &_defaultZoom);

    connect(&_gridColourButton1, &QPushButton::pressed, this, &MapEditorPage::pickFirstColour);
    connect(&_gridColourButton2, &QPushButton::pressed, this, &MapEditorPage::pickSecondColour);
}

MapEditorPage::~MapEditorPage() = default;

QIcon MapEditorPage::colourSwatch(const QColor& colour) const
{
    QPixmap pixmap(SwatchSize);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so 47 x 15
    // just fills the 48 x 16 pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

Preferences::MapEditor MapEditorPage::settings() const
{
    Preferences::MapEditor settings;
    settings.checkerBoard = _checkerBoard.isChecked();
    settings.gridColour1 = _gridColour1;
    settings.gridColour2 = _gridColour2;
    settings.overlayGrid = _overlayGrid.isChecked();
    settings.gridSize = _gridSize.value();
    settings.defaultZoom = _defaultZoom.value();
    return settings;
}

void MapEditorPage::setSettings(const Preferences::MapEditor& settings)
{
    _checkerBoard.setChecked(settings.checkerBoard);
    _overlayGrid.setChecked(settings.overlayGrid);
    _gridSize.setValue(settings.gridSize);
    _defaultZoom.setValue(settings.defaultZoom);
    // Goes through the setters so that the swatches are redrawn too.
    setFirstGridColour(settings.gridColour1);
    setSecondGridColour(settings.gridColour2);
}

QJsonObject MapEditorPage::save()
{
    return Preferences::mapEditorJson(settings());
}

void MapEditorPage::load(QJsonObject settings)
{
    // The current values serve as the fallback for missing members. The parameter hides the method
    // of the same name, hence "this->".
    setSettings(Preferences::mapEditorFromJson(settings, this->settings()));
}

void MapEditorPage::setFirstGridColour(QColor colour)
{
    _gridColour1 = colour;
    _gridColourButton1.setIcon(colourSwatch(colour));
}

void MapEditorPage::setSecondGridColour(QColor colour)
{
    _gridColour2 = colour;
    _gridColourButton2.setIcon(colourSwatch(colour));
}

// Cancelling leaves the accepted connection in place, so each call drops it first. Otherwise,
// cancelling a pick for button 1 and then accepting one for button 2 would set both colours.
void MapEditorPage::showColourPicker(int index)
{
    // One dialog serves both buttons: only the latest pick may hear its answer.
    if (_colourDialog.isBuilt())
        disconnect(&colourDialog(), &QColorDialog::accepted, this, nullptr);
    if (index != 1 && index != 2)
        return;
    // Builds the dialog on first use, so it comes after the index check.
    QColorDialog& dialog = colourDialog();
    if (index == 1) {
        dialog.setCurrentColor(_gridColour1);
        connect(&dialog, &QColorDialog::accepted, this, [this, &dialog] { setFirstGridColour(dialog.selectedColor()); });
    } else {
        dialog.setCurrentColor(_gridColour2);
        connect(&dialog, &QColorDialog::accepted, this, [this, &dialog] { setSecondGridColour(dialog.selectedColor()); });
    }
    // Returns at once; the colour changes later, when the dialog is accepted.
    dialog.open();
}

void MapEditorPage::pickFirstColour()
{
    showColourPicker(1);
}

void MapEditorPage::pickSecondColour()
{
    showColourPicker(2);
}
