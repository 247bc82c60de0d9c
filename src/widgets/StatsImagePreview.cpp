/*
 * Shows an exportable picture on a page where it can be zoomed, dragged and saved as a PNG. The
 * page holds the one matrix, transform_, and the inner viewer paints the content through it.
 * Wheel, pinch, drag, buttons and keys end in zoomBy or panBy, which change the matrix, clamp its
 * offset and ask the viewer to repaint. Saving renders the content anew, so the zoom on screen
 * doesn't affect the file.
 */
#include "widgets/StatsImagePreview.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "platform/FileDialogs.h"
#include "widgets/BusySpinner.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kBarColor = 0xFF212121;
constexpr QRgb kBodyColor = 0xFF303030;
constexpr int kBarHeight = 56;
constexpr int kStripHeight = 36;
constexpr int kZoomButton = 36;

QIcon downloadIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QPointF(24, 8), QPointF(24, 30));
    p.drawPolyline(QPolygonF({ QPointF(14, 21), QPointF(24, 31), QPointF(34, 21) }));
    p.drawLine(QPointF(10, 39), QPointF(38, 39));
    p.end();
    // Set only after painting: with a ratio of 2 the painter would double the coordinates above.
    // The 48 pixels now count as 24, the icon size the save button uses.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

QToolButton* zoomButton(AppIconKind kind, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcon::icon(kind, Qt::white, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(kZoomButton, kZoomButton);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a clicked button leaves the keyboard focus on the page, whose
    // keyPressEvent handles the zoom and arrow keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,140); border: none; border-radius: 18px; }"
                                         "QToolButton:hover { background: rgba(0,0,0,200); }"));
    return button;
}

} // namespace

// The zoomable area: the picture inset by 24 on every side, under the page's matrix.
class PreviewViewer : public QWidget {
public:
    explicit PreviewViewer(StatsImagePreview* page)
        : QWidget(page)
        , page_(page)
    {
        setObjectName(QStringLiteral("imagePreviewViewer"));
        setCursor(Qt::OpenHandCursor);
        setAttribute(Qt::WA_AcceptTouchEvents, false);
        zoomIn_ = zoomButton(AppIconKind::add, this);
        zoomOut_ = zoomButton(AppIconKind::remove, this);
        zoomIn_->setObjectName(QStringLiteral("imagePreviewZoomIn"));
        zoomOut_->setObjectName(QStringLiteral("imagePreviewZoomOut"));
        connect(zoomIn_, &QToolButton::clicked, this,
            [this] { page_->zoomBy(StatsImagePreview::kZoomStep, QRectF(rect()).center()); });
        connect(zoomOut_, &QToolButton::clicked, this,
            [this] { page_->zoomBy(1 / StatsImagePreview::kZoomStep, QRectF(rect()).center()); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(kBodyColor));
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.setTransform(page_->transform_);
        // Translating after the matrix is set makes the inset part of the scene, so it scales too:
        // at zoom 2 the 24 become 48 pixels.
        p.translate(StatsImagePreview::kInset, StatsImagePreview::kInset);
        const QSizeF size = page_->content_->size();
        p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        p.setClipRect(QRectF(QPointF(0, 0), size));
        page_->content_->paint(p);
    }

    void resizeEvent(QResizeEvent*) override
    {
        const int gap = 12;
        // The zoom-in button sits 8 pixels above this one: in a viewer 600 high they get y 508 and
        // 552, and 508 + 36 + 8 = 552.
        zoomOut_->move(width() - kZoomButton - gap, height() - kZoomButton - gap);
        zoomIn_->move(width() - kZoomButton - gap, height() - 2 * kZoomButton - gap - 8);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint steps = event->angleDelta();
        const qreal delta = steps.y() != 0 ? steps.y() : steps.x();
        // One wheel notch is 120 and gives one full zoom step; a finer 60 gives its square root,
        // so two such events zoom as far as one notch. A negative delta gives the reciprocal.
        if (delta != 0)
            page_->zoomBy(std::pow(StatsImagePreview::kZoomStep, delta / 120.0), event->position());
        event->accept();
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // The gesture reports the change since its last event, so 0.1 becomes a factor of
                // 1.1; a value of -1 or less gives a factor that zoomBy ignores.
                page_->zoomBy(1 + gesture->value(), gesture->position());
                return true;
            }
        }
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        dragging_ = true;
        last_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragging_)
            return;
        page_->panBy(event->position() - last_);
        // Moved on even when clampPan held the picture back, so dragging the other way after
        // reaching the limit acts at once.
        last_ = event->position();
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }

private:
    StatsImagePreview* page_;
    QToolButton* zoomIn_;
    QToolButton* zoomOut_;
    bool dragging_ = false;
    QPointF last_;
};

