#pragma once

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "mapeditor/docks/spriteanimselector.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "widgets/dockwidget.h"

class Project;

// The "Map Sprites" dock: the project's sprite banks with their animations
// and single sprites, to choose one for placing on the map.
class MapSpritesWindow : public DockWidget
{
    Q_OBJECT

public:
    explicit MapSpritesWindow(QWidget* parent);
    ~MapSpritesWindow() override;

    // Offers these banks; a bank deleted later leaves the offer by itself.
    void setSpriteBanks(QList<QPointer<SpriteBank>> banks);
    // Offers the project's banks and from now on the banks it makes too,
    // whatever document is in front; null follows no project.
    void followProject(Project* project);

    SpriteAnimSelector* selector() { return &_selector; }

signals:
    void selectionChanged(QPointer<SpriteAnim> animation);
    void spriteChosen(QUuid bankId, int index);
    // The banks offered changed by following: a bank made or deleted.
    void spriteBanksChanged(QList<QPointer<SpriteBank>> banks);

private:
    void offerProjectBanks();
    void dropDeletedBanks();

    QWidget _content;
    SpriteAnimSelector _selector;
    QList<QPointer<SpriteBank>> _banks;
    QPointer<Project> _project;
};
