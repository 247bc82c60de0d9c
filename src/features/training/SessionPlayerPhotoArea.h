#pragma once

#include "core/ClockTimer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>

class QToolButton;
class QVariantAnimation;

// The photos of the exercise in progress: a placeholder without any, a still photo
// with a zoom button for one, and for more a carousel that moves on by itself every
// 8 seconds, with arrows, dots and a switch for the automatic advance. A double click
// or the zoom button asks for the full-screen viewer.
//
// Photos are shrunk and decoded away from the interface thread, with a limit on the
// pixels a picture may declare; until the new ones are ready the previous pictures
// stay on screen, so a change of step does not flicker.
class SessionPlayerPhotoArea : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAdvance { 8000 };
    static constexpr int kCycleMs = 350;
    static constexpr int kManualMs = 300;

    explicit SessionPlayerPhotoArea(QWidget* parent = nullptr);
    ~SessionPlayerPhotoArea() override;

    // The photos of a step that starts: back to the first one; the automatic
    // advance restarts once they are shown.
    void showPhotos(const QList<QByteArray>& photos);
    // The same step's photos again (the catalog came late): the position is kept.
    void reloadPhotos(const QList<QByteArray>& photos);

    const QList<QImage>& images() const { return images_; }
    bool isDecoding() const { return pending_ > 0; }
    int index() const { return index_; }
    bool autoAdvance() const { return auto_; }
    bool timerActive() const { return timer_.isActive(); }

    // Runs the 8-second advance when it applies (automatic, two or more photos, the
    // viewer closed); `stopTimer` holds it. The viewer holds it while it is open.
    void restartTimer();
    void stopTimer();
    void setViewerOpen(bool open);
    void manual(int step);
    void toggleAuto();

    QToolButton* zoomButton() const { return zoom_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* autoButton() const { return autoButton_; }

Q_SIGNALS:
    void viewerRequested(int index);
    void indexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void decode(const QList<QByteArray>& photos, bool keepIndex);
    void setImages(QList<QImage> images, bool keepIndex);
    void cycle();
    void animateTo(int page, int durationMs);
    void refreshControls();
    void place();

    QList<QImage> images_;
    int index_ = 0;
    int from_ = 0;  // the page the running animation leaves
    qreal progress_ = 1.0;
    int direction_ = 1;
    bool auto_ = true;
    bool viewerOpen_ = false;
    int generation_ = 0;
    int pending_ = 0;
    ClockTimer timer_;
    QVariantAnimation* slide_ = nullptr;
    QToolButton* zoom_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* autoButton_ = nullptr;
    QPoint pressAt_;
    bool pressed_ = false;
};
