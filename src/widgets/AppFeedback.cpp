/*
 * Turns a message about an operation's outcome into a card shown by the notice host found from the
 * caller's widget. The three named calls only pick a kind; show() derives title and duration from
 * it, hides the visible notice and hands the host the new one.
 */
#include "widgets/AppFeedback.h"

#include "widgets/FeedbackCard.h"
#include "widgets/NoticeHost.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

namespace {

std::optional<QString> titleOf(const QWidget* context, FeedbackKind kind)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    switch (kind) {
    case FeedbackKind::success: return t.feedbackSuccessTitle();
    case FeedbackKind::problem: return t.feedbackProblemTitle();
    case FeedbackKind::info: return std::nullopt;
    }
    // Reached only by a value outside the enumerators, which then goes untitled like info.
    return std::nullopt;
}

} // namespace

void AppFeedback::success(const QWidget* context, const QString& message)
{
    show(context, FeedbackKind::success, message);
}

void AppFeedback::problem(const QWidget* context, const QString& message)
{
    show(context, FeedbackKind::problem, message);
}

void AppFeedback::info(const QWidget* context, const QString& message)
{
    show(context, FeedbackKind::info, message);
}

std::chrono::milliseconds AppFeedback::durationOf(FeedbackKind kind)
{
    return kind == FeedbackKind::problem ? kLongDuration : kShortDuration;
}

void AppFeedback::show(const QWidget* context, FeedbackKind kind, const QString& message)
{
    NoticeHost* host = NoticeHost::of(context);
    if (!host)
        return;
    const std::optional<QString> title = titleOf(context, kind);
    // The new card takes the place of the visible notice; notices already waiting
    // keep their turn and come first.
    host->hideCurrent();
    Notice notice;
    // Kind, title and message are captured by value, so the card can still be built after this
    // call has returned and the caller's string is gone.
    notice.content = [kind, title, message](QWidget* parent) {
        return new FeedbackCard(kind, title, message, parent);
    };
    notice.background = Qt::transparent;
    notice.margin = QMargins(14, 0, 14, 14);
    notice.duration = durationOf(kind);
    host->show(std::move(notice));
}
