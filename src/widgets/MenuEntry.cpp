#include "widgets/MenuEntry.h"

#include "widgets/AppColors.h"
#include "widgets/SimpleLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Labels show their colour through a style sheet: one set on the palette gives way
// to the menu's own text colour.
QLabel* textLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent)
{
    return plainLabel(text,
        QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
            .arg(styleColor(color))
            .arg(pixelSize)
            .arg(weight),
        parent);
}

} // namespace

QWidgetAction* MenuEntry::add(QMenu* menu, const Look& look)
{
    auto* action = new QWidgetAction(menu);
    action->setText(look.subtitle.isEmpty() ? look.title : look.title + QLatin1Char('\n') + look.subtitle);
    action->setDefaultWidget(new MenuEntry(menu, action, look));
    menu->addAction(action);
    return action;
}

MenuEntry::MenuEntry(QMenu* menu, QAction* action, const Look& look)
    : QWidget(menu)
    , menu_(menu)
    , action_(action)
    , ink_(look.titleColor.value_or(AppColors::color(AppColors::seed)))
{
    setObjectName(QStringLiteral("menuEntry"));
    setAccessibleName(look.title);
    setMinimumHeight(look.subtitle.isEmpty() ? kHeight : kTwoLineHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 20, 4);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(look.icon, look.iconColor.value_or(AppColors::color(AppColors::softText)), kIconSize,
        devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = textLabel(look.title, 14, 600, ink_, this);
    title_->setObjectName(QStringLiteral("menuEntryTitle"));
    texts->addWidget(title_);
    if (!look.subtitle.isEmpty()) {
        subtitle_ = textLabel(look.subtitle, 12, 400, AppColors::color(AppColors::muted), this);
        subtitle_->setObjectName(QStringLiteral("menuEntrySubtitle"));
        texts->addWidget(subtitle_);
    }
    row->addLayout(texts, 1);
}

void MenuEntry::paintEvent(QPaintEvent*)
{
    // The menu does not draw the entries it leaves to widgets: the one it has active
    // (under the pointer or reached by the keys) is tinted here.
    if (menu_->activeAction() != action_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::color(AppColors::seed, 0.06));
}
