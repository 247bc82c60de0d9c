/*
 * Shows the entries of an undo queue as cards and drives the queue's countdown. The queue's change
 * signal and the ticker's frames both end in sync(), which matches cards to entries by id, builds
 * and deletes cards as needed and lays them out again. A frame first advances the queue by the
 * time since the previous frame, so the ticker has to run while entries wait and stops once there
 * are none. The queue is held through a guarded pointer and may end before the view does, which
 * then shows nothing.
 */
#include "features/training/UndoStackView.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/training/UndoQueue.h"
#include "widgets/AlertDialog.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr QRgb kCard = 0xFF323232;
constexpr QRgb kAction = 0xFF80D8FF;
constexpr int kBarHeight = 3;

// Replaces the colour's own alpha instead of scaling it; the clamp keeps the value in the range
// setAlphaF accepts.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// Style sheet form of a colour, with alpha as a fraction: white at 0.72 gives
// "rgba(255,255,255,0.720)".
QString rgba(QColor color, double opacity)
{
    color = faded(color, opacity);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// One waiting deletion: its message, the undo button and a thin bar of the time left.
class UndoCard : public QWidget {
public:
    UndoCard(const QString& text, std::function<void()> undo, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("undo-card"));
        auto* row = new QHBoxLayout(this);
        // The bottom margin grows by the bar's height so that the label and the button never lie
        // over the time bar.
        row->setContentsMargins(16, 6, 8, 6 + kBarHeight);
        row->setSpacing(8);
        label_ = new QLabel(text, this);
        label_->setObjectName(QStringLiteral("undo-card-label"));
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        // Room for two lines of text plus 2 pixels of slack; a longer message is cut off instead
        // of making the card taller.
        label_->setMaximumHeight(label_->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(label_, 1);
        button_ = new QPushButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
        button_->setObjectName(QStringLiteral("undo-card-action"));
        button_->setFlat(true);
        button_->setCursor(Qt::PointingHandCursor);
        connect(button_, &QPushButton::clicked, this, std::move(undo));
        row->addWidget(button_, 0, Qt::AlignVCenter);
        shadow_ = new QGraphicsDropShadowEffect(this);
        shadow_->setBlurRadius(6);
        shadow_->setOffset(0, 2);
        setGraphicsEffect(shadow_);
    }

    // Called by sync() for each shown card. The bar's share is refreshed on each call, while
    // colours and the button state depend on the position alone and are set only when that
    // changes.
    void present(int position, double remaining)
    {
        progress_ = std::clamp(remaining / UndoQueue::kSeconds, 0.0, 1.0);
        setProperty("progress", progress_);
        update();
        if (position == position_)
            return; // restyled only when the card moves: this runs on every frame
        position_ = position;
        setProperty("position", position);
        const double f = UndoStackView::opacityAt(position);
        opacity_ = f;
        // The shadow fades with the card: its alpha is 51 at position 0, 37 at position 1 and 24
        // at position 2.
        shadow_->setColor(QColor(0, 0, 0, int(std::lround(255 * 0.2 * f))));
        label_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(rgba(Qt::white, f)));
        // Position 0 is the oldest entry and the only one whose button can be clicked; the others
        // show theirs in dim white.
        const bool first = position == 0;
        button_->setEnabled(first);
        button_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; background: transparent; font-weight: bold;"
                           " padding: 6px 8px; }")
                .arg(first ? rgba(QColor::fromRgba(kAction), 1.0) : rgba(Qt::white, 0.38 * f)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        // The clip makes the square ends of the time bar follow the card's rounded lower corners.
        p.setClipPath(card);
        p.fillPath(card, faded(QColor::fromRgba(kCard), opacity_));
        const QRectF track(0, height() - kBarHeight, width(), kBarHeight);
        p.fillRect(track, faded(Qt::white, 0.24 * opacity_));
        // The elapsed part of the track stays pale: at progress 0.5 a card 300 wide has 150 pixels
        // filled from the left.
        p.fillRect(QRectF(track.left(), track.top(), track.width() * progress_, kBarHeight),
            faded(QColor::fromRgba(kAction), opacity_));
    }

private:
    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
    double opacity_ = 1.0;
    double progress_ = 1.0;
    // Matches no real position, so the first present() always applies the styles.
    int position_ = -1;
};

} // namespace

