#pragma once

#include <QObject>
#include <QString>
#include <optional>

// How the tutorial asks the home screen to start a guided tour: `ask` records the
// chapter (none for the full tour) and moves the tick; the home screen listens to
// the tick and reads the chapter. A request made while a tour runs is not queued.
class TourRequest : public QObject {
    Q_OBJECT
public:
    static TourRequest* instance();
    static int tick();
    // The chapter of the last request, none for the full tour; never cleared.
    static std::optional<QString> pendingChapter();
    static void ask(const std::optional<QString>& chapter = std::nullopt);

    static void resetForTests();

Q_SIGNALS:
    void tickChanged(int tick);

private:
    TourRequest() = default;
    int tick_ = 0;
    std::optional<QString> pendingChapter_;
};
