#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "model/project.h"
#include "widgets/dialogs/dialogbase.h"

class QLineEdit;
class QRadioButton;

// Asks for a new palette's name, which must differ from the names already
// taken, and for how its colours are filled. The fill choice persists between
// openings.
class PaletteDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit PaletteDialog(QWidget* parent);

    bool tryAccept() override;

signals:
    void accepted(CreateAction action, QString name);

public slots:
    // items: the names already taken; copying needs a palette to copy from.
    void show(const QStringList& items);

private:
    QStringList _items;
    QPointer<QLineEdit> _name;
    QPointer<QRadioButton> _copy;
    QPointer<QRadioButton> _default;
    QPointer<QRadioButton> _blank;
};
