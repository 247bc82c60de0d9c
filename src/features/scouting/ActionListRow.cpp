/*
 * Lays out one line of the action list from left to right: a coloured badge, title and subtitle,
 * an optional video time and then a delete or comment button. The row's constructor reads the item
 * and the controls once and decides which widgets exist; clicks are passed on to the row's own
 * members, so the row itself changes no data. The badge and the video button are small button
 * classes of their own. The badge paints itself, and the video button tells a tap from a long
 * press with a timer and a flag shared by its press and release handlers.
 */
#include "features/scouting/ActionListRow.h"

#include "core/AppIcon.h"
#include "core/ClockTimer.h"
#include "l10n/AppLocalizations.h"
#include "logic/actions/ActionListLabels.h"
#include "logic/video/VideoLinks.h"
#include "widgets/AppColors.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same orange is written as #E8862B and rgba(232,134,43) in the style sheet of the video
// button, so a change has to be made in all three places.
const QColor kVideoOrange(0xE8, 0x86, 0x2B);

QLabel* textLine(const QString& text, int pixelSize, bool bold, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // player names come from users and shared teams
    // Ignoring the text's own width keeps a long name from widening the row and pushing the
    // buttons out; the label takes what the layout leaves and the rest is clipped.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(color));
    label->setPalette(palette);
    return label;
}

QToolButton* iconButton(const QIcon& icon, const QString& tooltip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; padding: 7px; }"
                                         "QToolButton:hover { background: rgba(38,50,56,0.08); }"));
    return button;
}

} // namespace

