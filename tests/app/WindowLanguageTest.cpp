// Every screen and dialog the application shows, opened as a window of its own
// (no parent carrying a language), speaks the language the user chose.
#include "app/InitServices.h"
#include "app/MainFlowScreens.h"
#include "app/MainNavigationScreen.h"
#include "features/season/SeasonReportScreen.h"
#include "features/archive/MatchArchiveScreen.h"
#include "app/VolleyKelmApp.h"
#include "features/onboarding/WelcomeSheet.h"
#include "features/scouting/ActionListCommentDialog.h"
#include "features/scouting/ActionListRatingSheet.h"
#include "features/scouting/ActionListScreen.h"
#include "features/scouting/ActionListTimeDialog.h"
#include "features/scouting/LiberoCoversSheet.h"
#include "features/scouting/LineupBarLiberoPicker.h"
#include "features/scouting/LineupEditor.h"
#include "features/scouting/ScoutingScreen.h"
#include "features/scouting/SetNotesSheet.h"
#include "features/scouting/SubstitutionSheet.h"
#include "features/scouting/TrajectorySheet.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/setup/SetupDatePicker.h"
#include "features/stats/StatsCountEditorDialog.h"
#include "features/stats/StatsTableScreen.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "features/stats/analysis/ObjectivesEditorDialog.h"
#include "features/video/VideoScreen.h"
#include "l10n/AppLocale.h"
#include "logic/demo/DemoData.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/tours/ScreenTours.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/HintCard.h"
#include "widgets/SpotlightOverlay.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

