#include "features/scouting/ScoutingNotices.h"

#include "features/scouting/LayoutFence.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/scouting/OpenMatch.h"
#include "widgets/AppFeedback.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The inside of a scouting notice: the text in the notice's colour and weight and,
// for undo, a white action button. Presses outside the button reach the notice,
// which can still be swiped away.
QWidget* noticeContent(const ScoutingNotice& notice, const QString& actionLabel, std::function<void()> onAction,
                       QWidget* parent)
{
    // A touch after a touch changes the text in place: fenced, the new text does not
    // make the window lay out its pages again, unless the notice needs another size.
    auto* content = new LayoutFence(parent);
    content->setObjectName(QStringLiteral("scoutingNotice"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->inner()->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(content->inner());
    row->setContentsMargins(16, 13, onAction ? 6 : 16, 13);
    row->setSpacing(8);
    auto* label = new QLabel(notice.text, content);
    label->setObjectName(QStringLiteral("scoutingNoticeText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, notice.textColor);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setBold(notice.bold);
    label->setFont(font);
    row->addWidget(label, 1);
    if (onAction) {
        auto* action = new QPushButton(actionLabel, content);
        action->setObjectName(QStringLiteral("scoutingNoticeAction"));
        action->setCursor(Qt::PointingHandCursor);
        action->setFocusPolicy(Qt::NoFocus);  // Ctrl+Z undoes from the keyboard
        action->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: transparent; border: none; font-weight: 700;"
            " font-size: 14px; padding: 6px 10px; }"
            "QPushButton:hover { background: rgba(255,255,255,40); border-radius: 6px; }"));
        QObject::connect(action, &QPushButton::clicked, content, std::move(onAction));
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    return content;
}

// Turns the content of a scouting notice on screen into `notice`, in place; false
// when the shape differs (with or without the action button).
bool refillContent(FloatingNotice& shown, const ScoutingNotice& notice, const QString& actionLabel, bool withAction)
{
    auto* label = shown.findChild<QLabel*>(QStringLiteral("scoutingNoticeText"));
    auto* action = shown.findChild<QPushButton*>(QStringLiteral("scoutingNoticeAction"));
    if (!label || (action != nullptr) != withAction)
        return false;
    label->setText(notice.text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, notice.textColor);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(notice.bold);
    label->setFont(font);
    if (action)
        action->setText(actionLabel);
    return true;
}

}  // namespace

ScoutingNotices::ScoutingNotices(QWidget* screen) : QObject(screen), screen_(screen) {}

NoticeHost* ScoutingNotices::host() const
{
    // The application's window has its host; a screen shown on its own gets one.
    NoticeHost* found = NoticeHost::of(screen_);
    NoticeHost* h = found ? found : NoticeHost::install(screen_->window());
    h->setTimeScale(timeScale_);
    return h;
}

void ScoutingNotices::show(const ScoutingNotice& notice, const QString& actionLabel, std::function<void()> onAction)
{
    NoticeHost* h = host();
    Notice n;
    QPointer<ScoutingNotices> self(this);
    std::function<void()> press;
    if (onAction)
        press = [self] {
            if (self)
                self->triggerAction();
        };
    n.content = [notice, actionLabel, press](QWidget* parent) {
        return noticeContent(notice, actionLabel, press, parent);
    };
    n.background = notice.background;
    n.duration = notice.duration;
    // A notice of these notices still on screen becomes the new one (a touch after a
    // touch); anything else on screen goes and the notice is built.
    const bool withAction = bool(press);
    h->replace(std::move(n), [this, &notice, &actionLabel, withAction](FloatingNotice& shown) {
        return shown_ == &shown && refillContent(shown, notice, actionLabel, withAction);
    });
    shown_ = h->current();
    notice_ = notice;
    onAction_ = std::move(onAction);
}

void ScoutingNotices::info(const QString& text)
{
    NoticeHost* h = host();  // a screen shown on its own gets its host first
    AppFeedback::info(screen_, text);
    ScoutingNotice notice;
    notice.kind = ScoutingNotice::Kind::info;
    notice.text = text;
    notice.bold = false;
    notice.duration = AppFeedback::durationOf(FeedbackKind::info);
    shown_ = h->current();
    notice_ = notice;
    onAction_ = nullptr;
}

void ScoutingNotices::clear()
{
    host()->clear();
    shown_ = nullptr;
    notice_.reset();
    onAction_ = nullptr;
}

void ScoutingNotices::clearOwn()
{
    NoticeHost* found = NoticeHost::of(screen_);
    if (found && shown_ && found->current() == shown_.data())
        found->hideCurrent();
    shown_ = nullptr;
    notice_.reset();
    onAction_ = nullptr;
}

void ScoutingNotices::clearSetUndo()
{
    const std::optional<ScoutingNotice> shown = current();
    if (shown && (shown->kind == ScoutingNotice::Kind::confirmation || shown->kind == ScoutingNotice::Kind::pointAdded))
        clearOwn();
}

void ScoutingNotices::reportSavesOf(OpenMatch& owner)
{
    owner.setProblemReporter(this, [this](WriteResult, OpenMatch::WayBack wayBack) {
        // Refused (the team became a read-only copy) loses the change as surely as
        // failed: the coach must know either way.
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        if (wayBack)
            show(ScoutingNotice::saveFailed(t), t.scoutUndo(), std::move(wayBack));
        else
            show(ScoutingNotice::saveFailed(t));
    });
}

std::optional<ScoutingNotice> ScoutingNotices::current() const
{
    NoticeHost* found = NoticeHost::of(screen_);
    if (!found || !shown_ || found->current() != shown_.data())
        return std::nullopt;
    return notice_;
}

bool ScoutingNotices::triggerAction()
{
    if (!current() || !onAction_)
        return false;
    // The action may show a notice of its own; this one goes first.
    std::function<void()> action = std::move(onAction_);
    clear();
    action();
    return true;
}

void ScoutingNotices::setTimeScale(double scale)
{
    timeScale_ = scale;
    host()->setTimeScale(scale);
}
