#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class QLabel;
class QPushButton;
struct Notice;

// One floating notice as its host shows it: a rounded dark surface with a text
// (or the notice's own content) and an optional action. A horizontal swipe with
// the mouse dismisses it.
class FloatingNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 16.0;

    FloatingNotice(const Notice& notice, QWidget* parent);

    QMargins outerMargin() const { return margin_; }
    QString text() const;  // the plain text, empty for a notice with content
    // Takes the surface of `notice` (its colour and margin), for a notice whose
    // content was turned into the new one in place.
    void takeSurface(const Notice& notice);
    // Tells assistive technology that the notice came up.
    void announce();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor background_;
    QMargins margin_;
    QLabel* label_ = nullptr;
    bool dragging_ = false;
    qreal pressX_ = 0;
    int restX_ = 0;
};
