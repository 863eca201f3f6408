/*
 * Shows one sprite bank at a time, chosen in a combo whose rows run parallel to _bankList. A new
 * set of banks or another row leads to refreshAnimations, which refills the animations and then
 * the sprites through refreshSprites. Changes to the sprites alone go straight to refreshSprites.
 * The two lists share one choice, so announcing a choice in one first clears the current item of
 * the other.
 */
#include "mapeditor/docks/spriteanimselector.h"

#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int IconEdge = 32;
} // namespace

SpriteAnimSelector::SpriteAnimSelector(QWidget* parent)
    : QWidget(parent)
    , _banks(this)
    , _animationsLabel(tr("Animations"), this)
    , _animations(0, this)
    , _message(this)
    , _spritesLabel(tr("Sprites"), this)
    , _sprites(this)
    , _banksShown(this)
{
    // The combo's width follows its minimum contents length, so a long bank name does not widen
    // the dock.
    _banks.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _message.setWordWrap(true);
    _message.setAlignment(Qt::AlignCenter);
    _sprites.setObjectName(QStringLiteral("sprites"));
    _sprites.setViewMode(QListView::IconMode);
    _sprites.setIconSize(QSize(IconEdge, IconEdge));
    _sprites.setResizeMode(QListView::Adjust);
    _sprites.setMovement(QListView::Static);

    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setSizeConstraint(QLayout::SetMaximumSize);
    layout->addWidget(&_banks, 0);
    layout->addWidget(&_animationsLabel, 0);
    layout->addWidget(&_animations, 1);
    layout->addWidget(&_message, 0);
    layout->addWidget(&_spritesLabel, 0);
    layout->addWidget(&_sprites, 1);

    connect(&_banks, &QComboBox::currentIndexChanged, this, &SpriteAnimSelector::refreshAnimations);
    connect(&_animations, &AnimationEditor::AnimationListWidget::selectedItemChanged, this,
            &SpriteAnimSelector::animationChosen);
    connect(&_sprites, &QListWidget::currentRowChanged, this, &SpriteAnimSelector::spriteRowChosen);
    // The sprites' icons are kept pictures, made again on every change of
    // the banks' sprites; the animation list follows them itself.
    connect(&_banksShown, &ContentFollower::changed, this, &SpriteAnimSelector::refreshSprites);
}

SpriteAnimSelector::~SpriteAnimSelector()
{
    // The members go before the widget's own children; their last signals
    // must not reach this half-destroyed selector.
    disconnect(&_banks, nullptr, this, nullptr);
    disconnect(&_animations, nullptr, this, nullptr);
    disconnect(&_sprites, nullptr, this, nullptr);
}

void SpriteAnimSelector::setSpriteBanks(QList<QPointer<SpriteBank>> banks)
{
    // Banks offered again below are connected afresh; without this their signals would arrive
    // twice.
    for (const QPointer<SpriteBank>& bank : std::as_const(_bankList)) {
        if (bank)
            disconnect(bank, nullptr, this, nullptr);
    }
    _bankList = std::move(banks);
    _banksShown.clear();

    const QString shown = _banks.currentText();
    // Clearing and refilling would otherwise refresh the lists at each change of row. The single
    // refresh is made at the end, once the row is settled.
    const QSignalBlocker blocker(&_banks);
    _banks.clear();
    for (const QPointer<SpriteBank>& bank : std::as_const(_bankList)) {
        // A deleted bank still takes a row, with an empty name, so that combo rows and _bankList
        // keep the same numbers.
        _banks.addItem(bank ? bank->name() : QString());
        if (!bank)
            continue;
        connect(bank, &SpriteBank::animationsChanged, this, &SpriteAnimSelector::refreshAnimations);
        connect(bank, &SpriteBank::nameChanged, this, [this, renamed = bank.data()](const QString& name) {
            // The row is looked up by the bank's pointer at the time of the renaming, so no row
            // number has to be kept.
            const int index = int(_bankList.indexOf(renamed));
            if (index >= 0)
                _banks.setItemText(index, name);
        });
        _banksShown.follow(bank);
    }
    // The choice is kept by name, not by row: with "B" shown, a new list of C, A, B selects row 2,
    // and a list without "B" selects row 0. Of banks with the same name the first is taken.
    const int keep = _banks.findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    _banks.setCurrentIndex(keep >= 0 ? keep : 0);
    refreshAnimations();
}

SpriteBank* SpriteAnimSelector::currentBank() const
{
    const int index = _banks.currentIndex();
    // Null when no row is current as well as when the bank has been deleted, so callers test for
    // it.
    return index >= 0 && index < _bankList.size() ? _bankList.at(index).data() : nullptr;
}

void SpriteAnimSelector::refreshAnimations()
{
    const SpriteBank* bank = currentBank();
    _animations.clear();
    bool hasAnimations = false;
    if (bank) {
        hasAnimations = !bank->animations().isEmpty();
        for (const QPointer<SpriteAnim>& animation : bank->animations()) {
            if (animation)
                _animations.addAnimation(animation, false);
        }
    }
    _animations.setVisible(hasAnimations);
    _message.setVisible(!hasAnimations);
    _message.setText(_bankList.isEmpty() ? tr("No sprite banks") : tr("No animations in this bank"));
    _animationsLabel.setVisible(!_bankList.isEmpty());
    refreshSprites();
}

void SpriteAnimSelector::refreshSprites()
{
    const SpriteBank* bank = currentBank();
    const int row = _sprites.currentRow();
    // Refilling and restoring the row is no choice by the user, so it must not be announced as
    // spriteChosen.
    const QSignalBlocker blocker(&_sprites);
    _sprites.clear();
    if (bank) {
        // Whole sprites only: a sheet two and a half sprites high gives 2. The row in the list is
        // thus the sprite's index in the bank.
        const int count = bank->sheet().height() / SpriteBank::SpriteSize;
        for (int i = 0; i < count; ++i) {
            const QImage icon = bank->renderSprite(i, 0, false, false, false);
            _sprites.addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(icon)), QString::number(i)));
        }
    }
    // A row past the new end is not restored: row 9 is dropped when 8 sprites are left.
    if (row >= 0 && row < _sprites.count())
        _sprites.setCurrentRow(row);
    _spritesLabel.setVisible(bank != nullptr);
    _sprites.setVisible(bank != nullptr);
}

void SpriteAnimSelector::animationChosen(Animation* animation)
{
    auto* chosen = qobject_cast<SpriteAnim*>(animation);
    // A null animation stops here, so clearing the animation list for a chosen sprite can't clear
    // that sprite again.
    if (!chosen)
        return;
    {
        const QSignalBlocker blocker(&_sprites);
        // With no current row left, choosing the same sprite later counts as a change and is
        // announced again.
        _sprites.setCurrentItem(nullptr);
    }
    emit selectionChanged(chosen);
}

void SpriteAnimSelector::spriteRowChosen(int row)
{
    const SpriteBank* bank = currentBank();
    // Row -1 means that no sprite is current, which is not a choice.
    if (!bank || row < 0)
        return;
    _animations.list()->setCurrentItem(nullptr);
    emit spriteChosen(bank->id(), row);
}
