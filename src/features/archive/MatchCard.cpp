#include "features/archive/MatchCard.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/archive/ArchiveList.h"
#include "widgets/AppColors.h"
#include "widgets/CachedTextLabel.h"
#include "widgets/PendingProposalMark.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kWatch = 0xFFFF5722;
constexpr QRgb kAdd = 0xFF607D8B;
constexpr qreal kUpcomingOpacity = 0.55;
constexpr QRgb kChecked = AppColors::seed;
constexpr QRgb kUnchecked = AppColors::buttonOutline;
// A chosen card stands out in the ink of the bar above it, raised from the list.
constexpr QRgb kSelectedFill = AppColors::hoverTint;
constexpr QRgb kSelectedBorder = AppColors::seed;
constexpr int kSelectedLift = 4;

// The card's texts are laid out once for each width they meet: a start builds a
// screenful of cards, and QLabel would lay every text out four to seven times before
// the first frame.
template <class Label = CachedTextLabel>
Label* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new Label(text, parent);
    label->setTextFormat(Qt::PlainText);  // team names come from users, files and shared teams
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QToolButton* iconButton(AppIconKind icon, QRgb color, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // Drawn once per kind: a long list has many cards and only a few icons.
    static QHash<QPair<int, QRgb>, QIcon> drawn;
    const auto key = qMakePair(int(icon), color);
    auto found = drawn.find(key);
    if (found == drawn.end())
        found = drawn.insert(key, AppIcon::icon(icon, QColor::fromRgba(color), 24));
    button->setIcon(*found);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

// The match's title: on one line while the card has room for it, wrapped only on a
// narrow card. (A wrapping label alone asks for a fraction of its text's width and
// wraps a short title with most of the row empty.)
class TitleLabel : public CachedTextLabel {
public:
    using CachedTextLabel::CachedTextLabel;

    QSize sizeHint() const override
    {
        const int line = oneLineWidth();
        return { std::max(line, CachedTextLabel::minimumSizeHint().width()), heightForWidth(line) };
    }

    // Any width that holds the title on one line gives it one line's height: one
    // answer for all of them, from one layout of the text.
    int heightForWidth(int width) const override
    {
        return CachedTextLabel::heightForWidth(std::min(width, oneLineWidth()));
    }
};

} // namespace

bool MatchCard::toPlay(const MatchSummary& match, const DateTime& now)
{
    return match.isUpcoming(now) || (match.isPlanned() && match.date.toLocal().date() == now.toLocal().date());
}

QString MatchCard::listStyleSheet()
{
    return QStringLiteral(
        "QLabel#match-row-sets { color: #263238; background: rgba(38,50,56,20); border-radius: 8px; }"
        "QLabel#match-row-title { color: #263238; }"
        "QLabel#match-row-date { color: #90A4AE; }"
        "QLabel#match-row-planned { color: #78909C; }"
        "QLabel#match-row-friendly { color: #B26A00; background: #FFF8E1; border: 1px solid #FFC107;"
        " border-radius: 4px; padding: 1px 6px; }");
}

MatchCard::VideoButton MatchCard::videoButtonFor(const MatchSummary& match, bool readOnly)
{
    if (match.isPlanned())
        return VideoButton::none;
    if (match.hasVideo())
        return VideoButton::watch;
    return readOnly ? VideoButton::none : VideoButton::add;
}

