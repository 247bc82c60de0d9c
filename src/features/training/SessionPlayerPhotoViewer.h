#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QToolButton;

// The exercise's photos over the whole window, on black: each one fitted whole, to be
// zoomed (from 0.8 to 5 times the fitted size, with the wheel or the keys + and -)
// and moved while zoomed. A swipe or the arrow keys go to the next or previous photo;
// a counter shows the position when there are several.
class SessionPlayerPhotoViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinScale = 0.8;
    static constexpr qreal kMaxScale = 5.0;

    SessionPlayerPhotoViewer(QList<QImage> images, int initialIndex, QWidget* parent = nullptr);

    int page() const { return page_; }
    qreal zoom() const { return zoom_; }
    void showPage(int page);
    // Multiplies the zoom, kept within the limits.
    void zoomBy(qreal factor);
    QToolButton* closeButton() const { return close_; }
    QLabel* counter() const { return counter_; }

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    void place();

    QList<QImage> images_;
    int page_ = 0;
    qreal zoom_ = 1.0;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QGraphicsPixmapItem* item_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* counter_ = nullptr;
    QPoint pressAt_;
};
