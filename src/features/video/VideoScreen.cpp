/*
 * Shows the video attached to a match, either as a local file in a built-in player or as a
 * thumbnail with a button that opens the service's link. The match's videoUrl holds both kinds,
 * and initPlayer() reads it to choose which page of the stack to show. Changing the video goes
 * through saveVideoUrl(), which stores the value, commits the match and runs initPlayer() again. A
 * player lives from initLocalVideo() to disposePlayer(), and its signals drive the page switch,
 * the seek bar and the error page. Code that may run without a player checks player_ first.
 */
#include "features/video/VideoScreen.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/video/VideoLinks.h"
#include "platform/FileDialogs.h"
#include "platform/UrlLauncher.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/SimpleLabels.h"
#include "widgets/VideoLinkDialog.h"

#include <QAudioOutput>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

constexpr std::chrono::milliseconds kTempCopyNoticeDuration{6000};

// Looked up at each use, so a message shown later follows the language in effect by then.
const AppLocalizations& texts(const QWidget* w) { return AppLocale::textsOf(w); }

// The picture above the service button: the thumbnail when it loaded, otherwise a
// dark placeholder; rounded, with a dark veil and a large play mark on top.
class ThumbnailView : public QLabel {
public:
    explicit ThumbnailView(QWidget* parent) : QLabel(parent) { setMinimumHeight(120); }
    void setImage(const QPixmap& pixmap)
    {
        image_ = pixmap;
        update();
    }

protected:
    // Replaces QLabel's own painting completely; the layers go on from back to front, all inside
    // the rounded clip.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 14, 14);
        p.setClipPath(clip);
        if (image_.isNull()) {
            p.fillRect(rect(), QColor(0x26, 0x32, 0x38));
        } else {
            // The picture is enlarged until it covers the view, then centred so that the excess is
            // cut evenly. In a 400 by 200 view a 480 by 360 picture becomes 400 by 300 and is
            // drawn at y = -50, losing 50 pixels at the top and 50 at the bottom.
            const QPixmap scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        }
        p.fillRect(rect(), QColor(0, 0, 0, 90));
        // The circle follows the shorter side: a 400 by 200 view gives a radius of 28.
        const qreal r = qMin(width(), height()) * 0.14;
        const QPointF c = QRectF(rect()).center();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(c, r, r);
        QPainterPath tri;
        // The tip reaches 0.55 r to the right but the base only 0.35 r to the left. That puts the
        // triangle's centre of mass within 0.05 r of the circle's centre, so the mark looks
        // centred.
        tri.moveTo(c + QPointF(-r * 0.35, -r * 0.5));
        tri.lineTo(c + QPointF(r * 0.55, 0));
        tri.lineTo(c + QPointF(-r * 0.35, r * 0.5));
        tri.closeSubpath();
        p.setBrush(QColor(0x21, 0x21, 0x21));
        p.drawPath(tri);
    }

private:
    QPixmap image_;
};

QLabel* makeLabel(const QString& text, const QColor& color, int pixelSize, bool bold, QWidget* parent)
{
    return plainLabel(text, pixelSize, bold ? QFont::Bold : QFont::Normal, color, parent);
}

} // namespace

