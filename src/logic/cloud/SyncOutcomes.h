#pragma once

// Outcomes the cloud side reports to the main flow and the account screen.

// What one automatic sync did.
enum class AutoSyncOutcome { notLoggedIn, nothing, pushed, pulled, conflict, otherAccount, error };

// The answer to the question about another account's data on this device.
enum class OtherAccountChoice { later, signedOut, adopted, usedAccountData };
