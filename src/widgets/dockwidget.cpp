#include "widgets/dockwidget.h"

namespace {
constexpr int PlaceholderPage = 0;
constexpr int ContentPage = 1;
} // namespace

DockWidget::DockWidget(QWidget* parent)
    : QDockWidget(parent)
{
    _scrollArea = new QScrollArea(this);
    _stack = new QStackedWidget(this);
    _placeholder = new QLabel(this);

    setContentsMargins(0, 0, 0, 0);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    // The owner or subclass decides what a right click offers; no default menu.
    setContextMenuPolicy(Qt::CustomContextMenu);

    _scrollArea->setWidgetResizable(true);
    _scrollArea->setAutoFillBackground(true);
    _scrollArea->setContentsMargins(0, 0, 0, 0);

    _placeholder->setAlignment(Qt::AlignCenter);
    _placeholder->setForegroundRole(QPalette::PlaceholderText);

    _stack->addWidget(_placeholder);
    _stack->addWidget(_scrollArea);
    _stack->setCurrentIndex(PlaceholderPage);
    _stack->setContentsMargins(0, 0, 0, 0);

    setWidget(_stack);

    // A click on an empty part of the content hands the keyboard focus to the
    // dock itself, so its shortcuts and key handling apply.
    _scrollArea->setFocusPolicy(Qt::ClickFocus);
    _scrollArea->setFocusProxy(this);
    setFocusPolicy(Qt::ClickFocus);
    setContentsMargins(0, 0, 0, 0);
}

DockWidget::~DockWidget() = default;

void DockWidget::setPlaceholderText(const QString& text)
{
    _placeholder->setText(text);
}

void DockWidget::setContentWidget(QWidget* widget)
{
    _scrollArea->setWidget(widget);
}

void DockWidget::showPlaceholder()
{
    _stack->setCurrentIndex(PlaceholderPage);
}

void DockWidget::showContent()
{
    _stack->setCurrentIndex(ContentPage);
}
