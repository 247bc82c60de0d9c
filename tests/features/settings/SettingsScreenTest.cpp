/*
 * Drives the settings hub in the real application window, along with the pages and dialogs its
 * tiles lead to. Most tests build the application in a language, open the hub through the main
 * flow, click a tile and look at what is then in front. Pages lie on the navigator's stack and are
 * left with requestBack, while the about dialog, the release notes and the documents are modal
 * windows found through QApplication and closed one by one. Two tests need no application window:
 * one reads the documents' texts, the other the height given to a dialog's text.
 */
#include "features/settings/SettingsScreen.h"

#include "features/data_management/TrashScreen.h"
#include "features/help/FaqLinks.h"
#include "features/settings/AppInfoDialog.h"
#include "features/settings/InfoDialogFrame.h"
#include "features/settings/NotificationSettingsScreen.h"
#include "features/settings/SettingsTile.h"
#include "features/settings/SoundSettingsScreen.h"
#include "l10n/AppLocalizations.h"
#include "logic/settings/AppChangelog.h"
#include "SettingsTestWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace {

using SettingsScreenTest = SettingsTestWindow;

// Checks the tiles' texts first, then opens pages from the hub and goes back each time. The hub
// must be on top again before the next tile is clicked.
TEST_F(SettingsScreenTest, TheDrawersSettingsAreaShowsTheSixTilesInOrder)
{
    buildApp(QStringLiteral("en"));
    auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
    ASSERT_NE(hub, nullptr);
    QStringList titles, subtitles;
    // The index is cast to Tile, so the order checked is that of the enum's values: index 1 is
    // Notifications, 2 is Language and 5 is About in the subtitle checks below.
    for (int i = 0; i < SettingsScreen::kTileCount; ++i) {
        titles << hub->tile(SettingsScreen::Tile(i))->title();
        subtitles << hub->tile(SettingsScreen::Tile(i))->subtitle();
    }
    EXPECT_EQ(titles, (QStringList{"Sounds", "Notifications", "Language", "Tutorial", "Trash", "About"}));
    EXPECT_EQ(subtitles[1], QStringLiteral("Reminders for events, birthdays and certificate expiry dates"));
    EXPECT_EQ(subtitles[2], QStringLiteral("English"));
    EXPECT_EQ(subtitles[5], QStringLiteral("Version v1.8.8 · what's new, privacy and terms of use"));
    EXPECT_TRUE(hub->tile(SettingsScreen::tutorial)->isEnabled());
    hub->tile(SettingsScreen::tutorial)->click();
    EXPECT_EQ(app_->navigator()->top()->objectName(), QStringLiteral("tutorialScreen"));
    app_->requestBack();
    EXPECT_EQ(app_->navigator()->top(), hub);
    EXPECT_TRUE(hub->tile(SettingsScreen::trash)->isEnabled());
    hub->tile(SettingsScreen::trash)->click();
    EXPECT_NE(qobject_cast<TrashScreen*>(app_->navigator()->top()), nullptr);
    app_->requestBack();
    EXPECT_EQ(app_->navigator()->top(), hub);

    hub->tile(SettingsScreen::sounds)->click();
    EXPECT_NE(qobject_cast<SoundSettingsScreen*>(app_->navigator()->top()), nullptr);
    app_->requestBack();
    EXPECT_EQ(app_->navigator()->top(), hub);
    hub->tile(SettingsScreen::notifications)->click();
    EXPECT_NE(qobject_cast<NotificationSettingsScreen*>(app_->navigator()->top()), nullptr);
    // Two steps back: the first leaves the notifications page, the second the hub itself, which
    // brings the depth to 0.
    app_->requestBack();
    app_->requestBack();
    EXPECT_EQ(app_->navigator()->depth(), 0);
}

// Passing no language makes buildApp skip AppLocale::select, so the device's list decides. From
// "fr-CA" the application takes French, and the tile shows both the automatic choice and the
// language it led to.
TEST_F(SettingsScreenTest, WithTheDeviceLanguageTheLanguageTileNamesTheLanguageInEffect)
{
    // Set before the window is built, because the tile's subtitle depends on it.
    AppLocale::setDeviceLanguagesProvider([] { return QStringList{QStringLiteral("fr-CA")}; });
    buildApp(std::nullopt);
    auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->tile(SettingsScreen::language)->subtitle(), QStringLiteral("Automatique (Français)"));
}

