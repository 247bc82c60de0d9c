#pragma once

#include "models/Match.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class OpenMatch;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QNetworkAccessManager;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVideoWidget;

// The full-window page of a match's video: a local file played in place (from a
// given second when one is given), a service link shown as its thumbnail that opens
// in the browser, and the menu to change or remove the match's video.
class VideoScreen : public QWidget {
    Q_OBJECT
public:
    // The screen changes the open match's videoUrl in place and has its owner store
    // and announce it, so the pages showing the match reload.
    VideoScreen(std::shared_ptr<OpenMatch> owner, std::optional<int> startSecond, QWidget* parent = nullptr);
    ~VideoScreen() override;

    enum class Body { loading, error, service, player, empty };
    Body body() const { return body_; }
    QString errorText() const;
    QMediaPlayer* player() const { return player_; }
    bool menuEnabled() const;

    // The menu's entries by key: "change_yt", "change_local", "remove".
    void handleMenuAction(const QString& key);

    // Opens the link dialog; returns it so tests can fill it in.
    QWidget* showYouTubeDialog();

private:
    void initPlayer();
    void initLocalVideo(const QString& source);
    void disposePlayer();
    void showBody(Body body);
    void showError(const QString& message);
    void buildServiceView();
    void openYouTube();
    void pickLocalFile();
    void saveVideoUrl(const QString& link);
    void removeVideo();
    void updatePosition();
    void seekToStart();
    void leave();

    std::shared_ptr<OpenMatch> owner_;
    std::shared_ptr<Match> match_;
    std::optional<int> startSecond_;
    Body body_ = Body::loading;

    QLabel* title_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* serviceView_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    QWidget* playerView_ = nullptr;
    QWidget* emptyView_ = nullptr;
    QVideoWidget* videoWidget_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QSlider* seekBar_ = nullptr;
    QLabel* positionLabel_ = nullptr;

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    bool seekPending_ = false;
};
