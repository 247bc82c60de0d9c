#include "features/chat/TeamChatButton.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/TeamChatService.h"
#include "logic/collab/TeamContextChanges.h"
#include "logic/collab/TeamContextService.h"
#include "logic/persistence/DemoMode.h"
#include "platform/PreferenceStore.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

TeamChatButton::TeamChatButton(OpenChat openChat, QWidget* parent)
    : QWidget(parent)
    , openChat_(std::move(openChat))
    , pollTimer_(new QTimer(this))
    , debounceTimer_(new QTimer(this))
    , holdTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("teamChatButton"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setToolTip(AppLocale::textsOf(parent).chatOpenTooltip());
    hide();
    if (parent)
        parent->installEventFilter(this);
    debounceTimer_->setSingleShot(true);
    debounceTimer_->setInterval(kEventDelay);
    connect(debounceTimer_, &QTimer::timeout, this, &TeamChatButton::refresh);
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(kHoldToDrag);
    connect(holdTimer_, &QTimer::timeout, this, [this] {
        if (pressed_ && parentWidget())
            drag_ = mapToParent(pressedAt_);
        place();
    });
    // A team just shared (or no longer online) shows at once, not at the next poll.
    connect(&TeamContextChanges::instance(), &TeamContextChanges::forgotten, debounceTimer_,
        qOverload<>(&QTimer::start));
    // A guided tour hides the button (its demo team is not shared); it comes back as
    // soon as the tour ends, not at the next poll.
    connect(DemoMode::instance(), &DemoMode::changed, debounceTimer_, qOverload<>(&QTimer::start));
    pollTimer_->setInterval(kPollInterval);
    connect(pollTimer_, &QTimer::timeout, this, &TeamChatButton::refresh);
    loadPosition();
    refresh();
    pollTimer_->start();
}

TeamChatButton::~TeamChatButton() = default;

void TeamChatButton::loadPosition()
{
    const PreferenceStore& store = Preferences::store();
    left_ = store.getBool(QString::fromLatin1(kLeftKey)).value_or(false);
    top_ = std::clamp(store.getDouble(QString::fromLatin1(kTopKey)).value_or(kDefaultTop), 0.05, 0.9);
    place();
}

void TeamChatButton::savePosition()
{
    // A failed write keeps the place only until the next start.
    (void)Preferences::store().setBool(QString::fromLatin1(kLeftKey), left_);
    (void)Preferences::store().setDouble(QString::fromLatin1(kTopKey), top_);
}

void TeamChatButton::refresh()
{
    QPointer<TeamChatButton> self(this);
    TeamContextService::resolve([self](std::optional<ActiveTeamContext> context) {
        if (!context) {
            ProposalMarkers::clear();
            if (!self)
                return;
            self->context_.reset();
            // Nothing to listen to any more: the team's channel is left, not kept
            // for an account or team that is gone.
            self->channel_.reset();
            self->listenedTeamId_.clear();
            self->hide();
            Q_EMIT self->refreshed();
            return;
        }
        ProposalMarkers::refresh();
        const auto apply = [self, context](int unread) {
            if (!self)
                return;
            self->context_ = context;
            self->unread_ = unread;
            self->listen(context->onlineTeamId);
            self->show();
            self->raise();
            self->place();
            self->update();
            Q_EMIT self->refreshed();
        };
        if (context->administrator)
            apply(0);
        else
            TeamChatService().unreadCount(context->onlineTeamId, apply);
    });
}

void TeamChatButton::listen(const QString& onlineTeamId)
{
    if (onlineTeamId == listenedTeamId_ && channel_)
        return;
    channel_.reset();
    listenedTeamId_ = onlineTeamId;
    QPointer<TeamChatButton> self(this);
    channel_ = TeamChatService().subscribe(onlineTeamId, [self] {
        if (self)
            self->debounceTimer_->start();
    });
}

void TeamChatButton::open()
{
    if (!context_ || !openChat_)
        return;
    QPointer<TeamChatButton> self(this);
    openChat_(parentWidget(), *context_, [self] {
        if (self)
            self->refresh();
    });
}

QString TeamChatButton::badgeText() const
{
    if (unread_ <= 0)
        return {};
    return unread_ >= 99 ? QStringLiteral("99+") : QString::number(unread_);
}

int TeamChatButton::clampTop(int top, int windowHeight) const
{
    const int lowest = kMargin;
    const int highest = std::max(lowest, windowHeight - kSide - kMargin);
    return std::clamp(top, lowest, highest);
}

QPoint TeamChatButton::dockedPosition(const QSize& window) const
{
    const int top = clampTop(int(top_ * window.height()), window.height());
    return { left_ ? 0 : window.width() - kSide, top };
}

void TeamChatButton::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    if (drag_) {
        const int x = std::clamp(drag_->x() - kSide / 2, 0, std::max(0, host->width() - kSide));
        move(x, clampTop(drag_->y() - kSide / 2, host->height()));
    } else {
        move(dockedPosition(host->size()));
    }
    update();
}

void TeamChatButton::endDrag(const QPoint& point)
{
    QWidget* host = parentWidget();
    if (!drag_ || !host)
        return;
    const int top = clampTop(point.y() - kSide / 2, host->height());
    left_ = point.x() < host->width() / 2.0;
    top_ = std::clamp(double(top) / std::max(1, host->height()), 0.0, 1.0);
    drag_.reset();
    savePosition();
    place();
}

void TeamChatButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressedAt_ = event->position().toPoint();
    holdTimer_->start();
}

void TeamChatButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_)
        return;
    drag_ = mapToParent(event->position().toPoint());
    place();
}

void TeamChatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    holdTimer_->stop();
    pressed_ = false;
    if (drag_) {
        endDrag(mapToParent(event->position().toPoint()));
        return;
    }
    if (rect().contains(event->position().toPoint()))
        open();
}

void TeamChatButton::setVisible(bool visible)
{
    QWidget::setVisible(visible && context_.has_value() && !covered_);
}

void TeamChatButton::setCovered(bool covered)
{
    if (covered_ == covered)
        return;
    covered_ = covered;
    setVisible(true);
    if (isVisible())
        raise();
}

bool TeamChatButton::event(QEvent* event)
{
    // The flow moves the button into its screen area: it follows that area's size.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        place();
    }
    return QWidget::event(event);
}

bool TeamChatButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void TeamChatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath shape;
    if (drag_) {
        shape.addEllipse(box);
    } else {
        // The corners on the window's edge stay square; those facing inwards are round.
        const qreal r = 22;
        shape.addRoundedRect(box, r, r);
        shape.addRect(left_ ? QRectF(0, 0, r, box.height()) : QRectF(box.width() - r, 0, r, box.height()));
        shape.setFillRule(Qt::WindingFill);
    }
    QColor fill(0x26, 0x32, 0x38);
    fill.setAlphaF(drag_ ? 0.95 : 0.88);
    painter.fillPath(shape.simplified(), fill);
    AppIcon::paint(painter, QRectF(12, 12, 22, 22), AppIconKind::forum, Qt::white);
    const QString badge = badgeText();
    if (badge.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(badge);
    const qreal w = std::max(18, textWidth + 8);
    const qreal x = (!drag_ && left_) ? box.width() - 6 - w : 6;
    const QRectF pill(x, 4, w, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD3, 0x2F, 0x2F));
    painter.drawRoundedRect(pill, 9, 9);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, badge);
}
