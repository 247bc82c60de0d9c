/*
 * Shows a step's photos as a sliding carousel. New bytes go through decode, which shrinks and
 * decodes them on a worker thread, and the result comes back on the interface thread to setImages,
 * which resets the slide, buttons and timer. A page change from the timer, the arrows or a swipe
 * sets direction_ and then calls animateTo, which moves index_ at once and lets progress_ run from
 * 0 to 1 while paintEvent draws both pictures. The generation counter ties a decoding result to
 * the latest request, so results that finish late are dropped.
 */
#include "features/training/SessionPlayerPhotoArea.h"

#include "core/AppIcon.h"
#include "logic/media/PhotoDownscale.h"
#include "widgets/AppColors.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtConcurrent>

namespace {

constexpr int kArrowSide = 34;
// A sideways drag has to be longer than this many pixels: 40 does nothing, 41 turns the page.
constexpr int kSwipe = 40;

// A small dark translucent disc with a white icon.
QToolButton* roundButton(AppIconKind icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(kArrowSide, kArrowSide);
    button->setIconSize(QSize(20, 20));
    button->setIcon(AppIcon::icon(icon, Qt::white, 20));
    button->setCursor(Qt::PointingHandCursor);
    // Without focus, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // Half the side as radius, 17 of 34, turns the square button into a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,115); border: none; border-radius: %1px; }"
                                         "QToolButton:hover { background: rgba(0,0,0,160); }")
                              .arg(kArrowSide / 2));
    return button;
}

// Stored photos are small already; a picture from a shared team or a backup may not
// be, and goes through the same reduction as a picked photo, pixel limit included.
QImage decodedPicture(const QByteArray& bytes)
{
    // Bytes that cannot be reduced give a null image, which decode leaves out of its list.
    const std::optional<QByteArray> small = shrinkPhotoBytes(bytes);
    return small ? QImage::fromData(*small) : QImage();
}

// The largest rectangle of the picture's proportions inside the box, centred in it: 400 x 300 in a
// box of 200 x 200 gives 200 x 150 with 25 free above and below. An empty picture gives an empty
// rectangle.
QRectF fitted(const QSize& picture, const QRectF& box)
{
    if (picture.isEmpty())
        return {};
    const QSizeF size = QSizeF(picture).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

SessionPlayerPhotoArea::SessionPlayerPhotoArea(QWidget* parent)
    : QWidget(parent)
    , timer_(this)
{
    setObjectName(QStringLiteral("player-photos"));
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&timer_, &ClockTimer::timeout, this, [this] {
        // The advance repeats until it is held.
        timer_.start(kAdvance);
        cycle();
    });
    // The animation supplies just a fraction from 0 to 1; paintEvent turns it into pixels with the
    // current width, so a resize during a slide stays consistent.
    slide_ = new QVariantAnimation(this);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slide_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
    zoom_ = roundButton(AppIconKind::zoomIn, this);
    zoom_->setObjectName(QStringLiteral("player-photo-zoom"));
    connect(zoom_, &QToolButton::clicked, this, [this] { Q_EMIT viewerRequested(index_); });
    previous_ = roundButton(AppIconKind::chevronRight, this);
    // The left arrow is the right one mirrored: scaling x by -1 flips the pixmap, and this
    // replaces the icon set by roundButton.
    previous_->setIcon(QIcon(AppIcon::pixmap(AppIconKind::chevronRight, Qt::white, 20).transformed(QTransform().scale(-1, 1))));
    previous_->setObjectName(QStringLiteral("player-photo-previous"));
    connect(previous_, &QToolButton::clicked, this, [this] { manual(-1); });
    next_ = roundButton(AppIconKind::chevronRight, this);
    next_->setObjectName(QStringLiteral("player-photo-next"));
    connect(next_, &QToolButton::clicked, this, [this] { manual(+1); });
    autoButton_ = roundButton(AppIconKind::pause, this);
    autoButton_->setObjectName(QStringLiteral("player-photo-auto"));
    connect(autoButton_, &QToolButton::clicked, this, &SessionPlayerPhotoArea::toggleAuto);
    refreshControls();
}

SessionPlayerPhotoArea::~SessionPlayerPhotoArea() { timer_.stop(); }

void SessionPlayerPhotoArea::showPhotos(const QList<QByteArray>& photos) { decode(photos, false); }

