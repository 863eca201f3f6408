#pragma once

#include "shell/settings/basepreferencespage.h"
#include "shell/settings/preferences.h"
#include "widgets/lazywidget.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QIcon>
#include <QPushButton>
#include <QSpinBox>

// How new map views show the map grid. Missing or mistyped settings keep the
// page's current values.
class MapEditorPage : public BasePreferencesPage
{
    Q_OBJECT

public:
    MapEditorPage();
    ~MapEditorPage() override;

    QJsonObject save() override;
    void load(QJsonObject settings) override;

    // What the page holds, and shows.
    Preferences::MapEditor settings() const;
    void setSettings(const Preferences::MapEditor& settings);

    // A 48 x 16 swatch of the colour, outlined in the page's mid colour.
    QIcon colourSwatch(const QColor& colour) const;

    QCheckBox _checkerBoard;
    QPushButton _gridColourButton1;
    QPushButton _gridColourButton2;
    QCheckBox _overlayGrid;
    QSpinBox _gridSize;
    QSpinBox _defaultZoom;
    QColor _gridColour1;
    QColor _gridColour2;

    // The one colour dialog of both buttons, built the first time it is shown.
    QColorDialog& colourDialog() { return _colourDialog.get(); }

public slots:
    void setFirstGridColour(QColor colour);
    void setSecondGridColour(QColor colour);
    // 1 picks the first grid colour, 2 the second; any other index only
    // forgets the previous pick.
    void showColourPicker(int index);

private:
    void pickFirstColour();
    void pickSecondColour();

    LazyWidget<QColorDialog> _colourDialog;
};
