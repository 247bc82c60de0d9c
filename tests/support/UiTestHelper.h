#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace uitest {

// Lays out and renders the widget off screen and writes it to a PNG file.
// Returns whether the file was written.
bool renderToPng(QWidget* widget, const QString& path, qreal pixelRatio = 1.0);

// Renders the widget like renderToPng into screenshotDir()/name (".png" added when
// missing) and returns the picture, to be looked at by the test as a person would (a
// null image when the file could not be written).
QImage shoot(QWidget* widget, const QString& name, qreal pixelRatio = 1.0);

// The colour of the rendered `root` at `point` of `widget` (a child of root).
QColor colorAt(const QImage& image, QWidget* root, QWidget* widget, QPoint point);

// The ink of what is drawn on white inside `widget` (a child of root): its pixel
// farthest from white, which for text is the colour of the letters' strokes.
QColor inkOnWhite(const QImage& image, QWidget* root, QWidget* widget);

// Whether two colours are alike to the eye (each channel within `tolerance`).
bool alike(const QColor& a, const QColor& b, int tolerance = 12);

// What a person would see cut inside `root`: each visible label or button whose text
// needs more room than it has, or that reaches outside `root` (content inside a
// scrolling area may). One line per fault, naming the widget and its text.
QStringList clippedTexts(QWidget* root);

// Whether a visible label or button inside `root`, and within its bounds, shows
// `text` (part of its text is enough).
bool showsText(QWidget* root, const QString& text);

// Whether the whole of `widget` is visible and in sight: not cut off by a scrolling
// area or any other widget it sits in, up to its window.
bool wholeInSight(QWidget* widget);

// Drags with the left button from `from` to `to`, points of `widget`'s window, in
// two moves, as the window system would deliver it (the pointer held by whatever
// took the press, however it moves meanwhile).
void drag(QWidget* widget, QPoint from, QPoint to);

// Turns the mouse wheel by `notches` (positive: away from the user, which scrolls
// up) over `at`, a point of `widget`, as the window system delivers it: to the
// widget under the pointer first and on to its parents while each leaves it
// unaccepted. (An event sent straight to a widget goes to that widget alone.)
void wheel(QWidget* widget, QPoint at, int notches);

// Where screenshots of a test run go: $VK_SCREENSHOT_DIR, else a temporary folder.
QString screenshotDir();

// Lets queued events (layouts, timers at 0 ms, deferred deletes) run.
void processEvents();

} // namespace uitest
