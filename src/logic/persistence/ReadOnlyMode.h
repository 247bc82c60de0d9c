#pragma once

#include <QObject>
#include <functional>
#include <utility>

// Whether the active team is a followed, read-only copy of another account's team,
// with the viewer permissions screens read. Stores refuse team-data writes while it
// is on, except inside a trusted-write scope.
//
// Trusted internal imports (cloud snapshot, followed-team refresh, accepted proposals,
// the local wipe) get a scoped permission instead of switching the flag off: the
// screens keep seeing the copy as read-only and only the store calls made inside the
// scope may write. Stores are synchronous, so hold a scope around store calls only,
// never across an asynchronous wait.
//
// The same state holds the whole device while another device holds the account:
// every screen turns read-only and the stores refuse what is not a trusted write,
// so nothing this device does can come back over the newer device's data.
class ReadOnlyMode : public QObject {
    Q_OBJECT
public:
    static ReadOnlyMode* instance();

    // A followed copy is active, or another device holds the account.
    static bool active();
    static bool isOn() { return active(); }
    // Another device signed in to the account; the device session sets it.
    static bool accountElsewhere();
    static void setAccountElsewhere(bool elsewhere);
    static bool viewerOnly();
    static bool seeActions();

    // Recomputes the three values from the active team and the guest registry. Does
    // nothing while a trusted scope is open; the outermost scope refreshes when it ends.
    static void refresh();

    // True when team-data writes are refused right now: the active team is a
    // followed copy (by the observable or by the stored registry, whichever says
    // so) or another device holds the account, and no trusted scope is open.
    static bool blocksWrites();
    static int trustedDepth();

    // Permission for trusted writes while the object lives. Scopes nest; the end of
    // the outermost one recomputes the values once.
    class TrustedWrites {
    public:
        TrustedWrites();
        ~TrustedWrites();
        TrustedWrites(const TrustedWrites&) = delete;
        TrustedWrites& operator=(const TrustedWrites&) = delete;
    };

    // Runs `action` inside a trusted scope and returns its result; a thrown error
    // still closes the scope (and refreshes) before it reaches the caller.
    template <class Action> static decltype(auto) suspendDuring(Action&& action)
    {
        TrustedWrites scope;
        return std::forward<Action>(action)();
    }

    // "Is the signed-in backend user anonymous?" The backend client installs its
    // answer; without one, or when it throws, the answer is no.
    static void setAnonymousUserCheck(std::function<bool()> check);

    static void resetForTests();

Q_SIGNALS:
    void changed();

private:
    ReadOnlyMode() = default;
    void set(bool active, bool viewerOnly, bool seeActions);

    bool active_ = false;
    bool viewerOnly_ = false;
    bool seeActions_ = false;
    bool elsewhere_ = false;
    int trustedDepth_ = 0;
    std::function<bool()> anonymousCheck_;
};
