#pragma once

#include "logic/scouting/ScoutingNotice.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QTimer;
class QWidget;

// The floating notices of the scouting screen: one at a time, at the bottom of the
// screen's window, each replacing the one before. A notice with undo carries an
// action button; any notice can be swiped away sideways.
class ScoutingNotices : public QObject {
    Q_OBJECT
public:
    // Plain information (nothing to undo, for instance): dark card, three seconds.
    static constexpr std::chrono::milliseconds kInfoDuration{3000};

    explicit ScoutingNotices(QWidget* screen);
    ~ScoutingNotices() override;

    void show(const ScoutingNotice& notice, const QString& actionLabel = {}, std::function<void()> onAction = {});
    void info(const QString& text);
    // Removes every notice on screen.
    void clear();

    bool isShowing() const;
    // The notice on screen (an information is reported as an undone-free notice on
    // the dark surface).
    std::optional<ScoutingNotice> current() const;
    QWidget* currentWidget() const;
    // Presses the action button of the notice on screen; false without one.
    bool triggerAction();

    // Runs every duration faster, so tests observe the closing without waiting.
    void setTimeScale(double scale) { timeScale_ = scale; }
    double timeScale() const { return timeScale_; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* screen_;
    QPointer<QWidget> host_;
    QPointer<QWidget> bubble_;
    std::optional<ScoutingNotice> current_;
    std::function<void()> onAction_;
    QTimer* timer_;
    double timeScale_ = 1.0;
};
