/*
 * A label that keeps its side margins but has 10 above and none below.
 */
#include "widgets/sectionheader.h"

SectionHeader::SectionHeader(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    QMargins margins = contentsMargins();
    margins.setTop(10);
    margins.setBottom(0);
    setContentsMargins(margins);
}

SectionHeader::~SectionHeader() = default;