// A null owner is replaced by an empty OpenMatch, so owner_ can be used without a check from here
// on. match_ is taken from owner_ and therefore needs it to be set first; it is dereferenced
// unchecked too, which relies on shared() giving a match.
VideoScreen::VideoScreen(std::shared_ptr<OpenMatch> owner, std::optional<int> startSecond, QWidget* parent)
    : QWidget(parent)
    , owner_(owner ? std::move(owner) : std::make_shared<OpenMatch>(nullptr))
    , match_(owner_->shared())
    , startSecond_(startSecond)
{
    setObjectName(QStringLiteral("videoScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    const auto& t = texts(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top bar: back, the match title over the page's name, the menu.
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    bar->setPalette(pal);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 8, 6);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("videoBack"));
    back->setText(QStringLiteral("←"));
    back->setAutoRaise(true);
    back->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20px; background: transparent; border: none; }"));
    back->setToolTip(AlertDialog::standardLabel(QDialogButtonBox::Close));
    connect(back, &QToolButton::clicked, this, &VideoScreen::leave);
    barRow->addWidget(back);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    title_ = makeLabel(t.mainMatchTitle(match_->ourTeamName, match_->opponentName), Qt::white, 17, true, bar);
    title_->setObjectName(QStringLiteral("videoTitle"));
    // Ignoring the label's width hint keeps long team names from forcing a minimum width on the
    // window; the title just gets the room left between the two buttons.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title_);
    titles->addWidget(makeLabel(t.archVideoTitle(), QColor(0x9E, 0x9E, 0x9E), 12, false, bar));
    barRow->addLayout(titles, 1);

    menuButton_ = new QToolButton(bar);
    menuButton_->setObjectName(QStringLiteral("videoMenu"));
    menuButton_->setText(QStringLiteral("⋮"));
    menuButton_->setAutoRaise(true);
    menuButton_->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20px; background: transparent;"
                                              " border: none; }"
                                              "QToolButton:disabled { color: #616161; }"
                                              "QToolButton::menu-indicator { image: none; width: 0px; }"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton_);
    menu->addAction(t.archVideoChangeYt(), this, [this] { handleMenuAction(QStringLiteral("change_yt")); });
    menu->addAction(t.archVideoLoadFile(), this, [this] { handleMenuAction(QStringLiteral("change_local")); });
    QAction* remove = menu->addAction(t.archVideoRemove(), this, [this] { handleMenuAction(QStringLiteral("remove")); });
    remove->setObjectName(QStringLiteral("remove"));
    menuButton_->setMenu(menu);
    // Follows read-only mode while the screen is open, and is called once by hand because the
    // signal only reports later changes.
    auto syncMenu = [this] { menuButton_->setEnabled(!ReadOnlyMode::active()); };
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, syncMenu);
    syncMenu();
    barRow->addWidget(menuButton_);
    root->addWidget(bar);

    stack_ = new QStackedWidget(this);
    root->addWidget(stack_, 1);

    loadingView_ = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loadingView_);
    auto* spinner = new BusySpinner(40, 3, loadingView_);
    spinner->setColor(Qt::white);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(loadingView_);

    errorView_ = new QWidget(stack_);
    auto* errorLayout = new QVBoxLayout(errorView_);
    errorLayout->addStretch();
    errorLayout->addWidget(makeLabel(QStringLiteral("⚠"), QColor(0xEF, 0x53, 0x50), 48, false, errorView_), 0,
                           Qt::AlignCenter);
    errorLabel_ = makeLabel(QString(), QColor(0xBD, 0xBD, 0xBD), 15, false, errorView_);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    errorLayout->addWidget(errorLabel_);
    auto* pickOther = new QPushButton(t.archVideoPickOther(), errorView_);
    pickOther->setObjectName(QStringLiteral("videoPickOther"));
    pickOther->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 1px solid #9E9E9E; border-radius: 18px;"
                                            " padding: 8px 18px; background: transparent; }"));
    // This button takes the same route as the menu entry but is not greyed out in read-only mode,
    // so the check in handleMenuAction() is what stops it.
    connect(pickOther, &QPushButton::clicked, this, [this] { handleMenuAction(QStringLiteral("change_local")); });
    errorLayout->addWidget(pickOther, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    stack_->addWidget(errorView_);

    serviceView_ = new QWidget(stack_);
    buildServiceView();
    stack_->addWidget(serviceView_);

    playerView_ = new QWidget(stack_);
    auto* playerLayout = new QVBoxLayout(playerView_);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    videoWidget_ = new QVideoWidget(playerView_);
    playerLayout->addWidget(videoWidget_, 1);
    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(12, 6, 12, 10);
    playButton_ = new QPushButton(playerView_);
    playButton_->setObjectName(QStringLiteral("videoPlayPause"));
    playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    playButton_->setFlat(true);
    // The button can only act on a live player. Its icon is not changed here but by the player's
    // state signal, so it shows what the player really does.
    connect(playButton_, &QPushButton::clicked, this, [this] {
        if (!player_)
            return;
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
    });
    controls->addWidget(playButton_);
    seekBar_ = new QSlider(Qt::Horizontal, playerView_);
    seekBar_->setObjectName(QStringLiteral("videoSeek"));
    // sliderMoved comes from the user's dragging and not from setValue(), so the updates made
    // during playback do not turn into seeks. Slider values are milliseconds, like the player's
    // position.
    connect(seekBar_, &QSlider::sliderMoved, this, [this](int ms) {
        if (player_)
            player_->setPosition(ms);
    });
    controls->addWidget(seekBar_, 1);
    positionLabel_ = makeLabel(QStringLiteral("0:00 / 0:00"), Qt::white, 13, false, playerView_);
    controls->addWidget(positionLabel_);
    playerLayout->addLayout(controls);
    stack_->addWidget(playerView_);

    emptyView_ = new QWidget(stack_);
    stack_->addWidget(emptyView_);

    network_ = new QNetworkAccessManager(this);
    // Comes last because it picks a page of the stack and uses the labels, the video widget and
    // the network manager created above.
    initPlayer();
}