namespace {

// Merges all JSON files of one language into a single object from key to text. A file that cannot
// be opened is skipped, and a key found in two files keeps the text read last. A wrong source
// directory gives an empty result, not an error; the size check at the start of the first test
// notices that.
QJsonObject catalogTexts(const QString& language)
{
    QJsonObject all;
    const QDir dir(qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog/texts/") + language);
    for (const QString& name : dir.entryList({ QStringLiteral("*.json") })) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject family = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = family.begin(); it != family.end(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

// Brings catalog texts and shown texts to one form: shortcut marks go, runs of white space become
// one space, and case is dropped. "&Salva  tutto" becomes "salva tutto". Both sides of a
// comparison have to pass through it.
QString normalised(QString text) { return text.remove(QLatin1Char('&')).simplified().toCaseFolded(); }

// The texts of the Italian catalog that no German text reads the same: plain texts as
// they are, texts with arguments as patterns (counting texts are left out).
struct ItalianOnly {
    // Already normalised, so a lookup has to normalise its own text first.
    QSet<QString> plain;
    // Anchored at both ends and built from normalised texts, so they too work on normalised input
    // only.
    QList<QRegularExpression> patterns;

    // Builds the detector from the two catalogs. A text goes into `plain`, becomes a pattern, or
    // is dropped when it could not prove that a window speaks Italian.
    static ItalianOnly load()
    {
        const QJsonObject it = catalogTexts(QStringLiteral("it"));
        const QJsonObject de = catalogTexts(QStringLiteral("de"));
        QSet<QString> german;
        // All German texts are gathered regardless of key. A word that is Italian under one key
        // may be correct German under another, and must not be reported.
        for (const auto& value : de)
            german.insert(normalised(value.toString()));
        ItalianOnly only;
        for (auto entry = it.begin(); entry != it.end(); ++entry) {
            const QString text = entry.value().toString();
            // The same wording under the same key in both languages cannot tell them apart.
            if (text.isEmpty() || text == de.value(entry.key()).toString())
                continue;
            if (!text.contains(QLatin1Char('{'))) {
                // Texts of one or two characters are left out, as they turn up in too many places
                // to be proof of a language.
                if (!german.contains(normalised(text)) && normalised(text).size() > 2)
                    only.plain.insert(normalised(text));
                continue;
            }
            if (text.contains(QStringLiteral(", plural,")))
                continue;
            // Static, so the expression is compiled once and not for each catalog entry.
            static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
            // Normalising folds the case inside the braces too, which does no harm, as the names
            // are thrown away. "Partita {n} di {total}" splits into "partita ", " di " and an
            // empty end.
            const QStringList literals = normalised(text).split(placeholder);
            int literalLength = 0;
            QStringList escaped;
            for (const QString& literal : literals) {
                literalLength += literal.trimmed().size();
                // Escaped, so that a full stop, bracket or question mark in a text is matched as
                // itself.
                escaped << QRegularExpression::escape(literal);
            }
            // Counts the fixed letters without the outer spaces. "Set {n} di {total}" has 3 + 2 =
            // 5 and is dropped, since a pattern with so little fixed text would match unrelated
            // lines. "Partita {n} di {total}" has 7 + 2 = 9 and is kept.
            if (literalLength < 6)
                continue;
            // Each argument becomes ".+", at least one character of anything. The second example
            // then matches "Partita 3 di 5", but not a longer sentence that merely contains it at
            // a later place.
            only.patterns << QRegularExpression(QStringLiteral("^") + escaped.join(QStringLiteral(".+")) + QStringLiteral("$"));
        }
        return only;
    }

    // Tells whether a shown text is known to be Italian only. The set is asked first, and the
    // patterns are tried one by one only when it has no exact entry; an empty text never counts.
    bool matches(const QString& shown) const
    {
        const QString text = normalised(shown);
        if (text.isEmpty())
            return false;
        if (plain.contains(text))
            return true;
        for (const QRegularExpression& pattern : patterns) {
            if (pattern.match(text).hasMatch())
                return true;
        }
        return false;
    }
};

// What a user can read on a window: labels, buttons, fields, lists, tabs and tips.
QStringList shownTexts(QWidget* window)
{
    QStringList texts { window->windowTitle(), window->toolTip() };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren() goes through all levels, hidden widgets included, but leaves out the window
    // itself, so it is added by hand.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Taken from every widget whatever its kind. The tests below are separate ifs, so each
        // kind adds its texts to these.
        texts << w->toolTip() << w->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(w))
            texts << field->text() << field->placeholderText();
        // QPlainTextEdit does not derive from QTextEdit, so it needs a branch of its own.
        if (auto* field = qobject_cast<QPlainTextEdit*>(w))
            texts << field->placeholderText();
        if (auto* field = qobject_cast<QTextEdit*>(w))
            texts << field->toPlainText() << field->placeholderText();
        // The entries of a closed combo box are not widgets, and the same holds for tabs and the
        // cells of a view. They have to be read from the object that holds them.
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        // Reads the column and row headers and the top-level cells from the model, so rows
        // scrolled out of sight are included.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(); ++r) {
                texts << model->headerData(r, Qt::Vertical).toString();
                for (int c = 0; c < model->columnCount(); ++c)
                    texts << model->index(r, c).data().toString();
            }
        }
    }
    return texts;
}

using WindowFactory = std::function<QWidget*(QWidget* host)>;

