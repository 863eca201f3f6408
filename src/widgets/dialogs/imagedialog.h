#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>

#include "model/quorvane.h"
#include "widgets/dialogs/dialogbase.h"

class QComboBox;
class QLineEdit;

// Asks for a new full-screen image: name, screen mode and palette. The Image
// menu fills the fields before each opening: _palette starts with the two
// fixed choices NewPaletteId and DefaultPaletteId, then the project's
// palettes. The mode persists between openings.
class ImageDialog : public DialogBase
{
    Q_OBJECT

public:
    // Stand-ins for the two fixed palette choices, understood by the receiver.
    static const QUuid NewPaletteId; // a new blank palette
    static const QUuid DefaultPaletteId; // a new palette of the default Next colours

    explicit ImageDialog(QWidget* parent);

    bool tryAccept() override;

    QPointer<QComboBox> _resolution;
    QPointer<QComboBox> _palette;
    QPointer<QLineEdit> _name;

signals:
    void accepted(QString name, Quorvane::ImageMode mode, QUuid palette);
};
