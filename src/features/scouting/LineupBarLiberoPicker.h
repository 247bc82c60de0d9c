#pragma once

#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <optional>
#include <vector>

class QPushButton;
struct Player;

// The sheet in which the libero is chosen: one chip per candidate (tinted purple
// for players whose roles make them a libero) and, when the lineup has a libero,
// a first red chip that removes it. A tap answers at once: the player's id, or
// kRemove; dismissing answers nothing. There is no cancel button.
class LineupBarLiberoPicker : public BottomSheet {
    Q_OBJECT
public:
    static constexpr qint64 kRemove = -1;
    using Answer = AnswerOnce<qint64>::Routine;

    // `subtitle` is shown under the title when not empty.
    LineupBarLiberoPicker(const QString& title, const QString& subtitle, const std::vector<const Player*>& candidates,
        bool offerRemove, QWidget* parent);

    static LineupBarLiberoPicker* showSheet(QWidget* parent, const QString& title, const QString& subtitle,
        const std::vector<const Player*>& candidates, bool offerRemove, QObject* context, Answer onAnswer);

    QPushButton* chip(qint64 playerId) const;
    QPushButton* removeChip() const { return remove_; }

public Q_SLOTS:
    void done(int result) override;

private:
    void answer(const std::optional<qint64>& id);

    std::vector<std::pair<qint64, QPushButton*>> chips_;
    QPushButton* remove_ = nullptr;
    AnswerOnce<qint64> answer_;
};
