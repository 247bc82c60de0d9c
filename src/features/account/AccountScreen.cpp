/*
 * Shows either a sign-in and sign-up form or, once the client reports a user, the signed-in view.
 * refreshView chooses between them whenever the authentication state changes, while
 * refreshSignedOut redraws the form from the mode, role, busy flag and server setup. submit checks
 * the input, marks the page busy and sends the request; a successful answer goes on to
 * afterSignIn, which claims the session, syncs and may ask about another account before the page
 * is released. Answers arrive later, so the callbacks hold a QPointer and stop if the page is
 * gone.
 */
#include "features/account/AccountScreen.h"

#include "core/AppIcon.h"
#include "features/account/AccountSignedInView.h"
#include "features/account/OtherAccountDialog.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/SessionService.h"
#include "logic/settings/UpdateSettings.h"
#include "platform/cloud/BackendClient.h"
#include "widgets/AlertDialog.h"
#include "widgets/BusySpinner.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 520;

// The order matters: the chips are appended to roles_ in this order, and roleButton and
// refreshSignedOut match a chip to its key by position. The chosen key is also what sign-up sends
// as the role.
const QStringList& roleKeys()
{
    static const QStringList keys{QStringLiteral("coach"), QStringLiteral("athlete"), QStringLiteral("guest")};
    return keys;
}

// Any key other than coach and athlete gets the guest label.
QString roleLabel(const QString& role, const AppLocalizations& t)
{
    if (role == QLatin1String("coach"))
        return t.acctRoleCoach();
    if (role == QLatin1String("athlete"))
        return t.acctRoleAthlete();
    return t.acctRoleGuest();
}

// Whether the client can be used at all: without a configured, initialised client
// every request would fail the same way.
bool clientReady()
{
    return BackendClient::current().isInitialized();
}

// Why nothing can be sent: no cloud server in this copy at all, or one that is not
// available now.
QString serviceProblem(const AppLocalizations& t)
{
    return cloudaccess::serverSetUp() ? t.acctServiceUnavailable() : t.acctNoCloudServer();
}

// Reads back the label that field() attached to the edit as a property. A null field, or an edit
// that did not come from field(), gives null.
QLabel* fieldMessageLabel(QLineEdit* field)
{
    return field ? field->property("messageLabel").value<QLabel*>() : nullptr;
}

} // namespace

namespace {

constexpr int kBannerMark = 20;
constexpr int kBannerInset = 12; // the mark's distance from the box's left and top edges

} // namespace

// Creates the banner hidden and empty; setAccountBanner fills and shows it. The mark is a child
// named after the banner plus "Mark", which is how setAccountBanner finds it again, so the banner
// must keep its object name.
QLabel* accountBanner(QWidget* parent, const QString& name)
{
    auto* banner = new QLabel(parent);
    banner->setObjectName(name);
    banner->setWordWrap(true);
    // The text may be a message passed on from the server, so it is shown literally and never read
    // as markup.
    banner->setTextFormat(Qt::PlainText);
    // The mark sits in the text's left padding, level with its first line.
    auto* mark = new QLabel(banner);
    mark->setObjectName(name + QStringLiteral("Mark"));
    mark->setFixedSize(kBannerMark, kBannerMark);
    mark->move(kBannerInset, kBannerInset - 1);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The banner's own style sheet has a QLabel rule, which also applies to child labels. Without
    // this override the mark would get a background, border and padding of its own.
    mark->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; padding: 0; }"));
    banner->hide();
    return banner;
}

// Sets text, colours and mark in one go, so a banner can switch between error and success. An
// empty text hides it, which is how callers clear a message.
void setAccountBanner(QLabel* banner, const QString& text, bool error)
{
    banner->setText(text);
    banner->setProperty("error", error);
    // The left padding leaves room for the mark: 12 for its inset, 20 for its width and 10 as a
    // gap, so 42px.
    const QString padding = QStringLiteral(" border-radius: 10px; padding: 10px 12px 10px %1px; }")
                                .arg(kBannerInset + kBannerMark + 10);
    banner->setStyleSheet(error ? QStringLiteral("QLabel { background: #FFEBEE; color: #B71C1C; border: 1px solid #EF9A9A;")
                                      + padding
                                : QStringLiteral("QLabel { background: #E8F5E9; color: #1B5E20; border: 1px solid #A5D6A7;")
                                      + padding);
    if (auto* mark = banner->findChild<QLabel*>(banner->objectName() + QStringLiteral("Mark"), Qt::FindDirectChildrenOnly)) {
        const QColor ink = error ? QColor(0xC6, 0x28, 0x28) : QColor(0x2E, 0x7D, 0x32);
        mark->setPixmap(AppIcon::icon(error ? AppIconKind::error : AppIconKind::checkCircle, ink, kBannerMark)
                            .pixmap(kBannerMark, kBannerMark, QIcon::Normal));
        mark->setProperty("error", error);
    }
    banner->setVisible(!text.isEmpty());
}

