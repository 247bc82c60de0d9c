/*
 * Shows two players' seasons side by side, as cards of paired figures with the better one marked.
 * The constructor puts up only the top bar and a spinner and defers load(), which has the seasons
 * counted on a worker and then replaces the spinner with either a message or the cards of
 * showSeasons(). The cards are filled through figureRow() and barRow(), which turn two numbers
 * into texts, a verdict and, for bars, two lengths; the row widget only paints what it was given.
 * Left always means the first player, in the headers, the colours and the argument order. Until
 * showSeasons() has run there is no content, and card() and rowsOf() find nothing.
 */
#include "features/players/PlayerComparisonScreen.h"

#include "core/Numbers.h"
#include "features/players/PlayerPageParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"
#include "logic/players/PlayerPageFigures.h"
#include "logic/players/PlayerSeasonLoad.h"
#include "widgets/BusySpinner.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace playercompare;
using playerparts::label;

namespace {

constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kPlain = 0xFF455A64;
constexpr QRgb kBetter = 0xFF43A047;
constexpr int kMaxContentWidth = 760;

// The four formatters share one signature so that figureRow() and barRow() can take them as plain
// function pointers. This one cuts off decimals, 3.9 giving "3", which loses nothing because it is
// used for counts that were only widened to double.
QString whole(double v)
{
    return QString::number(qint64(v));
}

QString oneDecimal(double v)
{
    return numbers::formatFixed(v, 1);
}

QString twoDecimals(double v)
{
    return numbers::formatFixed(v, 2);
}

// Fixes the second argument, so that percentText() fits the one-parameter pointer the rows expect.
QString percent(double v)
{
    return playerpage::percentText(v, 1);
}

// A handle for filling a card, which owns nothing: the frame belongs to its parent widget and the
// column to the frame. It can therefore go out of scope as soon as the card is filled.
struct Card {
    QFrame* frame;
    QVBoxLayout* rows;
};

// Builds the frame with its heading and returns the column for the rows below it. The frame is not
// yet in any layout; the caller adds it to the page, which sets the order of the cards.
Card makeCard(const QString& name, const QString& title, AppIconKind icon, const QColor& accent, QWidget* parent)
{
    QFrame* frame = playerparts::card(name, parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    auto* iconLabel = new QLabel(frame);
    // Rendered for the screen's pixel density, while the label keeps its 16 logical pixels.
    iconLabel->setPixmap(AppIcon::pixmap(icon, accent, 16, frame->devicePixelRatioF()));
    iconLabel->setFixedSize(16, 16);
    heading->addWidget(iconLabel);
    QLabel* caption = label(LocaleCase::upper(AppLocale::textsOf(parent), title), 11, QFont::Black, accent, frame);
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    caption->setFont(spaced);
    heading->addWidget(caption, 1);
    column->addLayout(heading);
    return { frame, column };
}

// The verdict is taken from the raw numbers and not from the formatted texts, so rounding for
// display does not enter into it. Inside this function and barRow() the parameter `label` hides
// the label() helper.
void figureRow(Card& card, const QString& label, double left, double right, Better rule, QString (*format)(double))
{
    card.rows->addWidget(new PlayerCompareRow(label, format(left), format(right), better(left, right, rule), std::nullopt, card.frame));
}

// Like figureRow(), with a pair of bar lengths; having them is what makes the row taller and
// changes its marking colour.
void barRow(Card& card, const QString& label, double left, double right, Better rule, QString (*format)(double))
{
    card.rows->addWidget(
        new PlayerCompareRow(label, format(left), format(right), better(left, right, rule), barLengths(left, right), card.frame));
}

// The mirrored form, for the right player, swaps badge and texts and aligns the texts right, so
// that the two badges stand at the outer edges and the names face each other.
QWidget* playerHeader(const TeamPlayer& player, bool mirrored, const AppLocalizations& t, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("cmpHeader"));
    // The selector names this frame, so the dark background and the rounding do not spread to the
    // labels inside it.
    card->setStyleSheet(QStringLiteral("QFrame#cmpHeader { background: #263238; border-radius: 14px; }"));
    // With the width hint ignored, a long name cannot claim more room than the other header: both
    // have stretch 1 and come out equally wide, and the eliding labels shorten what does not fit.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    QLabel* badge = label(QStringLiteral("#") + QString::number(player.number), 13, QFont::ExtraBold, Qt::white, card);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(38, 38);
    badge->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.14); color: white; border-radius: 9px;"));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new ElidingLabel(player.fullName().trimmed(), card);
    QFont bold = name->font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::Bold);
    name->setFont(bold);
    QPalette white = name->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    name->setPalette(white);
    name->setAlignment(mirrored ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(name);
    if (!player.roles.isEmpty()) {
        QStringList roles;
        for (const QString& role : player.roles)
            roles << DomainLabels::role(t, role);
        auto* rolesLabel = new ElidingLabel(roles.join(QStringLiteral(" · ")), card);
        QPalette faint = rolesLabel->palette();
        faint.setColor(QPalette::WindowText, QColor(255, 255, 255, 170));
        rolesLabel->setPalette(faint);
        rolesLabel->setAlignment(name->alignment());
        texts->addWidget(rolesLabel);
    }
    if (mirrored) {
        row->addLayout(texts, 1);
        row->addWidget(badge);
    } else {
        row->addWidget(badge);
        row->addLayout(texts, 1);
    }
    return card;
}

