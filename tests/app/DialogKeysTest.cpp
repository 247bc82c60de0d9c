// Sheets and dialogs under the keyboard in the whole application, keys sent as the
// window system sends them (see WindowKeys): Enter presses the focused button or
// row of a sheet, a held key presses once and never answers what it opened, and a
// question that destroys something opens on its safe answer.

#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/HubManagementSection.h"
#include "features/roster/CertificateActions.h"
#include "features/roster/PlayerFormSheet.h"
#include "features/roster/RosterScreen.h"
#include "features/scouting/SetNotesSheet.h"
#include "features/settings/LanguageConfirmDialog.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/setup/SetupDatePicker.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/TeamsService.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/AlertDialog.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/PageNavigator.h"
#include "widgets/SheetNotice.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class DialogKeysTest : public VkTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
        (void)OnboardingService::markTourSeen(); // no welcome sheet over the archive
        AppLocale::select(QString::fromLatin1(GetParam()));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        QApplication::setActiveWindow(app_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
        uitest::processEvents();
    }

    void TearDown() override
    {
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        VkTest::TearDown();
    }

    const AppLocalizations& texts() const { return AppLocale::textsOf(app_.get()); }
    QWidget* top() const { return app_->navigator()->top(); }
    template <typename T = QWidget> T* open(const QString& area)
    {
        EXPECT_TRUE(app_->flow()->openArea(area, {}));
        uitest::processEvents();
        return qobject_cast<T*>(top());
    }
    // The sheet or dialog in front, once it is there.
    template <typename T> T* front(const QString& name = QString())
    {
        T* found = nullptr;
        const bool shown = uitest::waitUntil([&] {
            found = qobject_cast<T*>(QApplication::activeModalWidget());
            return found && found->isVisible() && QApplication::activeWindow() == found
                && (name.isEmpty() || found->objectName() == name);
        });
        return shown ? found : nullptr;
    }
    static void focus(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // Once it is in sight (a page still sliding in, a section still unfolding) and
        // its window active again, as the window manager makes it once a dialog closed.
        ASSERT_TRUE(uitest::waitUntil([widget] { return widget->isVisible(); }));
        widget->window()->activateWindow();
        ASSERT_TRUE(uitest::waitUntil([widget] { return widget->window()->isActiveWindow(); }));
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(uitest::waitUntil([widget] { return widget->hasFocus(); }));
    }
    // Enter on `widget`, and the sheet or dialog it opened.
    template <typename T> T* enterOn(QWidget* widget, const QString& name)
    {
        focus(widget);
        keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
        return front<T>(name);
    }
    // A key held down for as long as X takes to send `repeats` repeats, some of them
    // unmarked; events run between them as in the window.
    void hold(Qt::Key key, int repeats)
    {
        keys_.press(key, QStringLiteral("\r"));
        for (int i = 0; i < repeats; ++i) {
            QTest::qWait(5);
            keys_.repeat(key, QStringLiteral("\r"), i % 3 == 0);
        }
        keys_.release(key, QStringLiteral("\r"));
        uitest::processEvents();
    }

    std::unique_ptr<VolleyKelmApp> app_;
    windowkeys::Keyboard keys_;
};

// The player form saves on Return and on the keypad's Enter with SAVE focused; a
// held Enter on it presses it once. Enter in the number field does not save.
TEST_P(DialogKeysTest, EnterPressesTheFocusedButtonOfThePlayerForm)
{
    auto* roster = open<RosterScreen>(QStringLiteral("roster"));
    ASSERT_NE(roster, nullptr);
    const AppLocalizations& t = texts();
    const std::pair<Qt::Key, QString> enters[]
        = { { Qt::Key_Return, QStringLiteral("Anna") }, { Qt::Key_Enter, QStringLiteral("Bea") } };
    int number = 7;
    for (const auto& [key, name] : enters) {
        SCOPED_TRACE(name.toStdString());
        roster->openPlayerForm(std::nullopt);
        auto* form = front<PlayerFormSheet>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(
            form->saveButton()->text(), LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Save)));
        focus(form->firstNameField());
        keys_.type(name);
        focus(form->numberField());
        keys_.type(QString::number(number));
        keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_TRUE(form->isVisible()) << "Enter in a text field of the player form saved it";
        focus(form->saveButton());
        const QPointer<PlayerFormSheet> shown(form);
        keys_.tap(key, QStringLiteral("\r"));
        ASSERT_TRUE(uitest::waitUntil([&] { return !shown || !shown->isVisible(); }));
        ASSERT_TRUE(uitest::waitUntil([&] { return roster->team().players.size() == (number == 7 ? 1 : 2); }));
        EXPECT_EQ(roster->team().players.last().firstName, name);
        ++number;
    }

    // Nothing typed: a held Enter asks for the name once and leaves the form open.
    roster->openPlayerForm(std::nullopt);
    auto* form = front<PlayerFormSheet>();
    ASSERT_NE(form, nullptr);
    focus(form->saveButton());
    QSignalSpy pressed(form->saveButton(), &QPushButton::clicked);
    hold(Qt::Key_Return, 14);
    EXPECT_EQ(pressed.count(), 1);
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(uitest::showsText(form->notice(), t.teamErrFirstNameRequired()));
    EXPECT_EQ(roster->team().players.size(), 2);
    keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));
}

