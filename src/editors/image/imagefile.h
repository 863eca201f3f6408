#pragma once

#include <QImage>
#include <QString>

// Whole-image file writes of the image editor.
namespace ImageFile {

// Writes the image in the format its name's suffix names. The file is
// replaced only once the whole image is written; on failure an existing
// file stays as it was and error receives the reason.
bool save(const QImage& image, const QString& name, QString* error);

} // namespace ImageFile
