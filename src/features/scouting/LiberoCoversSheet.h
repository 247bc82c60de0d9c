#pragma once

#include "logic/lineup/CoversSelection.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <optional>
#include <vector>

class QPushButton;
struct Player;

// Whom the libero replaces in the back row: one filter chip per offered player,
// at most two chosen (the others are disabled while two are). It answers the
// chosen ids, possibly none (then the libero replaces the middle blockers), or
// nothing when cancelled or dismissed. Shared by the lineup bar and the editor.
class LiberoCoversSheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<std::vector<qint64>>::Routine;

    LiberoCoversSheet(const std::vector<const Player*>& players, const std::vector<qint64>& initialCovers,
        const QString& liberoLabel, QWidget* parent);

    static LiberoCoversSheet* showSheet(QWidget* parent, const std::vector<qint64>& initialCovers,
        const QString& liberoLabel, const std::vector<const Player*>& players, QObject* context, Answer onAnswer);

    QPushButton* chip(qint64 playerId) const;
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    const std::vector<qint64>& selected() const { return selection_.selected(); }

public Q_SLOTS:
    void done(int result) override;

private:
    void toggle(qint64 id);
    void refresh();
    void answer(const std::optional<std::vector<qint64>>& covers);

    CoversSelection selection_;
    std::vector<std::pair<qint64, QPushButton*>> chips_;
    std::vector<QString> chipTexts_;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    AnswerOnce<std::vector<qint64>> answer_;
};
