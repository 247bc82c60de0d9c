#pragma once

// Closing the application's window in a test that runs it against the cloud.

#include "app/VolleyKelmApp.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/TrashSync.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/PageNavigator.h"

#include <gtest/gtest.h>
#include <memory>

namespace apptest {

inline bool syncIdle()
{
    return !CloudSyncService::running() && !TrashSyncService::running();
}

// Closes the window once no sync pass or trash run is going on (one left running would
// answer into the next case), and stops listening for the account, as quitting does: the
// next start joins its own channel, and a claim of the other device made before that join
// could otherwise be heard by the old channel, or by neither. Safe without a window, so a
// case's tear-down can call it after a failed assertion.
inline void closeWhenIdle(std::unique_ptr<VolleyKelmApp>& app)
{
    using namespace std::chrono_literals;
    if (app) {
        EXPECT_TRUE(uitest::waitUntil(syncIdle, 20000ms));
        app->navigator()->popToRoot();
        app.reset();
        uitest::processEvents();
        // A claim answered meanwhile may still have started one.
        EXPECT_TRUE(uitest::waitUntil(syncIdle, 20000ms));
    }
    SessionService::stop();
}

} // namespace apptest