// The player's slots use this screen's child widgets, so the player is stopped and cut off before
// those are destroyed.
VideoScreen::~VideoScreen() { disposePlayer(); }

// Fills the page for a service link and sets thumbnail_, so it has to run before the first
// initPlayer().
void VideoScreen::buildServiceView()
{
    const auto& t = texts(this);
    auto* column = new QVBoxLayout(serviceView_);
    column->setContentsMargins(24, 16, 24, 16);
    column->addStretch(1);
    auto* thumb = new ThumbnailView(serviceView_);
    thumb->setObjectName(QStringLiteral("videoThumbnail"));
    thumbnail_ = thumb;
    // With stretches of 1, 6 and 1 the picture gets about three quarters of the height that the
    // button and the caption leave free.
    column->addWidget(thumb, 6);
    column->addSpacing(16);
    auto* watch = new QPushButton(QStringLiteral("▶  ") + t.archVideoWatchYt(), serviceView_);
    watch->setObjectName(QStringLiteral("videoWatch"));
    watch->setFixedHeight(54);
    watch->setStyleSheet(QStringLiteral("QPushButton { background: #FF0000; color: white; border: none; border-radius: 12px;"
                                        " font-weight: bold; font-size: 15px; }"));
    connect(watch, &QPushButton::clicked, this, &VideoScreen::openYouTube);
    column->addWidget(watch);
    column->addSpacing(8);
    auto* opens = makeLabel(t.archVideoOpensBrowser(), QColor(0x9E, 0x9E, 0x9E), 12, false, serviceView_);
    opens->setAlignment(Qt::AlignCenter);
    column->addWidget(opens);
    column->addStretch(1);
}

QString VideoScreen::errorText() const { return errorLabel_->text(); }

bool VideoScreen::menuEnabled() const { return menuButton_->isEnabled(); }

// Keeps body_ and the visible page in step. The player's status handler reads body_, so pages
// should be switched here and not on the stack directly.
void VideoScreen::showBody(Body body)
{
    body_ = body;
    switch (body) {
    case Body::loading:
        stack_->setCurrentWidget(loadingView_);
        break;
    case Body::error:
        stack_->setCurrentWidget(errorView_);
        break;
    case Body::service:
        stack_->setCurrentWidget(serviceView_);
        break;
    case Body::player:
        stack_->setCurrentWidget(playerView_);
        break;
    case Body::empty:
        stack_->setCurrentWidget(emptyView_);
        break;
    }
}

// Drops the player before showing the message, so no later signal from it can replace the error
// page.
void VideoScreen::showError(const QString& message)
{
    disposePlayer();
    errorLabel_->setText(message);
    showBody(Body::error);
}

// Starts over from whatever videoUrl holds now: a non-empty value that is not a link of the
// service is treated as a local file, no value or an empty one gives the empty page, and the rest
// gets the service page.
void VideoScreen::initPlayer()
{
    // Set before a file is opened, because the status handler moves on to the player page only
    // from the loading state.
    showBody(Body::loading);
    disposePlayer();
    const QString url = match_->videoUrl.value_or(QString());
    const VideoServiceHosts& hosts = VideoServiceHosts::current();
    if (!url.isEmpty() && !match_->isYouTubeVideo(hosts.main, hosts.shortLink)) {
        initLocalVideo(url);
        return;
    }
    if (url.isEmpty()) {
        showBody(Body::empty);
        return;
    }
    // The cast relies on buildServiceView(), which stores a ThumbnailView in thumbnail_. Clearing
    // the image first keeps the previous video's picture from standing in for the new one.
    auto* thumb = static_cast<ThumbnailView*>(thumbnail_);
    thumb->setImage({});
    if (const auto address = youTubeThumbnailUrl(url)) {
        QNetworkRequest request(*address);
        // A transfer that stalls for 15 seconds is aborted and ends in finished with an error, so
        // the reply is still cleaned up.
        request.setTransferTimeout(15000);
        QNetworkReply* reply = network_->get(request);
        QPointer<ThumbnailView> target(thumb);
        connect(reply, &QNetworkReply::finished, this, [reply, target] {
            reply->deleteLater();
            QPixmap pixmap;
            // A failed download or data that is no picture changes nothing, and the dark
            // placeholder stays. The service page is usable meanwhile, as it does not wait for the
            // reply.
            if (target && reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll()))
                target->setImage(pixmap);
        });
    }
    showBody(Body::service);
}

