/*
 * Sets up the scrolled form that a preference page fills with its own rows and headings.
 */
#include "shell/settings/basepreferencespage.h"

#include "widgets/sectionheader.h"

#include <QFormLayout>
#include <QWidget>

BasePreferencesPage::BasePreferencesPage(const QString& title, QWidget* parent)
    : QScrollArea(parent)
    , _inner(new QWidget(this))
    , _form(new QFormLayout(_inner))
{
    setWindowTitle(title);
    _inner->setContentsMargins(0, 0, 0, 0);
    _form->setContentsMargins(5, 2, 5, 2);
    _form->setSpacing(5);
    setWidget(_inner);
    setAutoFillBackground(false);
    // Lets the inner widget follow the size of the scroll area, so the form's rows use the full
    // width.
    setWidgetResizable(true);
}

BasePreferencesPage::~BasePreferencesPage() = default;

void BasePreferencesPage::addHeading(const QString& text)
{
    auto* header = new SectionHeader(text, _inner);
    // Starts from the header's own margins so that left and right stay as they are.
    QMargins margins = header->contentsMargins();
    margins.setTop(10);
    margins.setBottom(0);
    header->setContentsMargins(margins);
    _form->addRow(header);
}
