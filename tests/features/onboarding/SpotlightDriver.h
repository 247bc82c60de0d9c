#pragma once

#include "widgets/SpotlightOverlay.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Answers spotlight tours the way a user would: once a step is ready (measured and
// outlined), it presses a button of its card. `decide` gets the step's title and
// index and picks the button.
class SpotlightDriver : public QObject {
public:
    enum class Press { next, back, skip, none };
    using Decide = std::function<Press(const QString& title, int index)>;

    explicit SpotlightDriver(Decide decide = {})
        : decide_(std::move(decide))
    {
        connect(&timer_, &QTimer::timeout, this, &SpotlightDriver::poll);
        timer_.start(5);
    }

    QStringList titles; // every step answered, in order
    QList<QList<QRectF>> holes; // the holes of each answered step
    int tours = 0; // overlays seen

    static SpotlightOverlay* visibleOverlay()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (SpotlightOverlay* overlay : top->findChildren<SpotlightOverlay*>()) {
                if (overlay->isVisible())
                    return overlay;
            }
        }
        return nullptr;
    }

private:
    void poll()
    {
        SpotlightOverlay* overlay = visibleOverlay();
        if (!overlay || !overlay->isReady())
            return;
        if (overlay != last_) {
            last_ = overlay;
            ++tours;
        }
        const QString title = overlay->findChild<QLabel*>(QStringLiteral("spotlight-title"))->text();
        const Press press = decide_ ? decide_(title, overlay->currentIndex()) : Press::next;
        if (press == Press::none)
            return;
        titles.append(title);
        holes.append(overlay->holes());
        const char* name = press == Press::next ? "spotlight-next"
            : press == Press::back              ? "spotlight-back"
                                                : "spotlight-skip";
        overlay->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }

    Decide decide_;
    QTimer timer_;
    QPointer<SpotlightOverlay> last_;
};
