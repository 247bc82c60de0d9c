/*
 * Builds the viewer's widgets once and refills them whenever the page or the example's frame
 * changes. Two numbers hold the position: the page, and the frame within that page's example. Page
 * changes go through go(), which redraws the whole page, while taps on the example go through
 * tapExample(), which redraws just the picture, its dots and the hint. build() has to come before
 * the first drawing, because the drawing methods use the widgets it creates without checking them.
 * The small painted widgets at the top are local to this code, so the class holds them as plain
 * QWidget pointers and casts them back when it needs their setters.
 */
#include "features/tutorial/GuideScreen.h"

#include "core/AppIcon.h"
#include "features/tutorial/GuideArt.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor kInk(0x26, 0x32, 0x38);
const QColor kMuted(0x78, 0x90, 0x9C);
const QColor kBodyInk(0x45, 0x5A, 0x64);

// Plain text keeps characters such as < or & in a text from being read as markup. The colour is
// written with its alpha, so a translucent colour stays translucent in the style sheet.
QLabel* label(const QColor& colour, qreal size, int weight, qreal spacing = 0)
{
    auto* label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setFont(GuideArt::font(size, weight, spacing));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

// How far through the guide the user is: a bar filled in the guide's colour.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QColor colour) : colour_(colour)
    {
        setFixedHeight(3);
        setObjectName(QStringLiteral("guide-progress"));
    }
    // The clamped value is also published as a dynamic property, so it can be read from outside
    // without knowing this local type.
    void setFraction(qreal fraction)
    {
        fraction_ = std::clamp<qreal>(fraction, 0, 1);
        setProperty("fraction", fraction_);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255, 31));
        // The filled part is drawn over the faint track: with a fraction of 0.4, a bar 300 wide is
        // filled for 120.
        painter.fillRect(QRectF(0, 0, width() * fraction_, height()), colour_);
    }

private:
    QColor colour_;
    qreal fraction_ = 0;
};

// One dot per frame, the shown one in the full colour.
class FrameDots : public QWidget {
public:
    explicit FrameDots(QColor colour) : colour_(colour) { setObjectName(QStringLiteral("guide-dots")); }
    // Each dot takes 11 of width, 7 for the dot and 4 for the gap after it, so three dots make a
    // widget 33 wide. paintEvent() uses the same step of 11, and the two must change together.
    void display(int count, int current)
    {
        count_ = count;
        current_ = current;
        setProperty("count", count);
        setProperty("current", current);
        setFixedSize(count * 11, 7);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < count_; ++i) {
            painter.setBrush(i == current_ ? colour_ : GuideArt::tint(colour_, 0.2));
            painter.drawEllipse(QRectF(i * 11, 0, 7, 7));
        }
    }

private:
    QColor colour_;
    int count_ = 0;
    int current_ = 0;
};

// The picture of the frame that is leaving, painted fainter and fainter. It paints its
// own opacity: a graphics effect inside the example card, which has one of its own
// (the glow), leaves pieces of the picture around the card in the window.
class FadingPicture : public QWidget {
public:
    // The picture is not put into a layout: the caller sets its geometry and removes it when the
    // fade is over.
    FadingPicture(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture))
    {
        setObjectName(QStringLiteral("guide-leaving-frame"));
        // A tap during the fade passes through the picture and still reaches the example card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(qreal opacity)
    {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    qreal opacity_ = 1;
};

// A white rounded card.
class Card : public QWidget {
public:
    Card() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

QPushButton* textButton(const QColor& colour)
{
    auto* button = new QPushButton();
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 8px 10px; font-weight: 700; font-size: 13px; }"
                                         "QPushButton:hover { background: #ECEFF1; border-radius: 8px; }")
                              .arg(colour.name()));
    return button;
}

} // namespace

// The first page appears without a fade, as there is no earlier frame to leave. The language
// signal is connected last, when every widget that retranslate() writes to exists.
GuideScreen::GuideScreen(QString title, QColor colour, QList<GuideStep> steps, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), colour_(colour), steps_(std::move(steps))
{
    setObjectName(QStringLiteral("guideScreen"));
    build();
    showCurrent(false);
    connect(&AppLocale::instance(), &AppLocale::changed, this, &GuideScreen::retranslate);
}

