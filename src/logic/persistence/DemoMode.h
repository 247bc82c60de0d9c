#pragma once

#include <QObject>
#include <atomic>
#include <utility>

// On only while a guided tour runs on the built-in demo data: the stores then serve
// that data and write nothing, and cloud sync does nothing.
class DemoMode : public QObject {
    Q_OBJECT
public:
    static DemoMode* instance();
    static bool active();

    // Demo mode for the lifetime of the object. Sessions are counted, so an inner
    // session ending early never switches demo mode off under an outer one.
    class Session {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
    };

    // Runs `body` with demo mode on; demo mode ends also when the body throws.
    template <class Body> static decltype(auto) run(Body&& body)
    {
        Session session;
        return std::forward<Body>(body)();
    }

    static void resetForTests();

Q_SIGNALS:
    void changed();

private:
    DemoMode() = default;
    void setDepth(int depth);
    std::atomic_int depth_ = 0; // read by stores on workers too
};
