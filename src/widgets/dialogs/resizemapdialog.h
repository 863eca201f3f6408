#pragma once

#include <QPointer>

#include "widgets/dialogs/dialogbase.h"

class QLabel;
class QSpinBox;

// Asks for a new map size in cells and for where the old content stays: a
// 3 x 3 grid of arrows picks the anchor as Qt::Alignment flags. The map view
// fills the sizes before each opening and reads the fields when
// QDialog::accepted() fires; the anchor persists between openings.
class ResizeMapDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit ResizeMapDialog(QWidget* parent);

    // Refuses a size the project file could not store.
    bool tryAccept() override;

    QPointer<QLabel> _currentWidth;
    QPointer<QLabel> _currentHeight;
    QPointer<QSpinBox> _width;
    QPointer<QSpinBox> _height;
    int _alignment = 0;

public slots:
    // id: the Qt::Alignment value of the arrow clicked.
    void setAlignment(int id);
};
