/*
 * Checks the pages of the illustrated guides and of the practice sets, from their translated
 * sample texts up to the finished viewer. A page is a step with a title, a body and a list of
 * frames, and a frame is a function that builds a new widget each time it is called. The tests
 * call these functions and read the result through object names and dynamic properties, so those
 * names and properties are a contract with the mock widgets. The last test pushes the same steps
 * into a real viewer and looks for cut-off text.
 */
#include "features/tutorial/GuideChapters.h"
#include "features/tutorial/GuideCourt.h"
#include "features/tutorial/GuidePractice.h"
#include "features/tutorial/GuideScreen.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/tours/GuideMockText.h"
#include "logic/tours/TutorialChapters.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/PageNavigator.h"

#include <QLabel>
#include <memory>

namespace {

const char* const kLanguages[] = {"it", "en", "de", "fr", "es", "pl", "ja", "tr"};
// These keys are matched exactly, including case, and must stay apart from the chapter keys below,
// which lead to practice pages instead.
const char* const kGuides[] = {"cloud", "online", "chat", "notifiche", "traiettorie", "video", "cestino"};
// The order matters: the practice test pairs each key by index with its expected number of pages.
const char* const kChapters[] = {"squadra", "partita", "calendario", "allenamenti", "statistiche", "dati"};

// The pieces of one frame that a person reads, in order: the kind and what it says.
QStringList parts(QWidget* frame, const char* kind, const char* property = "text")
{
    // Matches by object name at any depth, parents before their children, so the order follows how
    // the frame was put together. Boolean properties come out as "true" or "false", and a property
    // that is not set gives an empty string, which still counts as an entry.
    QStringList found;
    for (QWidget* child : frame->findChildren<QWidget*>(QString::fromLatin1(kind)))
        found << child->property(property).toString();
    return found;
}

int count(QWidget* frame, const char* kind)
{
    return int(frame->findChildren<QWidget*>(QString::fromLatin1(kind)).size());
}

// Needs the full text of a label; a part of it does not match.
bool hasLabel(QWidget* frame, const QString& text)
{
    for (QLabel* label : frame->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

// Page and frame count from 0 and must exist. The widget has no parent and belongs to the caller,
// so strings and specs have to be copied out before the returned pointer goes away.
std::unique_ptr<QWidget> build(const QList<GuideStep>& steps, int page, int frame)
{
    return std::unique_ptr<QWidget>(steps.at(page).frames.at(frame)());
}

// Expected texts in these tests are English, so the examples are built from this table unless a
// test loops over the languages itself.
class GuidePagesTest : public VkTest {
protected:
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const QColor colour {0x6A, 0x1B, 0x9A};
};

TEST_F(GuidePagesTest, EveryLanguageHoldsTheItemsEachExampleReads)
{
    // Pairs a text getter with the number of items its example reads. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointer.
    struct Mock {
        QString (*text)(const AppLocalizations&);
        int items;
    };
#define MOCK(key, count) Mock{[](const AppLocalizations& t) { return t.key(); }, count}
    // Seven guides with four pages each come first, then the 15 practice pages. A failure reports
    // the position in this list, counted from 0: mock 27 is the last guide page and mock 28 is
    // prSq1M.
    const Mock mocks[] = {
        MOCK(guideCloud1M, 5), MOCK(guideCloud2M, 4), MOCK(guideCloud3M, 6),
        MOCK(guideCloud4M, 3), MOCK(guideOnline1M, 3), MOCK(guideOnline2M, 3),
        MOCK(guideOnline3M, 8), MOCK(guideOnline4M, 4), MOCK(guideChat1M, 3),
        MOCK(guideChat2M, 3), MOCK(guideChat3M, 5), MOCK(guideChat4M, 4),
        MOCK(guideNotif1M, 6), MOCK(guideNotif2M, 4), MOCK(guideNotif3M, 4),
        MOCK(guideNotif4M, 3), MOCK(guideTraj1M, 2), MOCK(guideTraj2M, 2),
        MOCK(guideTraj3M, 3), MOCK(guideTraj4M, 2), MOCK(guideVideo1M, 3),
        MOCK(guideVideo2M, 3), MOCK(guideVideo3M, 3), MOCK(guideVideo4M, 4),
        MOCK(guideTrash1M, 5), MOCK(guideTrash2M, 3), MOCK(guideTrash3M, 4),
        MOCK(guideTrash4M, 3), MOCK(prSq1M, 4), MOCK(prSq2M, 5),
        MOCK(prSq3M, 4), MOCK(prPa1M, 12), MOCK(prPa2M, 5),
        MOCK(prPa3M, 3), MOCK(prCa1M, 6), MOCK(prCa2M, 4),
        MOCK(prCa3M, 3), MOCK(prSc1M, 4), MOCK(prSc2M, 4),
        MOCK(prSt1M, 6), MOCK(prSt2M, 4), MOCK(prDa1M, 4),
        MOCK(prDa2M, 5),
    };
#undef MOCK
    for (const char* code : kLanguages) {
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(code));
        for (int i = 0; i < int(std::size(mocks)); ++i) {
            const QString text = mocks[i].text(t);
            // The number is a minimum: a translation may hold more items, but with fewer the
            // example would lack a text that it reads.
            EXPECT_GE(GuideMockText(text).size(), mocks[i].items) << code << " mock " << i << ": " << text.toStdString();
        }
    }
}

TEST_F(GuidePagesTest, EveryGuideHasFourPagesOfSeveralFramesAndOtherKeysHaveNone)
{
    for (const char* code : kLanguages) {
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(code));
        for (const char* key : kGuides) {
            SCOPED_TRACE(std::string(code) + " " + key);
            const QList<GuideStep> steps = GuideChapters::steps(QString::fromLatin1(key), t, colour);
            // Stops at a wrong number of pages, since the checks below would then describe some
            // other page.
            ASSERT_EQ(steps.size(), 4);
            for (const GuideStep& step : steps) {
                EXPECT_FALSE(step.title.isEmpty());
                EXPECT_FALSE(step.body.isEmpty());
                EXPECT_GE(step.frames.size(), 2);
                // Building each frame once also shows that the language's texts are enough for it.
                // The temporary pointer deletes the widget straight away.
                for (const GuideFrame& frame : step.frames)
                    EXPECT_NE(std::unique_ptr<QWidget>(frame()), nullptr);
            }
        }
    }
    EXPECT_EQ(GuideChapters::steps(QStringLiteral("cloud"), en, colour).first().title, en.guideCloud1T());
    // "Cloud" fails on its capital, "squadra" is a chapter with practice pages, and "trash" is not
    // a key because that guide is called "cestino".
    for (const char* other : {"Cloud", "squadra", "", "trash"})
        EXPECT_TRUE(GuideChapters::steps(QString::fromLatin1(other), en, colour).isEmpty()) << other;
}

TEST_F(GuidePagesTest, TheGuidesExamplesChangeFrameByFrameAsTheyShould)
{
    // Arrow maps: all five shots with no chip selected, then each third with its chip.
    const QList<GuideStep> traj = GuideChapters::steps(QStringLiteral("traiettorie"), en, colour);
    // Page index 2 holds the arrow maps. The shots per third add up to the whole, 2 + 1 + 2 = 5,
    // and agree with the chips: 2 of 5 is 40% and 1 of 5 is 20%.
    QList<int> arrows;
    QList<QStringList> selected;
    for (int f = 0; f < 4; ++f) {
        // The frame is kept in a variable because the court and the pills found in it are used
        // over several statements.
        auto frame = build(traj, 2, f);
        arrows << int(frame->findChild<GuideCourt*>()->spec().arrows.size());
        QStringList on;
        for (QWidget* pill : frame->findChildren<QWidget*>(QStringLiteral("guide-pill")))
            if (pill->property("selected").toBool())
                on << pill->property("text").toString();
        selected << on;
    }
    EXPECT_EQ(arrows, (QList<int>{5, 2, 1, 2}));
    EXPECT_EQ(selected, (QList<QStringList>{{}, {"Left 40%"}, {"Center 20%"}, {"Right 40%"}}));
    // The magnifier page: off, then on over the touch point; the dot map labels its cell.
    EXPECT_FALSE(build(traj, 1, 0)->findChild<GuideCourt*>()->spec().lens.has_value());
    EXPECT_EQ(build(traj, 1, 1)->findChild<GuideCourt*>()->spec().lens, QPointF(0.22, 0.88));
    // The spec is copied, not held by reference, since the frame that owns the court is deleted at
    // the end of this statement.
    const GuideCourt::Spec dotMap = build(traj, 3, 1)->findChild<GuideCourt*>()->spec();
    EXPECT_EQ(dotMap.spots.size(), 6);
    EXPECT_EQ(dotMap.cell, 0);
    EXPECT_EQ(dotMap.cellLabel, QStringLiteral("50%"));

    // Alert switches: all on, then one more off per frame from the top.
    const QList<GuideStep> notif = GuideChapters::steps(QStringLiteral("notifiche"), en, colour);
    // Each frame becomes one string of switch states from top to bottom, so frame f should begin
    // with f times "false".
    QStringList switches;
    for (int f = 0; f < 4; ++f)
        switches << parts(build(notif, 2, f).get(), "guide-toggle", "on").join(QLatin1Char(','));
    EXPECT_EQ(switches, (QStringList{"true,true,true,true", "false,true,true,true", "false,false,true,true",
                            "false,false,false,true"}));
    EXPECT_EQ(count(build(notif, 0, 2).get(), "guide-notification"), 3);

    // Who sees what: one, two, three messages, the visibility chip only at the end.
    const QList<GuideStep> chat = GuideChapters::steps(QStringLiteral("chat"), en, colour);
    // One entry per frame: the messages pile up while the chip appears in the third frame only.
    QList<int> bubbles, chips;
    for (int f = 0; f < 3; ++f) {
        auto frame = build(chat, 3, f);
        bubbles << count(frame.get(), "guide-bubble");
        chips << count(frame.get(), "guide-pill");
    }
    EXPECT_EQ(bubbles, (QList<int>{1, 2, 3}));
    EXPECT_EQ(chips, (QList<int>{0, 0, 1}));
    const QStringList authors = parts(build(chat, 3, 2).get(), "guide-bubble", "title");
    // The indexes below, up to authors[2], rely on this size.
    ASSERT_EQ(authors.size(), 3);
    EXPECT_TRUE(authors[0].startsWith(QStringLiteral("Coach · ")));
    // The short names in the first chat are the short forms of the full names.
    const QStringList shortAuthors = parts(build(chat, 0, 1).get(), "guide-bubble", "title");
    ASSERT_EQ(shortAuthors.size(), 2);
    // Drops everything up to the first " · ", then keeps the first word and the initial of the
    // last one: "Coach · Marco Conti" would become "Marco C.".
    auto shortForm = [](const QString& author) {
        const QStringList words = author.section(QStringLiteral(" · "), 1).split(QLatin1Char(' '));
        return words.first() + QLatin1Char(' ') + words.last().left(1) + QLatin1Char('.');
    };
    // The two authors of the first chat are the first and third of the later one, so a translation
    // that renames a person has to change both texts.
    EXPECT_EQ(shortAuthors[0], shortForm(authors[0]));
    EXPECT_EQ(shortAuthors[1], shortForm(authors[2]));

    // Cloud: the account switch follows the sync; the sample values of every language.
    const QList<GuideStep> cloud = GuideChapters::steps(QStringLiteral("cloud"), en, colour);
    EXPECT_EQ(parts(build(cloud, 0, 0).get(), "guide-toggle", "on"), QStringList{"false"});
    EXPECT_EQ(parts(build(cloud, 0, 1).get(), "guide-phone", "active"), (QStringList{"true", "true"}));
    const QList<GuideStep> online = GuideChapters::steps(QStringLiteral("online"), en, colour);
    EXPECT_EQ(parts(build(online, 1, 1).get(), "guide-row", "title"), QStringList{"Falcons U19"});
    const QList<GuideStep> video = GuideChapters::steps(QStringLiteral("video"), en, colour);
    EXPECT_EQ(parts(build(video, 0, 0).get(), "guide-field", "placeholder"), QStringList{"true"});
    // value(0) gives an empty string for an empty list, so a missing field fails the check instead
    // of reading out of range.
    EXPECT_TRUE(parts(build(video, 0, 1).get(), "guide-field").value(0).startsWith(QStringLiteral("https://youtu.be/")));
    EXPECT_EQ(parts(build(video, 1, 0).get(), "guide-row", "sub"), QStringList{"3-1"});
    const QList<GuideStep> trash = GuideChapters::steps(QStringLiteral("cestino"), en, colour);
    EXPECT_EQ(count(build(trash, 3, 0).get(), "guide-row"), 1);
    EXPECT_EQ(count(build(trash, 3, 2).get(), "guide-row"), 3);
    // The text must match in full, number included, so the sample's days and the English wording
    // are both fixed here.
    EXPECT_EQ(parts(build(trash, 2, 1).get(), "guide-row", "sub"), QStringList{"Deletes itself in 15 days"});
}

TEST_F(GuidePagesTest, PracticePagesBelongToTheSixTourChaptersOnly)
{
    // One number for each entry of kChapters, in the same order: "squadra" has 3 pages and "dati"
    // has 2.
    const int pages[] = {3, 3, 3, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const QString key = QString::fromLatin1(kChapters[i]);
        EXPECT_TRUE(GuidePractice::has(key));
        for (const char* code : kLanguages) {
            const QList<GuideStep> steps = GuidePractice::steps(key, lookupAppLocalizations(QString::fromLatin1(code)), colour);
            ASSERT_EQ(steps.size(), pages[i]) << key.toStdString() << " " << code;
            for (const GuideStep& step : steps) {
                // Practice pages need at least three frames, one more than the guides' minimum.
                EXPECT_GE(step.frames.size(), 3);
                for (const GuideFrame& frame : step.frames)
                    EXPECT_NE(std::unique_ptr<QWidget>(frame()), nullptr);
            }
        }
    }
    // An unknown key must be refused by has() and give no steps; the guides' own keys count as
    // unknown here.
    for (const char* other : {"Squadra", "cloud", "cestino", ""}) {
        EXPECT_FALSE(GuidePractice::has(QString::fromLatin1(other))) << other;
        EXPECT_TRUE(GuidePractice::steps(QString::fromLatin1(other), en, colour).isEmpty());
    }

    // Opened for an unknown key it is still a viewer, neutral and without pages.
    QWidget window;
    // The language is set on the window before a screen is made from it, which is why the title is
    // expected in English. The screens are declared after the window, so they are destroyed before
    // it.
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    std::unique_ptr<GuideScreen> odd(GuidePractice::screen(&window, QStringLiteral("Squadra")));
    EXPECT_EQ(odd->colour(), QColor(0x26, 0x32, 0x38));
    // An unknown key still yields a screen with a title and a neutral colour, so a caller gets
    // something it can show even when there is nothing to page through.
    EXPECT_EQ(odd->stepCount(), 0);
    EXPECT_EQ(odd->title(), QStringLiteral("Try it yourself"));
    std::unique_ptr<GuideScreen> team(GuidePractice::screen(&window, QStringLiteral("squadra")));
    EXPECT_EQ(team->colour(), QColor(0x00, 0x89, 0x7B));
    EXPECT_EQ(team->stepCount(), 3);
}

TEST_F(GuidePagesTest, ThePracticeExamplesShowWhatTheirPagesTeach)
{
    const QList<GuideStep> team = GuidePractice::steps(QStringLiteral("squadra"), en, colour);
    // The roster fills up: the empty-roster card and the button, then one and two players.
    auto empty = build(team, 0, 0);
    // An empty roster is itself drawn as a row, so a count of rows alone would not tell it from a
    // roster with one player.
    EXPECT_EQ(parts(empty.get(), "guide-row", "title"), QStringList{"The roster is empty"});
    EXPECT_EQ(parts(empty.get(), "guide-button"), QStringList{"Add player"});
    EXPECT_EQ(parts(build(team, 0, 2).get(), "guide-row", "title").size(), 2);
    // The search narrows: all three, the two with "ma", then none and the no-results text.
    QList<QStringList> found;
    // One list of names per frame, which keeps the third frame visible as an empty list in the
    // comparison.
    for (int f = 0; f < 3; ++f)
        found << parts(build(team, 1, f).get(), "guide-row", "title");
    EXPECT_EQ(found, (QList<QStringList>{{"Marco Conti", "Tommaso Riva", "Luca Ferri"}, {"Marco Conti", "Tommaso Riva"}, {}}));
    // In every language "ma" keeps the first two names and drops the third.
    for (const QString language : { "en", "es", "fr", "de", "it", "ja", "pl", "tr" }) {
        // The sample text is a list separated by "|"; items 1 to 3 are the names, and item 0 is
        // skipped.
        const QStringList names = lookupAppLocalizations(language).prSq2M().split(u'|').mid(1, 3);
        QList<bool> matches;
        for (const QString& name : names)
            matches << name.toLower().contains(QStringLiteral("ma"));
        // Lower case is needed for a name that starts with "Ma". "Marco" matches at the start,
        // "Tommaso" in the middle and "Luca Ferri" not at all, so a translator who changes these
        // names must keep that pattern.
        EXPECT_EQ(matches, (QList<bool>{true, true, false})) << language.toStdString();
    }
    auto none = build(team, 1, 2);
    EXPECT_TRUE(hasLabel(none.get(), QStringLiteral("No results")));
    // The search field starts with its placeholder and holds the typed "ma" in the next frame.
    EXPECT_EQ(parts(build(team, 1, 0).get(), "guide-search", "placeholder"), QStringList{"true"});
    EXPECT_EQ(parts(build(team, 1, 1).get(), "guide-search"), QStringList{"ma"});

    // Training: the button goes once three exercises are in; the done line only at the end.
    const QList<GuideStep> sheets = GuidePractice::steps(QStringLiteral("allenamenti"), en, colour);
    // Both lists have one entry per frame, taken from two different pages: the button is counted
    // on the first and the done line on the second.
    QList<int> buttons, done;
    for (int f = 0; f < 4; ++f) {
        buttons << count(build(sheets, 0, f).get(), "guide-button");
        done << count(build(sheets, 1, f).get(), "guide-done");
    }
    EXPECT_EQ(buttons, (QList<int>{1, 1, 1, 0}));
    EXPECT_EQ(done, (QList<int>{0, 0, 0, 1}));

    // Rankings: places 1 to 3 before the names, fixed values per criterion.
    const QList<GuideStep> stats = GuidePractice::steps(QStringLiteral("statistiche"), en, colour);
    const QStringList ranking = parts(build(stats, 0, 2).get(), "guide-row", "title");
    // Guards the three indexes in the loop below.
    ASSERT_EQ(ranking.size(), 3);
    // The place is part of the row's title, so it is read from the text: index 0 must begin with
    // "1. ".
    for (int place = 0; place < 3; ++place)
        EXPECT_TRUE(ranking[place].startsWith(QStringLiteral("%1. ").arg(place + 1))) << ranking[place].toStdString();
    auto chart = build(stats, 1, 1);
    EXPECT_TRUE(hasLabel(chart.get(), QStringLiteral("Match 2 · Efficacy 45%")));

    // Scouting: three taps, the player then the skill chosen, then the recorded action.
    const QList<GuideStep> match = GuidePractice::steps(QStringLiteral("partita"), en, colour);
    // Collects the selected pills over all three frames, so the order shows the sequence of taps.
    // Just two are expected in total, the second being the skill, which means that no choice stays
    // selected into a later frame.
    QStringList chosen;
    for (int f = 0; f < 3; ++f) {
        const auto frame = build(match, 0, f);
        for (QWidget* pill : frame->findChildren<QWidget*>(QStringLiteral("guide-pill")))
            if (pill->property("selected").toBool())
                chosen << pill->property("text").toString();
    }
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.value(1), QStringLiteral("Attack"));
    // The last frame still holds both groups of pills, four and six, so the choices stay on screen
    // after the action is recorded.
    EXPECT_EQ(count(build(match, 0, 2).get(), "guide-pill"), 4 + 6);
    // Counts the filled dots only; the empty ones are reported as "false" and left out.
    EXPECT_EQ(parts(build(match, 2, 1).get(), "guide-dot", "filled").count(QStringLiteral("true")), 5);

