/*
 * Builds the pages of a guide picked by its key: GuideChapters::steps finds the builder in a table
 * and calls it with the texts and the colour. A builder wraps each sample text in a GuideMockText,
 * whose entries are picked by position, and returns steps made of a title, a body and a list of
 * frames. A frame is a callable that puts a new widget tree together from GuideArt pieces when it
 * is called, so no widget exists while the list is being made. Frames outlive their builder and
 * therefore hold copies of texts and colour. The positions used here and the entry order in the
 * translations must change together.
 */
#include "features/tutorial/GuideChapters.h"

#include "features/tutorial/GuideArt.h"
#include "features/tutorial/GuideCourt.h"
#include "l10n/AppLocalizations.h"
#include "logic/tours/GuideMockText.h"
#include "widgets/BusySpinner.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

using A = GuideArt;
using M = GuideMockText;
using Row = GuideArt::RowKind;

// fromRgba keeps the alpha byte of the constant, which the plain QColor(QRgb) constructor would
// ignore.
const QColor kInk = QColor::fromRgba(GuideArt::kInk);
const QColor kBlueGrey = QColor::fromRgba(GuideArt::kBlueGrey);
const QColor kLightBlueGrey = QColor::fromRgba(GuideArt::kLightBlueGrey);
const QColor kGreen = QColor::fromRgba(GuideArt::kGreen);
const QColor kRed = QColor::fromRgba(GuideArt::kRed);
const QColor kAmber(0xFF, 0x8F, 0x00);

// The sample people of the chat: the coach (the other member), an athlete and the user.
const QString kCoach = QStringLiteral("Marco Rossi");
const QString kAthlete = QStringLiteral("Giulia Verdi");
// Shortened to "Luca B." in the first pages of the chat guide, and shown in full on its last page.
const QString kUser = QStringLiteral("Luca Bianchi");

// Keeps the first word and the initial of the last one, so "Marco Rossi" becomes "Marco R." and a
// middle word is dropped. Empty parts are skipped, so doubled or trailing spaces do not count as
// words. With fewer than two words the name comes back as it was, an empty one included.
QString shortName(const QString& fullName)
{
    const QStringList words = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return fullName;
    return words.first() + QLatin1Char(' ') + words.last().left(1) + QLatin1Char('.');
}

// Changes the font only when the widget really is a QLabel; another kind of widget passes through
// untouched. The same pointer comes back, so the call can sit inside a nested expression.
QWidget* spaced(QWidget* text, qreal spacing)
{
    if (auto* label = qobject_cast<QLabel*>(text)) {
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        label->setFont(font);
    }
    return text;
}

// The chat's corner of the screen: a light area with the floating chat button
// docked at its right edge.
class ChatPanel : public QWidget {
public:
    ChatPanel()
    {
        setObjectName(QStringLiteral("guide-chat-panel"));
        // The button is painted from 50 to 96 below the top whatever the width, so the height has
        // to stay above 96.
        setFixedHeight(150);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF5, 0xF7, 0xF8));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // The button touches the right edge: in a panel 300 wide it spans 254 to 300. Its left
        // corners are rounded with a radius of 22, its right corners stay square so that it looks
        // attached to the edge.
        const QRectF button(width() - 46, 50, 46, 46);
        QPainterPath path;
        // The outline runs anticlockwise from the top right corner. Qt counts arc angles
        // anticlockwise from three o'clock, so the first arc goes from 90 to 180 degrees (top to
        // left) and the second from 180 to 270 (left to bottom). Each lineTo ends exactly where
        // the next arc begins; otherwise arcTo would add a connecting line and show a kink.
        path.moveTo(button.topRight());
        path.lineTo(button.left() + 22, button.top());
        path.arcTo(QRectF(button.left(), button.top(), 44, 44), 90, 90);
        path.lineTo(button.left(), button.bottom() - 22);
        path.arcTo(QRectF(button.left(), button.bottom() - 44, 44, 44), 180, 90);
        path.lineTo(button.bottomRight());
        path.closeSubpath();
        QColor fill = kInk;
        fill.setAlphaF(0.88);
        painter.fillPath(path, fill);
        // Taking 11, half the icon's size, from the centre on both axes puts the icon in the
        // middle of the button.
        AppIcon::paint(painter, QRectF(button.center() - QPointF(11, 11), QSizeF(22, 22)), AppIconKind::chatBubble, Qt::white);
    }
};

