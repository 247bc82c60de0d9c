#pragma once

#include <QPushButton>

// One skill chip: the skill in capitals and, in a small key cap after it, the letter
// that picks the skill from the keyboard. Checked while the skill is selected (dark
// fill, white label); a ring shows the keyboard focus.
class SkillChip : public QPushButton {
    Q_OBJECT
public:
    explicit SkillChip(QWidget* parent = nullptr);

    void setKeyHint(const QString& key);
    QString keyHint() const { return key_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont keyFont() const;

    QString key_;
};
