/*
 * Lays out an icon, a wrapping message and a flat button on a strip that paints its own
 * background. Pressing the button only emits a signal: the banner neither takes the session back
 * nor hides itself, which is left to whoever listens. Its texts are set in one place, used at
 * construction and again when the language changes.
 */
#include "app/OtherDeviceBanner.h"

#include "core/AppIcon.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

OtherDeviceBanner::OtherDeviceBanner(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), takeOver_(new QPushButton(this))
{
    setObjectName(QStringLiteral("other-device-banner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::devices, Qt::white, 20));
    row->addWidget(icon);
    text_->setObjectName(QStringLiteral("other-device-text"));
    text_->setWordWrap(true);
    QFont font = text_->font();
    font.setPixelSize(13);  // 12.5 px, rounded to whole pixels
    text_->setFont(font);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    text_->setPalette(palette);
    // The stretch gives the message all the spare width, which keeps the button at the right edge.
    row->addWidget(text_, 1);
    takeOver_->setObjectName(QStringLiteral("other-device-take-over"));
    takeOver_->setFlat(true);
    takeOver_->setCursor(Qt::PointingHandCursor);
    takeOver_->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-weight: bold; border: none; padding: 6px 10px; background: transparent; }"
        "QPushButton:hover { background: rgba(255,255,255,0.15); border-radius: 6px; }"));
    row->addWidget(takeOver_);
    connect(takeOver_, &QPushButton::clicked, this, &OtherDeviceBanner::takeOverRequested);
    // Both widgets are created without text, so this call fills them for the first time.
    retranslate();
}

void OtherDeviceBanner::retranslate()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    text_->setText(t.mainOtherDeviceBanner());
    takeOver_->setText(t.mainResume());
}

QString OtherDeviceBanner::text() const
{
    return text_->text();
}

// Runs before the children are painted, so the icon, the text and the transparent button appear on
// top of the fill.
void OtherDeviceBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::color(AppColors::warningOrange));
}
