#pragma once

#include "features/roster/CertificateDatePicker.h"
#include "models/TeamPlayer.h"

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

// The dialog that records a new certificate: an expiry day (required) and,
// optionally, the certificate as a PDF of at most 3 MiB. What is chosen lives only
// while the dialog is open; save hands it over once.
class CertificateAddDialog : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<void(const QDate& expiry, const std::optional<QByteArray>& pdf)>;

    CertificateAddDialog(const TeamPlayer& player, Save onSave, QWidget* parent);

    QPushButton* pdfButton() const { return pdfButton_; }
    QFrame* dateBox() const { return dateBox_; }
    QLabel* dateText() const { return dateText_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    std::optional<QDate> chosenDate() const { return date_; }
    std::optional<QByteArray> chosenPdf() const { return pdf_; }
    QString chosenFileName() const { return fileName_; }
    CertificateDatePicker* picker() const { return picker_; }

    // Asks for a PDF file: a larger one than allowed, or one that is no PDF, is
    // refused with a notice and the earlier choice stays. While another device holds the
    // account it names the take-over and asks nothing.
    void choosePdf();
    // Opens the expiry calendar; names the take-over instead while there is one.
    void openDatePicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void save();
    bool refusedAsTakenOver() const;

    Save onSave_;
    std::optional<QDate> date_;
    std::optional<QByteArray> pdf_;
    QString fileName_;
    QPushButton* pdfButton_ = nullptr;
    QFrame* dateBox_ = nullptr;
    QLabel* dateIcon_ = nullptr;
    QLabel* dateText_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<CertificateDatePicker> picker_;
};
