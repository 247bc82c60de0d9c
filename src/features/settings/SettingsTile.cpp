/*
 * Builds a push button whose content is a layout of child labels instead of the button's own text
 * and icon. The labels let the mouse through, so a click on them presses the button. The size
 * methods ask the layout, because a button by itself would measure its empty text and know nothing
 * of the wrapped labels.
 */
#include "features/settings/SettingsTile.h"

#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Lets hover and clicks fall through to the tile under the label, and shows the text as typed even
// if it holds markup. The same label is returned, so the call can wrap a new.
QLabel* passive(QLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SettingsTile::SettingsTile(const QColor& accent, AppIconKind icon, const QString& subtitle, const QString& title,
                           QWidget* parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tells the layout around the tile to ask heightForWidth; with the fixed vertical policy the
    // tile then gets the height its wrapped text needs at that width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The button has no text of its own, so a screen reader needs the name set here.
    setAccessibleName(title);
    // The selector is the class name, which keeps the card's background and border off the child
    // labels.
    setStyleSheet(QStringLiteral("SettingsTile { background: white; border: 1px solid %1; border-radius: 14px; text-align: left; }"
                                 "SettingsTile:hover { background: %2; }"
                                 "SettingsTile:pressed { background: %3; }"
                                 "SettingsTile:disabled { background: %4; }")
                      .arg(QColor::fromRgba(AppColors::outline).name(), QColor::fromRgba(AppColors::hoverTint).name(),
                           accent.lighter(185).name(), QColor::fromRgba(AppColors::disabledFill).name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(14);

    auto* badge = passive(new QLabel(this));
    badge->setObjectName(QStringLiteral("tileBadge"));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = accent;
    tint.setAlphaF(0.10);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 12px;")
                             .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF()));
    badge->setPixmap(AppIcon::pixmap(icon, accent, 24, devicePixelRatioF()));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = passive(new QLabel(title, this));
    title_->setObjectName(QStringLiteral("tileTitle"));
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 700; background: transparent;")
                              .arg(QColor::fromRgba(AppColors::seed).name()));
    subtitle_ = passive(new QLabel(subtitle, this));
    subtitle_->setObjectName(QStringLiteral("tileSubtitle"));
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                                 .arg(QColor::fromRgba(AppColors::muted).name()));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);

    auto* chevron = passive(new QLabel(this));
    chevron->setPixmap(AppIcon::pixmap(AppIconKind::chevronRight, AppColors::color(AppColors::handle), 22,
                                       devicePixelRatioF()));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

QString SettingsTile::title() const { return title_->text(); }

QString SettingsTile::subtitle() const { return subtitle_->text(); }

void SettingsTile::setSubtitle(const QString& subtitle) { subtitle_->setText(subtitle); }

QSize SettingsTile::sizeHint() const
{
    // The labels wrap, so the button's height follows its layout rather than its text.
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

// Keeps a surrounding layout from squeezing the tile below what its margins, badge and labels
// need.
QSize SettingsTile::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

// A narrower tile wraps its texts onto more lines and so answers with a larger height.
int SettingsTile::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
}
