/*
 * Joins a palette grid and a colour editor in one dock and carries changes between them. A
 * selection in the grid arrives as a first and last index; both are kept, and the editor is loaded
 * from the first. A colour from the editor is passed on for that whole range and then announced
 * with paletteChanged. setPalette swaps the palette behind both and switches between content and
 * placeholder.
 */
#include "widgets/colour/palettewindow.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/colour/paletteentries.h"
#include "widgets/themediconengine.h"

PaletteWindow::PaletteWindow(QWidget* parent)
    : DockWidget(parent)
    , _grid(this)
    , _editor(this)
{
    setUpButton(_darkenButton, QStringLiteral(":/Darken"), tr("Darkens the selected colour(s)"));
    setUpButton(_lightenButton, QStringLiteral(":/Lighten"), tr("Lightens the selected colour(s)"));
    setUpButton(_gradientButton, QStringLiteral(":/Gradient"), tr("Create a gradient"));

    setWindowTitle(tr("Palette Editor"));
    setPlaceholderText(tr("No palette selected"));
    setObjectName(QStringLiteral("paletteWindow"));
    setWindowIcon(ThemedIconEngine::icon(QStringLiteral(":/Palette")));
    setContentWidget(buildContent());

    connect(&_editor, &ColourEditor::colourChanged, this, &PaletteWindow::colourChanged);
    connect(&_grid, &PaletteGrid::selectionChanged, this, &PaletteWindow::selectionChanged);
    showPlaceholder();
    // Focus meant for the editor or the grid goes to the dock itself.
    _editor.setFocusProxy(this);
    _grid.setFocusProxy(this);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // The buttons act on pressed, so at the mouse press; moving off the button before release does
    // not cancel the action.
    connect(&_lightenButton, &QPushButton::pressed, &_editor, &ColourEditor::lighten);
    connect(&_darkenButton, &QPushButton::pressed, &_editor, &ColourEditor::darken);
    connect(&_gradientButton, &QPushButton::pressed, this, &PaletteWindow::createGradient);
}

// The buttons, the grid and the editor are members, so they are destroyed before the QWidget base
// deletes its children, and each leaves its parent as it goes.
PaletteWindow::~PaletteWindow() = default;

void PaletteWindow::setUpButton(QPushButton& button, const QString& icon, const QString& toolTip)
{
    button.setParent(this);
    button.setIcon(ThemedIconEngine::icon(icon));
    button.setIconSize(QSize(24, 24));
    button.setToolTip(toolTip);
    // Off until a selection exists; selectionChanged turns the buttons on.
    button.setEnabled(false);
}

QWidget* PaletteWindow::buildContent()
{
    // Created without a parent, as the constructor passes it straight to setContentWidget. The
    // member widgets move under it once their rows join its layout.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paletteWidget"));

    auto* buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignLeft);
    buttons->setSpacing(1);
    buttons->addWidget(&_darkenButton, 0);
    buttons->addWidget(&_lightenButton, 0);
    buttons->addWidget(&_gradientButton, 0);

    auto* gridRow = new QBoxLayout(QBoxLayout::LeftToRight);
    gridRow->addWidget(&_grid, 132);

    auto* layout = new QVBoxLayout(content);
    layout->addLayout(buttons);
    layout->addLayout(gridRow, 32);
    layout->addWidget(&_editor, 32);
    layout->addStretch();
    return content;
}

void PaletteWindow::setPalette(QPointer<Palette> palette)
{
    // Compared before _palette is overwritten. Setting the same palette again skips the load
    // below, so the editor keeps what it shows.
    const bool other = palette != _palette;
    // Drops every signal connection from the old palette to this window, even when the same
    // palette is set again, before a new one is registered below.
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    _palette = palette;
    // The editor shows this palette's entry: a confirm never writes another
    // palette's colour into it.
    if (other)
        PaletteEntries::load(_editor, _palette, _first);
    if (_palette) {
        // The lambda reads _palette and _first when it runs, so it follows later selections.
        Palette::onEntriesChanged(_palette, this,
                                  [this] { PaletteEntries::refresh(_editor, _palette, _first); });
        showContent();
        _grid.setEnabled(true);
        _editor.setEnabled(true);
        _grid.setPalette(_palette);
        setWindowTitle(tr("Palette: %1").arg(_palette->name()));
    } else {
        showPlaceholder();
        _grid.setEnabled(false);
        _editor.setEnabled(false);
        setWindowTitle(tr("Palette Editor"));
    }
}

void PaletteWindow::selectionChanged(int first, int last)
{
    // The range is stored before the editor is loaded, so anything the load sets off already finds
    // the new indices.
    _first = first;
    _last = last;
    _darkenButton.setEnabled(true);
    _lightenButton.setEnabled(true);
    // A gradient needs two different ends: a selection from 5 to 5 turns the button off, one from
    // 5 to 9 turns it on.
    _gradientButton.setEnabled(first != last);
    // The editor gets the first entry only. With 20 to 23 selected it is loaded from entry 20, yet
    // a colour it sends is passed on for 20 to 23.
    PaletteEntries::load(_editor, _palette, first);
}

void PaletteWindow::colourChanged(QColor color, bool priority)
{
    PaletteEntries::write(_palette, _first, _last, color, priority);
    // update() only queues a repaint, which happens after control returns to the event loop.
    _grid.update();
    emit paletteChanged();
}

void PaletteWindow::createGradient()
{
    // The button is enabled only while the two stored indices differ, so this starts from two
    // distinct ends.
    PaletteEntries::writeGradient(_palette, _first, _last);
}
