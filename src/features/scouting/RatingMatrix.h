#pragma once

#include "core/MatchEnums.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class RatingButton;

// Matrix input: one row per skill (serve, reception, attack, block) with the skill
// in capitals and one cell per rating offered, all cells of a row equally wide.
// Arrow keys move between cells and rows.
class RatingMatrix : public QWidget {
    Q_OBJECT
public:
    explicit RatingMatrix(QWidget* parent = nullptr);

    void setSkillLabels(const std::function<QString(Skill)>& labelOf);
    void setCellSize(int height, int symbolPixels);
    RatingButton* cell(Skill skill, Evaluation evaluation) const;
    const std::vector<std::vector<RatingButton*>>& rows() const { return rows_; }

Q_SIGNALS:
    void cellChosen(Skill skill, Evaluation evaluation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QLabel*> labels_;
    std::vector<std::vector<RatingButton*>> rows_;
};
