#include "shell/settings/mapeditorpage.h"

#include "widgets/themediconengine.h"

#include <QFormLayout>
#include <QJsonValue>
#include <QPainter>
#include <QPixmap>

namespace {

const QSize SwatchSize(48, 16);

} // namespace

MapEditorPage::MapEditorPage()
    : BasePreferencesPage(tr("Map Editor"), nullptr)
    , _gridColour1(64, 64, 64)
    , _gridColour2(80, 80, 80)
    , _colourDialog([this] {
        auto* dialog = new QColorDialog(this);
        dialog->setModal(true);
        return dialog;
    })
{
    setWindowIcon(ThemedIconEngine::icon(":/tb-new-file"));
    _checkerBoard.setChecked(true);
    _overlayGrid.setChecked(true);
    _gridColourButton1.setIconSize(SwatchSize);
    _gridColourButton1.setIcon(colourSwatch(_gridColour1));
    _gridColourButton2.setIconSize(SwatchSize);
    _gridColourButton2.setIcon(colourSwatch(_gridColour2));
    _gridSize.setRange(8, 256);
    _gridSize.setSingleStep(8);
    _gridSize.setValue(8);
    _defaultZoom.setRange(1, 8);
    _defaultZoom.setSingleStep(1);
    _defaultZoom.setValue(4);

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
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return QIcon(pixmap);
}

QJsonObject MapEditorPage::save()
{
    QJsonObject settings;
    settings.insert("checkerBoard", _checkerBoard.isChecked());
    settings.insert("gridColour1", _gridColour1.name());
    settings.insert("gridColour2", _gridColour2.name());
    settings.insert("overlayGrid", _overlayGrid.isChecked());
    settings.insert("gridSize", _gridSize.value());
    settings.insert("defaultZoom", _defaultZoom.value());
    return settings;
}

void MapEditorPage::load(QJsonObject settings)
{
    _checkerBoard.setChecked(settings.value("checkerBoard").toBool(_checkerBoard.isChecked()));
    _overlayGrid.setChecked(settings.value("overlayGrid").toBool(_overlayGrid.isChecked()));
    // setValue keeps each within its range.
    _gridSize.setValue(settings.value("gridSize").toInt(_gridSize.value()));
    _defaultZoom.setValue(settings.value("defaultZoom").toInt(_defaultZoom.value()));
    setFirstGridColour(colourSetting(settings, "gridColour1", _gridColour1));
    setSecondGridColour(colourSetting(settings, "gridColour2", _gridColour2));
}

QColor MapEditorPage::colourSetting(const QJsonObject& settings, const QString& key, const QColor& current)
{
    const QColor colour = QColor::fromString(settings.value(key).toString(current.name()));
    return colour.isValid() ? colour : current;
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

void MapEditorPage::showColourPicker(int index)
{
    // One dialog serves both buttons: only the latest pick may hear its answer.
    if (_colourDialog.isBuilt())
        disconnect(&colourDialog(), &QColorDialog::accepted, this, nullptr);
    if (index != 1 && index != 2)
        return;
    QColorDialog& dialog = colourDialog();
    if (index == 1) {
        dialog.setCurrentColor(_gridColour1);
        connect(&dialog, &QColorDialog::accepted, this, [this, &dialog] { setFirstGridColour(dialog.selectedColor()); });
    } else {
        dialog.setCurrentColor(_gridColour2);
        connect(&dialog, &QColorDialog::accepted, this, [this, &dialog] { setSecondGridColour(dialog.selectedColor()); });
    }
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
