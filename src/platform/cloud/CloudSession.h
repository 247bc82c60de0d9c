#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The user of a session as the cloud services see him.
struct CloudUser {
    QString id;
    QString email;       // empty for an anonymous user
    bool anonymous = false;
    QJsonObject metadata; // what the sign-up gave (role, names)

    // Nothing when the object carries no id.
    static std::optional<CloudUser> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    bool operator==(const CloudUser&) const = default;
};

// A signed-in session. The tokens are secrets: they are kept in their own file,
// readable by the owner only, and never written to the console.
struct CloudSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch, on this device's clock
    CloudUser user;

    // From the service's token answer; nothing when a token or the user is missing.
    static std::optional<CloudSession> fromAnswer(const QJsonObject& answer);
};

// The session file: one JSON object, mode 0600, written atomically, tied to the
// project address it was issued by (a session is never offered to another server).
class SessionFile {
public:
    explicit SessionFile(QString path);

    // The file next to the preferences.
    static QString standardPath();

    // The stored session for `project`; nothing when there is none, it belongs to
    // another address, or the file cannot be read (it is then removed).
    std::optional<CloudSession> load(const QString& project) const;
    bool save(const CloudSession& session, const QString& project) const;
    void remove() const;
    const QString& path() const { return path_; }

private:
    QString path_;
};
