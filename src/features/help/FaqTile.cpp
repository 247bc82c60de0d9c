#include "features/help/FaqTile.h"

#include "features/help/FaqBox.h"
#include "features/help/FaqPressableRow.h"
#include "features/help/FaqText.h"
#include "widgets/AppColors.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <functional>

namespace {

constexpr QRgb kDotClosed = 0xFFCFD8DC;
constexpr QRgb kArrowClosed = 0xFFB0BEC5;
constexpr QRgb kQuestionClosed = 0xFF37474F;
constexpr QRgb kQuestionOpen = 0xFF1C262B;
constexpr int kPictureMaxWidth = 340;
constexpr int kPictureRadius = 8;

QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// A small painted piece of the question row (the dot, the arrow).
class Painted : public QWidget {
public:
    Painted(QSize size, std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent)
        : QWidget(parent), paint_(std::move(paint))
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> paint_;
};

// The box of an open answer: the accent at 6 % with a 3 px accent bar at its left edge.
class AnswerBox : public FaqBox {
public:
    // The tint is painted as it shows on the white card (see FaqBox::over); faded in
    // while the answer opens, it gives the colours the translucent one would.
    AnswerBox(const QColor& accent, QWidget* parent) : FaqBox(parent), accent_(accent), tint_(over(tint(accent), Qt::white)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(12, 0, -12, -12);
        if (box.height() <= 0)
            return;
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        painter.setClipPath(shape);
        painter.fillPath(shape, tint_);
        painter.fillRect(QRectF(box.left(), box.top(), 3, box.height()), accent_);
    }

private:
    static QColor tint(QColor accent)
    {
        accent.setAlphaF(0.06f);
        return accent;
    }

    QColor accent_;
    QColor tint_;
};

// The zones picture at most 340 wide with rounded corners, or a null image when it
// cannot be read (no WebP decoder on this system). Any thread may make it.
QImage roundedPicture(qreal ratio)
{
    QImageReader reader(FaqContent::picturePath());
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize shown = image.width() > kPictureMaxWidth
        ? QSize(kPictureMaxWidth, qRound(image.height() * qreal(kPictureMaxWidth) / image.width()))
        : image.size();
    QImage rounded(shown * ratio, QImage::Format_ARGB32_Premultiplied);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), shown), kPictureRadius, kPictureRadius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(QPointF(0, 0), shown), image);
    painter.end();
    return rounded;
}

} // namespace

FaqTile::FaqTile(FaqEntry entry, QRgb accent, QWidget* parent)
    : QWidget(parent)
    , entry_(std::move(entry))
    , accent_(QColor::fromRgba(accent))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    row_ = new FaqPressableRow(this);
    row_->setObjectName(QStringLiteral("faqQuestion"));
    row_->setAccessibleName(entry_.question);
    auto* line = new QHBoxLayout(row_);
    line->setContentsMargins(16, 14, 12, 14);
    line->setSpacing(12);
    dotView_ = new Painted(QSize(8, 8), [this](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(mix(QColor::fromRgba(kDotClosed), accent_, dot_));
        p.drawEllipse(r);
    }, row_);
    line->addWidget(dotView_, 0, Qt::AlignVCenter);
    question_ = new FaqText(entry_.question, row_);
    question_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = question_->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    question_->setFont(font);
    line->addWidget(question_, 1);
    arrowView_ = new Painted(QSize(22, 22), [this](QPainter& p, const QRectF& r) {
        p.translate(r.center());
        p.rotate(180.0 * progress_);
        p.translate(-r.center());
        AppIcon::paint(p, r, AppIconKind::expand, open_ ? accent_ : QColor::fromRgba(kArrowClosed));
    }, row_);
    line->addWidget(arrowView_, 0, Qt::AlignVCenter);
    column->addWidget(row_);
    inkQuestion();
    connect(row_, &FaqPressableRow::activated, this, &FaqTile::toggle);

    ctrl_ = new QVariantAnimation(this);
    connect(ctrl_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        apply();
    });
    dotAnimation_ = new QVariantAnimation(this);
    connect(dotAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        dot_ = value.toReal();
        dotView_->update();
    });
    apply();
}

bool FaqTile::isSettled() const
{
    return !pending_ && ctrl_->state() != QAbstractAnimation::Running && progress_ == (open_ ? 1.0 : 0.0);
}

void FaqTile::toggle()
{
    animateTo(!open_);
}

void FaqTile::readPictureAhead()
{
    // Decoding and rounding it would hold the event loop for tens of milliseconds.
    if (entry_.hasPicture && !area_ && !pictureRead_.isValid())
        pictureRead_ = QtConcurrent::run(roundedPicture, pictureRatio());
}

bool FaqTile::prepareAnswer()
{
    if (pictureRead_.isValid() && !pictureRead_.isFinished())
        return false;
    ensureAnswer();
    // What laying it out the first time would otherwise measure: a wrapped text's
    // size hints and its height at the tile's width. The answer box takes that
    // width now, so that showing it lays it out at the width it will have instead
    // of at the size a new widget starts with.
    area_->ensurePolished();
    answerText_->sizeHint();
    answerText_->minimumSizeHint();
    area_->resize(width(), area_->height());
    if (answerWidth() > 0)
        answerText_->heightForWidth(answerWidth());
    return true;
}