UndoStackView::UndoStackView(UndoQueue* queue, QWidget* parent)
    : QWidget(parent)
    , queue_(queue)
{
    setObjectName(QStringLiteral("undo-stack"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    waiting_ = new QLabel(this);
    waiting_->setObjectName(QStringLiteral("undo-waiting"));
    waiting_->setTextFormat(Qt::PlainText);
    waiting_->setAlignment(Qt::AlignCenter);
    waiting_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
    // Added before any card. sync() takes out and re-adds only the cards, so this line stays at
    // the top of the column.
    column_->addWidget(waiting_);
    connect(&ticker_, &FrameTicker::frame, this, &UndoStackView::onFrame);
    if (queue_) {
        connect(queue_, &UndoQueue::changed, this, &UndoStackView::onQueueChanged);
        // The queue ends with its editor; a view left behind stops counting.
        connect(queue_, &QObject::destroyed, this, [this] {
            ticker_.stop();
            sync();
        });
        // Entries that were queued before the view existed send no further change signal, so their
        // countdown is started here.
        if (!queue_->isEmpty())
            startTicker();
    }
    sync();
}

double UndoStackView::opacityAt(int position)
{
    switch (position) {
    case 0: return 1.0;
    case 1: return 0.72;
    case 2: return 0.48;
    default: return 0.0;
    }
}

// Reads the order from the layout, not from the hash, because the hash has no order.
QList<QWidget*> UndoStackView::cards() const
{
    QList<QWidget*> shown;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* w = column_->itemAt(i)->widget();
        if (w && w != waiting_)
            shown << w;
    }
    return shown;
}

// A running ticker is left alone: setting previous_ back to 0 in mid-run would count time twice.
// With 5,000,000 microseconds elapsed, the next frame would advance the queue by 5 seconds again.
void UndoStackView::startTicker()
{
    if (ticker_.isActive())
        return;
    previous_ = 0;
    ticker_.start();
}

void UndoStackView::onQueueChanged()
{
    if (queue_ && !queue_->isEmpty())
        startTicker();
    else
        ticker_.stop();
    sync();
}

void UndoStackView::onFrame(qint64 elapsedMicros)
{
    if (!queue_)
        return;
    // The ticker reports a running total, so the step is the difference: 16,000 and then 33,000
    // microseconds give 0.017 seconds.
    const double dt = double(elapsedMicros - previous_) / 1'000'000.0;
    previous_ = elapsedMicros;
    queue_->advance(dt);
    if (queue_->isEmpty())
        ticker_.stop();
    sync();
}

void UndoStackView::sync()
{
    const QList<UndoQueue::Entry> entries = queue_ ? queue_->entries() : QList<UndoQueue::Entry>();
    const int shown = std::min(int(entries.size()), UndoQueue::kShown);

    QHash<int, QWidget*> kept;
    for (int i = 0; i < shown; ++i) {
        const UndoQueue::Entry& entry = entries[i];
        // Taking the card out of cards_ leaves there only the cards whose entry is no longer
        // shown; these are deleted after the loop.
        QWidget* card = cards_.take(entry.id);
        if (!card) {
            // The button's callback keeps a guarded pointer and the id, since the entry belongs to
            // a list that ends with this call.
            const QPointer<UndoQueue> queue = queue_;
            const int id = entry.id;
            card = new UndoCard(entry.label, [queue, id] {
                if (queue)
                    queue->run(id);
            }, this);
        }
        static_cast<UndoCard*>(card)->present(i, entry.remaining);
        kept.insert(entry.id, card);
    }
    for (QWidget* gone : std::as_const(cards_))
        delete gone;
    cards_ = kept;

    // Newest shown card on top, the oldest (the one that can be undone) at the bottom.
    for (QWidget* card : std::as_const(cards_))
        column_->removeWidget(card);
    // Added from the highest index down: with three entries the order is 2, 1, 0, which puts the
    // oldest at the bottom.
    for (int i = shown - 1; i >= 0; --i) {
        QWidget* card = cards_.value(entries[i].id);
        column_->addWidget(card);
        // A child created after its parent was shown stays hidden until it is shown explicitly.
        card->setVisible(true);
    }

    const int unseen = queue_ ? queue_->unseen() : 0;
    waiting_->setVisible(unseen > 0);
    if (unseen > 0)
        waiting_->setText(AppLocale::textsOf(this).trainUndoQueued(unseen));
    // Without a parent, showing the view would open it as a window of its own, so its visibility
    // is then left to the caller.
    if (parentWidget())
        setVisible(shown > 0);
    updateGeometry();
}
