#pragma once

#ifndef Q_MOC_RUN // moc cannot read the coroutine headers
#include "logic/tours/TourAnswer.h"
#endif
#include "widgets/SpotlightStep.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <chrono>

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVariantAnimation;

// The overlay's durations, shortened by tests.
struct SpotlightTimings {
    static constexpr std::chrono::milliseconds kFadeIn { 180 };
    static constexpr std::chrono::milliseconds kScroll { 260 };
    static constexpr std::chrono::milliseconds kFrame { 16 };

    std::chrono::milliseconds fadeIn = kFadeIn;
    std::chrono::milliseconds scroll = kScroll;
    std::chrono::milliseconds frame = kFrame;
};

// The coach-mark overlay of a tour, over the whole window: it blurs and darkens
// everything except the current step's targets, outlines them, and shows a card with
// the step's title and text and the skip, back and next buttons. The screen below
// takes no input while it is shown. Each frame it measures the targets again, so a
// target that scrolls, animates or changes size stays outlined.
//
// It closes with true after Next on the last step, with false on Skip, on a back
// request (Esc, Alt+Left, the mouse's back button) and when it is destroyed
// unanswered; it deletes itself once closed. Enter presses the card's focused
// button (Next at first); Tab moves between the card's buttons; the arrow and page
// keys scroll a text longer than the card.
class SpotlightOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBlurRadius = 10; // what the toolkit's blur needs for a sigma of about 4
    static constexpr qreal kCardRadius = 16;

    SpotlightOverlay(QList<SpotlightStep> steps, QString sectionLabel, QWidget* window,
        SpotlightTimings timings = SpotlightTimings());
    ~SpotlightOverlay() override;

    // Shows the overlay and prepares the first step. With no steps it closes with
    // true at once.
    void start();
    TourAnswer answer() const { return answer_; }

    int currentIndex() const { return index_; }
    int stepCount() const { return int(steps_.size()); }
    const QList<QRectF>& holes() const { return holes_; }
    bool isReady() const { return ready_; }
    QWidget* card() const { return card_; }
    QRectF cardGeometry() const;

    // Goes d steps on (-1 back, +1 next); past the last step it closes with true.
    void moveBy(int delta);
    void closeWith(bool completed);

    static void setDefaultTimings(SpotlightTimings timings);
    static SpotlightTimings defaultTimings();

Q_SIGNALS:
    void finished(bool completed);
    // The current step was measured and its outlines are drawn.
    void stepReady(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildCard();
    void showStepTexts();
    void prepareStep();
    void afterFrame(int generation, std::function<void()> then);
    void scrollTargetIntoView(int generation);
    QList<QRectF> measure() const;
    void applyHoles(const QList<QRectF>& holes);
    void track();
    void refreshBackdrop();
    void placeCard();
    void followWindow();
    bool belongsToOverlay(const QObject* object) const;
    // Up, Down, Page Up and Page Down scroll the card's text.
    bool scrollBody(const QKeyEvent* key);

    QList<SpotlightStep> steps_;
    QString sectionLabel_;
    SpotlightTimings timings_;
    TourAnswer answer_;
    int index_ = 0;
    int generation_ = 0;
    QList<QRectF> holes_;
    bool ready_ = false;
    bool closed_ = false;
    QImage blurred_;
    QTimer* tracker_;

    QWidget* card_ = nullptr;
    QLabel* section_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* body_ = nullptr;
    QScrollArea* bodyArea_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
};
