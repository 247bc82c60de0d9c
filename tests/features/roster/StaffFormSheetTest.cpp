/*
 * Drives the roster's staff form inside a running app: a test opens the roster, works the form
 * through its buttons and fields, and reads the result from the form, the staff list or the saved
 * team. SetUp() saves a team with three staff members first, so the tests can rely on known ids,
 * roles and positions. open() then builds the app around that team, and sheetOf() waits for the
 * form that a click or a staff action brings up on the returned screen. Screens and sheets belong
 * to the running app, so pointers to them must not be used once app_ is reset.
 */
#include "features/roster/StaffFormSheet.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/roster/StaffFormCheck.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AppDropdown.h"
#include "widgets/BirthDateField.h"
#include "widgets/PageNavigator.h"
#include "widgets/SheetNotice.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Sets the four fields the tests compare and leaves the rest at their defaults, so these members
// have no e-mail or phone. The text is read as Latin-1, so names outside that set need another
// helper.
StaffMember member(const char* id, const char* first, const char* last, const char* role)
{
    StaffMember m;
    m.id = QString::fromLatin1(id);
    m.firstName = QString::fromLatin1(first);
    m.lastName = QString::fromLatin1(last);
    m.role = QString::fromLatin1(role);
    return m;
}

class StaffFormSheetTest : public VkTest {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can take the saved
    // team for granted. TearDown() still runs in that case.
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        const auto created = TeamsService::create(QStringLiteral("Falcons"));
        ASSERT_TRUE(created);
        TeamProfile team = *created;
        // The positions matter: the tests address Bruno as index 0 and Dino as index 2. Dino's
        // role is not among the form's fixed entries, which makes him the case for an own role,
        // while the other two use listed ones.
        team.staff = { member("s1", "Bruno", "Vela", "Presidente"), member("s2", "Carla", "Riva", "Scoutman"),
            member("s3", "Dino", "Sala", "Magazziniere") };
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    }

    void TearDown() override
    {
        // The app goes first and its pending events are drained, so no widget is left to react
        // while the demo and read-only states are reset beneath it.
        app_.reset();
        uitest::processEvents();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // Returns null when the top page is not the roster, so callers assert on the result. Assigning
    // app_ builds the new app before the old one is destroyed; a test that opens several in a row
    // therefore resets app_ itself at the end of each round.
    RosterScreen* open(const QString& language = QStringLiteral("it"), QSize size = QSize(1024, 700))
    {
        // The language is chosen before the app exists, so its widgets are built with the right
        // texts from the start.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        uitest::processEvents();
        return qobject_cast<RosterScreen*>(app_->navigator()->top());
    }

    // Waits for a visible form and returns null, with a failed expectation, when none appears in
    // time. The visibility test matters when a second form is opened on the same screen: an
    // earlier one that was closed may still be among the screen's children.
    StaffFormSheet* sheetOf(RosterScreen* screen) const
    {
        StaffFormSheet* found = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&] {
            for (StaffFormSheet* s : screen->findChildren<StaffFormSheet*>())
                if (s->isVisible())
                    found = s;
            return found != nullptr;
        }));
        return found;
    }

    // Collects the names in the order findChildren() meets the labels, which the caller compares
    // with the expected list order. It reads what is built at this moment, so after a save the
    // caller first waits for the expected number of names.
    QStringList staffNames(RosterScreen* screen) const
    {
        QStringList names;
        for (QLabel* label : screen->content()->findChildren<QLabel*>(QStringLiteral("rosterStaffName")))
            names << label->text();
        return names;
    }

    std::unique_ptr<VolleyKelmApp> app_;
};

} // namespace

