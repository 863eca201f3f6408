#pragma once

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "editors/animation/animationlistwidget.h"
#include "model/contentfollower.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"

class Animation;

// The content of the "Map Sprites" dock: a bank chooser, the bank's
// animations and its single sprites. It announces a chosen animation or
// sprite; one choice clears the other.
class SpriteAnimSelector : public QWidget
{
    Q_OBJECT

public:
    explicit SpriteAnimSelector(QWidget* parent);
    ~SpriteAnimSelector() override;

    void setSpriteBanks(QList<QPointer<SpriteBank>> banks);

    // Reachable for the tests.
    QComboBox* bankCombo() { return &_banks; }
    AnimationEditor::AnimationListWidget* animationList() { return &_animations; }
    QLabel* animationsLabel() { return &_animationsLabel; }
    QLabel* messageLabel() { return &_message; }
    QLabel* spritesLabel() { return &_spritesLabel; }
    QListWidget* spriteList() { return &_sprites; }

signals:
    void selectionChanged(QPointer<SpriteAnim> anim);
    void spriteChosen(QUuid bankId, int index);

private:
    SpriteBank* currentBank() const;
    void refreshAnimations();
    void refreshSprites();
    void animationChosen(Animation* animation);
    void spriteRowChosen(int row);

    QComboBox _banks;
    QLabel _animationsLabel;
    AnimationEditor::AnimationListWidget _animations;
    QLabel _message;
    QLabel _spritesLabel;
    QListWidget _sprites;
    QList<QPointer<SpriteBank>> _bankList;
    ContentFollower _banksShown;
};
