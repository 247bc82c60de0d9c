/*
 * Builds the signed-in side of the account page and keeps it in step with cloud calls that answer
 * later. Entering starts one look at the cloud copy and one at the profile; the answers land in
 * cached fields, and the refresh methods redraw labels, cards and buttons from those fields alone.
 * A failed look arms a single-shot timer, which looks again while a user is signed in. Sync and
 * download share one running flag, while sign-out and deletion share the screen's busy flag, so
 * each pair excludes itself but not the other. Callbacks hold the view through a QPointer, because
 * it may be destroyed before an answer or a dialog choice arrives. A completed sign-out or
 * deletion ends by dropping the cached account state, so that the next entry loads afresh.
 */
#include "features/account/AccountSignedInView.h"

#include "core/AppIcon.h"
#include "core/DateTime.h"
#include "features/account/OtherAccountDialog.h"
#include "features/account/SyncConflictDialog.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/TrashSync.h"
#include "platform/cloud/BackendClient.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AvatarPicture.h"
#include "widgets/BusySpinner.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SessionGate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 560;
// One side length serves the label, the placeholder and the fetched picture. It is in logical
// pixels; the device pixel ratio is handed to the picture routines separately.
constexpr int kAvatarSide = 40;

// The style rule selects by object name, so the border and background stay on the frame and are
// not inherited by the labels inside it. The name must therefore be a valid style sheet
// identifier, and any later restyling has to use the same one.
QWidget* box(QWidget* parent, const QString& name, const QString& tint, const QString& border)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                             .arg(name, tint, border));
    return frame;
}

// The look is stored as a dynamic property that style sheet rules can select on. A filled button
// gets a white icon whatever ink is passed, so ink matters only for the other looks.
QPushButton* button(const QString& text, const QString& name, const QString& look, AppIconKind icon, QWidget* parent,
                    const QColor& ink = QColor(AppColors::seed))
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("look", look);
    b->setIcon(AppIcon::icon(icon, look == QLatin1String("filled") ? QColor(Qt::white) : ink, 18));
    b->setMinimumHeight(42);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Creates every widget once, including those that start hidden; later changes only set texts,