// A bar split into aces, attack points and block points, or a plain light bar without points.
class PointsBar : public QWidget {
public:
    // The counts are kept in the order of the colours in paintEvent(): aces, attacks, blocks.
    PointsBar(int aces, int attacks, int blocks, QWidget* parent)
        : QWidget(parent), counts_ { aces, attacks, blocks }
    {
        setFixedHeight(8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The clip rounds the two ends of the whole bar while the joints between the parts stay
        // straight.
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        p.setClipPath(clip);
        // Without any points there is nothing to divide by, so the bar is painted in one light
        // colour.
        const int total = counts_[0] + counts_[1] + counts_[2];
        if (total <= 0) {
            p.fillRect(rect(), QColor::fromRgba(0xFFECEFF1));
            return;
        }
        // The legend of the points card in showSeasons() repeats these three colours; change them
        // together.
        const QRgb colors[3] = { 0xFF42A5F5, 0xFFEF5350, 0xFF7E57C2 };
        qreal x = 0;
        for (int i = 0; i < 3; ++i) {
            if (counts_[i] <= 0)
                continue;
            // Each part takes its share of the width: counts of 2, 5 and 3 in a bar of 200 pixels
            // give 40, 100 and 60.
            const qreal w = width() * qreal(counts_[i]) / total;
            p.fillRect(QRectF(x, 0, w, height()), QColor::fromRgba(colors[i]));
            x += w;
        }
    }

private:
    int counts_[3];
};

// color.name() gives the colour as #RRGGBB, so an alpha value would be lost here. Radius 5 on a
// square of 10 makes the dot round.
QWidget* legendDot(const QColor& color, const QString& text, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* dot = new QFrame(item);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(color.name()));
    row->addWidget(dot);
    row->addWidget(label(text, 11, QFont::Medium, QColor::fromRgba(kPlain), item));
    return item;
}

// There is no default branch, so that a compiler can warn when a skill is added without an accent.
// A value outside the cases falls through to the neutral ink.
QRgb skillAccent(Skill skill)
{
    switch (skill) {
    case Skill::serve:
        return 0xFF1E88E5;
    case Skill::reception:
        return 0xFFF57C00;
    case Skill::attack:
        return 0xFFE53935;
    case Skill::block:
        return 0xFF7E57C2;
    }
    return kInk;
}

} // namespace

// Both value lists must have an entry for every axis, in the order of the axes, since paintEvent()
// indexes them by axis. The size is fixed here once, which works only because sizeHint() finds
// axes_ already filled; a font changed later does not widen the widget.
PlayerRadar::PlayerRadar(QStringList axes, std::vector<double> left, std::vector<double> right, QWidget* parent)
    : QWidget(parent)
    , axes_(std::move(axes))
    , left_(std::move(left))
    , right_(std::move(right))
{
    setObjectName(QStringLiteral("cmpRadar"));
    setFixedSize(sizeHint());
}

namespace {

// With a height of 236 the outer ring has radius 118 - 30 = 88 and a label above or below it is
// centred 104 from the middle. The middle is painted at y = 120, so a label 18 high straight above
// spans 7 to 25 and one straight below 215 to 233, both inside the widget.
constexpr int kRadarHeight = 236;
constexpr int kRadarMinWidth = 260;
// The outer ring's radius (the height less the labels' room) and the labels' distance.
constexpr double kRadarRadius = kRadarHeight / 2.0 - 30;
constexpr double kRadarLabelDistance = kRadarRadius + 16;
constexpr double kRadarSideGap = 6;

} // namespace

