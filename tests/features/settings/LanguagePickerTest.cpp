/*
 * Drives the language choice of the settings through a real app window and checks what is shown,
 * what is selected and what is stored. A picked language applies at once as a preview while a
 * dialog counts down; keeping it writes the preference, while the back button, Escape, the end of
 * the count or closing the window brings the earlier choice back. The fixture opens the settings,
 * picks an entry and moves the test clock, and the catalog helpers tell which shown texts can only
 * come from one language. Picks and clicks take effect through the event loop, so the tests
 * process events or wait before they look at the result.
 */
#include "features/settings/LanguagePicker.h"

#include "features/settings/LanguageConfirmDialog.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsTile.h"
#include "l10n/AppLocalizations.h"
#include "core/Clock.h"
#include "platform/PreferenceStore.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/FocusRing.h"
#include "SettingsTestWindow.h"
#include "widgets/ChoiceSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Merges all JSON files of one language directory into a single object. A file that can't be
// opened or doesn't hold a JSON object adds nothing, and a key found in two files keeps the value
// read last. The path hangs on VK_TEST_SOURCE_DIR, so a wrong value gives an empty object and no
// error here.
QJsonObject catalogTexts(const QString& language)
{
    QJsonObject all;
    const QDir dir(qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog/texts/") + language);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")})) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject family = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = family.begin(); it != family.end(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

// Catalog texts and shown texts both pass through here before they are compared, so line breaks,
// repeated spaces and letter case make no difference: "  Go\nBack " becomes "go back".
QString normalised(QString text) { return text.simplified().toCaseFolded(); }

// The texts of one catalog that no text of another reads the same: plain texts as they
// are, texts with arguments as patterns.
struct OnlyIn {
    // Both members hold normalised text, so a lookup has to normalise its argument first, as
    // holds() does.
    QSet<QString> plain;
    QList<QRegularExpression> patterns;

    OnlyIn(const QString& language, const QString& other)
    {
        const QJsonObject mine = catalogTexts(language);
        QSet<QString> theirs;
        for (const auto& value : catalogTexts(other))
            theirs.insert(normalised(value.toString()));
        // Matches only simple arguments such as {name}. Plural messages nest braces inside braces,
        // which this can't split, so the loop below leaves them out.
        static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
        for (const auto& value : mine) {
            const QString text = normalised(value.toString());
            // One or two characters could match by chance, and a text that reads the same in both
            // catalogs can't show which language a screen is in.
            if (text.size() <= 2 || theirs.contains(text) || text.contains(QStringLiteral(", plural,")))
                continue;
            if (!text.contains(u'{')) {
                plain.insert(text);
                continue;
            }
            // The text is cut at its arguments and the pieces are joined with ".+", so "delete
            // {name} now" gives "delete " and " now" and matches "delete photo now". The pieces
            // are escaped so that a dot, bracket or question mark in the catalog stands for
            // itself.
            QStringList escaped;
            qsizetype literalLength = 0;
            for (const QString& literal : text.split(placeholder)) {
                escaped << QRegularExpression::escape(literal);
                literalLength += literal.trimmed().size();
            }
            // Patterns with little fixed text would match nearly anything. "{count} of {total}"
            // leaves only "of", 2 characters, and is dropped; "delete {name} now" has 6 + 3 = 9
            // and stays.
            if (literalLength > 6)
                patterns << QRegularExpression(QStringLiteral("^") + escaped.join(QStringLiteral(".+")) + QStringLiteral("$"));
        }
    }

    // Tries the exact texts first, then each pattern. The patterns are anchored at both ends, so a
    // catalog text that is only part of a longer shown text doesn't count.
    bool holds(const QString& shown) const
    {
        const QString text = normalised(shown);
        if (plain.contains(text))
            return true;
        for (const QRegularExpression& pattern : patterns) {
            if (pattern.match(text).hasMatch())
                return true;
        }
        return false;
    }
};

// Every text a person sees in the open windows: labels, buttons, window titles.
QStringList visibleTexts(const QWidget* skip = nullptr)
{
    // A dialog whose parent lies in another window is reached both as a top-level window and as a
    // child of that one, so a text can be listed twice. Passing skip leaves out that widget and
    // everything inside it.
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // findChildren() doesn't return the window itself, so it is added by hand.
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisibleTo(window) || (skip && (widget == skip || skip->isAncestorOf(widget))))
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts << label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                texts << button->text();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Shared steps for the tests below, on top of a fixture that owns the app window, the preferences
// and the clock.
class LanguagePickerTest : public SettingsTestWindow {
protected:
    // Returns null after a failed expectation, because a fatal assertion can't be used in a
    // function that returns a value. Callers assert on the result before using it.
    SettingsScreen* openHub()
    {
        auto* hub = qobject_cast<SettingsScreen*>(openArea(QStringLiteral("settings")));
        EXPECT_NE(hub, nullptr);
        return hub;
    }

    // Picks an entry of the picker as the user taps it: 0 automatic, then it, en, es, fr, de, pl, tr, ja.
    LanguageConfirmDialog* pick(SettingsScreen* hub, int entry)
    {
        // The tile opens the sheet, and the chosen entry opens the dialog, which is then searched
        // for below the settings screen. Null means that no dialog came up, which is the expected
        // result when the entry is already the current choice. A dialog left from an earlier pick
        // could be found instead, so callers let it finish first.
        hub->tile(SettingsScreen::language)->click();
        uitest::processEvents();
        auto* sheet = hub->findChild<ChoiceSheet*>(QStringLiteral("languagePicker"));
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return nullptr;
        // Automatic plus eight languages. Entry n above 0 is therefore pickerOrder().at(n - 1):
        // entry 5 is at(4), German.
        EXPECT_EQ(sheet->entryCount(), 9);
        sheet->choose(entry);
        uitest::processEvents();
        return hub->findChild<LanguageConfirmDialog*>();
    }

    // Moves the clock on a second at a time, each once the dialog has counted the one
    // before: it starts its next second when it counts one, so two seconds moved on
    // before it looked would count as one.
    void tick(const QPointer<LanguageConfirmDialog>& dialog, int seconds)
    {
        // The dialog must be alive at the start of each round, so no more seconds may be asked for
        // than it has left. It may vanish during the last one, which is why the wait accepts a
        // null or hidden dialog. A failed wait ends only this helper, not the calling test.
        for (int i = 0; i < seconds; ++i) {
            const int before = dialog->secondsLeft();
            clock().advanceSeconds(1);
            ASSERT_TRUE(uitest::waitUntil([&] { return !dialog || !dialog->isVisible() || dialog->secondsLeft() < before; }));
        }
    }
};

TEST_F(LanguagePickerTest, APickedLanguageRetranslatesEveryOpenScreenAtOnce)
{
    buildApp(QStringLiteral("en"));
    SettingsScreen* hub = openHub();
    ASSERT_NE(hub, nullptr);
    const OnlyIn english(QStringLiteral("en"), QStringLiteral("de"));
    int englishBefore = 0;
    for (const QString& text : visibleTexts())
        englishBefore += english.holds(text) ? 1 : 0;
    // Guards the later check for leftovers: if the catalog were not found or no text were
    // recognised, an empty list of leftovers would prove nothing.
    ASSERT_GT(englishBefore, 10);

    LanguageConfirmDialog* dialog = pick(hub, 5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("de"));
    // The button back names the language the user came from; everything else speaks German.
    EXPECT_EQ(dialog->backButton()->text(), QStringLiteral("←  English"));
    QStringList leftovers;
    for (const QString& text : visibleTexts(dialog->backButton())) {
        if (english.holds(text))
            leftovers << text;
    }
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(hub->tile(SettingsScreen::language)->subtitle(), QStringLiteral("Deutsch"));
    EXPECT_EQ(hub->tile(SettingsScreen::sounds)->title(), QStringLiteral("Töne"));
    // Nothing is stored before the choice is kept.
    EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("en"));

    dialog->keepButton()->click();
    uitest::processEvents();
    EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("de"));
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("de"));
    EXPECT_FALSE(AppLocale::previewing());
}