// The makers devices and role take the state as a parameter, so the frames of one page share a
// layout and differ only in what a tap changes. The other two pages have frames of different
// shapes and list them one by one.
QList<GuideStep> cloud(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideCloud1M()), m2(t.guideCloud2M()), m3(t.guideCloud3M()), m4(t.guideCloud4M());
    // devices(false) gives the cloudOff icon in light blue-grey, entry 3 and a toggle that is off;
    // devices(true) gives cloudDone in the guide's colour, entry 4 and the toggle on. The inner
    // lambda copies m1 and c because it is called after this function has returned.
    auto devices = [m1, c](bool synced) -> GuideFrame {
        return [m1, c, synced] {
            QWidget* row = A::line({A::phone(m1[1], c, synced),
                                       A::icon(synced ? AppIconKind::cloudDone : AppIconKind::cloudOff,
                                           synced ? c : kLightBlueGrey, 40),
                                       A::phone(m1[2], c, synced)},
                Row::spread);
            return A::column({row, A::gap(12),
                A::row(AppIconKind::person, m1[0], c, synced ? m1[4] : m1[3], A::toggle(synced, c))});
        };
    };
    // Entries 0 to 2 are the choices and 3 to 5 their second lines in the same order, hence i + 3:
    // role(1) marks the second choice and shows entries 1 and 4. A further choice would shift the
    // second lines.
    auto role = [m3, c](int i) -> GuideFrame {
        return [m3, c, i] {
            return A::column({A::choices(m3.range(0, 2), i, c), A::gap(12), A::row(AppIconKind::badge, m3[i], c, m3[i + 3])});
        };
    };
    QList<GuideFrame> signIn {
        [=] {
            return A::column({A::button(m2[0], c, true, AppIconKind::letterG), A::gap(), A::row(AppIconKind::email, m2[2], kInk),
                                 A::gap(6), A::row(AppIconKind::lock, m2[3], kInk)});
        },
        [=] {
            // Only this copy is made faint, since the icon and the text on it still need the full
            // colour.
            QColor fill = c;
            fill.setAlphaF(0.15);
            return A::column({A::disc(A::icon(AppIconKind::person, c, 44), fill, 76), A::gap(8),
                                 A::text(m2[1], c, 14, 800, Qt::AlignCenter)},
                Qt::AlignHCenter);
        },
    };
    QList<GuideFrame> sync {
        [=] { return A::column({A::button(m4[0], c, true, AppIconKind::sync)}, Qt::AlignHCenter); },
        [=] {
            // Created inside the frame, so each call makes its own spinner and none exists before
            // the frame is asked for. The object name lets it be found in the widget tree.
            auto* spinner = new BusySpinner(30, 3);
            spinner->setColor(c);
            spinner->setObjectName(QStringLiteral("guide-spinner"));
            return A::column({spinner, A::gap(8), A::text(m4[1], kInk, 14, 400, Qt::AlignCenter)}, Qt::AlignHCenter);
        },
        [=] { return A::column({A::done(m4[2], c)}); },
    };
    return {
        {t.guideCloud1T(), t.guideCloud1B(), {devices(false), devices(true)}},
        {t.guideCloud2T(), t.guideCloud2B(), signIn},
        {t.guideCloud3T(), t.guideCloud3B(), {role(0), role(1), role(2)}},
        {t.guideCloud4T(), t.guideCloud4B(), sync},
    };
}

