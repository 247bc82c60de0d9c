// The suggest sheet's date editors stop at the minute while stored times may carry
// seconds: a date left as the picker opened is no change, a minute moved is one.
#include "features/chat/SuggestChangeFlow.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/collab/ProposalValues.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/ChoiceSheet.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kTeam = QStringLiteral("team-local-4");

template <typename T>
T* visible(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (T* candidate : top->findChildren<T*>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
    }
    return nullptr;
}

class SuggestDateToTheMinuteTest : public VkTest {
protected:
    // Opens the field list over `screen`, picks the field at `row` and answers its editor.
    static QWidget* openEditor(QWidget* screen, const QList<SuggestField>& fields, int row)
    {
        ActiveTeamContext team;
        team.onlineTeamId = QStringLiteral("online-4");
        team.localTeamId = kTeam;
        team.teamName = QStringLiteral("Volley Test");
        SuggestChangeFlow::chooseAndEdit(screen, team, fields, QStringLiteral("Volley Test - Lupi"));
        ChoiceSheet* list = nullptr;
        if (!uitest::waitUntil([&] { return (list = visible<ChoiceSheet>(QStringLiteral("suggestFields"))) != nullptr; }, 5s))
            return nullptr;
        list->choose(row);
        QWidget* editor = nullptr;
        if (!uitest::waitUntil([&] { return (editor = visible<QWidget>(QStringLiteral("suggestEditor"))) != nullptr; }, 5s))
            return nullptr;
        return editor;
    }

    static Match lupi(const char* uid, const DateTime& date)
    {
        Match match;
        match.uid = QString::fromLatin1(uid);
        match.teamId = kTeam;
        match.ourTeamName = QStringLiteral("Volley Test");
        match.opponentName = QStringLiteral("Lupi");
        match.date = date;
        return match;
    }

    static ScheduleEvent fixture(const char* id, const DateTime& date)
    {
        ScheduleEvent event;
        event.id = QString::fromLatin1(id);
        event.teamId = kTeam;
        event.type = EventType::match;
        event.date = date;
        return event;
    }

    // Closes the editor as its cancel does, and waits until it has gone.
    static bool closeEditor(QWidget* editor)
    {
        qobject_cast<QDialog*>(editor)->reject();
        return uitest::waitUntil([] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 5s);
    }

    // A window of `size` in `language`, shown, for the sheets to open over.
    static void showIn(QWidget& screen, const QString& language, QSize size)
    {
        screen.resize(size);
        AppLocale::setContextLanguage(&screen, language);
        screen.show();
    }

    static QString sendAndReadError(QWidget* editor)
    {
        editor->findChild<QPushButton*>(QStringLiteral("suggestSend"))->click();
        auto* error = editor->findChild<QLabel*>(QStringLiteral("suggestError"));
        return error && uitest::waitUntil([error] { return error->isVisible(); }, 5s) ? error->text() : QString();
    }
};

TEST_F(SuggestDateToTheMinuteTest, TheComparisonGoesToTheMinuteOnlyForDateTimes)
{
    const struct {
        Json proposed;
        Json current;
        bool same;
    } cases[] = {
        { "2026-12-16T07:33:00.000", "2026-12-16T07:33:41.250", true },
        { "2026-12-16T07:34:00.000", "2026-12-16T07:33:41.250", false },
        { "2026-12-17T07:33:00.000", "2026-12-16T07:33:41.250", false },
        // The same instant written in UTC is the minute the picker showed in local time.
        { json::fromQString(DateTime::fromParts(2026, 12, 16, 7, 33).toIso()),
            json::fromQString(DateTime::fromParts(2026, 12, 16, 7, 33, 12).toUtc().toIso()), true },
        { "Lupi", "Lupi", true },
        { "Lupi", "lupi", false },
        { 7, 7.0, true },
        { "2026-12-16T07:33:00.000", nullptr, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameToTheMinute(c.proposed, c.current), c.same) << json::dump(c.proposed).toStdString() << " / "
                                                                    << json::dump(c.current).toStdString();
}

TEST_F(SuggestDateToTheMinuteTest, ADateLeftAsThePickerOpenedIsRefusedAndAMovedMinuteIsSent)
{
    const Match match = lupi("match-uid-4", DateTime::fromParts(2026, 12, 16, 7, 33, 41, 250000));
    const ScheduleEvent event = fixture("event-4", DateTime::fromParts(2026, 12, 19, 18, 30, 5));

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        QWidget screen;
        showIn(screen, language, QSize(1024, 700));
        const AppLocalizations& t = AppLocale::textsOf(&screen);

        // The match's date and time, row 1 of its fields.
        QWidget* editor = openEditor(&screen, SuggestChangeFlow::matchFields(t, match, kTeam), 1);
        ASSERT_TRUE(editor);
        auto* picker = editor->findChild<QDateTimeEdit*>(QStringLiteral("suggestValue"));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2026, 12, 16), QTime(7, 33, 41, 250)));
        EXPECT_EQ(sendAndReadError(editor), t.proposalErrUnchanged());
        uitest::shoot(editor, QStringLiteral("suggest-same-minute-") + language);
        // One minute later is a proposal: without an online service it fails at sending,
        // not at the comparison.
        picker->setDateTime(picker->dateTime().addSecs(60));
        EXPECT_EQ(sendAndReadError(editor), AppLocale::texts().proposalErrFailed());
        qobject_cast<QDialog*>(editor)->reject();
        ASSERT_TRUE(uitest::waitUntil([] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 5s));

        // The event's day, whose time of day (with its seconds) the editor keeps.
        editor = openEditor(&screen, SuggestChangeFlow::eventFields(t, event, kTeam), 0);
        ASSERT_TRUE(editor);
        auto* day = editor->findChild<QDateEdit*>(QStringLiteral("suggestValue"));
        ASSERT_TRUE(day);
        EXPECT_EQ(sendAndReadError(editor), t.proposalErrUnchanged());
        day->setDate(day->date().addDays(1));
        EXPECT_EQ(sendAndReadError(editor), AppLocale::texts().proposalErrFailed());
        qobject_cast<QDialog*>(editor)->reject();
        ASSERT_TRUE(uitest::waitUntil([] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 5s));
    }
}