// styles and visibility. The screen is used for as long as the view lives, both for its routines
// and for its busy state, so it must outlive the view.
AccountSignedInView::AccountSignedInView(AccountScreen& screen, QWidget* parent) : QWidget(parent), screen_(screen)
{
    setObjectName(QStringLiteral("accountSignedIn"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("accountSignedInPage"));
    page->setStyleSheet(QStringLiteral("#accountSignedInPage { background: #F5F7F9; }"));
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 20, 16, 24);
    auto* content = new QWidget(page);
    content->setMaximumWidth(kMaxWidth);
    centre->addStretch(1);
    // The content takes nearly all the width until its maximum stops it, and the two stretches
    // share the rest. With 968 pixels between the margins it stays at 560 and about 204 remain on
    // each side; with 328 it gets about 322.
    centre->addWidget(content, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* mark = new QLabel(content);
    mark->setPixmap(AppIcon::icon(AppIconKind::verified, QColor(0x2E, 0x7D, 0x32), 56).pixmap(56, 56));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    auto* signedIn = new QLabel(t.acctSignedIn(), content);
    signedIn->setAlignment(Qt::AlignCenter);
    signedIn->setStyleSheet(QStringLiteral("color: #263238; font-size: 20px; font-weight: 800;"));
    column->addWidget(signedIn);
    user_ = new QLabel(content);
    user_->setObjectName(QStringLiteral("accountUser"));
    user_->setAlignment(Qt::AlignCenter);
    user_->setProperty("look", QStringLiteral("helpText"));
    column->addWidget(user_);
    // This banner stands at the top for errors of the whole page; results of a sync or download go
    // to the separate banner inside the sync box.
    pageError_ = accountBanner(content, QStringLiteral("accountPageError"));
    column->addWidget(pageError_);

    // The profile in short; its page belongs to the profile area.
    profileCard_ = box(content, QStringLiteral("accountProfileCard"), QStringLiteral("white"), QStringLiteral("#E0E0E0"));
    auto* profileRow = new QHBoxLayout(profileCard_);
    profileRow->setContentsMargins(14, 12, 14, 12);
    profileRow->setSpacing(12);
    avatar_ = new QLabel(profileCard_);
    avatar_->setObjectName(QStringLiteral("accountAvatar"));
    avatar_->setFixedSize(kAvatarSide, kAvatarSide);
    avatar_->hide();
    profileRow->addWidget(avatar_);
    profileText_ = new QLabel(profileCard_);
    profileText_->setObjectName(QStringLiteral("accountProfileText"));
    profileText_->setWordWrap(true);
    profileRow->addWidget(profileText_, 1);
    profileButton_ = button(t.acctEditProfile(), QStringLiteral("accountProfileButton"), QStringLiteral("outlined"),
                            AppIconKind::person, profileCard_);
    profileRow->addWidget(profileButton_);
    connect(profileButton_, &QPushButton::clicked, this, [this] {
        PageNavigator* navigator = PageNavigator::of(this);
        if (!navigator || !screen_.routines().profile)
            return;
        // The profile page can close after this view is gone, so the save callback tests the
        // pointer first. Clearing the loaded flag marks the cached profile as outdated, yet the
        // card keeps its present text until the new load answers.
        QPointer<AccountSignedInView> self(this);
        navigator->push(screen_.routines().profile(navigator, [self] {
            if (!self)
                return;
            self->profileLoaded_ = false;
            self->loadProfile();
        }));
    });
    profileCard_->setVisible(bool(screen_.routines().profile));
    column->addWidget(profileCard_);

    syncBox_ = box(content, QStringLiteral("accountSyncSection"), QStringLiteral("#ECEFF1"), QStringLiteral("#CFD8DC"));
    auto* sync = new QVBoxLayout(syncBox_);
    sync->setContentsMargins(16, 14, 16, 14);
    sync->setSpacing(10);
    auto* titleRow = new QHBoxLayout();
    auto* cloudIcon = new QLabel(syncBox_);
    cloudIcon->setPixmap(AppIcon::icon(AppIconKind::cloud, QColor(AppColors::seed), 22).pixmap(22, 22));
    titleRow->addWidget(cloudIcon);
    auto* syncTitle = new QLabel(t.acctSyncTitle(), syncBox_);
    syncTitle->setStyleSheet(QStringLiteral("color: #263238; font-size: 16px; font-weight: 800;"));
    titleRow->addWidget(syncTitle, 1);
    sync->addLayout(titleRow);
    status_ = new QLabel(syncBox_);
    status_->setObjectName(QStringLiteral("accountSyncStatus"));
    status_->setWordWrap(true);
    sync->addWidget(status_);
    sync->addWidget(new HintCard(QStringLiteral("account_sync_auto"), AppIconKind::tip, t.acctSyncAutoNote(), syncBox_));
    otherCard_ = box(syncBox_, QStringLiteral("accountOtherAccountCard"), QStringLiteral("#FFF3E0"), QStringLiteral("#FFCC80"));
    auto* other = new QVBoxLayout(otherCard_);
    other->setContentsMargins(12, 10, 12, 10);
    otherText_ = new QLabel(otherCard_);
    otherText_->setWordWrap(true);
    other->addWidget(otherText_);
    otherButton_ = button(t.acctOtherAccountCardButton(), QStringLiteral("accountOtherAccountButton"), QStringLiteral("outlined"),
                          AppIconKind::warning, otherCard_, QColor(AppColors::warningOrange));
    other->addWidget(otherButton_, 0, Qt::AlignLeft);
    connect(otherButton_, &QPushButton::clicked, this, [this] {
        QPointer<AccountSignedInView> self(this);
        // The choice itself is not needed here: whatever was picked, the card is redrawn from what
        // the sync service now reports as the owner.
        OtherAccountDialog::ask(this, false, [self](OtherAccountChoice) {
            if (self)
                self->refreshOtherAccount();
        });
    });
    otherCard_->hide();
    sync->addWidget(otherCard_);
    syncMessage_ = accountBanner(syncBox_, QStringLiteral("accountSyncMessage"));
    sync->addWidget(syncMessage_);
    syncNow_ = button(t.acctSyncNow(), QStringLiteral("accountSyncNow"), QStringLiteral("filled"), AppIconKind::upload, syncBox_);
    connect(syncNow_, &QPushButton::clicked, this, &AccountSignedInView::syncNow);
    sync->addWidget(syncNow_);
    download_ = button(t.acctDownloadFromCloud(), QStringLiteral("accountDownload"), QStringLiteral("text"),
                       AppIconKind::download, syncBox_);
    connect(download_, &QPushButton::clicked, this, &AccountSignedInView::download);
    sync->addWidget(download_, 0, Qt::AlignHCenter);
    column->addWidget(syncBox_);

    // The label is the same in every language.
    activityLog_ = button(QStringLiteral("Registro azioni"), QStringLiteral("accountActivityLog"), QStringLiteral("outlined"),
                          AppIconKind::history, content);
    // Stays hidden until a profile load reports an administrator; refreshProfileCard makes that
    // decision.
    activityLog_->hide();
    connect(activityLog_, &QPushButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && screen_.routines().activityLog)
            navigator->push(screen_.routines().activityLog(navigator));
    });
    column->addWidget(activityLog_);

    signOut_ = button(t.acctSignOut(), QStringLiteral("accountSignOut"), QStringLiteral("outlined"), AppIconKind::lock, content,
                      QColor(AppColors::danger));
    signOut_->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; border-color: #EF9A9A; }"));
    connect(signOut_, &QPushButton::clicked, this, &AccountSignedInView::signOut);
    column->addWidget(signOut_);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);
    delete_ = button(t.acctDeleteAccount(), QStringLiteral("accountDelete"), QStringLiteral("text"), AppIconKind::deleteForever,
                     content, QColor(AppColors::danger));
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; font-size: 12px; }"));
    connect(delete_, &QPushButton::clicked, this, &AccountSignedInView::deleteAccount);
    column->addWidget(delete_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(page);
    // Sign-out and deletion are enabled by the screen's busy state, which can also change outside
    // this view, so the buttons are recomputed on its signal.
    connect(&screen_, &AccountScreen::busyChanged, this, [this] { refreshButtons(); });
    // The timer fires once per arming. Each failed look arms it again through retryLater, so the
    // looks stop by themselves as soon as nothing fails any more.
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &AccountSignedInView::retryNow);
    // These two calls come last because they touch the status label, all four action buttons, the
    // profile card and the activity log button, which must exist by then.
    refreshStatus();
    refreshProfileCard();
}

