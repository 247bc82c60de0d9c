/*
 * A small card with a tip and a close button that stays hidden once its hint has been dismissed.
 * The onboarding service keeps the dismissals by hint id: the constructor reads them to decide
 * whether to hide the card, and a click on the close button adds this one. The texts stay empty
 * until they are set separately.
 */
#include "features/scouting/ScoutingHintCard.h"

#include "core/AppIcon.h"
#include "logic/persistence/OnboardingService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ScoutingHintCard::ScoutingHintCard(const QString& hintId, QWidget* parent)
    : QFrame(parent), hintId_(hintId), text_(new QLabel(this)), close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("hintCard"));
    // The selector names the card because QLabel is a QFrame too and would otherwise get the
    // border as well.
    setStyleSheet(QStringLiteral("QFrame#hintCard { background: rgba(21,101,192,18); border: 1px solid rgba(21,101,192,64);"
                                 " border-radius: 12px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 4, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon(AppIconKind::tip, QColor(0x15, 0x65, 0xC0), 18).pixmap(18, 18));
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setStyleSheet(QStringLiteral("color: #37474F; font-size: 12.5px; background: transparent; border: none;"));
    row->addWidget(text_, 1);
    close_->setObjectName(QStringLiteral("hintCardClose"));
    close_->setIcon(AppIcon::icon(AppIconKind::close, QColor(0x78, 0x90, 0x9C), 18));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::StrongFocus);
    close_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, [this] {
        dismissed_ = true;
        hide();
        // Not stored, the card only comes back on the next start: nothing to tell.
        static_cast<void>(OnboardingService::dismissHint(hintId_));
    });
    dismissed_ = OnboardingService::dismissedHints().contains(hintId_);
    // An explicit hide in the constructor also keeps the card hidden when its parent is shown
    // later.
    if (dismissed_)
        hide();
}

void ScoutingHintCard::setTexts(const QString& tip, const QString& closeTooltip)
{
    text_->setText(tip);
    close_->setToolTip(closeTooltip);
    // The button has only an icon, so the tooltip text also serves as its name for screen readers.
    close_->setAccessibleName(closeTooltip);
}