QList<GuideStep> online(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideOnline1M()), m2(t.guideOnline2M()), m3(t.guideOnline3M()), m4(t.guideOnline4M());
    // Same pattern as role in cloud(), but with four choices, so the second lines start at entry
    // 4: roles(3) uses entries 3 and 7 and the last icon. The icon array is read without a check,
    // so i has to stay within 0 to 3.
    auto roles = [m3, c](int i) -> GuideFrame {
        return [m3, c, i] {
            static const AppIconKind icons[] = {AppIconKind::edit, AppIconKind::personBadge, AppIconKind::visibility,
                AppIconKind::lock};
            return A::column({A::choices(m3.range(0, 3), i, c), A::gap(12), A::row(icons[i], m3[i], c, m3[i + 4])});
        };
    };
    QList<GuideFrame> share {
        [=] { return A::column({A::button(m1[0], c, true, AppIconKind::share)}, Qt::AlignHCenter); },
        [=] {
            QColor fill = c;
            fill.setAlphaF(0.10);
            // The spacing has to be applied to the text before it is boxed, because spaced() acts
            // on a label only. Four pixels are added between the letters to make the code easy to
            // read off.
            QWidget* code = A::box(spaced(A::text(m1[2], c, 28, 900, Qt::AlignCenter, false), 4), fill, 12,
                QMargins(22, 12, 22, 12));
            return A::column({A::text(m1[1], kBlueGrey, 12, 400, Qt::AlignCenter), A::gap(4), code}, Qt::AlignHCenter);
        },
    };
    QList<GuideFrame> follow {
        [=] {
            // Entry 2 of the first page's texts is used again here, so the code being entered is
            // the same one that page shares.
            return A::column({A::row(AppIconKind::pin, m1[2], c, m2[0]), A::gap(),
                A::button(m2[1], c, true, AppIconKind::personAdd)});
        },
        [=] {
            return A::column({A::row(AppIconKind::group, QString::fromLatin1(GuideChapters::kTeamName), c, m2[2],
                A::icon(AppIconKind::lock, c, 18))});
        },
    };
    const QColor orange = QColor::fromRgba(GuideArt::kOrange);
    // Both frames carry the same title, entry 0. The row turns from orange to the guide's colour
    // and its second line from entry 1 to entry 2, so the tap reads as one person changing state.
    QList<GuideFrame> link {
        [=] {
            return A::column({A::row(AppIconKind::person, m4[0], orange, m4[1]), A::gap(),
                A::button(m4[3], c, true, AppIconKind::link)});
        },
        [=] { return A::column({A::row(AppIconKind::link, m4[0], c, m4[2], A::icon(AppIconKind::checkCircle, c, 22))}); },
    };
    return {
        {t.guideOnline1T(), t.guideOnline1B(), share},
        {t.guideOnline2T(), t.guideOnline2B(), follow},
        {t.guideOnline3T(), t.guideOnline3B(), {roles(0), roles(1), roles(2), roles(3)}},
        {t.guideOnline4T(), t.guideOnline4B(), link},
    };
}

QList<GuideStep> chat(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideChat1M()), m2(t.guideChat2M()), m3(t.guideChat3M()), m4(t.guideChat4M());
    const QString other = shortName(kCoach);
    const QString me = shortName(kUser);
    // Puts the content of the three decide frames into the same amber card, so only the part below
    // the heading changes from tap to tap. An alpha of 31 out of 255 tints the card by about 12
    // per cent. The content goes into the card's column, so each call needs a newly made widget.
    auto proposal = [m3](QWidget* content) {
        QWidget* head = A::line({A::icon(AppIconKind::tip, kAmber, 18), A::text(m3[4], kInk, 13.5, 800)}, Row::start, 6);
        QWidget* card = A::box(A::column({head, A::gap(8), content}, Qt::Alignment()), QColor(0xFF, 0xC1, 0x07, 31), 12,
            QMargins(12, 12, 12, 12), QColor(0xFF, 0xD5, 0x4F), 1);
        card->setObjectName(QStringLiteral("guide-proposal"));
        return card;
    };
    QList<GuideFrame> room {
        [] { return A::column({new ChatPanel()}); },
        [=] {
            return A::column({A::row(AppIconKind::group, m1[0], c), A::gap(6), A::bubble(other, m1[1]),
                A::bubble(me, m1[2], c, true)});
        },
    };
    QList<GuideFrame> suggest {
        [=] { return A::column({A::button(m2[0], c, true, AppIconKind::tip)}, Qt::AlignHCenter); },
        [=] { return A::column({A::bubble(me, m2[1], c, true), A::gap(6), A::pill(m2[2], kAmber)}, Qt::AlignLeft); },
    };
    // The first frame asks the question with two buttons; the next two show the green and the red
    // outcome. These are alternatives shown in turn, not a sequence in which one follows from the
    // other.
    QList<GuideFrame> decide {
        [=] {
            return A::column({proposal(A::line({A::button(m3[0], kGreen, true), A::button(m3[1], kRed, false)}, Row::equal, 8))});
        },
        [=] { return A::column({proposal(A::done(m3[2], kGreen))}); },
        [=] {
            return A::column({proposal(A::line({A::icon(AppIconKind::cancel, kRed, 20), A::text(m3[3], kRed, 14, 800)},
                Row::start, 8))});
        },
    };
    // The conversation grows with k: 1 shows the coach's bubble, 2 adds the athlete's, and 3 adds
    // the user's in the guide's colour with a pill below. The test k >= 2 also holds for 3, so the
    // earlier bubbles stay. Names and replies are the same in every language; the words before the
    // dot come from the translation.
    auto visibility = [m4, c](int k) -> GuideFrame {
        return [m4, c, k] {
            const QString dot = QStringLiteral(" · ");
            QList<QWidget*> parts {A::bubble(m4[0] + dot + kCoach, QStringLiteral("OK!"))};
            if (k >= 2)
                parts << A::bubble(m4[1] + dot + kAthlete, QStringLiteral("+1"));
            if (k == 3)
                parts << A::bubble(m4[2] + dot + kUser, QStringLiteral("OK"), c, true) << A::gap(8) << A::pill(m4[3], c);
            return A::column(parts, Qt::Alignment());
        };
    };
    return {
        {t.guideChat1T(), t.guideChat1B(), room},
        {t.guideChat2T(), t.guideChat2B(), suggest},
        {t.guideChat3T(), t.guideChat3B(), decide},
        {t.guideChat4T(), t.guideChat4B(), {visibility(1), visibility(2), visibility(3)}},
    };
}

