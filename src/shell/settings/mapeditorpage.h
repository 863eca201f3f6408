#pragma once

#include "shell/settings/basepreferencespage.h"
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
    // The colour named by a settings member, or the current one when the
    // member is missing or names no colour.
    static QColor colourSetting(const QJsonObject& settings, const QString& key, const QColor& current);

    LazyWidget<QColorDialog> _colourDialog;
};
