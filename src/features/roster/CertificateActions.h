#pragma once

#include "models/TeamPlayer.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// A player's medical certificate as the roster offers it: the add dialog for a
// player without one, the certificate dialog otherwise, and what those lead to
// (attach a PDF later, open it, delete the certificate). Every change goes
// through `update`, which stores the changed player and tells whether the roster
// kept it; the roster's notices say what happened, in the language in effect.
class CertificateActions {
public:
    using Update = std::function<bool(const TeamPlayer&)>;

    // The dialog that was opened (it deletes itself when closed); none while another device
    // holds the account and a certificate would be added.
    static QDialog* open(QWidget* screen, const TeamPlayer& player, Update update);

    static void attachPdf(QWidget* screen, const TeamPlayer& player, Update update);
    static void openPdf(QWidget* screen, const TeamPlayer& player);
    static QDialog* confirmDelete(QWidget* screen, const TeamPlayer& player, Update update);
};
