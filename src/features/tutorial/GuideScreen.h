#pragma once

#include "features/tutorial/GuideStep.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;
class TopBar;

// The full page that shows an illustrated guide one page at a time: the example on
// top (a tap on it shows its next frame, after the last the first again), the
// page's title and explanation below, and Skip, Back, Next or Done. It knows
// nothing of the subject: the caller hands over the title, the accent colour and
// the pages. A guide without pages shows its bar and a Done button, nothing else.
class GuideScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 220;
    static constexpr int kPulseMs = 1100;
    static constexpr int kPageWidth = 520;

    GuideScreen(QString title, QColor colour, QList<GuideStep> steps, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QColor& colour() const { return colour_; }
    int stepCount() const { return int(steps_.size()); }
    int stepIndex() const { return step_; }
    int frameIndex() const { return frame_; }
    // The frame of the example now shown; nullptr on a guide without pages.
    QWidget* currentFrame() const { return frameWidget_; }
    // Whether the tap hint's blinking has started (with the first page of several frames).
    bool pulsing() const { return pulse_ != nullptr; }

    // Shows page `index` at its first frame; an index outside the guide changes nothing.
    void go(int index);
    // The next frame of the page's example, after the last the first again.
    void tapExample();
    // Closes the viewer (Skip, Done, the back arrow).
    void leave();

    QPushButton* skipButton() const { return skip_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* mainButton() const { return main_; }
    QWidget* exampleCard() const { return example_; }
    QWidget* tapHint() const { return hint_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void showCurrent(bool fade);
    void showFrame(bool fade);
    void elideKicker();
    const GuideStep* current() const;

    QString title_;
    QColor colour_;
    QList<GuideStep> steps_;
    int step_ = 0;
    int frame_ = 0;

    TopBar* bar_ = nullptr;
    QWidget* progress_ = nullptr;
    QWidget* example_ = nullptr;
    QVBoxLayout* frameHost_ = nullptr;
    QPointer<QWidget> frameWidget_;
    QWidget* hint_ = nullptr;
    QLabel* hintText_ = nullptr;
    QWidget* dots_ = nullptr;
    QLabel* kicker_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* body_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* main_ = nullptr;
    QVariantAnimation* pulse_ = nullptr;
};
