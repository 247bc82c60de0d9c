#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <optional>

// Turns a picked picture into a small JPEG for local storage, away from the user
// interface thread. Pictures come from phones and the internet: a huge or crafted
// file gives nothing (as an unreadable one does), never a frozen or crashed program.
class PhotoDownscale {
public:
    // The most pixels a picture may declare before it is decoded (a 50,000 x 50,000
    // PNG of a few kilobytes would otherwise ask for gigabytes).
    static constexpr qint64 kMaxPixels = 120'000'000;
    static constexpr qsizetype kPhotoTarget = 614'400;
    static constexpr qsizetype kAvatarTarget = 256'000;

    // A catalog photo: at most 1600 pixels on the longer side and normally at most
    // 600 KiB, tried at falling sizes and qualities. Nothing when not decodable.
    static QFuture<std::optional<QByteArray>> shrink(const QByteArray& bytes);
    // A profile picture: the centred square, at most 512 x 512, normally at most
    // 250 KB.
    static QFuture<std::optional<QByteArray>> shrinkAvatar(const QByteArray& bytes);
};

// The reductions themselves, synchronous and without shared state, so they can run
// in any worker.
std::optional<QByteArray> shrinkPhotoBytes(const QByteArray& bytes);
std::optional<QByteArray> shrinkAvatarBytes(const QByteArray& bytes);

// The image without transparency: its colours over white (formats without an
// alpha channel, JPEG or a PDF's RGB pictures, would show the transparent parts
// black), as 32-bit RGB.
QImage flattenedOnWhite(const QImage& image);