// Builds two hubs directly, without putting them on the navigator, and searches each by object
// name. Comparing whole lists proves that the tutorial tile carries the name and that no other
// tile does.
TEST_F(SettingsScreenTest, TheTutorialTileAloneCarriesTheNameATourPointsAt)
{
    buildApp(QStringLiteral("en"));
    SettingsScreen named({}, app_->navigator(), QStringLiteral("tour-tutorial"));
    EXPECT_EQ(named.findChildren<SettingsTile*>(QStringLiteral("tour-tutorial")),
              QList<SettingsTile*>{named.tile(SettingsScreen::tutorial)});
    // The given name replaces the default one; a tile has a single object name, so the two cannot
    // be found together.
    EXPECT_TRUE(named.findChildren<QWidget*>(QStringLiteral("settings-tutorial")).isEmpty());
    // Without a name of its own the tile answers to the one the archive's tour looks for.
    SettingsScreen plain({}, app_->navigator());
    EXPECT_TRUE(plain.findChildren<SettingsTile*>(QStringLiteral("tour-tutorial")).isEmpty());
    EXPECT_EQ(plain.findChildren<QWidget*>(QStringLiteral("settings-tutorial")),
              QList<QWidget*>{plain.tile(SettingsScreen::tutorial)});
}

// Where each native window of the about dialog and of the release notes it opens is
// made: a window manager may show a new window right there.
class MadeAt : public QObject {
public:
    // A filter on the application object sees the events of every object in its thread, so it
    // catches windows that do not exist yet. It must be in place before the dialog opens. Qt drops
    // the filter when this object is destroyed.
    MadeAt() { qApp->installEventFilter(this); }
    // Geometry at the moment of creation, by the dialog's object name. A native window created
    // again under the same name overwrites the earlier entry.
    QMap<QString, QRect> places;

protected:
    // Only the creation of a native surface counts; later moves and resizes are not recorded.
    // Returning false lets every event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            // The event names only the QWindow, so the widget it belongs to is found by comparing
            // window handles. Other top-level widgets, such as the application window, are left
            // out by the cast.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->windowHandle() == window && qobject_cast<InfoDialogFrame*>(widget))
                    places.insert(widget->objectName(), window->geometry());
        }
        return false;
    }
};

// The release notes belong to the about dialog that opened them and open centred on
// it, as the about dialog does on the window: each is made in its place, not made in
// a corner and moved there afterwards.
TEST_F(SettingsScreenTest, TheReleaseNotesOpenCentredOnTheAboutDialog)
{
    buildApp(QStringLiteral("en"));
    auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
    ASSERT_NE(hub, nullptr);
    // Created before the click, since the about dialog's native window is made while it opens.
    MadeAt made;
    hub->tile(SettingsScreen::about)->click();
    uitest::processEvents();
    auto* about = qobject_cast<InfoDialogFrame*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    about->findChild<QPushButton*>(QStringLiteral("aboutChangelog"))->click();
    uitest::processEvents();
    auto* notes = qobject_cast<InfoDialogFrame*>(QApplication::activeModalWidget());
    ASSERT_TRUE(notes && notes != about);
    EXPECT_EQ(notes->parentWidget(), about);

    // Works from half the width and height, because QRect::center() rounds towards the top left
    // for even sizes: a rect 100 wide at 0 has its center() at 49, while this gives 50.
    const auto centre = [](const QRect& r) { return r.topLeft() + QPoint(r.width() / 2, r.height() / 2); };
    const QWidget* window = hub->window();
    const QPoint windowCentre = window->mapToGlobal(window->rect().center());
    // Each dialog is paired with the point it must be centred on: the window's centre for the
    // about dialog, the about dialog's own centre for the notes.
    for (const auto& [dialog, opener] : {std::pair<QWidget*, QPoint>{about, windowCentre},
                                         std::pair<QWidget*, QPoint>{notes, centre(about->geometry())}}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        ASSERT_TRUE(made.places.contains(dialog->objectName()));
        const QRect first = made.places.value(dialog->objectName());
        EXPECT_EQ(first.size(), dialog->size()) << "made at its final size";
        // The tolerance covers rounding of one pixel on each axis. For a window of 1024 by 700,
        // rect().center() is (511, 349) while half the size is (512, 350), a Manhattan distance of
        // 2. The first check is on the place of creation, the next on the final place.
        EXPECT_LE((centre(first) - opener).manhattanLength(), 2);
        EXPECT_LE((centre(dialog->geometry()) - opener).manhattanLength(), 2);
    }
}

