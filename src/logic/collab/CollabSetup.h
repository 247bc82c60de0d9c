#pragma once

// Puts team collaboration in place of the signed-out chat: the action list's
// comments reach the real team chat, and a sign-out forgets the account's teams
// and pending marks.
class CollabSetup {
public:
    // Once, at start.
    static void installChat();
    // After the process's backend client is in place (again after a new client).
    static void followAccount();
};
