#pragma once

#include "platform/ChatService.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class TeamSubscription;

// The small button that floats over the main flow and opens the active team's
// chat, with a red badge of unread messages. It shows only while the active team
// has an online counterpart the user may chat in. A press-and-hold drags it; it
// docks to the nearer side edge at the height where it was dropped, kept across
// runs.
class TeamChatButton : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval { 45000 };
    static constexpr std::chrono::milliseconds kEventDelay { 500 };
    static constexpr std::chrono::milliseconds kHoldToDrag { 400 };
    static constexpr int kSide = 46;
    static constexpr int kMargin = 8;
    static constexpr double kDefaultTop = 0.36;
    static constexpr const char* kLeftKey = "chat_btn_left_v1";
    static constexpr const char* kTopKey = "chat_btn_top_v1";

    // Opens the chat page for a context; the button refreshes when the page is closed.
    using OpenChat = std::function<void(QWidget* from, const ActiveTeamContext& context, std::function<void()> closed)>;

    // A child of `parent` (the main flow), laid over it.
    TeamChatButton(OpenChat openChat, QWidget* parent);
    ~TeamChatButton() override;

    const std::optional<ActiveTeamContext>& context() const { return context_; }
    int unread() const { return unread_; }
    bool dockedLeft() const { return left_; }
    double topFraction() const { return top_; }
    bool dragging() const { return drag_.has_value(); }
    QString badgeText() const;
    bool listening() const { return channel_ != nullptr; }

    // Resolves the context and counts the unread messages again.
    void refresh();
    void open();

    // Where the docked button sits in a window of that size.
    QPoint dockedPosition(const QSize& window) const;

    // Shown only while there is a context and nothing covers it, whoever asks.
    void setVisible(bool visible) override;
    // A panel over the main flow (the archive's drawer) is open: the button steps
    // aside until it closes.
    Q_INVOKABLE void setCovered(bool covered);
    bool covered() const { return covered_; }

Q_SIGNALS:
    void refreshed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void loadPosition();
    void savePosition();
    void listen(const QString& onlineTeamId);
    void place();
    int clampTop(int top, int windowHeight) const;
    void endDrag(const QPoint& windowPoint);

    OpenChat openChat_;
    std::optional<ActiveTeamContext> context_;
    int unread_ = 0;
    QString listenedTeamId_;
    std::unique_ptr<TeamSubscription> channel_;
    QTimer* pollTimer_ = nullptr;
    QTimer* debounceTimer_ = nullptr;
    QTimer* holdTimer_ = nullptr;
    bool left_ = false;
    double top_ = kDefaultTop;
    std::optional<QPoint> drag_; // the pointer in the parent's coordinates while dragging
    QPoint pressedAt_;
    bool pressed_ = false;
    bool covered_ = false;
};
