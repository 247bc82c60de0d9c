#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a sliding knob, accent orange while on.
class SetupToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SetupToggle(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
