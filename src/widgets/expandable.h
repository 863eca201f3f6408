#pragma once

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

// A collapsible section: a flat checkable header with an arrow, and one
// content widget below it that is visible only while the header is checked.
class Expandable : public QWidget
{
    Q_OBJECT

public:
    explicit Expandable(QWidget* parent = nullptr);
    ~Expandable() override;

    // Replaces the content; the previous widget stays alive with its parent.
    void setContent(QWidget* content);

public slots:
    void expand();
    void collapse();

private:
    void followHeader(bool checked);

    QVBoxLayout _layout;

public:
    // The owner gives the header its caption with setText.
    QToolButton _headerButton;

private:
    QPointer<QWidget> _content;
};
