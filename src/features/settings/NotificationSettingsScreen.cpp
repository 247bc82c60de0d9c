/*
 * Shows the reminder switches, a test button and a status line, and keeps them in step with
 * answers that ReminderStatus hands back through callbacks. The constructor loads the stored
 * switches, builds the page and then asks about the notification service; the answer may build the
 * page a second time and leads on to reading the count. Flipping a switch saves the new state, has
 * the reminders scheduled again and reads the count once more. The state lives in members while a
 * build overwrites the widget pointers, so the state survives a rebuild on a language change.
 */
#include "features/settings/NotificationSettingsScreen.h"

#include "features/settings/SettingsSwitch.h"
#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "logic/settings/ReminderStatus.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a wrapping label from plain text, so markup in a translation shows as typed. `style` is
// empty or ends with a semicolon, because one more declaration is appended to it.
QLabel* text(const QString& value, const QString& style, QWidget* parent = nullptr)
{
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return label;
}

// The tint is the icon's own colour at 12 percent: an accent of 0xFFE8862B gives
// rgba(232,134,43,0.12) behind the full-strength icon.
QLabel* badge(AppIconKind icon, const QColor& accent, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(40, 40);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.12); border-radius: 10px;")
                             .arg(accent.red()).arg(accent.green()).arg(accent.blue()));
    label->setPixmap(AppIcon::pixmap(icon, accent, 22, label->devicePixelRatioF()));
    return label;
}

// The name serves both as object name and as selector. QLabel derives from QFrame, so a rule
// without the name would draw the border around the labels inside the card as well. The frame has
// no parent until a layout takes it.
QFrame* card(const QString& name, const QString& background, const QString& border)
{
    auto* frame = new QFrame();
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                             .arg(name, background, border));
    return frame;
}

} // namespace

NotificationSettingsScreen::NotificationSettingsScreen(QWidget* parent) : SettingsPage(parent)
{
    setObjectName(QStringLiteral("notificationSettings"));
    // Loaded before the first rebuild, since buildBody sets the switches from state_.
    state_ = ReminderSwitches::load();
    // The count reads 0 until the service has answered; without a service it is unknown.
    if (ReminderStatus::canCountPending())
        scheduled_ = 0;
    rebuild();
    // The answer may come after the page is gone; the QPointer is then null and the callback
    // stops.
    QPointer<NotificationSettingsScreen> self(this);
    ReminderStatus::permission([self](std::optional<bool> granted) {
        if (!self)
            return;
        // An answer without a value counts as not missing: the banner needs a definite false.
        const bool missing = granted.has_value() && !*granted;
        // A rebuild replaces the bar and the whole column, so it is done only when the answer
        // changes what the page shows.
        if (missing != self->serviceMissing_) {
            self->serviceMissing_ = missing;
            self->rebuild();
        }
        // Runs whether or not the page was rebuilt; its callback writes through status_, which by
        // then points at the newest label.
        self->readCount();
    });
}

QString NotificationSettingsScreen::title(const AppLocalizations& t) const { return t.miscNotifTitle(); }

QString NotificationSettingsScreen::statusText() const { return status_ ? status_->text() : QString(); }

