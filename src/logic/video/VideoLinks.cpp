/*
 * Recognises video service links, rebuilds them from their ids and checks local video paths. Most
 * link functions rest on youTubeIdOf, which finds an id in free text and accepts it only in a
 * narrow alphabet. The host names come from one shared value that setCurrent replaces, so a change
 * affects later calls throughout.
 */
#include "logic/video/VideoLinks.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

VideoServiceHosts& hosts()
{
    static VideoServiceHosts value;
    return value;
}

bool isSafeId(const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return form.match(id).hasMatch();
}

// The id runs up to the first "&", "?", "#" or line feed.
QString idRunAt(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c == u'&' || c == u'?' || c == u'#' || c == u'\n')
            break;
        ++end;
    }
    return text.mid(from, end - from);
}

bool isServiceHost(const QString& host)
{
    const auto& h = hosts();
    const QString lower = host.toLower();
    // The dot before the suffix matters: m.youtube.com passes, while notyoutube.com does not.
    for (const QString& allowed : {h.main, h.shortLink}) {
        if (lower == allowed || lower.endsWith(u'.' + allowed))
            return true;
    }
    return false;
}

} // namespace

const VideoServiceHosts& VideoServiceHosts::current() { return hosts(); }

void VideoServiceHosts::setCurrent(const VideoServiceHosts& value) { hosts() = value; }

std::optional<QString> youTubeIdOf(const QString& text)
{
    const auto& h = hosts();
    const QString prefixes[] = {
        h.main + QStringLiteral("/watch?v="), h.shortLink + QStringLiteral("/"), h.main + QStringLiteral("/embed/"),
        h.main + QStringLiteral("/shorts/"),  h.main + QStringLiteral("/live/"), h.main + QStringLiteral("/v/"),
    };
    // The order of this list decides, not the position in the text: a watch link is taken before a
    // short link that stands earlier.
    for (const QString& prefix : prefixes) {
        // Each form is searched anywhere in the text; the first place where an id follows counts.
        qsizetype at = text.indexOf(prefix);
        while (at >= 0) {
            const QString id = idRunAt(text, at + prefix.size());
            // The first id that isn't empty settles the result. If it has a character outside the
            // alphabet or is too long, the search ends with nothing instead of trying later
            // places.
            if (!id.isEmpty())
                return isSafeId(id) ? std::optional<QString>(id) : std::nullopt;
            at = text.indexOf(prefix, at + 1);
        }
    }
    return std::nullopt;
}

bool isYouTubeUrl(const std::optional<QString>& text) { return text && youTubeIdOf(*text).has_value(); }

std::optional<QString> youTubeUrlAtSecond(const std::optional<QString>& link, int seconds)
{
    if (!link)
        return std::nullopt;
    const auto id = youTubeIdOf(*link);
    if (!id)
        return std::nullopt;
    return QStringLiteral("https://") + hosts().shortLink + u'/' + *id + QStringLiteral("?t=")
        + QString::number(qMax(0, seconds));
}

QString formatVideoTime(int seconds)
{
    // For example, 3725 seconds gives 1 hour, 2 minutes and 5 seconds, shown as 1:02:05, and 65
    // seconds gives 1:05.
    const int total = qMax(0, seconds);
    const int h = total / 3600;
    const int m = (total % 3600) / 60;
    const int s = total % 60;
    const QString ss = QString::number(s).rightJustified(2, u'0');
    if (h == 0)
        return QString::number(m) + u':' + ss;
    return QString::number(h) + u':' + QString::number(m).rightJustified(2, u'0') + u':' + ss;
}

bool containsServiceHost(const QString& text)
{
    return !text.isEmpty() && (text.contains(hosts().main) || text.contains(hosts().shortLink));
}

std::optional<QUrl> youTubeThumbnailUrl(const QString& link)
{
    const auto id = youTubeIdOf(link);
    if (!id)
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hosts().thumbnail);
    // The id holds just letters, digits, underscores and hyphens, so it can't add path segments or
    // a query.
    url.setPath(QStringLiteral("/vi/") + *id + QStringLiteral("/maxresdefault.jpg"));
    return url;
}

std::optional<QUrl> safeServiceLink(const QString& stored)
{
    const QUrl url(stored.trimmed(), QUrl::StrictMode);
    // The stored link is kept only without user info and without an explicit port, which QUrl
    // reports as -1. Links that fail here, such as http ones, can still be rebuilt from their id
    // below.
    if (url.isValid() && url.scheme() == QLatin1String("https") && isServiceHost(url.host()) && url.userInfo().isEmpty()
        && url.port() == -1)
        return url;
    if (const auto id = youTubeIdOf(stored)) {
        QUrl rebuilt;
        rebuilt.setScheme(QStringLiteral("https"));
        rebuilt.setHost(hosts().shortLink);
        rebuilt.setPath(u'/' + *id);
        return rebuilt;
    }
    return std::nullopt;
}

bool isPlayableLocalVideo(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//")))
        return false;
    // At least two characters must precede the colon, so a drive letter as in C:/ is not taken for
    // a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(path).hasMatch())
        return false;
    const QFileInfo info(path);
    return info.isAbsolute() && info.exists() && info.isFile();
}

bool looksLikeTemporaryCopy(const QString& path)
{
    const QString lower = path.toLower();
    // Both slash styles are tested on the lowercased path, and the separators on each side keep a
    // folder such as mycache from matching.
    return lower.contains(QLatin1String("/cache/")) || lower.contains(QLatin1String("\\cache\\"));
}
