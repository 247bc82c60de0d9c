#pragma once

#include "models/StaffMember.h"
#include "models/TeamPlayer.h"
#include "widgets/BottomSheet.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;

// The sheet that picks one entry of a team's roster: a "No link" row, the players
// and, when given, the staff. Players are named by their id, staff members by
// "staff:" + id. It answers once when it closes: the chosen id, the empty text for
// "No link", or nothing when it was dismissed.
class RosterPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Choices {
        QString title;
        QList<TeamPlayer> players;
        QList<StaffMember> staff;
        std::optional<QString> currentId;   // the row shown as chosen; none marks "No link"
        std::optional<QString> highlightId; // the athlete's own suggestion
    };
    using Answer = std::function<void(std::optional<QString> chosen)>;

    RosterPickerSheet(const Choices& choices, Answer answer, QWidget* parent);

    // "#7 Anna Rossi", or the name alone without a positive shirt number.
    static QString playerLabel(const TeamPlayer& player);

    // The row of an id ("" for "No link"), nullptr when there is none.
    QAbstractButton* row(const QString& id) const;
    void choose(const QString& id);

protected:
    void done(int result) override;

private:
    QAbstractButton* addRow(const QString& id, const QString& title, const QString& subtitle, bool suggested,
        bool chosen, int icon);

    Answer answer_;
    std::optional<QString> chosen_;
};
