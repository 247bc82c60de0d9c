/*
 * Shows a calendar limited to the days a certificate may expire on and reports the chosen one
 * through `picked`. MedicalCertificate supplies the first, last and opening day, all worked out
 * from the same today. The OK button and the calendar's own activation both lead to `pick()`,
 * which closes the dialog and emits at most once; Cancel closes it without a signal.
 */
#include "features/roster/CertificateDatePicker.h"

#include "core/Clock.h"
#include "core/DateTime.h"
#include "features/roster/RosterFormParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/roster/MedicalCertificate.h"
#include "widgets/AlertDialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CertificateDatePicker::CertificateDatePicker(const std::optional<QDate>& chosen, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("certDatePicker"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const AppLocalizations& t = AppLocale::textsOf(parent);
    setWindowTitle(t.teamCertExpiryHelp());
    // Read once, so the range and the opening day cannot fall on different sides of midnight.
    const QDate today = Clock::now().date();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    help_ = new QLabel(t.teamCertExpiryHelp(), this);
    help_->setObjectName(QStringLiteral("certDateHelp"));
    help_->setProperty("look", QStringLiteral("helpText"));
    help_->setTextFormat(Qt::PlainText);
    column->addWidget(help_);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("certDateCalendar"));
    const QLocale locale = AppLocale::effectiveLocale();
    calendar_->setLocale(locale);
    calendar_->setFirstDayOfWeek(locale.firstDayOfWeek());
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range is set before the selection, as QCalendarWidget keeps the selected day within its
    // range: an earlier choice that now lies outside would open on the nearest end.
    calendar_->setDateRange(MedicalCertificate::pickerFirstDay(today), MedicalCertificate::pickerLastDay(today));
    calendar_->setSelectedDate(MedicalCertificate::pickerInitialDay(chosen, today));
    column->addWidget(calendar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(RosterFormParts::capitals(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel->setObjectName(QStringLiteral("certDateCancel"));
    cancel->setProperty("look", QStringLiteral("text"));
    ok_ = new QPushButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Ok)), this);
    ok_->setObjectName(QStringLiteral("certDateOk"));
    ok_->setProperty("look", QStringLiteral("text"));
    for (QPushButton* b : { cancel, ok_ }) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &CertificateDatePicker::pick);
    // QCalendarWidget emits `activated` for a double click and also for Return or Enter on a day,
    // so the keyboard can pick without reaching OK.
    connect(calendar_, &QCalendarWidget::activated, this, &CertificateDatePicker::pick);
}

// Takes the day marked in the calendar, whichever signal led here.
void CertificateDatePicker::pick()
{
    // A double click both activates and clicks: the day is picked once.
    if (done_)
        return;
    // Set before `accept()`, so a second signal arriving while the dialog closes is already turned
    // away.
    done_ = true;
    // The day is read before closing and emitted after it, so receivers run once the picker has
    // been dismissed.
    const QDate day = calendar_->selectedDate();
    accept();
    if (day.isValid())
        Q_EMIT picked(day);
}
