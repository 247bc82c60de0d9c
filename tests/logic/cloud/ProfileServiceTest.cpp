// The profile service against the real local cloud: the row, the avatar in storage,
// the administrator answer; a server that fails, for the strict load; the link rule
// for other people's pictures.
#include "logic/cloud/ProfileService.h"

#include "CloudPeople.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

using namespace cloudtest;

namespace {

// Runs the callback call to its end so that the cases can read the result on the next line. An
// answer that does not come in time turns into a failed result with the text "no answer", so the
// cases need no separate check for it. A good result around an empty optional is something else:
// the load worked and there is no profile.
ProfileResult<std::optional<Profile>> load(bool strict)
{
    Answer<ProfileResult<std::optional<Profile>>> a;
    ProfileService::getMyProfile(a.callback(), strict);
    if (!a.wait())
        return ProfileException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

ProfileStatus save(const QJsonObject& fields)
{
    Answer<ProfileStatus> a;
    ProfileService::saveMyProfile(fields, a.callback());
    if (!a.wait())
        return ProfileException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

ProfileResult<QString> upload(const QByteArray& bytes)
{
    Answer<ProfileResult<QString>> a;
    ProfileService::uploadAvatar(bytes, a.callback());
    if (!a.wait())
        return ProfileException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

ProfileStatus removeAvatar()
{
    Answer<ProfileStatus> a;
    ProfileService::removeAvatar(a.callback());
    if (!a.wait())
        return ProfileException{QStringLiteral("no answer"), std::nullopt};
    return *a;
}

// The answer is a plain bool with no place for an error, so a request that failed and a plain "no"
// look the same to the caller. The failing-server case below relies on that.
bool isAdmin()
{
    Answer<bool> a;
    ProfileService::isAdmin(a.callback());
    EXPECT_TRUE(a.wait());
    return *a;
}

// A success gets a text of its own, so a case that expects an error fails with a readable
// difference and error() is not asked of a result that has none.
QString message(const ProfileStatus& r)
{
    return r.ok() ? QStringLiteral("(it worked)") : r.error().message;
}

// Reads the object through the client and not through the profile service, so the cases check what
// storage holds and not what the service says about it. A download that fails for whatever reason
// gives nullopt, a missing object included.
std::optional<QByteArray> stored(const QString& path)
{
    Answer<CloudResult<QByteArray>> a;
    BackendClient::current().download(QStringLiteral("avatars"), path, a.callback());
    EXPECT_TRUE(a.wait());
    if (!a->ok())
        return std::nullopt;
    return a->value();
}

// The side tells pictures apart after decoding: JPEG loses detail, so pixel values are a poor
// thing to compare, while the size comes back exactly.
QByteArray jpegOf(Qt::GlobalColor color, int side = 16)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file extension to take it from.
    image.save(&buffer, "JPEG");
    return bytes;
}

// There are two levels here: the wait must end with an answer, and that answer may still be empty,
// which means that no picture is shown for the link.
std::optional<QImage> fetched(const QString& link)
{
    Answer<std::optional<QImage>> a;
    ProfileService::fetchAvatar(link, a.callback());
    EXPECT_TRUE(a.wait());
    return *a;
}

// Text that does not parse gives an empty object and so a bare profile, not a failure. A typing
// mistake in a case shows up only in the values it checks.
Profile profileOf(const char* json)
{
    return Profile::fromMap(QJsonDocument::fromJson(json).object());
}

class ProfileServiceTest : public PeopleSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // Several cases compare role labels and messages with literal English texts, so the
        // language is fixed here.
        AppLocale::adopt(QStringLiteral("en"));
    }
    void TearDown() override
    {
        people_.reset();
        transports_.clear();
        BackendClient::install(nullptr);
        VkTest::TearDown();
    }
    // The process's client for a project at `url` with a stored session that needs no refresh.
    void installSignedInClient(const QUrl& url)
    {
        CloudSettings settings;
        settings.url = url;
        settings.key = QStringLiteral("key");
        const QString file = QDir(configDir()).filePath(QStringLiteral("stored-session.json"));
        CloudSession session;
        session.accessToken = QStringLiteral("access");
        session.refreshToken = QStringLiteral("refresh");
        // The time is in whole seconds: microseconds divided by 1000000, plus 365 * 86400 =
        // 31536000, one year ahead of the test clock.
        session.expiresAt = Clock::nowMicros() / 1000000 + 365LL * 86400;
        session.user.id = QStringLiteral("00000000-0000-0000-0000-000000000007");
        // The file must be written before the client below is started on it.
        ASSERT_TRUE(SessionFile(file).save(session, settings.base()));
        // The client gets only a bare pointer to its transport, so the fixture keeps the
        // transport. Holding it by unique_ptr keeps its address the same when the vector grows.
        transports_.push_back(std::make_unique<TimeoutHttpClient>());
        auto client = std::make_unique<BackendClient>(settings, transports_.back().get(), file);
        ASSERT_EQ(client->initialize(), std::nullopt);
        // Reached only when both assertions above held. A failed ASSERT leaves this helper and not
        // the calling case, and the client installed before then stays in place.
        BackendClient::install(std::move(client));
    }

    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper and the case would run on.
#define NEED_CLOUD()                                                                                                   \
    if (!cloud_)                                                                                                       \
    GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString()

TEST_F(ProfileServiceTest, RowIsReadAndMergedWithTheTimeOfTheChangeButNeverMadeAdmin)
{
    NEED_CLOUD();
    const Person me = people().signUp(QStringLiteral("Paola"), QStringLiteral("Rossi"), QStringLiteral("athlete"));
    people().actAs(me);
    const auto first = load(true);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.value());
    EXPECT_EQ(first.value()->id, me.id);
    EXPECT_EQ(first.value()->displayName(), QStringLiteral("Paola Rossi"));
    EXPECT_EQ(first.value()->roleLabel(), QStringLiteral("Athlete"));
    EXPECT_TRUE(first.value()->canChat());

    // The time is set back to 2000 so that the check after the save proves something: a row that
    // kept its old time would answer "f" to "later than 2020".
    cloud_->sql("update public.profiles set updated_at = '2000-01-01T00:00:00Z' where id = $1::uuid", {me.id.toUtf8()});
    // The role "admin" travels with ordinary fields. The save as a whole must succeed and the
    // other fields must arrive, while the role stays "athlete".
    const auto saved = save(QJsonObject{{QStringLiteral("role"), QStringLiteral("admin")},
                                        {QStringLiteral("jersey_number"), 7},
                                        {QStringLiteral("birth_date"), QStringLiteral("2001-05-03")},
                                        {QStringLiteral("phone"), QJsonValue::Null},
                                        {QStringLiteral("public_extra_info"), true}});
    ASSERT_TRUE(saved.ok()) << message(saved).toStdString();
    const auto after = load(true);
    ASSERT_TRUE(after.ok() && after.value());
    EXPECT_EQ(after.value()->role, QStringLiteral("athlete"));
    EXPECT_EQ(after.value()->jerseyNumber, 7);
    EXPECT_EQ(after.value()->birthDate, QDate(2001, 5, 3));
    EXPECT_EQ(after.value()->firstName, QStringLiteral("Paola")); // merged, not replaced
    EXPECT_TRUE(after.value()->publicExtraInfo);
    EXPECT_EQ(cloud_->sql("select updated_at > '2020-01-01' from public.profiles where id = $1::uuid", {me.id.toUtf8()}), "t");

    // Switching to coach is the user's to make; the server still decides who is an administrator.
    ASSERT_TRUE(save(QJsonObject{{QStringLiteral("role"), QStringLiteral("coach")}}).ok());
    EXPECT_EQ(load(false).value()->role, QStringLiteral("coach"));
    EXPECT_FALSE(isAdmin());
    people().makeAdmin(me);
    EXPECT_TRUE(isAdmin());

    // A signed-in user without a row has no profile, even when strict.
    cloud_->sql("delete from public.profiles where id = $1::uuid", {me.id.toUtf8()});
    const auto none = load(true);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());
}