StatsImagePreview::StatsImagePreview(
    std::shared_ptr<const ExportPicture> content, QString fileName, QString title, QWidget* parent)
    : QWidget(parent)
    , content_(std::move(content))
    , fileName_(std::move(fileName))
    , title_(std::move(title))
{
    Q_ASSERT(content_);
    setObjectName(QStringLiteral("imagePreview"));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(kBarColor));
    bar->setPalette(barPalette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    auto* back = new QToolButton(bar);
    back->setIcon(AppIcon::icon(AppIconKind::arrowBack, Qt::white, 24));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    // The application's style sheet draws both bar buttons for a dark ground.
    back->setProperty("look", QStringLiteral("onDark"));
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(t.commonBack());
    back->setAccessibleName(t.commonBack());
    // pop() names no page, so it is called only when this page is the top one. A page in its own
    // window is closed instead, which also deletes it.
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
        else
            close();
    });
    row->addWidget(back);
    titleLabel_ = new QLabel(t.statsImagePreviewTitle(), bar);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    row->addWidget(titleLabel_, 1);
    saveButton_ = new QToolButton(bar);
    saveButton_->setObjectName(QStringLiteral("imagePreviewSave"));
    saveButton_->setIcon(downloadIcon());
    saveButton_->setIconSize(QSize(24, 24));
    saveButton_->setAutoRaise(true);
    saveButton_->setProperty("look", QStringLiteral("onDark"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setToolTip(t.commonSave());
    saveButton_->setAccessibleName(t.commonSave());
    connect(saveButton_, &QToolButton::clicked, this, &StatsImagePreview::save);
    row->addWidget(saveButton_);
    row->addSpacing(4);
    column->addWidget(bar);

    viewer_ = new PreviewViewer(this);
    column->addWidget(viewer_, 1);

    // A child of the viewer outside any layout, so setBusy must size it. It covers the picture and
    // the zoom buttons, not the bar.
    dim_ = new QWidget(viewer_);
    dim_->setObjectName(QStringLiteral("imagePreviewBusy"));
    dim_->setAttribute(Qt::WA_StyledBackground);
    dim_->setStyleSheet(QStringLiteral("#imagePreviewBusy { background: rgba(0,0,0,115); }"));
    auto* dimLayout = new QVBoxLayout(dim_);
    spinner_ = new BusySpinner(36, 3, dim_);
    spinner_->setColor(Qt::white);
    dimLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    dim_->hide();

    hint_ = new QLabel(t.statsPreviewHint(), this);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setMinimumHeight(kStripHeight);
    hint_->setAutoFillBackground(true);
    hint_->setStyleSheet(
        QStringLiteral("background: #%1; color: rgba(255,255,255,138); font-size: 11px; padding: 4px 12px;")
            .arg(kBarColor & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    column->addWidget(hint_);
}

StatsImagePreview::~StatsImagePreview() = default;

// The context must not be null: without a navigator its window becomes the parent and gives the
// size. In that case the page is deleted on closing, so the returned pointer can dangle.
StatsImagePreview* StatsImagePreview::open(
    QWidget* context, std::shared_ptr<const ExportPicture> content, QString fileName, QString title)
{
    PageNavigator* navigator = PageNavigator::of(context);
    // Built under its final parent, so that it speaks the window's language.
    QWidget* parent = navigator ? static_cast<QWidget*>(navigator) : context->window();
    auto* page = new StatsImagePreview(std::move(content), std::move(fileName), std::move(title), parent);
    if (navigator) {
        navigator->push(page);
    } else {
        // Turns the child into a window of its own; changing the flags hides a widget, so show()
        // comes later.
        page->setWindowFlags(Qt::Window);
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->resize(context->window()->size());
        page->show();
    }
    page->setFocus();
    return page;
}

QString StatsImagePreview::suggestedFileName() const
{
    return ExportFileName::clean(fileName_) + QStringLiteral(".png");
}

void StatsImagePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the page has its size: the layouts run before the first frame.
    QMetaObject::invokeMethod(this, &StatsImagePreview::fitToWidth, Qt::QueuedConnection);
}

// Runs queued after each show but takes effect once: fitted_ is set only when a scale was found,
// so a try without a usable width is repeated at the next show. A page 800 wide with an inset of
// 24 leaves 752, so a picture 1504 wide gets 0.5 if the limits allow it.
void StatsImagePreview::fitToWidth()
{
    if (fitted_ || !isVisible())
        return;
    const qreal w = content_->size().width();
    const qreal available = qreal(width() - 2 * kInset);
    if (!(w > 0) || !(available > 0))
        return;
    const qreal s = std::clamp(available / w, kMinZoom, kFitMaxZoom);
    transform_ = QTransform::fromScale(s, s);
    fitted_ = true;
    viewer_->update();
}

// The anchor is in viewer coordinates. The scale is clamped first and the offset worked out from
// it: at zoom 1 without offset, an anchor at x 400 and a factor of 1.25 give 400 - 500 = -100, and
// 400 * 1.25 - 100 is 400 again. clampPan may still shift the picture afterwards.
void StatsImagePreview::zoomBy(qreal factor, const QPointF& anchor)
{
    if (!(factor > 0))
        return;
    const qreal current = zoom();
    const qreal next = std::clamp(current * factor, kMinZoom, kMaxZoom);
    if (qFuzzyCompare(next, current))
        return;
    // The scene point under the anchor stays under it.
    const QPointF scene = transform_.inverted().map(anchor);
    transform_ = QTransform(next, 0, 0, next, anchor.x() - scene.x() * next, anchor.y() - scene.y() * next);
    clampPan();
    viewer_->update();
}

void StatsImagePreview::panBy(const QPointF& delta)
{
    // The offset is changed directly, as translate() on the matrix would scale the delta: before
    // clamping, a drag of 10 pixels moves the picture by 10 at any zoom.
    transform_ = QTransform(transform_.m11(), 0, 0, transform_.m22(), transform_.dx() + delta.x(),
        transform_.dy() + delta.y());
    clampPan();
    viewer_->update();
}

void StatsImagePreview::clampPan()
{
    // The picture may be dragged up to 300 pixels beyond its edges, not further.
    const QSizeF scene = content_->size() + QSizeF(2 * kInset, 2 * kInset);
    // The overscroll is in scene units, so its reach on screen grows with the zoom: 300 become 600
    // pixels at zoom 2.
    const QRectF bounds = QRectF(QPointF(0, 0), scene).adjusted(-kOverscroll, -kOverscroll, kOverscroll, kOverscroll);
    const QRectF mapped = transform_.mapRect(bounds);
    // Longer than the view, the rectangle must cover it; shorter, it must stay inside. A picture
    // 1000 wide at zoom 1 gives a length of 1000 + 48 + 600 = 1648, so in a view of 800 the start
    // lies between -848 and 0, and a start of 50 returns -50. Swapping the bounds by case keeps
    // low no greater than high, as std::clamp requires.
    const auto clampAxis = [](qreal start, qreal length, qreal view) {
        const qreal low = length >= view ? view - length : 0;
        const qreal high = length >= view ? 0 : view - length;
        return std::clamp(start, low, high) - start;
    };
    const qreal dx = clampAxis(mapped.left(), mapped.width(), viewer_->width());
    const qreal dy = clampAxis(mapped.top(), mapped.height(), viewer_->height());
    transform_ = QTransform(
        transform_.m11(), 0, 0, transform_.m22(), transform_.dx() + dx, transform_.dy() + dy);
}

void StatsImagePreview::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre = QRectF(viewer_->rect()).center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kZoomStep, centre);
        return;
    case Qt::Key_Minus:
        zoomBy(1 / kZoomStep, centre);
        return;
    // The arrows move the view, so the picture goes the other way: Left shifts it 40 pixels to the
    // right.
    case Qt::Key_Left:
        panBy(QPointF(40, 0));
        return;
    case Qt::Key_Right:
        panBy(QPointF(-40, 0));
        return;
    case Qt::Key_Up:
        panBy(QPointF(0, 40));
        return;
    case Qt::Key_Down:
        panBy(QPointF(0, -40));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void StatsImagePreview::setBusy(bool busy)
{
    busy_ = busy;
    saveButton_->setEnabled(!busy);
    dim_->setGeometry(viewer_->rect());
    dim_->setVisible(busy);
    if (busy)
        dim_->raise();
}

void StatsImagePreview::save()
{
    if (busy_)
        return;
    // Notices go to the window this page belongs to, also if the page closes meanwhile.
    const QPointer<NoticeHost> host = NoticeHost::of(this);
    const AppLocalizations& texts = AppLocale::texts();
    const auto notify = [host](const QString& text) {
        if (!host)
            return;
        Notice notice;
        notice.text = text;
        host->show(std::move(notice));
    };
    // The file dialog may run an event loop in which the page is closed and deleted, so after it
    // the page is touched only through self.
    const QPointer<StatsImagePreview> self(this);
    setBusy(true);
    // Draws the shade at once; update() would wait for the event loop, and the rendering below
    // comes first.
    repaint();

    const QImage image = ExportRendering::render(
        *content_, saveOptions_.pixelRatio.value_or(ExportRendering::pixelRatioFor(content_->size())));
    const QByteArray bytes = ExportRendering::encodePng(image);
    // Each early return must clear the busy state, or the save button would stay disabled.
    if (bytes.isEmpty()) {
        notify(texts.statsImgCaptureFailed());
        setBusy(false);
        return;
    }
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs) {
        notify(texts.statsImgSaveFailed(QStringLiteral("no file dialog")));
        setBusy(false);
        return;
    }
    const FileSaveOutcome outcome
        = dialogs->saveFile(this, saveOptions_.dialogTitle.isEmpty() ? texts.statsSaveImage() : saveOptions_.dialogTitle,
            suggestedFileName(), saveOptions_.filter, bytes);
    // A failure without an error text shows the path instead; any other status ends without a
    // notice.
    if (outcome.status == FileSaveOutcome::Status::saved)
        notify(texts.statsImageSaved());
    else if (outcome.status == FileSaveOutcome::Status::failed)
        notify(texts.statsImgSaveFailed(outcome.error.isEmpty() ? outcome.path : outcome.error));
    if (self)
        self->setBusy(false);
}