// Follows the chain of dialogs from the about tile: release notes, back to the about dialog, then
// each document in turn. Every dialog is closed before the next one opens, so the active modal
// widget is the one under test, and at the end none is left.
TEST_F(SettingsScreenTest, TheAboutDialogLeadsToTheReleaseNotesAndTheTwoDocuments)
{
    buildApp(QStringLiteral("en"));
    auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
    ASSERT_NE(hub, nullptr);
    hub->tile(SettingsScreen::about)->click();
    uitest::processEvents();
    auto* about = qobject_cast<InfoDialogFrame*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("infoSubtitle"))->text(), QStringLiteral("1.8.8"));
    auto* changes = about->findChild<QPushButton*>(QStringLiteral("aboutChangelog"));
    ASSERT_NE(changes, nullptr);
    EXPECT_TRUE(uitest::showsText(changes, QStringLiteral("What's new in v1.8.8 and earlier versions")));

    changes->click();
    uitest::processEvents();
    auto* notes = qobject_cast<InfoDialogFrame*>(QApplication::activeModalWidget());
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes, about);
    const QList<QLabel*> pills = notes->findChildren<QLabel*>(QStringLiteral("versionPill"));
    // Exact figures, here and for the change lines below: they have to be adjusted whenever the
    // release notes gain or lose an entry.
    ASSERT_EQ(pills.size(), 33);
    EXPECT_EQ(pills.front()->text(), QStringLiteral("v1.8.8"));
    EXPECT_EQ(notes->findChildren<QLabel*>(QStringLiteral("currentBadge")).size(), 1);
    EXPECT_EQ(notes->findChildren<QLabel*>(QStringLiteral("changeLine")).size(), 324);
    // Opened from the about dialog, the notes still take their height from the
    // application's window (700 high): 385, not a share of the about dialog's.
    EXPECT_EQ(notes->findChild<QScrollArea*>(QStringLiteral("infoScroll"))->height(), 385);
    // Both releases of the general note read as the notes give it.
    int various = 0;
    for (QLabel* line : notes->findChildren<QLabel*>(QStringLiteral("changeLine")))
        various += line->text() == QStringLiteral("Various improvements") ? 1 : 0;
    EXPECT_EQ(various, 2);
    // Closing the notes returns to the about dialog.
    notes->closeButton()->click();
    uitest::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), about);

    // The object name of the about dialog's button and the number of sections its document must
    // show.
    struct Doc {
        const char* link;
        int sections;
    };
    for (const Doc& doc : {Doc{"aboutTerms", 13}, Doc{"aboutPrivacy", 16}}) {
        about->findChild<QPushButton*>(QString::fromLatin1(doc.link))->click();
        uitest::processEvents();
        auto* dialog = qobject_cast<InfoDialogFrame*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const QList<QLabel*> titles = dialog->findChildren<QLabel*>(QStringLiteral("sectionTitle"));
        // A fatal check, because front() and back() below must not be called on an empty list.
        ASSERT_EQ(titles.size(), doc.sections) << doc.link;
        EXPECT_TRUE(titles.front()->text().startsWith(QStringLiteral("1.")));
        // The last section names the maker and the address the help page shows.
        const QList<QLabel*> bodies = dialog->findChildren<QLabel*>(QStringLiteral("sectionBody"));
        ASSERT_EQ(bodies.size(), doc.sections) << doc.link;
        EXPECT_TRUE(bodies.back()->text().contains(QStringLiteral("TOLVANE — ") + FaqLinks::emailAddress()))
            << doc.link << ": " << bodies.back()->text().toStdString();
        // The documents get the same text height as the release notes, although they too are
        // opened from the smaller about dialog.
        EXPECT_EQ(dialog->findChild<QScrollArea*>(QStringLiteral("infoScroll"))->height(), 385) << doc.link;
        EXPECT_EQ(dialog->findChildren<QLabel*>(QStringLiteral("documentDate")).size(), 1);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("documentDate"))->text(),
                  QStringLiteral("Last updated: November 4, 2026"));
        dialog->closeButton()->click();
        uitest::processEvents();
    }
    about->closeButton()->click();
    uitest::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Both documents end with the maker's name and the one address the help page shows, in
