#pragma once

#include "core/AppIcon.h"

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVariantAnimation;

// A section of the data hub: a header row (icon, title in capitals, chevron) that
// folds and unfolds the body below it. The body slides open or shut over 220 ms,
// clipped while it moves, and the chevron turns from down (open) to right (shut).
class CollapsibleSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 220;

    // `body` makes the body under the parent it is given, where it stays: a tree
    // moved under another parent after it was made is styled all over again. A body
    // made elsewhere before is moved in.
    using BodyMaker = std::function<QWidget*(QWidget* parent)>;

    CollapsibleSection(AppIconKind icon, const QString& title, const BodyMaker& body, bool open,
        QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    // Without animation (the initial state, or a state that must hold at once).
    void setOpen(bool open, bool animated = true);
    QToolButton* header() const { return header_; }
    QWidget* body() const { return body_; }

    // Gives the page that scrolls around `inside` the height it needs now and lays it
    // out down to `inside`, at once: left to the toolkit, each level learns of a
    // change a pass after the one below it, and the scroll area grows the page last,
    // so every level first squeezes its cards into its old height.
    static void fitScrollingPage(QWidget* inside);

Q_SIGNALS:
    // The user tapped the header; the owner keeps the flag and answers with setOpen.
    void toggleRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyHeight(qreal openness, bool fitPage = true);

    QToolButton* header_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* clip_ = nullptr;
    QWidget* body_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    bool open_ = true;
    qreal openness_ = 1; // 0 shut .. 1 open
};
