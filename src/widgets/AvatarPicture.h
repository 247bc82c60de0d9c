#pragma once

#include <QImage>
#include <QPixmap>

// A person's picture as the profile shows it: round, cut from the middle of the
// image, or a grey disc with a person icon while there is none.
class AvatarPicture {
public:
    static QPixmap round(const QImage& image, int side, qreal ratio);
    static QPixmap placeholder(int side, qreal ratio);
};
