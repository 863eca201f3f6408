#pragma once

#include <QByteArray>
#include <QtGlobal>

// The CRC-32 that zip entries and PNG chunks carry (reflected, polynomial
// 0xEDB88320), for tests that forge such files byte by byte.
quint32 crc32(const QByteArray& bytes);