// "Save notes" of the set's notes and the rows of the choice sheets (language, new
// training sheet) are pressed by Enter; Enter in the notes starts a line.
TEST_P(DialogKeysTest, EnterPressesSaveNotesAndTheRowsOfChoiceSheets)
{
    const AppLocalizations& t = texts();
    std::optional<QString> notes;
    bool answered = false;
    // The answer goes to this case only: a sheet still open when it ends answers no one.
    QObject context;
    SetNotesSheet::showSheet(app_->flow()->currentScreen(), 2, QStringLiteral("25-20"), QString(), &context,
        [&](const std::optional<QString>& answer) {
            answered = true;
            notes = answer;
        });
    auto* sheet = front<SetNotesSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->saveButton()->text(), t.scoutSaveNotes());
    focus(sheet->notesField());
    keys_.type(QStringLiteral("ok\rok"));
    focus(sheet->saveButton());
    keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(uitest::waitUntil([&] { return answered; }));
    EXPECT_EQ(notes, QStringLiteral("ok\nok"));

    // Settings: Enter on the language tile, then on a language's row.
    QWidget* settings = open(QStringLiteral("settings"));
    ASSERT_NE(settings, nullptr);
    auto* languages = enterOn<ChoiceSheet>(
        settings->findChild<QWidget*>(QStringLiteral("tile-language")), QStringLiteral("languagePicker"));
    ASSERT_NE(languages, nullptr);
    const QString other
        = QString::fromLatin1(GetParam()) == QLatin1String("it") ? QStringLiteral("en") : QStringLiteral("it");
    focus(languages->findChild<QWidget*>(QStringLiteral("language-") + other));
    keys_.tap(Qt::Key_Enter, QStringLiteral("\r"));
    auto* confirm = front<LanguageConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(AppLocale::effectiveCode(), other);
    keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));
    ASSERT_TRUE(uitest::waitUntil([&] { return AppLocale::effectiveCode() == QString::fromLatin1(GetParam()); }));
    app_->navigator()->popToRoot();
    uitest::processEvents();

    // Training: Enter on "new sheet", then on the row of a team session.
    QWidget* training = open(QStringLiteral("training"));
    ASSERT_NE(training, nullptr);
    auto* kinds = enterOn<ChoiceSheet>(
        training->findChild<QPushButton*>(QStringLiteral("sheets-new")), QStringLiteral("sheets-new-choice"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->entry(0)->text(), t.trainSheetTypeSession());
    focus(kinds->entry(0));
    const QPointer<ChoiceSheet> choice(kinds);
    keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !choice && top() != training; }));
}

// Enter held on what opens a dialog opens it once and answers nothing in it: About
// from the settings, the date picker from a new match's date row. A fresh Enter
// then presses the focused button.
TEST_P(DialogKeysTest, AHeldEnterOpensADialogAndNeverAnswersIt)
{
    const AppLocalizations& t = texts();
    QWidget* settings = open(QStringLiteral("settings"));
    ASSERT_NE(settings, nullptr);
    focus(settings->findChild<QWidget*>(QStringLiteral("tile-about")));
    hold(Qt::Key_Return, 60);
    auto* about = front<QDialog>(QStringLiteral("aboutDialog"));
    ASSERT_NE(about, nullptr);
    auto* close = about->findChild<QPushButton*>(QStringLiteral("infoClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), t.infoClose());
    EXPECT_TRUE(uitest::showsText(about, t.infoTagline()));
    QTest::qWait(50);
    ASSERT_TRUE(about->isVisible()) << "the held Enter closed About";
    focus(close);
    const QPointer<QDialog> shown(about);
    keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !shown || !shown->isVisible(); }));
    app_->navigator()->popToRoot();
    uitest::processEvents();

    auto* newMatch = app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match"));
    ASSERT_NE(newMatch, nullptr);
    newMatch->click();
    uitest::processEvents();
    auto* setup = qobject_cast<MatchSetupScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(setup, nullptr);
    focus(setup->findChild<QWidget*>(QStringLiteral("dateRow")));
    hold(Qt::Key_Return, 60);
    auto* day = front<QDialog>(QStringLiteral("setupDayDialog"));
    ASSERT_NE(day, nullptr);
    auto* ok = day->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(ok->text().remove(QLatin1Char('&')), AlertDialog::standardLabel(QDialogButtonBox::Ok));
    QTest::qWait(50);
    ASSERT_TRUE(day->isVisible()) << "the held Enter chose a day";
    EXPECT_EQ(app_->findChild<QDialog*>(QStringLiteral("setupTimeDialog")), nullptr);
    // A fresh Enter on the calendar chooses the day and asks for the time.
    focus(day->findChild<QCalendarWidget*>());
    keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_NE(front<QDialog>(QStringLiteral("setupTimeDialog")), nullptr);
    keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));
}

