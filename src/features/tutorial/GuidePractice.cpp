/*
 * Turns a chapter key into practice steps and, through GuidePractice::screen, into a finished
 * GuideScreen in the chapter's colour. steps picks one of the builders below, and each returns
 * titles, bodies and lists of frames. The frames make their widgets when called and keep copies of
 * the texts and colours, because by then the builder has returned. Sample texts are picked by
 * position from GuideMockText, so a translation has to keep the order of its entries. The
 * demonstrations keep no state: what a tap seems to change is simply the next frame, built with
 * another parameter.
 */
#include "features/tutorial/GuidePractice.h"

#include "features/tutorial/GuideArt.h"
#include "features/tutorial/GuideScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/tours/GuideMockText.h"
#include "logic/tours/TutorialChapters.h"

#include <QPainter>
#include <QWidget>

namespace {

using A = GuideArt;
using M = GuideMockText;

const QColor kGreen = QColor::fromRgba(GuideArt::kGreen);
const QColor kRed = QColor::fromRgba(GuideArt::kRed);
const QColor kOrange = QColor::fromRgba(GuideArt::kOrange);
const QColor kBlueGrey = QColor::fromRgba(GuideArt::kBlueGrey);
const QColor kInk = QColor::fromRgba(GuideArt::kInk);

// Three bars on one baseline, spread evenly, the highlighted one in full colour.
class BarChart : public QWidget {
public:
    BarChart(QList<int> values, int highlighted, QColor colour)
        : values_(std::move(values)), highlighted_(highlighted), colour_(colour)
    {
        setObjectName(QStringLiteral("guide-bars"));
        // Makes the chosen bar readable from outside, as it otherwise exists only in the painting.
        setProperty("highlighted", highlighted);
        setFixedHeight(120);
        // Three bars of 54 fit exactly into this width, so the space computed in paintEvent does
        // not become negative for three values.
        setMinimumWidth(3 * 54);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        const int count = int(values_.size());
        // The rest of the width is shared out before, between and after the bars. With three bars
        // at a width of 270 that is (270 - 162) / 4 = 27, so the bars start at 27, 108 and 189.
        const qreal space = (width() - count * 54.0) / (count + 1);
        for (int i = 0; i < count; ++i) {
            // A value of 45 becomes 103.5 of the 120 available. The scale is fixed, so 52 is the
            // largest whole value that still fits; 53 would reach past the top edge.
            const qreal barHeight = values_[i] * 2.3;
            QColor fill = colour_;
            if (i != highlighted_)
                fill.setAlphaF(0.25);
            painter.setBrush(fill);
            const QRectF bar(space + i * (54 + space), height() - barHeight, 54, barHeight);
            painter.drawRoundedRect(bar, 8, 8);
        }
    }

private:
    QList<int> values_;
    int highlighted_;
    QColor colour_;
};

// The first discs are green and the rest grey: dots(10, 5) gives five of each. The property on
// each disc tells its state without looking at the colour.
QWidget* dots(int count, int filled)
{
    QList<QWidget*> discs;
    for (int i = 0; i < count; ++i) {
        QWidget* disc = A::disc(nullptr, i < filled ? QColor(0x43, 0xA0, 0x47) : QColor(0xE0, 0xE0, 0xE0), 18);
        disc->setObjectName(QStringLiteral("guide-dot"));
        disc->setProperty("filled", i < filled);
        discs << disc;
    }
    return A::chipRow(discs, 6);
}

QList<GuideStep> team(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.prSq1M()), m2(t.prSq2M()), m3(t.prSq3M());
    // With an empty list the grey row with entry 1 stands in for the people. The button follows in
    // every state, so it moves down as the list grows from none to two.
    auto roster = [m1, c](QStringList lines) -> GuideFrame {
        return [m1, c, lines] {
            QList<QWidget*> parts;
            if (lines.isEmpty())
                parts << A::row(AppIconKind::group, m1[1], kBlueGrey) << A::gap(6);
            for (const QString& line : lines)
                parts << A::row(AppIconKind::person, line, c) << A::gap(6);
            parts << A::gap(4) << A::button(m1[0], c, true, AppIconKind::add);
            return A::column(parts);
        };
    };
    // Filters the three names in entries 1 to 3 as the real list would look after typing. Entry 0
    // is the placeholder of the search field and entry 4 the text shown when nothing matches.
    auto find = [m2, c](QString query) -> GuideFrame {
        return [m2, c, query] {
            QList<QWidget*> parts {GuidePractice::search(query, m2[0]), A::gap(10)};
            bool any = false;
            for (int i = 1; i <= 3; ++i) {
                // Only the name is put into lower case, so the query has to be passed in lower
                // case already. An empty query keeps all three names.
                if (query.isEmpty() || m2[i].toLower().contains(query)) {
                    parts << A::row(AppIconKind::person, m2[i], c) << A::gap(6);
                    any = true;
                }
            }
            if (!any)
                parts << A::text(m2[4], QColor(0x78, 0x90, 0x9C), 13);
            return A::column(parts);
        };
    };
    // The person in entry 0 stays the same; colour, icon and second line change together. sub is
    // the position of that line, 1 to 3.
    auto certificate = [m3](QColor colour, int sub, AppIconKind icon) -> GuideFrame {
        return [m3, colour, sub, icon] {
            return A::column({A::row(AppIconKind::person, m3[0], colour, m3[sub], A::icon(icon, colour, 22))});
        };
    };
    return {
        {t.prSq1T(), t.prSq1B(), {roster({}), roster({m1[2]}), roster({m1[2], m1[3]})}},
        {t.prSq2T(), t.prSq2B(), {find(QString()), find(QStringLiteral("ma")), find(QStringLiteral("zz"))}},
        {t.prSq3T(), t.prSq3B(),
            {certificate(kGreen, 1, AppIconKind::verified), certificate(kOrange, 2, AppIconKind::warning),
                certificate(kRed, 3, AppIconKind::error)}},
    };
}

