#pragma once

#include "models/TeamProfile.h"
#include "widgets/BottomSheet.h"

#include <QList>
#include <functional>
#include <optional>

class QPushButton;

// Asks what a backup should hold: all teams, or one team with its data. Answers
// once when it closes: all teams (an empty id inside), one team's id, or nothing
// when it was dismissed.
class BackupScopeSheet : public BottomSheet {
    Q_OBJECT
public:
    using Scope = std::optional<QString>;  // nothing: all teams
    using Answer = std::function<void(std::optional<Scope> chosen)>;

    BackupScopeSheet(const QList<TeamProfile>& teams, Answer answer, QWidget* parent);

    int rowCount() const { return int(rows_.size()); }
    // Chooses a row as a tap would: 0 is all teams, then the teams in order.
    void choose(int row);

protected:
    void done(int result) override;

private:
    QList<QPushButton*> rows_;
    QList<Scope> scopes_;
    Answer answer_;
    std::optional<Scope> chosen_;
};
