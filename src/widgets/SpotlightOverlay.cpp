/*
 * Lays a tour over a window: a dimmed, blurred copy of it with holes at the current step's targets
 * and a card with the text and buttons. start() shows the overlay, and prepareStep() then goes
 * frame by frame through the step's callback, scrolling and measuring. ready_ tells that the holes
 * belong to the current step, and generation_ cancels work queued for an earlier one. A timer
 * follows moving targets, while an application-wide event filter keeps input from the screen
 * below. Each way of ending a running tour goes through closeWith().
 */
#include "widgets/SpotlightOverlay.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/tours/SpotlightLayout.h"
#include "widgets/AppColors.h"
#include "widgets/HeldKeys.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kScrim = 0x9E263238; // the seed colour at alpha 158
constexpr QRgb kSectionColor = 0xFF90A4AE; // light blue-grey
constexpr qreal kScrollAlignment = 0.35; // a target scrolled into view sits slightly above the middle
constexpr int kCardPadLeft = 16;
constexpr int kCardPadTop = 14;
constexpr int kCardPadRight = 16;
constexpr int kCardPadBottom = 10;
constexpr int kSectionGap = 6;
constexpr int kTitleGap = 8;
constexpr int kBodyGap = 8;

SpotlightTimings& defaults()
{
    // Created at first use, so it does not depend on the order in which other statics are
    // initialised.
    static SpotlightTimings timings;
    return timings;
}

// The toolkit's blur applied once to a still picture of the window.
QImage blurredCopy(const QPixmap& picture, qreal radius)
{
    QGraphicsScene scene;
    // The scene takes the item and the item takes the effect, so both go when the scene does.
    auto* item = new QGraphicsPixmapItem(picture);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(radius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    const QSize pixels = picture.size();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The sharp picture below the blurred one keeps the window's edges from fading
    // into transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, picture);
    scene.render(
        &painter, QRectF(0, 0, pixels.width(), pixels.height()), QRectF(0, 0, pixels.width(), pixels.height()));
    painter.end();
    image.setDevicePixelRatio(picture.devicePixelRatio());
    return image;
}

bool isBackRequest(const QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Escape counts only without modifiers, so combinations such as Shift+Escape are no
        // request to go back.
        return (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) || key->key() == Qt::Key_Back;
    }
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
    return false;
}