// Shared by measuring and painting; if the two used different fonts, the width from sizeHint()
// would no longer fit the labels.
QFont PlayerRadar::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Reserves room for the widest label on both sides, since any label may end up beside the ring. A
// widest label of 40 pixels needs 2 * (88 + 6 + 40 + 8) = 284; up to 28 pixels the minimum of 260
// is enough. The 8 is made of the 4 pixels paintEvent() adds to a label's box and 4 of margin.
QSize PlayerRadar::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    int widest = 0;
    for (const QString& axis : axes_)
        widest = std::max(widest, metrics.horizontalAdvance(axis));
    // A label beside the ring runs outwards from it and must still be inside.
    const int needed = int(std::ceil(2 * (kRadarRadius + kRadarSideGap + widest + 4 + 4)));
    return QSize(std::max(kRadarMinWidth, needed), kRadarHeight);
}

void PlayerRadar::paintEvent(QPaintEvent*)
{
    const int n = int(axes_.size());
    // Too few axes enclose no useful area. showSeasons() applies the same limit before it creates
    // a radar.
    if (n < kRadarMinimum)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0 + 2);
    const double radius = kRadarRadius;
    p.setPen(QPen(QColor::fromRgba(0xFFE0E4E8), 1));
    p.setBrush(Qt::NoBrush);
    // The rings are polygons with a corner on each axis, placed by the same radarPoint() call as
    // the values. A value of 0.5 therefore lies exactly on the second ring, and a value of 1 on
    // the outer one.
    for (double ring : { 0.25, 0.5, 0.75, 1.0 }) {
        QPolygonF polygon;
        for (int i = 0; i < n; ++i)
            polygon << radarPoint(centre, radius, i, n, ring);
        p.drawPolygon(polygon);
    }
    for (int i = 0; i < n; ++i)
        p.drawLine(centre, radarPoint(centre, radius, i, n, 1));
    // The outline comes first and the dots after it, so that the line does not run across them.
    // The right player's shape is drawn second and lies on top where the two overlap.
    auto shape = [&](const std::vector<double>& values, QRgb rgb) {
        const QColor color = QColor::fromRgba(rgb);
        QPolygonF polygon;
        for (int i = 0; i < n; ++i)
            polygon << radarPoint(centre, radius, i, n, values[size_t(i)]);
        p.setBrush(playerparts::tint(color, 0.18));
        QPen pen(color, 2);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolygon(polygon);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF& point : polygon)
            p.drawEllipse(point, 3, 3);
    };
    shape(left_, PlayerComparisonScreen::kLeft);
    shape(right_, PlayerComparisonScreen::kRight);
    p.setFont(labelFont());
    p.setPen(QColor::fromRgba(0xFF546E7A));
    const QFontMetrics metrics(labelFont());
    for (int i = 0; i < n; ++i) {
        // Above and below the ring a label is centred on its axis; beside it, it starts
        // at the ring and runs outwards, clear of the shapes.
        const QPointF tip = radarPoint(centre, radius, i, n, 1);
        // From here to the end of the loop `width` is the label's width and hides the widget's
        // width().
        const double width = metrics.horizontalAdvance(axes_[i]) + 4;
        const double dx = tip.x() - centre.x();
        QRectF box;
        // The limit is 88 * 0.3 = 26.4 pixels, which an axis reaches at about 17 degrees from the
        // vertical. One 15 degrees off has its tip about 23 pixels aside and gets a centred label;
        // one 30 degrees off, at 44 pixels, is labelled beside the ring.
        if (std::abs(dx) < radius * 0.3) {
            const QPointF at = radarPoint(centre, kRadarLabelDistance, i, n, 1);
            box = QRectF(at.x() - width / 2, at.y() - 9, width, 18);
        } else {
            // On the right the box starts 6 pixels after the tip, on the left it ends 6 pixels
            // before it. With a widget 284 wide and a label of 40, an axis pointing straight right
            // has its tip at 142 + 88 = 230 and its box from 236 to 280, which leaves the margin
            // of 4.
            const double left = dx > 0 ? tip.x() + kRadarSideGap : tip.x() - kRadarSideGap - width;
            box = QRectF(left, tip.y() - 9, width, 18);
        }
        p.drawText(box, Qt::AlignCenter, axes_[i]);
    }
}