TEST_F(LanguagePickerTest, TheCountdownUsesTheSingularAtOneAndRevertsWhenItEnds)
{
    buildApp(QStringLiteral("en"));
    SettingsScreen* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // Held in a QPointer because the dialog is destroyed when its count ends, and the test waits
    // for exactly that.
    QPointer<LanguageConfirmDialog> dialog = pick(hub, 8);
    ASSERT_NE(dialog, nullptr);
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    EXPECT_EQ(dialog->bodyText(), ja.appLanguageConfirmBody(10));
    // The count starts at 10, so eight seconds leave 2, one more leaves 1, and the last one below
    // ends it.
    tick(dialog, 8);
    EXPECT_EQ(dialog->secondsLeft(), 2);
    tick(dialog, 1);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->secondsLeft(), 1);
    // The English text at 1 is the singular one.
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(en.appLanguageConfirmBody(1),
              QStringLiteral("If you do nothing, the app goes back to the previous language in 1 second."));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("languageConfirmBody"))->text(), ja.appLanguageConfirmBody(1));
    tick(dialog, 1);
    ASSERT_TRUE(uitest::waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("en"));
    EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("en"));
    EXPECT_EQ(hub->tile(SettingsScreen::language)->subtitle(), QStringLiteral("English"));
}

TEST_F(LanguagePickerTest, RevertAndBackBringThePreviousChoiceBackAndStoreNothing)
{
    buildApp(QStringLiteral("it"));
    for (const bool viaBack : {false, true}) {
        // The first pass opens the settings; the second finds them still on top after the revert
        // and uses them again.
        SettingsScreen* hub = qobject_cast<SettingsScreen*>(app_->navigator()->top());
        if (!hub)
            hub = openHub();
        ASSERT_NE(hub, nullptr);
        QPointer<LanguageConfirmDialog> dialog = pick(hub, 3);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(AppLocale::selected(), QStringLiteral("es"));
        // Escape has to act just like the back button, so both passes share the same expectations.
        if (viaBack)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->backButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return dialog.isNull(); }));
        EXPECT_EQ(AppLocale::selected(), QStringLiteral("it"));
        EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("it"));
        EXPECT_EQ(hub->tile(SettingsScreen::language)->subtitle(), QStringLiteral("Italiano"));
    }
}