// A badge that does not react is disabled and takes no focus, so it emits no clicks. It keeps its
// full colour because paintEvent() does not look at the enabled state.
ActionListBadge::ActionListBadge(const QString& symbol, const QColor& color, bool reacts, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
    , reacts_(reacts)
{
    setObjectName(QStringLiteral("badge"));
    setText(symbol);
    setFixedSize(36, 36);
    setEnabled(reacts);
    setFocusPolicy(reacts ? Qt::StrongFocus : Qt::NoFocus);
    if (reacts)
        setCursor(Qt::PointingHandCursor);
}

void ActionListBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    if (isDown())
        fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    if (hasFocus()) {
        // The 2 pixel pen is centred on its path, so the ring is moved in by 1 to stay inside the
        // widget; its radius drops from 9 to 8 to follow the corner.
        p.setPen(QPen(AppColors::color(AppColors::seed), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    // An empty symbol stands for a generic event, which gets a plus sign instead, centred by (36 -
    // 20) / 2 = 8.
    if (text().isEmpty()) {
        AppIcon::paint(p, QRectF(8, 8, 20, 20), AppIconKind::add, Qt::white);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

VideoTimeButton::VideoTimeButton(QWidget* parent)
    : QPushButton(parent)
    , holdTimer_(new ClockTimer(this))
{
    // When the time is up the button must still be down. Dragging the pointer off it clears
    // isDown(), so that hold does nothing.
    connect(holdTimer_, &ClockTimer::timeout, this, [this] {
        if (!longPressEnabled_ || !isDown())
            return;
        // Set before the signal, so a release that arrives while a slot is still running is
        // already known to end a long press.
        longPressFired_ = true;
        Q_EMIT longPressed();
    });
}

void VideoTimeButton::mousePressEvent(QMouseEvent* event)
{
    // Clears a flag left by an earlier hold whose release never reached the button; otherwise this
    // press could lose its tap.
    longPressFired_ = false;
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && longPressEnabled_)
        holdTimer_->start(kLongPress);
}

void VideoTimeButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go before the time is up cancels the hold, and the release then goes to the base
    // class as an ordinary click.
    holdTimer_->stop();
    if (longPressFired_) {
        // The hold was the gesture; letting go must not also count as a tap.
        longPressFired_ = false;
        // The base handler is skipped because it would emit clicked, so the pressed look has to be
        // undone by hand.
        setDown(false);
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

// A context menu request, such as a right click, does the same as a hold where long presses are
// enabled. Accepting the event keeps it from going on to the parent.
void VideoTimeButton::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (longPressEnabled_)
        Q_EMIT longPressed();
}

ActionListRow::ActionListRow(const AppLocalizations& t, const Match& match, const ActionListItem& item,
    const ActionListRowControls& controls, QWidget* parent)
    : QFrame(parent)
    , item_(item)
{
    setObjectName(item.isAction() ? QStringLiteral("actionRow") : QStringLiteral("genericRow"));
    // The class name in the selector limits the border to the row itself; without it the labels
    // and buttons inside would be styled too. It must match the class name if that changes.
    setStyleSheet(
        QStringLiteral("ActionListRow { background: white; border: 1px solid #E3E8EC; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 6, 9);
    row->setSpacing(12);

    // Relies on isAction() to tell which part of the item is filled: action is dereferenced when
    // it is true, generic when it is false.
    if (item.isAction()) {
        const VolleyballAction& action = *item.action;
        badge_ = new ActionListBadge(evaluationSymbol(action.evaluation),
            ActionListLabels::ratingColor(action.evaluation), controls.badgeReacts, this);
        title_ = textLine(ActionListLabels::actionTitle(t, match, action), 15, true, AppColors::seed, this);
        subtitle_ = textLine(ActionListLabels::actionSubtitle(t, match, action), 12, false, AppColors::muted, this);
    } else {
        const GenericEvent& event = *item.generic;
        // Gets no symbol and never reacts, whatever controls.badgeReacts says.
        badge_ = new ActionListBadge(QString(), ActionListLabels::genericColor(event.kind), false, this);
        title_ = textLine(ActionListLabels::genericTitle(t, match, event), 15, true, AppColors::seed, this);
        subtitle_ = textLine(ActionListLabels::genericSubtitle(t, event), 12, false, AppColors::muted, this);
    }
    if (controls.badgeReacts)
        badge_->setToolTip(controls.badgeTooltip);
    connect(badge_, &QAbstractButton::clicked, this, &ActionListRow::badgePressed);
    row->addWidget(badge_, 0, Qt::AlignVCenter);

    title_->setObjectName(QStringLiteral("rowTitle"));
    subtitle_->setObjectName(QStringLiteral("rowSubtitle"));
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    lines->addWidget(title_);
    lines->addWidget(subtitle_);
    // The stretch of 1 gives the two text lines all the width that the badge and the buttons leave
    // over.
    row->addLayout(lines, 1);

    const std::optional<int> second = item.videoSeconds();
    // The button appears only with a video, and then if the item has a second or the user may set
    // one. The test is for presence, not value, so second 0 counts as a time and can be played.
    if (controls.hasVideo && (second || controls.editsSecond)) {
        video_ = new VideoTimeButton(this);
        video_->setObjectName(QStringLiteral("videoTime"));
        video_->setCursor(Qt::PointingHandCursor);
        video_->setFlat(true);
        if (second) {
            video_->setText(formatVideoTime(*second));
            video_->setIcon(AppIcon::icon(AppIconKind::play, kVideoOrange, 16));
            video_->setStyleSheet(QStringLiteral("QPushButton { color: #E8862B; font-weight: bold; font-size: 14px;"
                                                 " border: none; border-radius: 14px; padding: 5px 10px; }"
                                                 "QPushButton:hover { background: rgba(232,134,43,0.12); }"));
            // A tap plays from the stored second; holding the button edits it, if the controls
            // allow that.
            video_->setLongPressEnabled(controls.editsSecond);
            connect(video_, &QPushButton::clicked, this, &ActionListRow::playPressed);
            connect(video_, &VideoTimeButton::longPressed, this, &ActionListRow::editSecondPressed);
        } else {
            video_->setText(t.scoutMinuteShort());
            video_->setIcon(AppIcon::icon(AppIconKind::clock, AppColors::color(AppColors::muted), 14));
            video_->setStyleSheet(QStringLiteral("QPushButton { color: #78909C; font-size: 12px; border: none;"
                                                 " border-radius: 12px; padding: 4px 8px; }"
                                                 "QPushButton:hover { background: rgba(38,50,56,0.08); }"));
            // Without a second there is nothing to play, so a plain tap already opens the editing
            // and a long press has no separate meaning.
            video_->setLongPressEnabled(false);
            connect(video_, &QPushButton::clicked, this, &ActionListRow::editSecondPressed);
        }
        row->addWidget(video_, 0, Qt::AlignVCenter);
    }

    // Delete takes precedence: if the controls ask for both, only the delete button is made, so a
    // row has at most one button after the video time.
    if (controls.showsDelete) {
        delete_ = iconButton(AppIcon::icon(AppIconKind::bin, QColor(0xB0, 0x3A, 0x2E), 22),
            item.isAction() ? t.scoutDeleteActionTooltip() : t.scoutDeletePointTooltip(), "delete", this);
        connect(delete_, &QToolButton::clicked, this, &ActionListRow::deletePressed);
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    } else if (controls.showsComment) {
        comment_
            = iconButton(AppIcon::icon(AppIconKind::chatBubble, AppColors::color(AppColors::blueGrey), 22),
                t.scoutCommentTooltip(), "comment", this);
        connect(comment_, &QToolButton::clicked, this, &ActionListRow::commentPressed);
        row->addWidget(comment_, 0, Qt::AlignVCenter);
    }
}
