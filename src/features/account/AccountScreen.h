#pragma once

#include "logic/tours/ScreenTours.h"
#include "platform/cloud/CloudError.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AccountSignedInView;
class AppLocalizations;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class TopBar;

// The account page, opened from the drawer: with nobody signed in (or a user signed
// in anonymously to follow a team) it offers sign-in, sign-up and the password-reset
// mail; with a signed-in account it shows the account's view (sync, sign-out,
// deletion). The view follows the backend's session on every change.
class AccountScreen : public QWidget {
    Q_OBJECT
public:
    // What the account page opens of other areas; an unset routine hides its entry.
    struct Routines {
        // The profile as the account's card shows it.
        struct ProfileCard {
            bool hasRole = false;
            QString displayName; // first and last name
            QString roleLabel;
            QString avatarUrl;
        };
        // What a look at the signed-in user's profile found.
        struct ProfileLoad {
            bool read = false;               // the cloud answered; nothing is known otherwise
            std::optional<ProfileCard> card; // none: the account has no profile yet
            bool admin = false;
        };
        // Loads the signed-in user's profile and whether the user is an administrator.
        std::function<void(QObject* context, std::function<void(ProfileLoad)>)> loadProfile;
        // The profile page; `saved` runs when it closes after a save.
        std::function<QWidget*(QWidget* parent, std::function<void()> saved)> profile;
        // The administrators' activity log page.
        std::function<QWidget*(QWidget* parent)> activityLog;
        // Removes the stored avatar picture before the account goes (failures ignored).
        std::function<void(std::function<void()> done)> deleteAvatar;
    };

    explicit AccountScreen(Routines routines = {}, QWidget* parent = nullptr);
    ~AccountScreen() override;

    // The field checks, as the form applies them: the message, or nothing.
    static std::optional<QString> emailProblem(const QString& typed, const AppLocalizations& t);
    static std::optional<QString> passwordProblem(const QString& typed, const AppLocalizations& t);
    // The text for a refused sign-in, sign-up or reset.
    static QString authError(const CloudError& error, const AppLocalizations& t);

    // The address the confirmation and reset mails lead to.
    static QString redirectAddress(const QString& page);

    bool signUpMode() const { return signUp_; }
    void setSignUpMode(bool signUp);
    bool busy() const { return busy_; }
    std::optional<QString> role() const { return role_; }
    void setRole(const std::optional<QString>& role);
    QString errorText() const { return error_; }
    QString infoText() const { return info_; }
    void setError(const QString& text);
    void setInfo(const QString& text);
    void setBusy(bool busy);

    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    QLineEdit* firstNameField() const { return firstName_; }
    QLineEdit* lastNameField() const { return lastName_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* modeLink() const { return modeLink_; }
    // Shown above the form in a copy without a cloud server.
    QLabel* noCloudNotice() const { return noCloudBanner_; }
    QPushButton* resetLink() const { return resetLink_; }
    QPushButton* roleButton(const QString& role) const;
    // The message a field shows under it (empty when none).
    QString fieldMessage(QLineEdit* field) const;
    AccountSignedInView* signedInView() const { return signedIn_; }
    bool showsSignedIn() const;
    const Routines& routines() const { return routines_; }

    void submit();
    // Asks for the address and sends the reset mail.
    void resetPassword();
    // Sends the reset mail to `address` (what the dialog does once answered).
    void sendReset(const QString& address);
    // Clears the inputs and the banners (sign-out and deletion).
    void forgetTypedValues();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QWidget* buildSignedOut();
    QLineEdit* field(const QString& label, const QString& name, QWidget* parent, QVBoxLayout* column);
    void refreshView();
    void refreshSignedOut();
    bool validate();
    void afterSignIn(bool startSession);
    void registerTours();

    Routines routines_;
    bool signUp_ = false;
    bool busy_ = false;
    std::optional<QString> role_;
    QString error_;
    QString info_;

    TopBar* bar_ = nullptr;
    QStackedLayout* views_ = nullptr;
    QWidget* signedOut_ = nullptr;
    AccountSignedInView* signedIn_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* signUpBlock_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* firstName_ = nullptr;
    QLineEdit* lastName_ = nullptr;
    QPushButton* eye_ = nullptr;
    QList<QPushButton*> roles_;
    QLabel* noCloudBanner_ = nullptr;
    QLabel* errorBanner_ = nullptr;
    QLabel* infoBanner_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* modeLink_ = nullptr;
    QPushButton* resetLink_ = nullptr;
    QWidget* busySpinner_ = nullptr;
    ScreenTours::Registration tours_;
};

// The tinted message box of the account page: red with an error mark, or green with
// a check, the mark in front of the text.
QLabel* accountBanner(QWidget* parent, const QString& name);
void setAccountBanner(QLabel* banner, const QString& text, bool error);
