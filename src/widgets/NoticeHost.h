#pragma once

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "widgets/FloatingNotice.h"

class QTimer;
class QWidget;

// What a floating notice shows and for how long. A notice holds either a plain
// text or a content widget built when it is shown.
struct Notice {
    QString text;
    std::function<QWidget*(QWidget* parent)> content;
    QColor background = QColor(0x16, 0x20, 0x2B);  // transparent for content that draws its own card
    QColor textColor = Qt::white;
    std::chrono::milliseconds duration{0};        // 0: the host's default
    QMargins margin{15, 5, 15, 10};
    QString actionLabel;
    QColor actionColor = QColor(0x90, 0xCA, 0xF9);
    std::function<void()> onAction;
};

// The window's floating-notice manager: one notice is visible at a time at the
// bottom of its window, the others wait in order. Screens reach it through any of
// their widgets with `NoticeHost::of`.
class NoticeHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};
    // Wide windows keep notices readable instead of stretching them edge to edge.
    static constexpr int kMaxWidth = 720;

    // Attaches a host to the window (owned by it); returns the existing one if any.
    static NoticeHost* install(QWidget* window);
    // The nearest host at or above the widget (through parent widgets, so a dialog
    // opened over the main window finds the main window's host). nullptr when none.
    static NoticeHost* of(const QWidget* context);

    // Shows the notice now, or after the notices that are visible or waiting.
    void show(Notice notice);
    // Closes the visible notice; the next waiting one (if any) follows.
    void hideCurrent();
    // Closes the visible notice and drops every waiting one.
    void clear();
    // Drops every waiting notice and shows `notice` at once: in place of the visible
    // one when `refill` turns that one's content into the new one (true), so nothing
    // is built again for a notice of the same kind; otherwise as a new notice.
    void replace(Notice notice, const std::function<bool(FloatingNotice& shown)>& refill);

    FloatingNotice* current() const { return current_; }
    std::chrono::milliseconds currentDuration() const { return currentDuration_; }
    // Time left before the visible notice closes by itself (scaled), 0 without one.
    std::chrono::milliseconds remaining() const;
    int waitingCount() const { return int(queue_.size()); }

    // Runs every duration faster (0.01: a 3-second notice closes after 30 ms), so
    // tests observe real closing without waiting real seconds.
    void setTimeScale(double scale) { timeScale_ = scale; }

    // Room kept free at the bottom of the window for `owner`'s bottom bar while the
    // owner is shown, so a notice never covers the controls the user taps next.
    void setBottomInset(QWidget* owner, int pixels);
    int bottomInset() const;

    // A part of the window whose notices must not outlive it (the live match page:
    // an undo there acts on that page). Every notice shown while such a scope is
    // open belongs to the newest one; when the scope ends, explicitly or because its
    // widget is destroyed, its notices go, the visible one and the waiting ones.
    // Opening an open scope makes it the newest again.
    void openScope(QWidget* scope);
    // Ends the open scopes that are `root` or lie inside it.
    void endScopesIn(const QWidget* root);
    bool scopeOpen(const QWidget* scope) const;

Q_SIGNALS:
    void currentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A notice waiting its turn, with the scope it was shown in (null: none).
    struct Waiting {
        Notice notice;
        const QObject* scope = nullptr;
    };

    explicit NoticeHost(QWidget* window);
    void showNext();
    void place();
    void closeCurrent();
    const QObject* innermostScope() const;
    void endScopes(const std::vector<const QObject*>& ended);

    QWidget* window_;
    std::deque<Waiting> queue_;
    QPointer<FloatingNotice> current_;
    const QObject* currentScope_ = nullptr;
    // Open scopes, oldest first; a scope leaves this list before its widget is gone.
    std::vector<QWidget*> scopes_;
    std::chrono::milliseconds currentDuration_{0};
    QTimer* timer_;
    double timeScale_ = 1.0;
    QPointer<QWidget> insetOwner_;
    int bottomInset_ = 0;
};
