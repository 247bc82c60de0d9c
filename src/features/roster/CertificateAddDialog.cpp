/*
 * Collects an expiry day and an optional PDF for a player's new certificate and hands both to the
 * callback given at construction. The choices live in `date_` and `pdf_`; whatever changes one of
 * them calls `refresh()`, which redraws the button, the date box and Save from those fields. The
 * day comes from a separate picker through its signal, the PDF from the platform's file chooser.
 * Saving needs a day, closes the dialog first and then calls the callback at most once.
 */
#include "features/roster/CertificateAddDialog.h"

#include "core/AppIcon.h"
#include "core/DateTime.h"
#include "features/roster/CertificateDatePicker.h"
#include "features/roster/CertificateDialogParts.h"
#include "features/roster/RosterFormParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/roster/MedicalCertificate.h"
#include "platform/FileDialogs.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/SessionGate.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// Builds the rows from top to bottom and ends with `refresh()`, which supplies the first texts,
// icons and styles; until then the PDF button and the date label are blank. The dialog deletes
// itself on closing, so outside code should hold it weakly.
CertificateAddDialog::CertificateAddDialog(const TeamPlayer& player, Save onSave, QWidget* parent)
    : QDialog(parent)
    , onSave_(std::move(onSave))
{
    setObjectName(QStringLiteral("certAddDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    QVBoxLayout* column = CertificateDialogParts::frame(this, t.teamMedCertTitle(), AppIconKind::medicalInfo,
        AppColors::color(AppColors::seed), player.fullName());

    pdfButton_ = new QPushButton(this);
    pdfButton_->setObjectName(QStringLiteral("certChoosePdf"));
    pdfButton_->setCursor(Qt::PointingHandCursor);
    // QDialog makes its push buttons auto-default, so Return could press one the user did not
    // mean. It is turned off here and for the two buttons below.
    pdfButton_->setAutoDefault(false);
    pdfButton_->setMinimumHeight(44);
    connect(pdfButton_, &QPushButton::clicked, this, &CertificateAddDialog::choosePdf);
    column->addWidget(pdfButton_);

    dateBox_ = new QFrame(this);
    dateBox_->setObjectName(QStringLiteral("certDateBox"));
    dateBox_->setCursor(Qt::PointingHandCursor);
    // A QFrame takes no focus by default. Without this policy the box could not be reached with
    // Tab, the keys handled in `eventFilter` would not arrive and the `:focus` border would not
    // show.
    dateBox_->setFocusPolicy(Qt::StrongFocus);
    dateBox_->setStyleSheet(QStringLiteral("#certDateBox { background: white; border: 1px solid #CFD8DC; border-radius: 10px; }"
                                           "#certDateBox:focus { border: 1.6px solid #263238; }"));
    auto* dateRow = new QHBoxLayout(dateBox_);
    dateRow->setContentsMargins(14, 12, 14, 12);
    dateRow->setSpacing(10);
    dateIcon_ = new QLabel(dateBox_);
    dateIcon_->setPixmap(AppIcon::pixmap(AppIconKind::calendar, AppColors::color(AppColors::muted), 20));
    dateRow->addWidget(dateIcon_);
    dateText_ = new QLabel(dateBox_);
    dateText_->setObjectName(QStringLiteral("certDateText"));
    dateText_->setTextFormat(Qt::PlainText);
    dateRow->addWidget(dateText_, 1);
    // QFrame has no clicked signal, so the dialog watches the box's events and makes it act like a
    // button.
    dateBox_->installEventFilter(this);
    column->addWidget(dateBox_);

    auto* note = new QLabel(t.teamCertExpiryNote(), this);
    note->setObjectName(QStringLiteral("certExpiryNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    column->addWidget(note);

    auto* buttons = CertificateDialogParts::buttonRow(column);
    cancel_ = new QPushButton(RosterFormParts::capitals(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel_->setObjectName(QStringLiteral("certAddCancel"));
    cancel_->setProperty("look", QStringLiteral("text"));
    save_ = new QPushButton(RosterFormParts::capitals(AlertDialog::standardLabel(QDialogButtonBox::Save)), this);
    save_->setObjectName(QStringLiteral("certAddSave"));
    save_->setProperty("look", QStringLiteral("filled"));
    for (QPushButton* b : { cancel_, save_ }) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &CertificateAddDialog::save);
    refresh();
}

// Derives the whole changing look from `pdf_` and `date_`, so it can be called at any time and in
// any order. Call it after changing either field, or the dialog shows the earlier choice.
void CertificateAddDialog::refresh()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QColor orange = AppColors::color(AppColors::accentOrange);
    if (pdf_) {
        pdfButton_->setIcon(AppIcon::icon(AppIconKind::check, orange, 20));
        // Long names are cut at the end, as the button is one line.
        const int room = std::max(120, width() - 120);
        pdfButton_->setText(pdfButton_->fontMetrics().elidedText(fileName_, Qt::ElideRight, room));
        // The tooltip carries the full name, since the button may show only its start.
        pdfButton_->setToolTip(fileName_);
        pdfButton_->setStyleSheet(QStringLiteral("QPushButton { color: #263238; background: white; border: 1.5px solid %1;"
                                                 " border-radius: 10px; padding: 8px 14px; text-align: left; }")
                                      .arg(orange.name()));
    } else {
        pdfButton_->setIcon(AppIcon::icon(AppIconKind::upload, AppColors::color(AppColors::seed), 20));
        pdfButton_->setText(t.teamChoosePdf());
        pdfButton_->setToolTip(QString());
        pdfButton_->setStyleSheet(QStringLiteral("QPushButton { color: #263238; background: white; border: 1px solid #B0BEC5;"
                                                 " border-radius: 10px; padding: 8px 14px; text-align: left; }"
                                                 "QPushButton:hover { background: #F5F7F8; }"));
    }
    if (date_) {
        dateText_->setText(TeamLabels::teamDateText(DateTime::fromDate(*date_)));
        dateText_->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px; font-weight: 600;"));
    } else {
        dateText_->setText(t.teamCertExpiryLabel());
        dateText_->setStyleSheet(QStringLiteral("color: #78909C; font-size: 14px;"));
    }
    // The day is the one required field; a PDF alone does not enable Save.
    save_->setEnabled(date_.has_value());
}

// A take-over that came while the dialog was open is told before anything is asked that
// could not be kept, as the roster itself does.
bool CertificateAddDialog::refusedAsTakenOver() const
{
    return SessionGate::refuse(parentWidget() ? parentWidget() : this);
}

// Replaces the earlier PDF only once a new file has been read and accepted. Cancelling, an
// unreadable file, one too big and one that is no PDF all return before `pdf_` is touched.
void CertificateAddDialog::choosePdf()
{
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs || refusedAsTakenOver())
        return;
    // The dialog can be destroyed while the file chooser is up, so members may be used afterwards
    // only if this pointer still holds.
    const QPointer<CertificateAddDialog> self(this);
    const std::optional<QString> path
        = dialogs->openFile(this, AppLocale::textsOf(this).teamChoosePdf(), QStringLiteral("PDF (*.pdf)"));
    if (!self || !path)
        return;
    const PickedPdf picked = MedicalCertificate::readPdf(*path);
    switch (picked.status) {
    case PickedPdf::Status::unreadable:
        return;
    case PickedPdf::Status::tooBig:
        // The notice goes to the parent, the screen behind the dialog, not to the dialog itself.
        AppFeedback::info(parentWidget(), AppLocale::texts().teamCertPdfTooBig());
        return;
    case PickedPdf::Status::notPdf:
        AppFeedback::info(parentWidget(), CertificateDialogParts::sentence(AppLocale::texts().teamCertNotPdf()));
        return;
    case PickedPdf::Status::taken:
        // The bytes and the name change together, so the name on the button always belongs to the
        // PDF that will be saved.
        pdf_ = picked.bytes;
        fileName_ = picked.fileName;
        refresh();
        return;
    }
}

// Opens one picker at a time. `picker_` is a QPointer and the picker deletes itself on closing, so
// the pointer clears on its own and the box can open another.
void CertificateAddDialog::openDatePicker()
{
    if (picker_ || refusedAsTakenOver())
        return;
    picker_ = new CertificateDatePicker(date_, this);
    // The signal comes only when a day is picked, so a cancelled picker leaves `date_` alone. With
    // `this` as context, the connection ends with the dialog.
    connect(picker_, &CertificateDatePicker::picked, this, [this](const QDate& day) {
        date_ = day;
        refresh();
    });
    picker_->open();
}

// Turns a left-button release, Space, Return or Enter on the date box into opening the picker.
// Returning true stops the event there, so Return does not travel on to the dialog; everything
// else takes the usual path.
bool CertificateAddDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dateBox_) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openDatePicker();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                openDatePicker();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the day itself as well, so it does nothing without one even if called other than by the
// button.
void CertificateAddDialog::save()
{
    if (!date_)
        return;
    // The choices and the callback are moved into locals before `accept()`, because closing sets
    // off the dialog's deletion and the callback must not depend on its members.
    const QDate expiry = *date_;
    const std::optional<QByteArray> pdf = pdf_;
    Save onSave = std::move(onSave_);
    // A moved-from std::function has no defined content, so it is emptied explicitly; a second
    // call then finds no callback.
    onSave_ = nullptr;
    // Closing comes before the callback, so whatever the callback shows appears with this dialog
    // already out of the way.
    accept();
    if (onSave)
        onSave(expiry, pdf);
}
