/*
 * Draws a team list as a card in one of two modes: four status buttons for each player, or one
 * checkable row for each player who can be called up. A click changes the shared EventAttendance
 * marks, refresh() then reads them back into all rows, and changed() is emitted last. The marks
 * are the only record of the state; the widgets never decide it. Rows are built once in the
 * constructor and afterwards only restyled, found again through hashes keyed by player id.
 */
#include "features/calendar/EventAttendanceCard.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"
#include "logic/calendar/EventAttendance.h"
#include "widgets/AppColors.h"
#include "widgets/ElidedLabel.h"
#include "widgets/SimpleLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kHeader = 0xFF37474F;
constexpr QRgb kCalledUp = 0xFF2E7D32;
constexpr QRgb kNotCalled = 0xFF616161;
constexpr QRgb kIdleFill = 0xFFEEEEEE;
constexpr QRgb kIdleInk = 0xFF9E9E9E;
constexpr int kRadius = 14;

// Sets the order of the buttons in a row and of the letters in the header. refresh() pairs the
// button at position i with kStatuses[i], and statusButton() uses the numeric value of the status
// as position, so this order has to follow the enum.
const AttendanceStatus kStatuses[] = { AttendanceStatus::presente, AttendanceStatus::assente,
    AttendanceStatus::infortunio, AttendanceStatus::malattia };

// The letter on a button and in the legend comes from the translated label, so "present" gives "P"
// and the letters differ by language. An empty label gives an empty text. Two labels may share a
// first letter, and then only the colour and the tooltip tell them apart.
QString initialOf(const AppLocalizations& t, AttendanceStatus status)
{
    const QString label = DomainLabels::attendance(t, status);
    return label.isEmpty() ? QString() : LocaleCase::upper(t, label.left(1));
}

QLabel* badge(int number, const QColor& fill, QWidget* parent)
{
    auto* label = plainLabel(QStringLiteral("#%1").arg(number),
        QStringLiteral("background: %1; color: white; border-radius: 6px; font-size: 10px; font-weight: bold;").arg(fill.name()),
        parent);
    // refresh() finds the badge of a call-up row by this name in order to recolour it.
    label->setObjectName(QStringLiteral("attendance-number"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(28, 28);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(AppColors::outline).name()));
    return line;
}

} // namespace

// The marks are held by reference and used on each click, so they must outlive the card. The row
// order is whatever EventAttendance::rows() returns for the roster, and it stays fixed: a changed
// roster needs a new card.
EventAttendanceCard::EventAttendanceCard(EventAttendance& marks, Mode mode, const QList<TeamPlayer>& roster, QWidget* parent)
    : QFrame(parent)
    , marks_(marks)
    , mode_(mode)
    , rows_(EventAttendance::rows(roster))
{
    setObjectName(mode == Mode::callUp ? QStringLiteral("event-callup-card") : QStringLiteral("event-attendance-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // Lines go between rows only, so three players get two of them.
        if (i > 0)
            column->addWidget(divider(this));
        column->addWidget(mode == Mode::callUp ? callUpRowWidget(rows_[i]) : attendanceRow(rows_[i]));
    }
    // Comes last because it fills in what the builders leave open: the colours of the buttons, the
    // check boxes and the text of the count.
    refresh();
}

QColor EventAttendanceCard::statusColor(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::presente: return QColor(0x2E, 0x7D, 0x32);
    case AttendanceStatus::assente: return QColor(0xC6, 0x28, 0x28);
    case AttendanceStatus::infortunio: return QColor(0xE6, 0x51, 0x00);
    case AttendanceStatus::malattia: return QColor(0x15, 0x65, 0xC0);
    }
    // Reached only by a value outside the four cases, which then gets the green of presente.
    // Having no default in the switch lets the compiler warn when the enum grows.
    return QColor(0x2E, 0x7D, 0x32);
}

