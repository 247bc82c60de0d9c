#pragma once

#include "widgets/SheetBackdrop.h"

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The frame of every bottom sheet: it covers the parent's window with a dimmed
// backdrop and docks a white panel with rounded top corners and a grab handle at
// the bottom, at most maxPanelWidth() wide and as tall as its content needs. Its
// content scrolls when the window is short; an optional footer row stays visible.
// In a panel taller than its content (a tall or draggable sheet) the content stays
// at the top at its natural spacing.
//
// A draggable sheet instead takes a share of the window's height that the user
// changes by dragging its top edge.
//
// A tap on the backdrop, Esc, Alt+Left or the mouse's back button dismiss it.
// Sheets that answer their caller do so once (AnswerOnce) when the sheet closes;
// openSheet() shows the sheet without blocking and it deletes itself once closed.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;

    explicit BottomSheet(QWidget* parent);

    void openSheet();

    QFrame* panel() const { return panel_; }

    // The content's column, inside the scrolling area.
    QVBoxLayout* column() const { return column_; }
    // The widget that holds the column, as parent for the sheet's content.
    QWidget* content() const;
    void setMaxPanelWidth(int width) { maxPanelWidth_ = width; }
    void setMinPanelHeight(int height) { minPanelHeight_ = height; }
    // A tall sheet: the panel reaches up to `fraction` of the window's height below
    // its top, whatever its content, leaving that much backdrop to tap.
    void setTopGap(qreal fraction) { topGap_ = fraction; }
    // The footer row, created on first use.
    QHBoxLayout* footer();
    // Scrolls the content so that `child` (a widget of the content) is in sight.
    void ensureVisible(QWidget* child);

    // A sheet the user drags by its top edge (the handle's strip) between `lowest`
    // and `highest` shares of the window's height; it opens at `initial`. Its content
    // scrolls inside whatever height it has. Shares are clamped to 0..1.
    void setDraggableHeights(qreal initial, qreal lowest, qreal highest);
    bool isDraggable() const { return share_ >= 0; }
    // The share of the window's height a draggable sheet takes now (-1 otherwise).
    qreal heightShare() const { return share_; }

    // Scrolls the content so that `widget` (inside it) is in sight, once what just
    // changed (a message shown, a field marked) is laid out.
    void bringIntoView(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void placePanel();
    // Follows a drag of the panel's top strip; true when the event was part of one.
    bool dragPanel(QEvent* event);
    // The window the sheet covers: its parent's.
    QWidget* host() const;
    void followHost();

private:
    QFrame* panel_ = nullptr;
    SheetBackdrop backdrop_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* footerWidget_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    int maxPanelWidth_ = kMaxWidth;
    int minPanelHeight_ = 120;
    qreal topGap_ = -1;
    qreal share_ = -1;
    qreal lowestShare_ = 0;
    qreal highestShare_ = 1;
    bool dragging_ = false;
    int dragStartY_ = 0;
    int dragStartHeight_ = 0;
};
