/*
 * Lays out an icon and a capitalised title in one row, both in the same colour. The label's text
 * is the stored title, so reading it back gives the capitals and not the string passed in.
 */
#include "widgets/PlayerSectionTitle.h"

#include "l10n/AppLocale.h"
#include "l10n/LocaleCase.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kIconSize = 17;
constexpr int kGap = 8;
} // namespace

PlayerSectionTitle::PlayerSectionTitle(const QString& title, AppIconKind icon, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    auto* iconLabel = new QLabel(this);
    // Rendered for the screen's pixel ratio so the icon stays sharp at its fixed 17 px size.
    iconLabel->setPixmap(AppIcon::pixmap(icon, QColor::fromRgba(AppColors::seed), kIconSize, devicePixelRatioF()));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    row->addWidget(iconLabel);

    label_ = new QLabel(LocaleCase::upper(AppLocale::textsOf(parent), title), this);
    // Markup characters in a title are shown as they are.
    label_->setTextFormat(Qt::PlainText);
    QFont font = label_->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::seed));
    label_->setPalette(palette);
    row->addWidget(label_, 1);
}

QString PlayerSectionTitle::text() const
{
    return label_->text();
}
