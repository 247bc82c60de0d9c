/*
 * Lays out a centred placeholder: a picture, a wrapped text and, on request, an add button. The
 * size given to the constructor picks the margins, icon, font size and button style together, for
 * a roomy or a compact look. Clicks on the button are passed on as the widget's own signal, so the
 * owner decides what adding does.
 */
#include "features/calendar/CalendarEmptyState.h"

#include "core/AppIcon.h"
#include "widgets/AppColors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CalendarEmptyState::CalendarEmptyState(
    Size size, const QString& text, const QString& buttonText, bool withButton, bool enabled, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    setObjectName(QStringLiteral("calendar-empty"));
    const bool large = size == Size::large;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, large ? 48 : 24, 24, 24);
    column->setSpacing(12);
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcon::pixmap(large ? AppIconKind::calendarMonth : AppIconKind::calendar,
        QColor::fromRgba(AppColors::buttonOutline), large ? 72 : 44));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("calendar-empty-text"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // name() yields "#rrggbb" without alpha, so colours put into these style sheets are opaque.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
            .arg(QColor::fromRgba(AppColors::helpText).name())
            .arg(large ? 16 : 14));
    column->addWidget(label);
    if (withButton) {
        const QColor ink = QColor::fromRgba(AppColors::seed);
        // The icon is drawn in its own colour, which the style sheet's text colour does not reach.
        // It is chosen here to match the label: white on the filled large button, the seed colour
        // on the outlined one.
        add_ = new QPushButton(AppIcon::icon(AppIconKind::add, large ? QColor(Qt::white) : ink, 20), buttonText, this);
        add_->setObjectName(QStringLiteral("calendar-empty-add"));
        add_->setCursor(Qt::PointingHandCursor);
        // A disabled button stays visible but emits no clicks, so addClicked is not sent through
        // it. The flag has no effect when withButton is false.
        add_->setEnabled(enabled);
        // The large button shows its disabled state by changing fill and text; the compact one has
        // no fill, so its text and border take one shared colour, which is why %4 appears twice.
        if (large)
            add_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                               " padding: 10px 20px; font-size: 14px; font-weight: bold; }"
                                               "QPushButton:disabled { background: %2; color: %3; }")
                    .arg(ink.name(), QColor::fromRgba(AppColors::disabledFill).name(),
                        QColor::fromRgba(AppColors::handle).name()));
        else
            add_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                               " border-radius: 10px; padding: 8px 16px; font-size: 14px; }"
                                               "QPushButton:hover { background: %3; }"
                                               "QPushButton:disabled { color: %4; border-color: %4; }")
                    .arg(ink.name(), QColor::fromRgba(AppColors::buttonOutline).name(),
                        QColor::fromRgba(AppColors::hoverTint).name(), QColor::fromRgba(AppColors::handle).name()));
        connect(add_, &QPushButton::clicked, this, &CalendarEmptyState::addClicked);
        column->addWidget(add_, 0, Qt::AlignHCenter);
    }
    // The stretch takes up spare height below the contents; without it a tall widget would spread
    // that height among the items above.
    column->addStretch(1);
}
