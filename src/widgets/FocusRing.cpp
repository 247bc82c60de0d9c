#include "widgets/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

const char* const kOwnRing = "vkOwnFocusRing";
const QColor kRing(0x15, 0x65, 0xC0);
// Inside the blue line: the blue alone vanishes on dark filled buttons.
const QColor kInnerRing(0xFF, 0xFF, 0xFF);

// Drawn over the focused control, inside its bounds, and never in the way of the mouse.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* control) : QWidget(control)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
        setGeometry(control->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
        const qreal radius = std::min<qreal>(8.0, r.height() / 2);
        p.setPen(QPen(kRing, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
        const QRectF inner = r.adjusted(2, 2, -2, -2);
        const qreal innerRadius = std::max<qreal>(0.0, radius - 2);
        p.setPen(QPen(kInnerRing, 1.5));
        p.drawRoundedRect(inner, innerRadius, innerRadius);
    }
};

// Whether `widget` is `root` or lies inside it, also in a dialog or sheet opened
// over it (a dialog's parent is the widget it was opened from).
bool within(const QWidget* root, const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == root)
            return true;
    }
    return false;
}

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget);
}

}  // namespace

FocusRing::FocusRing(QWidget* root, bool controlsOnly) : QObject(root), root_(root), controlsOnly_(controlsOnly)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusRing::focusChanged);
    if (QWidget* now = QApplication::focusWidget())
        focusChanged(nullptr, now);
}

void FocusRing::attach(QWidget* root)
{
    if (root && !root->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusRing(root, false);
}

void FocusRing::attachControls(QWidget* window)
{
    if (window && !window->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusRing(window, true);
}

void FocusRing::markOwnRing(QWidget* control)
{
    control->setProperty(kOwnRing, true);
}

bool FocusRing::hasOwnRing(const QWidget* control)
{
    return control->property(kOwnRing).toBool();
}

QWidget* FocusRing::ringOf(const QWidget* control)
{
    return control ? control->findChild<QWidget*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly) : nullptr;
}

// Nested screens may both watch the same control: the ring is made once and taken
// away once, whoever sees the change first.
void FocusRing::focusChanged(QWidget* old, QWidget* now)
{
    if (QWidget* ring = ringOf(old)) {
        ring->hide();
        ring->deleteLater();
        ring->setObjectName(QString());
    }
    if (!now || !root_ || !within(root_, now) || hasOwnRing(now) || ringOf(now))
        return;
    // A sheet's or dialog's scrolling content takes the focus to scroll from the
    // keyboard: a ring around the whole sheet would only look like its border.
    if (now->window() != root_->window() && qobject_cast<QAbstractScrollArea*>(now))
        return;
    if (controlsOnly_ && !isControl(now))
        return;
    new Ring(now);
}