void SessionPlayerPhotoArea::reloadPhotos(const QList<QByteArray>& photos) { decode(photos, true); }

// Starts decoding and returns at once; setImages runs later, except for an empty list, which is
// applied immediately.
void SessionPlayerPhotoArea::decode(const QList<QByteArray>& photos, bool keepIndex)
{
    // Raised before the check for an empty list too, so a decode still running cannot bring old
    // photos back into an area that has just been cleared.
    const int generation = ++generation_;
    if (!keepIndex)
        index_ = 0;
    if (photos.isEmpty()) {
        pending_ = 0;
        setImages({}, keepIndex);
        return;
    }
    ++pending_;
    auto* watcher = new QFutureWatcher<QList<QImage>>(this);
    // Connected before setFuture, so that a very quick decode cannot finish unnoticed. The watcher
    // is a child of this widget, so no result reaches the widget once it is destroyed.
    connect(watcher, &QFutureWatcher<QList<QImage>>::finished, this, [this, watcher, generation, keepIndex] {
        watcher->deleteLater();
        pending_ = std::max(0, pending_ - 1);
        // A later step's photos replaced these while they were decoded.
        if (generation != generation_)
            return;
        setImages(watcher->result(), keepIndex);
    });
    // The worker gets its own copy of the list and does not touch the widget, which may change or
    // be destroyed meanwhile. Pictures that fail to decode are skipped, so index_ counts the
    // decoded images and not the given bytes: with the second of three unreadable, the third
    // becomes index 1.
    watcher->setFuture(QtConcurrent::run([photos] {
        QList<QImage> images;
        for (const QByteArray& bytes : photos) {
            QImage image = decodedPicture(bytes);
            if (!image.isNull())
                images.append(image);
        }
        return images;
    }));
}

void SessionPlayerPhotoArea::setImages(QList<QImage> images, bool keepIndex)
{
    // The slide has to end before the list is replaced, because from_ and index_ refer to pages of
    // the old one. Stopping leaves progress_ where it was, so it is set to 1 by hand to make
    // paintEvent draw a still picture.
    slide_->stop();
    progress_ = 1.0;
    images_ = std::move(images);
    // A kept position may lie beyond a shorter list: index 3 with three images left goes back to
    // 0.
    if (!keepIndex || index_ >= images_.size())
        index_ = 0;
    from_ = index_;
    refreshControls();
    restartTimer();
    update();
    Q_EMIT indexChanged(index_);
}

// Stopping first makes each start a full period, whatever was left of the previous one.
void SessionPlayerPhotoArea::restartTimer()
{
    timer_.stop();
    if (!viewerOpen_ && auto_ && images_.size() >= 2)
        timer_.start(kAdvance);
}

void SessionPlayerPhotoArea::stopTimer() { timer_.stop(); }

void SessionPlayerPhotoArea::setViewerOpen(bool open)
{
    // Closing clears the flag without starting the timer; the advance resumes with a later
    // restartTimer, which does nothing while the flag is set.
    viewerOpen_ = open;
    if (open)
        timer_.stop();
}

void SessionPlayerPhotoArea::cycle()
{
    // The timer has already been started again when this runs, so a hidden area skips the move but
    // keeps its rhythm.
    if (images_.size() < 2 || !isVisible())
        return;
    direction_ = 1;
    animateTo((index_ + 1) % int(images_.size()), kCycleMs);
}

void SessionPlayerPhotoArea::manual(int step)
{
    const int n = int(images_.size());
    if (n < 2 || !isVisible())
        return;
    direction_ = step < 0 ? -1 : 1;
    // Adding n keeps the remainder from going negative: from page 0 of 3, a step of -1 gives (0 -
    // 1 + 3) % 3 = 2, the last page.
    animateTo((index_ + step + n) % n, kManualMs);
    // The next automatic move comes a full period after the tap.
    restartTimer();
}

void SessionPlayerPhotoArea::toggleAuto()
{
    auto_ = !auto_;
    if (auto_)
        restartTimer();
    else
        timer_.stop();
    refreshControls();
}