QList<GuideStep> match(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.prPa1M()), m2(t.prPa2M()), m3(t.prPa3M());
    // The texts of this page hold three kinds of entry one after another: captions from 0, players
    // from 3 and skills from 6. Adding a player would shift all that follow, entries 10 and 11 in
    // the last frame included.
    const QStringList players = m1.range(3, 5);
    const QStringList skills = m1.range(6, 9);
    const QStringList ratings {QStringLiteral("#"), QStringLiteral("+"), QStringLiteral("!"), QStringLiteral("/"),
        QStringLiteral("-"), QStringLiteral("=")};
    const Qt::Alignment left = Qt::AlignLeft;
    // Each frame shows the choice made in the one before as marked and offers the next list with
    // nothing marked: player 0, then skill 2, then the ratings. The last frame confirms the entry
    // and offers to undo it.
    QList<GuideFrame> taps {
        [=] { return A::column({GuidePractice::caption(m1[0], c), A::choices(players, std::nullopt, c)}, left); },
        [=] {
            return A::column({GuidePractice::caption(m1[1], c), A::choices(players, 0, c), A::gap(8),
                                 A::choices(skills, std::nullopt, c)},
                left);
        },
        [=] {
            return A::column({GuidePractice::caption(m1[2], c), A::choices(skills, 2, c), A::gap(8),
                                 A::choices(ratings, std::nullopt, c)},
                left);
        },
        [=] {
            return A::column({A::row(AppIconKind::checkCircle, m1[10], kGreen), A::gap(10),
                A::button(m1[11], kOrange, false, AppIconKind::undo)});
        },
    };
    auto score = [m2](int title, int sub, QColor colour, AppIconKind icon) -> GuideFrame {
        return [=] {
            return A::column({A::row(AppIconKind::volleyball, m2[title], colour, m2[sub], A::icon(icon, colour, 22))});
        };
    };
    // Ten empty dots, then five of ten filled, then the result as a large text. That text comes
    // from the translation and is not worked out from the dots, so both have to agree.
    QList<GuideFrame> percentages {
        [=] { return A::column({GuidePractice::caption(m3[0], c), dots(10, 0)}); },
        [=] { return A::column({GuidePractice::caption(m3[1], c), dots(10, 5)}); },
        [=] { return A::column({A::text(m3[2], c, 26, 900, Qt::AlignCenter)}); },
    };
    return {
        {t.prPa1T(), t.prPa1B(), taps},
        {t.prPa2T(), t.prPa2B(),
            {score(0, 1, kGreen, AppIconKind::checkCircle), score(0, 2, kRed, AppIconKind::error),
                score(3, 4, kGreen, AppIconKind::checkCircle)}},
        {t.prPa3T(), t.prPa3B(), percentages},
    };
}

