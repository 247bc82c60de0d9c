#include "widgets/FloatingAddButton.h"

#include "widgets/AppColors.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace {

constexpr int kRoundSize = 56;
constexpr int kPillHeight = 48;

} // namespace

FloatingAddButton::FloatingAddButton(const QIcon& icon, const QString& text, QWidget* screen)
    : QPushButton(icon, text, screen), round_(text.isEmpty())
{
    setCursor(Qt::PointingHandCursor);
    const QString seed = QColor::fromRgba(AppColors::seed).name();
    const QString shape = round_ ? QStringLiteral("padding: 0;")
                                 : QStringLiteral("padding: 0 20px; font-size: 15px; font-weight: bold;");
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; %2 }"
                                 "QPushButton:hover { background: #37474F; }"
                                 "QPushButton:focus { border: 2px solid #90CAF9; }"
                                 "QPushButton:disabled { background: #B0BEC5; }")
                      .arg(seed, shape));
    if (round_) {
        setIconSize(QSize(26, 26));
        setFixedSize(kRoundSize, kRoundSize);
    } else {
        setIconSize(QSize(20, 20));
        setMinimumHeight(kPillHeight);
    }
    screen->installEventFilter(this);
    place();
}

int FloatingAddButton::band() const
{
    return (round_ ? kRoundSize : std::max(kPillHeight, sizeHint().height())) + 2 * kMargin;
}

void FloatingAddButton::keepClearOf(QAbstractScrollArea* list)
{
    if (list_ && list_ != list)
        list_->setContentsMargins(0, 0, 0, 0);
    list_ = list;
    reserveBand();
}

void FloatingAddButton::place()
{
    QWidget* screen = parentWidget();
    if (!screen)
        return;
    const QSize size = round_ ? QSize(kRoundSize, kRoundSize) : sizeHint().expandedTo(QSize(0, kPillHeight));
    setGeometry(screen->width() - size.width() - kMargin, screen->height() - size.height() - kMargin, size.width(),
                size.height());
    raise();
}

void FloatingAddButton::reserveBand()
{
    if (!list_)
        return;
    // The scroll area lays its rows and scroll bars out inside its contents margins:
    // a bottom margin shortens the list itself, where padding inside it would still
    // let a short list's last row stand under the button.
    const int bottom = isVisibleTo(parentWidget()) ? band() : 0;
    if (list_->contentsMargins().bottom() != bottom)
        list_->setContentsMargins(0, 0, 0, bottom);
}

bool FloatingAddButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QPushButton::eventFilter(watched, event);
}

bool FloatingAddButton::event(QEvent* event)
{
    const bool handled = QPushButton::event(event);
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        reserveBand();
        break;
    case QEvent::FontChange:
    case QEvent::LanguageChange:
    case QEvent::StyleChange:
        place();
        reserveBand();
        break;
    default:
        break;
    }
    return handled;
}
