#pragma once

#include <QPixmap>
#include <QString>
#include <optional>

// A stored photo (Base64) as a rounded square that the photo covers, decoded at the
// size it is shown: a stored photo is never decoded whole for a thumbnail, and one
// that does not decode gives nothing.
std::optional<QPixmap> coverThumbnail(const QString& base64, int side, int radius);
