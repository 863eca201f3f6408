#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "widgets/dialogs/dialogbase.h"

class QComboBox;
class QLineEdit;
#include "model/tileset.h"

// Asks for a new block list: a name and the tile set its blocks draw from.
class TileAnimationDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit TileAnimationDialog(QWidget* parent);

    bool tryAccept() override;

signals:
    void accepted(QString name, QUuid tileSetId);

public slots:
    // Without tile sets there is nothing to build blocks from: an information
    // box says so and the dialog stays closed.
    void show(const QList<QPointer<TileSet>>& sets);

private:
    QPointer<QLineEdit> _name;
    QPointer<QComboBox> _tileSets;
};
