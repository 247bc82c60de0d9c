/*
 * Reads and writes the signed-in user's profile row and avatar picture, answering through
 * callbacks. Each request first needs a reachable client and a session user; without them the
 * callback runs at once, before the method returns. An avatar change takes two steps, the stored
 * file first and then the row's link, which goes through saveMyProfile. Links read back are
 * accepted only when avatarObjectOf finds them below this project's avatar bucket, a check shared
 * by profile parsing and picture download.
 */
#include "logic/cloud/ProfileService.h"

#include "core/Clock.h"
#include "core/DateTime.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/CloudRow.h"
#include "logic/cloud/QuotaRefusal.h"
#include "platform/cloud/BackendClient.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

namespace {

const AppLocalizations& texts()
{
    return AppLocale::texts();
}

BackendClient* reachableClient()
{
    return cloudaccess::client();
}

std::optional<QString> sessionUserId()
{
    return cloudaccess::userId();
}

ProfileException failure(const QString& message, const CloudError& cause)
{
    return ProfileException{message, cause};
}

// Blank parts are dropped before joining, so " Anna " with an empty last name gives "Anna" without
// a trailing space; with neither part the result is empty.
QString joinedName(const std::optional<QString>& first, const std::optional<QString>& last)
{
    QStringList parts;
    for (const auto& part : {first, last}) {
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    }
    return parts.join(u' ').trimmed();
}

} // namespace

Profile Profile::fromMap(const QJsonObject& row)
{
    using namespace cloudrow;
    Profile p;
    p.id = textOrEmpty(row, QStringLiteral("id"));
    p.role = text(row, QStringLiteral("role"));
    p.firstName = text(row, QStringLiteral("first_name"));
    p.lastName = text(row, QStringLiteral("last_name"));
    p.birthDate = date(row, QStringLiteral("birth_date"));
    p.phone = text(row, QStringLiteral("phone"));
    p.teamName = text(row, QStringLiteral("team_name"));
    p.jerseyNumber = integer(row, QStringLiteral("jersey_number"));
    p.courtRole = text(row, QStringLiteral("court_role"));
    p.avatarUrl = text(row, QStringLiteral("avatar_url"));
    // The row's text is not taken on trust: a link outside the project's avatar bucket is dropped,
    // and the profile then looks like one without a picture. The check reads the client's current
    // settings, so an unconfigured client drops every link.
    if (p.avatarUrl && !ProfileService::isProjectAvatarUrl(*p.avatarUrl))
        p.avatarUrl.reset();
    p.heightCm = integer(row, QStringLiteral("height_cm"));
    p.city = text(row, QStringLiteral("city"));
    p.publicExtraInfo = flag(row, QStringLiteral("public_extra_info"));
    p.staffRole = text(row, QStringLiteral("staff_role"));
    p.club = text(row, QStringLiteral("club"));
    p.dominantHand = text(row, QStringLiteral("dominant_hand"));
    p.previousTeams = text(row, QStringLiteral("previous_teams"));
    p.guestRelation = text(row, QStringLiteral("guest_relation"));
    p.guestTeam = text(row, QStringLiteral("guest_team"));
    return p;
}

QString Profile::displayName() const
{
    return joinedName(firstName, lastName);
}

QString Profile::roleLabel() const
{
    if (role == QStringLiteral("coach"))
        return texts().acctRoleCoach();
    if (role == QStringLiteral("athlete"))
        return texts().acctRoleAthlete();
    if (role == QStringLiteral("admin"))
        return texts().acctRoleAdmin();
    // An absent role and an unknown one both end here, since an empty optional equals none of the
    // texts above.
    return texts().acctRoleGuest();
}

// An empty profile as a successful answer can mean no session, no row or, when not strict, a
// failed read. With `strict` the failed read becomes an error, so a caller that must not mistake a
// failure for a missing profile has to set it. A missing session is not an error in either mode.
void ProfileService::getMyProfile(std::function<void(ProfileResult<std::optional<Profile>>)> done, bool strict)
{
    BackendClient* client = reachableClient();
    const auto user = sessionUserId();
    if (!client || !user) {
        done(std::optional<Profile>());
        return;
    }
    client->from(QStringLiteral("profiles")).select(QStringLiteral("*")).eq(QStringLiteral("id"), *user).fetchFirst(
        [done, strict](CloudResult<std::optional<QJsonObject>> r) {
            if (!r.ok()) {
                if (strict)
                    done(failure(texts().acctProfileLoadFailed(), r.error()));
                else
                    done(std::optional<Profile>());
                return;
            }
            if (!r.value())
                done(std::optional<Profile>());
            else
                done(std::optional<Profile>(Profile::fromMap(*r.value())));
        });
}

