/*
 * Helpers that let interface tests paint widgets to PNG, send pointer input and look for text that
 * does not fit. Screenshots run through one routine that shows the widget, lets events settle and
 * paints it, so the image returned by shoot can be sampled by colorAt and inkOnWhite. Pointer
 * helpers address the native window and then drain events, so a test can assert straight after
 * them. The text checks need no image: they compare font metrics, size hints and widget rectangles
 * mapped into the root's coordinates.
 */
#include "support/UiTestHelper.h"

#include "logic/persistence/DatabaseManager.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

// Qt's window-system entry for a wheel turn, which its test library offers for keys
// and the mouse buttons but not for the wheel; declared here as Qt's library exports it.
class QWindowSystemInterface {
public:
    // The signature must match the library's exported symbol exactly, or the tests do not link.
    static bool handleWheelEvent(QWindow* window, const QPointF& local, const QPointF& global, QPoint pixelDelta,
                                 QPoint angleDelta, Qt::KeyboardModifiers mods, Qt::ScrollPhase phase,
                                 Qt::MouseEventSource source);
};

namespace uitest {

namespace {

// The widget as painted, written to `path` as PNG; a null image when it could not be.
QImage renderAndSave(QWidget* widget, const QString& path, qreal pixelRatio)
{
    if (!widget)
        return QImage();
    if (!widget->isVisible())
        widget->show();
    // Style and pending layout can still change the size, so both are settled before the size is
    // read.
    widget->ensurePolished();
    processEvents();
    const QSize size = widget->size();
    // The buffer is in device pixels while painting stays in logical ones: a 200x100 widget at
    // ratio 2 gives a 400x200 image.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved and returned.
        QPainter painter(&image);
        widget->render(&painter);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Light compression: the suites write thousands of screenshots, and the default level
    // spends several times as long for files a little smaller.
    if (!image.save(path, "PNG", 80))
        return QImage();
    return image;
}

} // namespace

bool renderToPng(QWidget* widget, const QString& path, qreal pixelRatio)
{
    return !renderAndSave(widget, path, pixelRatio).isNull();
}

// A failed render or save comes back as a null image.
QImage shoot(QWidget* widget, const QString& name, qreal pixelRatio)
{
    // Named with or without the extension.
    const QString file = name.endsWith(QStringLiteral(".png")) ? name : name + QStringLiteral(".png");
    const QString path = screenshotDir() + QLatin1Char('/') + file;
    // The pixels the file holds (PNG keeps them exactly, unpremultiplied), without reading it back.
    QImage image = renderAndSave(widget, path, pixelRatio).convertToFormat(QImage::Format_ARGB32);
    // colorAt multiplies by the image's own ratio, so it has to be the one used for painting.
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

// Finds the pixel farthest from white by summing the three channel gaps: black scores 765, pure
// red 510. It steps in logical points, so at ratio 2 it reads every second pixel each way. A
// widget without area yields white.
QColor inkOnWhite(const QImage& image, QWidget* root, QWidget* widget)
{
    QColor ink = Qt::white;
    // Starting below zero makes the first pixel count even when it is white; on a tie the earlier
    // pixel stays.
    int farthest = -1;
    for (int y = 0; y < widget->height(); ++y)
        for (int x = 0; x < widget->width(); ++x) {
            const QColor c = colorAt(image, root, widget, QPoint(x, y));
            const int distance = (255 - c.red()) + (255 - c.green()) + (255 - c.blue());
            if (distance > farthest) {
                farthest = distance;
                ink = c;
            }
        }
    return ink;
}

bool alike(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Both points are in the window's coordinates, as they go to the window handle unmapped. Without a
// native window nothing is sent.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return;
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // The stop halfway gives the receiver two moves while the button is held: from (10,10) to
    // (50,30) it passes (30,20).
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    processEvents();
}

// Here `at` is in the widget's own coordinates and is mapped to its window.
void wheel(QWidget* widget, QPoint at, int notches)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window)
        return;
    const QPoint local = widget->mapTo(top, at);
    // Qt counts 120 units to a wheel notch, so -2 notches send -240, which scrolls down.
    QWindowSystemInterface::handleWheelEvent(window, local, top->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                                             Qt::NoModifier, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    processEvents();
}

// Checks the widget's rectangle against each ancestor up to the window. Siblings lying on top are
// not considered.
bool wholeInSight(QWidget* widget)
{
    if (!widget || !widget->isVisible() || widget->size().isEmpty())
        return false;
    QRect shown = widget->rect();
    for (QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        // pos() is relative to the parent, so each step moves the rectangle into the next
        // ancestor's coordinates. A child 100 wide at x 50 in a parent 120 wide fails here.
        shown.translate(w->pos());
        if (!w->parentWidget()->rect().contains(shown))
            return false;
    }
    return true;
}

// `point` is in the widget's logical coordinates, and `root` must be the widget the image was
// painted from. Fractions are cut off: x 3 at ratio 1.5 reads pixel 4.
QColor colorAt(const QImage& image, QWidget* root, QWidget* widget, QPoint point)
{
    const QPoint inRoot = widget == root ? point : widget->mapTo(root, point);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(inRoot.x() * ratio), int(inRoot.y() * ratio)));
}