MatchCard::MatchCard(const MatchSummary& match, bool upcoming, bool readOnly, QWidget* parent)
    : QPushButton(parent), upcoming_(upcoming)
{
    setObjectName(QStringLiteral("match-row"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFlat(true);
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString title = t.archMatchTitle(match.ourTeamName, match.opponentName);
    setAccessibleName(title);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);

    // The check of selection mode is made when that mode first shows it: a start
    // builds a screenful of cards, never in that mode.
    auto* box = plainLabel(ArchiveList::setCountText(match), 15, QFont::Bold, this);
    box->setObjectName(QStringLiteral("match-row-sets"));
    box->setAlignment(Qt::AlignCenter);
    box->setFixedSize(52, 44);
    row->addWidget(box, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = plainLabel<TitleLabel>(title, 15, QFont::Bold, this);
    name->setObjectName(QStringLiteral("match-row-title"));
    name->setWordWrap(true);
    // A pending change proposal on the match shows right after its title.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(name);
    titleRow->addWidget(new PendingProposalMark(match.uid.value_or(QString()), this), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    auto* date = plainLabel(ArchiveList::dateText(match.date, t.archDatePattern()), 12, QFont::Normal, this);
    date->setObjectName(QStringLiteral("match-row-date"));
    text->addWidget(date);
    if (upcoming) {
        auto* planned = plainLabel(t.archPlannedLabel(), 10, QFont::ExtraBold, this);
        planned->setObjectName(QStringLiteral("match-row-planned"));
        text->addWidget(planned);
    }
    if (match.isFriendly) {
        auto* badge = plainLabel(LocaleCase::upper(t, t.archFriendly()), 10, QFont::Bold, this);
        badge->setObjectName(QStringLiteral("match-row-friendly"));
        text->addWidget(badge, 0, Qt::AlignLeft);
    }
    row->addLayout(text, 1);

    switch (videoButtonFor(match, readOnly)) {
    case VideoButton::watch:
        video_ = iconButton(AppIconKind::playCircleFilled, kWatch, t.archCardWatchVideo(), this);
        break;
    case VideoButton::add:
        video_ = iconButton(AppIconKind::videocam, kAdd, t.archCardAddVideo(), this);
        break;
    case VideoButton::none:
        break;
    }
    if (video_) {
        video_->setObjectName(QStringLiteral("match-row-video"));
        connect(video_, &QToolButton::clicked, this, &MatchCard::videoRequested);
        row->addWidget(video_, 0, Qt::AlignVCenter);
    }
    menu_ = iconButton(AppIconKind::moreVertical, kAdd, t.archCardMoreActions(), this);
    menu_->setObjectName(QStringLiteral("match-row-menu"));
    connect(menu_, &QToolButton::clicked, this, &MatchCard::menuRequested);
    row->addWidget(menu_, 0, Qt::AlignVCenter);

    if (upcoming) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(kUpcomingOpacity);
        setGraphicsEffect(fade);
    }
    // A push button is as high as its own text; the card grows with its title's lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(kLongPressMs);
    connect(hold_, &QTimer::timeout, this, [this] {
        held_ = true;
        setDown(false);
        Q_EMIT longPressed();
    });
}

QSize MatchCard::sizeHint() const
{
    return layout()->totalSizeHint();
}

QSize MatchCard::minimumSizeHint() const
{
    return layout()->totalMinimumSize();
}

void MatchCard::setSelection(std::optional<bool> selected)
{
    selection_ = selected;
    if (!check_ && selected) {
        check_ = new QLabel(this);
        check_->setObjectName(QStringLiteral("match-row-check"));
        check_->setAttribute(Qt::WA_TransparentForMouseEvents);
        check_->setFixedSize(24, 24);
        static_cast<QBoxLayout*>(layout())->insertWidget(0, check_, 0, Qt::AlignVCenter);
    }
    if (check_)
        check_->setVisible(selected.has_value());
    if (selected) {
        check_->setPixmap(*selected ? AppIcon::pixmap(AppIconKind::checkCircleFilled, QColor::fromRgba(kChecked), 24)
                                    : AppIcon::pixmap(AppIconKind::radioUnchecked, QColor::fromRgba(kUnchecked), 24));
    }
    if (video_)
        video_->setVisible(!selected);
    menu_->setVisible(!selected);
    setProperty("selected", selected.value_or(false));
    update();
}

void MatchCard::mousePressEvent(QMouseEvent* event)
{
    held_ = false;
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        hold_->start();
    }
    QPushButton::mousePressEvent(event);
}

void MatchCard::mouseMoveEvent(QMouseEvent* event)
{
    // A drag (scrolling the list by touch) is no hold.
    if (hold_->isActive() && (event->position().toPoint() - pressedAt_).manhattanLength() > 12)
        hold_->stop();
    QPushButton::mouseMoveEvent(event);
}

void MatchCard::mouseReleaseEvent(QMouseEvent* event)
{
    hold_->stop();
    if (held_) {
        held_ = false;
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void MatchCard::paintEvent(QPaintEvent*)
{
    const bool focused = hasFocus() || underMouse();
    const bool selected = selection_.value_or(false);
    const QRgb pen = selected ? kSelectedBorder : focused ? kInk : 0xFFEEEEEE;
    const QRgb fill = selected ? kSelectedFill : upcoming_ ? 0xFFF5F5F5 : 0xFFFFFFFF;
    const qreal ratio = devicePixelRatioF();
    // The cards of a list are mostly of one size and look: the rounded box is drawn
    // once and copied, an antialiased outline over a whole row costing far more.
    const QString key = QStringLiteral("vk-match-card/%1x%2@%3/%4/%5/%6")
                            .arg(width()).arg(height()).arg(ratio).arg(pen, 0, 16).arg(fill, 0, 16).arg(int(selected));
    QPixmap frame;
    if (!QPixmapCache::find(key, &frame)) {
        frame = QPixmap(size() * ratio);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (selected) {
            // A soft shadow under the lifted card, fading over the lift's pixels.
            box.adjust(0.5, 0.5, -0.5, -kSelectedLift);
            p.setPen(Qt::NoPen);
            for (int i = kSelectedLift; i >= 1; --i) {
                p.setBrush(AppColors::color(AppColors::seed, 0.05));
                p.drawRoundedRect(box.translated(0, i).adjusted(-i / 2.0, 0, i / 2.0, 0), 12 + i / 2.0, 12 + i / 2.0);
            }
        }
        p.setPen(QPen(QColor::fromRgba(pen), selected ? 2 : 1));
        p.setBrush(QColor::fromRgba(fill));
        p.drawRoundedRect(box, 12, 12);
        p.end();
        QPixmapCache::insert(key, frame);
    }
    QPainter(this).drawPixmap(0, 0, frame);
}

// A right click opens the same menu as the three dots.
void MatchCard::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    Q_EMIT menuRequested();
}