// The header widget sets no background of its own: paintEvent() finds it by its object name and
// paints the dark band behind it. In call-up mode it also creates count_, which stays null in the
// other mode.
QWidget* EventAttendanceCard::buildHeader()
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("attendance-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    auto* icon = new QLabel(header);
    icon->setPixmap(AppIcon::pixmap(mode_ == Mode::callUp ? AppIconKind::group : AppIconKind::howToReg, Qt::white, 20));
    icon->setFixedSize(20, 20);
    row->addWidget(icon);
    auto* title = plainLabel(mode_ == Mode::callUp ? t.calConvocations() : t.calAttendance(),
        QStringLiteral("color: white; font-size: 15px; font-weight: bold;"), header);
    title->setObjectName(QStringLiteral("attendance-title"));
    row->addWidget(title, 1);
    if (mode_ == Mode::callUp) {
        // Starts empty, since the number depends on rows_ and the marks and is written by
        // refresh().
        count_ = plainLabel(QString(), QStringLiteral("background: rgba(255,255,255,40); color: white; border-radius: 10px;"
                                                 " padding: 2px 10px; font-size: 12px; font-weight: bold;"),
            header);
        count_->setObjectName(QStringLiteral("callup-count"));
        row->addWidget(count_);
    } else {
        for (AttendanceStatus status : kStatuses) {
            const QColor color = statusColor(status);
            // Each arg() fills the lowest marker left, so the order of the calls matters. For
            // presente the background becomes rgba(46,125,50,64), about a quarter opaque over the
            // dark band, with the letter in a lighter tone of the same green.
            auto* chip = plainLabel(initialOf(t, status),
                QStringLiteral("background: rgba(%1,%2,%3,64); color: %4; border-radius: 4px; font-size: 11px;"
                               " font-weight: bold;")
                    .arg(color.red())
                    .arg(color.green())
                    .arg(color.blue())
                    .arg(color.lighter(170).name()),
                header);
            chip->setObjectName(QStringLiteral("attendance-legend"));
            chip->setToolTip(DomainLabels::attendance(t, status));
            chip->setAlignment(Qt::AlignCenter);
            chip->setFixedSize(20, 20);
            row->addWidget(chip);
        }
    }
    return header;
}

// Builds the row without showing any status yet; the buttons get their colours in refresh(), which
// reaches them through statusButtons_.
QWidget* EventAttendanceCard::attendanceRow(const TeamPlayer& player)
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    auto* rowWidget = new QWidget(this);
    rowWidget->setObjectName(QStringLiteral("attendance-row"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(badge(player.number, QColor::fromRgba(AppColors::softText), rowWidget));
    auto* name = new ElidedLabel(player.fullName(), rowWidget);
    name->setObjectName(QStringLiteral("attendance-name"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(AppColors::bodyText).name()));
    row->addWidget(name, 1);
    QList<QPushButton*> buttons;
    // The click handler outlives this call, so it captures its own copy of the id and not the
    // reference to the player.
    const QString id = player.id;
    for (AttendanceStatus status : kStatuses) {
        auto* button = new QPushButton(initialOf(t, status), rowWidget);
        button->setObjectName(QStringLiteral("attendance-status"));
        button->setProperty("status", attendanceStatusName(status));
        button->setFixedSize(32, 32);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(DomainLabels::attendance(t, status));
        button->setAccessibleName(DomainLabels::attendance(t, status) + QStringLiteral(" ") + player.fullName());
        // The marks alone decide what a tap means, for example on a status that is already set.
        // Refreshing before emitting lets a listener of changed() find both the marks and the card
        // up to date.
        connect(button, &QPushButton::clicked, this, [this, id, status] {
            marks_.tapStatus(id, status);
            refresh();
            Q_EMIT changed();
        });
        row->addWidget(button);
        buttons.append(button);
    }
    // The list is stored in the order of kStatuses. Ids must be unique in the roster: a second
    // player with the same id would replace this entry, and the first row would no longer be
    // refreshed.
    statusButtons_.insert(id, buttons);
    return rowWidget;
}

// The whole row is one button with the badge, name and box laid out inside it, so a tap anywhere
// on it counts.
QWidget* EventAttendanceCard::callUpRowWidget(const TeamPlayer& player)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("callup-row"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    // A checkable button flips its own state on a click, before the handler runs. refresh() then
    // sets it from the marks, so the two cannot drift apart.
    button->setCheckable(true);
    button->setAccessibleName(player.fullName());
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                                         "QPushButton:hover { background: %1; }")
            .arg(QColor::fromRgba(AppColors::hoverTint).name()));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto* number = badge(player.number, QColor::fromRgba(kNotCalled), button);
    // As with the name and the box, the mouse has to pass through to the button below.
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(number);
    auto* name = new ElidedLabel(player.fullName(), button);
    name->setObjectName(QStringLiteral("callup-name"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name, 1);
    auto* box = new QLabel(button);
    box->setObjectName(QStringLiteral("callup-box"));
    box->setFixedSize(24, 24);
    box->setAlignment(Qt::AlignCenter);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(box);
    // The button does not take its height from the layout inside it. The badge of 28 with margins
    // of 6 above and below needs exactly 40.
    button->setMinimumHeight(40);
    const QString id = player.id;
    connect(button, &QPushButton::clicked, this, [this, id] {
        marks_.tapCallUp(id);
        refresh();
        Q_EMIT changed();
    });
    callUpRows_.insert(id, button);
    return button;
}

