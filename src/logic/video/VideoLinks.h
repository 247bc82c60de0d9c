#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Links of the public video service and local video paths kept in a match's videoUrl.
//
// A stored link may come from outside (match files, backups, a shared team), so
// nothing here hands it to the system unchecked: ids are limited to the service's
// own alphabet, links are rebuilt from the id when they are not plain https links
// of the service, and only existing local files are offered to the player.
struct VideoServiceHosts {
    QString main = QStringLiteral("youtube.com");
    QString shortLink = QStringLiteral("youtu.be");
    QString thumbnail = QStringLiteral("img.youtube.com");

    static const VideoServiceHosts& current();
    static void setCurrent(const VideoServiceHosts& hosts);  // tests and build settings
};

// The video id of a service link in one of its six forms (watch, short, embed,
// shorts, live, v), or nothing.
std::optional<QString> youTubeIdOf(const QString& text);

bool isYouTubeUrl(const std::optional<QString>& text);

// The short link that starts at `seconds` (negative counts as 0), or nothing when
// the link holds no id.
std::optional<QString> youTubeUrlAtSecond(const std::optional<QString>& link, int seconds);

// m:ss below one hour, h:mm:ss from one hour on; negative counts as 0.
QString formatVideoTime(int seconds);

// The link contains one of the service's host names (a match's "service video").
bool containsServiceHost(const QString& text);

// The address of the id's large thumbnail, or nothing.
std::optional<QUrl> youTubeThumbnailUrl(const QString& link);

// What may be opened in the browser for a stored service link: the link itself when
// it is an https link on one of the service's hosts, otherwise the short link rebuilt
// from its id; nothing when neither is possible.
std::optional<QUrl> safeServiceLink(const QString& stored);

// Whether a stored path names a local video file this device can play: an absolute
// path of an existing regular file, never a network share or another URL scheme.
bool isPlayableLocalVideo(const QString& path);

// A picked file inside a cache folder is a temporary copy the system may delete.
bool looksLikeTemporaryCopy(const QString& path);
