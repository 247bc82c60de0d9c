#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The orange strip shown while another device holds the account's session,
// with the control that takes the session back.
class OtherDeviceBanner : public QWidget {
    Q_OBJECT
public:
    explicit OtherDeviceBanner(QWidget* parent = nullptr);

    void retranslate();
    QString text() const;
    QPushButton* takeOverButton() const { return takeOver_; }

Q_SIGNALS:
    void takeOverRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
    QPushButton* takeOver_;
};