QList<GuideStep> notifications(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideNotif1M()), m2(t.guideNotif2M()), m3(t.guideNotif3M()), m4(t.guideNotif4M());
    // Entries come in pairs, the first part at 2 * i and the second at 2 * i + 1, so stack(3)
    // reads entries 0 to 5. Each further frame repeats the earlier notifications and adds one at
    // the bottom.
    auto stack = [m1, c](int count) -> GuideFrame {
        return [m1, c, count] {
            QList<QWidget*> parts;
            for (int i = 0; i < count; ++i)
                parts << A::notification(m1[2 * i], m1[2 * i + 1], c) << A::gap(8);
            return A::column(parts);
        };
    };
    // The parameter is the number of switches turned off, counted from the top: switches(2) has
    // rows 0 and 1 off and rows 2 and 3 on. As the page stops at 3, the last switch is on in all
    // its frames.
    auto switches = [m3, c](int off) -> GuideFrame {
        return [m3, c, off] {
            static const AppIconKind icons[] = {AppIconKind::clipboard, AppIconKind::tip, AppIconKind::forum,
                AppIconKind::group};
            QList<QWidget*> parts;
            // The bound matches the four icons and the four titles; another row needs a change in
            // all three places.
            for (int i = 0; i < 4; ++i)
                parts << A::row(icons[i], m3[i], c, std::nullopt, A::toggle(i >= off, c)) << A::gap(6);
            return A::column(parts);
        };
    };
    QList<GuideFrame> attendance {
        [=] {
            return A::column({A::notification(m2[0], m2[1], c), A::gap(10), A::button(m2[2], c, true, AppIconKind::checklist)});
        },
        [=] { return A::column({A::done(m2[3], c)}); },
    };
    // The title stays while everything that tells the state changes together: icon, colour, second
    // line and toggle.
    QList<GuideFrame> mute {
        [=] { return A::column({A::row(AppIconKind::notificationsActive, m4[0], c, m4[1], A::toggle(true, c))}); },
        [=] {
            return A::column({A::row(AppIconKind::notificationsOff, m4[0], kBlueGrey, m4[2], A::toggle(false, c))});
        },
    };
    return {
        {t.guideNotif1T(), t.guideNotif1B(), {stack(1), stack(2), stack(3)}},
        {t.guideNotif2T(), t.guideNotif2B(), attendance},
        {t.guideNotif3T(), t.guideNotif3B(), {switches(0), switches(1), switches(2), switches(3)}},
        {t.guideNotif4T(), t.guideNotif4B(), mute},
    };
}