// Callers set direction_ first, since the page numbers alone do not tell the side when wrapping
// around. index_ is already the new page while the slide runs, so the dots and the listeners
// change at its start; a move during a slide cuts that slide short.
void SessionPlayerPhotoArea::animateTo(int page, int durationMs)
{
    slide_->stop();
    from_ = index_;
    index_ = page;
    progress_ = 0.0;
    slide_->setDuration(durationMs);
    slide_->start();
    update();
    Q_EMIT indexChanged(index_);
}

void SessionPlayerPhotoArea::refreshControls()
{
    const int n = int(images_.size());
    zoom_->setVisible(n >= 1);
    previous_->setVisible(n >= 2);
    next_->setVisible(n >= 2);
    autoButton_->setVisible(n >= 2);
    autoButton_->setIcon(AppIcon::icon(auto_ ? AppIconKind::pause : AppIconKind::play, Qt::white, 20));
    place();
}

// The buttons have no layout and are put over the picture by hand. At 300 x 200 the zoom button
// lands at (256, 156), the switch at (256, 10) and the arrows at height 83.
void SessionPlayerPhotoArea::place()
{
    const int m = 10;
    zoom_->move(width() - kArrowSide - m, height() - kArrowSide - m);
    autoButton_->move(width() - kArrowSide - m, m);
    previous_->move(m, (height() - kArrowSide) / 2);
    next_->move(width() - kArrowSide - m, (height() - kArrowSide) / 2);
}

void SessionPlayerPhotoArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SessionPlayerPhotoArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), AppColors::color(AppColors::lightBackground));
    const int n = int(images_.size());
    if (n == 0) {
        const qreal side = std::min<qreal>(96, std::min(width(), height()) * 0.6);
        const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
        AppIcon::paint(painter, box, AppIconKind::dumbbell, AppColors::color(AppColors::handle));
        return;
    }
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    // Both pages are needed during a slide; when progress_ reaches 1 the still branch takes over.
    if (progress_ < 1.0 && from_ != index_ && from_ < n) {
        // The leaving photo slides out as the new one slides in.
        const qreal shift = width() * progress_ * direction_;
        painter.save();
        painter.setClipRect(rect());
        painter.drawImage(fitted(images_[from_].size(), area.translated(-shift, 0)), images_[from_]);
        // The entering photo starts one full width away on the side given by direction_. With
        // width 400, direction 1 and progress 0.25, the shift is 100: the old photo is at -100 and
        // the new one at 300.
        painter.drawImage(fitted(images_[index_].size(), area.translated(width() * direction_ - shift, 0)), images_[index_]);
        painter.restore();
    } else {
        painter.drawImage(fitted(images_[index_].size(), area), images_[index_]);
    }
    if (n >= 2) {
        // The dots in a dark pill at the bottom.
        const qreal dot = 7, gap = 6;
        // The 16 is a margin of 8 at either end: three dots take 21 + 12 + 16 = 49 pixels.
        const qreal pillWidth = n * dot + (n - 1) * gap + 16;
        const QRectF pill(width() / 2.0 - pillWidth / 2, height() - 26, pillWidth, 17);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 100));
        painter.drawRoundedRect(pill, 8.5, 8.5);
        for (int i = 0; i < n; ++i) {
            painter.setBrush(QColor(255, 255, 255, i == index_ ? 255 : 128));
            painter.drawEllipse(QRectF(pill.left() + 8 + i * (dot + gap), pill.center().y() - dot / 2, dot, dot));
        }
    }
}

void SessionPlayerPhotoArea::mousePressEvent(QMouseEvent* event)
{
    pressAt_ = event->position().toPoint();
    pressed_ = true;
    QWidget::mousePressEvent(event);
}

void SessionPlayerPhotoArea::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a recorded press is ignored, as there is no starting point to measure
    // from.
    if (pressed_ && images_.size() >= 2) {
        const int dx = event->position().toPoint().x() - pressAt_.x();
        if (std::abs(dx) > kSwipe) {
            const int n = int(images_.size());
            // Dragging left brings the next photo: from x 200 to 150, dx is -50 and the direction
            // 1.
            direction_ = dx < 0 ? 1 : -1;
            animateTo((index_ + direction_ + n) % n, kManualMs);
        }
    }
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
}

void SessionPlayerPhotoArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!images_.isEmpty())
        Q_EMIT viewerRequested(index_);
    QWidget::mouseDoubleClickEvent(event);
}
