#pragma once

#include "models/TeamPlayer.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The certificate of a player who has one: expiry day, status, whether a PDF is
// kept, and the ways on (delete, open the PDF, attach one). Each way closes the
// dialog first. While the team is a followed copy only close and open remain.
class CertificateViewDialog : public QDialog {
    Q_OBJECT
public:
    struct Routines {
        std::function<void()> remove;
        std::function<void()> openPdf;
        std::function<void()> attachPdf;
    };

    CertificateViewDialog(const TeamPlayer& player, Routines routines, QWidget* parent);

    QFrame* statusPill() const { return pill_; }
    QLabel* statusText() const { return statusText_; }
    QLabel* expiryText() const { return expiry_; }
    QLabel* noPdfText() const { return noPdf_; }
    // Missing (nullptr) when not offered.
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* addPdfButton() const { return addPdf_; }

private:
    QPushButton* addAction(const QString& label, const QString& name, const QString& look, std::function<void()> run);

    Routines routines_;
    QFrame* pill_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* expiry_ = nullptr;
    QLabel* noPdf_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* addPdf_ = nullptr;
};