TEST_F(LanguagePickerTest, PickingTheCurrentChoiceChangesNothingAndAutomaticIsAChoice)
{
    // Has to be in place before the app is built without a stored choice, since automatic then
    // follows this list: "en-US" is shown as English.
    AppLocale::setDeviceLanguagesProvider([] { return QStringList{QStringLiteral("en-US")}; });
    buildApp(std::nullopt);
    SettingsScreen* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // Automatic is already the choice here, so no dialog opens and no preview starts.
    EXPECT_EQ(pick(hub, 0), nullptr);
    EXPECT_FALSE(AppLocale::previewing());

    // English while following an English device is still a change of choice.
    LanguageConfirmDialog* dialog = pick(hub, 2);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->backButton()->text(), QStringLiteral("←  English"));
    dialog->keepButton()->click();
    uitest::processEvents();
    EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("en"));

    // Back to automatic: kept, the stored choice goes.
    dialog = pick(hub, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(hub->tile(SettingsScreen::language)->subtitle(), QStringLiteral("Automatic (English)"));
    dialog->keepButton()->click();
    uitest::processEvents();
    // Automatic is stored as the absence of the key, not as a value of its own.
    EXPECT_FALSE(prefs().contains(AppLocale::preferenceKey()));
    EXPECT_EQ(AppLocale::selected(), std::nullopt);
}

TEST_F(LanguagePickerTest, ClosingTheWindowWhileTheQuestionIsOpenGoesBackOnceTheWindowIsGone)
{
    buildApp(QStringLiteral("en"));
    SettingsScreen* hub = openHub();
    ASSERT_NE(hub, nullptr);
    QPointer<LanguageConfirmDialog> dialog = pick(hub, 5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("de"));
    // The window goes with the question open: the answer waits for the window to be
    // gone instead of retranslating its half-destroyed screens.
    app_.reset();
    // The dialog dies together with the window, yet the preview is still on. Looking before events
    // are processed shows that the revert is deferred; the next call lets it run.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(AppLocale::previewing());
    uitest::processEvents();
    EXPECT_FALSE(AppLocale::previewing());
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("en"));
    EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("en"));
}

TEST_F(LanguagePickerTest, AKeptLanguageThatCannotBeStoredIsReported)
{
    buildApp(QStringLiteral("en"));
    SettingsScreen* hub = openHub();
    ASSERT_NE(hub, nullptr);
    LanguageConfirmDialog* dialog = pick(hub, 4);
    ASSERT_NE(dialog, nullptr);
    // Set only once the dialog is open, so that keeping the language is the write that fails. The
    // new language stays in use and the notice is already in French, while the store still holds
    // the old choice.
    prefs().setFailWrites(true);
    dialog->keepButton()->click();
    uitest::processEvents();
    EXPECT_EQ(AppLocale::selected(), QStringLiteral("fr"));
    EXPECT_EQ(noticeText(), lookupAppLocalizations(QStringLiteral("fr")).settingsLanguageNotSaved());
    EXPECT_EQ(prefs().getString(AppLocale::preferenceKey()), QStringLiteral("en"));
}

} // namespace

