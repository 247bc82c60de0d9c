#include "features/scouting/ScoutingNotices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kMaxWidth = 720;
constexpr int kSideMargin = 15;
constexpr int kBottomMargin = 10;
constexpr int kSwipeDistance = 80;
const QColor kInfoSurface(0x16, 0x20, 0x2B);

// One notice on screen: a rounded surface in the notice's colour with its text and
// an optional action. A sideways drag of more than 80 pixels dismisses it.
class NoticeBubble : public QWidget {
public:
    NoticeBubble(const ScoutingNotice& notice, const QString& actionLabel, QWidget* parent)
        : QWidget(parent), background_(notice.background)
    {
        setObjectName(QStringLiteral("scoutingNotice"));
        setAttribute(Qt::WA_StyledBackground, false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, actionLabel.isEmpty() ? 16 : 6, 12);
        row->setSpacing(8);
        label_ = new QLabel(notice.text, this);
        label_->setObjectName(QStringLiteral("scoutingNoticeText"));
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        QPalette pal = label_->palette();
        pal.setColor(QPalette::WindowText, notice.textColor);
        label_->setPalette(pal);
        QFont f = label_->font();
        f.setPixelSize(15);
        f.setBold(notice.bold);
        label_->setFont(f);
        row->addWidget(label_, 1);
        if (!actionLabel.isEmpty()) {
            action_ = new QPushButton(actionLabel, this);
            action_->setObjectName(QStringLiteral("scoutingNoticeAction"));
            action_->setCursor(Qt::PointingHandCursor);
            action_->setFocusPolicy(Qt::NoFocus);  // Ctrl+Z undoes from the keyboard
            action_->setStyleSheet(QStringLiteral(
                "QPushButton { color: white; background: transparent; border: none; font-weight: 700;"
                " font-size: 14px; padding: 6px 10px; }"
                "QPushButton:hover { background: rgba(255,255,255,40); border-radius: 6px; }"));
            row->addWidget(action_, 0, Qt::AlignVCenter);
        }
    }

    QPushButton* action() const { return action_; }
    std::function<void()> onSwiped;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 12, 12);
        p.setBrush(background_);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 12, 12);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        pressX_ = e->globalPosition().x();
        restX_ = x();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (dragging_)
            move(restX_ + int(e->globalPosition().x() - pressX_), y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!dragging_)
            return;
        dragging_ = false;
        if (std::abs(e->globalPosition().x() - pressX_) > kSwipeDistance && onSwiped)
            onSwiped();
        else
            move(restX_, y());
    }

private:
    QColor background_;
    QLabel* label_ = nullptr;
    QPushButton* action_ = nullptr;
    bool dragging_ = false;
    qreal pressX_ = 0;
    int restX_ = 0;
};

}  // namespace

ScoutingNotices::ScoutingNotices(QWidget* screen) : QObject(screen), screen_(screen), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ScoutingNotices::clear);
}

ScoutingNotices::~ScoutingNotices()
{
    // The bubble lives on the window, which may outlast the screen.
    delete bubble_.data();
}

void ScoutingNotices::show(const ScoutingNotice& notice, const QString& actionLabel, std::function<void()> onAction)
{
    clear();
    QWidget* host = screen_->window();
    if (host_ != host) {
        if (host_)
            host_->removeEventFilter(this);
        host_ = host;
        host_->installEventFilter(this);
    }
    auto* bubble = new NoticeBubble(notice, onAction ? actionLabel : QString(), host);
    bubble_ = bubble;
    current_ = notice;
    onAction_ = std::move(onAction);
    if (QPushButton* action = bubble->action())
        connect(action, &QPushButton::clicked, this, [this] { triggerAction(); });
    bubble->onSwiped = [this] { clear(); };
    place();
    bubble->show();
    bubble->raise();
    timer_->start(std::max(1, int(double(notice.duration.count()) * timeScale_)));
    Q_EMIT changed();
}

void ScoutingNotices::info(const QString& text)
{
    ScoutingNotice notice;
    notice.kind = ScoutingNotice::Kind::undone;
    notice.text = text;
    notice.background = kInfoSurface;
    notice.textColor = Qt::white;
    notice.bold = false;
    notice.duration = kInfoDuration;
    show(notice);
}

void ScoutingNotices::clear()
{
    timer_->stop();
    const bool had = bubble_ || current_;
    if (bubble_) {
        bubble_->hide();
        bubble_->deleteLater();
    }
    bubble_ = nullptr;
    current_.reset();
    onAction_ = nullptr;
    if (had)
        Q_EMIT changed();
}

bool ScoutingNotices::isShowing() const
{
    return bubble_ && current_;
}

std::optional<ScoutingNotice> ScoutingNotices::current() const
{
    return isShowing() ? current_ : std::nullopt;
}

QWidget* ScoutingNotices::currentWidget() const
{
    return bubble_;
}

bool ScoutingNotices::triggerAction()
{
    if (!isShowing() || !onAction_)
        return false;
    // The action may show a new notice; take it before clearing this one.
    std::function<void()> action = std::move(onAction_);
    clear();
    action();
    return true;
}

void ScoutingNotices::place()
{
    if (!bubble_ || !host_)
        return;
    const int available = host_->width() - 2 * kSideMargin;
    const int width = std::max(0, std::min(available, kMaxWidth));
    const int height = bubble_->hasHeightForWidth() ? bubble_->heightForWidth(width) : bubble_->sizeHint().height();
    bubble_->setGeometry(kSideMargin + (available - width) / 2, host_->height() - kBottomMargin - height, width, height);
}

bool ScoutingNotices::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QObject::eventFilter(watched, event);
}
