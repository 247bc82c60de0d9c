#pragma once

#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <optional>
#include <vector>

class QPushButton;
struct Player;

// The substitution sheet: one player going off from the six on court and one
// coming on from the bench. A chip tapped becomes its group's choice; the confirm
// button needs both. It answers the pair, or nothing when cancelled or dismissed.
class SubstitutionSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Choice {
        qint64 inn = 0; // coming on (from the bench)
        qint64 out = 0; // going off (from the court)
    };
    using Answer = AnswerOnce<Choice>::Routine;

    SubstitutionSheet(
        const std::vector<const Player*>& onCourt, const std::vector<const Player*>& bench, QWidget* parent);

    static SubstitutionSheet* showSheet(QWidget* parent, const std::vector<const Player*>& onCourt,
        const std::vector<const Player*>& bench, QObject* context, Answer onAnswer);

    QPushButton* outChip(qint64 playerId) const;
    QPushButton* inChip(qint64 playerId) const;
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

public Q_SLOTS:
    void done(int result) override;

private:
    void refresh();
    void answer(const std::optional<Choice>& choice);

    std::optional<qint64> out_;
    std::optional<qint64> in_;
    std::vector<std::pair<qint64, QPushButton*>> outChips_;
    std::vector<std::pair<qint64, QPushButton*>> inChips_;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    AnswerOnce<Choice> answer_;
};
