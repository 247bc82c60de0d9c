#pragma once

#include "core/MatchEnums.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class RatingButton;

// The rating buttons of the selected skill in one row of twelve shares: each button
// takes two, and fewer than six buttons stay one sixth wide and centred.
class RatingRow : public QWidget {
    Q_OBJECT
public:
    explicit RatingRow(QWidget* parent = nullptr);

    // Shows the ratings offered for the skill; `wordOf` gives the word under each symbol.
    void setSkill(Skill skill, const std::function<QString(Evaluation)>& wordOf);
    std::optional<Skill> skill() const { return skill_; }
    // The buttons' height where the room allows; a short window gets them lower, never
    // below the least height, and every skill's buttons alike.
    void setButtonHeight(int height);
    const std::vector<RatingButton*>& buttons() const { return buttons_; }
    RatingButton* buttonOf(Evaluation evaluation) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void ratingChosen(Evaluation evaluation);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    std::optional<Skill> skill_;
    std::vector<RatingButton*> buttons_;
    int buttonHeight_ = 64;
};
