/*
 * Runs the roster's export, backup and import menu entries through the real application window,
 * with scripted file dialogs in place of the platform's. Each test opens the roster area, picks a
 * menu entry and then a tile of the sheet that follows, and checks the notice shown, the name or
 * bytes handed to the file dialog, or the team left in storage. The scripted dialogs are shared
 * state: a test sets the next answer before it chooses a tile and reads what was recorded
 * afterwards. Imports read real files, written to a temporary path just before.
 */
#include "features/roster/RosterExportMenu.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/roster/TeamExportService.h"
#include "logic/tours/ScreenTours.h"
#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/StatsImagePreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Gives every player the same last name, so two players built here differ only in id, number and
// first name. The import test relies on this: its "p7" is equal in all these fields to the stored
// one.
TeamPlayer player(const char* id, int number, const char* first)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(first);
    p.lastName = QStringLiteral("Rossi");
    return p;
}

// Stores a team of two players before the application exists, so that the roster opens on it. The
// tests then work with the stored team through TeamsService and with the screen through the
// helpers below.
class RosterExportMenuTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // These modes and tours are static state that outlives a test, so they are reset here as
        // well as in TearDown. A read-only mode left over would drop the "backup" entry from the
        // menu.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ScreenTours::resetForTests();
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        const auto created = TeamsService::create(QStringLiteral("Falcons"));
        ASSERT_TRUE(created);
        TeamPlayer anna = player("p7", 7, "Anna");
        // The health note expected on the backup sheet depends on a player with an attached
        // certificate; Sara has none.
        anna.medCertB64 = QStringLiteral("JVBERi0xLjQK");
        // The label differs from the team name on purpose: replacing the roster must change
        // "Falcons" to the file's name but keep "Falcons U16". The two players stand at positions
        // 0 and 1, so merged ones are expected from position 2 on.
        TeamProfile team = created->copyWith({ .label = std::optional<QString>(QStringLiteral("Falcons U16")),
            .players = QList<TeamPlayer> { anna, player("p3", 3, "Sara") },
            .captainId = std::optional<QString>(QStringLiteral("p7")) });
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        teamId_ = team.id;
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // The raw pointer is taken before ownership moves to FileDialogs. It stays usable until
        // TearDown installs another instance, so it must not be used after that.
        dialogs_ = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }

    void TearDown() override
    {
        // The application goes first, and its pending events are handled, while the scripted
        // dialogs are still installed. Removing them earlier would leave a living screen without
        // the instance it was tested with.
        app_.reset();
        uitest::processEvents();
        FileDialogs::setInstance(nullptr);
        ScreenTours::resetForTests();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // The roster as the user reaches it: the drawer's area of the real application.
    RosterScreen* open()
    {
        // The language is chosen before the application is built because the tests compare with
        // literal English texts.
        AppLocale::select(QStringLiteral("en"));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        uitest::processEvents();
        // Gives null when the page on top is not a roster. The expectation above does not stop the
        // test, so callers assert the result before they use it.
        return qobject_cast<RosterScreen*>(app_->navigator()->top());
    }

    // Waits until a visible widget of type T turns up in any top-level window, and with a name
    // given, only one of that name. Without a name the first visible hit is taken, so an earlier
    // sheet has to be closed before the next is looked for. On a timeout the expectation fails and
    // the result is null.
    template <class T> T* shown(const QString& name = {}) const
    {
        T* found = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                QList<T*> hits = w->findChildren<T*>();
                // findChildren() lists descendants only, so a dialog that is itself the top-level
                // window has to be added by hand.
                if (auto* self = qobject_cast<T*>(w))
                    hits << self;
                for (T* hit : hits) {
                    if (hit->isVisible() && (name.isEmpty() || hit->objectName() == name)) {
                        found = hit;
                        return true;
                    }
                }
            }
            return false;
        }));
        return found;
    }

    // Chooses the menu entry, then the sheet's tile with that object name.
    void choose(RosterScreen* screen, const char* menu, const char* tile)
    {
        // Removes an earlier notice, so that noticeText() afterwards tells only of this choice.
        // The tests that expect silence would otherwise read the text of the previous step.
        app_->notices()->clear();
        screen->runScreenAction(QString::fromLatin1(menu));
        auto* sheet = shown<ChoiceSheet>();
        // A fatal assertion leaves this helper, not the test that called it. The caller goes on
        // and its own checks fail after this one.
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < sheet->entryCount(); ++i) {
            if (sheet->entry(i)->objectName() == QLatin1String(tile)) {
                sheet->entry(i)->click();
                uitest::processEvents();
                return;
            }
        }
        FAIL() << "no tile " << tile;
    }

    // An empty string stands for "no notice", which is how the tests check that a dismissed dialog
    // stays silent.
    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        return host && host->current() ? host->current()->text() : QString();
    }

    // Each call overwrites the same file, so only the latest contents can be imported. The QFile
    // is closed, and its buffer written out, when it goes out of scope on return, before the
    // caller can start the import.
    QString teamFile(const QByteArray& bytes)
    {
        const QString path = tempPath(QStringLiteral("team.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QString teamId_;
    // Not owned: FileDialogs holds the instance.
    ScriptedFileDialogs* dialogs_ = nullptr;
    std::unique_ptr<VolleyKelmApp> app_;
};

} // namespace

TEST_F(RosterExportMenuTest, ExportsSayExportedOnlyWhenAFileWasWritten)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->screenMenuValues(), (QStringList { "export", "backup" }));
    screen->runScreenAction(QStringLiteral("export"));
    auto* sheet = shown<ChoiceSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->entryCount(), 3);
    EXPECT_EQ(sheet->entry(0)->text(), QStringLiteral("Excel"));
    EXPECT_EQ(sheet->entry(2)->text(), QStringLiteral("Image"));
    // Closed before the next menu entry runs, because shown<ChoiceSheet>() takes whichever sheet
    // is visible.
    sheet->reject();
    uitest::processEvents();
    // The team file carries a certificate: the sheet says so before it is shared.
    screen->runScreenAction(QStringLiteral("backup"));
    sheet = shown<ChoiceSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(uitest::showsText(sheet, AppLocale::texts().teamBackupHealthNote()));
    uitest::shoot(sheet, QStringLiteral("roster-backup-sheet"));
    sheet->reject();
    uitest::processEvents();

    // Pairs the scripted outcome of the save dialog with the notice it must lead to. Saved names
    // the format, dismissed says nothing, and failed passes on the dialog's message: "disk full"
    // becomes "Error: disk full".
    const struct {
        const char* menu;
        const char* tile;
        FileSaveOutcome::Status status;
        const char* name;
        QString notice;
    } cases[] = {
        { "export", "rosterExportExcel", FileSaveOutcome::Status::saved, "VolleyKELM_Falcons.xlsx",
            QStringLiteral("Excel exported successfully.") },
        { "export", "rosterExportExcel", FileSaveOutcome::Status::dismissed, "VolleyKELM_Falcons.xlsx", QString() },
        { "backup", "rosterExportJson", FileSaveOutcome::Status::saved, "VolleyKELM_Falcons.json",
            QStringLiteral("JSON exported successfully.") },
        { "backup", "rosterExportJson", FileSaveOutcome::Status::failed, "VolleyKELM_Falcons.json",
            QStringLiteral("Error: disk full") },
    };
    for (const auto& c : cases) {
        // The error text is supplied in every row, so the saved and dismissed rows also show that
        // it is ignored unless the status is failed.
        dialogs_->nextSave = FileSaveOutcome { c.status, {}, QStringLiteral("disk full") };
        // Two rows in a row expect the same name. Without clearing it, the second would pass on
        // the name left by the first.
        dialogs_->lastSuggestedName.clear();
        choose(screen, c.menu, c.tile);
        EXPECT_EQ(dialogs_->lastSuggestedName, QString::fromLatin1(c.name)) << c.tile;
        EXPECT_EQ(noticeText(), c.notice) << c.tile;
    }

    // A followed, read-only team can still be exported, not moved or replaced.
    GuestTeam guest;
    // A guest record in follower mode that carries the team's own id is what turns the active team
    // read-only.
    guest.teamId = teamId_;
    guest.name = QStringLiteral("Falcons");
    guest.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    ReadOnlyMode::refresh();
    // The same screen, opened while the team was editable, is asked again: its menu follows the
    // mode without being reopened.
    EXPECT_EQ(screen->screenMenuValues(), QStringList { "export" });
}