// May be called repeatedly for the same user: the flags tested here turn later calls into a mere
// update of the name line. An account without an e-mail address is shown by its id.
void AccountSignedInView::enter(const CloudUser& user)
{
    user_->setText(user.email.isEmpty() ? user.id : user.email);
    QPointer<AccountSignedInView> self(this);
    // After the frame, and only once per signed-in period.
    if (!remoteLoaded_ && !remoteLoading_)
        QTimer::singleShot(0, this, [self] {
            // Tested again because two calls can queue two shots before the first one runs. The
            // first sets the loading flag, and the second then finds it and does nothing.
            if (self && !self->remoteLoaded_ && !self->remoteLoading_)
                self->loadRemote();
        });
    if (!profileLoaded_)
        QTimer::singleShot(0, this, [self] {
            if (self && !self->profileLoaded_)
                self->loadProfile();
        });
}

// Asks the cloud what it knows of its copy and stores the answer for refreshStatus. The loaded
// flag is set even after a failure, so entering the page again does not start another look; from
// there on the retry timer is in charge.
void AccountSignedInView::loadRemote()
{
    // Comes before the cloud call so that the card about another account's data is up to date even
    // if the cloud never answers.
    refreshOtherAccount();
    remoteLoading_ = true;
    refreshStatus();
    QPointer<AccountSignedInView> self(this);
    CloudSyncService::remoteInfo([self](CloudSyncAnswer<CloudSnapshotInfo> answer) {
        if (!self)
            return;
        // A cloud that cannot be reached says nothing about its copy: the facts known
        // before stay, and the status no longer claims a check under way.
        self->cloudUnreachable_ = !answer.ok();
        // A successful answer without a copy clears what was known, and the status then reads as
        // not synced yet. Only a failed answer leaves the old facts standing.
        if (answer.ok())
            self->remote_ = answer.value && answer.value->exists ? answer.value : std::nullopt;
        self->remoteLoading_ = false;
        self->remoteLoaded_ = true;
        self->refreshStatus();
        if (!answer.ok())
            self->retryLater();
        else if (self->profileUnread_)
            // The cloud answers again: the profile it could not give before is read now.
            self->loadProfile();
    });
}