// The question's buttons in every language, the keep button focused as it opens: each
// label is whole inside its button, the focus ring taking nothing from it.
TEST_F(LanguagePickerTest, TheQuestionsButtonsShowTheirWholeLabelsInEveryLanguage)
{
    buildApp(std::nullopt, QSize(1008, 652));
    SettingsScreen* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // Asks the style for the rectangle it leaves for the contents and compares its width with that
    // of the label on one line. The focus state is part of the question, since a style may reserve
    // room for it.
    const auto whole = [](QPushButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->hasFocus())
            option.state |= QStyle::State_HasFocus;
        const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return inside.width() >= button->fontMetrics().horizontalAdvance(button->text());
    };
    // Starts at 1 because the app begins on automatic, and picking that again would open no
    // dialog. Each pass goes back to automatic at its end, so every language is a real change.
    for (int entry = 1; entry <= 8; ++entry) {
        SCOPED_TRACE(LanguagePicker::pickerOrder().at(entry - 1).toStdString());
        QPointer<LanguageConfirmDialog> dialog = pick(hub, entry);
        ASSERT_TRUE(dialog);
        // The keep button must have the focus before it is measured, or the focused case would go
        // untested.
        ASSERT_TRUE(uitest::waitUntil([&] { return dialog->isVisible() && dialog->keepButton()->hasFocus(); }));
        EXPECT_TRUE(whole(dialog->keepButton())) << dialog->keepButton()->text().toStdString();
        EXPECT_TRUE(whole(dialog->backButton())) << dialog->backButton()->text().toStdString();
        if (entry == 2 || entry == 5 || entry == 8)
            uitest::shoot(dialog, QStringLiteral("language-keep-") + LanguagePicker::pickerOrder().at(entry - 1));
        dialog->backButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        uitest::processEvents();
    }
}

// A keyboard user keeps a language: the focus stays on the Language tile of the page
// rebuilt in the new language, with its ring, and the next Tab and Enter open the
// tile after it, never leaving the settings.
TEST_F(LanguagePickerTest, AKeptLanguageLeavesTheFocusOnTheLanguageTile)
{
    for (const int entry : { 5, 8, 2 }) {  // German, Japanese, English
        SCOPED_TRACE(entry);
        // English is picked from a German app, since picking the language already chosen opens no
        // dialog.
        buildApp(entry == 2 ? QStringLiteral("de") : QStringLiteral("en"), QSize(1008, 652));
        SettingsScreen* hub = openHub();
        ASSERT_NE(hub, nullptr);
        app_->activateWindow();
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == app_->window(); }));
        hub->tile(SettingsScreen::language)->setFocus(Qt::TabFocusReason);
        windowkeys::Keyboard keys;
        keys.tap(Qt::Key_Return, QStringLiteral("\r"));
        ChoiceSheet* sheet = nullptr;
        // The assignment inside the condition is intended: the wait ends when the search finds a
        // sheet, and that pointer is used afterwards.
        ASSERT_TRUE(uitest::waitUntil([&] { return (sheet = hub->findChild<ChoiceSheet*>(QStringLiteral("languagePicker"))); }));
        sheet->choose(entry);
        QPointer<LanguageConfirmDialog> dialog;
        ASSERT_TRUE(uitest::waitUntil([&] { return (dialog = hub->findChild<LanguageConfirmDialog*>()) && dialog->isVisible(); }));
        // Return has to reach the dialog and not the window below it, so the test waits until the
        // dialog is the active window.
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
        keys.tap(Qt::Key_Return, QStringLiteral("\r"));  // the keep button is the default
        ASSERT_TRUE(uitest::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        ASSERT_EQ(AppLocale::selected(), LanguagePicker::pickerOrder().at(entry - 1));
        // The window manager hands the window back its activation; the offscreen platform does not.
        app_->activateWindow();
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == app_->window(); }));
        uitest::processEvents();
        // Looked up again after the change, because a tile pointer taken before the page was
        // rebuilt may no longer be valid.
        SettingsTile* language = hub->tile(SettingsScreen::language);
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::focusWidget() == language; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_TRUE(FocusRing::ringOf(language) && FocusRing::ringOf(language)->isVisible());
        keys.tap(Qt::Key_Tab, QStringLiteral("\t"));
        QWidget* next = QApplication::focusWidget();
        ASSERT_TRUE(next && hub->isAncestorOf(next));
        EXPECT_TRUE(qobject_cast<SettingsTile*>(next)) << next->objectName().toStdString();
        const int depth = app_->navigator()->depth();
        // Turns null if the settings screen is destroyed, so the check below shows that it
        // survived the next page opening.
        QPointer<SettingsScreen> stays(hub);
        keys.tap(Qt::Key_Return, QStringLiteral("\r"));
        uitest::processEvents();
        // The next tile's page opens over the settings, which stay underneath.
        EXPECT_EQ(app_->navigator()->depth(), depth + 1);
        EXPECT_TRUE(stays);
        // Each pass builds its own app, so the old window and its pending events are cleared
        // before the next one starts.
        app_.reset();
        uitest::processEvents();
    }
}

