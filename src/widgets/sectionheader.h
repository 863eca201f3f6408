#pragma once

#include <QLabel>

// Heads a group of rows in a form, with extra room above it.
class SectionHeader : public QLabel
{
    Q_OBJECT

public:
    explicit SectionHeader(const QString& text, QWidget* parent = nullptr);
    ~SectionHeader() override;
};
