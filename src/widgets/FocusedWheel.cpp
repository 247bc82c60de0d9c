#include "widgets/FocusedWheel.h"

#include <QEvent>
#include <QWidget>

namespace {

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Taken here and left unaccepted: the application hands it on to the
            // field's parents, the scrolled page among them.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FocusedWheel::install(QWidget* field)
{
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    static const char* const kGuarded = "vk-focused-wheel";
    if (field->property(kGuarded).toBool())
        return;
    field->setProperty(kGuarded, true);
    field->installEventFilter(new Guard(field));
}
