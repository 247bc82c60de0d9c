/*
 * Shows an optional date in a focusable box and lets the user change it through a calendar dialog
 * or a clear button. date_ is the single source of truth: setDate() stores it and refresh()
 * derives the text, its colour and the clear button from it. The changed signal comes from the two
 * user actions, picking and clearing, and not from setDate(), so a caller can load a value without
 * hearing it back.
 */
#include "widgets/BirthDateField.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "widgets/AppColors.h"

#include <QCalendarWidget>
#include <algorithm>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

BirthDateField::BirthDateField(const std::optional<DateTime>& date, QWidget* parent)
    : QFrame(parent)
    , date_(date)
{
    setObjectName(QStringLiteral("birthDateField"));
    // Needed for keyPressEvent() to receive keys and for the :focus border to show, as a plain
    // frame takes no focus.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Selecting by object name keeps the border off the labels inside, which are QFrames as well.
    setStyleSheet(QStringLiteral("#birthDateField { background: #F8F9FA; border: 1px solid #CFD8DC; border-radius: 12px; }"
                                 "#birthDateField:focus { border: 1.6px solid #263238; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::cake, AppColors::color(AppColors::muted), 20));
    row->addWidget(icon);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(text_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("birthDateClear"));
    clear_->setIcon(AppIcon::icon(AppIconKind::close, AppColors::color(AppColors::muted), 18));
    clear_->setAutoRaise(true);
    connect(clear_, &QToolButton::clicked, this, [this] {
        setDate(std::nullopt);
        Q_EMIT changed(date_);
    });
    row->addWidget(clear_);
    // Needs text_ and clear_ to exist, so it comes last.
    refresh();
}

void BirthDateField::setDate(const std::optional<DateTime>& date)
{
    date_ = date;
    refresh();
}

void BirthDateField::refresh()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (date_) {
        text_->setText(TeamLabels::teamDateText(*date_));
        text_->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px;"));
    } else {
        text_->setText(t.teamFieldBirthDate());
        text_->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 14px;"));
    }
    clear_->setVisible(date_.has_value());
}

QDate BirthDateField::initialDay(const std::optional<DateTime>& date, const QDate& today)
{
    // std::clamp requires ordered bounds, so today must not lie before firstDate(). A stored date
    // in 1930 opens the calendar on 1 January 1950, a future one on today.
    if (!date)
        return std::clamp(QDate(2000, 1, 1), firstDate(), today);
    return std::clamp(date->date(), firstDate(), today);
}

void BirthDateField::openPicker()
{
    // Read once, so that the range and the preselected day share the same limit even around
    // midnight.
    const QDate today = Clock::now().date();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("birthDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(AppLocale::textsOf(this).teamFieldBirthDate());
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("birthDateCalendar"));
    calendar->setLocale(AppLocale::effectiveLocale());
    calendar->setDateRange(firstDate(), today);
    calendar->setSelectedDate(initialDay(date_, today));
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    // A click picks the day; a double click also activates it, which must not pick twice.
    auto pick = [this, dialog](const QDate& day) {
        // accept() hides the dialog, so a second signal from the same double click ends here and
        // changed is emitted once per pick. Closing the dialog without a pick leaves the date as
        // it was.
        if (!dialog->isVisible())
            return;
        dialog->accept();
        setDate(DateTime::fromDate(day));
        Q_EMIT changed(date_);
    };
    // Return or Enter on the selected day arrives as activated without a click, so both signals
    // are needed. With the dialog as context the connections end with it.
    connect(calendar, &QCalendarWidget::activated, dialog, pick);
    connect(calendar, &QCalendarWidget::clicked, dialog, pick);
    dialog->open();
}

void BirthDateField::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the box does not open the calendar, so a press can be called off by
    // sliding away. Clicks on the clear button are consumed there and do not get here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openPicker();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void BirthDateField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openPicker();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that the parent can handle
    // them.
    QFrame::keyPressEvent(event);
}