bool isEnter(const QKeyEvent* key)
{
    // The Enter key of the number pad carries the keypad modifier, which is masked out; Ctrl,
    // Shift or Alt still disqualify the key.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Keys the card answers itself, whatever shortcut of the screen below would take them.
bool isCardKey(const QEvent* event)
{
    // The cast needs a key event; the caller checks for ShortcutOverride first, which Qt sends as
    // a QKeyEvent.
    const auto* key = static_cast<const QKeyEvent*>(event);
    return isEnter(key) || (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier);
}

bool isInputEvent(QEvent::Type type)
{
    // Types not listed here, such as mouse moves and paint events, pass the filter untouched.
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

QLabel* makeLabel(const QString& name, int pixelSize, bool bold, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

} // namespace

SpotlightOverlay::SpotlightOverlay(
    QList<SpotlightStep> steps, QString sectionLabel, QWidget* window, SpotlightTimings timings)
    : QWidget(window)
    , steps_(std::move(steps))
    , sectionLabel_(std::move(sectionLabel))
    , timings_(timings)
    , tracker_(new QTimer(this))
{
    setObjectName(QStringLiteral("spotlight-overlay"));
    // paintEvent() draws the whole area itself, so Qt need not fill it first.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps the overlay hidden when its window is shown; only start() brings it
    // up.
    hide();
    buildCard();
    connect(tracker_, &QTimer::timeout, this, &SpotlightOverlay::track);
}

SpotlightOverlay::~SpotlightOverlay()
{
    // Needed for an overlay destroyed while its tour runs. After closeWith() the filter is already
    // gone, and removing it again does nothing.
    qApp->removeEventFilter(this);
    // A tour whose overlay goes away unanswered (its window closed) ends as skipped.
    answer_.deliver(false);
}

void SpotlightOverlay::setDefaultTimings(SpotlightTimings timings)
{
    defaults() = timings;
}

SpotlightTimings SpotlightOverlay::defaultTimings()
{
    return defaults();
}

void SpotlightOverlay::buildCard()
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget());

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("spotlight-card"));
    // The card's parts draw on its white, whatever style the window gives its widgets.
    card_->setStyleSheet(QStringLiteral("QFrame#spotlight-card { background: white; border-radius: %1px; }"
                                        "QFrame#spotlight-card QLabel, QFrame#spotlight-card QScrollArea,"
                                        " QFrame#spotlight-card QScrollArea > QWidget > QWidget"
                                        " { background: transparent; }")
                             .arg(int(kCardRadius)));
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    // The opacity 0.28 becomes alpha 71 of 255.
    shadow->setColor(QColor(0, 0, 0, int(std::lround(0.28 * 255))));
    shadow->setOffset(0, 6);
    shadow->setBlurRadius(18);
    card_->setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(kCardPadLeft, kCardPadTop, kCardPadRight, kCardPadBottom);
    column->setSpacing(0);

    section_ = makeLabel(QStringLiteral("spotlight-section"), 11, true, kSectionColor, card_);
    QFont sectionFont = section_->font();
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    section_->setFont(sectionFont);
    section_->setText(LocaleCase::upper(AppLocale::textsOf(this), sectionLabel_));
    column->addWidget(section_);
    column->addSpacing(kSectionGap);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    title_ = makeLabel(QStringLiteral("spotlight-title"), 17, true, AppColors::seed, card_);
    title_->setWordWrap(true);
    counter_ = makeLabel(QStringLiteral("spotlight-counter"), 12, true, AppColors::muted, card_);
    // The stretch gives the title the width the counter leaves, so a long title wraps beside it.
    titleRow->addWidget(title_, 1, Qt::AlignTop);
    titleRow->addWidget(counter_, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    column->addSpacing(kTitleGap);

    bodyArea_ = new QScrollArea(card_);
    bodyArea_->setObjectName(QStringLiteral("spotlight-body-area"));
    bodyArea_->setFrameShape(QFrame::NoFrame);
    bodyArea_->setWidgetResizable(true);
    bodyArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    bodyArea_->viewport()->setAutoFillBackground(false);
    body_ = makeLabel(QStringLiteral("spotlight-body"), 14, false, AppColors::bodyText, bodyArea_);
    body_->setWordWrap(true);
    body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body_->setAutoFillBackground(false);
    bodyArea_->setWidget(body_);
    // The text area is the only stretching part of the column, so a card with little height
    // shortens it and leaves the title and buttons whole.
    column->addWidget(bodyArea_, 1);
    column->addSpacing(kBodyGap);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    const QString textButton = QStringLiteral(
        "QPushButton { color: #455A64; font-weight: bold; border: none; padding: 8px 10px; background: transparent; }"
        "QPushButton:disabled { color: #B0BEC5; }"
        "QPushButton:hover { background: #ECEFF1; border-radius: 10px; }");
    skip_ = new QPushButton(LocaleCase::upper(t, t.commonSkip()), card_);
    skip_->setObjectName(QStringLiteral("spotlight-skip"));
    skip_->setStyleSheet(textButton);
    back_ = new QPushButton(LocaleCase::upper(t, t.commonBack()), card_);
    back_->setObjectName(QStringLiteral("spotlight-back"));
    back_->setStyleSheet(textButton);
    next_ = new QPushButton(LocaleCase::upper(t, t.commonNext()), card_);
    next_->setObjectName(QStringLiteral("spotlight-next"));
    next_->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #263238; font-weight: bold; border: none; border-radius: 10px;"
        " padding: 8px 18px; }"
        "QPushButton:hover { background: #37474F; }"));
    for (QPushButton* button : { skip_, back_, next_ }) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    buttons->addWidget(skip_);
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    column->addLayout(buttons);

    connect(skip_, &QPushButton::clicked, this, [this] { closeWith(false); });
    connect(back_, &QPushButton::clicked, this, [this] { moveBy(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { moveBy(+1); });
}

void SpotlightOverlay::start()
{
    // A tour without steps counts as completed. It must end here, since prepareStep() reads
    // steps_[index_].
    if (steps_.isEmpty()) {
        closeWith(true);
        return;
    }
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    // Also sees the window's own events (its resizes).
    qApp->installEventFilter(this);
    show();
    raise();
    // With the focus on the card, Tab and Enter work from the first step without a click.
    next_->setFocus(Qt::OtherFocusReason);

    if (timings_.fadeIn.count() > 0) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0);
        setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", this);
        animation->setDuration(int(timings_.fadeIn.count()));
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Removing the effect deletes it and ends the detour through an offscreen picture that it
        // costs at each repaint.
        connect(animation, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // Starts before the first step is measured; until ready_ is set, a tick only keeps the overlay
    // on top.
    tracker_->start(int(timings_.frame.count()));
    prepareStep();
}

QRectF SpotlightOverlay::cardGeometry() const
{
    return QRectF(card_->geometry());
}

void SpotlightOverlay::moveBy(int delta)
{
    if (closed_)
        return;
    // Back on the first step gives -1 and is ignored. With three steps, Next at index 2 gives 3,
    // which is past the end and completes the tour.
    const int next = index_ + delta;
    if (next < 0)
        return;
    if (next < stepCount()) {
        index_ = next;
        prepareStep();
        return;
    }
    closeWith(true);
}

void SpotlightOverlay::closeWith(bool completed)
{
    if (closed_)
        return;
    // Set before anything is told to the outside, so a call that comes back here from a listener
    // returns at once.
    closed_ = true;
    // Makes the callbacks still waiting in afterFrame() out of date.
    ++generation_;
    tracker_->stop();
    qApp->removeEventFilter(this);
    hide();
    answer_.deliver(completed);
    Q_EMIT finished(completed);
    // Deferred because this often runs inside a click of the overlay's own button or inside its
    // event filter, which must still return.
    deleteLater();
}

void SpotlightOverlay::showStepTexts()
{
    const SpotlightStep& step = steps_[index_];
    title_->setText(step.title);
    body_->setText(step.body);
    counter_->setText(QStringLiteral("%1/%2").arg(index_ + 1).arg(stepCount()));
    back_->setEnabled(index_ > 0);
    // The scroll position belongs to the previous text, so a new step starts at its top.
    bodyArea_->verticalScrollBar()->setValue(0);
}

void SpotlightOverlay::prepareStep()
{
    // Each preparation takes a new number. When the user moves on quickly, work queued under 4
    // finds 5 in generation_ and is dropped.
    const int generation = ++generation_;
    ready_ = false;
    showStepTexts();
    // holes_ still holds the previous step's holes here, so the card is placed against those until
    // the new ones are measured.
    placeCard();
    update();
    // The step's callback runs one frame after the new text is set, and scrolling starts a frame
    // later, which gives changes made by the callback time to be laid out. If the callback moves
    // or closes the tour, the second wait finds its number out of date.
    afterFrame(generation, [this, generation] {
        if (const auto& before = steps_[index_].before)
            before();
        afterFrame(generation, [this, generation] { scrollTargetIntoView(generation); });
    });
}

void SpotlightOverlay::afterFrame(int generation, std::function<void()> then)
{
    QPointer<SpotlightOverlay> self(this);
    QTimer::singleShot(timings_.frame, this, [self, generation, then = std::move(then)] {
        // Work that comes due while the overlay is closed, hidden or on another step is dropped,
        // not postponed.
        if (!self || self->closed_ || generation != self->generation_ || !self->isVisible())
            return;
        then();
    });
}

void SpotlightOverlay::scrollTargetIntoView(int generation)
{
    // Captures by value, since it may run from the animation's signal after this method has
    // returned. The extra frame lets the scrolled content settle before it is measured.
    auto measureNow = [this, generation] {
        afterFrame(generation, [this] {
            applyHoles(measure());
            // Set once the new holes are in place, so that painting and tracking never pair this
            // flag with the old ones. The backdrop and the card follow, and stepReady comes last,
            // when listeners find everything placed.
            ready_ = true;
            refreshBackdrop();
            placeCard();
            update();
            Q_EMIT stepReady(index_);
        });
    };

    const QList<SpotlightTarget> targets = steps_[index_].allTargets();
    QWidget* first = targets.isEmpty() ? nullptr : targets.first().resolve();
    // Only the first target is scrolled to. One that is missing, hidden or outside the window
    // leaves nothing to scroll, and the step is measured as it stands.
    if (!first || !first->isVisible() || !parentWidget()->isAncestorOf(first)) {
        measureNow();
        return;
    }

    auto* group = new QParallelAnimationGroup(this);
    // Goes through every enclosing scroll area up to the window, so a target in nested areas is
    // brought into view in each of them.
    for (QWidget* w = first->parentWidget(); w && w != parentWidget(); w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        // A widget outside the viewport, such as one beside the scrolled content, does not move
        // with the scroll bars.
        if (!area || !area->viewport()->isAncestorOf(first))
            continue;
        const QRect box(first->mapTo(area->viewport(), QPoint(0, 0)), first->size());
        const QSize view = area->viewport()->size();
        auto addScroll = [&](QScrollBar* bar, int start, int extent, int viewExtent) {
            if (!bar || bar->maximum() <= bar->minimum())
                return;
            // A target 100 high at 700 in a view of 600, with the bar at 0, gives 700 - 0.35 * 500
            // = 525, which leaves it 175 below the top. The clamp handles targets near either end
            // of the content.
            const int wanted
                = std::clamp(bar->value() + int(std::lround(start - kScrollAlignment * (viewExtent - extent))),
                    bar->minimum(), bar->maximum());
            if (wanted == bar->value())
                return;
            auto* animation = new QPropertyAnimation(bar, "value", group);
            animation->setDuration(int(timings_.scroll.count()));
            animation->setEasingCurve(QEasingCurve::InOutCubic);
            animation->setStartValue(bar->value());
            animation->setEndValue(wanted);
            group->addAnimation(animation);
        };
        addScroll(area->verticalScrollBar(), box.top(), box.height(), view.height());
        addScroll(area->horizontalScrollBar(), box.left(), box.width(), view.width());
    }
    // Nothing has to move, so no animation will report its end and the measuring is started
    // directly.
    if (group->animationCount() == 0) {
        delete group;
        measureNow();
        return;
    }
    // Connected before the start, because an animation of zero duration can finish within start().
    // If the step changes during the scroll, the generation carried by measureNow stops the
    // measuring.
    connect(group, &QAbstractAnimation::finished, this, measureNow);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

QList<QRectF> SpotlightOverlay::measure() const
{
    QList<QRectF> result;
    QWidget* window = parentWidget();
    if (!window || !isVisible() || width() <= 0 || height() <= 0)
        return result;
    const SpotlightStep& step = steps_[index_];
    for (const SpotlightTarget& target : step.allTargets()) {
        QWidget* w = target.resolve();
        // Targets that cannot be seen now are left out, so the result can be shorter than the list
        // of targets, or empty.
        if (!w || !window->isAncestorOf(w) || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        // Goes from the target's own coordinates to the window's and then to the overlay's, in
        // which the holes are painted.
        const QRectF box(QPointF(w->mapTo(window, QPoint(0, 0)) - pos()), QSizeF(w->size()));
        if (const auto hole = SpotlightLayout::hole(box, QSizeF(size()), step.padding))
            result.append(*hole);
    }
    return result;
}

void SpotlightOverlay::applyHoles(const QList<QRectF>& holes)
{
    holes_ = holes;
}

void SpotlightOverlay::track()
{
    if (closed_ || !isVisible()) {
        tracker_->stop();
        return;
    }
    // A notice or a page shown meanwhile must not cover the tour.
    if (parentWidget() && parentWidget()->children().constLast() != this)
        raise();
    // During preparation and scrolling the holes stay as they are; the step measures them itself
    // at the end.
    if (!ready_)
        return;
    const QList<QRectF> now = measure();
    // A target that vanishes for a moment keeps its hole.
    if (now.isEmpty() || !SpotlightLayout::differs(now, holes_))
        return;
    // Reached only when the targets really moved, so the costly blur is not repeated on each tick.
    applyHoles(now);
    refreshBackdrop();
    placeCard();
    update();
}

void SpotlightOverlay::refreshBackdrop()
{
    QWidget* window = parentWidget();
    if (!window || size().isEmpty())
        return;
    const qreal ratio = window->devicePixelRatioF();
    // Sized in device pixels: an overlay of 800 x 600 at ratio 2 takes a picture of 1600 x 1200.
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window->palette().color(QPalette::Window));
    {
        // The inner block ends the painter before the picture is handed on to be blurred.
        QPainter painter(&picture);
        painter.translate(-pos());
        // Everything of the window below the overlay, bottom to top.
        for (QObject* object : window->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // The overlay has to be left out, or its own scrim and card would end up in the
            // backdrop. Child dialogs are windows of their own and are no part of this picture.
            if (!child || child == this || child->isWindow() || !child->isVisible())
                continue;
            child->render(&painter, child->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    blurred_ = blurredCopy(picture, kBlurRadius * ratio);
}

void SpotlightOverlay::placeCard()
{
    const QSizeF area(size());
    if (area.isEmpty())
        return;
    const SpotlightLayout::CardPlacement placement = SpotlightLayout::placeCard(area, holes_);
    // The height the whole card needs at its width, its text unscrolled; where the
    // room is smaller the text scrolls inside the card.
    const int inner = int(SpotlightLayout::cardWidth(area)) - kCardPadLeft - kCardPadRight;
    // Takes off the counter and the 12 pixel gap of the title row: a card 360 wide has 328 inside,
    // and a counter 30 wide leaves 286 for the title.
    const int titleWidth = std::max(1, inner - counter_->sizeHint().width() - 12);
    // Room for the scroll bar is taken off even when none shows, so the text height is not
    // estimated too low.
    const int bodyWidth = std::max(1, inner - bodyArea_->verticalScrollBar()->sizeHint().width());
    const qreal preferred = kCardPadTop + section_->sizeHint().height() + kSectionGap
        + std::max(title_->heightForWidth(titleWidth), counter_->sizeHint().height()) + kTitleGap
        + body_->heightForWidth(bodyWidth) + 2 + kBodyGap
        + std::max({ next_->sizeHint().height(), skip_->sizeHint().height() }) + kCardPadBottom;
    const QRectF r = SpotlightLayout::cardRect(placement, area, preferred);
    // The height is rounded down, so 200.9 becomes 200 and does not add a pixel to the room given.
    card_->setGeometry(QRect(int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.width())),
        int(std::floor(r.height()))));
    card_->raise();
}

void SpotlightOverlay::followWindow()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    if (ready_) {
        const QList<QRectF> now = measure();
        // No visible target keeps the old holes, as in track(); only a step that has no targets
        // may end up with none.
        if (!now.isEmpty() || steps_[index_].allTargets().isEmpty())
            applyHoles(now);
        refreshBackdrop();
    }
    // Also done while a step is being prepared, since the card is on screen then too.
    placeCard();
    update();
}

void SpotlightOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QRectF> bound = SpotlightLayout::bound(holes_);

    // The layers go bottom to top: the blurred bands, the scrim with its holes, then the rings.
    if (!blurred_.isNull()) {
        const qreal ratio = blurred_.devicePixelRatio();
        for (const QRectF& band : SpotlightLayout::blurBands(QSizeF(size()), bound)) {
            // drawImage() takes the source rectangle in image pixels, so a band at 100 is read
            // from 200 at ratio 2.
            const QRectF source(band.topLeft() * ratio, band.size() * ratio);
            painter.drawImage(band, blurred_, source);
        }
    }

    // The fallback avoids reading a step from an empty list.
    const qreal radius = steps_.isEmpty() ? 12 : steps_[index_].radius;
    QPainterPath scrim;
    scrim.addRect(QRectF(rect()));
    if (!holes_.isEmpty()) {
        QPainterPath cutOut;
        // With the default odd-even rule the overlap of two holes would count as outside and stay
        // dimmed; the winding rule joins them.
        cutOut.setFillRule(Qt::WindingFill);
        for (const QRectF& hole : std::as_const(holes_))
            cutOut.addRoundedRect(hole, radius, radius);
        scrim = scrim.subtracted(cutOut);
    }
    painter.fillPath(scrim, QColor::fromRgba(kScrim));

    // Until the step is measured the holes are those of the step before, and they get no rings.
    if (!ready_)
        return;
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& hole : std::as_const(holes_)) {
        // Both rings lie outside-in like a border: the soft one just outside the
        // hole, the sharp one along its edge.
        painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(0.22 * 255))), 3));
        // The pen is centred on its path, so 3 pixels drawn 1.5 outside cover the strip from the
        // edge to 3 outside. The radius grows along, from 12 to 13.5.
        painter.drawRoundedRect(hole.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
        painter.setPen(QPen(Qt::white, 2.5));
        // Here 2.5 pixels centred 1.25 inside cover the strip from the edge inwards, and a radius
        // of 12 becomes 10.75. The limit of 0 serves radii smaller than the inset.
        painter.drawRoundedRect(
            hole.adjusted(1.25, 1.25, -1.25, -1.25), std::max(0.0, radius - 1.25), std::max(0.0, radius - 1.25));
    }
}

