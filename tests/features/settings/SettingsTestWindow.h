#pragma once

#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OnboardingService.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <memory>

// The application window with its real screens and services, the settings area
// opened from the archive as the drawer opens it.
class SettingsTestWindow : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        (void)OnboardingService::markTourSeen();
    }

    void TearDown() override
    {
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        VkTest::TearDown();
    }

    void buildApp(const std::optional<QString>& language, QSize size = QSize(1024, 700))
    {
        if (language)
            (void)AppLocale::select(*language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
    }

    // Opens an area of the drawer through the main flow; the page on top afterwards.
    QWidget* openArea(const QString& area)
    {
        if (!app_->flow()->openArea(area, {}))
            return nullptr;
        uitest::processEvents();
        return app_->navigator()->top();
    }

    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        const FeedbackCard* card = host && host->current() ? host->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    std::unique_ptr<VolleyKelmApp> app_;
};