// Walks one new member through each refusal before the save that succeeds: no name, a blank own
// role, then a bad e-mail and phone together. The form has to stay open with its contents each
// time, since every step builds on what was typed before.
TEST_F(StaffFormSheetTest, ACoachTypedAsOwnRoleIsStoredAsTheRoleWordAndListedWithTheCoaches)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->addStaffButton(), nullptr);
    screen->addStaffButton()->click();
    StaffFormSheet* sheet = sheetOf(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title()->text(), QStringLiteral("AGGIUNGI MEMBRO STAFF"));
    // A new member starts on the first role, so at first only the name is missing.
    EXPECT_EQ(sheet->selectedRole(), QStringLiteral("Presidente"));
    EXPECT_FALSE(sheet->customRoleFrame()->isVisibleTo(sheet));
    // Fourteen role words, then the own-role entry.
    ASSERT_EQ(sheet->roleDropdown()->entries().size(), 15);
    EXPECT_EQ(sheet->roleDropdown()->entries().last().label, QStringLiteral("Altro ruolo\u2026"));
    EXPECT_TRUE(sheet->roleDropdown()->entries().last().muted);

    // Nothing typed: the form says so and stays.
    sheet->saveButton()->click();
    EXPECT_EQ(sheet->notice()->message(), QStringLiteral("Nome e ruolo sono obbligatori"));
    QTest::keyClicks(sheet->firstNameField(), QStringLiteral("Aldo"));
    // Index 14 is the last of the 15 entries, the own-role one; indexes 0 to 13 are the fixed role
    // words.
    sheet->roleDropdown()->choose(14);
    EXPECT_TRUE(sheet->customRoleFrame()->isVisibleTo(sheet));
    // Three blanks count as no role, so this save is refused although the field is not empty.
    QTest::keyClicks(sheet->customRoleField(), QStringLiteral("   "));
    sheet->saveButton()->click();
    EXPECT_TRUE(sheet->isVisible());
    // setText() replaces the three blanks; typing with keyClicks() would have put the word behind
    // them.
    sheet->customRoleField()->setText(QStringLiteral("Allenatore"));

    // Both contact errors at once; typing clears each one's own.
    QTest::keyClicks(sheet->emailField(), QStringLiteral("aldo@club"));
    // Three digits remain after the letter is dropped, fewer than the six the form asks for.
    QTest::keyClicks(sheet->phoneField(), QStringLiteral("12a3"));
    EXPECT_EQ(sheet->phoneField()->text(), QStringLiteral("123")); // letters are not taken
    sheet->saveButton()->click();
    EXPECT_TRUE(sheet->emailError()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->phoneError()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->phoneError()->text(), QStringLiteral("Numero non valido (min. 6 cifre)"));
    QTest::keyClicks(sheet->emailField(), QStringLiteral(".it"));
    EXPECT_FALSE(sheet->emailError()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->phoneError()->isVisibleTo(sheet));
    // Added to the "123" already there this gives "1234567", seven digits and so enough.
    QTest::keyClicks(sheet->phoneField(), QStringLiteral("4567"));
    sheet->saveButton()->click();
    // Closing may take some turns of the event loop, so the test waits for it before reading the
    // saved team.
    ASSERT_TRUE(uitest::waitUntil([&] { return !sheet->isVisible(); }));

    // Works on a copy of the loaded team, which keeps the reference to its last member valid for
    // the checks below.
    const TeamProfile team = *TeamsService::loadActive();
    ASSERT_EQ(team.staff.size(), 4);
    // The new member is appended to the stored list; sorting by role happens for display and
    // leaves the stored order alone.
    const StaffMember& aldo = team.staff.last();
    EXPECT_EQ(aldo.role, QStringLiteral("Allenatore"));
    EXPECT_EQ(aldo.email, QStringLiteral("aldo@club.it"));
    EXPECT_EQ(aldo.phone, QStringLiteral("1234567"));
    EXPECT_FALSE(aldo.id.isEmpty());
    // Ordered by the rank of the role: president, coach, scout, then an own role.
    ASSERT_TRUE(uitest::waitUntil([&] { return staffNames(screen).size() == 4; }));
    // Aldo coming before Carla shows that the typed word was taken as the coach role, because an
    // own role would have put him down with Dino. With no last name given, his label is the bare
    // first name without a trailing blank.
    EXPECT_EQ(staffNames(screen),
        (QStringList { QStringLiteral("Bruno Vela"), QStringLiteral("Aldo"), QStringLiteral("Carla Riva"),
            QStringLiteral("Dino Sala") }));
}

