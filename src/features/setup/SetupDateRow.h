#pragma once

#include <QAbstractButton>

// The tappable date row of the set-up: its content is a layout of labels, and
// unlike a push button it is never narrower than that content.
class SetupDateRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SetupDateRow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};