void SpotlightOverlay::mousePressEvent(QMouseEvent* event)
{
    // An ignored mouse event would go on to the parent, which is the window being covered.
    event->accept();
}

void SpotlightOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SpotlightOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void SpotlightOverlay::wheelEvent(QWheelEvent* event)
{
    // The card's text scrolls itself; the screen below stays put.
    event->accept();
}

bool SpotlightOverlay::belongsToOverlay(const QObject* object) const
{
    // Starts with the object itself, so the overlay counts as its own; a null object belongs to
    // nothing.
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == this)
            return true;
    }
    return false;
}

bool SpotlightOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            followWindow();
        // The window still handles its own events; the filter only watches them here.
        return false;
    }
    if (closed_ || !isInputEvent(event->type()))
        return false;
    // Only input meant for this window; dialogs and other windows keep theirs.
    const QObject* owner = watched;
    // The filter sees events of objects that are no widgets too. They are judged by the nearest
    // widget above them, and those without one pass through.
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    const auto* widget = static_cast<const QWidget*>(owner);
    if (!widget || !parentWidget() || widget->window() != parentWidget()->window())
        return false;
    if (event->type() == QEvent::ShortcutOverride && isCardKey(event)) {
        // Claimed, so that it arrives as a key press below.
        event->accept();
        return true;
    }
    // Works wherever in the window the focus is, and ends the tour as skipped.
    if (isBackRequest(event)) {
        closeWith(false);
        return true;
    }
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<const QKeyEvent*>(event))) {
        // Enter presses the card's button that holds the focus, Next unless the user
        // moved to another one; held down, it does not run through the steps.
        if (HeldKeys::isFreshPress(*static_cast<const QKeyEvent*>(event))) {
            QWidget* focused = QApplication::focusWidget();
            (focused == skip_ || focused == back_ ? static_cast<QPushButton*>(focused) : next_)->click();
        }
        // A repeated press is swallowed as well, or the focused widget would get it and could act
        // on it.
        return true;
    }
    if (event->type() == QEvent::KeyPress && scrollBody(static_cast<const QKeyEvent*>(event)))
        return true;
    // What is left reaches the card and its buttons but stops before any other widget of the
    // window.
    return !belongsToOverlay(watched);
}