void GuideScreen::build()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x2B, 0x3A, 0x42));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new TopBar(LocaleCase::upper(AppLocale::textsOf(this), title_), this);
    bar_->titleLabel()->setFont(GuideArt::font(17, 900, 1.2));
    QToolButton* arrow = bar_->addBack(QString());
    arrow->setObjectName(QStringLiteral("guide-close"));
    connect(arrow, &QToolButton::clicked, this, &GuideScreen::leave);
    layout->addWidget(bar_);
    progress_ = new ProgressBar(colour_);
    layout->addWidget(progress_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its viewport paint no background of their own, so the dark fill of the
    // screen shows around the cards.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    // On a wide window the pages keep the width of a phone's page, in the middle.
    auto* page = new QWidget();
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("guide-page"));
    content->setMaximumWidth(kPageWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 100 against 1 gives the content nearly all the width until it reaches
    // kPageWidth; what is left is then shared equally by the two sides. A page 800 wide leaves
    // 280, so 140 on each side.
    centring->addStretch(1);
    centring->addWidget(content, 100);
    centring->addStretch(1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 18, 16, 8);
    column->setSpacing(0);

    example_ = new Card();
    example_->setObjectName(QStringLiteral("guide-example"));
    example_->setCursor(Qt::PointingHandCursor);
    // Card handles no input itself: clicks and keys are caught in eventFilter(). Strong focus lets
    // the card be reached with Tab, without which the key handling there could not be used from
    // the keyboard.
    example_->setFocusPolicy(Qt::StrongFocus);
    example_->installEventFilter(this);
    // With no offset the shadow spreads evenly to all sides and reads as a glow. It follows what
    // the card paints, so it keeps the rounded corners.
    auto* glow = new QGraphicsDropShadowEffect(example_);
    glow->setBlurRadius(18);
    glow->setOffset(0, 0);
    glow->setColor(GuideArt::tint(colour_, 0.55));
    example_->setGraphicsEffect(glow);
    auto* exampleColumn = new QVBoxLayout(example_);
    exampleColumn->setContentsMargins(14, 14, 14, 14);
    exampleColumn->setSpacing(0);
    // Frames are exchanged inside this separate area, so the hint row below it stays in place in
    // the card's column.
    auto* frameArea = new QWidget();
    frameArea->setObjectName(QStringLiteral("guide-frame-area"));
    frameHost_ = new QVBoxLayout(frameArea);
    frameHost_->setContentsMargins(0, 0, 0, 0);
    exampleColumn->addWidget(frameArea);

    hint_ = new QWidget();
    hint_->setObjectName(QStringLiteral("guide-tap-hint"));
    auto* hintRow = new QHBoxLayout(hint_);
    hintRow->setContentsMargins(0, 12, 0, 0);
    hintRow->setSpacing(0);
    hintRow->addStretch(1);
    hintRow->addWidget(GuideArt::icon(AppIconKind::touch, colour_, 18));
    hintRow->addSpacing(6);
    hintText_ = label(colour_, 12.5, 700);
    hintRow->addWidget(hintText_);
    hintRow->addSpacing(10);
    dots_ = new FrameDots(colour_);
    hintRow->addWidget(dots_, 0, Qt::AlignVCenter);
    hintRow->addStretch(1);
    exampleColumn->addWidget(hint_);
    column->addWidget(example_);
    column->addSpacing(16);

    auto* textCard = new Card();
    textCard->setObjectName(QStringLiteral("guide-text-card"));
    auto* textColumn = new QVBoxLayout(textCard);
    textColumn->setContentsMargins(16, 16, 16, 16);
    textColumn->setSpacing(0);
    auto* header = new QHBoxLayout();
    kicker_ = label(kMuted, 10, 900, 1.2);
    // With the width ignored, the label takes whatever the position text leaves over. Otherwise a
    // long title would set the minimum width of the row, and each shortening of the text would
    // change the label's own size again.
    kicker_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    kicker_->installEventFilter(this);
    header->addWidget(kicker_, 1);
    position_ = label(kMuted, 12, 800);
    position_->setObjectName(QStringLiteral("guide-position"));
    header->addWidget(position_);
    textColumn->addLayout(header);
    textColumn->addSpacing(6);
    heading_ = label(kInk, 17, 900);
    heading_->setObjectName(QStringLiteral("guide-heading"));
    heading_->setWordWrap(true);
    textColumn->addWidget(heading_);
    textColumn->addSpacing(8);
    body_ = label(kBodyInk, 14, 400);
    body_->setObjectName(QStringLiteral("guide-body"));
    body_->setWordWrap(true);
    textColumn->addWidget(body_);
    textColumn->addSpacing(14);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    skip_ = textButton(kMuted);
    skip_->setObjectName(QStringLiteral("guide-skip"));
    connect(skip_, &QPushButton::clicked, this, &GuideScreen::leave);
    buttons->addWidget(skip_);
    buttons->addStretch(1);
    back_ = textButton(kInk);
    back_->setObjectName(QStringLiteral("guide-back"));
    // On the first page this asks for page -1, which go() refuses.
    connect(back_, &QPushButton::clicked, this, [this] { go(step_ - 1); });
    buttons->addWidget(back_);
    buttons->addSpacing(6);
    main_ = new QPushButton();
    main_->setObjectName(QStringLiteral("guide-next"));
    main_->setCursor(Qt::PointingHandCursor);
    main_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #263238; border: none;"
                                        " border-radius: 10px; padding: 9px 18px; font-weight: 800; font-size: 13px; }"
                                        "QPushButton:hover { background: #37474F; }"));
    connect(main_, &QPushButton::clicked, this, [this] {
        // Also true for a guide without pages (0 + 1 >= 0), so the button closes it. retranslate()
        // uses the same test for the button's text, and the two must stay alike.
        if (step_ + 1 >= stepCount())
            leave();
        else
            go(step_ + 1);
    });
    buttons->addWidget(main_);
    textColumn->addLayout(buttons);
    column->addWidget(textCard);
    column->addStretch(1);
    scroll->setWidget(page);
    // QScrollArea::setWidget() switches the widget's background filling on, so it has to be
    // switched off again after that call.
    page->setAutoFillBackground(false);
    FocusRing::attach(this);
    retranslate();
}

