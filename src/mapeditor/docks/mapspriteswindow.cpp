/*
 * Hands sprite banks to the selector and takes deleted ones back out. Following a project and
 * losing a bank both end in setSpriteBanks, which also switches between the selector and the
 * placeholder. Those two paths then emit spriteBanksChanged, while a direct call of setSpriteBanks
 * does not.
 */
#include "mapeditor/docks/mapspriteswindow.h"

#include "model/project.h"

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
    // A bank's QPointer is null by the time its destroyed() comes.
    for (const QPointer<SpriteBank>& bank : std::as_const(banks)) {
        // The same bank may be offered many times; the unique connection keeps its deletion from
        // being handled more than once.
        if (bank)
            connect(bank, &QObject::destroyed, this, &MapSpritesWindow::dropDeletedBanks, Qt::UniqueConnection);
    }
    _banks = banks;
    // Read before the move below, after which the content of banks can't be relied on.
    const bool empty = banks.isEmpty();
    _selector.setSpriteBanks(std::move(banks));
    if (empty)
        showPlaceholder();
    else
        showContent();
}

void MapSpritesWindow::followProject(Project* project)
{
    if (project != _project) {
        if (_project)
            disconnect(_project, nullptr, this, nullptr);
        _project = project;
        if (project)
            connect(project, &Project::spritesCreated, this, &MapSpritesWindow::offerProjectBanks);
    }
    offerProjectBanks();
}

void MapSpritesWindow::offerProjectBanks()
{
    QList<QPointer<SpriteBank>> banks;
    if (_project) {
        for (const QPointer<SpriteBank>& bank : _project->spriteBanks())
            banks.append(bank);
    }
    setSpriteBanks(banks);
    emit spriteBanksChanged(banks);
}

void MapSpritesWindow::dropDeletedBanks()
{
    // Deleted banks compare equal to a null pointer here. A bank that left the offer earlier is
    // still connected, but its deletion finds nothing to remove and changes nothing.
    if (!_banks.removeAll(QPointer<SpriteBank>()))
        return;
    setSpriteBanks(_banks);
    emit spriteBanksChanged(_banks);
}