// Opens windows with German chosen and searches them for texts that only the Italian catalog has.
// SetUp stores a demo match that the screens can work on; italianOn opens one window, reads it and
// destroys it again.
class WindowLanguageTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // German chosen and loaded as at start-up; no window below carries a language.
        ASSERT_TRUE(Preferences::store().setString(AppLocale::preferenceKey(), QStringLiteral("de")));
        // Loads the language through the application's own start-up step, with a callback that
        // ignores what it is given.
        InitServices::standard().loadLanguage([](auto) {});
        // If the stored choice had not been taken up, the windows below would be judged against
        // the wrong language.
        ASSERT_EQ(AppLocale::effectiveCode(), QStringLiteral("de"));
        ASSERT_TRUE(DatabaseManager::init());
        DatabaseManager::serveDemoMatches();
        // A copy of the first demo match, so that changes made by a screen do not touch the demo
        // data.
        match_ = std::make_shared<Match>(DemoData::matches().front());
        match_->id.reset(); // stored anew in this database
        ASSERT_EQ(DatabaseManager::saveMatch(*match_), WriteResult::saved);
        // Shares the match with match_, so screens given either of them work on the same object.
        owner_ = std::make_shared<OpenMatch>(match_);
        // Plain pointers into the match's own player list: they stay valid only while match_ lives
        // and its list is neither resized nor replaced.
        for (const Player& p : match_->players)
            players_.push_back(&p);
    }
    void TearDown() override
    {
        uitest::processEvents();
        // The provider is set through a static call and would outlast this fixture, so it is taken
        // out before the database closes.
        DatabaseManager::setDemoMatchesProvider(nullptr);
        DatabaseManager::close();
        VkTest::TearDown();
    }

    // Opens the window (a sheet opens over a bare window of its own) and lists the
    // Italian-only texts it shows.
    QStringList italianOn(const WindowFactory& factory)
    {
        auto host = std::make_unique<QWidget>();
        host->resize(1024, 700);
        host->show();
        QWidget* window = factory(host.get());
        // A window that did not open must not pass as one without Italian texts, so the list
        // returned is not empty.
        if (!window)
            return { QStringLiteral("<nothing opened>") };
        // Decides who deletes the window. One without a parent belongs to this function, while a
        // sheet with a parent is deleted along with it; owning that one as well would delete it
        // twice.
        const bool own = window->parentWidget() == nullptr;
        std::unique_ptr<QWidget> owned(own ? window : nullptr);
        if (own)
            window->resize(1024, 700);
        // Shown and given its events before it is read, so texts that are filled in only on
        // showing are present.
        window->show();
        uitest::processEvents();
        QStringList found;
        for (const QString& text : shownTexts(window)) {
            if (italian_.matches(text))
                found << text;
        }
        // The window goes first, then the host with any sheet on it, and then the events left
        // over, so the next factory starts with neither.
        owned.reset();
        host.reset();
        uitest::processEvents();
        return found;
    }

    // Asks without a widget, so the answer is the chosen language and not one carried by a window.
    static const AppLocalizations& texts() { return AppLocale::textsOf(nullptr); }

    // Built anew for each test object, before SetUp runs; it reads only the catalog files and does
    // not depend on the language chosen.
    ItalianOnly italian_ = ItalianOnly::load();
    std::shared_ptr<Match> match_;
    std::shared_ptr<OpenMatch> owner_;
    std::vector<const Player*> players_;
};

