#pragma once

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "mapeditor/docks/spriteanimselector.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "widgets/dockwidget.h"

// The "Map Sprites" dock: the project's sprite banks with their animations
// and single sprites, to choose one for placing on the map.
class MapSpritesWindow : public DockWidget
{
    Q_OBJECT

public:
    explicit MapSpritesWindow(QWidget* parent);
    ~MapSpritesWindow() override;

    void setSpriteBanks(QList<QPointer<SpriteBank>> banks);

    SpriteAnimSelector* selector() { return &_selector; }

signals:
    void selectionChanged(QPointer<SpriteAnim> animation);
    void spriteChosen(QUuid bankId, int index);

private:
    QWidget _content;
    SpriteAnimSelector _selector;
};