// Runs on a language change and also from showCurrent(), because the main button's text depends on
// the page.
void GuideScreen::retranslate()
{
    const AppLocalizations& t = parentWidget() ? AppLocale::textsOf(this) : AppLocale::texts();
    // No member is kept for the arrow; it is found by the object name given in build(), so a new
    // name has to be changed in both places.
    if (QToolButton* arrow = bar_->findChild<QToolButton*>(QStringLiteral("guide-close")))
        arrow->setToolTip(t.commonBack());
    hintText_->setText(t.guideTapHint());
    skip_->setText(LocaleCase::upper(t, t.commonSkip()));
    back_->setText(LocaleCase::upper(t, t.commonBack()));
    // With four pages the last has step_ 3, and 3 + 1 >= 4 picks the text for Done.
    main_->setText(LocaleCase::upper(t, step_ + 1 >= stepCount() ? t.guideDone() : t.commonNext()));
}

// Gives nullptr for a guide without pages, which the callers have to handle. The pointer leads
// into steps_ and stays valid as long as that list is left unchanged.
const GuideStep* GuideScreen::current() const
{
    return step_ >= 0 && step_ < steps_.size() ? &steps_[step_] : nullptr;
}

// Asking for the page already shown does nothing, so its example stays at the current frame.
void GuideScreen::go(int index)
{
    if (index < 0 || index >= stepCount() || index == step_)
        return;
    step_ = index;
    // The new page may have fewer frames than the old one, and showFrame() uses frame_ as an index
    // without checking it against the count.
    frame_ = 0;
    showCurrent(true);
}

void GuideScreen::tapExample()
{
    const GuideStep* step = current();
    if (!step || step->frames.size() <= 1)
        return;
    // With three frames, index 2 leads to (2 + 1) % 3 = 0, the first again.
    frame_ = (frame_ + 1) % int(step->frames.size());
    showFrame(true);
}

// Inside a navigator the page is popped only while it is on top; if another page covers it,
// nothing happens, since pop() would act on that other page. Without a navigator the viewer closes
// itself as a widget.
void GuideScreen::leave()
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
    else if (!navigator)
        close();
}

void GuideScreen::showCurrent(bool fade)
{
    const int n = stepCount();
    const GuideStep* step = current();
    // On the second of four pages step_ is 1, which gives 2 / 4 = 0.5 here and "2/4" in the
    // position text. The test for n avoids a division by zero when there are no pages.
    static_cast<ProgressBar*>(progress_)->setFraction(n > 0 ? qreal(step_ + 1) / n : 0);
    example_->setVisible(step != nullptr);
    elideKicker();
    position_->setText(n > 0 ? QStringLiteral("%1/%2").arg(step_ + 1).arg(n) : QString());
    heading_->setText(step ? step->title : QString());
    heading_->setVisible(step != nullptr);
    body_->setText(step ? step->body : QString());
    body_->setVisible(step != nullptr);
    back_->setVisible(step_ >= 1);
    retranslate();
    showFrame(fade);
}

