#pragma once

#include <QWidget>

// The captain's mark: an amber circle with a "C".
class CaptainBadge : public QWidget {
    Q_OBJECT
public:
    explicit CaptainBadge(qreal size = 16, QWidget* parent = nullptr);

    qreal diameter() const { return size_; }
    // Paints the badge centred in `box` (rows that draw players themselves use it).
    static void paint(QPainter& painter, const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};