TEST_F(ProfileServiceTest, AvatarIsStoredLinkedWithItsTimeAndRemoved)
{
    NEED_CLOUD();
    const Person me = people().signUp(QStringLiteral("Marta"));
    people().actAs(me);
    // Removing when nothing was ever uploaded still clears the link.
    ASSERT_TRUE(save(QJsonObject{{QStringLiteral("avatar_url"), QStringLiteral("https://elsewhere.example/x.jpg")}}).ok());
    ASSERT_TRUE(removeAvatar().ok());
    // coalesce turns a null column into "none", so a link that was merely set to an empty text
    // would not pass.
    EXPECT_EQ(cloud_->sql("select coalesce(avatar_url, 'none') from public.profiles where id = $1::uuid", {me.id.toUtf8()}), "none");

    const QByteArray jpeg = jpegOf(Qt::red);
    const auto link = upload(jpeg);
    ASSERT_TRUE(link.ok()) << link.error().message.toStdString();
    // The path depends on the user's id alone, so a later upload replaces the object and no old
    // pictures pile up.
    const QString object = me.id + QStringLiteral("/avatar.jpg");
    // The time is read after the upload has ended, so the equality holds only because the test
    // clock does not move on its own in between.
    const QString expected = BackendClient::current().publicUrl(QStringLiteral("avatars"), object) + QStringLiteral("?t=")
        + QString::number(Clock::nowMillis());
    EXPECT_EQ(link.value(), expected);
    EXPECT_TRUE(ProfileService::isProjectAvatarUrl(link.value()));
    EXPECT_EQ(stored(object), jpeg);
    EXPECT_EQ(load(true).value()->avatarUrl, link.value());

    // The link carries milliseconds, so 1000 microseconds is the smallest step that changes it.
    // Without the step both uploads would give the same link.
    clock().advanceMicros(1000);
    // A side of 24 instead of 16 lets the fetch below prove that it got the second picture.
    const QByteArray second = jpegOf(Qt::blue, 24);
    const auto again = upload(second);
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.value(), link.value());
    EXPECT_EQ(stored(object), second);
    // What other people's screens show: the picture behind a project link, nothing elsewhere.
    const auto shown = fetched(again.value());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), QSize(24, 24));
    EXPECT_FALSE(fetched(QStringLiteral("https://elsewhere.example/storage/v1/object/public/avatars/") + object));
    // The cloud takes only what starts as a JPEG does, and the profile says so in the user's words;
    // what starts so but is no picture is stored, and shown as nothing.
    const auto refused = upload("not a picture");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, AppLocale::texts().acctProfilePhotoRefused());
    EXPECT_EQ(stored(object), second);
    ASSERT_TRUE(upload(QByteArray("\xff\xd8\xff\xe0") + " not a picture").ok());
    // The earlier link still serves for this check: the object's path is the same for each upload,
    // so it leads to the bytes stored just now.
    EXPECT_FALSE(fetched(again.value()));

    ASSERT_TRUE(removeAvatar().ok());
    EXPECT_FALSE(load(true).value()->avatarUrl);
    EXPECT_FALSE(stored(object));

    // The account's deletion removes the file and never fails.
    ASSERT_TRUE(upload(jpeg).ok());
    // The callback carries no result, only the end of the work, so whether the file is gone has to
    // be asked of storage.
    bool gone = false;
    ProfileService::deleteAvatarFile([&gone] { gone = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return gone; }));
    EXPECT_FALSE(stored(object));
}

