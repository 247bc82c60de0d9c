/*
 * Shows one schedule event as a card: icon, label and time on top, detail lines below, a menu
 * button at the side and a strip in the colour of the event type. The constructor takes all texts
 * from EventLook once, so a changed event needs a new card. Clicks and keys become clicked() if
 * the card is tappable, while the menu button reports through menuRequested() in either case.
 */
#include "features/calendar/EventCard.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/calendar/EventLook.h"
#include "widgets/AppColors.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PendingProposalMark.h"
#include "widgets/SimpleLabels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRadius = 14;
constexpr int kStrip = 5;
constexpr QRgb kBorder = 0xFFE3E7EB;
constexpr QRgb kDetailText = 0xFF546E7A;

} // namespace

EventCard::EventCard(const ScheduleEvent& event, bool tappable, QWidget* parent)
    : QFrame(parent)
    , event_(event)
    , tappable_(tappable)
{
    setObjectName(QStringLiteral("calendar-event-card"));
    setProperty("eventId", event.id);
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    const QColor typeColor = EventLook::typeColor(event);
    // Key presses reach only a widget with focus, so a tappable card accepts it by Tab and by
    // click. Other cards keep the default cursor and policy.
    if (tappable_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    auto* row = new QHBoxLayout(this);
    // The left margin leaves room for the strip that paintEvent() draws: 5 for the strip and 12 of
    // space make 17.
    row->setContentsMargins(kStrip + 12, 10, 4, 10);
    row->setSpacing(6);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    row->addLayout(column, 1);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(iconLabel(EventLook::typeIcon(event.type), typeColor, 18, this));
    label_ = new ElidedLabel(EventLook::label(event, t), this);
    label_->setObjectName(QStringLiteral("event-card-label"));
    label_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 14px;").arg(typeColor.name()));
    header->addWidget(label_);
    // A pending change proposal on the event shows right after its label.
    header->addWidget(new PendingProposalMark(event.id, this), 0, Qt::AlignVCenter);
    // Takes up the spare width, which keeps the mark next to the label and pushes the time to the
    // right.
    header->addStretch(1);
    time_ = EventLook::headerTime(event);
    // An event without a time text gets no time label at all, and timeText() returns the empty
    // string.
    if (!time_.isEmpty()) {
        auto* time = new QLabel(time_, this);
        time->setObjectName(QStringLiteral("event-card-time"));
        time->setTextFormat(Qt::PlainText);
        time->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 13px;")
                .arg(QColor::fromRgba(AppColors::blueGrey).name()));
        header->addWidget(time);
    }
    column->addLayout(header);

    const QColor detailColor = QColor::fromRgba(kDetailText);
    for (const EventLook::Detail& detail : EventLook::details(event, t)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(iconLabel(detail.icon, QColor::fromRgba(AppColors::muted), 14, this));
        auto* text = new ElidedLabel(detail.text, this);
        text->setObjectName(QStringLiteral("event-card-detail"));
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(detailColor.name()));
        line->addWidget(text, 1);
        column->addLayout(line);
        // Keeps the labels in display order for detailTexts(); the widgets belong to the card.
        details_.append(text);
    }

    menu_ = new QToolButton(this);
    menu_->setObjectName(QStringLiteral("event-card-menu"));
    menu_->setIcon(AppIcon::icon(AppIconKind::moreVertical, QColor::fromRgba(AppColors::muted), 20));
    menu_->setIconSize(QSize(20, 20));
    menu_->setAutoRaise(true);
    menu_->setFixedSize(36, 36);
    menu_->setCursor(Qt::PointingHandCursor);
    connect(menu_, &QToolButton::clicked, this, &EventCard::menuRequested);
    row->addWidget(menu_, 0, Qt::AlignTop);
}

QString EventCard::labelText() const
{
    // Asks for the full text, since the label may show a shortened one when space is tight.
    return label_->fullText();
}

QString EventCard::timeText() const
{
    return time_;
}

QStringList EventCard::detailTexts() const
{
    QStringList texts;
    for (const ElidedLabel* label : details_)
        texts << label->fullText();
    return texts;
}

void EventCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, Qt::white);
    p.save();
    // The strip is a plain rectangle 5 wide, far narrower than the corner radius of 14, so the
    // clip has to cut its ends to the curve. restore() removes the clip before the border is
    // drawn.
    p.setClipPath(shape);
    p.fillRect(QRectF(box.left(), box.top(), kStrip, box.height()), EventLook::typeColor(event_));
    p.restore();
    p.setPen(QPen(QColor::fromRgba(kBorder), 1));
    p.drawPath(shape);
}

// Counts as a click only if the left button is let go inside the card, so dragging off it before
// the release cancels the tap. Whatever is not used goes to the base class.
void EventCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tappable_) {
        Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void EventCard::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key and Enter the one on the number pad. Leaving without the base class
    // keeps the event accepted, so a parent does not act on the same key.
    if (tappable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