// Uses Dino, whose role is not on the list, to check how the form opens, that switching roles
// keeps the typed text, and that saving replaces the stored member instead of adding one.
TEST_F(StaffFormSheetTest, EditingAnOwnRoleOpensOnTheOwnRoleFieldAndKeepsTheId)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // The member passed in is a fresh object with the stored one's values; the id "s3" is what
    // ties the edit to the saved entry.
    screen->runStaffAction(QStringLiteral("edit"), member("s3", "Dino", "Sala", "Magazziniere"));
    StaffFormSheet* sheet = sheetOf(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title()->text(), QStringLiteral("MODIFICA MEMBRO STAFF"));
    // While the own-role entry is selected, selectedRole() gives this marker and the real word
    // stands in the text field.
    EXPECT_EQ(sheet->selectedRole(), StaffFormCheck::kCustomRole);
    EXPECT_TRUE(sheet->customRoleFrame()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->customRoleField()->text(), QStringLiteral("Magazziniere"));

    // Another role hides the typed one and keeps it for later.
    sheet->roleDropdown()->choose(12); // "Scoutman"
    EXPECT_FALSE(sheet->customRoleFrame()->isVisibleTo(sheet));
    sheet->roleDropdown()->choose(14);
    EXPECT_EQ(sheet->customRoleField()->text(), QStringLiteral("Magazziniere"));
    // The typed word is still in the hidden field at this save, so the stored "Scoutman" below
    // proves that the dropdown decides and not the leftover text.
    sheet->roleDropdown()->choose(12);
    sheet->saveButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !sheet->isVisible(); }));
    const TeamProfile team = *TeamsService::loadActive();
    // Still three members, with the same id at the same position: the edit replaced the entry in
    // place.
    ASSERT_EQ(team.staff.size(), 3);
    EXPECT_EQ(team.staff.at(2).id, QStringLiteral("s3"));
    EXPECT_EQ(team.staff.at(2).role, QStringLiteral("Scoutman"));

    // A dismissed sheet changes nothing.
    screen->runStaffAction(QStringLiteral("edit"), team.staff.at(0));
    sheet = sheetOf(screen);
    ASSERT_NE(sheet, nullptr);
    sheet->firstNameField()->setText(QStringLiteral("Changed"));
    sheet->cancelButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !sheet->isVisible(); }));
    // Read from storage again, because the local copy of the team could not show a change made by
    // the sheet.
    EXPECT_EQ(TeamsService::loadActive()->staff.at(0).firstName, QStringLiteral("Bruno"));
}

// Runs two languages at two window sizes, four rounds in all, and looks for cut-off text in each.
// Editing an own role is used so that the extra role field is on the form as well.
TEST_F(StaffFormSheetTest, TheSheetReadsWellInGermanAndJapanese)
{
    for (const char* language : { "de", "ja" }) {
        for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
            RosterScreen* screen = open(QString::fromLatin1(language), size);
            ASSERT_NE(screen, nullptr);
            screen->runStaffAction(QStringLiteral("edit"), member("s3", "Dino", "Sala", "Magazziniere"));
            StaffFormSheet* sheet = sheetOf(screen);
            ASSERT_NE(sheet, nullptr);
            // Takes the focus away from the text fields before the form is measured and the
            // picture is taken.
            sheet->saveButton()->setFocus();
            uitest::processEvents();
            const QStringList clipped = uitest::clippedTexts(sheet->panel());
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
            // Language and width go into the file name, as in staff-form-de-1024.png, so the four
            // pictures do not overwrite each other.
            EXPECT_FALSE(uitest::shoot(sheet,
                QStringLiteral("staff-form-%1-%2.png").arg(QString::fromLatin1(language)).arg(size.width()))
                             .isNull());
            app_.reset();
            uitest::processEvents();
        }
    }
}

