#pragma once

#include "core/MatchEnums.h"

#include <QAbstractButton>

// A rating as a coloured button: the symbol large and bold in white and, on the
// rating row, the rating's word under it. The content shrinks to fit the button.
class RatingButton : public QAbstractButton {
    Q_OBJECT
public:
    RatingButton(Skill skill, Evaluation evaluation, const QString& word, QWidget* parent = nullptr);

    Skill skill() const { return skill_; }
    Evaluation evaluation() const { return evaluation_; }
    // The symbol's pixel size; 0 lets the button's height decide.
    void setSymbolPixels(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Skill skill_;
    Evaluation evaluation_;
    QString word_;
    int symbolPixels_ = 0;
};