// Runs each factory through italianOn and expects an empty list.
TEST_F(WindowLanguageTest, EveryScreenAndDialogAsItsOwnWindowSpeaksTheChosenLanguage)
{
    // These three checks test the detector itself. With an empty catalog every window would pass.
    // The Italian title in capitals must be found, which also needs the case folding, and the
    // German title must not be.
    ASSERT_GT(italian_.plain.size(), 500);
    ASSERT_TRUE(italian_.matches(QStringLiteral("DETTAGLI PARTITA")));
    ASSERT_FALSE(italian_.matches(texts().statsDetailsTitle()));

    // Each entry pairs a name for the failure message with a function that makes the window.
    // Screens and plain dialogs ignore the host; sheets need it as the window they open over.
    const std::vector<std::pair<const char*, WindowFactory>> windows {
        { "archive", [](QWidget*) -> QWidget* { return new MatchArchiveScreen({}); } },
        { "new match set-up", [](QWidget*) -> QWidget* { return MatchSetupScreen::create(nullptr, {}, {}, nullptr); } },
        { "match set-up", [this](QWidget*) -> QWidget* { return MatchSetupScreen::create(match_, {}, {}, nullptr); } },
        { "match page", [this](QWidget*) -> QWidget* {
             LiveRoutines routines;
             routines.match = match_;
             routines.owner = owner_;
             routines.onEdit = [] {};
             routines.onExit = [] {};
             return new MainNavigationScreen(routines, LivePages::standard());
         } },
        { "scouting", [this](QWidget*) -> QWidget* { return new ScoutingScreen(*owner_); } },
        { "statistics tab", [this](QWidget*) -> QWidget* {
             MainNavigationScreen page({ match_, owner_, [] {}, [] {} }, LivePages::standard());
             QWidget* stats = LivePages::standard().stats(page);
             return stats;
         } },
        { "action list", [this](QWidget*) -> QWidget* { return new ActionListScreen(owner_); } },
        { "video", [this](QWidget*) -> QWidget* { return new VideoScreen(owner_, std::nullopt); } },
        { "season report", [](QWidget*) -> QWidget* { return new SeasonReportScreen(); } },
        { "welcome sheet", [](QWidget* host) -> QWidget* { return new WelcomeSheet(host); } },
        { "spotlight", [](QWidget* host) -> QWidget* {
             // Fillers such as "x", "y", "t" and "h" are single letters. Plain texts that short
             // are kept out of the detector, so a filler cannot be taken for Italian.
             SpotlightStep step;
             step.title = QStringLiteral("x");
             return new SpotlightOverlay({ step, step }, QStringLiteral("y"), host);
         } },
        { "substitution", [this](QWidget* host) -> QWidget* {
             return SubstitutionSheet::showSheet(host, players_, players_, host, [](auto...) {});
         } },
        { "libero covers", [this](QWidget* host) -> QWidget* {
             return LiberoCoversSheet::showSheet(host, {}, QStringLiteral("L"), players_, host, [](auto...) {});
         } },
        { "libero picker", [this](QWidget* host) -> QWidget* {
             return LineupBarLiberoPicker::showSheet(host, QStringLiteral("t"), QStringLiteral("s"), players_, true, host,
                 [](auto...) {});
         } },
        { "lineup editor", [this](QWidget* host) -> QWidget* {
             return LineupEditor::open(host, nullptr, match_->players, 1, host, [](auto...) {});
         } },
        { "set notes", [](QWidget* host) -> QWidget* {
             return SetNotesSheet::showSheet(host, 1, QStringLiteral("25-20"), {}, host, [](auto...) {});
         } },
        { "trajectory", [](QWidget* host) -> QWidget* {
             return TrajectorySheet::showSheet(host, QStringLiteral("7"), Skill::attack, Evaluation::perfect, host,
                 [](const TrajectoryResult&) {});
         } },
        { "date picker", [](QWidget* host) -> QWidget* {
             // The window to read is the dialog inside the picker, so that is what the factory
             // returns.
             return SetupDatePicker::open(host, DateTime::fromParts(2025, 11, 1), texts())->dayDialog();
         } },
        { "count editor", [](QWidget*) -> QWidget* {
             return new StatsCountEditorDialog({ 7, QStringLiteral("Rossi") }, texts());
         } },
        { "targets editor", [](QWidget*) -> QWidget* { return new ObjectivesEditorDialog({}, true, texts()); } },
        { "rating sheet", [](QWidget*) -> QWidget* {
             return new ActionListRatingSheet(texts(), QStringLiteral("t"), { Evaluation::perfect, Evaluation::error },
                 Evaluation::perfect, nullptr);
         } },
        { "comment", [](QWidget*) -> QWidget* {
             return new ActionListCommentDialog(texts(), ActionListCommentDialog::commentLayout(texts(), QStringLiteral("h")),
                 nullptr);
         } },
        { "video second", [](QWidget*) -> QWidget* {
             return new ActionListTimeDialog(texts(), ActionListTimeDialog::Subject::action, 12, nullptr);
         } },
    };
    // Expected and not asserted, so one window in the wrong language does not hide the rest.
    // Comparing with an empty list makes the failure print the texts that were found.
    for (const auto& [name, factory] : windows)
        EXPECT_EQ(italianOn(factory), QStringList()) << name;
}