// Starting an active QTimer again would restart its interval, so frequent failures could push the
// next look ever further away. An armed timer is therefore left to run out.
void AccountSignedInView::retryLater()
{
    if (!retry_->isActive())
        retry_->start();
}

// Without a signed-in user the chain of retries ends here, since nothing arms the timer again. An
// unreachable cloud is dealt with before an unread profile, because a successful loadRemote goes
// on to load that profile itself.
void AccountSignedInView::retryNow()
{
    if (!CloudSyncService::currentUser())
        return;
    // Covered by another page, or a sync under way: the look waits for its turn. A probe
    // already under way looks again itself if it fails.
    if (!isVisible() || syncRunning_) {
        retryLater();
        return;
    }
    if (cloudUnreachable_) {
        if (!remoteLoading_)
            loadRemote();
    } else if (profileUnread_) {
        loadProfile();
    }
}

// Two kinds of emptiness differ here: no value means there is no other account and hides the card,
// while an empty label means there is one whose owner is not known, so the card shows with a
// general wording.
void AccountSignedInView::refreshOtherAccount()
{
    otherAccount_ = CloudSyncService::otherAccountOwnerLabel();
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (otherAccount_)
        otherText_->setText(t.acctOtherAccountCard(otherAccount_->isEmpty() ? t.mainOtherAccountUnknown() : *otherAccount_));
    otherCard_->setVisible(otherAccount_.has_value());
}

// Does nothing without the routine or while a load is running, so callers need not check either. A
// load that was read but brought no card counts as loaded: the account then has no profile, and
// the card asks for one.
void AccountSignedInView::loadProfile()
{
    if (!screen_.routines().loadProfile || profileLoading_)
        return;
    profileLoading_ = true;
    QPointer<AccountSignedInView> self(this);
    screen_.routines().loadProfile(this, [self](AccountScreen::Routines::ProfileLoad load) {
        if (!self)
            return;
        self->profileLoading_ = false;
        self->profileUnread_ = !load.read;
        if (!load.read) {
            // Nothing was learnt: what the card showed stays, and the page looks again.
            self->retryLater();
            return;
        }
        self->profile_ = std::move(load.card);
        self->admin_ = load.admin;
        // The flag must be set before the redraw, because refreshProfileCard ignores the stored
        // profile until it is true.
        self->profileLoaded_ = true;
        self->refreshProfileCard();
    });
}

// False until a load has succeeded, so a slow or unreachable cloud does not make the card ask for
// a profile the user may already have. After that, a missing profile and one without a role are
// treated alike.
bool AccountSignedInView::asksForProfile() const
{
    return profileLoaded_ && (!profile_ || !profile_->hasRole);
}

// Redraws the card, the avatar and the activity log entry from the cached profile, and may be
// called at any time. Before the first load it gives the plain card with no text and no picture.
void AccountSignedInView::refreshProfileCard()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool needed = asksForProfile();
    profileCard_->setStyleSheet(needed ? QStringLiteral("#accountProfileCard { background: #FFF8E1; border: 1px solid #FFE082;"
                                                        " border-radius: 14px; }")
                                       : QStringLiteral("#accountProfileCard { background: white; border: 1px solid #E0E0E0;"
                                                        " border-radius: 14px; }"));
    if (needed) {
        profileText_->setText(t.acctCompleteProfilePrompt());
        profileButton_->setText(t.acctCompleteProfile());
    } else {
        QString text;
        // The name is trimmed and joined to the role: " Jo " with the role label "Coach" gives "Jo
        // · Coach". A name of spaces only leaves "Coach" alone, without a stray separator.
        if (profileLoaded_ && profile_)
            text = profile_->displayName.trimmed().isEmpty() ? profile_->roleLabel
                                                              : profile_->displayName.trimmed() + QStringLiteral(" · ")
                                                                    + profile_->roleLabel;
        profileText_->setText(text);
        profileButton_->setText(t.acctEditProfile());
    }
    profileText_->setVisible(!profileText_->text().isEmpty());
    // The picture beside the name, as the profile has it (a person icon without one).
    const bool withAvatar = !needed && profileLoaded_ && profile_;
    refreshAvatar(withAvatar, withAvatar ? profile_->avatarUrl : QString());
    activityLog_->setVisible(admin_ && bool(screen_.routines().activityLog));
}

