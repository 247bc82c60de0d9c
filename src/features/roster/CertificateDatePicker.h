#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

// The calendar in which a certificate's expiry day is picked: from 1 January of
// last year to 1 January five years on, opening on the day already chosen or a
// year from today. OK (or a double click) picks the marked day; cancel keeps the
// earlier choice.
class CertificateDatePicker : public QDialog {
    Q_OBJECT
public:
    CertificateDatePicker(const std::optional<QDate>& chosen, QWidget* parent);

    QCalendarWidget* calendar() const { return calendar_; }
    QLabel* helpLabel() const { return help_; }
    QPushButton* okButton() const { return ok_; }

Q_SIGNALS:
    void picked(const QDate& day);

private:
    void pick();

    QCalendarWidget* calendar_ = nullptr;
    QLabel* help_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool done_ = false;
};