// Save pressed with the first name left empty at the smallest window: the message has to
// come into sight, in the user's language, and go once the name is typed.
TEST_F(StaffFormSheetTest, TheNameAndRoleMessageComesIntoSightAndGoesWithItsCause)
{
    // The messages are written out here and not looked up, so a wrong translation fails too. They
    // hold UTF-8 text and are read with fromUtf8(), unlike the plain ASCII language codes.
    const struct {
        const char* language;
        const char* message;
    } cases[] = {
        { "en", "First name and role are required" },
        { "de", "Vorname und Rolle sind erforderlich" },
        { "ja", "名と役割は必須です" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Counted anew in each round, because the rounds share one saved team and each adds a
        // member: 3, 4 and then 5 before the save.
        const qsizetype staffBefore = TeamsService::loadActive()->staff.size();
        RosterScreen* screen = open(QString::fromLatin1(c.language), QSize(1008, 652));
        ASSERT_NE(screen, nullptr);
        screen->addStaffButton()->click();
        StaffFormSheet* sheet = sheetOf(screen);
        ASSERT_NE(sheet, nullptr);
        sheet->saveButton()->click();
        // Checks that the whole notice is in view, not merely that it exists; it waits because
        // scrolling to it may take a moment.
        ASSERT_TRUE(uitest::waitUntil([&] { return uitest::wholeInSight(sheet->notice()); }));
        EXPECT_EQ(sheet->notice()->message(), QString::fromUtf8(c.message));
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(uitest::shoot(sheet, QStringLiteral("staff-form-required-%1.png").arg(QString::fromLatin1(c.language)))
                         .isNull());

        // A role is already selected when the form opens, so the first name alone removes the
        // cause of the message.
        QTest::keyClicks(sheet->firstNameField(), QStringLiteral("Aldo"));
        EXPECT_TRUE(sheet->notice()->isEmpty());
        // An own role left blank brings the same cause back: the message waits for the next save.
        sheet->roleDropdown()->choose(14);
        EXPECT_TRUE(sheet->notice()->isEmpty());
        sheet->saveButton()->click();
        EXPECT_EQ(sheet->notice()->message(), QString::fromUtf8(c.message));
        QTest::keyClicks(sheet->customRoleField(), QStringLiteral("Magazziniere"));
        EXPECT_TRUE(sheet->notice()->isEmpty());
        // Name and own role are both filled in now, so this save goes through and the form closes.
        sheet->saveButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !sheet->isVisible(); }));
        EXPECT_EQ(TeamsService::loadActive()->staff.size(), staffBefore + 1);
        app_.reset();
        uitest::processEvents();
    }
}

// Both forms' e-mail and phone fields carry their envelope and phone icons, and the
// resting label starts after the icon instead of under it.
TEST_F(StaffFormSheetTest, ContactFieldsOfBothFormsShowTheirIcons)
{
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        RosterScreen* screen = open(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NE(screen, nullptr);
        // The form's name doubles as the prefix of its object names: "staff" leads to
        // "staffFormSheet", "staffEmail" and "staffPhone", and "player" to the same set for
        // players. Renaming one of those objects breaks the lookups here.
        for (const QString form : { QStringLiteral("staff"), QStringLiteral("player") }) {
            SCOPED_TRACE(form.toStdString());
            if (form == QStringLiteral("staff"))
                screen->addStaffButton()->click();
            else
                screen->addPlayerButton()->click();
            // Searched by the common base type and told apart by object name, so one loop serves
            // both forms.
            BottomSheet* sheet = nullptr;
            ASSERT_TRUE(uitest::waitUntil([&] {
                for (BottomSheet* s : screen->findChildren<BottomSheet*>())
                    if (s->isVisible() && s->objectName() == form + QStringLiteral("FormSheet"))
                        sheet = s;
                return sheet != nullptr;
            }));
            for (const char* field : { "Email", "Phone" }) {
                auto* edit = sheet->findChild<QLineEdit*>(form + QString::fromLatin1(field));
                ASSERT_NE(edit, nullptr) << field;
                // The icon is the field's single action; a second one, such as a clear button,
                // would make this count fail.
                ASSERT_EQ(edit->actions().size(), 1) << field;
                EXPECT_FALSE(edit->actions().first()->icon().isNull()) << field;
                // The typed text, and so the resting label, starts right of the icon.
                EXPECT_GE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 18) << field;
                // Scrolls the field into view, so that the picture taken after the loop shows the
                // contact fields.
                sheet->bringIntoView(edit);
            }
            uitest::processEvents();
            EXPECT_FALSE(uitest::shoot(sheet, QStringLiteral("%1-form-contacts-%2.png").arg(form, QString::fromLatin1(language)))
                             .isNull());
            // Closed and drained before the next form opens, so the two forms are not on screen
            // together.
            sheet->close();
            uitest::processEvents();
        }
        app_.reset();
        uitest::processEvents();
    }
}
