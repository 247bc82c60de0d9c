// Two devices of one account against the local cloud: the application's own wiring
// claims the session after the first frame, shows the banner when the other device
// takes it, and takes it back from the banner.
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/OtherDeviceBanner.h"
#include "app/VolleyKelmApp.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"
#include "support/LocalCloud.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"

#include <QDir>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

class SessionHandOverTest : public VkTest {};

TEST_F(SessionHandOverTest, TheBannerAppearsWhenAnotherDeviceTakesTheAccountAndTakesItBack)
{
    LocalCloud cloud;
    QString error;
    if (!cloud.start(&error))
        GTEST_SKIP() << "the local cloud could not be started: " << error.toStdString();
    ASSERT_EQ(BackendClient::start(cloud.settings(), QDir(configDir()).filePath(QStringLiteral("cloud-session.json"))), std::nullopt);
    BackendClient& here = BackendClient::current();
    bool signedUp = false;
    here.signUp(QStringLiteral("two.devices@example.org"), QStringLiteral("correct horse"), {}, {},
                [&signedUp](CloudResult<CloudUser> r) { signedUp = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return signedUp; }, 20000ms));
    const QString userId = here.sessionUser()->id;

    AppLocale::select(QStringLiteral("de"));
    auto window = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
    VolleyKelmApp& app = *window;
    app.resize(1024, 700);
    app.show();
    MainAppFlow* flow = app.flow();
    ASSERT_TRUE(flow);
    // After the first frame the application claims the account for this device.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return cloud.sql("select device_id from public.active_sessions where user_id = $1::uuid", {userId.toUtf8()})
            == SessionService::deviceId().toUtf8();
    }, 20000ms));
    EXPECT_FALSE(flow->otherDeviceBannerShown());

    // The other device signs in and claims the account.
    TimeoutHttpClient transport;
    BackendClient there(cloud.settings(), &transport, QDir(configDir()).filePath(QStringLiteral("other.json")));
    ASSERT_EQ(there.initialize(), std::nullopt);
    bool in = false;
    there.signIn(QStringLiteral("two.devices@example.org"), QStringLiteral("correct horse"), [&in](CloudResult<CloudUser> r) { in = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return in; }, 20000ms));
    // This device listens once its channel is joined; claiming earlier would go unheard.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return here.realtime().channel(QStringLiteral("active_session_") + userId)->state() == RealtimeChannel::State::joined;
    }, 20000ms));
    bool claimed = false;
    there.from(QStringLiteral("active_sessions"))
        .upsert({QJsonObject{{QStringLiteral("user_id"), userId}, {QStringLiteral("device_id"), QStringLiteral("tablet")},
                             {QStringLiteral("device_label"), QStringLiteral("linux")}}},
                QStringLiteral("user_id"), [&claimed](CloudResult<QJsonArray> r) { claimed = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return claimed; }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([&] { return flow->otherDeviceBannerShown(); }, 20000ms));
    // Every screen turns read-only with the banner: this device changes nothing now.
    EXPECT_TRUE(ReadOnlyMode::active());
    EXPECT_TRUE(uitest::renderToPng(&app, uitest::screenshotDir() + QStringLiteral("/session-banner-de.png")));

    flow->otherDeviceBanner()->takeOverButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !flow->otherDeviceBannerShown(); }, 20000ms));
    EXPECT_FALSE(ReadOnlyMode::active());
    EXPECT_EQ(cloud.sql("select device_id from public.active_sessions where user_id = $1::uuid", {userId.toUtf8()}),
              SessionService::deviceId().toUtf8());

    // The welcome sheet goes with the window and answers "no"; its waiting routine ends
    // from the event loop.
    window.reset();
    uitest::processEvents();
}

} // namespace