void ProfileService::saveMyProfile(const QJsonObject& fields, std::function<void(ProfileStatus)> done)
{
    BackendClient* client = reachableClient();
    const auto user = sessionUserId();
    if (!client || !user) {
        // No cause is attached, because the backend was never asked.
        done(ProfileException{texts().acctProfileLoginToEdit(), std::nullopt});
        return;
    }
    // The id comes from the session and the loop skips any id in the fields, so a caller cannot
    // direct the save at another user's row.
    QJsonObject row{{QStringLiteral("id"), *user}};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == QStringLiteral("id") || it.key() == QStringLiteral("updated_at"))
            continue;
        // An administrator's form still shows "admin"; the server keeps that role by itself.
        if (it.key() == QStringLiteral("role") && it.value().toString() == QStringLiteral("admin"))
            continue;
        row.insert(it.key(), it.value());
    }
    row.insert(QStringLiteral("updated_at"), Clock::nowUtc().toIso());
    // The conflict column is the id, so the same call creates the row on the first save and
    // updates it later.
    client->from(QStringLiteral("profiles")).upsert({row}, QStringLiteral("id"), [done](CloudResult<QJsonArray> r) {
        if (!r.ok())
            done(failure(texts().acctProfileSaveFailed(r.error().message), r.error()));
        else
            done(CloudDone{});
    });
}

// Accepts a JSON true or the text "true" in any case and with spaces around it, such as " TRUE ".
// Everything else, including the number 1 and null, counts as not an administrator.
bool ProfileService::isAdminReply(const QJsonValue& reply)
{
    if (reply.isBool())
        return reply.toBool();
    if (reply.isString())
        return reply.toString().trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return false;
}

void ProfileService::isAdmin(std::function<void(bool)> done)
{
    BackendClient* client = reachableClient();
    if (!client || !sessionUserId()) {
        done(false);
        return;
    }
    client->rpc(QStringLiteral("is_admin"), {}, [done](CloudResult<QJsonValue> r) {
        // A failed call answers false, and the reply is read only when the call succeeded.
        done(r.ok() && isAdminReply(r.value()));
    });
}

void ProfileService::uploadAvatar(const QByteArray& jpeg, std::function<void(ProfileResult<QString>)> done)
{
    BackendClient* client = reachableClient();
    const auto user = sessionUserId();
    if (!client || !user) {
        done(ProfileException{texts().acctProfileLoginToChangePhoto(), std::nullopt});
        return;
    }
    const QString bucket = QString::fromLatin1(kAvatarBucket);
    const QString path = avatarPath(*user);
    client->upload(bucket, path, jpeg, QStringLiteral("image/jpeg"), true, kAvatarCacheSeconds,
                   [done, bucket, path](CloudResult<CloudDone> r) {
                       if (!r.ok()) {
                           // The server's size, type and quota refusals say what to change, not to try again.
                           const CloudError& e = r.error();
                           const bool refused = e.status == 413 || e.status == 415 || isQuotaRefusal(e);
                           done(failure(refused ? texts().acctProfilePhotoRefused() : texts().acctProfilePhotoUploadFailed(e.message), e));
                           return;
                       }
                       // The time makes every upload a new link, so no cache shows the old picture.
                       const QString link = BackendClient::current().publicUrl(bucket, path) + QStringLiteral("?t=")
                           + QString::number(Clock::nowMillis());
                       // The caller gets the link only once the row holds it; if this save fails,
                       // the save's error is the answer even though the file is already uploaded.
                       saveMyProfile(QJsonObject{{QStringLiteral("avatar_url"), link}}, [done, link](ProfileStatus saved) {
                           if (!saved.ok())
                               done(saved.error());
                           else
                               done(link);
                       });
                   });
}

void ProfileService::removeAvatar(std::function<void(ProfileStatus)> done)
{
    BackendClient* client = reachableClient();
    const auto user = sessionUserId();
    if (!client || !user) {
        done(ProfileException{texts().acctProfileLoginToRemovePhoto(), std::nullopt});
        return;
    }
    // The result of the file removal is ignored, so a file that is already gone does not keep the
    // link from being cleared. What `done` learns is how the row's save went.
    client->removeObjects(QString::fromLatin1(kAvatarBucket), {avatarPath(*user)}, [done](CloudResult<CloudDone>) {
        saveMyProfile(QJsonObject{{QStringLiteral("avatar_url"), QJsonValue::Null}}, done);
    });
}