namespace {

QString plainTextOf(const QLabel* label)
{
    // Automatic format is resolved by Qt's own guess, so markup is not measured as if it were
    // visible text.
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QString textOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return plainTextOf(label);
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return QString(button->text()).remove(QLatin1Char('&'));
    return QString();
}

// The search stops before `root`, so a root that is itself a scroll area does not count.
bool insideScrollArea(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    return false;
}

// Why the widget's text does not fit, or an empty string when it does.
QString cutReason(const QWidget* widget)
{
    // One pixel of tolerance for rounding: a 101 px line in 100 px passes, 102 px is reported.
    const int slack = 1;
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + slack)
                return QStringLiteral("wrapped text taller than its label");
            return QString();
        }
        const QFontMetrics metrics(label->font());
        int widest = 0;
        const QStringList lines = plainTextOf(label).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest > room.width() + slack)
            return QStringLiteral("text %1 px wide in %2 px").arg(widest).arg(room.width());
        // Two 16 px lines in a 30 px room just pass when the font has no leading; in 29 px they
        // are reported.
        if (int(lines.size()) * metrics.height() > room.height() + metrics.leading() + 2 * slack)
            return QStringLiteral("text taller than its label");
        return QString();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The size hint covers the button's icon and padding as well as its text; only width is
        // checked.
        const QSize wanted = button->sizeHint();
        if (wanted.width() > button->width() + slack)
            return QStringLiteral("button needs %1 px, has %2 px").arg(wanted.width()).arg(button->width());
    }
    return QString();
}

} // namespace

// The part of the widget that its ancestors up to `root` leave in view, in root's
// coordinates.
QRect visiblePart(const QWidget* widget, const QWidget* root)
{
    QRect part(widget->mapTo(root, QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        part &= QRect(w->mapTo(root, QPoint(0, 0)), w->size());
    // The loop stops before `root`, so its own edges are applied last. An empty result means
    // nothing is in view.
    return part & root->rect();
}

// Returns one line per fault, naming the object and the first 40 characters of its text; an empty
// list means none was found.
QStringList clippedTexts(QWidget* root)
{
    QStringList faults;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Visibility is judged relative to `root`, so this works even while root itself is hidden.
        // Child windows are not part of its picture.
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        const QString text = textOf(widget);
        if (text.trimmed().isEmpty())
            continue;
        const QRect area(widget->mapTo(root, QPoint(0, 0)), widget->size());
        const QRect seen = visiblePart(widget, root);
        // Folded away whole (a collapsed section, a page not shown): nothing to see.
        if (seen.isEmpty())
            continue;
        QString reason = cutReason(widget);
        // Being partly out of view is normal inside a scroll area, but the text must still fit its
        // own widget there. Elsewhere, a 100x20 label at x 240 in a root 320 wide is reported as
        // 80x20 in view.
        if (reason.isEmpty() && seen != area && !insideScrollArea(widget, root))
            reason = QStringLiteral("only %1x%2 of %3x%4 in view at %5,%6")
                         .arg(seen.width())
                         .arg(seen.height())
                         .arg(area.width())
                         .arg(area.height())
                         .arg(area.x())
                         .arg(area.y());
        if (!reason.isEmpty())
            faults << QStringLiteral("%1 \"%2\": %3").arg(widget->objectName(), text.left(40), reason);
    }
    return faults;
}

// Matches a case-sensitive part of the text and needs only some overlap with root's rectangle;
// clipping by ancestors in between is not considered.
bool showsText(QWidget* root, const QString& text)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || !textOf(widget).contains(text))
            continue;
        const QRect area(widget->mapTo(root, QPoint(0, 0)), widget->size());
        if (root->rect().intersects(area))
            return true;
    }
    return false;
}

QString screenshotDir()
{
    // An empty variable counts as unset.
    const QString fromEnv = qEnvironmentVariable("VK_SCREENSHOT_DIR");
    const QString dir = fromEnv.isEmpty() ? QDir::tempPath() + QStringLiteral("/vk-screens") : fromEnv;
    QDir().mkpath(dir);
    return dir;
}

void processEvents()
{
    // Handling events can post new ones or start another save, so later rounds pick up what
    // earlier ones caused. The count is fixed: a longer chain may still be pending on return.
    for (int i = 0; i < 3; ++i) {
        // A touch written on the store's writer answers through the event loop.
        DatabaseManager::waitForBackgroundSaves();
        // processEvents alone does not carry out deleteLater() requests made outside a running
        // event loop, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace uitest