TEST_F(ProfileServiceTest, SignedOutOrFailingServerGetsTheScreensTexts)
{
    NEED_CLOUD();
    people().actAsNobody();
    EXPECT_EQ(message(save({})), QStringLiteral("You need to sign in to edit your profile."));
    const auto photo = upload("x");
    EXPECT_EQ(photo.ok() ? QString() : photo.error().message, QStringLiteral("You need to sign in to change your photo."));
    EXPECT_EQ(message(removeAvatar()), QStringLiteral("You need to sign in to remove your photo."));
    // Being signed out is no failure even for the strict load: it answers well, with no profile.
    EXPECT_FALSE(load(true).value());
    EXPECT_FALSE(isAdmin());

    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    installSignedInClient(server.url({}));
    // This answer stays in force for the calls that follow, until the next one is set, so loads,
    // save, upload and the administrator question all meet the same 500.
    server.answer(500, R"({"message":"database down"})");
    const auto strict = load(true);
    ASSERT_FALSE(strict.ok());
    EXPECT_TRUE(strict.error().message.startsWith(QStringLiteral("I can't load your profile")));
    // The same 500 that the strict load reports becomes a good result without a profile here. A
    // caller of the lenient load cannot tell a failing server from a missing row.
    const auto lenient = load(false);
    ASSERT_TRUE(lenient.ok());
    EXPECT_FALSE(lenient.value());
    // The part after the colon is the "message" field of the server's reply.
    EXPECT_EQ(message(save({{QStringLiteral("city"), QStringLiteral("Roma")}})), QStringLiteral("Couldn't save: database down"));
    const auto failedUpload = upload("x");
    EXPECT_TRUE(!failedUpload.ok() && failedUpload.error().message.startsWith(QStringLiteral("Couldn't upload the photo: ")));
    EXPECT_FALSE(isAdmin());

    // The one administrator rule, whatever the reply's form.
    server.answer(200, "\"TRUE\"");
    EXPECT_TRUE(isAdmin());
    struct Reply {
        QJsonValue value;
        bool admin;
    };
    // A yes is the boolean true, or the text "true" in whatever case and with spaces around it: "
    // True " counts. The number 1, "yes" and null do not, so an unexpected form of reply gives no
    // rights.
    for (const Reply& r : {Reply{true, true}, Reply{QStringLiteral("true"), true}, Reply{QStringLiteral(" True "), true},
                           Reply{false, false}, Reply{1, false}, Reply{QStringLiteral("yes"), false}, Reply{QJsonValue::Null, false}})
        EXPECT_EQ(ProfileService::isAdminReply(r.value), r.admin) << QJsonDocument(QJsonArray{r.value}).toJson().toStdString();
}

