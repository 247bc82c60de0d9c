/*
 * Runs the certificate flows started from the roster. Opening shows the add dialog when the player
 * has no expiry day, and otherwise the certificate dialog, whose routines lead back into
 * attaching, opening and deleting. Each change is built by MedicalCertificate as a changed player
 * and passed to `update`, and a success notice appears only when that returns true. Callbacks run
 * long after the call that made them, so they hold their own copies of the player and `update` and
 * watch the screen through a QPointer.
 */
#include "features/roster/CertificateActions.h"

#include "features/roster/CertificateAddDialog.h"
#include "features/roster/CertificateDialogParts.h"
#include "features/roster/CertificateViewDialog.h"
#include "features/roster/RosterFormParts.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/roster/MedicalCertificate.h"
#include "platform/FileDialogs.h"
#include "widgets/AlertDialog.h"
#include "widgets/SessionGate.h"

#include <QPointer>

namespace {

// QRgb holds alpha in its top byte, so the leading FF makes this red opaque; QColor::fromRgba
// below keeps that alpha.
constexpr QRgb kDeleteRed = 0xFFE53935;

} // namespace

// Picks the dialog by `medCertExpiry` alone, so a player with an expiry day but no PDF still gets
// the certificate dialog. The result is null only when a certificate would be added and the
// session gate refuses.
QDialog* CertificateActions::open(QWidget* screen, const TeamPlayer& player, Update update)
{
    // A device that lost the account is told so before it is asked for a date it could not keep;
    // a certificate it holds can still be looked at.
    if (!player.medCertExpiry && SessionGate::refuse(screen))
        return nullptr;
    // The dialogs' callbacks can fire after the screen is destroyed; the QPointer then reads null
    // and they do nothing.
    const QPointer<QWidget> where(screen);
    QDialog* dialog = nullptr;
    if (!player.medCertExpiry) {
        dialog = new CertificateAddDialog(
            player,
            [where, player, update](const QDate& expiry, const std::optional<QByteArray>& pdf) {
                if (!where)
                    return;
                if (update(MedicalCertificate::withCertificate(player, expiry, pdf)))
                    RosterScreen::showSnack(where, AppLocale::texts().teamCertSavedFor(player.fullName()));
            },
            screen);
    } else {
        CertificateViewDialog::Routines routines;
        routines.remove = [where, player, update] {
            if (where)
                confirmDelete(where, player, update);
        };
        routines.openPdf = [where, player] {
            if (where)
                openPdf(where, player);
        };
        routines.attachPdf = [where, player, update] {
            if (where)
                attachPdf(where, player, update);
        };
        dialog = new CertificateViewDialog(player, std::move(routines), screen);
    }
    // QDialog::open returns at once, so the caller receives a dialog that is still showing and its
    // outcome arrives through the callbacks.
    dialog->open();
    return dialog;
}

// Adds a PDF to a certificate already recorded: the gate is asked first, then the user for a file,
// then the file is read and judged. Only `taken` reaches `update`; every other status leaves the
// player as it was.
void CertificateActions::attachPdf(QWidget* screen, const TeamPlayer& player, Update update)
{
    FileDialogs* dialogs = FileDialogs::instance();
    // No file is asked for that could not be kept.
    if (!dialogs || SessionGate::refuse(screen))
        return;
    const QPointer<QWidget> where(screen);
    const std::optional<QString> path
        = dialogs->openFile(screen, AppLocale::textsOf(screen).teamChoosePdf(), QStringLiteral("PDF (*.pdf)"));
    // The screen may go away while the file chooser is up, so it is checked again here; no path
    // means the user chose nothing.
    if (!where || !path)
        return;
    const AppLocalizations& t = AppLocale::texts();
    const PickedPdf picked = MedicalCertificate::readPdf(*path);
    switch (picked.status) {
    // A file that can't be read ends the attempt without a notice.
    case PickedPdf::Status::unreadable:
        return;
    case PickedPdf::Status::tooBig:
        RosterScreen::showSnack(where, t.teamCertPdfTooBig(), true);
        return;
    case PickedPdf::Status::notPdf:
        RosterScreen::showSnack(where, CertificateDialogParts::sentence(t.teamCertNotPdf()), true);
        return;
    case PickedPdf::Status::taken:
        // The notice waits for `update` to return true, so it never claims a PDF the roster did
        // not keep.
        if (update(MedicalCertificate::withPdf(player, picked.bytes)))
            RosterScreen::showSnack(where, t.teamPdfAttachedFor(player.fullName()));
        return;
    }
}

// Changes nothing on the player and so neither takes `update` nor asks the session gate. Success
// is silent; each failure becomes one notice with its reason filled in.
void CertificateActions::openPdf(QWidget* screen, const TeamPlayer& player)
{
    const MedicalCertificate::OpenOutcome outcome = MedicalCertificate::openPdf(player);
    const AppLocalizations& t = AppLocale::texts();
    switch (outcome.status) {
    case MedicalCertificate::OpenOutcome::Status::opened:
        return;
    case MedicalCertificate::OpenOutcome::Status::notPdf:
        RosterScreen::showSnack(screen, t.teamCertOpenFailed(t.teamCertNotPdf()), true);
        return;
    case MedicalCertificate::OpenOutcome::Status::writeFailed:
        RosterScreen::showSnack(screen, t.teamCertOpenFailed(outcome.error), true);
        return;
    case MedicalCertificate::OpenOutcome::Status::launchFailed:
        RosterScreen::showSnack(screen, t.teamCertOpenFailed(t.teamCertNoViewer()), true);
        return;
    }
}

// Asks before the certificate is removed, and returns null if the gate refuses. The deletion
// itself happens in the red button's callback, after this method has returned.
QDialog* CertificateActions::confirmDelete(QWidget* screen, const TeamPlayer& player, Update update)
{
    if (SessionGate::refuse(screen))
        return nullptr;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    auto* dialog = new AlertDialog(t.teamDeleteCertTitle(), t.teamDeleteCertBody(player.fullName()), screen);
    dialog->setObjectName(QStringLiteral("certDeleteDialog"));
    // The null callback gives Cancel nothing to run, so the certificate stays.
    dialog->addButton(RosterFormParts::capitals(AlertDialog::standardLabel(QDialogButtonBox::Cancel)),
        AlertDialog::ButtonStyle::text, nullptr);
    const QPointer<QWidget> where(screen);
    dialog->addButton(
        RosterFormParts::capitals(t.commonDelete()), AlertDialog::ButtonStyle::destructive,
        [where, player, update] {
            if (!where)
                return;
            // Only the stored copy goes; the file once picked is never touched.
            if (update(MedicalCertificate::withoutCertificate(player)))
                RosterScreen::showSnack(where, AppLocale::texts().teamCertDeleted(player.fullName()));
        },
        QColor::fromRgba(kDeleteRed));
    dialog->open();
    return dialog;
}