// Shows the placeholder at once and replaces it when the picture arrives, so a missing address or
// a failed fetch simply leaves the person icon.
void AccountSignedInView::refreshAvatar(bool shown, const QString& url)
{
    const qreal ratio = devicePixelRatioF();
    avatar_->setVisible(shown);
    avatar_->setProperty("showsPicture", false);
    // Counted up on every call, also when the avatar is being hidden, which makes any fetch still
    // under way outdated. If request 3 is pending and a redraw starts number 4, the answer to 3 is
    // dropped when it comes.
    const quint64 request = ++avatarRequest_;
    avatar_->setPixmap(AvatarPicture::placeholder(kAvatarSide, ratio));
    if (!shown || url.isEmpty())
        return;
    QPointer<AccountSignedInView> self(this);
    ProfileService::fetchAvatar(url, [self, request](std::optional<QImage> image) {
        // Only the newest profile's picture is shown.
        if (!self || request != self->avatarRequest_ || !image)
            return;
        // The ratio is read anew because the window may have moved to a screen with another one
        // while the picture was loading.
        self->avatar_->setPixmap(AvatarPicture::round(*image, kAvatarSide, self->devicePixelRatioF()));
        self->avatar_->setProperty("showsPicture", true);
    });
}

void AccountSignedInView::refreshStatus()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    status_->setVisible(true);
    // While the cloud counts as unreachable, a repeated look does not switch the text to
    // "checking"; the flag is cleared only by a successful answer. Otherwise the line would change
    // back and forth with each retry.
    if (remoteLoading_ && !cloudUnreachable_) {
        status_->setText(t.acctCheckingCloud());
    } else if (!remote_ || !remote_->updatedAtMs) {
        // Also while the cloud cannot be reached and nothing is known of its copy.
        status_->setText(t.acctNotSyncedYet());
    } else {
        // The stored time is in milliseconds and the converter takes microseconds, hence the
        // factor: 1700000000000 becomes 1700000000000000. It is read as UTC and turned into local
        // time before formatting in the effective locale.
        const QString time = AppLocale::effectiveLocale().toString(
            DateTime::fromMicrosSinceEpoch(*remote_->updatedAtMs * 1000, true).toLocal().toQDateTime(),
            QStringLiteral("d MMM yyyy, HH:mm"));
        status_->setText(QStringLiteral("✓ ") + (remote_->deviceLabel.isEmpty() ? t.acctSyncedAt(time)
                                                                              : t.acctSyncedAtDevice(time, remote_->deviceLabel)));
    }
    refreshButtons();
}

void AccountSignedInView::refreshButtons()
{
    // While another device holds the account "Sync now" could send nothing: it stands
    // disabled with the take-over as its tooltip, and comes back when the account does.
    SessionGate::hold(syncNow_, !syncRunning_);
    // The download depends only on the running flag and is not held back by the session gate,
    // unlike "Sync now". The two buttons below follow the screen's busy state instead, so a sync
    // under way does not block them.
    download_->setEnabled(!syncRunning_);
    signOut_->setEnabled(!screen_.busy());
    delete_->setEnabled(!screen_.busy());
}

// Every start must be matched by one call with false, which enables the buttons again and gives
// the keyboard focus back to the button that started the run.
void AccountSignedInView::setSyncRunning(bool running)
{
    // Disabling the focused button hands the focus on down the page, to "Sign out", where
    // the next Enter would sign the user out instead of trying again.
    QWidget* focused = window()->focusWidget();
    if (running)
        focusBeforeRun_ = focused == syncNow_ || focused == download_ ? focused : nullptr;
    syncRunning_ = running;
    refreshButtons();
    if (running) {
        // Remembers where the focus landed when the button was disabled. If it is still there at
        // the end, the user has not moved it and it may go back; if it is elsewhere, the user's
        // own choice stands.
        focusDuringRun_ = window()->focusWidget();
        return;
    }
    QWidget* back = focusBeforeRun_;
    focusBeforeRun_ = nullptr;
    // Tested after the buttons were refreshed, because the session gate can keep "Sync now"
    // disabled although the run is over, and a disabled or hidden button cannot take the focus.
    if (back && back->isEnabled() && back->isVisible()
        && (window()->focusWidget() == focusDuringRun_ || !window()->focusWidget()))
        back->setFocus(Qt::OtherFocusReason);
}

