#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFlags>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QUuid>

#include "widgets/dialogs/dialogbase.h"

#include "model/palette.h"

// Asks for a new sprite bank: its name, its depth (only 256-colour banks are
// offered) and a new empty palette or one of the project's.
class SpriteDialog : public DialogBase
{
    Q_OBJECT

public:
    enum CreateOption { CreateNewPalette = 1, UseProjectPalette = 2, FourBit = 4, EightBit = 8 };
    Q_DECLARE_FLAGS(CreateOptions, CreateOption)
    Q_FLAG(CreateOptions)

    explicit SpriteDialog(QWidget* parent);

    bool tryAccept() override;

signals:
    // paletteId: the palette chosen in the list, null when the list is empty.
    void accepted(SpriteDialog::CreateOptions options, QString name, QUuid paletteId);

public slots:
    // Fills the palette list; the caller opens the dialog afterwards. Without
    // palettes only a new palette can be chosen.
    void show(const QList<QPointer<Palette>>& palettes);

private:
    QLineEdit _name;
    QRadioButton _fourBit;
    QRadioButton _eightBit;
    QCheckBox _newPalette;
    QComboBox _palette;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SpriteDialog::CreateOptions)
