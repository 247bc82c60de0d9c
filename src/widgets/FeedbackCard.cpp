/*
 * Builds and paints a rounded notice card whose look follows its FeedbackKind. accent() gives the
 * colour shared by the badge's tint, its icon and the card's border, and iconOf() picks the icon.
 * The constructor sets the badge beside a column of text; the rest is painted on demand.
 */
#include "widgets/FeedbackCard.h"

#include "core/AppIcon.h"
#include "widgets/AppColors.h"
#include "widgets/SimpleLabels.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal kCardRadius = 18.0;
constexpr int kBadgeSize = 40;
constexpr int kIconSize = 24;

AppIconKind iconOf(FeedbackKind kind)
{
    // Without a default case, a compiler that checks enum switches can point out a new kind not
    // handled here; the return below covers values outside the enum.
    switch (kind) {
    case FeedbackKind::success: return AppIconKind::check;
    case FeedbackKind::problem: return AppIconKind::exclamation;
    case FeedbackKind::info: return AppIconKind::info;
    }
    return AppIconKind::info;
}

// The tinted circle that carries the kind's icon.
class KindBadge : public QWidget {
public:
    KindBadge(FeedbackKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
    {
        setFixedSize(kBadgeSize, kBadgeSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = FeedbackCard::accent(kind_);
        // Only the circle is thinned; the icon on it is painted in the full accent.
        fill.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        // (40 - 24) / 2 leaves 8 px on each side, which centres the icon.
        const qreal inset = (kBadgeSize - kIconSize) / 2.0;
        AppIcon::paint(painter, QRectF(inset, inset, kIconSize, kIconSize), iconOf(kind_),
                       FeedbackCard::accent(kind_));
    }

private:
    FeedbackKind kind_;
};

QLabel* textLabel(const QString& text, int pixelSize, bool bold, const QColor& color, QWidget* parent)
{
    QLabel* label = plainLabel(text, pixelSize, bold ? QFont::Bold : QFont::Normal, color, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

QColor FeedbackCard::accent(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::success: return QColor(0x3D, 0xBE, 0x7A);
    case FeedbackKind::problem: return QColor(0xF0, 0x73, 0x5F);
    case FeedbackKind::info: return QColor(0x63, 0xAD, 0xE8);
    }
    return QColor(0x63, 0xAD, 0xE8);
}

FeedbackCard::FeedbackCard(FeedbackKind kind, const std::optional<QString>& title, const QString& message,
                           QWidget* parent)
    : QWidget(parent), kind_(kind)
{
    setObjectName(QStringLiteral("feedback-card"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new KindBadge(kind, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    // A missing title and an empty one are treated alike: title_ stays null, title() returns an
    // empty string and the message has the column to itself.
    if (title && !title->isEmpty()) {
        title_ = textLabel(*title, 15, true, Qt::white, this);  // 14.5 px, rounded to whole pixels
        title_->setObjectName(QStringLiteral("feedback-title"));
        column->addWidget(title_);
    }
    message_ = textLabel(message, 14, false, AppColors::color(0xFFFFFFFF, 0.82), this);
    message_->setObjectName(QStringLiteral("feedback-message"));
    column->addWidget(message_);
    // The stretch gives the text all the width the fixed-size badge leaves.
    row->addLayout(column, 1);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 70));
    // The widget takes ownership of the effect. The shadow is made from what the card paints, so
    // it follows the rounded outline.
    setGraphicsEffect(shadow);
}

QString FeedbackCard::title() const
{
    return title_ ? title_->text() : QString();
}

QString FeedbackCard::message() const
{
    return message_->text();
}

void FeedbackCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1 px pen is centred on its path. Moved in by half a pixel, the border of a 100 px wide
    // card covers 0 to 1 and 99 to 100 instead of being half cut off at the edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, kCardRadius, kCardRadius);
    painter.fillPath(path, AppColors::color(AppColors::noticeSurface));
    QColor border = accent(kind_);
    border.setAlphaF(0.45);
    painter.setPen(QPen(border, 1.0));
    painter.drawPath(path);
}