    // Deleting everything asks twice in dialog mocks with two answers.
    const QList<GuideStep> data = GuidePractice::steps(QStringLiteral("dati"), en, colour);
    // The comparison also fixes the order of the answers, with the cancelling one first.
    EXPECT_EQ(parts(build(data, 1, 2).get(), "guide-button"), (QStringList{"Cancel", "Confirm"}));
}

// Every page of every guide and practice set, each frame, as a person would see it
// in the viewer: nothing cut off, in three languages, at the small window size.
TEST_F(GuidePagesTest, ScreenshotsOfEveryPageShowNoCutText)
{
    for (const char* code : {"en", "de", "ja"}) {
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(code));
        QWidget window;
        AppLocale::setContextLanguage(&window, QString::fromLatin1(code));
        // The window is the parent and frees the navigator. The root label gives pop() a page to
        // go back to after each set.
        auto* navigator = new PageNavigator(&window);
        navigator->setRoot(new QLabel(QStringLiteral("home")));
        window.resize(1024, 700);
        navigator->resize(1024, 700);
        window.show();
        // Pairs the name used in the picture files with the steps to show. A chapter with a guide
        // takes its pages from the guide; one without takes its practice pages, with a prefix that
        // keeps the file names apart.
        QList<std::pair<QString, QList<GuideStep>>> sets;
        for (const TutorialChapter& chapter : TutorialChapters::all(t)) {
            const QColor c = QColor::fromRgba(chapter.colour);
            if (chapter.guide)
                sets.append({*chapter.guide, GuideChapters::steps(*chapter.guide, t, c)});
            else
                sets.append({QStringLiteral("practice-") + chapter.key, GuidePractice::steps(chapter.key, t, c)});
        }
        for (const auto& [name, steps] : sets) {
            // Made on the heap with the navigator as parent and then pushed, so the test does not
            // delete it and must not use the pointer after pop().
            auto* guide = new GuideScreen(name, QColor(0x15, 0x65, 0xC0), steps, navigator);
            navigator->push(guide);
            for (int s = 0; s < guide->stepCount(); ++s) {
                // Goes to the page, whose first frame is expected to be showing. The later frames
                // are reached by tapping the example, one step per tap, so the inner loop cannot
                // skip a frame or change its order.
                guide->go(s);
                for (int f = 0; f < steps[s].frames.size(); ++f) {
                    if (f > 0)
                        guide->tapExample();
                    // Lets pending layout and paint work finish, so that the picture and the text
                    // check see the settled frame.
                    uitest::processEvents();
                    // Pages and frames count from 1 in the names: the first frame of the cloud
                    // guide in English is guide-en-cloud-p1-f1.
                    const QString file = QStringLiteral("guide-%1-%2-p%3-f%4").arg(QString::fromLatin1(code), name).arg(s + 1).arg(f + 1);
                    // Every frame in English; the first frame of each page in the other two.
                    if (f == 0 || QLatin1StringView(code) == QLatin1StringView("en"))
                        EXPECT_FALSE(uitest::shoot(&window, file).isNull()) << file.toStdString();
                    // Runs for each frame in all three languages, including the German and
                    // Japanese frames that get no picture.
                    const QStringList cut = uitest::clippedTexts(guide->currentFrame());
                    EXPECT_TRUE(cut.isEmpty()) << file.toStdString() << ": " << cut.join(QLatin1Char('|')).toStdString();
                }
            }
            navigator->pop();
            // Gives the navigator a chance to finish leaving this screen before the next set is
            // pushed.
            uitest::processEvents();
        }
    }
}

} // namespace
