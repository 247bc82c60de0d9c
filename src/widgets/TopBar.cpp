/*
 * Lays out a coloured bar as two button containers with a title stretched between them. The title
 * is centred in the bar only while both containers are equally wide, so the constructor and the
 * methods that add a widget end by evening out the sides. Buttons are returned to the caller, who
 * connects them, while the bar's widget tree keeps ownership.
 */
#include "widgets/TopBar.h"

#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

TopBar::TopBar(const QString& title, QWidget* parent, Size size)
    : QWidget(parent)
    , size_(size)
{
    const bool compact = size == Size::compact;
    setFixedHeight(compact ? kCompactHeight : kHeight);
    // Makes the widget paint its palette's Window colour; without it neither the colour below nor
    // setColor() would show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::color(AppColors::seed));
    setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 4 : 6, 0, compact ? 4 : 6, 0);
    row->setSpacing(0);

    leading_ = new QWidget(this);
    leadingRow_ = new QHBoxLayout(leading_);
    leadingRow_->setContentsMargins(0, 0, 0, 0);
    leadingRow_->setSpacing(0);
    // This stretch stays last and holds the buttons to the left edge. The trailing row has its
    // stretch first, which holds its buttons to the right.
    leadingRow_->addStretch(1);
    row->addWidget(leading_);

    title_ = new QLabel(title, this);
    // Titles show team and match names typed by users.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setPixelSize(compact ? 14 : 16);
    font.setBold(true);
    if (!compact)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title_->setFont(font);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);
    // A long title is cut rather than pushing the buttons out of the bar.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);

    trailing_ = new QWidget(this);
    trailingRow_ = new QHBoxLayout(trailing_);
    trailingRow_->setContentsMargins(0, 0, 0, 0);
    trailingRow_->setSpacing(0);
    trailingRow_->addStretch(1);
    row->addWidget(trailing_);
    balanceSides();
}

void TopBar::setTitle(const QString& title)
{
    title_->setText(title);
}

void TopBar::setColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

QToolButton* TopBar::addBack(const QString& tooltip)
{
    return addLeading(AppIconKind::arrowBack, tooltip);
}

QToolButton* TopBar::addLeading(AppIconKind icon, const QString& tooltip)
{
    QToolButton* button = iconButton(icon, tooltip);
    // Inserts just before the closing stretch, so buttons keep their order of adding: with one
    // button present the count is 2 and the new one goes to index 1.
    leadingRow_->insertWidget(leadingRow_->count() - 1, button);
    balanceSides();
    return button;
}

QToolButton* TopBar::addAction(AppIconKind icon, const QString& tooltip)
{
    QToolButton* button = iconButton(icon, tooltip);
    trailingRow_->addWidget(button);
    balanceSides();
    return button;
}

void TopBar::addTrailing(QWidget* widget)
{
    // The container becomes the owner, so the widget is deleted with the bar. Its width is taken
    // into account as of this call.
    widget->setParent(trailing_);
    trailingRow_->addWidget(widget);
    balanceSides();
}

QToolButton* TopBar::addTextAction(const QString& text)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Only the height has a minimum; the width follows the text, so a long word here also widens
    // the empty space on the left.
    button->setMinimumHeight(kButtonSide);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; font-size: 14px; padding: 0 10px;"
                                         " border: none; }"
                                         "QToolButton:disabled { color: rgba(255,255,255,0.5); }"));
    trailingRow_->addWidget(button);
    balanceSides();
    return button;
}

QToolButton* TopBar::iconButton(AppIconKind icon, const QString& tooltip)
{
    auto* button = new QToolButton(this);
    const QColor ink = AppColors::color(0xFFFFFFFF, size_ == Size::compact ? 0.7 : 1.0);
    QIcon shown = AppIcon::icon(icon, ink, 22);
    // The style's own faded form of a white icon is as white as the icon itself.
    const QColor faded = AppColors::color(0xFFFFFFFF, 0.38);
    // Both pixel ratios are supplied so that the disabled icon stays sharp on high-density screens
    // too.
    for (qreal ratio : { 1.0, 2.0 })
        shown.addPixmap(AppIcon::pixmap(icon, faded, 22, ratio), QIcon::Disabled);
    button->setIcon(shown);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Gives both sides the width of the wider one, and at least one button's width. One icon button on
// the left and two on the right make both sides twice kButtonSide, as the rows have no spacing or
// margins. Size hints are used because a button just added has not been laid out yet. Any new
// method that adds to either row must call this last, or the title drifts off centre.
void TopBar::balanceSides()
{
    const int side = std::max({kButtonSide, leadingRow_->sizeHint().width(), trailingRow_->sizeHint().width()});
    leading_->setFixedWidth(side);
    trailing_->setFixedWidth(side);
}