TEST_F(RosterExportMenuTest, ImageOpensThePreviewOfTheRosterCard)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    choose(screen, "export", "rosterExportImage");
    // The preview is a page pushed on the navigator, not a sheet, so it is looked for there and
    // not with shown().
    auto* preview = qobject_cast<StatsImagePreview*>(app_->navigator()->top());
    ASSERT_NE(preview, nullptr);
    // The image's file name is the same whatever the team is called, unlike the Excel and JSON
    // names; the team appears in the title.
    EXPECT_EQ(preview->suggestedFileName(), QStringLiteral("VolleyKELM_Rosa.png"));
    EXPECT_EQ(preview->title(), QStringLiteral("Roster Falcons"));
    EXPECT_EQ(preview->content().size().width(), 1280);
    uitest::shoot(app_.get(), QStringLiteral("roster-image-preview"));
    // Under the pointer the download button keeps its icon on a lighter dark ground.
    QToolButton* download = preview->findChild<QToolButton*>(QStringLiteral("imagePreviewSave"));
    ASSERT_NE(download, nullptr);
    QTest::mouseMove(app_->windowHandle(), download->mapTo(app_.get(), download->rect().center()));
    uitest::processEvents();
    // Both colour checks below mean something only if the button really is hovered, hence the
    // fatal assertion.
    ASSERT_TRUE(download->underMouse());
    const QImage hovered = uitest::shoot(app_.get(), QStringLiteral("roster-image-preview-hover"));
    // Samples the ground 3 pixels in from the left edge at half height, clear of the icon in the
    // centre. Lightness runs from 0 to 255, so below 100 is dark and above 200 is light.
    const QColor ground = uitest::colorAt(hovered, app_.get(), download, QPoint(3, download->height() / 2));
    EXPECT_LT(ground.lightness(), 100) << ground.name().toStdString();
    EXPECT_GT(uitest::colorAt(hovered, app_.get(), download, download->rect().center()).lightness(), 200) << "the icon";

    dialogs_->nextSave = FileSaveOutcome { FileSaveOutcome::Status::saved, tempPath(QStringLiteral("r.png")), {} };
    preview->save();
    EXPECT_EQ(dialogs_->lastSuggestedName, QStringLiteral("VolleyKELM_Rosa.png"));
    // The bytes begin with the PNG signature. The hex escape ends after 89 because "P" is not a
    // hex digit.
    EXPECT_TRUE(dialogs_->lastBytes.startsWith("\x89PNG"));
}