bool FaqTile::rasteriseGlyphs(const QDeadlineTimer& until)
{
    if (glyphsFrom_ == -2) {
        // A question below the screen was never painted; a short text, drawn whole.
        question_->rasteriseGlyphs(question_->width(), 0, QDeadlineTimer(QDeadlineTimer::Forever));
        glyphsFrom_ = 0;
        if (until.hasExpired())
            return false;
    }
    if (glyphsFrom_ >= 0 && answerText_)
        glyphsFrom_ = answerText_->rasteriseGlyphs(answerWidth(), glyphsFrom_, until);
    return glyphsFrom_ == -1 || !answerText_;
}

int FaqTile::answerWidth() const
{
    const QMargins margins = area_->layout()->contentsMargins();
    return width() - margins.left() - margins.right();
}

qreal FaqTile::pictureRatio() const
{
    return std::max<qreal>(2.0, devicePixelRatioF());
}

void FaqTile::setQuery(const QString& query, Reveal reveal)
{
    const bool open = !query.isEmpty();
    if (reveal == Reveal::animate) {
        showPending();
        if (open != open_)
            animateTo(open);
        return;
    }
    if (open == open_ && (pending_ || isSettled())) {
        if (reveal == Reveal::now)
            showPending();
        return;
    }
    open_ = open;
    for (QVariantAnimation* animation : {ctrl_, dotAnimation_}) {
        const QSignalBlocker quiet(animation);
        animation->stop();
    }
    progress_ = dot_ = open ? 1.0 : 0.0;
    pending_ = true;
    if (reveal == Reveal::now)
        showPending();
}

void FaqTile::setShown(bool shown, Reveal reveal)
{
    shown_ = shown;
    if (reveal == Reveal::later && isHidden() == shown) {
        pending_ = true;
        return;
    }
    setVisible(shown);
}

void FaqTile::showPending()
{
    if (!pending_)
        return;
    pending_ = false;
    setVisible(shown_);
    if (open_)
        ensureAnswer();
    inkQuestion();
    apply();
}

QSize FaqTile::sizeHint() const
{
    return FaqBox::hintOf(this);
}

void FaqTile::setDividerAbove(bool shown)
{
    if (divider_ == shown)
        return;
    divider_ = shown;
    layout()->setContentsMargins(0, shown ? 1 : 0, 0, 0);
    update();
}

void FaqTile::paintEvent(QPaintEvent*)
{
    if (!divider_)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(16, 0, width() - 32, 1), QColor::fromRgba(0xFFECEFF1));
}

void FaqTile::animateTo(bool open)
{
    showPending();
    open_ = open;
    if (open)
        ensureAnswer();
    // Each animation goes on from where it is, so a quick second tap turns it back.
    const qreal target = open ? 1.0 : 0.0;
    for (QVariantAnimation* animation : {ctrl_, dotAnimation_}) {
        const bool isCtrl = animation == ctrl_;
        const qreal now = isCtrl ? progress_ : dot_;
        {
            // Setting the values would report a value for the old time in between.
            const QSignalBlocker quiet(animation);
            animation->stop();
            animation->setStartValue(now);
            animation->setEndValue(target);
            animation->setDuration(std::max(1, qRound((isCtrl ? kDurationMs : kDotDurationMs) * std::abs(target - now))));
        }
        animation->start();
    }
    inkQuestion();
    arrowView_->update();
}

void FaqTile::inkQuestion()
{
    QPalette palette = question_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(open_ ? kQuestionOpen : kQuestionClosed));
    question_->setPalette(palette);
}

void FaqTile::ensureAnswer()
{
    if (area_)
        return;
    area_ = new AnswerBox(accent_, this);
    area_->setObjectName(QStringLiteral("faqAnswer"));
    auto* column = new QVBoxLayout(area_);
    // 12 px on either side of the box, 12 below it; inside it 14 px, 17 from the bar.
    column->setContentsMargins(12 + 17, 14, 12 + 14, 12 + 14);
    column->setSpacing(14);
    answerText_ = new FaqText(entry_.answer, area_);
    answerText_->setObjectName(QStringLiteral("faqAnswerText"));
    answerText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = answerText_->font();
    font.setPixelSize(13);
    answerText_->setFont(font);
    QPalette palette = answerText_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::bodyText));
    answerText_->setPalette(palette);
    column->addWidget(answerText_);
    if (entry_.hasPicture) {
        // Read ahead when the page prepared it (waited for if it is not yet), else now.
        const QPixmap pixmap = QPixmap::fromImage(pictureRead_.isValid() ? pictureRead_.result()
                                                                         : roundedPicture(pictureRatio()));
        pictureRead_ = {};
        if (!pixmap.isNull()) {
            picture_ = new QLabel(area_);
            picture_->setObjectName(QStringLiteral("faqPicture"));
            picture_->setPixmap(pixmap);
            picture_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            column->addWidget(picture_);
        }
    }
    fade_ = new QGraphicsOpacityEffect(area_);
    area_->setGraphicsEffect(fade_);
    // Shown by apply() when the tile opens, not by the layout taking it in.
    area_->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(area_);
}

void FaqTile::apply()
{
    arrowView_->update();
    dotView_->update();
    if (!area_)
        return;
    const qreal eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress_);
    if (progress_ <= 0.0 && !open_) {
        area_->hide();
        return;
    }
    if (progress_ >= 1.0) {
        area_->setMaximumHeight(QWIDGETSIZE_MAX);
        fade_->setEnabled(false);
    } else {
        const int full = area_->layout()->totalHeightForWidth(width());
        area_->setMaximumHeight(qRound(full * eased));
        fade_->setEnabled(true);
        fade_->setOpacity(eased);
    }
    area_->show();
}