void AccountSignedInView::setSyncMessage(const QString& text, bool error)
{
    setAccountBanner(syncMessage_, text, error);
}

void AccountSignedInView::showPageError(const QString& text)
{
    setAccountBanner(pageError_, text, true);
}

// Runs one sync pass and turns its outcome into a message. The running flag stays set while a
// follow-up question is open, so neither sync nor download can start until finish or unreachable
// clears it.
void AccountSignedInView::syncNow()
{
    if (syncRunning_)
        return;
    setSyncRunning(true);
    setSyncMessage({}, false);
    QPointer<AccountSignedInView> self(this);
    // The usual end of a run: show the message, release the buttons, then look at the cloud copy
    // again so that the status line shows the new time. An empty message leaves the banner as it
    // was cleared at the start.
    auto finish = [self](const QString& message, bool error) {
        if (!self)
            return;
        if (!message.isEmpty())
            self->setSyncMessage(message, error);
        self->setSyncRunning(false);
        self->loadRemote();
    };
    // A pass that could not reach the cloud: a check started now would only wait for
    // the same outage, so the status keeps what is known instead of "Checking".
    auto unreachable = [self](const QString& message) {
        if (!self)
            return;
        self->setSyncMessage(message, true);
        self->setSyncRunning(false);
        // Set before the redraw, so that the status keeps to known facts, and because retryNow
        // goes by this flag when it decides to look at the cloud copy.
        self->cloudUnreachable_ = true;
        self->refreshStatus();
        self->retryLater();
    };
    CloudSyncService::syncNow([self, finish, unreachable](AutoSyncOutcome outcome, IdleReason reason) {
        if (!self)
            return;
        const AppLocalizations& t = AppLocale::textsOf(self);
        // The trash follows a pass that pushed, pulled or found nothing to do: what the
        // online trash had no room for is said after what the pass did.
        const int trashKeptLocal = int(TrashKeptHere::ids().size());
        // Used only within this callback, so holding the texts by reference is fine. Any item kept
        // here turns the banner into an error, even after a successful pass: with 2 items the
        // upload message is followed by a second line stating that number.
        auto told = [&t, finish, trashKeptLocal](const QString& message, bool error) {
            if (trashKeptLocal > 0)
                finish(message + u'\n' + t.trashSyncKeptLocal(trashKeptLocal), true);
            else
                finish(message, error);
        };
        switch (outcome) {
        case AutoSyncOutcome::pushed:
            told(t.acctUploadedToCloud(), false);
            return;
        case AutoSyncOutcome::pulled: {
            // Taking the report tells whether parts of the pulled copy were left out; a single
            // skipped item is enough to call the result incomplete and show it as an error.
            const bool skipped = CloudSyncService::takeSkippedReport() > 0;
            told(skipped ? t.acctSyncIncomplete() : t.acctDownloaded(), skipped);
            return;
        }
        case AutoSyncOutcome::nothing:
            // Nothing was sent: say why, never "uploaded".
            switch (reason) {
            case IdleReason::inStep:
                told(t.acctSyncInStep(), false);
                return;
            case IdleReason::nothingToSync:
                told(t.acctSyncNothingYet(), false);
                return;
            // This and the two cases below use finish directly, as no pass took place here and
            // there is nothing to say about the trash.
            case IdleReason::otherDevice:
                finish(SessionGate::text(self), true);
                return;
            case IdleReason::anotherPass:
                finish(t.acctSyncAlreadyRunning(), true);
                return;
            case IdleReason::demoData:
                finish(t.acctSyncPausedForTour(), true);
                return;
            }
            return;
        case AutoSyncOutcome::notLoggedIn:
            finish(t.acctSyncLoginRequired(), true);
            return;
        case AutoSyncOutcome::error:
            unreachable(CloudSyncService::takeLastProblem().value_or(t.acctUploadFailedCheckConnection()));
            return;
        case AutoSyncOutcome::otherAccount:
            // Any choice ends the run without a message. The loadRemote call inside finish also
            // redraws the other-account card, so the result of the choice becomes visible there.
            OtherAccountDialog::ask(self, false, [finish](OtherAccountChoice) { finish({}, false); });
            return;
        case AutoSyncOutcome::conflict:
        case AutoSyncOutcome::deletedHere:
        case AutoSyncOutcome::emptiedElsewhere: {
            // Both sides changed, or everything was deleted here or on another device: the
            // user says which one stays.
            const auto question = outcome == AutoSyncOutcome::deletedHere ? SyncConflictDialog::Question::deletedHere
                : outcome == AutoSyncOutcome::emptiedElsewhere            ? SyncConflictDialog::Question::emptiedElsewhere
                                                                          : SyncConflictDialog::Question::bothChanged;
            SyncConflictDialog::ask(self, [self, finish, question](SyncConflictDialog::Choice choice) {
                if (!self)
                    return;
                const AppLocalizations& texts = AppLocale::textsOf(self);
                if (choice == SyncConflictDialog::Choice::thisDevice) {
                    // Keeping this device's state after everything was deleted here means sending
                    // the emptied state, so the success text speaks of emptying rather than of an
                    // upload.
                    const QString done = question == SyncConflictDialog::Question::deletedHere ? texts.mainSyncWipedEmptied()
                                                                                               : texts.acctUploadedToCloud();
                    CloudSyncService::pushSnapshot([finish, done](CloudSyncAnswer<bool> answer) {
                        finish(answer.ok() ? done : answer.failure->message, !answer.ok());
                    });
                } else if (choice == SyncConflictDialog::Choice::cloud) {
                    // An emptied copy is taken as the truth (this device empties too); any
                    // other is merged in.
                    const bool emptyHere = question == SyncConflictDialog::Question::emptiedElsewhere;
                    CloudSyncService::pullSnapshot(emptyHere, [finish, emptyHere, texts = &texts](CloudSyncAnswer<BackupResult> answer) {
                        if (!answer.ok())
                            finish(answer.failure->message, true);
                        else if (answer.value && answer.value->skipped > 0)
                            finish(texts->acctSyncIncomplete(), true);
                        else
                            finish(emptyHere ? texts->mainSyncEmptiedHere() : texts->acctDownloaded(), false);
                    });
                } else {
                    // Closing the question without choosing a side sends and fetches nothing; the
                    // run still has to be ended, or the buttons would stay disabled.
                    finish({}, false);
                }
            }, question);
            return;
        }
        }
    });
}