void VideoScreen::initLocalVideo(const QString& source)
{
    // Only files on this device are played: a stored path may come from another
    // device's backup or a shared team, and network shares or other schemes are never opened.
    if (!isPlayableLocalVideo(source)) {
        showError(texts(this).archVideoCantPlay());
        return;
    }
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    player_->setVideoOutput(videoWidget_);
    // Second 0 needs no seek, yet it still starts playback below, where only the presence of a
    // start second counts.
    seekPending_ = startSecond_ && *startSecond_ > 0;
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            showError(texts(this).archVideoCantPlay());
            // showError() has already cleared player_, so nothing below may run.
            return;
        }
        // Loaded and buffered can both arrive, and buffered can come back during playback. The
        // test on body_ lets only the first one open the page and start playing.
        if (body_ == Body::loading && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)) {
            showBody(Body::player);
            // Opened at a given moment, the video plays by itself; without a start second it waits
            // for the play button.
            if (startSecond_)
                player_->play();
            seekToStart();
        }
    });
    // Some back ends drop a seek made before playback has started: the start second
    // is applied once the player plays and can seek.
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { seekToStart(); });
    connect(player_, &QMediaPlayer::seekableChanged, this, [this] { seekToStart(); });
    // A bad file may report both an error and an invalid status. The first to arrive disconnects
    // the player, so the message is set up only once.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError)
            showError(texts(this).archVideoCantPlay());
    });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // The slider counts in int while the player reports 64-bit milliseconds, so the length is
        // capped at INT_MAX, a little under 25 days.
        seekBar_->setRange(0, int(qMin<qint64>(ms, INT_MAX)));
        updatePosition();
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64) { updatePosition(); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        playButton_->setIcon(style()->standardIcon(state == QMediaPlayer::PlayingState ? QStyle::SP_MediaPause
                                                                                       : QStyle::SP_MediaPlay));
    });
    // Set after all the connections, so that no early status or error is missed. Nothing here uses
    // player_ afterwards, since a failure reported at once would already have cleared it.
    player_->setSource(QUrl::fromLocalFile(source));
}

// Called from several signals because their order differs between back ends; it acts on the first
// call at which the player is both playing and seekable, and later calls find nothing pending.
void VideoScreen::seekToStart()
{
    if (!seekPending_ || !player_ || !player_->isSeekable() || player_->playbackState() != QMediaPlayer::PlayingState)
        return;
    // Cleared before the seek, so signals raised by setPosition() cannot start it again and a
    // later pause and resume does not jump back.
    seekPending_ = false;
    // Seconds become milliseconds, 75 giving 75000. Widening first keeps a large second count from
    // overflowing int.
    player_->setPosition(qint64(*startSecond_) * 1000);
}

void VideoScreen::updatePosition()
{
    if (!player_)
        return;
    // While the user holds the handle, playback must not pull it away; the time label goes on
    // following the player.
    if (!seekBar_->isSliderDown())
        seekBar_->setValue(int(qMin<qint64>(player_->position(), INT_MAX)));
    // Whole seconds are cut off, not rounded: a position of 65400 ms is shown as second 65.
    positionLabel_->setText(formatVideoTime(int(player_->position() / 1000)) + QStringLiteral(" / ")
                            + formatVideoTime(int(player_->duration() / 1000)));
}

