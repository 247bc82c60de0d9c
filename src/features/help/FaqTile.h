#pragma once

#include "features/help/FaqContent.h"
#include "features/help/FaqText.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QFuture>
#include <QImage>
#include <QWidget>

class FaqPressableRow;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// One question of the help page: a row to tap, and under it, while open, the
// answer in a box tinted with the topic's accent. Opening and closing animate
// (the arrow turns, the answer grows and fades in over 220 ms).
//
// A search drives the tiles: every time the page filters, each tile shown is told
// the query; a non-empty query opens it, an empty one closes it.
class FaqTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 220;
    static constexpr int kDotDurationMs = 200;

    FaqTile(FaqEntry entry, QRgb accent, QWidget* parent = nullptr);

    const FaqEntry& entry() const { return entry_; }
    bool isOpen() const { return open_; }
    // Whether the answer area has reached its state (fully open, or gone).
    bool isSettled() const;
    FaqPressableRow* questionRow() const { return row_; }
    QLabel* answerLabel() const { return answerText_; }  // null until first opened
    QLabel* pictureLabel() const { return picture_; }    // null without a picture or its decoder
    QWidget* answerArea() const { return area_; }

    void toggle();
    // Starts reading the zones picture on a worker thread, for the entry that shows it.
    void readPictureAhead();
    // Builds the answer area (closed) and measures its text at the tile's width, so
    // that a search opening this entry later finds it ready; false while the picture
    // it shows is still being read.
    bool prepareAnswer();
    // Draws the question and the prepared answer where nobody sees them, so that their
    // first paint finds their glyphs rasterised. A part at a time: false when `until`
    // expired first; called again, it goes on from there.
    bool rasteriseGlyphs(const QDeadlineTimer& until);
    // How a tile takes the state a query puts it in.
    enum class Reveal {
        animate,  // on screen: it opens or closes over 220 ms
        now,      // it is in its state at once
        later,    // out of sight below the screen: it is in its state once shown
                  // with showPending(), after the screen shows the search's result
    };
    // Whether the page's filter shows the tile, and whether the tile is shown: one
    // put `later` to be shown or hidden is, with showPending().
    void setShown(bool shown, Reveal reveal);
    bool isShown() const { return shown_; }
    // The page's trimmed query at this filtering.
    void setQuery(const QString& query, Reveal reveal);
    // Whether the tile is in a state a filtering put it in that it does not show yet.
    bool isPending() const { return pending_; }
    void showPending();
    // A thin line above the tile, between it and the one shown before it.
    void setDividerAbove(bool shown);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(bool open);
    void ensureAnswer();
    int answerWidth() const;  // of the answer's text in a tile this wide
    qreal pictureRatio() const;
    void inkQuestion();  // darker while open
    void apply();

    FaqEntry entry_;
    QColor accent_;
    bool open_ = false;
    bool divider_ = false;
    bool pending_ = false;
    bool shown_ = true;
    qreal progress_ = 0;  // of the 220 ms opening, 0 closed .. 1 open
    qreal dot_ = 0;       // of the dot's colour change
    FaqPressableRow* row_ = nullptr;
    FaqText* question_ = nullptr;
    QWidget* dotView_ = nullptr;
    QWidget* arrowView_ = nullptr;
    QWidget* area_ = nullptr;
    FaqText* answerText_ = nullptr;
    QLabel* picture_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QVariantAnimation* ctrl_ = nullptr;
    QVariantAnimation* dotAnimation_ = nullptr;
    QFuture<QImage> pictureRead_;  // the zones picture, read ahead
    // The answer line whose glyphs rasteriseGlyphs() draws next: -2 before the
    // question's are drawn, -1 once every line is.
    int glyphsFrom_ = -2;
};