// Only asks; the work is in downloadConfirmed. The dialog is opened without blocking, so this
// method returns before the user has answered.
void AccountSignedInView::download()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.acctDownloadTitle(), t.acctDownloadBody(), this);
    dialog->setObjectName(QStringLiteral("accountDownloadDialog"));
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, nullptr);
    QPointer<AccountSignedInView> self(this);
    dialog->addButton(t.acctDownloadConfirm(), AlertDialog::ButtonStyle::filled, [self] {
        if (self)
            self->downloadConfirmed();
    });
    dialog->open();
}

void AccountSignedInView::downloadConfirmed()
{
    // Checked at confirmation and not only by the disabled button, because time passes between
    // opening the dialog and answering it.
    if (syncRunning_)
        return;
    setSyncRunning(true);
    setSyncMessage({}, false);
    QPointer<AccountSignedInView> self(this);
    CloudSyncService::pullSnapshot(false, [self](CloudSyncAnswer<BackupResult> answer) {
        if (!self)
            return;
        const AppLocalizations& t = AppLocale::textsOf(self);
        self->setSyncRunning(false);
        if (!answer.ok()) {
            // Data belonging to another account calls for a decision rather than an error text, so
            // the dialog takes the place of the banner. The buttons were already released above.
            if (answer.failure->kind == CloudSyncFailure::Kind::otherAccount) {
                OtherAccountDialog::ask(self, false, [self](OtherAccountChoice) {
                    if (self)
                        self->refreshOtherAccount();
                });
                return;
            }
            // Four results are told apart here: a failure with its own message, a success without
            // a value because the cloud had nothing, a copy with skipped parts, and a complete
            // one. Only the second and the last are not shown as errors.
            self->setSyncMessage(answer.failure->message, true);
        } else if (!answer.value) {
            self->setSyncMessage(t.acctNothingToDownload(), false);
        } else if (answer.value->skipped > 0) {
            self->setSyncMessage(t.acctSyncIncomplete(), true);
        } else {
            self->setSyncMessage(t.acctDownloaded(), false);
        }
    });
}