// The match's date and time in a laptop's window: the field writes the day as the
// current value above it does, in the language's order, and a refused send keeps the
// sheet's title in view above its message.
TEST_F(SuggestDateToTheMinuteTest, TheFieldWritesTheDayAsTheCurrentValueAndTheTitleStaysInView)
{
    const Match match = lupi("match-uid-5", DateTime::fromParts(2026, 12, 20, 18, 30));
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {
        { "en", "12/20/2026 18:30" },
        { "de", "20.12.2026 18:30" },
        { "ja", "2026/12/20 18:30" },
    };
    for (const auto& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(c.language);
        QWidget screen;
        showIn(screen, language, QSize(1008, 652));
        const AppLocalizations& t = AppLocale::textsOf(&screen);
        QWidget* editor = openEditor(&screen, SuggestChangeFlow::matchFields(t, match, kTeam), 1);
        ASSERT_TRUE(editor);
        auto* picker = editor->findChild<QDateTimeEdit*>(QStringLiteral("suggestValue"));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->text(), QString::fromLatin1(c.shown));
        auto* current = editor->findChild<QLabel*>(QStringLiteral("suggestCurrent"));
        ASSERT_TRUE(current);
        EXPECT_TRUE(current->text().endsWith(QStringLiteral(": ") + QString::fromLatin1(c.shown))) << current->text().toStdString();

        EXPECT_EQ(sendAndReadError(editor), t.proposalErrUnchanged());
        auto* title = editor->findChild<QLabel*>(QStringLiteral("suggestTitle"));
        auto* error = editor->findChild<QLabel*>(QStringLiteral("suggestError"));
        ASSERT_TRUE(uitest::waitUntil([&] { return uitest::wholeInSight(error); }, 5s));
        uitest::processEvents();
        EXPECT_TRUE(uitest::wholeInSight(title));
        EXPECT_TRUE(uitest::wholeInSight(picker));
        uitest::shoot(editor, QStringLiteral("suggest-date-error-") + language);
        qobject_cast<QDialog*>(editor)->reject();
        ASSERT_TRUE(uitest::waitUntil([] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 5s));
    }
}