// Removes only the stored file and leaves the row's link alone, unlike removeAvatar. `done` may be
// empty, and it is told nothing about success, so it marks only the end of the attempt.
void ProfileService::deleteAvatarFile(std::function<void()> done)
{
    BackendClient* client = reachableClient();
    const auto user = sessionUserId();
    if (!client || !user) {
        if (done)
            done();
        return;
    }
    client->removeObjects(QString::fromLatin1(kAvatarBucket), {avatarPath(*user)}, [done](CloudResult<CloudDone>) {
        if (done)
            done();
    });
}

namespace {

// The public path of the avatars below the project's address.
QString avatarPrefix(const QUrl& project)
{
    // A path in the project's own address stays in front. The closing slash matters: without it a
    // bucket whose name merely begins with this one would match too.
    return project.path(QUrl::FullyEncoded) + QStringLiteral("/storage/v1/object/public/")
        + QString::fromLatin1(ProfileService::kAvatarBucket) + u'/';
}

} // namespace

std::optional<QString> ProfileService::avatarObjectOf(const QString& url)
{
    const CloudSettings& settings = BackendClient::current().settings();
    if (!settings.configured() || settings.problem())
        return std::nullopt;
    const QUrl project(settings.base());
    const QUrl link(url, QUrl::StrictMode);
    // A relative link names no host to compare. User info and fragments are refused as well, as no
    // link built by uploadAvatar needs them.
    if (!link.isValid() || link.isRelative() || !link.userInfo().isEmpty() || link.hasFragment())
        return std::nullopt;
    // Fills in the port a link leaves out, so an https link with an explicit 443 equals one
    // without a port.
    const auto defaultPort = [](const QUrl& u) { return u.scheme().toLower() == QStringLiteral("https") ? 443 : 80; };
    if (link.scheme().compare(project.scheme(), Qt::CaseInsensitive) != 0
        || link.host().compare(project.host(), Qt::CaseInsensitive) != 0
        || link.port(defaultPort(link)) != project.port(defaultPort(project)))
        return std::nullopt;
    const QString prefix = avatarPrefix(project);
    // The path excludes the query, so the "?t=" part added by uploadAvatar does no harm here.
    // Keeping it fully encoded leaves an escaped slash visible as "%2F", which the pattern below
    // then refuses.
    const QString path = link.path(QUrl::FullyEncoded);
    if (!path.startsWith(prefix))
        return std::nullopt;
    // Plain object names only: no encoded characters, no dot segments.
    static const QRegularExpression objectPath(
        QStringLiteral("^[A-Za-z0-9_~-][A-Za-z0-9._~-]*(/[A-Za-z0-9_~-][A-Za-z0-9._~-]*)*$"));
    const QString object = path.mid(prefix.size());
    // No segment may be empty or begin with a dot: "u1/photo.jpg" passes, while "../x", "a//b",
    // "a%2Fb" and an empty name do not.
    if (!objectPath.match(object).hasMatch())
        return std::nullopt;
    return object;
}

bool ProfileService::isProjectAvatarUrl(const QString& url)
{
    return avatarObjectOf(url).has_value();
}

std::optional<QImage> ProfileService::decodeAvatar(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxAvatarBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Asks for the dimensions before decoding the pixels, so a small file that declares a huge
    // picture is refused without allocating it. A format that cannot tell its size this way is
    // refused too. A side of exactly kMaxAvatarSide is still accepted.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxAvatarSide || size.height() > kMaxAvatarSide)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

void ProfileService::fetchAvatar(const QString& url, std::function<void(std::optional<QImage>)> done)
{
    BackendClient* client = reachableClient();
    const auto object = avatarObjectOf(url);
    if (!client || !object) {
        done(std::nullopt);
        return;
    }
    // Only the object name taken from the link is used: the client asks its own bucket for it, and
    // the link itself is never opened. A refused link, a failed download and an unreadable picture
    // all answer nothing.
    client->download(QString::fromLatin1(kAvatarBucket), *object, [done](CloudResult<QByteArray> r) {
        done(r.ok() ? decodeAvatar(r.value()) : std::nullopt);
    });
}
