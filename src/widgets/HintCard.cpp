#include "widgets/HintCard.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/OnboardingService.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

constexpr int kIconSize = 18;
constexpr int kTextPixelSize = 13; // 12.5 px rounded: fonts take whole pixels

// Drawn on a 24 x 24 grid, like the shared icons.
void paintIcon(QPainter& p, HintIcon kind, const QColor& color)
{
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case HintIcon::tips: {
        // A light bulb with its base.
        QPainterPath bulb;
        bulb.moveTo(9, 15.5);
        bulb.cubicTo(6.5, 14, 5, 11.8, 5, 9.3);
        bulb.cubicTo(5, 5.4, 8.1, 2.5, 12, 2.5);
        bulb.cubicTo(15.9, 2.5, 19, 5.4, 19, 9.3);
        bulb.cubicTo(19, 11.8, 17.5, 14, 15, 15.5);
        bulb.lineTo(15, 17);
        bulb.lineTo(9, 17);
        bulb.closeSubpath();
        p.drawPath(bulb);
        p.drawLine(QPointF(9.5, 20), QPointF(14.5, 20));
        p.drawLine(QPointF(10.5, 22.5), QPointF(13.5, 22.5));
        break;
    }
    case HintIcon::chart:
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        pen.setWidthF(3);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(QPointF(7, 17.5), QPointF(7, 12));
        p.drawLine(QPointF(12, 17.5), QPointF(12, 5));
        p.drawLine(QPointF(17, 17.5), QPointF(17, 9));
        break;
    case HintIcon::pdf: {
        QPainterPath page;
        page.moveTo(6, 2.5);
        page.lineTo(14, 2.5);
        page.lineTo(19, 7.5);
        page.lineTo(19, 21.5);
        page.lineTo(6, 21.5);
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF({ { 14, 2.5 }, { 14, 7.5 }, { 19, 7.5 } }));
        QFont font;
        font.setPixelSize(6);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(6, 11, 13, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    }
}

QIcon closeIcon(const QColor& color)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kIconSize / 24.0, kIconSize / 24.0);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
    return QIcon(pixmap);
}

} // namespace

QIcon HintCard::icon(HintIcon kind, const QColor& color)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kIconSize / 24.0, kIconSize / 24.0);
    paintIcon(p, kind, color);
    p.end();
    return QIcon(pixmap);
}

HintCard::HintCard(QString id, HintIcon icon, QString text, QWidget* parent)
    : HintCard(std::move(id), HintCard::icon(icon), std::move(text), QColor::fromRgba(kAccent), parent)
{
}

HintCard::HintCard(QString id, const QIcon& icon, QString text, QColor accent, QWidget* parent)
    : QFrame(parent)
    , id_(std::move(id))
    , text_(std::move(text))
    , accent_(accent)
{
    setObjectName(QStringLiteral("hint-card"));
    // The card paints its own tinted box, whatever style the screen gives its widgets.
    setStyleSheet(QStringLiteral("QFrame#hint-card { background: transparent; border: none; }"
                                 "QFrame#hint-card QLabel { background: transparent; }"));

    auto* row = new QHBoxLayout(this);
    // The inner space, plus the room kept free below the box.
    row->setContentsMargins(12, 10, 4, 10 + kSpaceBelow);
    row->setSpacing(10);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("hint-card-icon"));
    iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("hint-card-text"));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::RichText);
    label_->setText(QStringLiteral("<div style=\"line-height:135%\">%1</div>")
                        .arg(text_.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    QFont font = label_->font();
    font.setPixelSize(kTextPixelSize);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::bodyText));
    label_->setPalette(palette);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(label_, 1, Qt::AlignTop);

    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("hint-card-close"));
    close_->setIcon(closeIcon(QColor::fromRgba(AppColors::muted)));
    close_->setIconSize(QSize(kIconSize, kIconSize));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setToolTip(AppLocale::textsOf(parent).miscHintGotIt());
    close_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; background: transparent; }"));
    row->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, &HintCard::dismiss);

    if (OnboardingService::dismissedHints().contains(id_)) {
        dismissed_ = true;
        setVisible(false);
    }
}

void HintCard::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    hide();
    // Not stored, the card only comes back on the next start: nothing to tell.
    static_cast<void>(OnboardingService::dismissHint(id_));
    Q_EMIT dismissed();
}

void HintCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kSpaceBelow);
    QColor fill = accent_;
    fill.setAlphaF(0.07);
    QColor border = accent_;
    border.setAlphaF(0.25);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
}