TEST_F(ProfileServiceTest, RowsAreReadLenientlyAndOnlyTheProjectsAvatarLinksAreKept)
{
    // The link rule compares with the address of the installed client's project, so a client is
    // needed, but not the local cloud.
    installSignedInClient(QUrl(QStringLiteral("https://proj.example.co")));
    const QString base = QStringLiteral("https://proj.example.co/storage/v1/object/public/avatars/");
    struct LinkCase {
        QString url;
        bool kept;
    };
    // Scheme and host may differ in letter case; a different scheme, port or host, a user name or
    // a fragment rules the link out. The host "proj.example.co.evil.example" begins like the
    // project's, so comparing beginnings would not do. "u/..%2F..%2Fsecret" decodes to
    // "u/../../secret", which climbs out of the avatars folder just as the plain dots do.
    const LinkCase links[] = {
        {base + QStringLiteral("0b1c-22/avatar.jpg?t=1763152265123"), true},
        {QStringLiteral("HTTPS://PROJ.example.co/storage/v1/object/public/avatars/u/avatar.jpg"), true},
        {QStringLiteral("http://proj.example.co/storage/v1/object/public/avatars/u/avatar.jpg"), false},
        {QStringLiteral("https://proj.example.co:8443/storage/v1/object/public/avatars/u/avatar.jpg"), false},
        {QStringLiteral("https://evil.example/storage/v1/object/public/avatars/u/avatar.jpg"), false},
        {QStringLiteral("https://proj.example.co.evil.example/storage/v1/object/public/avatars/u/avatar.jpg"), false},
        {QStringLiteral("https://user:pw@proj.example.co/storage/v1/object/public/avatars/u/avatar.jpg"), false},
        {base + QStringLiteral("../../private/x"), false},
        {base + QStringLiteral("u/..%2F..%2Fsecret"), false},
        {base + QStringLiteral("u/avatar.jpg#frag"), false},
        {QStringLiteral("https://proj.example.co/storage/v1/object/public/other/u/avatar.jpg"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("not a link"), false},
    };
    for (const auto& c : links) {
        EXPECT_EQ(ProfileService::isProjectAvatarUrl(c.url), c.kept) << c.url.toStdString();
        const QJsonObject row{{QStringLiteral("avatar_url"), c.url}};
        // The same rule applies when a row is read: a link that fails it is dropped, and the
        // profile simply has no avatar.
        EXPECT_EQ(Profile::fromMap(row).avatarUrl.has_value(), c.kept) << c.url.toStdString();
    }

    // Stored pictures are decoded only within the limits.
    QImage wide(5000, 1, QImage::Format_RGB32);
    // 5000 pixels wide but one high makes a small file, so the limit on bytes is not what turns it
    // down.
    wide.fill(Qt::white);
    QByteArray wideBytes;
    QBuffer wideBuffer(&wideBytes);
    wideBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&wideBuffer, "PNG"));
    EXPECT_FALSE(ProfileService::decodeAvatar(wideBytes));
    EXPECT_TRUE(ProfileService::decodeAvatar(jpegOf(Qt::green)));
    // The picture at the front is the kind accepted just above; the padding alone takes the whole
    // past the limit on bytes.
    EXPECT_FALSE(ProfileService::decodeAvatar(jpegOf(Qt::green) + QByteArray(ProfileService::kMaxAvatarBytes, 'x')));
    EXPECT_FALSE(ProfileService::decodeAvatar("GIF89a broken"));

    // A value that cannot be read leaves its field empty and does not spoil the rest of the row.
    const Profile bare = profileOf(R"({"id":"u","birth_date":"yesterday","height_cm":"x"})");
    EXPECT_FALSE(bare.publicExtraInfo);
    EXPECT_FALSE(bare.birthDate);
    EXPECT_FALSE(bare.heightCm);
    EXPECT_FALSE(bare.hasRole());
    EXPECT_FALSE(bare.canChat());
    EXPECT_EQ(bare.roleLabel(), QStringLiteral("Guest"));
    EXPECT_EQ(bare.displayName(), QString());
    // With the role spelled out hasRole() is true, yet label and chat are as for the row without
    // one, so the label cannot tell the two apart. The blank first name leaves no space before
    // "Neri", and the birth date drops its time part.
    const Profile guest = profileOf(R"({"role":"guest","first_name":"  ","last_name":"Neri","birth_date":"1999-12-31T00:00:00"})");
    EXPECT_TRUE(guest.hasRole());
    EXPECT_FALSE(guest.canChat());
    EXPECT_EQ(guest.roleLabel(), QStringLiteral("Guest"));
    EXPECT_EQ(guest.displayName(), QStringLiteral("Neri"));
    EXPECT_EQ(guest.birthDate, QDate(1999, 12, 31));
    EXPECT_EQ(profileOf(R"({"role":"coach"})").roleLabel(), QStringLiteral("Coach"));
    EXPECT_EQ(profileOf(R"({"role":"admin"})").roleLabel(), QStringLiteral("Admin"));
}

} // namespace
