#include "widgets/SessionGate.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "widgets/AppFeedback.h"

#include <QAbstractButton>

namespace {

constexpr const char* kWanted = "sessionGateWanted";
constexpr const char* kOwnTip = "sessionGateOwnTip";
constexpr const char* kWatching = "sessionGateWatching";

void apply(QAbstractButton* button)
{
    const bool takenOver = SessionGate::takenOver();
    button->setEnabled(button->property(kWanted).toBool() && !takenOver);
    const QString tip = takenOver ? SessionGate::text(button) : button->property(kOwnTip).toString();
    button->setToolTip(tip);
    button->setAccessibleDescription(takenOver ? tip : QString());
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
    return refused && ReadOnlyMode::blocksWrites() ? readOnlyRefusal(context) : failure;
}

bool SessionGate::refuse(const QWidget* context)
{
    if (!takenOver())
        return false;
    AppFeedback::problem(context, text(context));
    return true;
}

void SessionGate::hold(QAbstractButton* button, bool enabledOtherwise)
{
    button->setProperty(kWanted, enabledOtherwise);
    if (!button->property(kWatching).toBool()) {
        button->setProperty(kWatching, true);
        button->setProperty(kOwnTip, button->toolTip());
        QObject::connect(&SessionService::instance(), &SessionService::activeChanged, button, [button] { apply(button); });
        QObject::connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, button, [button] { apply(button); });
    }
    apply(button);
}
