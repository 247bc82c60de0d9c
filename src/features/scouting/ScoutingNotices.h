#pragma once

#include "logic/scouting/ScoutingNotice.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class FloatingNotice;
class NoticeHost;
class OpenMatch;
class QWidget;

// The scouting screen's side of the window's floating notices: its coloured
// confirmations, undo reports and save warnings, and plain information through
// AppFeedback. Each notice takes the place of whatever is on screen.
class ScoutingNotices : public QObject {
    Q_OBJECT
public:
    explicit ScoutingNotices(QWidget* screen);

    // With `onAction`, the notice carries a white action button labelled `actionLabel`.
    void show(const ScoutingNotice& notice, const QString& actionLabel = {}, std::function<void()> onAction = {});
    // Plain information (nothing to undo, for instance), as AppFeedback shows it.
    void info(const QString& text);
    // Removes every notice on screen, also those other parts of the window showed.
    void clear();
    // Removes the notice on screen when this screen showed it: its undo acts on this
    // screen and must not float over the controls of a page pushed over it.
    void clearOwn();
    // Removes the confirmation of a touch or point on screen: its undo takes back the
    // newest event of the set being scouted, so it must not outlive a change of set.
    void clearSetUndo();
    // Makes these notices the place where the open match's failed or refused saves
    // are shown (the red warning, with an undo when the change has a way back).
    void reportSavesOf(OpenMatch& owner);

    // The notice on screen when this screen showed it; an information reports as
    // kind `info`. Nothing when the window shows no notice or another part's.
    std::optional<ScoutingNotice> current() const;
    // Presses the action button of the notice on screen; false without one.
    bool triggerAction();

    // Every duration runs this much faster (tests).
    void setTimeScale(double scale);
    double timeScale() const { return timeScale_; }

private:
    NoticeHost* host() const;

    QWidget* screen_;
    QPointer<FloatingNotice> shown_;
    std::optional<ScoutingNotice> notice_;
    std::function<void()> onAction_;
    double timeScale_ = 1.0;
};