// Goes through the whole application instead of single windows: a stored match is reopened, its
// statistics tab is read, and the tour that belongs to it is run, once in German and once in
// Japanese.
TEST_F(WindowLanguageTest, AReopenedMatchsStatisticsAndItsTourSpeakTheChosenLanguage)
{
    // Keeps the welcome sheet from opening over the page that is examined.
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    for (const char* code : { "de", "ja" }) {
        SCOPED_TRACE(code);
        const QString language = QString::fromLatin1(code);
        ASSERT_TRUE(Preferences::store().setString(AppLocale::preferenceKey(), language));
        // Takes up the preference just stored; otherwise the second round would still run in the
        // first one's language.
        AppLocale::load();
        // A local of the loop, so the window is destroyed at the end of each round and the next
        // one is built in the new language.
        VolleyKelmApp app(MainFlowServices::standard(), MainFlowScreens::standard());
        app.resize(1024, 700);
        app.show();
        uitest::processEvents();

        // Reopened from the archive: the match page builds its statistics tab on its own.
        app.flow()->openMatch(std::make_shared<Match>(*DatabaseManager::getMatch(*match_->id)));
        uitest::processEvents();
        auto* page = qobject_cast<MainNavigationScreen*>(app.flow()->currentScreen());
        ASSERT_NE(page, nullptr);
        page->selectTab(MainNavigationScreen::statsTab);
        uitest::processEvents();
        QWidget* stats = page->page(MainNavigationScreen::statsTab);
        ASSERT_NE(stats, nullptr);
        // Looked up directly by language code, so the expected texts do not depend on what the
        // application believes its language to be.
        const AppLocalizations& t = lookupAppLocalizations(language);
        auto* table = qobject_cast<StatsTableScreen*>(stats);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->hintCard()->text(), t.statsHintExport());
        EXPECT_TRUE(table->hintCard()->isVisible());
        QStringList italian;
        for (const QString& text : shownTexts(&app)) {
            // The detector only leaves out texts that are also German, so it is used in the German
            // round alone. The Japanese round rests on the comparisons with `t`.
            if (language == QLatin1String("de") && italian_.matches(text))
                italian << text;
        }
        EXPECT_EQ(italian, QStringList());
        EXPECT_TRUE(uitest::renderToPng(&app, uitest::screenshotDir() + QStringLiteral("/stats-reopened-%1.png").arg(language)));

        // The table's own tour, as the statistics tab registered it.
        ASSERT_TRUE(ScreenTours::has(QStringLiteral("table")));
        // Empty while the tour runs. This keeps a tour that has not ended apart from one that
        // ended with false.
        std::optional<bool> completed;
        // The continuation writes to a local of this round by reference, so the round has to wait
        // for it before it ends.
        auto tour = ScreenTours::run(QStringLiteral("table")).then([&completed](bool done) { completed = done; });
        SpotlightOverlay* overlay = nullptr;
        // Being visible is not enough: the overlay must also report itself ready before its
        // buttons are read. Each poll searches for it again, for up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&app, &overlay] {
                overlay = app.findChild<SpotlightOverlay*>();
                return overlay && overlay->isVisible() && overlay->isReady();
            },
            5000));
        QStringList buttons;
        for (QAbstractButton* button : overlay->findChildren<QAbstractButton*>())
            buttons << button->text();
        // On failure the message lists all the button texts found, joined by bars, so a wrong
        // language can be read off at once.
        EXPECT_TRUE(buttons.contains(t.commonSkip().toUpper())) << buttons.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(uitest::renderToPng(&app, uitest::screenshotDir() + QStringLiteral("/spotlight-%1.png").arg(language)));
        // Ends the tour as not completed. The value given here has to arrive at the continuation
        // above.
        overlay->closeWith(false);
        ASSERT_TRUE(QTest::qWaitFor([&completed] { return completed.has_value(); }, 5000));
        // The false passed to closeWith came through as the result of the tour, so the ending was
        // reported and not just the overlay removed.
        EXPECT_EQ(completed, false);
    }
}

} // namespace