// May be called at any time, also twice in a row, because both pointers are cleared once handled.
void VideoScreen::disposePlayer()
{
    if (player_) {
        // Disconnected before stop(), whose state change would otherwise call back into this
        // screen while the player is being taken down.
        player_->disconnect(this);
        player_->stop();
        // The pipeline lets go of the picture's window before the player goes; errors reach
        // here from the player's own signals, so it is deleted later.
        player_->setVideoOutput(nullptr);
        player_->deleteLater();
        player_ = nullptr;
    }
    if (audio_) {
        // Released after the player that uses it; deferred deletions run in the order they were
        // requested.
        audio_->deleteLater();
        audio_ = nullptr;
    }
}

// The stored value has to pass safeServiceLink() before it reaches the system. A refused link and
// a failed launch end in the same message.
void VideoScreen::openYouTube()
{
    const auto link = safeServiceLink(match_->videoUrl.value_or(QString()));
    if (!link || !UrlLauncher::open(*link))
        AppFeedback::info(this, texts(this).archVideoCantOpenLink());
}

// Common entry for the menu and the error page's button. The mode is checked at the moment of the
// action, and an unknown key does nothing.
void VideoScreen::handleMenuAction(const QString& key)
{
    if (ReadOnlyMode::active())
        return;
    if (key == QLatin1String("change_yt"))
        showYouTubeDialog();
    else if (key == QLatin1String("change_local"))
        pickLocalFile();
    else if (key == QLatin1String("remove"))
        removeVideo();
}

// Returns at once with the dialog still open; the link arrives later through the callback. The
// guarded pointer covers a screen that is gone by then.
QWidget* VideoScreen::showYouTubeDialog()
{
    QPointer<VideoScreen> self(this);
    auto* dialog = new VideoLinkDialog(match_->videoUrl.value_or(QString()),
                                       LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Save)),
                                       [self](const QString& link) {
                                           if (self)
                                               self->saveVideoUrl(link);
                                       },
                                       this);
    dialog->open();
    dialog->field()->setFocus();
    return dialog;
}

void VideoScreen::pickLocalFile()
{
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        return;
    QPointer<VideoScreen> self(this);
    const auto path = dialogs->openFile(this, texts(this).archVideoLoadFile(), VideoLinkDialog::kVideoFileFilter);
    // The screen may have been destroyed while the file dialog was open, so self is tested before
    // any member is used. No path at all means nothing was chosen, and the current video stays.
    if (!self || !path)
        return;
    // An empty path differs from none: something was chosen but cannot be reached as a file, so
    // the user is told.
    if (path->isEmpty()) {
        AppFeedback::info(this, texts(this).archVideoCantAccessFile());
        return;
    }
    saveVideoUrl(*path);
    // The path is saved either way; the notice is only added when it looks like a temporary copy,
    // and is skipped if there is no host to show it.
    if (looksLikeTemporaryCopy(*path)) {
        if (NoticeHost* host = NoticeHost::of(this)) {
            Notice notice;
            notice.text = texts(this).archVideoTempCopy();
            notice.duration = kTempCopyNoticeDuration;
            host->show(notice);
        }
    }
}

// Takes a service link or a file path alike. The value is stored before the commit so that the
// commit includes it, and initPlayer() then discards the old player and shows the new video.
void VideoScreen::saveVideoUrl(const QString& link)
{
    match_->videoUrl = link;
    owner_->commit();
    initPlayer();
}

void VideoScreen::removeVideo()
{
    const auto& t = texts(this);
    auto* dialog = new AlertDialog(t.archVideoRemoveTitle(), t.archVideoRemoveBody(), this);
    dialog->setObjectName(QStringLiteral("videoRemoveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
                      [] {});
    // The answer comes after this method has returned, so the handler checks that the screen still
    // exists.
    QPointer<VideoScreen> self(this);
    dialog->addButton(LocaleCase::upper(t, t.commonRemove()), AlertDialog::ButtonStyle::text,
                      [self] {
                          if (!self)
                              return;
                          // Resets to no value instead of an empty string, commits that, and
                          // leaves the screen rather than showing the empty page.
                          self->match_->videoUrl.reset();
                          self->owner_->commit();
                          self->leave();
                      },
                      QColor(0xD3, 0x2F, 0x2F));
    dialog->open();
}

// Inside a navigator the screen pops itself if it is the top page. In any other case, such as
// standing alone as a window, it closes as a plain widget.
void VideoScreen::leave()
{
    if (PageNavigator* nav = PageNavigator::of(this); nav && nav->top() == this)
        nav->pop();
    else
        close();
}
