#include "mapeditor/docks/mapspriteswindow.h"

#include <QVBoxLayout>

MapSpritesWindow::MapSpritesWindow(QWidget* parent)
    : DockWidget(parent)
    , _content(this)
    , _selector(&_content)
{
    setWindowTitle(tr("Map Sprites"));
    setPlaceholderText(tr("No sprite banks"));
    setObjectName(QStringLiteral("MapSpritesWindow"));
    showPlaceholder();

    auto* layout = new QVBoxLayout(&_content);
    layout->addWidget(&_selector, 1);
    setContentWidget(&_content);

    connect(&_selector, &SpriteAnimSelector::selectionChanged, this, &MapSpritesWindow::selectionChanged);
    connect(&_selector, &SpriteAnimSelector::spriteChosen, this, &MapSpritesWindow::spriteChosen);
}

MapSpritesWindow::~MapSpritesWindow() = default;

void MapSpritesWindow::setSpriteBanks(QList<QPointer<SpriteBank>> banks)
{
    const bool empty = banks.isEmpty();
    _selector.setSpriteBanks(std::move(banks));
    if (empty)
        showPlaceholder();
    else
        showContent();
}
