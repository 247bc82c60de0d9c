/*
 * Ties controls to the state of the session. hold() stores the screen's own wish on the control,
 * and apply() combines it with takenOver() at once and again on each signal of the session or the
 * read-only mode. The message methods choose their words from the same takenOver() answer.
 */
#include "widgets/SessionGate.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "widgets/AppFeedback.h"

#include <QWidget>

namespace {

// Kept as dynamic properties on the control, so this state disappears together with it.
constexpr const char* kWanted = "sessionGateWanted";
constexpr const char* kOwnTip = "sessionGateOwnTip";
constexpr const char* kWatching = "sessionGateWatching";

void apply(QWidget* control)
{
    const bool takenOver = SessionGate::takenOver();
    control->setEnabled(control->property(kWanted).toBool() && !takenOver);
    const QString tip = takenOver ? SessionGate::text(control) : control->property(kOwnTip).toString();
    control->setToolTip(tip);
    control->setAccessibleDescription(takenOver ? tip : QString());
}

} // namespace

bool SessionGate::takenOver()
{
    // The session sets both; the read-only state alone also stands for it where no
    // session was started.
    return !SessionService::isActive() || ReadOnlyMode::accountElsewhere();
}

QString SessionGate::text(const QWidget* context)
{
    return SessionService::takenOverText(AppLocale::textsOf(context));
}

QString SessionGate::readOnlyRefusal(const QWidget* context)
{
    return takenOver() ? text(context) : AppLocale::textsOf(context).dataBlockedReadOnly();
}

QString SessionGate::writeFailure(const QWidget* context, bool refused, const QString& failure)
{
    // Both conditions must hold: a write that failed for another reason keeps its own message.
    return refused && ReadOnlyMode::blocksWrites() ? readOnlyRefusal(context) : failure;
}

bool SessionGate::refuse(const QWidget* context)
{
    if (!takenOver())
        return false;
    AppFeedback::problem(context, text(context));
    return true;
}

void SessionGate::hold(QWidget* control, bool enabledOtherwise)
{
    control->setProperty(kWanted, enabledOtherwise);
    // Later calls only update the wish. The control's own tooltip is read once, before apply() can
    // replace it, and is what comes back afterwards.
    if (!control->property(kWatching).toBool()) {
        control->setProperty(kWatching, true);
        control->setProperty(kOwnTip, control->toolTip());
        // The control is the context object, so both connections end when it is destroyed.
        QObject::connect(&SessionService::instance(), &SessionService::activeChanged, control, [control] { apply(control); });
        QObject::connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, control, [control] { apply(control); });
    }
    apply(control);
}