QList<GuideStep> trajectories(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideTraj1M()), m2(t.guideTraj2M()), m3(t.guideTraj3M()), m4(t.guideTraj4M());
    // Points are fractions of the drawing, with y growing downwards. The touch lies in the lower
    // half and the landing in the upper one, so the arrow between them crosses the net at 0.5.
    const QPointF touch(0.22, 0.88);
    const QPointF landing(0.7, 0.22);
    const QColor green(0x43, 0xA0, 0x47), amber(0xFF, 0xA0, 0x00), red(0xE5, 0x39, 0x35);
    // The starting points fall 2, 1 and 2 into the thirds of the width: 0.15 and 0.2, then 0.5,
    // then 0.82 and 0.85. Out of five shots that makes the 40, 20 and 40 per cent in shares. Those
    // are not computed, so moving a shot to another third means adapting them by hand.
    const QList<GuideCourt::Arrow> shots {
        {{0.15, 0.9}, {0.2, 0.2}, green},
        {{0.2, 0.92}, {0.5, 0.18}, green},
        {{0.5, 0.95}, {0.8, 0.25}, amber},
        {{0.82, 0.9}, {0.35, 0.3}, green},
        {{0.85, 0.88}, {0.7, 0.15}, red},
    };
    // Three of the six spots, (0.2, 0.2), (0.22, 0.18) and (0.3, 0.22), lie in cell 0, which gives
    // the 50% shown on it below. The spot at (0.25, 0.3) falls just outside, in the row at the
    // net.
    const QList<QPointF> spots {{0.2, 0.2}, {0.25, 0.3}, {0.5, 0.15}, {0.8, 0.3}, {0.22, 0.18}, {0.3, 0.22}};
    const int shares[] = {40, 20, 40};
    // The courts of this guide are all made here, so the frames can leave the colour out of their
    // spec. The arrows in shots keep colours of their own.
    auto court = [c](GuideCourt::Spec spec) {
        spec.colour = c;
        return new GuideCourt(std::move(spec));
    };
    auto captioned = [c, court](GuideCourt::Spec spec, const QString& caption) {
        return A::column({court(std::move(spec)), A::gap(6), A::text(caption, c, 14, 800, Qt::AlignCenter)});
    };
    // A point on a border belongs to the third on its right: 0.34 gives 1 and 0.66 gives 2.
    auto third = [](qreal x) { return x < 0.34 ? 0 : x < 0.66 ? 1 : 2; };
    // The ball is in both frames and the lens is added at the same point when on is true.
    // GuideCourt draws the magnifier above that point, so the ball stays visible under it.
    auto lens = [m2, c, touch, court](bool on) -> GuideFrame {
        return [=] {
            QWidget* header = A::line({A::icon(AppIconKind::search, c, 20), A::text(on ? m2[1] : m2[0], c, 14, 800, Qt::AlignLeft, false),
                                          A::toggle(on, c)},
                Row::centred, 8);
            GuideCourt::Spec spec;
            spec.ball = touch;
            if (on)
                spec.lens = touch;
            return A::column({header, A::gap(8), court(spec)});
        };
    };
    // Without a selection the court shows all five arrows and no pill is marked. arrows(2) keeps
    // the two shots that start at 0.82 and 0.85 and marks the third pill. The capture by value
    // also copies the whole shares array, which the frame needs once this function has returned.
    auto arrows = [=](std::optional<int> selected) -> GuideFrame {
        return [=] {
            GuideCourt::Spec spec;
            for (const GuideCourt::Arrow& shot : shots) {
                // The empty case has to be tested first, as an empty optional must not be
                // dereferenced.
                if (!selected || third(shot.from.x()) == *selected)
                    spec.arrows << shot;
            }
            QList<QWidget*> pills;
            for (int k = 0; k < 3; ++k) {
                pills << A::pill(m3[k] + QLatin1Char(' ') + QString::number(shares[k]) + QLatin1Char('%'), c,
                    selected && *selected == k);
            }
            return A::column({court(spec), A::gap(8), A::line(pills, Row::spread)});
        };
    };
    // From an empty court to the ball and then to the ball with its target. Each frame fills a new
    // spec, so none depends on another having been shown before.
    QList<GuideFrame> draw {
        [=] { return A::column({court({})}); },
        [=] {
            GuideCourt::Spec spec;
            spec.ball = touch;
            return captioned(spec, m1[0]);
        },
        [=] {
            GuideCourt::Spec spec;
            spec.ball = touch;
            spec.target = landing;
            return captioned(spec, m1[1]);
        },
    };
    QList<GuideFrame> dotMaps {
        [=] {
            GuideCourt::Spec spec;
            spec.spots = spots;
            return A::column({court(spec)});
        },
        [=] {
            GuideCourt::Spec spec;
            spec.spots = spots;
            spec.cell = 0;
            spec.cellLabel = QStringLiteral("50%");
            return captioned(spec, m4[0]);
        },
    };
    return {
        {t.guideTraj1T(), t.guideTraj1B(), draw},
        {t.guideTraj2T(), t.guideTraj2B(), {lens(false), lens(true)}},
        {t.guideTraj3T(), t.guideTraj3B(), {arrows(std::nullopt), arrows(0), arrows(1), arrows(2)}},
        {t.guideTraj4T(), t.guideTraj4B(), dotMaps},
    };
}

