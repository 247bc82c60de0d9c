/*
 * Keeps the main window's size and maximized state in two preferences and applies them when the
 * window opens. Opening reads them, fits the size to the screen, places and shows the window, and
 * hangs a helper object on it. That helper writes the state back at a close event or at quit.
 */
#include "app/WindowPlacement.h"

#include "platform/PreferenceStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

const QString kSizeKey = QStringLiteral("main_window_size_v1");
const QString kMaximizedKey = QStringLiteral("main_window_maximized_v1");

// Writes the window's size when it closes; the preference file is rewritten whole,
// so not on every step of a resize.
class Remember : public QObject {
public:
    explicit Remember(QWidget* window)
        : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        connect(qApp, &QCoreApplication::aboutToQuit, this, &Remember::save);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The close event is seen before the window answers it, so a close that is then refused
        // saves as well.
        if (watched == window_ && event->type() == QEvent::Close)
            save();
        return QObject::eventFilter(watched, event);
    }

private:
    void save()
    {
        if (!window_)
            return;
        const WindowPlacement::Stored now = WindowPlacement::current(window_);
        // An empty stored value differs from every real one, so a first run writes; an unchanged
        // state causes no write.
        if (WindowPlacement::stored() != now)
            WindowPlacement::store(now);
    }

    QPointer<QWidget> window_;
};

} // namespace

std::optional<WindowPlacement::Stored> WindowPlacement::stored()
{
    const std::optional<QString> text = Preferences::store().getString(kSizeKey);
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char('x'));
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts.size() == 2 ? parts[0].toInt(&okWidth) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&okHeight) : 0;
    // Text such as "1280" or "0x800" ends here: without exactly two parts both flags stay false,
    // and a zero or negative side is refused.
    if (!okWidth || !okHeight || width <= 0 || height <= 0)
        return std::nullopt;
    return Stored { QSize(width, height), Preferences::store().getBool(kMaximizedKey).value_or(false) };
}

bool WindowPlacement::store(const Stored& value)
{
    PreferenceStore& prefs = Preferences::store();
    return prefs.setString(kSizeKey, QStringLiteral("%1x%2").arg(value.size.width()).arg(value.size.height()))
        && prefs.setBool(kMaximizedKey, value.maximized);
}

WindowPlacement::Placement WindowPlacement::fit(const std::optional<Stored>& stored, const QRect& available)
{
    // On a 1366×768 area the room is 1350×720, so the default 1280×800 is cut to 1280×720 and
    // opens maximized.
    const QSize room = (available.size() - kFrameRoom).expandedTo(kMinimumSize);
    const QSize wanted = stored ? stored->size.expandedTo(kMinimumSize) : kDefaultSize;
    const bool fits = wanted.width() <= room.width() && wanted.height() <= room.height();
    return { wanted.boundedTo(room), (stored && stored->maximized) || !fits };
}

void WindowPlacement::show(QWidget* window, QRect available)
{
    if (available.isEmpty()) {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            available = screen->availableGeometry();
    }
    const Placement placement = fit(stored(), available);
    // Set before maximizing, so that the window has a normal size to return to.
    window->resize(placement.size);
    const QSize outer = placement.size + kFrameRoom;
    // On a 1920×1080 area at the origin, 1280×800 plus the frame is 1296×848 and lands at 312,
    // 116. The clamp to 0 keeps the top left corner inside the area when the framed window is
    // larger than it.
    window->move(available.topLeft()
        + QPoint(std::max(0, (available.width() - outer.width()) / 2),
            std::max(0, (available.height() - outer.height()) / 2)));
    new Remember(window);
    if (placement.maximized)
        window->showMaximized();
    else
        window->show();
}

WindowPlacement::Stored WindowPlacement::current(const QWidget* window)
{
    const bool maximized = window->isMaximized();
    // While maximized the size to come back to is the normal one.
    const QSize size = maximized && window->normalGeometry().isValid() ? window->normalGeometry().size() : window->size();
    return { size, maximized };
}
