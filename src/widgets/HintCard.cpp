#include "widgets/HintCard.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/OnboardingService.h"
#include "widgets/AppColors.h"
#include "widgets/WrappingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kIconSize = 18;
constexpr int kTextPixelSize = 13; // 12.5 px rounded: fonts take whole pixels

} // namespace

QIcon HintCard::icon(AppIconKind kind, const QColor& color)
{
    return AppIcon::icon(kind, color, kIconSize);
}

HintCard::HintCard(QString id, AppIconKind icon, QString text, QWidget* parent)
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

    label_ = new WrappingLabel(QString(), this);
    label_->setObjectName(QStringLiteral("hint-card-text"));
    label_->setTextFormat(Qt::RichText);
    label_->setText(QStringLiteral("<div style=\"line-height:135%\">%1</div>")
                        .arg(text_.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    QFont font = label_->font();
    font.setPixelSize(kTextPixelSize);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::bodyText));
    label_->setPalette(palette);
    // Its height follows the width it gets: without that the card would take the
    // height of the text wrapped at a guessed, narrower width, an empty band below
    // a one-line text.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label_->setSizePolicy(policy);
    row->addWidget(label_, 1, Qt::AlignTop);

    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("hint-card-close"));
    close_->setIcon(AppIcon::icon(AppIconKind::close, QColor::fromRgba(AppColors::muted), kIconSize));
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