QList<GuideStep> video(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideVideo1M()), m2(t.guideVideo2M()), m3(t.guideVideo3M()), m4(t.guideVideo4M());
    // Looks like an input but holds a plain text, so nothing can be typed. The two properties make
    // the shown text, and whether it is only a placeholder, readable from outside without
    // searching for the label.
    auto field = [](const QString& text, bool muted) {
        QWidget* box = A::box(A::text(text, muted ? QColor(0x90, 0xA4, 0xAE) : kInk, 13), Qt::transparent, 10,
            QMargins(12, 12, 12, 12), kLightBlueGrey, 1);
        box->setObjectName(QStringLiteral("guide-field"));
        box->setProperty("text", text);
        box->setProperty("placeholder", muted);
        return box;
    };
    // The alignment can only be set once the box's layout holds the content, because QLayout
    // aligns just the widgets it contains. It keeps the content in the middle of the fixed height.
    auto darkBox = [](QWidget* content, int height) {
        QWidget* box = A::box(content, kInk, 12, {});
        box->setFixedHeight(height);
        box->layout()->setAlignment(content, Qt::AlignCenter);
        return box;
    };
    QList<GuideFrame> linkIt {
        [=] { return A::column({field(m1[0], true)}); },
        [=] {
            return A::column({field(QString::fromLatin1(GuideChapters::kVideoLink), false), A::gap(),
                A::button(m1[1], c, true, AppIconKind::link)});
        },
        [=] { return A::column({A::done(m1[2], c)}); },
    };
    QList<GuideFrame> watch {
        [=] {
            QWidget* play = A::disc(A::icon(AppIconKind::play, Qt::white, 22), QColor(0xFF, 0x57, 0x22), 38);
            return A::column({A::row(AppIconKind::volleyball, m2[0], c, QStringLiteral("3-1"), play)});
        },
        [=] {
            QColor faded(Qt::white);
            faded.setAlphaF(0.7);
            QWidget* inside = A::column({A::icon(AppIconKind::playCircleFilled, Qt::white, 44), A::gap(6),
                                            A::text(m2[0], faded, 12, 400, Qt::AlignCenter)},
                Qt::AlignHCenter);
            return A::column({darkBox(inside, 120)});
        },
    };
    QList<GuideFrame> review {
        [=] { return A::column({A::row(AppIconKind::runner, m3[0], c, std::nullopt, A::icon(AppIconKind::play, c, 22))}); },
        [=] {
            return A::column({A::row(AppIconKind::runner, m3[0], c), A::gap(8),
                darkBox(A::text(m3[2], Qt::white, 22, 900, Qt::AlignCenter), 90)});
        },
    };
    // 0 shows both kinds in colour, 1 fades the file row and 2 fades the link row with its cloud
    // icon. The texts stay the same, so the comparison rests on the colours alone.
    auto kinds = [m4, c](int k) -> GuideFrame {
        return [m4, c, k] {
            const QColor linkColour = k == 2 ? kLightBlueGrey : kRed;
            const QColor cloudColour = k == 2 ? kLightBlueGrey : c;
            const QColor fileColour = k == 1 ? kLightBlueGrey : kBlueGrey;
            return A::column({A::row(AppIconKind::smartDisplay, m4[0], linkColour, m4[2],
                                  A::icon(AppIconKind::cloudDone, cloudColour, 22)),
                A::gap(6),
                A::row(AppIconKind::videoFile, m4[1], fileColour, m4[3], A::icon(AppIconKind::smartphone, fileColour, 22))});
        };
    };
    return {
        {t.guideVideo1T(), t.guideVideo1B(), linkIt},
        {t.guideVideo2T(), t.guideVideo2B(), watch},
        {t.guideVideo3T(), t.guideVideo3B(), review},
        {t.guideVideo4T(), t.guideVideo4B(), {kinds(0), kinds(1), kinds(2)}},
    };
}

