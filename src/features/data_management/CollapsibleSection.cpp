#include "features/data_management/CollapsibleSection.h"

#include "l10n/AppLocale.h"
#include "l10n/LocaleCase.h"
#include "widgets/AppColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

const QColor kInk = QColor::fromRgba(AppColors::seed);

QPixmap chevronAt(qreal openness)
{
    // Open points down; shut is a quarter turn back, pointing right.
    const QPixmap base = AppIcon::pixmap(AppIconKind::expand, kInk, 22);
    QTransform turn;
    turn.rotate(-90.0 * (1.0 - openness));
    QPixmap turned = base.transformed(turn, Qt::SmoothTransformation);
    turned.setDevicePixelRatio(base.devicePixelRatio());
    QPixmap out(base.size());
    out.setDevicePixelRatio(base.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QSizeF logical = QSizeF(base.size()) / base.devicePixelRatio();
    const QSizeF turnedLogical = QSizeF(turned.size()) / turned.devicePixelRatio();
    painter.drawPixmap(QPointF((logical.width() - turnedLogical.width()) / 2,
                           (logical.height() - turnedLogical.height()) / 2),
        turned);
    return out;
}

} // namespace

CollapsibleSection::CollapsibleSection(AppIconKind icon, const QString& title, const BodyMaker& body, bool open,
    QWidget* parent)
    : QWidget(parent)
    , open_(open)
    , openness_(open ? 1 : 0)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("section-header"));
    header_->setCursor(Qt::PointingHandCursor);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setMinimumHeight(36);
    header_->setAccessibleName(title);
    header_->setStyleSheet(QStringLiteral("QToolButton#section-header { border: none; background: transparent; }"
                                          "QToolButton#section-header:hover { background: #ECEFF1; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    auto* iconLabel = new QLabel(header_);
    iconLabel->setPixmap(AppIcon::pixmap(icon, kInk, 20));
    iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleLabel = new QLabel(LocaleCase::upper(AppLocale::textsOf(parent), title), header_);
    titleLabel->setObjectName(QStringLiteral("section-title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel->setStyleSheet(QStringLiteral("color: #263238; font-size: 13px; font-weight: 800; letter-spacing: 1px;"));
    titleLabel->setWordWrap(true);
    chevron_ = new QLabel(header_);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron_->setPixmap(chevronAt(openness_));
    row->addWidget(iconLabel);
    row->addWidget(titleLabel, 1);
    row->addWidget(chevron_);
    column->addWidget(header_);
    connect(header_, &QToolButton::clicked, this, &CollapsibleSection::toggleRequested);

    // The body sits in a clipping box whose height follows the animation; the 12 px
    // gap under the header folds with the body.
    clip_ = new QWidget(this);
    clip_->setObjectName(QStringLiteral("section-clip"));
    auto* clipColumn = new QVBoxLayout(clip_);
    clipColumn->setContentsMargins(0, 12, 0, 0);
    clipColumn->setSpacing(0);
    body_ = body(clip_);
    clipColumn->addWidget(body_);
    clipColumn->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(clip_);
    body_->installEventFilter(this);

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { applyHeight(value.toReal()); });
    // Not in its page's layout yet: the page is laid out once the section is added.
    applyHeight(openness_, false);
}

void CollapsibleSection::setOpen(bool open, bool animated)
{
    if (open == open_ && animation_->state() != QAbstractAnimation::Running && openness_ == (open ? 1 : 0))
        return;
    open_ = open;
    animation_->stop();
    if (!animated || !isVisible()) {
        applyHeight(open ? 1 : 0);
        return;
    }
    animation_->setStartValue(openness_);
    animation_->setEndValue(open ? 1.0 : 0.0);
    animation_->start();
}

bool CollapsibleSection::eventFilter(QObject* watched, QEvent* event)
{
    // A body that grows or shrinks while open keeps the section fitting it.
    if (watched == body_ && event->type() == QEvent::LayoutRequest)
        applyHeight(openness_);
    return QWidget::eventFilter(watched, event);
}

void CollapsibleSection::fitScrollingPage(QWidget* inside)
{
    QScrollArea* area = nullptr;
    QList<QWidget*> chain; // from the page's child down to `inside`
    for (QWidget* widget = inside; widget && !area; widget = widget->parentWidget()) {
        area = qobject_cast<QScrollArea*>(widget);
        if (!area)
            chain.prepend(widget);
    }
    QWidget* page = area && area->widgetResizable() ? area->widget() : nullptr;
    if (!page || !page->layout() || !chain.contains(page))
        return;
    chain = chain.mid(chain.indexOf(page) + 1);
    // Each level would learn of the change only a pass after the one below, laid out
    // meanwhile in its old height: all of them learn it now, and are laid out from
    // the page down in the height the page needs.
    for (auto level = chain.crbegin(); level != chain.crend(); ++level)
        (*level)->updateGeometry();
    const int needed = std::max(page->heightForWidth(page->width()), page->minimumSizeHint().height());
    if (needed > page->height())
        page->resize(page->width(), needed);
    page->layout()->activate();
    for (QWidget* level : chain)
        if (level->layout())
            level->layout()->activate();
}

void CollapsibleSection::applyHeight(qreal openness, bool fitPage)
{
    openness_ = openness;
    const int full = 12 + body_->sizeHint().height();
    clip_->setMaximumHeight(openness >= 1 ? QWIDGETSIZE_MAX : int(full * openness));
    // Showing the body lays out the page at once: it has its new height before.
    if (fitPage)
        fitScrollingPage(this);
    clip_->setVisible(openness > 0);
    chevron_->setPixmap(chevronAt(openness));
}
