#pragma once

#include <QWidget>

// A row of the help page that acts on a click, Enter or Space over its whole width
// (a question, a contact line). It lays out whatever it is given and tints itself
// under the pointer.
class FaqPressableRow : public QWidget {
    Q_OBJECT
public:
    explicit FaqPressableRow(QWidget* parent = nullptr);

    // Rounds the hover tint's corners (0 draws a plain band).
    void setTintRadius(int radius) { tintRadius_ = radius; }

Q_SIGNALS:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
    int tintRadius_ = 0;
};
