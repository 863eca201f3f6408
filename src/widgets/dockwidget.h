#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>

// Base of every dock window: page 0 shows a greyed placeholder text while the
// dock has nothing to show, page 1 the content widget inside a scroll area.
class DockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit DockWidget(QWidget* parent);
    ~DockWidget() override;

    void setPlaceholderText(const QString& text);
    void setContentWidget(QWidget* widget);
    void showPlaceholder();
    void showContent();

    // Reachable by the docks built on this base, which switch pages directly.
    QPointer<QScrollArea> _scrollArea;
    QPointer<QStackedWidget> _stack;
    QPointer<QLabel> _placeholder;
};