bool SpotlightOverlay::scrollBody(const QKeyEvent* key)
{
    // A text longer than its card scrolls from the keyboard too, while the focus stays
    // on the card's buttons.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    constexpr std::pair<int, QAbstractSlider::SliderAction> kScrollKeys[] = {
        { Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd },
        { Qt::Key_Up, QAbstractSlider::SliderSingleStepSub },
        { Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd },
        { Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub },
    };
    for (const auto& [scrollKey, action] : kScrollKeys) {
        if (key->key() == scrollKey) {
            bodyArea_->verticalScrollBar()->triggerAction(action);
            // The key is taken even when the text is already at its end, because a button uses the
            // arrow keys to move the focus.
            return true;
        }
    }
    return false;
}

// Keeps Tab within the card. A button passes the request up through QWidget's default handling
// until it arrives here, and returning true in each case stops it from going on to the window.
bool SpotlightOverlay::focusNextPrevChild(bool next)
{
    QList<QPushButton*> order;
    for (QPushButton* button : { skip_, back_, next_ }) {
        // Back is disabled on the first step, which leaves Skip and Next in the round.
        if (button->isEnabled())
            order.append(button);
    }
    if (order.isEmpty())
        return true;
    const qsizetype at = order.indexOf(qobject_cast<QPushButton*>(focusWidget()));
    const qsizetype count = order.size();
    // With three buttons, Tab on the last gives (2 + 1) % 3 = 0, and Shift+Tab on the first gives
    // (0 + 2) % 3 = 2. Adding count - 1 instead of subtracting 1 keeps the sum from going
    // negative. When the focus is on none of the buttons, the first one gets it.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