// Brings all rows in line with the marks, not just the one tapped. It changes only looks and check
// states, so it can be called at any time after the rows exist.
void EventAttendanceCard::refresh()
{
    for (const TeamPlayer& player : rows_) {
        const std::optional<AttendanceStatus> current = marks_.statusOf(player.id);
        if (mode_ == Mode::attendance) {
            const QList<QPushButton*> buttons = statusButtons_.value(player.id);
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                const AttendanceStatus status = kStatuses[i];
                // An empty optional equals no status, so a player without a mark shows four idle
                // buttons.
                const bool on = current == status;
                buttons[i]->setProperty("on", on);
                buttons[i]->setStyleSheet(on
                        ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " font-weight: bold; font-size: 13px; }")
                              .arg(statusColor(status).name())
                        : QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " font-weight: bold; font-size: 13px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(QColor::fromRgba(kIdleFill).name(), QColor::fromRgba(kIdleInk).name(),
                                  QColor::fromRgba(AppColors::outline).name()));
            }
            continue;
        }
        // An id without a row gives a null pointer here, and the player is skipped.
        QAbstractButton* row = callUpRows_.value(player.id);
        if (!row)
            continue;
        // Only presente counts as called up. No mark at all, or one of the other three statuses,
        // shows the row as not called.
        const bool called = current == AttendanceStatus::presente;
        // setChecked() does not emit clicked, so this cannot start the tap handler again.
        row->setChecked(called);
        // The search stays inside this row, so the same object name in the other rows does no
        // harm. The names must match those given in callUpRowWidget() and badge().
        if (auto* number = row->findChild<QLabel*>(QStringLiteral("attendance-number"))) {
            number->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; font-size: 10px;"
                                                 " font-weight: bold;")
                    .arg(QColor::fromRgba(called ? kCalledUp : kNotCalled).name()));
        }
        if (auto* name = row->findChild<QLabel*>(QStringLiteral("callup-name"))) {
            name->setStyleSheet(called ? QStringLiteral("color: %1; font-size: 14px; font-weight: bold;")
                                             .arg(QColor::fromRgba(AppColors::seed).name())
                                       : QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(kIdleInk).name()));
        }
        if (auto* box = row->findChild<QLabel*>(QStringLiteral("callup-box"))) {
            box->setPixmap(AppIcon::pixmap(AppIconKind::check, called ? Qt::white : QColor::fromRgba(kIdleInk), 18));
            box->setStyleSheet(called
                    ? QStringLiteral("background: %1; border-radius: 6px;").arg(QColor::fromRgba(kCalledUp).name())
                    : QStringLiteral("background: %1; border: 1.5px solid %2; border-radius: 6px;")
                          .arg(QColor::fromRgba(kIdleFill).name(), QColor::fromRgba(kIdleInk).name()));
        }
    }
    // Null on the attendance card, which has the legend in place of the count.
    if (count_) {
        const AppLocalizations& t = AppLocale::textsOf(this);
        count_->setText(t.calConvokedCount(marks_.presentCount(rows_)));
    }
}

QStringList EventAttendanceCard::rowIds() const
{
    QStringList ids;
    for (const TeamPlayer& p : rows_)
        ids << p.id;
    return ids;
}

// Returns nullptr for an unknown player and on a call-up card, where no lists are stored: value()
// then gives an empty list and the index check fails.
QPushButton* EventAttendanceCard::statusButton(const QString& playerId, AttendanceStatus status) const
{
    const QList<QPushButton*> buttons = statusButtons_.value(playerId);
    const int index = int(status);
    return index >= 0 && index < buttons.size() ? buttons[index] : nullptr;
}

// Returns nullptr for an unknown id and on an attendance card.
QAbstractButton* EventAttendanceCard::callUpRow(const QString& playerId) const
{
    return callUpRows_.value(playerId);
}

void EventAttendanceCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one pixel border on whole pixels: at a width of 300 the shape
    // runs from 0.5 to 299.5, and the pen covers 0 to 1 and 299 to 300.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, Qt::white);
    if (QWidget* header = findChild<QWidget*>(QStringLiteral("attendance-header"))) {
        p.save();
        // The clip gives the square band the rounded upper corners of the card. It is lifted again
        // before the border, which would otherwise lose its outer half.
        p.setClipPath(shape);
        // QRect::bottom() is the last row inside the rectangle, so one is added: a header at the
        // top with a height of 44 has its bottom at 43.
        p.fillRect(QRectF(box.left(), box.top(), box.width(), header->geometry().bottom() + 1), QColor::fromRgba(kHeader));
        p.restore();
    }
    p.setPen(QPen(QColor::fromRgba(AppColors::outline), 1));
    // Drawn last, so that the outline also lies over the edge of the header band.
    p.drawPath(shape);
}