void AccountSignedInView::signOut()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.acctSignOutConfirmTitle(), t.acctSignOutConfirmBody(), this);
    dialog->setObjectName(QStringLiteral("accountSignOutDialog"));
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, nullptr);
    QPointer<AccountSignedInView> self(this);
    dialog->addButton(LocaleCase::upper(t, t.acctSignOut()), AlertDialog::ButtonStyle::filled, [self] {
        if (self)
            self->signOutConfirmed();
    });
    dialog->open();
}

// The screen stays busy until the service reports back, which keeps deletion from starting
// meanwhile. The account state is dropped only then, so the page keeps its content while the
// sign-out runs.
void AccountSignedInView::signOutConfirmed()
{
    if (screen_.busy())
        return;
    screen_.setBusy(true);
    QPointer<AccountSignedInView> self(this);
    CloudSyncService::signOut([self] {
        if (!self)
            return;
        self->screen_.setBusy(false);
        self->forgetAccountState();
    });
}

void AccountSignedInView::deleteAccount()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.acctDeleteAccountTitle(), t.acctDeleteAccountBody(), this);
    dialog->setObjectName(QStringLiteral("accountDeleteDialog"));
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, nullptr);
    QPointer<AccountSignedInView> self(this);
    dialog->addButton(
        LocaleCase::upper(t, t.commonDelete()), AlertDialog::ButtonStyle::destructive,
        [self] {
            if (self)
                self->deleteAccountConfirmed();
        },
        QColor(AppColors::danger));
    dialog->open();
}

// Works in a fixed order: the avatar picture, the account on the server, the sign-out, then the
// local state. Busy is set once at the start and released either on a refused deletion or after
// the sign-out.
void AccountSignedInView::deleteAccountConfirmed()
{
    if (screen_.busy())
        return;
    screen_.setBusy(true);
    setSyncMessage({}, false);
    screen_.setError({});
    QPointer<AccountSignedInView> self(this);
    // Made a separate step so that it can run directly or as the continuation of the avatar
    // removal. A refusal ends here with a page error; the user stays signed in and the cached
    // state is kept.
    auto removeAccount = [self] {
        BackendClient::current().rpc(QStringLiteral("delete_own_account"), {}, [self](CloudResult<QJsonValue> answer) {
            if (!self)
                return;
            if (!answer.ok()) {
                const AppLocalizations& t = AppLocale::textsOf(self);
                const CloudError& error = answer.error();
                // Lower case serves the comparison only; the user is shown the message as
                // received. "Function delete_own_account() does not exist" contains both parts and
                // gets the text about the missing function, other server errors are quoted, and
                // the remaining kinds ask for another try.
                const QString message = error.message.toLower();
                if (error.kind == CloudError::Kind::server && message.contains(QStringLiteral("function"))
                    && message.contains(QStringLiteral("does not exist")))
                    self->screen_.setError(t.acctDeleteFunctionMissing());
                else if (error.kind == CloudError::Kind::server)
                    self->screen_.setError(t.acctDeleteFailedWithMessage(error.message));
                else
                    self->screen_.setError(t.acctDeleteFailedRetry());
                self->screen_.setBusy(false);
                return;
            }
            // Deleting the account on the server does not clear the session held here, so a
            // sign-out follows before the view forgets the account.
            CloudSyncService::signOut([self] {
                if (!self)
                    return;
                self->screen_.setBusy(false);
                self->forgetAccountState();
            });
        });
    };
    if (screen_.routines().deleteAvatar)
        screen_.routines().deleteAvatar(removeAccount);
    else
        removeAccount();
}

// Returns the view to its state before any load, so that nothing of one account is shown to the
// next one who signs in. The cleared loaded flags are what makes the next enter ask the cloud
// again.
void AccountSignedInView::forgetAccountState()
{
    // An armed timer belongs to the account being left; stopping it keeps an old retry from firing
    // into the next session.
    retry_->stop();
    remote_.reset();
    remoteLoaded_ = false;
    cloudUnreachable_ = false;
    profile_.reset();
    profileLoaded_ = false;
    profileUnread_ = false;
    admin_ = false;
    setSyncMessage({}, false);
    screen_.forgetTypedValues();
    // Redrawing comes after all fields are cleared, as both methods read them: the status falls
    // back to not synced, the activity log entry disappears, and the avatar is hidden with any
    // pending picture made outdated.
    refreshStatus();
    refreshProfileCard();
}
