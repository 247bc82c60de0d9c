#pragma once

#include "logic/cloud/ServiceResult.h"
#include "platform/cloud/CloudError.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

// Why a profile operation failed, as a text in the current language that screens
// show unchanged. `cloudError` keeps the client's error when the way to the server
// failed (time-out, lost connection) rather than the server refusing.
struct ProfileException {
    QString message;
    std::optional<CloudError> cloudError;
};

template <typename T>
using ProfileResult = ServiceResult<T, ProfileException>;
using ProfileStatus = ProfileResult<CloudDone>;

// The signed-in account's row of `profiles` as the application sees it.
struct Profile {
    QString id;
    std::optional<QString> role; // "coach", "athlete", "admin" or "guest"
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QDate> birthDate;
    std::optional<QString> phone;
    std::optional<QString> teamName;
    std::optional<int> jerseyNumber;
    std::optional<QString> courtRole;
    // Only a link into the project's own avatar storage is kept.
    std::optional<QString> avatarUrl;
    std::optional<int> heightCm;
    std::optional<QString> city;
    bool publicExtraInfo = false;
    std::optional<QString> staffRole;
    std::optional<QString> club;
    std::optional<QString> dominantHand;
    std::optional<QString> previousTeams;
    std::optional<QString> guestRelation;
    std::optional<QString> guestTeam;

    static Profile fromMap(const QJsonObject& row);

    QString displayName() const;
    // The role's name in the current language ("Guest" for none or an unknown role).
    QString roleLabel() const;
    bool hasRole() const { return role && !role->isEmpty(); }
    bool canChat() const { return isCoach() || isAthlete(); }
    bool isCoach() const { return role == QStringLiteral("coach"); }
    bool isAthlete() const { return role == QStringLiteral("athlete"); }
};

// Reads and writes the signed-in user's profile row, keeps the avatar picture in the
// project's storage and answers whether the user is an administrator. Static
// operations over the backend client; every answer arrives later, on the
// user-interface thread.
class ProfileService {
public:
    static constexpr const char* kAvatarBucket = "avatars";
    static constexpr int kAvatarCacheSeconds = 3600;
    // Avatars are stored shrunk (about 250 kB); anything far larger is not one.
    static constexpr qsizetype kMaxAvatarBytes = 2 * 1024 * 1024;
    static constexpr int kMaxAvatarSide = 4096;

    // The user's row; nothing when there is none or nobody is signed in. A failed read
    // gives nothing, or with `strict` the load-failed error (the profile screen must
    // not overwrite a row it could not read).
    static void getMyProfile(std::function<void(ProfileResult<std::optional<Profile>>)> done, bool strict = false);
    // Merges the given columns (a null value clears one) into the user's row with the
    // time of the change. A role of "admin" is never written from here: administrators
    // are listed by the server alone.
    static void saveMyProfile(const QJsonObject& fields, std::function<void(ProfileStatus)> done);
    // True only when the server says so; every failure is false.
    static void isAdmin(std::function<void(bool)> done);
    // Stores the JPEG bytes as the user's avatar and answers its new link.
    static void uploadAvatar(const QByteArray& jpeg, std::function<void(ProfileResult<QString>)> done);
    static void removeAvatar(std::function<void(ProfileStatus)> done);
    // Removes the picture before the account goes; never fails.
    static void deleteAvatarFile(std::function<void()> done);

    // The one administrator rule: the boolean true, or a text that spells true.
    static bool isAdminReply(const QJsonValue& reply);
    // Whether a link points into the project's own avatar storage (same scheme, host
    // and port as the project, below the public avatars path, no way out of it).
    // Other people's links are loaded only when this holds.
    static bool isProjectAvatarUrl(const QString& url);
    // The picture behind an avatar link, read from the project's storage: nothing for a
    // link outside it, a failed or oversized download, or bytes that do not decode as
    // a picture of sensible size.
    static void fetchAvatar(const QString& url, std::function<void(std::optional<QImage>)> done);
    // The storage object a project avatar link names ("<user id>/avatar.jpg").
    static std::optional<QString> avatarObjectOf(const QString& url);
    // Decodes stored avatar bytes within the size limits.
    static std::optional<QImage> decodeAvatar(const QByteArray& bytes);
    // The object path of the user's avatar.
    static QString avatarPath(const QString& userId) { return userId + QStringLiteral("/avatar.jpg"); }
};
