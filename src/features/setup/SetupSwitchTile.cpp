/*
 * Builds a clickable tile around a SetupToggle and keeps the icon's colour in step with it. The
 * toggle holds the only on/off state: tile clicks and setChecked() both change it, and its toggled
 * signal then recolours the icon and is passed on as the tile's own signal.
 */
#include "features/setup/SetupSwitchTile.h"

#include "features/setup/SetupLook.h"
#include "features/setup/SetupToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SetupSwitchTile::SetupSwitchTile(AppIconKind icon, QWidget* parent)
    : QFrame(parent)
    , iconKind_(icon)
    , icon_(new QLabel(this))
    , title_(new QLabel(this))
    , description_(new QLabel(this))
    , toggle_(new SetupToggle(this))
{
    setCursor(Qt::PointingHandCursor);
    // The class name as selector keeps the border off the child labels, which are QFrames too.
    setStyleSheet(
        QStringLiteral("SetupSwitchTile { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));

    title_->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: #263238;"));
    description_->setStyleSheet(QStringLiteral("font-size: 12px; color: #607D8B;"));
    description_->setWordWrap(true);
    icon_->setFixedSize(24, 24);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(title_);
    texts->addWidget(description_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);

    // The icon is repainted before the signal goes out, so listeners see the new look. A
    // setChecked() call that changes the value also ends up here.
    connect(toggle_, &QAbstractButton::toggled, this, [this](bool on) {
        paintIcon();
        Q_EMIT toggled(on);
    });
    paintIcon();
}

void SetupSwitchTile::setTexts(const QString& title, const QString& description)
{
    title_->setText(title);
    description_->setText(description);
}

void SetupSwitchTile::setChecked(bool on)
{
    if (toggle_->isChecked() == on)
        return;
    toggle_->setChecked(on);
}

bool SetupSwitchTile::isChecked() const
{
    return toggle_->isChecked();
}

QString SetupSwitchTile::title() const
{
    return title_->text();
}

// The release can arrive after the pointer was dragged off the tile, hence the rect check. The
// toggle handles left clicks on itself, so those do not flip it a second time here.
void SetupSwitchTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle_->toggle();
    QFrame::mouseReleaseEvent(event);
}

void SetupSwitchTile::paintIcon()
{
    const QColor color = toggle_->isChecked() ? QColor(SetupLook::kAccentOrange) : QColor(SetupLook::kMuted);
    icon_->setPixmap(AppIcon::pixmap(iconKind_, color, 24));
}