TEST_F(RosterExportMenuTest, ImportAddsMissingPlayersOrReplacesTheRosterAndStoresOnce)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // Three cases against the stored roster: "p7" is already there unchanged, "p3" reuses Sara's
    // id for another player with number 11, and "e1" is new. A merge therefore adds two, and 2 + 2
    // gives 4 players.
    TeamProfile file = TeamProfile::make(QStringLiteral("Eagles"),
        { player("p7", 7, "Anna"), player("p3", 11, "Renumbered"), player("e1", 12, "Eva") }, QStringLiteral("t-file"));
    file.captainId = QStringLiteral("e1");
    // The bytes come from the application's own export, so the import is tested against what it
    // writes. The path stays set for all three imports below.
    dialogs_->nextOpen = teamFile(TeamExportService::teamFileBytes(file));

    // Dismissing the question changes nothing.
    choose(screen, "backup", "rosterImportJson");
    auto* dialog = shown<AlertDialog>(QStringLiteral("rosterImportDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(uitest::showsText(dialog, QStringLiteral("The file contains \"Eagles\" with 3 players.\n\nHow do you want to proceed?")));
    dialog->close();
    uitest::processEvents();
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 2);

    choose(screen, "backup", "rosterImportJson");
    dialog = shown<AlertDialog>(QStringLiteral("rosterImportDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("rosterImportMerge"))->click();
    uitest::processEvents();
    TeamProfile stored = *TeamsService::loadActive();
    ASSERT_EQ(stored.players.size(), 4);
    EXPECT_EQ(stored.players[2].number, 11);
    // The id "p3" already belongs to Sara, so the added player must get another one; "e1" was free
    // and is kept.
    EXPECT_NE(stored.players[2].id, QStringLiteral("p3"));
    EXPECT_EQ(stored.players[3].id, QStringLiteral("e1"));
    // A merge takes only players from the file: its captain "e1" and its name "Eagles" are left
    // aside.
    EXPECT_EQ(stored.captainId, QStringLiteral("p7"));
    EXPECT_EQ(stored.teamName, QStringLiteral("Falcons"));
    EXPECT_EQ(noticeText(), QStringLiteral("Added 2 new players."));
    // The screen's own copy has to equal the stored team, or its next save would write back an
    // outdated roster.
    EXPECT_EQ(screen->team(), stored);

    choose(screen, "backup", "rosterImportJson");
    dialog = shown<AlertDialog>(QStringLiteral("rosterImportDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("rosterImportReplace"))->click();
    uitest::processEvents();
    stored = *TeamsService::loadActive();
    // Replacing takes name, players and captain from the file, while the stored team's id and
    // label stay. The roster goes from the 4 merged players to the file's 3.
    EXPECT_EQ(stored.id, teamId_);
    EXPECT_EQ(stored.label, QStringLiteral("Falcons U16"));
    EXPECT_EQ(stored.teamName, QStringLiteral("Eagles"));
    EXPECT_EQ(stored.players.size(), 3);
    EXPECT_EQ(stored.captainId, QStringLiteral("e1"));
    EXPECT_EQ(noticeText(), QStringLiteral("Roster replaced with 3 players."));
}

TEST_F(RosterExportMenuTest, ABadFileSaysSoInRedAndChangesNothing)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    const TeamProfile before = *TeamsService::loadActive();

    // One input is valid JSON of the wrong shape, the other is no JSON at all; both end in the
    // same notice.
    for (const QByteArray& bytes : { QByteArray("[1, 2, 3]"), QByteArray("not json at all") }) {
        dialogs_->nextOpen = teamFile(bytes);
        choose(screen, "backup", "rosterImportJson");
        EXPECT_EQ(noticeText(), QStringLiteral("The selected file is not a valid roster.")) << bytes.constData();
    }

    // A roster with one number twice cannot replace ours.
    TeamProfile twice = TeamProfile::make(QStringLiteral("Eagles"), { player("a", 5, "A"), player("b", 5, "B") });
    dialogs_->nextOpen = teamFile(TeamExportService::teamFileBytes(twice));
    choose(screen, "backup", "rosterImportJson");
    // This file can be read, so the question still appears. The number 5 held by both players is
    // refused only once Replace is chosen, and the stored team must then equal the earlier copy as
    // a whole.
    auto* dialog = shown<AlertDialog>(QStringLiteral("rosterImportDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("rosterImportReplace"))->click();
    uitest::processEvents();
    EXPECT_EQ(noticeText(), QStringLiteral("The selected file is not a valid roster."));
    EXPECT_EQ(*TeamsService::loadActive(), before);

    // A dismissed file dialog ends the import without a word.
    dialogs_->nextOpen.reset();
    choose(screen, "backup", "rosterImportJson");
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(*TeamsService::loadActive(), before);
}
