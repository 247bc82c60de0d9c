#pragma once

#include "logic/training/FrameTicker.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class UndoQueue;

// The waiting deletions of an undo queue as a small stack of dark cards, the oldest
// at the bottom: up to three cards, fainter the higher they sit, and above them a
// grey line counting the ones that wait unseen. Only the bottom card's undo button
// works. The view drives the queue's countdowns with a frame ticker while entries
// wait, and takes no room when the queue is empty.
class UndoStackView : public QWidget {
    Q_OBJECT
public:
    explicit UndoStackView(UndoQueue* queue, QWidget* parent = nullptr);

    FrameTicker* ticker() { return &ticker_; }

    static double opacityAt(int position);

    // The shown cards from top (newest shown) to bottom (oldest), and the line above them.
    QList<QWidget*> cards() const;
    QLabel* waitingLine() const { return waiting_; }

private:
    void onFrame(qint64 elapsedMicros);
    void onQueueChanged();
    void startTicker();
    void sync();

    QPointer<UndoQueue> queue_;
    FrameTicker ticker_;
    qint64 previous_ = 0;
    QVBoxLayout* column_ = nullptr;
    QLabel* waiting_ = nullptr;
    QHash<int, QWidget*> cards_; // by entry id, so a card keeps its place as others come and go
};
