#pragma once

#include "features/settings/SettingsPage.h"
#include "logic/settings/ReminderSwitches.h"

#include <optional>

class QLabel;
class QPushButton;
class SettingsSwitch;

// The five reminder switches, a test notification and how many reminders are
// scheduled. Each switch is stored at once and the reminders are scheduled again.
class NotificationSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit NotificationSettingsScreen(QWidget* parent = nullptr);

    SettingsSwitch* switchOf(ReminderSwitches::Kind kind) const { return switches_[kind]; }
    QPushButton* testButton() const { return test_; }
    QString statusText() const;
    const ReminderSwitches& switches() const { return state_; }
    bool serviceMissing() const { return serviceMissing_; }

protected:
    void buildBody(QVBoxLayout* column, const AppLocalizations& t) override;
    QString title(const AppLocalizations& t) const override;

private:
    void change(ReminderSwitches::Kind kind, bool on);
    void readCount();
    void showStatus();
    void sendTest();

    ReminderSwitches state_;
    std::optional<int> scheduled_;
    bool serviceMissing_ = false;
    bool testRunning_ = false;
    SettingsSwitch* switches_[ReminderSwitches::kCount] = {};
    QPushButton* test_ = nullptr;
    QLabel* status_ = nullptr;
};