QList<GuideStep> calendar(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.prCa1M()), m2(t.prCa2M()), m3(t.prCa3M());
    // Entries 0 to 2 name the views and 3 to 5 belong to them in the same order: view(2) marks the
    // third choice and shows entry 5 with the third icon.
    auto view = [m1, c](int v) -> GuideFrame {
        return [m1, c, v] {
            static const AppIconKind icons[] = {AppIconKind::today, AppIconKind::viewWeek, AppIconKind::calendarMonth};
            return A::column({A::choices(m1.range(0, 2), v, c), A::gap(12), A::row(icons[v], m1[3 + v], c)});
        };
    };
    // Entry 0 is the person, so the text for state s is found at 1 + s. Row, icon and text all
    // take the colour of the state; s has to stay within 0 to 2, as the arrays are read unchecked.
    auto status = [m2](int s) -> GuideFrame {
        return [m2, s] {
            static const AppIconKind icons[] = {AppIconKind::checkCircle, AppIconKind::cancel, AppIconKind::healing};
            const QColor colours[] = {kGreen, kRed, kOrange};
            const QColor colour = colours[s];
            QWidget* state = A::line({A::icon(icons[s], colour, 20), A::text(m2[1 + s], colour, 14, 700, Qt::AlignLeft, false)},
                GuideArt::RowKind::start, 6);
            return A::column({A::row(AppIconKind::person, m2[0], colour, std::nullopt, state)});
        };
    };
    // The copy in the last frame repeats the title of the original, entry 0, and is told apart by
    // its green colour and its second line.
    QList<GuideFrame> duplicate {
        [=] {
            return A::column({A::row(AppIconKind::dumbbell, m3[0], c, std::nullopt, A::icon(AppIconKind::moreVertical, kInk, 22))});
        },
        [=] { return A::column({A::row(AppIconKind::dumbbell, m3[0], c), A::gap(6), A::row(AppIconKind::copy, m3[1], c)}); },
        [=] {
            return A::column({A::row(AppIconKind::dumbbell, m3[0], c), A::gap(6), A::row(AppIconKind::dumbbell, m3[0], kGreen, m3[2])});
        },
    };
    return {
        {t.prCa1T(), t.prCa1B(), {view(0), view(1), view(2)}},
        {t.prCa2T(), t.prCa2B(), {status(0), status(1), status(2)}},
        {t.prCa3T(), t.prCa3B(), duplicate},
    };
}

