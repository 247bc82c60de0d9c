#pragma once

#include "core/AppIcon.h"
#include "logic/training/TrainingChecklistState.h"
#include "models/TrainingSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class AlertDialog;
class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// A training sheet run as a list to tick off while the workout goes on: every
// exercise under its block's phase, a tick box each, a progress bar and a done
// counter in the top bar. Ticks are stored as they change and come back when the
// same sheet is run again (see TrainingChecklistState). From here the guided
// session player opens, after asking whether to resume after the last ticked
// exercise or to start from the first.
class TrainingChecklistScreen : public QWidget {
    Q_OBJECT
public:
    // The guided session player of a sheet, starting at an exercise counted across
    // all blocks. Without one the screen offers no player button.
    using PlayerPage = std::function<QWidget*(const TrainingSheet& sheet, int startIndex)>;

    explicit TrainingChecklistScreen(const TrainingSheet& sheet, PlayerPage player = {}, QWidget* parent = nullptr);

    const TrainingChecklistState& state() const { return state_; }

    // Sets one tick, as the row's box does, and stores the progress.
    void toggle(int index, bool value);
    // Asks, then clears every tick.
    AlertDialog* confirmReset();
    // Clears every tick and the stored progress at once.
    void resetChecks();
    // Opens the session player, first asking where to resume when there is a place
    // to resume from; returns the question, or nothing when the player opened at once.
    AlertDialog* openPlayer();

    QWidget* row(int index) const;
    QAbstractButton* tickBox(int index) const;
    QLabel* counter() const { return counter_; }
    QToolButton* restartButton() const { return restart_; }
    QPushButton* playerButton() const { return playerButton_; }
    QWidget* completionBox() const { return completion_; }
    // The share of the exercises ticked, as the bar under the top bar shows it.
    qreal progress() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restore();
    void refresh();
    void refreshRow(int index);
    void placePlayerButton();
    void startPlayer(int startIndex);
    QWidget* buildList();
    QWidget* buildPhaseHeading(const QString& phase, QWidget* parent);
    QWidget* buildRow(int index, QWidget* parent);
    QWidget* buildChoice(AlertDialog* dialog, AppIconKind icon, const QString& exercise, const QString& label,
        int value);

    TrainingChecklistState state_;
    PlayerPage player_;
    QList<QWidget*> rows_;
    QList<QAbstractButton*> boxes_;
    QList<QLabel*> names_;
    QLabel* counter_ = nullptr;
    QToolButton* restart_ = nullptr;
    QWidget* bar_ = nullptr;
    QPushButton* playerButton_ = nullptr;
    QWidget* completion_ = nullptr;
};
