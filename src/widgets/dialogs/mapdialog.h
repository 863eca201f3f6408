#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUuid>

#include "widgets/dialogs/dialogbase.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
#include "model/tileset.h"

// Asks for a new map: name, tile set and size in cells. The size persists
// between openings.
class MapDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit MapDialog(QWidget* parent);

    bool tryAccept() override;

signals:
    // size is width x height in cells. Receivers are connected directly: the
    // reference is to a value that lives only during the emission.
    void accepted(QString name, QUuid tileSetId, QSize& size);

public slots:
    void show(const QList<QPointer<TileSet>>& sets);

private:
    QPointer<QLineEdit> _name;
    QPointer<QComboBox> _tileSets;
    QPointer<QSpinBox> _width;
    QPointer<QSpinBox> _height;
};
