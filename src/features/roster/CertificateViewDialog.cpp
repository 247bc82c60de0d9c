/*
 * Builds a modal dialog that shows one player's medical certificate and offers what can be done
 * with it. The constructor reads the player once, lays out the expiry day, a coloured status pill
 * and the button row, and leaves out the buttons that do not apply. addAction() ties a button to
 * one of the caller's routines, which runs from the event loop after the click has closed the
 * dialog. The dialog itself changes neither the player nor the team; that is left to the routines.
 */
#include "features/roster/CertificateViewDialog.h"

#include "core/AppIcon.h"
#include "features/roster/CertificateDialogParts.h"
#include "features/roster/RosterFormParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/roster/CertificateBanner.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CertificateViewDialog::CertificateViewDialog(const TeamPlayer& player, Routines routines, QWidget* parent)
    : QDialog(parent)
    , routines_(std::move(routines))
{
    setObjectName(QStringLiteral("certViewDialog"));
    // The dialog deletes itself once closed, so neither it nor the widgets its getters hand out
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    // Without a status the colour falls back to that of an expired certificate. Only the colour
    // uses this value; the wording in the pill is worked out from the player separately.
    const MedCertStatus status = player.medCertStatus().value_or(MedCertStatus::expired);
    const QColor color = CertificateBanner::statusColor(status);
    QVBoxLayout* column
        = CertificateDialogParts::frame(this, t.teamMedCertTitle(), AppIconKind::medicalInfo, color, player.fullName());

    auto* expiryRow = new QHBoxLayout;
    expiryRow->setSpacing(8);
    auto* calendar = new QLabel(this);
    calendar->setPixmap(AppIcon::pixmap(AppIconKind::calendar, AppColors::color(AppColors::muted), 18));
    expiryRow->addWidget(calendar);
    auto* prefix = new QLabel(t.teamCertExpiryPrefix(), this);
    prefix->setTextFormat(Qt::PlainText);
    prefix->setStyleSheet(QStringLiteral("color: #455A64; font-size: 14px;"));
    expiryRow->addWidget(prefix);
    expiry_ = new QLabel(player.medCertExpiry ? TeamLabels::teamDateText(*player.medCertExpiry) : QString(), this);
    expiry_->setObjectName(QStringLiteral("certExpiryDate"));
    expiry_->setTextFormat(Qt::PlainText);
    expiry_->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px; font-weight: 700;"));
    expiryRow->addWidget(expiry_);
    expiryRow->addStretch(1);
    column->addLayout(expiryRow);

    pill_ = new QFrame(this);
    pill_->setObjectName(QStringLiteral("certStatusPill"));
    QColor tint = color;
    tint.setAlphaF(0.12);
    // The tint is written as #AARRGGBB to keep its alpha: #c62828 at 12 % becomes #1ec62828. The
    // id selector limits the rule to the frame, so it has to match the object name set above.
    pill_->setStyleSheet(QStringLiteral("#certStatusPill { background: %1; border-radius: 14px; }")
                             .arg(tint.name(QColor::HexArgb)));
    auto* pillRow = new QHBoxLayout(pill_);
    pillRow->setContentsMargins(12, 6, 14, 6);
    pillRow->setSpacing(8);
    auto* dot = new QLabel(QStringLiteral("\u25CF"), pill_);
    dot->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(color.name()));
    pillRow->addWidget(dot);
    statusText_ = new QLabel(TeamLabels::medCertStatusLabel(player, t), pill_);
    statusText_->setObjectName(QStringLiteral("certStatusText"));
    statusText_->setTextFormat(Qt::PlainText);
    statusText_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 700; background: transparent;").arg(color.name()));
    pillRow->addWidget(statusText_);
    auto* pillLine = new QHBoxLayout;
    pillLine->addWidget(pill_);
    pillLine->addStretch(1);
    column->addLayout(pillLine);

    // Decides both the hint line here and the last button below: a kept PDF can be opened, a
    // missing one can be attached, so open_ and addPdf_ are never both set.
    const bool hasPdf = player.medCertB64.has_value();
    if (!hasPdf) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* icon = new QLabel(this);
        icon->setPixmap(AppIcon::pixmap(AppIconKind::pdf, AppColors::color(AppColors::muted), 18));
        row->addWidget(icon);
        noPdf_ = new QLabel(t.teamNoPdfAttached(), this);
        noPdf_->setObjectName(QStringLiteral("certNoPdf"));
        noPdf_->setTextFormat(Qt::PlainText);
        noPdf_->setStyleSheet(QStringLiteral("color: #78909C; font-size: 13px; font-style: italic;"));
        row->addWidget(noPdf_);
        row->addStretch(1);
        column->addLayout(row);
    }

    // Asked once, while the dialog is built. A player without a PDF on a read-only team gets the
    // close button alone.
    const bool readOnly = ReadOnlyMode::active();
    QHBoxLayout* buttons = CertificateDialogParts::buttonRow(column);
    if (!readOnly) {
        delete_ = addAction(RosterFormParts::capitals(t.commonDelete()), QStringLiteral("certDelete"),
            QStringLiteral("text"), routines_.remove);
        delete_->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; }"));
        buttons->addWidget(delete_);
    }
    // No routine is passed, so a click does nothing beyond closing.
    close_ = addAction(RosterFormParts::capitals(AlertDialog::standardLabel(QDialogButtonBox::Close)),
        QStringLiteral("certClose"), QStringLiteral("text"), nullptr);
    buttons->addWidget(close_);
    if (hasPdf) {
        open_ = addAction(t.teamOpenPdf(), QStringLiteral("certOpenPdf"), QStringLiteral("filled"), routines_.openPdf);
        open_->setIcon(AppIcon::icon(AppIconKind::pdf, Qt::white, 18));
        buttons->addWidget(open_);
    } else if (!readOnly) {
        addPdf_ = addAction(t.teamAddPdf(), QStringLiteral("certAddPdf"), QStringLiteral("filled"), routines_.attachPdf);
        addPdf_->setIcon(AppIcon::icon(AppIconKind::upload, Qt::white, 18));
        buttons->addWidget(addPdf_);
    }
}

// Creates a button but adds it to no layout; the caller does that, which fixes the order in the
// row. An empty `run` is allowed.
QPushButton* CertificateViewDialog::addAction(const QString& label, const QString& name, const QString& look,
    std::function<void()> run)
{
    auto* button = new QPushButton(label, this);
    button->setObjectName(name);
    button->setProperty("look", look);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them, delete included.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    // The routine is held by value and copied again into the timer, which is not bound to this
    // dialog. It therefore still runs after the dialog has been deleted.
    connect(button, &QPushButton::clicked, this, [this, run = std::move(run)] {
        accept();
        // What follows runs once this dialog is gone, as the user sees it.
        if (run)
            QTimer::singleShot(0, run);
    });
    return button;
}
