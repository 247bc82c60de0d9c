#include "StoredObject.h"

#include <QUrl>

namespace gateway {

QByteArray pictureTypeOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "image/gif";
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "image/webp";
    return {};
}

bool typeAllowed(const QStringList& allowed, const QByteArray& type)
{
    if (type.isEmpty())
        return false;
    const QString wanted = QString::fromLatin1(type).toLower();
    for (const QString& entry : allowed) {
        const QString a = entry.trimmed().toLower();
        if (a == wanted || (a.endsWith(QStringLiteral("/*")) && wanted.startsWith(a.chopped(1))))
            return true;
    }
    return false;
}

namespace {

// Types a browser shows as plain data, never as a page or a script.
bool plainDataType(const QByteArray& type)
{
    static const QByteArray plain[] = {"text/plain", "text/csv", "application/json", "application/pdf", "application/zip",
                                       "application/octet-stream"};
    for (const QByteArray& p : plain) {
        if (type == p)
            return true;
    }
    return false;
}

} // namespace

Response storedObjectResponse(const QString& name, QByteArray bytes, const QByteArray& storedType)
{
    // Parameters (a charset) are dropped: the type alone decides how the answer is shown.
    QByteArray type = storedType.split(';').constFirst().trimmed().toLower();
    const QByteArray picture = pictureTypeOf(bytes);
    const bool shown = !picture.isEmpty() && picture == type;
    if (!shown && !plainDataType(type))
        type = "application/octet-stream";
    Response r = Response::raw(200, std::move(bytes), type);
    r.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    r.headers.append(qMakePair(QByteArray("Content-Security-Policy"), QByteArray("default-src 'none'; sandbox")));
    if (!shown) {
        // The name travels percent-encoded, so no quote or line break of it reaches the header.
        const QString file = name.section(u'/', -1);
        r.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                   "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(file)));
    }
    return r;
}

} // namespace gateway
