// The window reached with Tab, Enter and Esc alone: Enter presses the focused control
// of a page, and every focused control shows it, on light and dark buttons.
#include "app/VolleyKelmApp.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/onboarding/WelcomeSheet.h"
#include "features/settings/SettingsScreen.h"
#include "features/tutorial/TutorialScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightOverlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Runs the real shell over a real database with one team, driven by key events. The helpers act on
// whatever widget has the focus, so a step works only if the previous one left the focus in the
// right window.
class KeyboardReachTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
    }

    void TearDown() override
    {
        // The shell is destroyed before the database closes, and the process-wide modes are reset
        // after both.
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // The language is chosen before the shell is built, so its texts are made in that language
    // from the start. The window is activated by hand because keyboard focus depends on an active
    // window.
    void buildApp(const QString& language)
    {
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        QApplication::setActiveWindow(app_.get());
        uitest::processEvents();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Tab until the control named `name` has the focus, as a user walks the window.
    static bool tabTo(const QString& name, int most = 120)
    {
        // The focus is checked before each press, so a control that already has it costs no Tab.
        // The limit ends the walk if the name is never reached, and the check after the loop
        // covers the last press.
        for (int press = 0; press < most; ++press) {
            if (focused() && focused()->objectName() == name)
                return true;
            // With nothing focused, the first Tab goes to the active window, which then hands out
            // the focus.
            QWidget* at = focused() ? focused() : QApplication::activeWindow();
            if (!at)
                return false;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return focused() && focused()->objectName() == name;
    }

    // Enter held down: its first press, then the repeats the keyboard sends while
    // it stays down (each a release and a press marked as repeats), then the release.
    static void holdEnter(int repeats = 4)
    {
        // Gives one real press and then the repeats; with the default of four, a control that
        // obeyed every press would act five times.
        QWidget* at = focused();
        ASSERT_NE(at, nullptr);
        QTest::keyPress(at, Qt::Key_Return);
        for (int i = 0; i < repeats; ++i) {
            // The focus is looked up again for each repeat: once the first press has opened a
            // page, the remaining events land on that page, as they would from a real keyboard.
            at = focused() ? focused() : at;
            // The final argument marks the event as an automatic repeat, which is how a held key
            // can be told from a new press.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(at, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(at, &press);
            uitest::processEvents();
        }
        if (focused())
            QTest::keyRelease(focused(), Qt::Key_Return);
        uitest::processEvents();
    }

    // The ring's white inner line, left of the middle of `control`, over its own fill.
    static int innerEdgeLightness(QWidget* control)
    {
        // Reads one pixel, three in from the left edge at half height. Lightness runs from 0 for
        // black to 255 for white.
        const QImage image = control->grab().toImage();
        return image.isNull() ? -1 : image.pixelColor(3, image.height() / 2).lightness();
    }

    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_F(KeyboardReachTest, TabEnterAndEscAloneStartTheTourFromTheArchiveAndHeldEnterPressesOnce)
{
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        // A first start: Esc answers the welcome sheet.
        Preferences::store().remove(QStringLiteral("onboarding_tour_seen_v1"));
        // The answer to the welcome sheet is stored, so from the second language on the sheet
        // would not appear without removing the key first.
        ASSERT_FALSE(OnboardingService::tourSeen());
        buildApp(QString::fromLatin1(language));
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        // Becomes null by itself if the sheet is deleted on closing, which is why the check after
        // Esc accepts either a missing or a hidden sheet.
        QPointer<WelcomeSheet> welcome;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (welcome = app_->findChild<WelcomeSheet*>()) != nullptr && welcome->isVisible(); }, 3000));
        // Esc goes to the focused control if it belongs to the sheet, otherwise to the sheet
        // itself.
        QTest::keyClick(focused() && focused()->window() == welcome ? focused() : welcome.data(), Qt::Key_Escape);
        uitest::processEvents();
        ASSERT_TRUE(!welcome || !welcome->isVisible());
        // The sheet may have been the active window; the walk with Tab has to start in the main
        // one.
        QApplication::setActiveWindow(app_.get());

        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(tabTo(QStringLiteral("archive-menu")));
        EXPECT_NE(FocusRing::ringOf(focused()), nullptr) << "the menu button on the dark bar shows its focus";
        holdEnter();
        ASSERT_TRUE(archive->drawer()->isOpen());

        ASSERT_TRUE(tabTo(QStringLiteral("archive-drawer-settings")));
        EXPECT_NE(FocusRing::ringOf(focused()), nullptr);
        holdEnter();
        ASSERT_TRUE(uitest::waitUntil([&] { return qobject_cast<SettingsScreen*>(app_->navigator()->top()); }));
        // One page lies on the stack after five presses, so the repeats neither opened the
        // settings twice nor set off something on the new page.
        EXPECT_EQ(app_->navigator()->depth(), 1);

        ASSERT_TRUE(tabTo(QStringLiteral("settings-tutorial")));
        EXPECT_TRUE(uitest::showsText(focused(), t.settingsTutorialTitle()));
        holdEnter();
        ASSERT_TRUE(uitest::waitUntil([&] { return qobject_cast<TutorialScreen*>(app_->navigator()->top()); }));
        EXPECT_EQ(app_->navigator()->depth(), 2) << "a held Enter opened one page, not one per repeat";

        ASSERT_TRUE(tabTo(QStringLiteral("tutorial-full-tour")));
        auto* full = qobject_cast<QPushButton*>(focused());
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->text(), t.miscTutFullTour());
        // A dark filled button: its focus shows as a light line inside its edge.
        EXPECT_GT(innerEdgeLightness(full), 180);
        holdEnter(1);
        SpotlightOverlay* tour = nullptr;
        // The overlay may appear only after some events, so the search is repeated until it is
        // found and visible, and the pointer is filled on the way.
        ASSERT_TRUE(uitest::waitUntil([&] { return (tour = app_->window()->findChild<SpotlightOverlay*>()) && tour->isVisible(); }));
        auto* next = tour->findChild<QPushButton*>(QStringLiteral("spotlight-next"));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text(), LocaleCase::upper(t, t.commonNext()));
        // The focus has to settle on the button before its edge is measured, or the light line
        // might not be drawn yet.
        ASSERT_TRUE(uitest::waitUntil([&] { return focused() == next; }));
        const int focusedEdge = innerEdgeLightness(next);
        EXPECT_GT(focusedEdge, 180) << "the tour card's NEXT shows its focus";
        QTest::keyClick(next, Qt::Key_Tab);
        uitest::processEvents();
        ASSERT_NE(focused(), next);
        // The same pixel must be above 180 with focus and below 120 without it. The gap between
        // the limits makes sure the difference can be seen, not merely measured.
        EXPECT_LT(innerEdgeLightness(next), 120) << "and looks different without it";
        uitest::shoot(app_->window(), QStringLiteral("keyboard-tour-card-%1").arg(QString::fromLatin1(language)));

        QTest::keyClick(focused(), Qt::Key_Escape);
        uitest::processEvents();
        // Each language gets a shell of its own, so the searches in the next pass cannot find a
        // sheet or tour from this one.
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(KeyboardReachTest, EnterLeavesTextFieldsAndDialogButtonsToTheirOwnRules)
{
    // With the tour marked as seen, no welcome sheet opens to take the focus from the dialog.
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    buildApp(QStringLiteral("en"));
    // A check box in a dialog: Enter answers the dialog, it does not tick the box.
    QDialog dialog(app_.get());
    auto* box = new QCheckBox(QStringLiteral("Remember"), &dialog);
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // Enter on the check box is passed up to the dialog, which clicks its default button; without
    // a default nothing would be accepted.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    box->move(0, 40);
    // The dialog has the shell as its parent but lives on the stack. It is destroyed when the test
    // body ends, before TearDown deletes the shell.
    dialog.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    // Exactly one: the key press must reach the dialog, and it must not be answered a second time
    // by the handling that presses focused controls on pages.
    EXPECT_EQ(accepted, 1);
}

} // namespace
