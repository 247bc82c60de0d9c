#pragma once

#include "features/account/AccountScreen.h"
#include "logic/cloud/CloudSync.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The account page with an account signed in: who it is and the profile in short, the
// state of the cloud copy with "Sync now" and the download, the card that says when
// this device holds another account's data, the administrators' activity log, and
// sign-out and deletion. It shares the page's busy flag and error text.
class AccountSignedInView : public QWidget {
    Q_OBJECT
public:
    AccountSignedInView(AccountScreen& screen, QWidget* parent);

    // Shown for `user`: loads the cloud facts and the profile once per signed-in period.
    void enter(const CloudUser& user);
    void refreshOtherAccount();
    // Reads the cloud copy's facts again (after a sync changed them).
    void loadRemote();
    void showPageError(const QString& text);

    // "Sync now": the automatic decision at once; a conflict is asked, never overwritten.
    void syncNow();
    // "Download from the cloud", after its question.
    void download();
    void downloadConfirmed();
    void signOut();
    void signOutConfirmed();
    void deleteAccount();
    void deleteAccountConfirmed();

    QWidget* syncSection() const { return syncBox_; }
    QLabel* statusLine() const { return status_; }
    QLabel* syncMessage() const { return syncMessage_; }
    QWidget* otherAccountCard() const { return otherCard_; }
    QPushButton* otherAccountButton() const { return otherButton_; }
    QPushButton* syncNowButton() const { return syncNow_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* signOutButton() const { return signOut_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* profileButton() const { return profileButton_; }
    QPushButton* activityLogButton() const { return activityLog_; }
    QLabel* userLabel() const { return user_; }
    QLabel* avatarLabel() const { return avatar_; }
    bool syncRunning() const { return syncRunning_; }
    bool remoteLoaded() const { return remoteLoaded_; }
    QLabel* profileText() const { return profileText_; }
    // Whether the profile card asks to complete the profile (the amber card).
    bool asksForProfile() const;

    // While the cloud does not answer, the page looks again this often.
    static constexpr int kRetryMs = 5000;

private:
    void loadProfile();
    void forgetAccountState();
    void setSyncRunning(bool running);
    void setSyncMessage(const QString& text, bool error);
    void refreshStatus();
    void refreshProfileCard();
    void refreshAvatar(bool shown, const QString& url);
    void refreshButtons();
    // Looks again at what the last look could not reach, once the cloud may be back.
    void retryLater();
    void retryNow();

    AccountScreen& screen_;
    std::optional<CloudSnapshotInfo> remote_;
    bool remoteLoaded_ = false;
    bool remoteLoading_ = false;
    bool cloudUnreachable_ = false; // the last look at the cloud did not reach it
    bool profileLoaded_ = false;
    bool profileLoading_ = false;
    bool profileUnread_ = false; // the last look at the profile did not reach the cloud
    std::optional<AccountScreen::Routines::ProfileCard> profile_;
    bool admin_ = false;
    std::optional<QString> otherAccount_;
    bool syncRunning_ = false;
    // The control that had the focus when a run disabled it, and where the toolkit moved
    // the focus then: the focus goes back when the run ends, unless the user moved it.
    QPointer<QWidget> focusBeforeRun_;
    QPointer<QWidget> focusDuringRun_;

    QLabel* user_ = nullptr;
    QWidget* profileCard_ = nullptr;
    QLabel* profileText_ = nullptr;
    QLabel* avatar_ = nullptr;
    quint64 avatarRequest_ = 0;
    QPushButton* profileButton_ = nullptr;
    QWidget* syncBox_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* otherCard_ = nullptr;
    QLabel* otherText_ = nullptr;
    QPushButton* otherButton_ = nullptr;
    QLabel* syncMessage_ = nullptr;
    QLabel* pageError_ = nullptr;
    QPushButton* syncNow_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* activityLog_ = nullptr;
    QPushButton* signOut_ = nullptr;
    QPushButton* delete_ = nullptr;
    QTimer* retry_ = nullptr;
};
