/*
 * Turns token answers into sessions and keeps one session on disk between runs. A stored file is
 * read back through the same parser as a network answer, so both must carry two tokens and a user
 * with an id. The JSON keys written on saving therefore have to stay the ones the parser reads.
 * Saving and loading must also be given the same project string, or the stored session is passed
 * over.
 */
#include "platform/cloud/CloudSession.h"

#include "core/Clock.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

constexpr qint64 kMaxSessionFileBytes = 256 * 1024;

} // namespace

std::optional<CloudUser> CloudUser::fromJson(const QJsonObject& object)
{
    const QString id = object.value(QStringLiteral("id")).toString();
    // A user without an id also sinks the session around it, since fromAnswer() needs a user.
    if (id.isEmpty())
        return std::nullopt;
    CloudUser user;
    user.id = id;
    user.email = object.value(QStringLiteral("email")).toString();
    user.anonymous = object.value(QStringLiteral("is_anonymous")).toBool(false);
    user.metadata = object.value(QStringLiteral("user_metadata")).toObject();
    return user;
}

QJsonObject CloudUser::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("is_anonymous"), anonymous},
                       {QStringLiteral("user_metadata"), metadata}};
}

std::optional<CloudSession> CloudSession::fromAnswer(const QJsonObject& answer)
{
    CloudSession session;
    session.accessToken = answer.value(QStringLiteral("access_token")).toString();
    session.refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
    // The lifetime counts from now on this device's clock: a device clock that is off
    // must neither refresh in a loop nor keep a token the server has let expire.
    const qint64 lifetime = qint64(answer.value(QStringLiteral("expires_in")).toDouble(0));
    // With the clock at 1000 s and expires_in 3600, the session expires at 4600. The session file
    // holds only expires_at, so loading it at 2000 still gives 4600 instead of a fresh hour. With
    // neither field the result is 0, which counts as long expired.
    session.expiresAt = lifetime > 0 ? Clock::nowMicros() / 1000000 + lifetime
                                     : qint64(answer.value(QStringLiteral("expires_at")).toDouble(0));
    const auto user = CloudUser::fromJson(answer.value(QStringLiteral("user")).toObject());
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user)
        return std::nullopt;
    session.user = *user;
    return session;
}

SessionFile::SessionFile(QString path)
    : path_(std::move(path))
{
}

QString SessionFile::standardPath()
{
    return QDir(AppPaths::configDir()).filePath(QStringLiteral("cloud-session.json"));
}

std::optional<CloudSession> SessionFile::load(const QString& project) const
{
    QFile file(path_);
    if (!file.exists())
        return std::nullopt;
    // A file of exactly 256 KiB still passes; a larger one, or one that won't open, is deleted
    // before anything is parsed.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSessionFileBytes) {
        remove();
        return std::nullopt;
    }
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // A session of another project stays on disk untouched until a save replaces it.
    if (stored.value(QStringLiteral("project")).toString() != project)
        return std::nullopt;
    // Expiry isn't checked here: an expired session is returned like any other, and its refresh
    // token is there for the caller to renew it.
    const auto session = CloudSession::fromAnswer(stored);
    if (!session)
        remove();
    return session;
}

bool SessionFile::save(const CloudSession& session, const QString& project) const
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QJsonObject stored{{QStringLiteral("project"), project},
                             {QStringLiteral("access_token"), session.accessToken},
                             {QStringLiteral("refresh_token"), session.refreshToken},
                             {QStringLiteral("expires_at"), double(session.expiresAt)},
                             {QStringLiteral("user"), session.user.toJson()}};
    QSaveFile file(path_);
    // Readable by the owner alone from its first byte: the temporary file gets the mode
    // before anything is written into it.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    // A failed write surfaces here too: commit() then returns false and the previous session file
    // stays as it was.
    if (!file.commit())
        return false;
    // False at this point means only that the mode couldn't be set; the new session has already
    // replaced the old one.
    return QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void SessionFile::remove() const
{
    QFile::remove(path_);
}