// Builds both views before the first refreshView, because that call fills the form's widgets and
// may enter the signed-in view. The routines are taken over by move.
AccountScreen::AccountScreen(Routines routines, QWidget* parent) : QWidget(parent), routines_(std::move(routines))
{
    setObjectName(QStringLiteral("accountScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#accountScreen { background: #F5F7F9; }"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new TopBar(t.acctTitle(), this);
    QToolButton* back = bar_->addBack(t.commonBack());
    connect(back, &QToolButton::clicked, this, [this] {
        // Without a surrounding navigator the back button does nothing.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    outer->addWidget(bar_);
    auto* host = new QWidget(this);
    views_ = new QStackedLayout(host);
    signedOut_ = buildSignedOut();
    views_->addWidget(signedOut_);
    signedIn_ = new AccountSignedInView(*this, host);
    views_->addWidget(signedIn_);
    outer->addWidget(host, 1);
    // The view follows the session, whatever changed it (this page, the other-account
    // question, the token refresh).
    connect(&BackendClient::current(), &BackendClient::authStateChanged, this, [this] { refreshView(); });
    // The signal only tells of later changes, so the state at opening has to be read once here.
    refreshView();
    registerTours();
}

AccountScreen::~AccountScreen() = default;

// Lays out the form once. The title, the submit button and the mode link get no text here, since
// theirs depends on the mode; refreshSignedOut supplies it. The member pointers set here must
// exist before any setter such as setError or setBusy runs.
QWidget* AccountScreen::buildSignedOut()
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("accountSignedOut"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("accountSignedOutPage"));
    page->setStyleSheet(QStringLiteral("#accountSignedOutPage { background: #F5F7F9; }"));
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 20, 16, 24);
    auto* form = new QWidget(page);
    form->setMaximumWidth(kMaxWidth);
    centre->addStretch(1);
    // The stretch of 100 against 1 on each side gives the form nearly the whole width of a narrow
    // page. On a wide one it stops at kMaxWidth and the side stretches share the rest, which keeps
    // it centred.
    centre->addWidget(form, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* logo = new QLabel(form);
    logo->setFixedSize(88, 88);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: white; border-radius: 20px;"));
    logo->setPixmap(AppIcon::icon(AppIconKind::volleyball, QColor(0x26, 0x32, 0x38), 56).pixmap(56, 56));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    title_ = new QLabel(form);
    title_->setObjectName(QStringLiteral("accountFormTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: #263238; font-size: 22px; font-weight: 800;"));
    column->addWidget(title_);
    column->addWidget(new HintCard(QStringLiteral("account_optional"), AppIconKind::devices, t.acctOptionalNote(), form));
    // A copy without a cloud server says so before the form asks for anything.
    noCloudBanner_ = accountBanner(form, QStringLiteral("accountNoCloud"));
    column->addWidget(noCloudBanner_);

    // The role and the names live in one widget, so switching the mode shows or hides them with a
    // single call.
    signUpBlock_ = new QWidget(form);
    auto* signUpColumn = new QVBoxLayout(signUpBlock_);
    signUpColumn->setContentsMargins(0, 4, 0, 0);
    signUpColumn->setSpacing(8);
    auto* youAre = new QLabel(t.acctYouAre(), signUpBlock_);
    youAre->setProperty("look", QStringLiteral("groupTitle"));
    signUpColumn->addWidget(youAre);
    auto* roleRow = new QHBoxLayout();
    roleRow->setSpacing(6);
    for (const QString& key : roleKeys()) {
        auto* chip = new QPushButton(roleLabel(key, t), signUpBlock_);
        chip->setObjectName(QStringLiteral("accountRole_") + key);
        chip->setProperty("look", QStringLiteral("chip"));
        // A click toggles the chip by itself, but setRole then sets the checked state of all chips
        // from role_. That is what leaves at most one of them checked, without a button group.
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Choosing the chosen role again empties the choice.
        connect(chip, &QPushButton::clicked, this, [this, key] {
            setRole(role_ == key ? std::nullopt : std::optional<QString>(key));
        });
        roleRow->addWidget(chip, 1);
        roles_ << chip;
    }
    signUpColumn->addLayout(roleRow);
    auto* names = new QHBoxLayout();
    names->setSpacing(8);
    auto* firstColumn = new QVBoxLayout();
    auto* lastColumn = new QVBoxLayout();
    firstName_ = field(t.pfFirstName(), QStringLiteral("accountFirstName"), signUpBlock_, firstColumn);
    lastName_ = field(t.pfLastName(), QStringLiteral("accountLastName"), signUpBlock_, lastColumn);
    names->addLayout(firstColumn, 1);
    names->addLayout(lastColumn, 1);
    signUpColumn->addLayout(names);
    column->addWidget(signUpBlock_);

    email_ = field(t.acctEmail(), QStringLiteral("accountEmail"), form, column);
    email_->addAction(AppIcon::icon(AppIconKind::mail, QColor(0x60, 0x7D, 0x8B), 18), QLineEdit::LeadingPosition);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    password_ = field(t.acctPassword(), QStringLiteral("accountPassword"), form, column);
    password_->addAction(AppIcon::icon(AppIconKind::lock, QColor(0x60, 0x7D, 0x8B), 18), QLineEdit::LeadingPosition);
    password_->setEchoMode(QLineEdit::Password);
    QAction* eye = password_->addAction(AppIcon::icon(AppIconKind::visibility, QColor(0x60, 0x7D, 0x8B), 18),
                                        QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("accountPasswordEye"));
    // Only the display changes; the typed password stays as it is.
    connect(eye, &QAction::triggered, this, [this] {
        password_->setEchoMode(password_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(password_, &QLineEdit::returnPressed, this, &AccountScreen::submit);

    errorBanner_ = accountBanner(form, QStringLiteral("accountError"));
    column->addWidget(errorBanner_);
    infoBanner_ = accountBanner(form, QStringLiteral("accountInfo"));
    column->addWidget(infoBanner_);

    resetLink_ = new QPushButton(t.acctForgotPassword(), form);
    resetLink_->setObjectName(QStringLiteral("accountForgotPassword"));
    resetLink_->setProperty("look", QStringLiteral("text"));
    connect(resetLink_, &QPushButton::clicked, this, &AccountScreen::resetPassword);
    column->addWidget(resetLink_, 0, Qt::AlignRight);

    auto* submitRow = new QHBoxLayout();
    submit_ = new QPushButton(form);
    submit_->setObjectName(QStringLiteral("accountSubmit"));
    submit_->setProperty("look", QStringLiteral("filled"));
    submit_->setMinimumHeight(44);
    connect(submit_, &QPushButton::clicked, this, &AccountScreen::submit);
    submitRow->addWidget(submit_, 1);
    busySpinner_ = new BusySpinner(28, 3, form);
    busySpinner_->hide();
    submitRow->addWidget(busySpinner_);
    column->addLayout(submitRow);

    modeLink_ = new QPushButton(form);
    modeLink_->setObjectName(QStringLiteral("accountModeLink"));
    modeLink_->setProperty("look", QStringLiteral("text"));
    // What was typed stays in the fields when the mode changes. The messages are cleared because
    // they belong to the attempt made in the other mode.
    connect(modeLink_, &QPushButton::clicked, this, [this] {
        setSignUpMode(!signUp_);
        setError({});
        setInfo({});
    });
    column->addWidget(modeLink_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

// Adds a caption, an edit and a hidden message label to the column. The parent owns all three; the
// caller gets only the edit, and the message is reached through it.
QLineEdit* AccountScreen::field(const QString& label, const QString& name, QWidget* parent, QVBoxLayout* column)
{
    auto* caption = new QLabel(label, parent);
    caption->setProperty("look", QStringLiteral("groupTitle"));
    column->addWidget(caption);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setMinimumHeight(40);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #ECEFF1; border: 2px solid transparent; border-radius: 10px;"
                                       " padding: 0 8px; color: #263238; }"
                                       "QLineEdit:focus { border-color: #263238; background: white; }"));
    column->addWidget(edit);
    auto* message = new QLabel(parent);
    message->setObjectName(name + QStringLiteral("Message"));
    message->setStyleSheet(QStringLiteral("color: #C62828; font-size: 12px;"));
    message->hide();
    column->addWidget(message);
    // Ties the label to its edit, so validate and fieldMessage need no second list of labels kept
    // in step with the fields.
    edit->setProperty("messageLabel", QVariant::fromValue(message));
    return edit;
}

std::optional<QString> AccountScreen::emailProblem(const QString& typed, const AppLocalizations& t)
{
    const QString email = typed.trimmed();
    if (email.isEmpty())
        return t.acctEnterEmail();
    if (!email.contains(u'@') || !email.contains(u'.'))
        return t.acctInvalidEmail();
    return std::nullopt;
}

std::optional<QString> AccountScreen::passwordProblem(const QString& typed, const AppLocalizations& t)
{
    if (typed.isEmpty())
        return t.acctEnterPassword();
    // The password is not trimmed, here or when it is sent, so spaces count as characters.
    if (typed.size() < 6)
        return t.acctMin6Chars();
    return std::nullopt;
}

// Turns a failed request into a text for the user. The order decides: connection failures first,
// then the rate limit by status, then the server's message by the phrases it contains. A message
// that matches no phrase is shown in the server's own words.
QString AccountScreen::authError(const CloudError& error, const AppLocalizations& t)
{
    if (error.isTransport())
        return t.acctSendFailedCheckConnection();
    if (error.status == 429) {
        const qint64 wait = error.retryAfter.count();
        // Zero or less means there is no usable waiting time to name, so the text only says to try
        // later.
        if (wait <= 0)
            return t.acctAuthTooManyTriesLater();
        if (wait < 60)
            return t.acctAuthTooManyTriesSeconds(int(wait));
        // Minutes are rounded up so that the user is not sent back too early: 61 seconds give (61
        // + 59) / 60 = 2. The cap of 1440 minutes, one day, is applied in 64 bits before the value
        // is narrowed to int.
        return t.acctAuthTooManyTriesMinutes(int(qMin<qint64>((wait + 59) / 60, 24 * 60)));
    }
    // Lower case on both sides makes the matching independent of how the server capitalises its
    // messages.
    const QString message = error.message.toLower();
    if (message.contains(QStringLiteral("invalid login")))
        return t.acctAuthInvalidLogin();
    if (message.contains(QStringLiteral("already registered")) || message.contains(QStringLiteral("already been registered")))
        return t.acctAuthAlreadyRegistered();
    if (message.contains(QStringLiteral("email not confirmed")))
        return t.acctAuthEmailNotConfirmed();
    // The role and the names are all the metadata the form sends.
    if (message.contains(QStringLiteral("metadata is too large")))
        return t.acctAuthNameTooLong();
    // The broadest phrase comes last. Placed earlier, it would also catch a more specific message
    // that happens to mention the password.
    if (message.contains(QStringLiteral("password")))
        return t.acctAuthPasswordTooShort();
    return error.message;
}

// Builds the address of a page that lies beside the update manifest: the manifest's file name is
// cut off and the page name put in its place. The links in confirmation and reset mails lead
// there, so those pages must be published in the manifest's folder.
QString AccountScreen::redirectAddress(const QString& page)
{
    // The product site is where the update manifest lives.
    const QUrl site = UpdateSettings::current().manifest.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    return site.toString() + u'/' + page;
}

// Leaves the banners alone. submit relies on this when it shows the confirmation notice and then
// switches to sign-in; the mode link clears the messages itself.
void AccountScreen::setSignUpMode(bool signUp)
{
    signUp_ = signUp;
    refreshSignedOut();
}

void AccountScreen::setRole(const std::optional<QString>& role)
{
    role_ = role;
    refreshSignedOut();
}

// The text goes to the form's banner and to the signed-in view, so it can be seen whichever of the
// two is showing. An empty text clears both. It needs signedIn_, so it must not be called while
// the views are still being built.
void AccountScreen::setError(const QString& text)
{
    error_ = text;
    setAccountBanner(errorBanner_, text, true);
    signedIn_->showPageError(text);
}

// Unlike an error, this goes to the form's banner only.
void AccountScreen::setInfo(const QString& text)
{
    info_ = text;
    setAccountBanner(infoBanner_, text, false);
}

// The form is brought up to date before the signal goes out, so a listener that looks at the page
// finds it in the new state.
void AccountScreen::setBusy(bool busy)
{
    busy_ = busy;
    refreshSignedOut();
    Q_EMIT busyChanged(busy);
}

QPushButton* AccountScreen::roleButton(const QString& role) const
{
    const qsizetype index = roleKeys().indexOf(role);
    // An unknown role gives index -1 and so a null button.
    return index >= 0 ? roles_.value(index) : nullptr;
}

QString AccountScreen::fieldMessage(QLineEdit* field) const
{
    QLabel* label = fieldMessageLabel(field);
    // isHidden asks about the label's own flag. isVisible would also be false while the page
    // itself is not on screen, and the message would then seem to be missing.
    return label && !label->isHidden() ? label->text() : QString();
}

bool AccountScreen::showsSignedIn() const
{
    return views_->currentWidget() == signedIn_;
}

// Runs at opening and at each authentication change, so enter may be called again for a user who
// is already shown.
void AccountScreen::refreshView()
{
    // The client is asked for a user only once it is initialised; before that the page counts as
    // signed out.
    const std::optional<CloudUser> user = clientReady() ? BackendClient::current().signedInUser() : std::nullopt;
    if (user) {
        signedIn_->enter(*user);
        views_->setCurrentWidget(signedIn_);
    } else {
        views_->setCurrentWidget(signedOut_);
    }
    // The form is refreshed even when it is not in front, so it is already right when the user
    // signs out.
    refreshSignedOut();
}

// Derives the form's whole look from signUp_, role_, busy_ and the server setup, so it can be
// called at any time and as often as needed. A setter changes its member and calls this instead of
// touching widgets one by one.
void AccountScreen::refreshSignedOut()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Nothing typed here could go anywhere: the fields take nothing and the notice says why.
    const bool noServer = !cloudaccess::serverSetUp();
    setAccountBanner(noCloudBanner_, noServer ? t.acctNoCloudServer() : QString(), true);
    title_->setText(signUp_ ? t.acctCreateAccount() : t.acctSignIn());
    signUpBlock_->setVisible(signUp_);
    signUpBlock_->setEnabled(!noServer);
    email_->setEnabled(!noServer);
    password_->setEnabled(!noServer);
    // A forgotten password only matters when signing in.
    resetLink_->setVisible(!signUp_);
    resetLink_->setEnabled(!busy_ && !noServer);
    submit_->setText(signUp_ ? t.acctRegister() : t.acctSignIn());
    submit_->setEnabled(!busy_ && !noServer);
    // The spinner takes the button's place while a request runs.
    submit_->setVisible(!busy_);
    busySpinner_->setVisible(busy_);
    modeLink_->setText(signUp_ ? t.acctHaveAccountSignIn() : t.acctNoAccountRegister());
    modeLink_->setEnabled(!busy_);
    // An empty role_ equals no key, so all chips are unchecked.
    for (qsizetype i = 0; i < roles_.size(); ++i)
        roles_[i]->setChecked(role_ == roleKeys().at(i));
}

// Judges all the fields without stopping at the first problem, so the user sees everything to
// correct at once. The role is not covered here; submit checks it.
bool AccountScreen::validate()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    bool ok = true;
    // Also hides the message of an earlier attempt when the field has no problem now.
    auto show = [&ok](QLineEdit* field, const std::optional<QString>& problem) {
        QLabel* label = fieldMessageLabel(field);
        label->setText(problem.value_or(QString()));
        label->setVisible(problem.has_value());
        if (problem)
            ok = false;
    };
    if (signUp_) {
        auto required = [&t](const QString& value) -> std::optional<QString> {
            return value.trimmed().isEmpty() ? std::optional<QString>(t.acctRequired()) : std::nullopt;
        };
        show(firstName_, required(firstName_->text()));
        show(lastName_, required(lastName_->text()));
    } else {
        // The names are hidden when signing in, so they must not block it. Passing no problem also
        // removes messages left over from a sign-up attempt.
        show(firstName_, std::nullopt);
        show(lastName_, std::nullopt);
    }
    show(email_, emailProblem(email_->text(), t));
    show(password_, passwordProblem(password_->text(), t));
    return ok;
}

void AccountScreen::submit()
{
    // Return in the password field gets here even while the button is disabled, so this test is
    // what stops a second request.
    if (busy_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Clearing comes before the checks, so an early return cannot leave the previous attempt's
    // message standing.
    setError({});
    setInfo({});
    // The notice above the form already says why nothing can be sent; no field is judged.
    if (!cloudaccess::serverSetUp())
        return;
    if (!validate())
        return;
    // The chips have no message label of their own, so a missing role goes to the banner, and only
    // after the fields have passed.
    if (signUp_ && !role_) {
        setError(t.acctChooseCoachOrAthlete());
        return;
    }
    if (!clientReady()) {
        setError(serviceProblem(t));
        return;
    }
    // From here on, each path through the answer has to end in setBusy(false), directly or through
    // afterSignIn, or the form would stay locked.
    setBusy(true);
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    // Turns null when the page is destroyed. The request may outlive the page, so the answer tests
    // this before touching a member.
    QPointer<AccountScreen> self(this);
    if (signUp_) {
        // role_ holds a value here, because the check above returned without one.
        const QJsonObject metadata{{QStringLiteral("role"), *role_},
                                   {QStringLiteral("first_name"), firstName_->text().trimmed()},
                                   {QStringLiteral("last_name"), lastName_->text().trimmed()}};
        BackendClient::current().signUp(
            email, password, metadata, redirectAddress(QStringLiteral("email-confermata.html")),
            [self, email](CloudResult<CloudUser> answer) {
                if (!self)
                    return;
                const AppLocalizations& texts = AppLocale::textsOf(self);
                if (!answer.ok()) {
                    self->setError(authError(answer.error(), texts));
                    self->setBusy(false);
                    return;
                }
                // The request succeeded but brought no session. The form moves to sign-in with the
                // address still filled in, ready for use once the mail is confirmed.
                if (!BackendClient::current().signedInUser()) {
                    // The account waits for the mail's confirmation.
                    self->setInfo(texts.acctConfirmEmailSent(email));
                    self->setSignUpMode(false);
                    self->setBusy(false);
                    return;
                }
                // A sign-up that comes with a session is a sign-in: this device claims
                // the account's session too, or two devices would sync at once.
                self->afterSignIn(true);
            });
        return;
    }
    BackendClient::current().signIn(email, password, [self](CloudResult<CloudUser> answer) {
        if (!self)
            return;
        if (!answer.ok()) {
            self->setError(authError(answer.error(), AppLocale::textsOf(self)));
            self->setBusy(false);
            return;
        }
        // The form lives on behind the signed-in view, so the password is emptied rather than kept
        // there.
        self->password_->clear();
        self->afterSignIn(true);
    });
}

// Runs the steps that follow a sign-in while the page stays busy: claim the session if asked to,
// sync, then ask about another account if the sync reports one. The busy state set by the caller
// ends in here, at the end of whichever path is taken.
void AccountScreen::afterSignIn(bool startSession)
{
    QPointer<AccountScreen> self(this);
    auto sync = [self] {
        CloudSyncService::autoSync(true, [self](AutoSyncOutcome outcome) {
            if (!self)
                return;
            if (outcome != AutoSyncOutcome::otherAccount) {
                // The first pass may have uploaded: the sync section shows what is there now.
                self->signedIn_->loadRemote();
                self->setBusy(false);
                return;
            }
            // The choice itself is not used here. Whatever the user picks, the signed-in view is
            // refreshed and the page released.
            OtherAccountDialog::ask(self, true, [self](OtherAccountChoice) {
                if (!self)
                    return;
                self->signedIn_->refreshOtherAccount();
                self->setBusy(false);
            });
        });
    };
    // The sync is handed over as the continuation of the session start rather than called beside
    // it, so that claiming the session comes first.
    if (startSession)
        SessionService::start(sync);
    else
        sync();
}

// Asks for the address in a dialog, prefilled with what the form holds, and passes it to
// sendReset. Nothing is sent when the dialog is cancelled.
void AccountScreen::resetPassword()
{
    if (busy_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("accountResetDialog"));
    // The dialog deletes itself when closed. The handlers below use it as their context object, so
    // their connections end with it and the captured pointers are not used afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(t.acctResetPasswordTitle());
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 18);
    auto* title = new QLabel(t.acctResetPasswordTitle(), dialog);
    title->setProperty("look", QStringLiteral("sheetTitle"));
    column->addWidget(title);
    auto* body = new QLabel(t.acctResetPasswordBody(), dialog);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* address = new QLineEdit(email_->text().trimmed(), dialog);
    address->setObjectName(QStringLiteral("accountResetEmail"));
    address->setPlaceholderText(t.acctEmailHint());
    column->addWidget(address);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(AlertDialog::standardLabel(QDialogButtonBox::Cancel), dialog);
    cancel->setProperty("look", QStringLiteral("text"));
    auto* send = new QPushButton(t.acctSend(), dialog);
    send->setObjectName(QStringLiteral("accountResetSend"));
    send->setProperty("look", QStringLiteral("filled"));
    send->setMinimumHeight(40);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    column->addLayout(buttons);
    QPointer<AccountScreen> self(this);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto answer = [self, dialog, address] {
        // The text is copied before accept, which closes the dialog and so leads to the deletion
        // of the edit.
        const QString typed = address->text();
        dialog->accept();
        if (self)
            self->sendReset(typed);
    };
    connect(send, &QPushButton::clicked, dialog, answer);
    connect(address, &QLineEdit::returnPressed, dialog, answer);
    // open returns at once instead of waiting for an answer, so the focus can be set on the
    // visible dialog.
    dialog->open();
    address->setFocus();
}

// Sends the reset mail and reports the result in the form's banners. A blank address ends it
// silently, before the page becomes busy.
void AccountScreen::sendReset(const QString& typed)
{
    const QString address = typed.trimmed();
    if (address.isEmpty())
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (!clientReady()) {
        setError(serviceProblem(t));
        return;
    }
    setBusy(true);
    setError({});
    setInfo({});
    QPointer<AccountScreen> self(this);
    BackendClient::current().resetPassword(address, redirectAddress(QStringLiteral("reset-password.html")),
                                           [self, address](CloudStatus answer) {
                                               if (!self)
                                                   return;
                                               const AppLocalizations& texts = AppLocale::textsOf(self);
                                               // Only failures reported by the server itself go
                                               // through authError, which reads their status and
                                               // message. The other kinds are shown as a connection
                                               // problem.
                                               if (answer.ok())
                                                   self->setInfo(texts.acctResetEmailSent(address));
                                               else if (answer.error().kind == CloudError::Kind::server)
                                                   self->setError(authError(answer.error(), texts));
                                               else
                                                   self->setError(texts.acctSendFailedCheckConnection());
                                               self->setBusy(false);
                                           });
}

// Empties the text fields and both banners. The mode and the chosen role stay as they are.
void AccountScreen::forgetTypedValues()
{
    email_->clear();
    password_->clear();
    firstName_->clear();
    lastName_->clear();
    setError({});
    setInfo({});
}

namespace {

// The page's coach marks: the form when nobody is signed in, the sync section otherwise.
QCoro::Task<bool> runAccountTour(QPointer<AccountScreen> screen)
{
    // The tour may start after the page is gone; it then counts as done, with nothing shown.
    if (!screen)
        co_return true;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QList<SpotlightStep> steps;
    // The steps depend on the view in front at this moment, since a target in the other view would
    // not be on screen.
    if (screen->showsSignedIn()) {
        SpotlightStep sync;
        sync.target = SpotlightTarget(screen->signedInView()->syncSection());
        sync.title = t.acctSyncTitle();
        sync.body = t.acctSyncAutoNote();
        steps << sync;
    } else {
        SpotlightStep form;
        // One step lights up both fields together, as they are explained by a single text.
        form.targets = {SpotlightTarget(screen->emailField()), SpotlightTarget(screen->passwordField())};
        form.title = t.acctSignIn();
        form.body = t.acctOptionalNote();
        steps << form;
        SpotlightStep mode;
        mode.target = SpotlightTarget(screen->modeLink());
        mode.title = t.acctCreateAccount();
        mode.body = t.acctNoAccountRegister();
        steps << mode;
    }
    // Waiting here, rather than returning the inner task, keeps the local list of steps alive
    // until the tour has ended.
    co_return co_await SpotlightTour::show(screen, steps, t.acctTitle());
}

} // namespace

void AccountScreen::registerTours()
{
    // The registered function can be called much later, so it holds a weak pointer and leaves the
    // test for a destroyed page to runAccountTour.
    QPointer<AccountScreen> self(this);
    tours_.add(QStringLiteral("account"), [self] { return runAccountTour(self); });
}