// every language, on a line of their own.
TEST(AppInfoDocuments, EndWithTheMakerAndTheHelpPagesAddress)
{
    // The leading newline in the expected ending proves that the contact stands on its own line,
    // and endsWith that nothing follows it.
    const QString contact = QStringLiteral("\nTOLVANE — ") + FaqLinks::emailAddress();
    for (const char* language : {"en", "de", "ja", "es", "it", "tr", "fr", "pl"}) {
        // The texts are looked up per language directly, so the application's selected language
        // plays no part. In each section, second holds the body text.
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        EXPECT_TRUE(AppInfoDialog::termsSections(t).back().second.endsWith(contact)) << language;
        EXPECT_TRUE(AppInfoDialog::privacySections(t).back().second.endsWith(contact)) << language;
    }
}

// The figures fit 55 percent of the window's height, held between 260 and 480: 400 would give 220
// and is raised to 260, 600 gives 330, and 1000 would give 550 and is cut to 480. The 385 expected
// for a window 700 high fits the same rule.
TEST(InfoDialogFrameSize, TextsTakeMoreThanHalfTheWindowWithinLimits)
{
    EXPECT_EQ(InfoDialogFrame::textHeight(400), 260);
    EXPECT_EQ(InfoDialogFrame::textHeight(600), 330);
    EXPECT_EQ(InfoDialogFrame::textHeight(1000), 480);
}

} // namespace

namespace {

// Each settings page as a person sees it, in two languages and two window sizes;
// nothing is cut off.
TEST_F(SettingsScreenTest, EveryPageReadsWholeInGermanAndJapanese)
{
    for (const QString language : {QStringLiteral("de"), QStringLiteral("ja")}) {
        // Two languages by two sizes make four rounds, each with an application of its own.
        for (const QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
            buildApp(language, size);
            auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
            ASSERT_NE(hub, nullptr);
            // Keeps the pictures of the rounds apart, for example "de-1024" and "ja-1600", and
            // names the round in a failure message.
            const QString tag = language + QStringLiteral("-%1").arg(size.width());
            EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("settings-hub-%1").arg(tag)).isNull());
            // Comparing with an empty list, rather than testing isEmpty(), makes a failure print
            // the texts that were cut off.
            EXPECT_EQ(uitest::clippedTexts(app_.get()), QStringList()) << tag.toStdString();
            hub->tile(SettingsScreen::sounds)->click();
            uitest::processEvents();
            EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("settings-sounds-%1").arg(tag)).isNull());
            EXPECT_EQ(uitest::clippedTexts(app_.get()), QStringList()) << tag.toStdString();
            app_->requestBack();
            hub->tile(SettingsScreen::notifications)->click();
            uitest::processEvents();
            EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("settings-notifications-%1").arg(tag)).isNull());
            EXPECT_EQ(uitest::clippedTexts(app_.get()), QStringList()) << tag.toStdString();
            app_->requestBack();
            // The dialogs are opened through AppInfoDialog itself and not by clicks, which gives
            // the test each frame to photograph and close. The notes and the terms are opened from
            // the about dialog, so that one is closed last.
            InfoDialogFrame* about = AppInfoDialog::show(hub);
            uitest::processEvents();
            EXPECT_FALSE(uitest::shoot(about, QStringLiteral("settings-about-%1").arg(tag)).isNull());
            InfoDialogFrame* notes = AppInfoDialog::showChangelog(about);
            uitest::processEvents();
            EXPECT_FALSE(uitest::shoot(notes, QStringLiteral("settings-changelog-%1").arg(tag)).isNull());
            notes->close();
            InfoDialogFrame* terms = AppInfoDialog::showDocument(about, false);
            uitest::processEvents();
            EXPECT_FALSE(uitest::shoot(terms, QStringLiteral("settings-terms-%1").arg(tag)).isNull());
            terms->close();
            about->close();
            uitest::processEvents();
            // The old window must be gone before the next round, since buildApp constructs the new
            // application before its assignment would destroy the old one.
            app_.reset();
            uitest::processEvents();
        }
    }
}

} // namespace
