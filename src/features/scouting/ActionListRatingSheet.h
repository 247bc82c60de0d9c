#pragma once

#include "core/MatchEnums.h"
#include "widgets/BottomSheet.h"

#include <QList>
#include <vector>

class AppLocalizations;
class QAbstractButton;

// The bottom sheet that changes (or, on a followed team, suggests) an action's
// rating: a drag handle, the title and one row per offered rating with its symbol
// on the rating's colour, its name and a check on the current one. A tap on a row
// closes the sheet with that rating; a tap outside closes it without one.
class ActionListRatingSheet : public BottomSheet {
    Q_OBJECT
public:
    ActionListRatingSheet(const AppLocalizations& t, const QString& title, const std::vector<Evaluation>& choices,
        Evaluation current, QWidget* parent);

    const std::vector<Evaluation>& choices() const { return choices_; }
    QList<QAbstractButton*> choiceButtons() const { return buttons_; }

Q_SIGNALS:
    void chosen(Evaluation rating);

private:
    std::vector<Evaluation> choices_;
    QList<QAbstractButton*> buttons_;
};
