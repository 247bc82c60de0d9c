#pragma once

#include "widgets/SheetBackdrop.h"

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The bottom sheet under the lineup bar's and the score bar's choices: it covers
// the parent's window with a dimmed backdrop and docks a white panel with rounded
// top corners and a grab handle at the bottom, at most kMaxWidth wide. Its content
// scrolls when the window is short; an optional footer row stays visible.
//
// A tap on the backdrop, Esc, Alt+Left or the mouse's back button dismiss it.
// Subclasses deliver their answer once, through their own callback, when the sheet
// closes; open() shows the sheet without blocking and it deletes itself once closed.
class LineupBarSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;

    explicit LineupBarSheet(QWidget* parent);

    void openSheet();

protected:
    QVBoxLayout* column() const { return column_; }
    // The footer row, created on first use.
    QHBoxLayout* footer();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void placePanel();

private:
    QFrame* panel_ = nullptr;
    SheetBackdrop backdrop_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* footerWidget_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
};