// The texts arrive formatted and the verdict decided, so the row does no arithmetic on the figures
// themselves. The object name is the one rowsOf() searches for. As the texts are painted and not
// held in child labels, the accessible name is what carries them to assistive tools.
PlayerCompareRow::PlayerCompareRow(const QString& label, const QString& left, const QString& right, Side better,
    std::optional<std::pair<double, double>> bars, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , left_(left)
    , right_(right)
    , better_(better)
    , bars_(bars)
{
    setObjectName(QStringLiteral("cmpRow"));
    setFixedHeight(bars_ ? 36 : 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(200);
    setAccessibleName(label + QStringLiteral(": ") + left + QStringLiteral(" / ") + right);
}

void PlayerCompareRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF textRow(0, 0, width(), 22);
    // The better value is bold as well as coloured, so the mark does not depend on colour alone.
    auto valueFont = [this](bool marked) {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(marked ? QFont::Bold : QFont::Normal);
        return f;
    };
    // Figure rows mark the better value in green; bar rows in the side's colour.
    auto inkOf = [this](Side side) {
        if (better_ != side)
            return QColor::fromRgba(kPlain);
        if (!bars_)
            return QColor::fromRgba(kBetter);
        return QColor::fromRgba(side == Side::left ? PlayerComparisonScreen::kLeft : PlayerComparisonScreen::kRight);
    };
    p.setFont(valueFont(better_ == Side::left));
    p.setPen(inkOf(Side::left));
    p.drawText(textRow, Qt::AlignLeft | Qt::AlignVCenter, left_);
    p.setFont(valueFont(better_ == Side::right));
    p.setPen(inkOf(Side::right));
    p.drawText(textRow, Qt::AlignRight | Qt::AlignVCenter, right_);
    QFont caption = font();
    caption.setPixelSize(11);
    caption.setWeight(QFont::Medium);
    p.setFont(caption);
    p.setPen(QColor::fromRgba(0xFF78909C));
    // Keeps 70 pixels free on each side for the values; the caption is elided to what remains, 60
    // pixels at the minimum row width of 200.
    const qreal valueRoom = 70;
    const QString shown = QFontMetricsF(caption).elidedText(label_, Qt::ElideRight, width() - 2 * valueRoom);
    p.drawText(textRow.adjusted(valueRoom, 0, -valueRoom, 0), Qt::AlignCenter, shown);
    if (!bars_)
        return;
    // The bars grow outwards from the middle, each 3 pixels away from it. In a row 400 wide `half`
    // is 197, so a left length of 0.5 gives a bar of 98.5 pixels from 98.5 to 197, and the right
    // bar starts at 203. A length of 1 reaches the edge of the row. The separator painted last
    // fills the gap from 199 to 201.
    const qreal half = width() / 2.0 - 3;
    const qreal y = 26;
    // Only the better side has its full colour. Without a better side both bars are tinted.
    auto barColor = [this](Side side) {
        const QColor color = QColor::fromRgba(side == Side::left ? PlayerComparisonScreen::kLeft : PlayerComparisonScreen::kRight);
        return better_ == side ? color : playerparts::tint(color, 0.32);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(barColor(Side::left));
    const qreal leftLength = half * bars_->first;
    p.drawRoundedRect(QRectF(width() / 2.0 - 3 - leftLength, y, leftLength, 6), 3, 3);
    p.setBrush(barColor(Side::right));
    p.drawRoundedRect(QRectF(width() / 2.0 + 3, y, half * bars_->second, 6), 3, 3);
    p.fillRect(QRectF(width() / 2.0 - 1, y - 2, 2, 10), QColor::fromRgba(0xFFB0BEC5));
}

PlayerComparisonScreen::PlayerComparisonScreen(TeamPlayer left, TeamPlayer right, QWidget* parent)
    : QWidget(parent)
    , left_(std::move(left))
    , right_(std::move(right))
{
    setObjectName(QStringLiteral("playerComparisonScreen"));
    // A QWidget subclass does not paint the background of its style sheet without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#playerComparisonScreen { background: #F5F6FA; }"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new TopBar(t.playerCmpTitle(), this);
    QToolButton* back = bar_->addBack(t.commonBack());
    // The navigator is looked up when the button is pressed, not when the screen is built, as the
    // page may be placed in it only afterwards. Outside a navigator the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    outer->addWidget(bar_);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(24, 24, 24, 24);
    bodyLayout->addWidget(new BusySpinner(36, 3, body_), 0, Qt::AlignCenter);
    outer->addWidget(body_, 1);
    // Runs after control is back in the event loop, so the caller can finish placing the page
    // first. The timer is tied to this object and does not fire if the screen is destroyed before
    // that.
    QTimer::singleShot(0, this, &PlayerComparisonScreen::load);
}

void PlayerComparisonScreen::load()
{
    // Both seasons are counted in one walk on a worker; the spinner stays until then.
    PlayerSeasonLoad::start(this, { left_, right_ }, [this](std::vector<PlayerSeasonLoad> seasons) {
        const AppLocalizations& t = AppLocale::textsOf(this);
        QLayout* layout = body_->layout();
        // takeAt() hands over the layout item but leaves the widget alive under its parent, so
        // both have to be deleted or the spinner would stay visible.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Set on failure too: it says that loading has ended, not that there are figures.
        loaded_ = true;
        if (!seasons[0].ok()) {
            message_ = label(t.playerError(seasons[0].error), 15, QFont::Medium, QColor::fromRgba(0xFF546E7A), body_);
            message_->setAlignment(Qt::AlignCenter);
            message_->setWordWrap(true);
            // layout() returns the base type, whose addWidget() takes no stretch or alignment. The
            // cast holds because the constructor gave the body a QVBoxLayout.
            static_cast<QVBoxLayout*>(layout)->addWidget(message_, 0, Qt::AlignCenter);
            return;
        }
        showSeasons(*seasons[0].data, *seasons[1].data);
    });
}

// Expects the body's layout to be empty, as the callback in load() leaves it. The widgets take
// copies of the texts and numbers they need, so the two seasons have to live only until this
// returns.
void PlayerComparisonScreen::showSeasons(const PlayerStatsData& l, const PlayerStatsData& r)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QLayout* layout = body_->layout();
    // The margins of 24 were for the spinner and still serve the message; the scroll area is to
    // reach the edges.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll);
    content_->setObjectName(QStringLiteral("cmpContent"));
    content_->setStyleSheet(QStringLiteral("#cmpContent { background: #F5F6FA; }"));
    // Centres the column and limits it to 760 pixels. In a page 1160 wide the two stretches take
    // 200 each; in one 500 wide the weight of 1000 against 1 and 1 leaves the column practically
    // the full width.
    auto* centre = new QHBoxLayout(content_);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(content_);
    host->setMaximumWidth(kMaxContentWidth);
    centre->addStretch(1);
    centre->addWidget(host, 1000);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    auto* headers = new QHBoxLayout();
    headers->setSpacing(10);
    headers->addWidget(playerHeader(left_, false, t, host), 1);
    headers->addWidget(playerHeader(right_, true, t, host), 1);
    column->addLayout(headers);

    const std::vector<Skill> radarAxes = radarSkills(l, r);
    if (int(radarAxes.size()) >= kRadarMinimum) {
        Card radar = makeCard(QStringLiteral("cmpProfile"), t.playerCmpProfile(), AppIconKind::target,
            QColor::fromRgba(0xFF3949AB), host);
        QLabel* hint = label(t.playerCmpRadarHint(), 11, QFont::Normal, QColor::fromRgba(0xFF78909C), radar.frame);
        hint->setWordWrap(true);
        radar.rows->addWidget(hint);
        QStringList axes;
        std::vector<double> leftValues;
        std::vector<double> rightValues;
        // Axes and values are filled in one pass, which keeps the three lists the same length and
        // in the same order, as PlayerRadar needs.
        for (Skill skill : radarAxes) {
            axes << DomainLabels::skill(t, skill);
            leftValues.push_back(l.skillEfficacy(skill));
            rightValues.push_back(r.skillEfficacy(skill));
        }
        radar_ = new PlayerRadar(axes, leftValues, rightValues, radar.frame);
        radar.rows->addWidget(radar_, 0, Qt::AlignHCenter);
        auto* legend = new QHBoxLayout();
        legend->addStretch(1);
        legend->addWidget(legendDot(QColor::fromRgba(kLeft), left_.fullName().trimmed(), radar.frame));
        legend->addSpacing(16);
        legend->addWidget(legendDot(QColor::fromRgba(kRight), right_.fullName().trimmed(), radar.frame));
        legend->addStretch(1);
        radar.rows->addLayout(legend);
        column->addWidget(radar.frame);
    }

    // Amounts such as matches and actions say how much a player took part, not how well, so they
    // are never marked. Points mark the higher side and errors the lower.
    Card general = makeCard(QStringLiteral("cmpGeneral"), t.playerCmpGeneral(), AppIconKind::analytics, QColor::fromRgba(kInk), host);
    figureRow(general, t.playerCmpMatches(), l.matchCount, r.matchCount, Better::notMarked, whole);
    figureRow(general, t.playerMetricTotalActions(), l.actionCount, r.actionCount, Better::notMarked, whole);
    figureRow(general, t.playerCmpActionsPerMatch(), perMatch(l.actionCount, l.matchCount),
        perMatch(r.actionCount, r.matchCount), Better::notMarked, oneDecimal);
    figureRow(general, t.playerCmpPoints(), l.pointCount, r.pointCount, Better::higher, whole);
    figureRow(general, t.playerCmpPointsPerMatch(), perMatch(l.pointCount, l.matchCount),
        perMatch(r.pointCount, r.matchCount), Better::higher, oneDecimal);
    figureRow(general, t.playerCmpErrors(), l.errorCount, r.errorCount, Better::lower, whole);
    figureRow(general, t.playerCmpErrorsPerMatch(), perMatch(l.errorCount, l.matchCount),
        perMatch(r.errorCount, r.matchCount), Better::lower, oneDecimal);
    figureRow(general, t.playerCmpPointsErrors(), pointsPerError(l.pointCount, l.errorCount),
        pointsPerError(r.pointCount, r.errorCount), Better::higher, pointsPerErrorText);
    column->addWidget(general.frame);

    // The points are read from the "perfect" evaluations: a perfect serve is counted as an ace, a
    // perfect attack or block as a point of that skill.
    auto perfectOf = [](const PlayerStatsData& d, Skill s) {
        return tally::of(d.skillCounts[size_t(skillIndex(s))], Evaluation::perfect);
    };
    // One player with points is enough for the card. A player whose three counts are all zero
    // still has a line there, with the light bar of PointsBar.
    if (l.pointCount > 0 || r.pointCount > 0) {
        Card points = makeCard(QStringLiteral("cmpPoints"), t.playerCmpPointsSource(), AppIconKind::star,
            QColor::fromRgba(0xFF00897B), host);
        for (const auto* side : { &l, &r }) {
            // The address tells whose season this is, so that the name matches the figures.
            const TeamPlayer& who = side == &l ? left_ : right_;
            auto* line = new QHBoxLayout();
            line->addWidget(label(who.fullName().trimmed(), 12, QFont::DemiBold, QColor::fromRgba(kInk), points.frame), 1);
            line->addWidget(label(t.playerPtShort(side->pointCount), 12, QFont::Bold, QColor::fromRgba(kPlain), points.frame));
            points.rows->addLayout(line);
            points.rows->addWidget(new PointsBar(perfectOf(*side, Skill::serve), perfectOf(*side, Skill::attack),
                perfectOf(*side, Skill::block), points.frame));
        }
        figureRow(points, QStringLiteral("Ace"), perfectOf(l, Skill::serve), perfectOf(r, Skill::serve), Better::higher, whole);
        figureRow(points, t.playerCmpAttackPoints(), perfectOf(l, Skill::attack), perfectOf(r, Skill::attack), Better::higher, whole);
        figureRow(points, t.playerCmpBlockPoints(), perfectOf(l, Skill::block), perfectOf(r, Skill::block), Better::higher, whole);
        auto* legend = new QHBoxLayout();
        legend->addWidget(legendDot(QColor::fromRgba(0xFF42A5F5), QStringLiteral("Ace"), points.frame));
        legend->addWidget(legendDot(QColor::fromRgba(0xFFEF5350), t.skillAttack(), points.frame));
        legend->addWidget(legendDot(QColor::fromRgba(0xFF7E57C2), t.skillBlock(), points.frame));
        legend->addStretch(1);
        points.rows->addLayout(legend);
        column->addWidget(points.frame);
    }

    for (Skill skill : kAllSkills) {
        const int lt = l.skillTotal(skill);
        const int rt = r.skillTotal(skill);
        // A skill is left out only when neither player has an action in it; if just one has, the
        // card is shown with both sides.
        if (lt == 0 && rt == 0)
            continue;
        const RatingTally& lc = l.skillCounts[size_t(skillIndex(skill))];
        const RatingTally& rc = r.skillCounts[size_t(skillIndex(skill))];
        // The index in the object name lets card() and rowsOf() find one skill's card whatever the
        // language of its title.
        Card card = makeCard(QStringLiteral("cmpSkill%1").arg(skillIndex(skill)), DomainLabels::skill(t, skill),
            AppIconKind::volleyball, QColor::fromRgba(skillAccent(skill)), host);
        figureRow(card, t.playerCmpTotalActions(), lt, rt, Better::notMarked, whole);
        barRow(card, t.playerCmpEfficacy(), l.skillEfficacy(skill), r.skillEfficacy(skill), Better::higher, twoDecimals);
        barRow(card, t.playerCmpEfficiency(), l.skillEfficiency(skill), r.skillEfficiency(skill), Better::higher, twoDecimals);
        barRow(card, t.playerCmpPerfectRate(), rate(tally::of(lc, Evaluation::perfect), lt),
            rate(tally::of(rc, Evaluation::perfect), rt), Better::higher, percent);
        barRow(card, t.playerCmpErrorRate(), rate(tally::of(lc, Evaluation::error), lt),
            rate(tally::of(rc, Evaluation::error), rt), Better::lower, percent);
        for (Evaluation rating : kAllEvaluations) {
            const int a = tally::of(lc, rating);
            const int b = tally::of(rc, rating);
            if (a == 0 && b == 0)
                continue;
            // These rows compare counts, not shares, so they can disagree with the rates above
            // them: 10 perfect out of 100 beats 8 out of 20 here, while the perfect rate of 10 %
            // loses to 40 %. Ratings between plus and error are shown without a mark.
            const Better rule = rating == Evaluation::perfect || rating == Evaluation::plus ? Better::higher
                : rating == Evaluation::error                                              ? Better::lower
                                                                                           : Better::notMarked;
            figureRow(card, evaluationSymbol(rating), a, b, rule, whole);
        }
        column->addWidget(card.frame);
    }

    const playerpage::AttendanceSummary la = playerpage::summarize(l.attendance);
    const playerpage::AttendanceSummary ra = playerpage::summarize(r.attendance);
    // As with the skills, sessions on one side alone are enough to show the card.
    if (la.sessions > 0 || ra.sessions > 0) {
        Card attendance = makeCard(QStringLiteral("cmpAttendance"), t.playerAwardAttendance(), AppIconKind::eventAvailable,
            QColor::fromRgba(0xFF2E7D32), host);
        figureRow(attendance, t.playerCmpSessions(), la.sessions, ra.sessions, Better::notMarked, whole);
        barRow(attendance, t.playerCmpAttendanceRate(), rate(la.present, la.sessions), rate(ra.present, ra.sessions),
            Better::higher, percent);
        figureRow(attendance, t.playerAbsences(), la.absent, ra.absent, Better::lower, whole);
        figureRow(attendance, t.playerCmpInjuries(), la.injured, ra.injured, Better::lower, whole);
        column->addWidget(attendance.frame);
    }
    // Takes up the spare height, so that a few cards stay at the top of a tall window instead of
    // spreading over it.
    column->addStretch(1);
    scroll->setWidget(content_);
    layout->addWidget(scroll);
}

// Returns null while the seasons are loading, after a failed load, and for a card that was left
// out because neither player had figures for it.
QWidget* PlayerComparisonScreen::card(const QString& name) const
{
    return content_ ? content_->findChild<QWidget*>(name) : nullptr;
}

// All rows are direct children of their card's frame and are created from top to bottom, so the
// list comes in the order shown. A missing card gives an empty list.
QList<PlayerCompareRow*> PlayerComparisonScreen::rowsOf(const QString& cardName) const
{
    QWidget* c = card(cardName);
    return c ? c->findChildren<PlayerCompareRow*>(QStringLiteral("cmpRow")) : QList<PlayerCompareRow*>();
}
