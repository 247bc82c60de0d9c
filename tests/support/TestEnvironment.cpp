#include "support/TestEnvironment.h"

#include "core/Clock.h"
#include "core/Ids.h"
#include "core/Random.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/TrashSync.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/settings/ReminderStatus.h"
#include "logic/settings/SoundCues.h"
#include "logic/settings/UpdateSettings.h"
#include "logic/video/VideoLinks.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"

namespace {

// No case reaches the public video service: a page that shows a service link asks
// for its thumbnail, and on a machine without a name server the lookup alone leaves
// the resolver's state behind in a thread the process does not own. A loopback
// address is never looked up and is refused at once, which is the "no thumbnail" path.
void useLoopbackVideoHosts()
{
    VideoServiceHosts hosts;
    hosts.thumbnail = QStringLiteral("127.0.0.1");
    VideoServiceHosts::setCurrent(hosts);
}

} // namespace

void VkTest::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    AppPaths::setDataDirOverride(dataDir());
    AppPaths::setConfigDirOverride(configDir());
    auto clock = std::make_unique<ManualClock>(kTestNowMicros);
    clock_ = clock.get();
    Clock::setSource(std::move(clock));
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    prefs_ = prefs.get();
    Preferences::setStore(std::move(prefs));
    Random::setSource(std::make_unique<SeededRandomSource>(42));
    Ids::resetSequences();
    AppLocale::reset();
    // No case reaches the product site: the update check asks for nothing unless a
    // case points it at its own loopback server.
    UpdateSettings::setCurrent(UpdateSettings());
    useLoopbackVideoHosts();
}

void VkTest::TearDown()
{
    VkTestState::restoreProcessDefaults();
    clock_ = nullptr;
    prefs_ = nullptr;
    dir_.reset();
}

void VkTestState::restoreProcessDefaults()
{
    // A case that opened (or tried to open) the match file leaves no handle behind.
    DatabaseManager::close();
    // Nothing armed or pending may fire into the next case.
    NotificationService::resetForTests();
    // No cloud client, device session or presence throttle outlives its case.
    SessionService::resetForTests();
    TrashKeptHere::resetForTests();
    BackendClient::install(nullptr);
    Preferences::setStore(nullptr);
    Clock::setSource(nullptr);
    Random::setSource(nullptr);
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
    AppLocale::reset();
    ReminderStatus::clear();
    SoundCues::reset();
    UpdateSettings::setCurrent(UpdateSettings());
    useLoopbackVideoHosts();
}
