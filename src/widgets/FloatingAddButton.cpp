/*
 * Pins a button to the bottom right corner of its parent and keeps a strip at the end of a list
 * free for it. place() sets the button's geometry, and reserveBand() writes the strip's height
 * into the list's bottom viewport margin. The parent's events arrive through eventFilter(), the
 * button's own through event().
 */
#include "widgets/FloatingAddButton.h"

#include "widgets/AppColors.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QEvent>
#include <algorithm>

namespace {

constexpr int kRoundSize = 56;
constexpr int kPillHeight = 48;

// A scroll area's viewport margins are for its own subclasses to set; the lists of the
// screens are plain scroll areas. (Its contents margins are no way round: a frame sets
// them anew on every layout of its children.)
struct ViewportMargins : QAbstractScrollArea {
    // The protected setter may be named through the derived class, yet the pointer's type belongs
    // to QAbstractScrollArea, so it can be applied to a list that is no ViewportMargins. No object
    // of this struct is needed.
    static void set(QAbstractScrollArea* area, const QMargins& margins)
    {
        void (QAbstractScrollArea::*setter)(const QMargins&) = &ViewportMargins::setViewportMargins;
        (area->*setter)(margins);
    }
    static QMargins of(const QAbstractScrollArea* area)
    {
        QMargins (QAbstractScrollArea::*getter)() const = &ViewportMargins::viewportMargins;
        return (area->*getter)();
    }
};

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
    // No layout holds the button, so it must watch its parent to stay in the corner. The parent
    // must not be null here.
    screen->installEventFilter(this);
    place();
}

int FloatingAddButton::band() const
{
    // One margin below the button and one above: 56 + 2 * 16 = 88 when round, at least 48 + 32 =
    // 80 as a pill. A larger font raises the pill's size hint and the band with it.
    return (round_ ? kRoundSize : std::max(kPillHeight, sizeHint().height())) + 2 * kMargin;
}

void FloatingAddButton::keepClearOf(QAbstractScrollArea* list)
{
    // The list let go gets its full height back; passing null only releases it.
    if (list_ && list_ != list)
        ViewportMargins::set(list_, QMargins());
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
    // Raised each time, so that siblings created since do not cover it.
    raise();
}

// Visibility is asked relative to the parent, so a button on a screen not yet shown already has
// its band reserved.
void FloatingAddButton::reserveBand()
{
    if (!list_)
        return;
    // The list's window itself ends above the band: padding inside the list would
    // still let a short list's last row stand under the button.
    const QMargins margins(0, 0, 0, isVisibleTo(parentWidget()) ? band() : 0);
    // Setting the margins lays the list's area out again, so equal ones are left alone.
    if (ViewportMargins::of(list_) != margins)
        ViewportMargins::set(list_, margins);
}

bool FloatingAddButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QPushButton::eventFilter(watched, event);
}

bool FloatingAddButton::event(QEvent* event)
{
    // The base class goes first, so that the size hint read below already reflects the new font or
    // style.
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