// Calls the frame's function to make a new widget each time, so nothing done to a frame's widget
// survives until it is shown again. If there is no frame, or its function is empty, the area is
// left without a widget.
void GuideScreen::showFrame(bool fade)
{
    const GuideStep* step = current();
    const int frames = step ? int(step->frames.size()) : 0;
    QWidget* old = frameWidget_;
    QWidget* next = nullptr;
    if (frames > 0 && step->frames[frame_])
        next = step->frames[frame_]();
    // The picture and its geometry are taken while the old frame is still visible and in the
    // layout, so this has to come before the removal below.
    if (old && fade && old->isVisible() && next) {
        // The old frame fades out over the new one as it fades in.
        auto* ghost = new FadingPicture(old->grab(), old->parentWidget());
        ghost->setGeometry(old->geometry());
        ghost->show();
        ghost->raise();
        // The animation is a child of the picture it fades, so deleting the picture at the end
        // removes both. Quick taps can leave several such pictures at once, each with its own
        // animation.
        auto* out = new QVariantAnimation(ghost);
        out->setDuration(kFadeMs);
        out->setStartValue(1.0);
        out->setEndValue(0.0);
        connect(out, &QVariantAnimation::valueChanged, ghost,
            [ghost](const QVariant& value) { ghost->setOpacity(value.toReal()); });
        connect(out, &QVariantAnimation::finished, ghost, &QObject::deleteLater);
        out->start();
    }
    if (old) {
        frameHost_->removeWidget(old);
        // deleteLater() keeps the widget alive until control is back in the event loop; hide() is
        // what takes it off the screen at once.
        old->hide();
        old->deleteLater();
    }
    frameWidget_ = next;
    if (next) {
        // This covers the frame's children too: a click on a button drawn in the example goes to
        // the card and shows the next frame instead of pressing that button.
        next->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        frameHost_->addWidget(next);
        if (fade) {
            auto* opacity = new QGraphicsOpacityEffect(next);
            next->setGraphicsEffect(opacity);
            auto* in = new QPropertyAnimation(opacity, "opacity", next);
            in->setDuration(kFadeMs);
            in->setStartValue(0.0);
            in->setEndValue(1.0);
            QPointer<QWidget> shown(next);
            // The effect serves just the fade. Setting nullptr deletes it, and from then on the
            // frame is painted directly.
            connect(in, &QPropertyAnimation::finished, next, [shown] {
                if (shown)
                    shown->setGraphicsEffect(nullptr);
            });
            in->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // The same limit as in tapExample(): with a single frame a tap does nothing, so no hint
    // invites one.
    const bool several = frames > 1;
    hint_->setVisible(several);
    static_cast<FrameDots*>(dots_)->display(frames, frame_);
    // The test for pulse_ keeps later pages from adding a second effect and animation to the same
    // hint.
    if (several && !pulse_) {
        // Created with the first page of several frames, then kept blinking for as
        // long as the guide is open.
        auto* opacity = new QGraphicsOpacityEffect(hint_);
        hint_->setGraphicsEffect(opacity);
        pulse_ = new QVariantAnimation(this);
        pulse_->setDuration(2 * kPulseMs);
        pulse_->setKeyValueAt(0, 0.0);
        pulse_->setKeyValueAt(0.5, 1.0);
        pulse_->setKeyValueAt(1, 0.0);
        pulse_->setLoopCount(-1);
        // One cycle lasts 2200 ms: the opacity rises from 0.45 to 1 at 1100 ms and falls back,
        // passing 0.45 + 0.55 * 0.5 = 0.725 halfway up. The effect is the connection's context, so
        // the function is no longer called once the effect is gone.
        connect(pulse_, &QVariantAnimation::valueChanged, opacity,
            [opacity](const QVariant& value) { opacity->setOpacity(0.45 + 0.55 * value.toReal()); });
        pulse_->start();
    }
}

// Starts from the full title each time, not from the text in the label, so a title that was cut
// comes back when the label grows. The tooltip holds the uncut title.
void GuideScreen::elideKicker()
{
    const QString full = LocaleCase::upper(AppLocale::textsOf(this), title_);
    kicker_->setText(kicker_->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, kicker_->width())));
    kicker_->setToolTip(full);
}

bool GuideScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The label gets its real width from the layout, after the text was first set, so the title is
    // fitted again at each resize. The event still goes on to the base class.
    if (watched == kicker_ && event->type() == QEvent::Resize)
        elideKicker();
    if (watched == example_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the card does not count, so a press can be called off by dragging
            // away before letting go.
            if (mouse->button() == Qt::LeftButton && example_->rect().contains(mouse->position().toPoint())) {
                tapExample();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            // Taking the press here stops it from being passed on to the widgets behind the card.
            return true;
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Space and both Enter keys act like a tap; other keys go on to the base class and
            // keep their usual effect.
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                tapExample();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
