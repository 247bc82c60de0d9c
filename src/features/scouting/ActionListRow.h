#pragma once

#include "logic/actions/ActionTimeline.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPushButton>
#include <chrono>

class AppLocalizations;
class QLabel;
class ClockTimer;
class QToolButton;

// The rounded square at the start of a row: a rating's symbol in white on the
// rating's colour, or a plus on green or red for a point event. It reacts to a tap
// only where the row allows it.
class ActionListBadge : public QAbstractButton {
    Q_OBJECT
public:
    ActionListBadge(const QString& symbol, const QColor& color, bool reacts, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 36, 36 }; }
    bool reacts() const { return reacts_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool reacts_;
};

// The row's video-time button. A tap is `clicked`; holding the button down (or the
// context-menu click of a desktop mouse) is `longPressed`, which then gives no click.
class VideoTimeButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress { 500 };

    explicit VideoTimeButton(QWidget* parent = nullptr);
    void setLongPressEnabled(bool enabled) { longPressEnabled_ = enabled; }

Q_SIGNALS:
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ClockTimer* holdTimer_;
    bool longPressEnabled_ = true;
    bool longPressFired_ = false;
};

// What a row offers, decided by the screen from the read-only state and the chat.
struct ActionListRowControls {
    bool badgeReacts = false;
    QString badgeTooltip;
    bool hasVideo = false; // the match has a video link
    bool editsSecond = false; // a time without a second, and the long press, edit it
    bool showsDelete = false;
    bool showsComment = false;
};

// One entry of the action list: the badge, two lines of text, the video time and
// the delete or comment button. The row only reports what was pressed; the screen
// makes the change.
class ActionListRow : public QFrame {
    Q_OBJECT
public:
    ActionListRow(const AppLocalizations& t, const Match& match, const ActionListItem& item,
        const ActionListRowControls& controls, QWidget* parent = nullptr);

    const ActionListItem& item() const { return item_; }
    ActionListBadge* badge() const { return badge_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    VideoTimeButton* videoButton() const { return video_; } // nullptr when the row shows no time control
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* commentButton() const { return comment_; }

Q_SIGNALS:
    void badgePressed();
    void playPressed();
    void editSecondPressed();
    void deletePressed();
    void commentPressed();

private:
    ActionListItem item_;
    ActionListBadge* badge_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    VideoTimeButton* video_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* comment_ = nullptr;
};
