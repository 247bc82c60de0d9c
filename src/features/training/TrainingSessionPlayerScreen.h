#pragma once

#include "core/ClockTimer.h"
#include "logic/training/ClockSessionTicks.h"
#include "logic/training/SessionEngine.h"
#include "logic/training/SessionPhotos.h"
#include "models/TrainingSheet.h"
#include "widgets/BackHandler.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AlertDialog;
class BottomSheet;
class QFrame;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SessionPlayerPhotoArea;
class SessionPlayerPhotoViewer;
class TopBar;

// Runs a training sheet as a guided, timed workout, so the coach can put the laptop
// down: a 30-second countdown, every set of every exercise with its rest, and a
// closing view, each moment marked by a sound cue and each new phase by a banner.
// The keyboard drives it too: Space pauses and resumes, the right arrow skips ahead,
// the left arrow goes back, Enter confirms a step without time. The screen writes
// nothing.
class TrainingSessionPlayerScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kBannerTime { 3000 };
    static constexpr int kBannerFadeMs = 250;

    // `startExerciseIndex` counts the sheet's exercises over all its blocks.
    TrainingSessionPlayerScreen(TrainingSheet sheet, int startExerciseIndex = 0, QWidget* parent = nullptr);
    ~TrainingSessionPlayerScreen() override;

    // Outside the closing view a back request asks before leaving.
    bool handleBack() override;

    const SessionEngine& engine() const { return *engine_; }
    QStackedWidget* views() const { return views_; }
    QWidget* currentView() const;
    // The phase shown in the banner; empty while it is hidden.
    QString bannerText() const;
    SessionPlayerPhotoArea* photoArea() const { return photoArea_; }
    SessionPlayerPhotoViewer* viewer() const;
    AlertDialog* openDialog() const;
    BottomSheet* howToSheet() const;
    // Whether the catalog's photos have been looked up.
    bool catalogLoaded() const { return catalogLoaded_; }

    void confirmExit();
    void jumpToPhase(int step);
    void openViewer(int photo);
    void showHowTo();
    void openVideo();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildCountdown();
    QWidget* buildExercise();
    QWidget* buildRest();
    QWidget* buildDone();
    void buildShortcuts();
    void refresh();
    void refreshCountdown();
    void refreshExercise();
    void refreshRest();
    void refreshDone();
    void refreshPhaseSelector();
    void showBanner(const QString& phase);
    void hideBanner();
    void placeBanner();
    void stepStarted(int step);
    void stepEnded();
    void loadCatalog();
    void closeViewerIfOpen();
    void closeScreen();
    void keySkip();
    void keyBack();
    void keyPause();
    void keyConfirm();

    TrainingSheet sheet_;
    ClockSessionTicks ticks_;
    std::unique_ptr<SessionEngine> engine_;
    SessionPhotos photos_;
    bool catalogLoaded_ = false;
    bool closing_ = false;

    QStackedWidget* views_ = nullptr;
    // Countdown.
    QWidget* countdown_ = nullptr;
    QLabel* getReady_ = nullptr;
    QLabel* countdownNumber_ = nullptr;
    QLabel* countdownName_ = nullptr;
    QPushButton* startNow_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // Exercise.
    QWidget* exercise_ = nullptr;
    TopBar* topBar_ = nullptr;
    QToolButton* exerciseBack_ = nullptr;
    QWidget* phaseBox_ = nullptr;
    QHBoxLayout* phaseRow_ = nullptr;
    QWidget* phaseSelector_ = nullptr;
    int phaseSelectorStep_ = -1;
    SessionPlayerPhotoArea* photoArea_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* howToButton_ = nullptr;
    QPushButton* videoButton_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* figure_ = nullptr;
    QLabel* details_ = nullptr;
    QLabel* note_ = nullptr;
    QToolButton* previous_ = nullptr;
    QPushButton* main_ = nullptr;
    QPushButton* addTime_ = nullptr;
    QToolButton* next_ = nullptr;
    // Rest.
    QWidget* rest_ = nullptr;
    QToolButton* restBack_ = nullptr;
    QLabel* restTitle_ = nullptr;
    QLabel* restTime_ = nullptr;
    QLabel* restNext_ = nullptr;
    QPushButton* restAdd_ = nullptr;
    QPushButton* restPause_ = nullptr;
    QPushButton* restSkip_ = nullptr;
    QPushButton* repeat_ = nullptr;
    // Done.
    QWidget* done_ = nullptr;
    QLabel* doneText_ = nullptr;
    QPushButton* close_ = nullptr;
    // Banner.
    QFrame* banner_ = nullptr;
    QLabel* bannerLabel_ = nullptr;
    QGraphicsOpacityEffect* bannerOpacity_ = nullptr;
    QPropertyAnimation* bannerFade_ = nullptr;
    ClockTimer bannerTimer_;
    QString bannerPhase_;

    QPointer<AlertDialog> dialog_;
    QPointer<SessionPlayerPhotoViewer> viewer_;
    QPointer<BottomSheet> howTo_;
};
