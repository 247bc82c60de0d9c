/*
 * Paints a vertical strip of index letters and turns a left press, and the drag after it, into
 * letter signals. Press and move both go through touch(), which maps a height to a letter and
 * reports it when it differs from the last one. A release and a lost grab end the press with
 * different signals. The bar does not mark a letter by itself: setActiveLetter() sets the mark
 * from outside, and clearing it lets the same letter be reported again.
 */
#include "features/contacts/ContactIndexBar.h"

#include "logic/roster/ContactDirectory.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Painting, letterAtY() and letterCentre() all leave this many pixels free at both ends, which
// keeps the drawn cells and the touched cells in step.
constexpr int kPadding = 6;
constexpr QRgb kDark = 0xFF263238;
constexpr QRgb kIdle = 0xFFB0BEC5;

} // namespace

ContactIndexBar::ContactIndexBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactIndexBar"));
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Drags are followed from the press on, whatever the buttons of the move say.
    setMouseTracking(true);
}

void ContactIndexBar::setLettersWithSections(const QSet<QString>& letters)
{
    withSections_ = letters;
    update();
}

void ContactIndexBar::setActiveLetter(const QString& letter)
{
    if (active_ == letter)
        return;
    active_ = letter;
    // Forgetting the last report together with the mark lets the next touch on that same letter be
    // reported.
    if (letter.isEmpty())
        lastTouched_.clear();
    update();
}

QString ContactIndexBar::letterAtY(double y) const
{
    // The lower bound of 1 avoids a division by zero in a very low bar. At a height of 312 the
    // inner part is 300, so y = 156 gives (156 - 6) / 300 = 0.5; a drag past an end gives a value
    // below 0 or above 1.
    const double inner = std::max(1, height() - 2 * kPadding);
    return ContactDirectory::letterAt((y - kPadding) / inner);
}

QPoint ContactIndexBar::letterCentre(const QString& letter) const
{
    // A letter outside the list has index -1, which puts the point above the first cell. With
    // cells of 10 pixels, index 2 gives 6 + 2.5 * 10 = 31.
    const int index = int(ContactDirectory::indexLetters().indexOf(letter));
    const double cell = double(height() - 2 * kPadding) / ContactDirectory::kIndexCount;
    return QPoint(width() / 2, int(kPadding + (index + 0.5) * cell));
}

QSize ContactIndexBar::sizeHint() const
{
    return QSize(kWidth, ContactDirectory::kIndexCount * 17 + 2 * kPadding);
}

QSize ContactIndexBar::minimumSizeHint() const
{
    return QSize(kWidth, ContactDirectory::kIndexCount * 8 + 2 * kPadding);
}

void ContactIndexBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A faint copy one pixel lower shows under the white panel as a soft bottom edge.
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, 1), kWidth / 2.0, kWidth / 2.0);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), kWidth / 2.0, kWidth / 2.0);
    const QStringList& letters = ContactDirectory::indexLetters();
    const double cell = double(height() - 2 * kPadding) / letters.size();
    // Short windows shrink the letters with the bar.
    const double scale = std::min(1.0, cell / 16.0);
    for (int i = 0; i < letters.size(); ++i) {
        const QString& letter = letters.at(i);
        const QRectF box(0, kPadding + i * cell, width(), cell);
        const bool active = letter == active_;
        const bool present = withSections_.contains(letter);
        if (active) {
            const double side = std::min(cell + 2, double(width() - 6));
            // The letter drawn before this one left a text pen behind, which would outline the
            // mark.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(kDark));
            p.drawRoundedRect(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), 5, 5);
        }
        QFont font = this->font();
        // Adding 0.5 rounds to the nearest pixel. In a cell of 8 the scale is 0.5, so 11 becomes
        // 6, while 9 becomes 5 and is lifted to the floor of 6.
        font.setPixelSize(std::max(6, int((present || active ? 11 : 9) * scale + 0.5)));
        font.setBold(present || active);
        p.setFont(font);
        p.setPen(active ? QColor(Qt::white) : QColor::fromRgba(present ? kDark : kIdle));
        p.drawText(box, Qt::AlignCenter, letter);
    }
}

void ContactIndexBar::touch(double y)
{
    const QString letter = letterAtY(y);
    if (letter == lastTouched_)
        return;
    lastTouched_ = letter;
    Q_EMIT letterTouched(letter);
}

void ContactIndexBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    // Starting from the marked letter means that a press on it reports nothing new.
    lastTouched_ = active_;
    touch(event->position().y());
}

void ContactIndexBar::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_)
        touch(event->position().y());
}

void ContactIndexBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    // The flag drops before the signal goes out, so an ungrab that follows a release is not also
    // reported as a cancel.
    pressed_ = false;
    Q_EMIT released();
}

bool ContactIndexBar::event(QEvent* event)
{
    // A grab taken away mid-drag (a dialog, the window losing focus) cancels the touch.
    if (pressed_ && (event->type() == QEvent::UngrabMouse || event->type() == QEvent::TouchCancel)) {
        pressed_ = false;
        Q_EMIT cancelled();
    }
    return QWidget::event(event);
}