QList<GuideStep> trash(const AppLocalizations& t, const QColor& c)
{
    const M m1(t.guideTrash1M()), m2(t.guideTrash2M()), m3(t.guideTrash3M()), m4(t.guideTrash4M());
    // Entries 0 to 2 are the choices, and entry 3 is the wording put before the chosen one:
    // days(1) marks the second pill and shows entry 3, a space and entry 1.
    auto days = [m1, m3, c](int i) -> GuideFrame {
        return [m1, m3, c, i] {
            QList<QWidget*> pills;
            for (int k = 0; k < 3; ++k)
                pills << A::pill(m3[k], c, k == i);
            return A::column({A::line(pills, Row::centred, 6), A::gap(12),
                A::row(AppIconKind::bin, m1[0], c, m3[3] + QLatin1Char(' ') + m3[i])});
        };
    };
    // Follows one item, entry 0, through three places: a row with a bin icon, the dark bar with
    // its undo text, and a row headed by entry 4 in which the item has become the second line.
    QList<GuideFrame> where {
        [=] { return A::column({A::row(AppIconKind::volleyball, m1[0], c, std::nullopt, A::icon(AppIconKind::bin, c, 22))}); },
        [=] {
            QWidget* message = A::text(m1[0] + QStringLiteral(" · ") + m1[2], Qt::white, 13.5);
            // The message takes the spare width of the bar, which pushes the undo text to the
            // right end.
            message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            QWidget* undo = A::text(m1[3], QColor(0xFF, 0xB7, 0x4D), 13.5, 900, Qt::AlignRight, false);
            QWidget* bar = A::box(A::line({message, undo}, Row::start, 12), kInk, 10, QMargins(14, 12, 14, 12));
            bar->setObjectName(QStringLiteral("guide-undo"));
            return A::column({bar});
        },
        [=] { return A::column({A::row(AppIconKind::bin, m1[4], c, m1[0])}); },
    };
    QList<GuideFrame> restore {
        [=] {
            return A::column({A::row(AppIconKind::volleyball, m2[0], c, std::nullopt,
                A::icon(AppIconKind::restoreFromTrash, c, 22))});
        },
        [=] { return A::column({A::done(m2[2], c)}); },
    };
    // The chain grows downwards with k: chain(1) is the phone alone, chain(2) adds an arrow and
    // the cloud, chain(3) another arrow and the shield. Each arrow is added together with the row
    // it points to, so none is left hanging at the end.
    auto chain = [m4, c](int k) -> GuideFrame {
        return [m4, c, k] {
            QList<QWidget*> parts {A::row(AppIconKind::smartphone, m4[0], c)};
            if (k >= 2)
                parts << A::line({A::icon(AppIconKind::arrowDownward, c, 22)}, Row::centred)
                      << A::row(AppIconKind::cloud, m4[1], c);
            if (k == 3)
                parts << A::line({A::icon(AppIconKind::arrowDownward, c, 22)}, Row::centred)
                      << A::row(AppIconKind::shield, m4[2], kBlueGrey);
            return A::column(parts);
        };
    };
    return {
        {t.guideTrash1T(), t.guideTrash1B(), where},
        {t.guideTrash2T(), t.guideTrash2B(), restore},
        {t.guideTrash3T(), t.guideTrash3B(), {days(0), days(1), days(2)}},
        {t.guideTrash4T(), t.guideTrash4B(), {chain(1), chain(2), chain(3)}},
    };
}

} // namespace

// Goes through the table from the top and calls the first builder whose key equals the given one,
// so only the requested guide is built. The keys are fixed identifiers and do not follow the
// language of the texts. With no match the caller gets an empty list, not an error.
QList<GuideStep> GuideChapters::steps(const QString& guide, const AppLocalizations& t, const QColor& colour)
{
    using Builder = QList<GuideStep> (*)(const AppLocalizations&, const QColor&);
    // The builders share one signature so that they fit into this table; a new guide needs a
    // function of that form and a line here.
    static const std::pair<const char*, Builder> builders[] = {
        {"cloud", cloud},
        {"online", online},
        {"chat", chat},
        {"notifiche", notifications},
        {"traiettorie", trajectories},
        {"video", video},
        {"cestino", trash},
    };
    for (const auto& [key, build] : builders) {
        if (guide == QLatin1StringView(key))
            return build(t, colour);
    }
    return {};
}
