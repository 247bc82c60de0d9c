#pragma once

#include <functional>

// Outcomes the cloud side reports to the main flow and the account screen.

// What one automatic sync did. `deletedHere`: every piece of data was removed on this
// device since the last sync (a "delete all data") while the cloud copy still holds
// them; the user says whether they come back or the cloud copy is emptied too.
// `emptiedElsewhere`: the cloud copy was emptied on another device while this device
// still holds data; taking it in would remove them, so nothing is removed until the
// user says whether they go up again or this device is emptied too.
enum class AutoSyncOutcome { notLoggedIn, nothing, pushed, pulled, conflict, deletedHere, emptiedElsewhere, otherAccount, error };

// The answer to the question about another account's data on this device.
enum class OtherAccountChoice { later, signedOut, adopted, usedAccountData };

// Whether a sync pass may take in the newer cloud copy it found. Asked when the copy
// is found and again just before it is taken in: the screen the pass started on may
// have been left meanwhile.
using SyncPullGate = std::function<bool()>;
