#pragma once

#include "models/MatchSummary.h"

#include <QPushButton>
#include <optional>

class QLabel;
class QTimer;
class QToolButton;

// One match of the archive list: the set-count box, the title, the date, the
// planned label and the friendly badge, then the video and menu buttons. A tap
// (or Enter) opens the match; the card has no colour of its own for a win or a
// loss. An upcoming match is faded.
//
// While the archive selects matches the card shows whether it is selected in front
// and hides its buttons; holding the pointer down on it asks for it to be selected.
class MatchCard : public QPushButton {
    Q_OBJECT
public:
    enum class VideoButton { none, watch, add };

    MatchCard(const MatchSummary& match, bool upcoming, bool readOnly, QWidget* parent = nullptr);

    // The looks of the cards' texts, set once on the widget that holds the list:
    // one style sheet for every card instead of one per text.
    static QString listStyleSheet();

    // Which video button a match gets: none for a fixture, nor for a read-only team
    // without a video.
    static VideoButton videoButtonFor(const MatchSummary& match, bool readOnly);
    // Whether a match still counts as to be played on its card (the planned label,
    // the faded look): a planned match dated later, or earlier on the same day.
    // A match put into the archive from an event without a start time is dated at
    // the day's first minute, and stays to be played through that day.
    static bool toPlay(const MatchSummary& match, const DateTime& now);

    QToolButton* videoButton() const { return video_; }
    QToolButton* menuButton() const { return menu_; }
    bool faded() const { return upcoming_; }

    // Nothing outside selection mode; whether the card is selected in it.
    void setSelection(std::optional<bool> selected);
    std::optional<bool> selection() const { return selection_; }

    static constexpr int kLongPressMs = 500;

    // From the card's own layout, which a push button's hints leave out: a title
    // wrapped on a narrow card makes the card as tall as its lines.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void videoRequested();
    // The menu is to open below the menu button.
    void menuRequested();
    // The pointer was held down on the card; the release that follows is no tap.
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool upcoming_ = false;
    QToolButton* video_ = nullptr;
    QToolButton* menu_ = nullptr;
    QLabel* check_ = nullptr;
    std::optional<bool> selection_;
    QTimer* hold_ = nullptr;
    QPoint pressedAt_;
    bool held_ = false;
};