// A match or event dated beyond five years from today: the field opens at its date,
// as the current value above says, and a send as it stands proposes nothing new.
// The wheel turned over the field on its way down the sheet leaves it as it is.
TEST_F(SuggestDateToTheMinuteTest, AStoredDateBeyondFiveYearsOpensAsItIsAndIgnoresAPassingWheel)
{
    const QDate today = QDate::currentDate();
    const QDateTime old(QDate(today.year() - 11, 5, 9), QTime(19, 0));
    const QDateTime far(QDate(today.year() + 14, 3, 2), QTime(20, 15));
    const Match match = lupi("match-uid-6", DateTime::fromQDateTime(old));
    const ScheduleEvent event = fixture("event-6", DateTime::fromQDateTime(far));

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        QWidget screen;
        showIn(screen, language, QSize(1008, 652));
        const AppLocalizations& t = AppLocale::textsOf(&screen);

        QWidget* editor = openEditor(&screen, SuggestChangeFlow::matchFields(t, match, kTeam), 1);
        ASSERT_TRUE(editor);
        auto* picker = editor->findChild<QDateTimeEdit*>(QStringLiteral("suggestValue"));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->dateTime(), old);
        // The rest of the range stays: five years back and ahead of today.
        EXPECT_EQ(picker->maximumDate(), QDate(today.year() + 5, 1, 1));
        // Typing a note, the wheel turned on the way down the sheet.
        auto* note = editor->findChild<QWidget*>(QStringLiteral("suggestNote"));
        ASSERT_TRUE(note);
        note->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(uitest::waitUntil([&] { return note->hasFocus(); }, 5s));
        uitest::wheel(picker, picker->rect().center(), -1);
        uitest::wheel(picker, picker->rect().center(), 1);
        uitest::wheel(picker, picker->rect().center(), 1);
        EXPECT_EQ(picker->dateTime(), old);
        EXPECT_EQ(sendAndReadError(editor), t.proposalErrUnchanged());
        uitest::shoot(editor, QStringLiteral("suggest-old-date-") + language);
        // Once the user clicked into it, the field is theirs to turn.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(6, picker->height() / 2));
        ASSERT_TRUE(uitest::waitUntil([&] { return picker->hasFocus(); }, 5s));
        uitest::wheel(picker, picker->rect().center(), 1);
        EXPECT_NE(picker->dateTime(), old);
        ASSERT_TRUE(closeEditor(editor));

        editor = openEditor(&screen, SuggestChangeFlow::eventFields(t, event, kTeam), 0);
        ASSERT_TRUE(editor);
        auto* day = editor->findChild<QDateEdit*>(QStringLiteral("suggestValue"));
        ASSERT_TRUE(day);
        EXPECT_EQ(day->date(), far.date());
        EXPECT_EQ(day->minimumDate(), QDate(today.year() - 5, 1, 1));
        note = editor->findChild<QWidget*>(QStringLiteral("suggestNote"));
        ASSERT_TRUE(note);
        note->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(uitest::waitUntil([&] { return note->hasFocus(); }, 5s));
        uitest::wheel(day, day->rect().center(), -2);
        EXPECT_EQ(day->date(), far.date());
        EXPECT_EQ(sendAndReadError(editor), t.proposalErrUnchanged());
        ASSERT_TRUE(closeEditor(editor));
    }
}

// The sheet opens with the focus on the note, not on the picker: a wheel turned over
// the field as the sheet comes up leaves the proposed date as it is (it moved 1/25/2015
// to 3/25/2015 when the picker had the focus from the start). Shift+Tab reaches the
// picker, which then takes the wheel and typing.
TEST_F(SuggestDateToTheMinuteTest, TheSheetOpensWithThePickerOutOfTheWheelsWay)
{
    const QDate today = QDate::currentDate();
    const QDateTime when(QDate(today.year() - 1, 1, 25), QTime(18, 30));
    const Match match = lupi("match-uid-7", DateTime::fromQDateTime(when));
    const ScheduleEvent event = fixture("event-7", DateTime::fromQDateTime(when));

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        QWidget screen;
        showIn(screen, language, QSize(1008, 652));
        screen.activateWindow();
        const AppLocalizations& t = AppLocale::textsOf(&screen);
        for (const bool day : { true, false }) {
            SCOPED_TRACE(day ? "day" : "date and time");
            QWidget* editor = day ? openEditor(&screen, SuggestChangeFlow::eventFields(t, event, kTeam), 0)
                                  : openEditor(&screen, SuggestChangeFlow::matchFields(t, match, kTeam), 1);
            ASSERT_TRUE(editor);
            auto* picker = editor->findChild<QDateTimeEdit*>(QStringLiteral("suggestValue"));
            auto* note = editor->findChild<QWidget*>(QStringLiteral("suggestNote"));
            ASSERT_TRUE(picker && note);
            ASSERT_TRUE(uitest::waitUntil([&] { return note->hasFocus(); }, 5s));
            EXPECT_FALSE(picker->hasFocus());
            uitest::wheel(picker, picker->rect().center(), 1);
            uitest::wheel(picker, picker->rect().center(), 1);
            EXPECT_EQ(picker->dateTime().date(), when.date());
            // Back from the note by the keyboard: the picker is the stop before it.
            QTest::keyClick(note, Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_TRUE(uitest::waitUntil([&] { return picker->hasFocus(); }, 5s));
            uitest::wheel(picker, picker->rect().center(), 1);
            EXPECT_NE(picker->dateTime(), when);
            ASSERT_TRUE(closeEditor(editor));
        }
    }
}

} // namespace