// "Delete all data" by keys alone: Enter on the button, then Enter on each question
// as it opens. Each question opens on its safe answer, so two Enters delete nothing;
// the way to the wipe is a deliberate move of the focus to the red answer.
TEST_P(DialogKeysTest, TheDeleteAllQuestionsOpenOnTheirSafeAnswer)
{
    const AppLocalizations& t = texts();
    auto* hub = open<DataManagementScreen>(QStringLiteral("data"));
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(uitest::waitUntil([hub] { return hub->view() == DataManagementScreen::View::loaded; }));
    hub->managementSection()->header()->click();
    uitest::processEvents();
    QPushButton* deleteAll = hub->management()->deleteAllButton();
    ASSERT_TRUE(deleteAll->isEnabled());

    struct Step {
        const char* dialog;
        QString safe;
        QString danger;
    };
    const Step steps[] = {
        { "delete-all-first", LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)),
            LocaleCase::upper(t, t.dataContinue()) },
        { "delete-all-final", t.dataNoGoBack(), t.dataYesDeleteAll() },
    };
    // Enter as the user's first move in each question: both questions answer no.
    for (size_t asked = 0; asked < std::size(steps); ++asked) {
        focus(deleteAll);
        keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
        for (size_t i = 0; i <= asked; ++i) {
            SCOPED_TRACE(steps[i].dialog);
            auto* question = front<AlertDialog>(QString::fromLatin1(steps[i].dialog));
            ASSERT_NE(question, nullptr);
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->text(), steps[i].safe);
            if (i < asked) {
                // Tab to the other answer, as the user must to go on.
                keys_.tap(Qt::Key_Tab, QStringLiteral("\t"));
                ASSERT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(), steps[i].danger);
            }
            const QPointer<AlertDialog> shown(question);
            keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
            ASSERT_TRUE(uitest::waitUntil([&] { return !shown || !shown->isVisible(); }));
        }
        uitest::processEvents();
        EXPECT_EQ(TeamsService::loadAll().size(), 1) << "two Enters deleted everything";
    }
}

// The roster's questions that delete for good open on cancel, and Enter there
// deletes nothing: a player, a staff member, a player's medical certificate.
TEST_P(DialogKeysTest, TheRostersDestructiveQuestionsOpenOnCancel)
{
    TeamProfile team = *TeamsService::loadActive();
    TeamPlayer anna;
    anna.id = QStringLiteral("p-anna");
    anna.firstName = QStringLiteral("Anna");
    anna.number = 7;
    anna.medCertB64 = QStringLiteral("JVBERi0xLjQK");
    team.players.append(anna);
    StaffMember coach;
    coach.id = QStringLiteral("s-coach");
    coach.firstName = QStringLiteral("Carla");
    coach.role = QStringLiteral("Allenatore");
    team.staff.append(coach);
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    auto* roster = open<RosterScreen>(QStringLiteral("roster"));
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->team().players.size(), 1);

    const QString cancel = AlertDialog::standardLabel(QDialogButtonBox::Cancel);
    struct Question {
        const char* name;
        std::function<void()> ask;
    };
    const Question questions[] = {
        { "delete player", [&] { roster->runCardAction(QStringLiteral("delete"), anna); } },
        { "remove staff", [&] { roster->runStaffAction(QStringLiteral("delete"), coach); } },
        { "delete certificate",
            [&] { CertificateActions::confirmDelete(roster, anna, [](const TeamPlayer&) { return true; }); } },
    };
    for (const Question& question : questions) {
        SCOPED_TRACE(question.name);
        question.ask();
        auto* dialog = front<AlertDialog>();
        ASSERT_NE(dialog, nullptr);
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text().toUpper(), LocaleCase::upperInEffect(cancel).toUpper());
        const QPointer<AlertDialog> shown(dialog);
        keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_TRUE(uitest::waitUntil([&] { return !shown || !shown->isVisible(); }));
        uitest::processEvents();
        const TeamProfile stored = *TeamsService::loadActive();
        ASSERT_EQ(stored.players.size(), 1);
        EXPECT_EQ(stored.staff.size(), 1);
        EXPECT_TRUE(stored.players.first().medCertB64.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogKeysTest, ::testing::Values("en", "de", "ja"));

} // namespace
