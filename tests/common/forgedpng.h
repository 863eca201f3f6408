#pragma once

#include <QByteArray>
#include <QImage>

// The PNG of a real picture whose header then announces another size: what
// a file that claims a huge picture looks like to a reader, made without
// its pixels. The colour type stays the picture's own.
QByteArray pngAnnouncing(const QImage& picture, int width, int height);

// The PNG with a chunk of that type and data put right after its header.
QByteArray pngWithChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data);