QList<GuideStep> sheets(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.prSc1M()), m2(t.prSc2M());
    // Entry 0 is the button, so the exercises count from 1: build(2) shows entries 1 and 2 and the
    // button. With all three in place the button is left out.
    auto build = [m1, c](int n) -> GuideFrame {
        return [m1, c, n] {
            QList<QWidget*> parts;
            for (int i = 1; i <= n; ++i)
                parts << A::row(AppIconKind::dumbbell, m1[i], c) << A::gap(6);
            if (n < 3)
                parts << A::button(m1[0], c, true, AppIconKind::add);
            return A::column(parts);
        };
    };
    // The first d rows are ticked and the others open: check(1) ticks row 0 only. The closing
    // message appears once all three are ticked.
    auto check = [m2](int d) -> GuideFrame {
        return [m2, d] {
            QList<QWidget*> parts;
            for (int i = 0; i < 3; ++i) {
                parts << (i < d ? A::row(AppIconKind::checkCircle, m2[i], kGreen)
                                : A::row(AppIconKind::radioUnchecked, m2[i], kBlueGrey))
                      << A::gap(6);
            }
            if (d == 3)
                parts << A::done(m2[3], kGreen);
            return A::column(parts);
        };
    };
    return {
        {t.prSc1T(), t.prSc1B(), {build(0), build(1), build(2), build(3)}},
        {t.prSc2T(), t.prSc2B(), {check(0), check(1), check(2), check(3)}},
    };
}

QList<GuideStep> stats(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.prSt1M()), m2(t.prSt2M());
    // The table has one line for each criterion, already in the order of the places; nothing is
    // sorted here. The first two lines run from the highest value down, the third from the lowest
    // up. player is a position in m1, where 0 to 2 are the criteria and the names start at 3:
    // rank(1) puts entry 4 first with 42%.
    auto rank = [m1, c](int criterion) -> GuideFrame {
        return [m1, c, criterion] {
            struct Place {
                int player;
                const char* value;
            };
            static const Place table[3][3] = {
                {{3, "12"}, {4, "9"}, {5, "4"}},
                {{4, "42%"}, {5, "35%"}, {3, "28%"}},
                {{5, "2"}, {3, "5"}, {4, "6"}},
            };
            QList<QWidget*> parts {A::choices(m1.range(0, 2), criterion, c), A::gap(10)};
            for (int place = 0; place < 3; ++place) {
                const Place& entry = table[criterion][place];
                const QColor colour = place == 0 ? QColor(0xFF, 0x8F, 0x00) : kBlueGrey;
                // The name is filled in last, so a percent sign in it could not be taken for a
                // place still to be replaced.
                parts << A::row(AppIconKind::trophy, QStringLiteral("%1. %2").arg(place + 1).arg(m1[entry.player]), colour,
                             std::nullopt, A::text(QString::fromLatin1(entry.value), kInk, 15, 900, Qt::AlignRight, false))
                      << A::gap(6);
            }
            return A::column(parts);
        };
    };
    // chart(1) marks the second bar and reads entry 1, a dot, entry 3 and 45%. The values stand
    // here twice, for the caption and for the bars, and have to be changed together.
    auto chart = [m2, c](int k) -> GuideFrame {
        return [m2, c, k] {
            static const int values[] = {30, 45, 38};
            const QString caption = m2[k] + QStringLiteral(" · ") + m2[3] + QLatin1Char(' ') + QString::number(values[k])
                + QLatin1Char('%');
            return A::column({new BarChart({30, 45, 38}, k, c), A::gap(8), A::text(caption, c, 14, 900, Qt::AlignCenter)});
        };
    };
    return {
        {t.prSt1T(), t.prSt1B(), {rank(0), rank(1), rank(2)}},
        {t.prSt2T(), t.prSt2B(), {chart(0), chart(1), chart(2)}},
    };
}

