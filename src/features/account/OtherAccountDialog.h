#pragma once

#include "logic/cloud/SyncOutcomes.h"

#include <functional>

class QWidget;

// The question asked when this device holds another account's data: keep things as
// they are for now, sign out, bring the data into the signed-in account, or replace
// them by the account's own cloud data (after a confirmation that warns about changes
// that may not be synced). Opened by the main flow after an automatic pass, by the
// account screen after a sign-in, and from the account's other-account card.
class OtherAccountDialog {
public:
    // `onlyOnce`: skip the question (answer later) when it was already shown for the
    // same data owner and account. The answer comes once; "later" also when the
    // screen that asked went away meanwhile or the chosen step failed.
    static void ask(QWidget* context, bool onlyOnce, std::function<void(OtherAccountChoice)> done);
};