void NotificationSettingsScreen::buildBody(QVBoxLayout* column, const AppLocalizations& t)
{
    const QString ink = QColor::fromRgba(AppColors::seed).name();
    const QString grey = QColor::fromRgba(AppColors::muted).name();

    if (serviceMissing_) {
        QFrame* banner = card(QStringLiteral("serviceMissingBanner"), QStringLiteral("#FFF8E1"), QStringLiteral("#FFCA28"));
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* icon = new QLabel(banner);
        icon->setPixmap(AppIcon::pixmap(AppIconKind::warning, QColor(0xF5, 0x7F, 0x17), 22, devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        // The desktop asks nobody for permission: what is missing is its notification
        // service, and the page says so.
        row->addWidget(text(t.settingsNotifServiceMissing(), QStringLiteral("color: #5D4037; font-size: 13px;"), banner), 1);
        column->addWidget(banner);
        column->addSpacing(12);
    }

    struct Row {
        QString title;
        QString subtitle;
        AppIconKind icon;
        QRgb accent;
    };
    // The order has to match ReminderSwitches::Kind: row i is tied to Kind(i), to state_.on[i] and
    // to switches_[i]. Swapping two rows here would put one kind's text on the other's switch.
    const Row rows[ReminderSwitches::kCount] = {
        {t.miscNotifEventsTitle(), t.miscNotifEventsSubtitle(), AppIconKind::calendar, 0xFFE8862B},
        {t.miscNotifBirthdaysTitle(), t.miscNotifBirthdaysSubtitle(), AppIconKind::cake, 0xFF6A1B9A},
        {t.miscNotifCertsTitle(), t.miscNotifCertsSubtitle(), AppIconKind::medicalInfo, 0xFFC62828},
        {t.miscNotifAttendanceTitle(), t.miscNotifAttendanceSubtitle(), AppIconKind::checklist, 0xFF00897B},
        {t.miscNotifScoresTitle(), t.miscNotifScoresSubtitle(), AppIconKind::volleyball, 0xFFE65100},
    };
    for (int i = 0; i < ReminderSwitches::kCount; ++i) {
        const Row& spec = rows[i];
        const QColor accent = QColor::fromRgba(spec.accent);
        QFrame* frame = card(QStringLiteral("switchCard%1").arg(i), QStringLiteral("white"),
                             QColor::fromRgba(AppColors::outline).name());
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(14, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(badge(spec.icon, accent, frame), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(3);
        texts->addWidget(text(spec.title, QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(ink), frame));
        texts->addWidget(text(spec.subtitle, QStringLiteral("color: %1; font-size: 12px;").arg(grey), frame));
        row->addLayout(texts, 1);
        auto* toggle = new SettingsSwitch(accent, frame);
        const auto kind = ReminderSwitches::Kind(i);
        // The name is the same after each build, which is how SettingsPage::rebuild finds the
        // switch again to give it back the keyboard focus.
        toggle->setObjectName(QStringLiteral("switch-") + ReminderSwitches::preferenceKey(kind));
        toggle->setAccessibleName(spec.title);
        // Set before the connect: a stored on-state would otherwise emit toggled and call change
        // during the build.
        toggle->setChecked(state_.on[i]);
        connect(toggle, &SettingsSwitch::toggled, this, [this, kind](bool on) { change(kind, on); });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        switches_[i] = toggle;
        if (i > 0)
            column->addSpacing(12);
        column->addWidget(frame);
    }

    column->addSpacing(20);
    test_ = new QPushButton(AppIcon::icon(AppIconKind::notificationsActive, AppColors::color(AppColors::seed), 20),
                            t.miscNotifSendTest());
    test_->setObjectName(QStringLiteral("sendTestNotification"));
    test_->setProperty("look", QStringLiteral("outlined"));
    test_->setMinimumHeight(44);
    test_->setCursor(Qt::PointingHandCursor);
    // Without the reminder service there is nothing to send through.
    test_->setEnabled(ReminderStatus::canSendTest() && !testRunning_);
    connect(test_, &QPushButton::clicked, this, &NotificationSettingsScreen::sendTest);
    column->addWidget(test_);

    column->addSpacing(14);
    status_ = text(QString(), QString());
    status_->setObjectName(QStringLiteral("scheduledStatus"));
    status_->setAlignment(Qt::AlignCenter);
    column->addWidget(status_);
    showStatus();

    column->addSpacing(16);
    QFrame* battery = card(QStringLiteral("batteryHint"), QStringLiteral("#E3F2FD"), QStringLiteral("#BBDEFB"));
    auto* batteryRow = new QHBoxLayout(battery);
    batteryRow->setContentsMargins(14, 12, 14, 12);
    batteryRow->setSpacing(12);
    auto* batteryIcon = new QLabel(battery);
    batteryIcon->setPixmap(AppIcon::pixmap(AppIconKind::batterySaver, QColor(0x15, 0x65, 0xC0), 22, devicePixelRatioF()));
    batteryRow->addWidget(batteryIcon, 0, Qt::AlignTop);
    auto* batteryTexts = new QVBoxLayout();
    batteryTexts->setSpacing(6);
    batteryTexts->addWidget(text(t.miscNotifBatteryTitle(), QStringLiteral("color: #0D47A1; font-size: 14px; font-weight: 700;"), battery));
    batteryTexts->addWidget(text(t.miscNotifBatteryBody(), QStringLiteral("color: #1A237E; font-size: 12px;"), battery));
    batteryRow->addLayout(batteryTexts, 1);
    column->addWidget(battery);

    column->addSpacing(12);
    QLabel* footer = text(t.miscNotifLocalFooter(), QStringLiteral("color: %1; font-size: 11px;").arg(grey));
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
}

// A missing service outranks the count. After that an empty scheduled_ reads as unknown, while 0
// is a real value and is shown as a count.
void NotificationSettingsScreen::showStatus()
{
    if (!status_)
        return;
    const AppLocalizations& t = texts();
    if (serviceMissing_) {
        status_->setText(t.settingsNotifServiceMissingStatus());
        status_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600; background: transparent;")
                                   .arg(QColor::fromRgba(AppColors::danger).name()));
        return;
    }
    status_->setText(scheduled_ ? t.miscNotifScheduled(*scheduled_) : t.settingsNotifCountUnknown());
    status_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                               .arg(QColor::fromRgba(AppColors::muted).name()));
}

// The new state is taken over first and then saved. If the save fails a message appears, but the
// switch stays where the user put it and the rescheduling still runs.
void NotificationSettingsScreen::change(ReminderSwitches::Kind kind, bool on)
{
    // toggled also fires on setChecked, so a value equal to the state ends here without a save.
    if (state_.on[kind] == on)
        return;
    state_ = state_.with(kind, on);
    if (state_.save() != WriteResult::saved)
        AppFeedback::problem(this, texts().acctProfileSaveFailedRetry());
    QPointer<NotificationSettingsScreen> self(this);
    // The count is read from the callback, after the rescheduling; read at once it could still be
    // the old number.
    ReminderStatus::rescheduleAll([self] {
        if (self)
            self->readCount();
    });
}

void NotificationSettingsScreen::readCount()
{
    QPointer<NotificationSettingsScreen> self(this);
    ReminderStatus::pendingCount([self](std::optional<int> count) {
        if (!self)
            return;
        // A count that cannot be read stays as last shown rather than turning into 0.
        if (count)
            self->scheduled_ = count;
        self->showStatus();
    });
}

// One test at a time: testRunning_ blocks a second call until the callback clears it. The flag is
// a member and not just the button's state because a rebuild during the test makes a new button,
// which buildBody then creates disabled.
void NotificationSettingsScreen::sendTest()
{
    if (testRunning_)
        return;
    testRunning_ = true;
    if (test_)
        test_->setEnabled(false);
    QPointer<NotificationSettingsScreen> self(this);
    ReminderStatus::sendTest([self](bool shown) {
        if (!self)
            return;
        self->testRunning_ = false;
        // test_ is read when the answer comes, so it is the button of the latest build, not
        // necessarily the one that was clicked.
        if (self->test_)
            self->test_->setEnabled(ReminderStatus::canSendTest());
        const AppLocalizations& t = self->texts();
        if (shown)
            AppFeedback::info(self, t.miscNotifTestSent());
        else if (self->serviceMissing_)
            // The page already knows why: no setting of the user's is to blame.
            AppFeedback::problem(self, t.settingsNotifServiceMissingStatus());
        else
            AppFeedback::problem(self, t.settingsNotifTestFailed());
    });
}