QList<GuideStep> data(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.prDa1M()), m2(t.prDa2M());
    // Two questions in a row use the same box and the same pair of answers, entries 3 and 4; only
    // the message changes, from entry 1 to entry 2.
    auto dialog = [m2](int message) -> GuideFrame {
        return [m2, message] {
            QWidget* box = A::box(A::text(m2[message], kInk, 14, 700, Qt::AlignCenter), QColor(0xF4, 0x43, 0x36, 15), 12,
                QMargins(14, 14, 14, 14), QColor(0xEF, 0x9A, 0x9A), 1);
            QWidget* answers = A::line({A::button(m2[3], kBlueGrey, false), A::button(m2[4], kRed, true)},
                GuideArt::RowKind::equal, 8);
            return A::column({box, A::gap(10), answers});
        };
    };
    const Qt::Alignment centre = Qt::AlignHCenter;
    return {
        {t.prDa1T(), t.prDa1B(),
            {[=] { return A::column({A::button(m1[0], c, true, AppIconKind::upload)}, centre); },
                [=] { return A::column({A::row(AppIconKind::document, m1[1], c)}); },
                [=] { return A::column({A::button(m1[2], c, true, AppIconKind::download)}, centre); },
                [=] { return A::column({A::done(m1[3], c)}); }}},
        {t.prDa2T(), t.prDa2B(),
            {[=] { return A::column({A::button(m2[0], kRed, false, AppIconKind::deleteForever)}, centre); }, dialog(1),
                dialog(2)}},
    };
}

} // namespace

// Having a tour colour is what makes a chapter count here, while steps() goes by its own list of
// keys. A new chapter therefore needs both: a colour in TutorialChapters and a branch below.
bool GuidePractice::has(const QString& chapter)
{
    return TutorialChapters::tourColour(chapter).has_value();
}

// Only the builder of the requested chapter runs. The comparison is exact, and a key without a
// branch gives an empty list.
QList<GuideStep> GuidePractice::steps(const QString& chapter, const AppLocalizations& t, const QColor& colour)
{
    if (chapter == QLatin1StringView("squadra"))
        return team(t, colour);
    if (chapter == QLatin1StringView("partita"))
        return match(t, colour);
    if (chapter == QLatin1StringView("calendario"))
        return calendar(t, colour);
    if (chapter == QLatin1StringView("allenamenti"))
        return sheets(t, colour);
    if (chapter == QLatin1StringView("statistiche"))
        return stats(t, colour);
    if (chapter == QLatin1StringView("dati"))
        return data(t, colour);
    return {};
}

// Takes the texts that belong to the context widget, or the general ones when there is none. A
// chapter without a tour colour falls back to the neutral colour. The context is also passed on to
// the new screen as its last argument.
GuideScreen* GuidePractice::screen(QWidget* context, const QString& chapter)
{
    const AppLocalizations& t = context ? AppLocale::textsOf(context) : AppLocale::texts();
    const QColor colour = QColor::fromRgba(TutorialChapters::tourColour(chapter).value_or(TutorialChapters::kNeutralColour));
    return new GuideScreen(t.guidePractice(), colour, steps(chapter, t, colour), context);
}

// Brings its own gap of 8 below the text, so the frames can put the choices right after it.
QWidget* GuidePractice::caption(const QString& text, const QColor& colour)
{
    return A::column({A::text(text, colour, 12.5, 800), A::gap(8)});
}

// A drawn search field that accepts no typing. An empty query shows the placeholder in a lighter
// grey. The text property holds whatever is visible, so the placeholder property is needed to tell
// a hint from a real query.
QWidget* GuidePractice::search(const QString& query, const QString& placeholder)
{
    const bool empty = query.isEmpty();
    QWidget* line = A::line({A::icon(AppIconKind::search, QColor(0x78, 0x90, 0x9C), 20),
                                A::text(empty ? placeholder : query, empty ? QColor(0x90, 0xA4, 0xAE) : kInk, 14)},
        GuideArt::RowKind::start, 8);
    QWidget* field = A::box(line, Qt::transparent, 12, QMargins(12, 10, 12, 10), QColor::fromRgba(GuideArt::kLightBlueGrey), 1);
    field->setObjectName(QStringLiteral("guide-search"));
    field->setProperty("text", empty ? placeholder : query);
    field->setProperty("placeholder", empty);
    return field;
}
