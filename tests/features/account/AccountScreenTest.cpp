// The account page as the drawer opens it, against the local cloud: sign-up, sync,
// sign-out, sign-in with another account's data on the device, and deletion.
#include "features/account/AccountScreen.h"

#include "app/MainFlowScreens.h"
#include "core/Clock.h"
#include "features/account/AccountSignedInView.h"
#include "Gateway.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudSync.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"
#include "platform/cloud/TimeoutHttpClient.h"
#include "support/LocalCloud.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include "widgets/AlertDialog.h"
#include "widgets/EnterPressesButtons.h"
#include "widgets/PageNavigator.h"

using namespace std::chrono_literals;

namespace {

class AccountScreenTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        CloudSyncService::resetForTests();
    }

    void TearDown() override
    {
        window_.reset();
        uitest::processEvents();
        CloudSyncService::resetForTests();
        VkTest::TearDown();
    }

    bool startCloud()
    {
        if (!cloud_)
            return false;
        EXPECT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("session.json"))),
                  std::nullopt);
        EXPECT_TRUE(DatabaseManager::init());
        return true;
    }

    // The account area as the drawer opens it, in `language`.
    AccountScreen* open(const QString& language, QSize size = QSize(1024, 700))
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* nav = new PageNavigator(window_.get());
        nav->setRoot(new QLabel(QStringLiteral("archive")));
        layout->addWidget(nav);
        AppLocale::setContextLanguage(window_.get(), language);
        const auto build = MainFlowScreens::standard().areas.value(QStringLiteral("account"));
        EXPECT_TRUE(build);
        if (!build)
            return nullptr;
        QWidget* page = build(nav);
        nav->push(page);
        window_->show();
        uitest::processEvents();
        return qobject_cast<AccountScreen*>(page);
    }

    template <typename T = QDialog>
    static T* dialogNamed(const QString& name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible())
                return qobject_cast<T*>(widget);
        }
        return nullptr;
    }

    // Presses the button of an open dialog whose text is `label`.
    static bool press(const QString& dialog, const QString& label)
    {
        QDialog* open = dialogNamed(dialog);
        if (!open)
            return false;
        for (QPushButton* button : open->findChildren<QPushButton*>()) {
            if (button->text() == label) {
                button->click();
                return true;
            }
        }
        return false;
    }

    static void fill(AccountScreen* screen, const QString& email, const QString& password)
    {
        screen->emailField()->setText(email);
        screen->passwordField()->setText(password);
    }

    // Signs a coach, Ada Neri, up on the page in English at 1008x652; the page then shows
    // the account.
    AccountScreen* signUpCoach(const QString& prefix)
    {
        const QString email = prefix + QStringLiteral(".%1@example.org").arg(++serial_);
        AccountScreen* screen = open(QStringLiteral("en"), QSize(1008, 652));
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        screen->modeLink()->click();
        screen->roleButton(QStringLiteral("coach"))->click();
        screen->firstNameField()->setText(QStringLiteral("Ada"));
        screen->lastNameField()->setText(QStringLiteral("Neri"));
        fill(screen, email, QStringLiteral("secret1"));
        screen->submitButton()->click();
        EXPECT_TRUE(uitest::waitUntil([&] { return screen->showsSignedIn() && !screen->busy(); }, 30000ms))
            << screen->errorText().toStdString();
        return screen->showsSignedIn() ? screen : nullptr;
    }

    QString rowOf(const QByteArray& sql, const QString& email) { return QString::fromUtf8(cloud_->sql(sql, {email.toUtf8()})); }

    std::unique_ptr<QWidget> window_;
    static inline int serial_ = 0;
};

TEST_F(AccountScreenTest, FieldChecksAndServerMessages)
{
    const AppLocalizations& t = AppLocale::texts();
    struct Field {
        const char* typed;
        std::optional<QString> email;
        std::optional<QString> password;
    };
    const std::vector<Field> fields = {
        {"", t.acctEnterEmail(), t.acctEnterPassword()},
        {"coach@club", t.acctInvalidEmail(), std::nullopt},
        {"  coach@club.it  ", std::nullopt, std::nullopt},
        {"12345", t.acctInvalidEmail(), t.acctMin6Chars()},
        {"      ", t.acctEnterEmail(), std::nullopt}, // six spaces: a password is not trimmed
    };
    for (const Field& f : fields) {
        EXPECT_EQ(AccountScreen::emailProblem(QString::fromUtf8(f.typed), t), f.email) << f.typed;
        EXPECT_EQ(AccountScreen::passwordProblem(QString::fromUtf8(f.typed), t), f.password) << f.typed;
    }

    struct Refusal {
        CloudError error;
        QString shown;
    };
    std::vector<Refusal> refusals = {
        {CloudError::network(QStringLiteral("refused")), t.acctSendFailedCheckConnection()},
        {CloudError::server(400, {}, QStringLiteral("Invalid login credentials")), t.acctAuthInvalidLogin()},
        {CloudError::server(422, {}, QStringLiteral("User already registered")), t.acctAuthAlreadyRegistered()},
        {CloudError::server(400, {}, QStringLiteral("EMAIL NOT CONFIRMED")), t.acctAuthEmailNotConfirmed()},
        {CloudError::server(422, {}, QStringLiteral("Password should be longer")), t.acctAuthPasswordTooShort()},
        {CloudError::server(429, {}, QStringLiteral("Rate limit reached")), t.acctAuthTooManyTriesLater()},
    };
    CloudError wait = CloudError::server(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Too many failed sign-ins"));
    // Under a minute in seconds, above it in whole minutes rounded up.
    for (const auto& [seconds, shown] : std::vector<std::pair<int, QString>>{{1, t.acctAuthTooManyTriesSeconds(1)},
                                                                            {59, t.acctAuthTooManyTriesSeconds(59)},
                                                                            {60, t.acctAuthTooManyTriesMinutes(1)},
                                                                            {61, t.acctAuthTooManyTriesMinutes(2)},
                                                                            {900, t.acctAuthTooManyTriesMinutes(15)}}) {
        wait.retryAfter = std::chrono::seconds(seconds);
        refusals.push_back({wait, shown});
    }
    for (const Refusal& r : refusals)
        EXPECT_EQ(AccountScreen::authError(r.error, t), r.shown) << r.error.message.toStdString();
}

// Someone guessing a password on the sign-in form: after the wrong ones the server makes him wait,
// and the form says for how long in the user's language, even when the right password comes next.
TEST_F(AccountScreenTest, GuessedPasswordsShowTheWaitInTheUsersLanguage)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    for (const QString language : {QStringLiteral("de"), QStringLiteral("ja")}) {
        const QString email = QStringLiteral("guessed.%1.%2@example.org").arg(language).arg(++serial_);
        cloud_->sql("with u as (insert into auth.users (email, is_anonymous) values ($1, false) returning id) "
                    "insert into gateway.credentials (user_id, password_hash, confirmed_at) "
                    "select id, extensions.crypt('secret1', extensions.gen_salt('bf', 4)), now() from u",
                    {email.toUtf8()});
        AccountScreen* screen = open(language);
        ASSERT_TRUE(screen);
        const AppLocalizations& t = AppLocale::textsOf(screen);
        if (screen->signUpMode())
            screen->modeLink()->click();
        QStringList shown;
        for (int attempt = 0; attempt < 6; ++attempt) {
            fill(screen, email, attempt < 5 ? QStringLiteral("guess%1").arg(attempt) : QStringLiteral("secret1"));
            screen->submitButton()->click();
            ASSERT_TRUE(uitest::waitUntil([&] { return !screen->busy(); }, 20000ms)) << attempt;
            shown.append(screen->errorText());
        }
        for (int attempt = 0; attempt < 5; ++attempt)
            EXPECT_EQ(shown.at(attempt), t.acctAuthInvalidLogin()) << attempt;
        // The first wait is two seconds; one of them may have passed on a slow machine.
        EXPECT_TRUE(shown.last() == t.acctAuthTooManyTriesSeconds(2) || shown.last() == t.acctAuthTooManyTriesSeconds(1))
            << shown.last().toStdString();
        EXPECT_FALSE(screen->showsSignedIn());
        EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-sign-in-wait-%1.png").arg(language)));
        window_.reset();
        uitest::processEvents();
    }
}

// A stranger asking for reset mails for one address over and over: after the first few the form
// says how long to wait, in the user's language. A sign-up with names longer than the cloud keeps is
// refused with a text of its own, and no account is made.
TEST_F(AccountScreenTest, ResetFloodsAndOverlongNamesShowInTheUsersLanguage)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    const gateway::GatewaySettings standard;
    for (const QString language : {QStringLiteral("de"), QStringLiteral("ja")}) {
        const QString email = QStringLiteral("flooded.%1.%2@example.org").arg(language).arg(++serial_);
        AccountScreen* screen = open(language);
        ASSERT_TRUE(screen);
        const AppLocalizations& t = AppLocale::textsOf(screen);
        if (screen->signUpMode())
            screen->modeLink()->click();
        for (int attempt = 0; attempt <= standard.mailsPerRecipient; ++attempt) {
            screen->resetLink()->click();
            QDialog* dialog = dialogNamed(QStringLiteral("accountResetDialog"));
            ASSERT_TRUE(dialog) << attempt;
            dialog->findChild<QLineEdit*>(QStringLiteral("accountResetEmail"))->setText(email);
            dialog->findChild<QPushButton*>(QStringLiteral("accountResetSend"))->click();
            ASSERT_TRUE(uitest::waitUntil([&] { return !screen->busy(); }, 20000ms)) << attempt;
            if (attempt < standard.mailsPerRecipient)
                EXPECT_EQ(screen->infoText(), t.acctResetEmailSent(email)) << attempt << screen->errorText().toStdString();
        }
        EXPECT_EQ(screen->errorText(), t.acctAuthTooManyTriesMinutes(standard.mailWindowSecs / 60));
        EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-reset-flood-%1.png").arg(language)));

        const QString newcomer = QStringLiteral("long.%1.%2@example.org").arg(language).arg(++serial_);
        screen->modeLink()->click();
        screen->roleButton(QStringLiteral("coach"))->click();
        screen->firstNameField()->setText(QString(screen->firstNameField()->maxLength(), u'A'));
        screen->lastNameField()->setText(QStringLiteral("Neri"));
        fill(screen, newcomer, QStringLiteral("secret1"));
        screen->submitButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !screen->busy(); }, 20000ms));
        EXPECT_EQ(screen->errorText(), t.acctAuthNameTooLong());
        EXPECT_FALSE(screen->showsSignedIn());
        EXPECT_EQ(cloud_->sql("select count(*) from auth.users where email = $1", {newcomer.toUtf8()}), "0");
        EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-long-name-%1.png").arg(language)));
        window_.reset();
        uitest::processEvents();
    }
}

// A copy without a cloud server says so first, above the form, in both of its forms:
// nothing asks for a role, names, an e-mail or a password that could go nowhere, and
// the keyboard finds no field to type into.
TEST_F(AccountScreenTest, WithoutACloudServerTheFormSaysThisCopyHasNone)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        AccountScreen* screen = open(language, QSize(1008, 652));
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->showsSignedIn());
        const AppLocalizations& t = AppLocale::textsOf(screen);
        for (const bool signUp : { false, true }) {
            SCOPED_TRACE(signUp ? "sign-up" : "sign-in");
            if (screen->signUpMode() != signUp)
                screen->modeLink()->click();
            ASSERT_EQ(screen->signUpMode(), signUp);
            uitest::processEvents();
            QLabel* notice = screen->noCloudNotice();
            ASSERT_TRUE(notice->isVisible());
            EXPECT_EQ(notice->text(), t.acctNoCloudServer());
            // Said first: above every field the form has.
            QList<QWidget*> asks = { screen->emailField(), screen->passwordField(), screen->submitButton() };
            if (signUp)
                asks << screen->roleButton(QStringLiteral("coach")) << screen->firstNameField() << screen->lastNameField();
            for (QWidget* ask : asks) {
                EXPECT_LT(notice->mapTo(window_.get(), QPoint(0, notice->height())).y(),
                          ask->mapTo(window_.get(), QPoint(0, 0)).y())
                    << ask->objectName().toStdString();
                EXPECT_FALSE(ask->isEnabled()) << ask->objectName().toStdString();
            }
            // Tab goes past the whole form: no stop takes what is typed for nothing.
            window_->activateWindow();
            ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == window_.get(); }));
            screen->setFocus();
            windowkeys::Keyboard keys;
            for (int i = 0; i < 12; ++i) {
                keys.tap(Qt::Key_Tab, QStringLiteral("\t"));
                QWidget* focused = QApplication::focusWidget();
                EXPECT_EQ(qobject_cast<QLineEdit*>(focused), nullptr) << focused->objectName().toStdString();
            }
            EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir()
                + QStringLiteral("/account-no-cloud-%1-%2.png").arg(signUp ? QStringLiteral("sign-up") : QStringLiteral("sign-in"), language)));
        }
        // The reset mail is asked for in vain too, and says why.
        screen->sendReset(QStringLiteral("coach@club.it"));
        EXPECT_EQ(screen->errorText(), t.acctNoCloudServer());
    }
}

// Without a server set up the checks are never reached: with one they are, under their
// fields, and nothing is sent.
TEST_F(AccountScreenTest, FieldChecksAndTheRoleComeBeforeAnythingIsSent)
{
    ASSERT_TRUE(startCloud());
    AccountScreen* screen = open(QStringLiteral("en"));
    ASSERT_TRUE(screen);
    const AppLocalizations& t = AppLocale::textsOf(screen);
    EXPECT_FALSE(screen->noCloudNotice()->isVisible());
    ASSERT_FALSE(screen->signUpMode());
    fill(screen, QStringLiteral("coach@club"), QStringLiteral("12345"));
    screen->submitButton()->click();
    EXPECT_EQ(screen->fieldMessage(screen->emailField()), t.acctInvalidEmail());
    EXPECT_EQ(screen->fieldMessage(screen->passwordField()), t.acctMin6Chars());
    EXPECT_TRUE(screen->errorText().isEmpty());
    EXPECT_FALSE(screen->busy());

    // Sign-up needs a role before anything is sent; choosing the chosen role again empties it.
    screen->modeLink()->click();
    ASSERT_TRUE(screen->signUpMode());
    fill(screen, QStringLiteral("coach@club.it"), QStringLiteral("secret1"));
    screen->firstNameField()->setText(QStringLiteral("Anna"));
    screen->lastNameField()->setText(QStringLiteral("Rossi"));
    screen->submitButton()->click();
    EXPECT_EQ(screen->errorText(), t.acctChooseCoachOrAthlete());
    EXPECT_FALSE(screen->busy());
    screen->roleButton(QStringLiteral("coach"))->click();
    EXPECT_EQ(screen->role(), QStringLiteral("coach"));
    screen->roleButton(QStringLiteral("coach"))->click();
    EXPECT_EQ(screen->role(), std::nullopt);
}

TEST_F(AccountScreenTest, SignUpSyncSignOutSignInAndDelete)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    const QString email = QStringLiteral("account.%1@example.org").arg(++serial_);
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Under 18")).has_value());
    AccountScreen* screen = open(QStringLiteral("de"));
    ASSERT_TRUE(screen);
    const AppLocalizations& t = AppLocale::textsOf(screen);
    EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-signed-out-de.png")));

    screen->modeLink()->click();
    screen->roleButton(QStringLiteral("coach"))->click();
    screen->firstNameField()->setText(QStringLiteral(" Anna "));
    screen->lastNameField()->setText(QStringLiteral("Rossi"));
    fill(screen, QStringLiteral("  ") + email + QStringLiteral(" "), QStringLiteral("secret1"));
    EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-sign-up-de.png")));
    screen->submitButton()->click();
    // The sign-up came with a session: the page turns, this device holds the account's
    // session, and the first pass uploaded the data on the device.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->showsSignedIn() && !screen->busy(); }, 30000ms));
    EXPECT_EQ(rowOf("select p.first_name || ' ' || p.last_name || ' ' || p.role from public.profiles p"
                    " join auth.users u on u.id = p.id where u.email = $1", email),
              QStringLiteral("Anna Rossi coach"));
    EXPECT_EQ(rowOf("select s.device_id from public.active_sessions s join auth.users u on u.id = s.user_id"
                    " where u.email = $1", email),
              SessionService::deviceId());
    EXPECT_EQ(rowOf("select count(*) from public.user_backups b join auth.users u on u.id = b.user_id where u.email = $1",
                    email),
              QStringLiteral("1"));
    AccountSignedInView* view = screen->signedInView();
    ASSERT_TRUE(uitest::waitUntil([&] { return view->statusLine()->text().contains(QStringLiteral("linux")); }, 20000ms))
        << view->statusLine()->text().toStdString();

    // "Sync now" with nothing changed says so (nothing was uploaded), then with a change.
    const QString before = rowOf("select b.updated_at::text from public.user_backups b join auth.users u on u.id = b.user_id"
                                 " where u.email = $1", email);
    view->syncNowButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning(); }, 20000ms));
    EXPECT_EQ(view->syncMessage()->text(), t.acctSyncInStep());
    EXPECT_EQ(rowOf("select b.updated_at::text from public.user_backups b join auth.users u on u.id = b.user_id"
                    " where u.email = $1", email),
              before);
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Under 14")).has_value());
    view->syncNowButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning() && view->syncMessage()->isVisible(); }, 20000ms));
    EXPECT_EQ(view->syncMessage()->text(), t.acctUploadedToCloud());
    EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-signed-in-de.png")));

    // A picture in the profile: the card shows it beside the name (after the next sign-in).
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    std::optional<ProfileResult<QString>> uploaded;
    ProfileService::uploadAvatar(jpeg, [&uploaded](ProfileResult<QString> r) { uploaded.emplace(std::move(r)); });
    ASSERT_TRUE(uitest::waitUntil([&] { return uploaded.has_value(); }, 20000ms));
    ASSERT_TRUE(uploaded->ok());
    cloud_->sql("update public.profiles p set avatar_url = $2 from auth.users u where u.id = p.id and u.email = $1",
                {email.toUtf8(), uploaded->value().toUtf8()});
    EXPECT_FALSE(view->avatarLabel()->property("showsPicture").toBool());

    // Sign out, and back in.
    view->signOutButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return dialogNamed(QStringLiteral("accountSignOutDialog")) != nullptr; }, 5000ms));
    ASSERT_TRUE(press(QStringLiteral("accountSignOutDialog"), t.acctSignOut().toUpper()));
    ASSERT_TRUE(uitest::waitUntil([&] { return !screen->showsSignedIn() && !screen->busy(); }, 20000ms));
    EXPECT_TRUE(screen->emailField()->text().isEmpty());
    // The form stays as it was left: in sign-up mode.
    ASSERT_TRUE(screen->signUpMode());
    screen->modeLink()->click();
    fill(screen, email, QStringLiteral("wrong pass"));
    screen->submitButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !screen->busy(); }, 20000ms));
    EXPECT_EQ(screen->errorText(), t.acctAuthInvalidLogin());
    fill(screen, email, QStringLiteral("secret1"));
    screen->submitButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->showsSignedIn() && !screen->busy(); }, 30000ms));
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    ASSERT_TRUE(uitest::waitUntil([&] { return view->avatarLabel()->property("showsPicture").toBool(); }, 20000ms));
    EXPECT_TRUE(view->avatarLabel()->isVisible());
    EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-avatar-de.png")));

    // Something to send, made while this device still holds the account.
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Under 12")).has_value());
    // Another device takes the account: "Sync now" here stands disabled with the take-over
    // named, sends nothing, and comes back when the account is taken back.
    ASSERT_TRUE(uitest::waitUntil([] { return SessionService::isActive(); }, 20000ms));
    const QString userId = BackendClient::current().sessionUser()->id;
    ASSERT_TRUE(uitest::waitUntil([&] {
        const auto channel = BackendClient::current().realtime().channel(QStringLiteral("active_session_") + userId);
        return channel && channel->state() == RealtimeChannel::State::joined;
    }, 20000ms));
    const QString ownTip = view->syncNowButton()->toolTip();
    TimeoutHttpClient transport;
    BackendClient tablet(cloud_->settings(), &transport, QDir(configDir()).filePath(QStringLiteral("tablet.json")));
    ASSERT_EQ(tablet.initialize(), std::nullopt);
    bool tabletIn = false;
    tablet.signIn(email, QStringLiteral("secret1"), [&tabletIn](CloudResult<CloudUser> r) { tabletIn = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return tabletIn; }, 20000ms));
    bool claimed = false;
    tablet.from(QStringLiteral("active_sessions"))
        .upsert({QJsonObject{{QStringLiteral("user_id"), userId}, {QStringLiteral("device_id"), QStringLiteral("tablet")},
                             {QStringLiteral("device_label"), QStringLiteral("linux")}}},
                QStringLiteral("user_id"), [&claimed](CloudResult<QJsonArray> r) { claimed = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return claimed; }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([] { return !SessionService::isActive(); }, 20000ms));
    const QString takenOver = AppLocale::textsOf(view).mainOtherDeviceBanner();
    EXPECT_EQ(takenOver, QStringLiteral("Ein anderes Gerät hat sich bei diesem Konto angemeldet."));
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncNowButton()->isEnabled(); }, 5000ms));
    EXPECT_EQ(view->syncNowButton()->toolTip(), takenOver);
    EXPECT_TRUE(view->downloadButton()->isEnabled());
    const QString beforeTablet = rowOf("select b.updated_at::text from public.user_backups b join auth.users u"
                                       " on u.id = b.user_id where u.email = $1", email);
    ASSERT_EQ(rowOf("select (b.data::text like '%Under 12%')::text from public.user_backups b join auth.users u"
                    " on u.id = b.user_id where u.email = $1", email),
              QStringLiteral("false"));
    view->syncNowButton()->click();
    uitest::processEvents();
    EXPECT_FALSE(view->syncRunning());
    // A press that came before the button could follow the take-over is answered with it.
    view->syncNow();
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning() && view->syncMessage()->isVisible(); }, 20000ms));
    EXPECT_EQ(view->syncMessage()->text(), takenOver);
    EXPECT_EQ(rowOf("select b.updated_at::text from public.user_backups b join auth.users u on u.id = b.user_id"
                    " where u.email = $1", email),
              beforeTablet);
    EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/account-other-device-de.png")));
    // Taken back on this device, the page still open: "Sync now" sends again.
    bool reclaimed = false;
    SessionService::start([&reclaimed] { reclaimed = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return reclaimed && view->syncNowButton()->isEnabled(); }, 20000ms));
    EXPECT_EQ(view->syncNowButton()->toolTip(), ownTip);
    view->syncNowButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning() && view->syncMessage()->isVisible(); }, 20000ms));
    EXPECT_EQ(view->syncMessage()->text(), t.acctUploadedToCloud());
    EXPECT_EQ(rowOf("select (b.data::text like '%Under 12%')::text from public.user_backups b join auth.users u"
                    " on u.id = b.user_id where u.email = $1", email),
              QStringLiteral("true"));

    // Deleting the account ends at the signed-out form; the data on this device stay, and
    // nothing of the account stays in the cloud, its photo included.
    const QString uid = rowOf("select id::text from auth.users where email = $1", email);
    const QByteArray photoRows = "select count(*) from storage.objects where (storage.foldername(name))[1] = $1";
    ASSERT_EQ(QString::fromUtf8(cloud_->sql(photoRows, {uid.toUtf8()})), QStringLiteral("1"));
    view->deleteButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return dialogNamed(QStringLiteral("accountDeleteDialog")) != nullptr; }, 5000ms));
    ASSERT_TRUE(press(QStringLiteral("accountDeleteDialog"), t.commonDelete().toUpper()));
    ASSERT_TRUE(uitest::waitUntil([&] { return !screen->showsSignedIn() && !screen->busy(); }, 20000ms));
    EXPECT_EQ(rowOf("select count(*) from auth.users where email = $1", email), QStringLiteral("0"));
    EXPECT_EQ(QString::fromUtf8(cloud_->sql(photoRows, {uid.toUtf8()})), QStringLiteral("0"));
    EXPECT_EQ(TeamsService::loadAll().size(), 3);
}

// The cloud goes away while the page is open: "Sync now" says the upload failed, and the
// status above it keeps what is known of the cloud copy instead of "Checking the cloud…".
TEST_F(AccountScreenTest, DuringAnOutageTheStatusKeepsWhatIsKnownOfTheCloud)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Under 16")).has_value());
    AccountScreen* screen = signUpCoach(QStringLiteral("outage"));
    ASSERT_TRUE(screen);

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        screen = open(language, QSize(1008, 652));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(uitest::waitUntil([&] { return screen->showsSignedIn(); }, 20000ms));
        AccountSignedInView* view = screen->signedInView();
        const AppLocalizations& t = AppLocale::textsOf(screen);
        ASSERT_TRUE(uitest::waitUntil([&] { return view->statusLine()->text().contains(QStringLiteral("linux")); }, 20000ms))
            << view->statusLine()->text().toStdString();
        const QString synced = view->statusLine()->text();

        cloud_->stopGateway();
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Outage ") + language).has_value());
        view->syncNowButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning() && view->syncMessage()->isVisible(); }, 30000ms));
        EXPECT_EQ(view->syncMessage()->text(), t.acctUploadFailedCheckConnection());
        uitest::processEvents();
        EXPECT_NE(view->statusLine()->text(), t.acctCheckingCloud());
        EXPECT_EQ(view->statusLine()->text(), synced);
        EXPECT_TRUE(uitest::renderToPng(window_.get(),
            uitest::screenshotDir() + QStringLiteral("/account-outage-%1.png").arg(language)));

        // Back online, the next sync clears the message and the status follows the cloud.
        QString error;
        ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
        view->syncNowButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning(); }, 30000ms));
        EXPECT_EQ(view->syncMessage()->text(), t.acctUploadedToCloud());
        ASSERT_TRUE(uitest::waitUntil([&] { return view->statusLine()->text().contains(QStringLiteral("linux")); }, 20000ms));
    }
}

// Enter on "Sync now" while the cloud cannot be reached: the run disables the button
// and the toolkit hands the focus on, yet when the run has failed the focus is back on
// "Sync now", so the next Enter tries again instead of signing out.
TEST_F(AccountScreenTest, AfterAFailedSyncTheFocusStaysOnSyncNow)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Under 14")).has_value());
    AccountScreen* screen = signUpCoach(QStringLiteral("focus"));
    ASSERT_TRUE(screen);
    EnterPressesButtons::install(window_.get());
    window_->activateWindow();
    ASSERT_TRUE(uitest::waitUntil([&] { return window_->isActiveWindow(); }));
    AccountSignedInView* view = screen->signedInView();
    QPushButton* syncNow = view->syncNowButton();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    ASSERT_TRUE(uitest::waitUntil([&] { return view->remoteLoaded() && syncNow->isEnabled(); }, 20000ms));

    cloud_->stopGateway();
    // The cases after this one find the cloud answering, however this one ends.
    const auto restart = qScopeGuard([this] {
        QString error;
        EXPECT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    });
    syncNow->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), syncNow);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(view->syncRunning()) << "Enter started a sync";
        EXPECT_NE(QApplication::focusWidget(), syncNow) << "a disabled button holds no focus";
        ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning() && view->syncMessage()->isVisible(); }, 30000ms));
        EXPECT_EQ(view->syncMessage()->text(), t.acctUploadFailedCheckConnection());
        EXPECT_EQ(QApplication::focusWidget(), syncNow);
        EXPECT_TRUE(screen->showsSignedIn());
    }

    // Moved by the user while the run lasts, the focus stays where the user put it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(view->syncRunning());
    QPushButton* profile = view->profileButton();
    ASSERT_TRUE(profile->isVisible() && profile->isEnabled());
    profile->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), profile);
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning(); }, 30000ms));
    EXPECT_EQ(QApplication::focusWidget(), profile);
}

// Opened while the cloud does not answer: the status line still says where the cloud
// copy stands, the card of a coach's profile does not ask for a role, and the banners
// carry their mark. Once the cloud is back the page looks again by itself: the card
// shows the coach and the status the cloud copy, with nothing pressed.
TEST_F(AccountScreenTest, OpenedDuringAnOutageThePageSaysWhatItKnowsAndCatchesUpLater)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Under 18")).has_value());
    AccountScreen* screen = signUpCoach(QStringLiteral("opened"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(uitest::waitUntil([&] { return screen->signedInView()->profileText()->text().contains(QStringLiteral("Ada Neri")); },
                                  20000ms));
    const QString coachCard = screen->signedInView()->profileText()->text();

    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        cloud_->stopGateway();
        screen = open(language, QSize(1008, 652));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(uitest::waitUntil([&] { return screen->showsSignedIn(); }, 20000ms));
        AccountSignedInView* view = screen->signedInView();
        const AppLocalizations& t = AppLocale::textsOf(screen);
        ASSERT_TRUE(uitest::waitUntil([&] { return view->remoteLoaded(); }, 30000ms));
        uitest::processEvents();
        EXPECT_TRUE(view->statusLine()->isVisible());
        EXPECT_EQ(view->statusLine()->text(), t.acctNotSyncedYet());
        EXPECT_FALSE(view->asksForProfile());
        EXPECT_NE(view->profileButton()->text(), t.acctCompleteProfile());

        // A failed upload: a red banner with its error mark in front of the text.
        view->syncNowButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning() && view->syncMessage()->isVisible(); }, 30000ms));
        auto* mark = view->syncMessage()->findChild<QLabel*>(QStringLiteral("accountSyncMessageMark"));
        ASSERT_TRUE(mark);
        EXPECT_TRUE(mark->isVisible());
        EXPECT_TRUE(mark->property("error").toBool());
        EXPECT_FALSE(mark->pixmap().isNull());
        EXPECT_TRUE(view->syncMessage()->rect().contains(mark->geometry()));
        EXPECT_EQ(view->statusLine()->text(), t.acctNotSyncedYet());
        EXPECT_TRUE(uitest::renderToPng(window_.get(),
            uitest::screenshotDir() + QStringLiteral("/account-opened-in-outage-%1.png").arg(language)));

        // Back online: the page catches up by itself.
        QString error;
        ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
        ASSERT_TRUE(uitest::waitUntil([&] { return view->statusLine()->text().contains(QStringLiteral("linux")); },
                                      std::chrono::milliseconds(AccountSignedInView::kRetryMs * 3)))
            << view->statusLine()->text().toStdString();
        ASSERT_TRUE(uitest::waitUntil([&] { return view->profileText()->text() == coachCard; }, 20000ms))
            << view->profileText()->text().toStdString();
        EXPECT_FALSE(view->asksForProfile());

        // A successful upload: a green banner with its check mark.
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Back ") + language).has_value());
        view->syncNowButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !view->syncRunning(); }, 30000ms));
        EXPECT_EQ(view->syncMessage()->text(), t.acctUploadedToCloud());
        EXPECT_FALSE(mark->property("error").toBool());
        EXPECT_TRUE(mark->isVisible());
        EXPECT_TRUE(uitest::renderToPng(window_.get(),
            uitest::screenshotDir() + QStringLiteral("/account-back-online-%1.png").arg(language)));
    }
}

TEST_F(AccountScreenTest, SigningInOverAnotherAccountsDataAsksWhatToDo)
{
    if (!startCloud())
        GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
    const QString email = QStringLiteral("owner.%1@example.org").arg(++serial_);
    bool made = false;
    BackendClient::current().signUp(email, QStringLiteral("secret1"), {}, {}, [&made](CloudResult<CloudUser> r) { made = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return made; }, 20000ms));
    bool out = false;
    BackendClient::current().signOut([&out](CloudStatus) { out = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return out; }, 20000ms));

    // The data on this laptop were synced by a neighbour's account.
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Neighbours")).has_value());
    prefs().setString(QStringLiteral("cloud_sync_owner_v1"), QStringLiteral("neighbour-id"));
    prefs().setString(QStringLiteral("cloud_sync_owner_email_v1"), QStringLiteral("neighbour@example.org"));
    AccountScreen* screen = open(QStringLiteral("ja"));
    ASSERT_TRUE(screen);
    const AppLocalizations& t = AppLocale::textsOf(screen);
    fill(screen, email, QStringLiteral("secret1"));
    screen->submitButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return dialogNamed(QStringLiteral("other-account-dialog")) != nullptr; }, 30000ms));
    QDialog* question = dialogNamed(QStringLiteral("other-account-dialog"));
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("other-account-body"))->text(),
              t.mainOtherAccountBody(QStringLiteral("neighbour@example.org"), email));
    EXPECT_TRUE(uitest::renderToPng(question, uitest::screenshotDir() + QStringLiteral("/other-account-ja.png")));
    // The whole text and all four answers at 1024x700: the text scrolls if it must.
    EXPECT_LE(question->height(), 700);
    EXPECT_EQ(uitest::clippedTexts(question), QStringList());
    for (QPushButton* answer : question->findChildren<QPushButton*>())
        EXPECT_TRUE(question->rect().contains(QRect(answer->mapTo(question, QPoint()), answer->size())))
            << answer->text().toStdString();

    // "Use my account data", then cancel: nothing changes.
    question->findChild<QPushButton*>(QStringLiteral("other-account-use-cloud"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return dialogNamed(QStringLiteral("other-account-wipe-dialog")) != nullptr; }, 5000ms));
    EXPECT_TRUE(dialogNamed(QStringLiteral("other-account-wipe-dialog"))
                    ->findChild<QLabel*>(QStringLiteral("other-account-wipe-unsynced")));
    ASSERT_TRUE(press(QStringLiteral("other-account-wipe-dialog"), AlertDialog::standardLabel(QDialogButtonBox::Cancel)));
    ASSERT_TRUE(uitest::waitUntil([&] { return !screen->busy(); }, 20000ms));
    EXPECT_EQ(TeamsService::loadAll().size(), 1);
    AccountSignedInView* view = screen->signedInView();
    ASSERT_TRUE(screen->showsSignedIn());
    EXPECT_TRUE(view->otherAccountCard()->isVisible());

    // From the card, the data are brought into this account and uploaded.
    view->otherAccountButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return dialogNamed(QStringLiteral("other-account-dialog")) != nullptr; }, 5000ms));
    dialogNamed(QStringLiteral("other-account-dialog"))->findChild<QPushButton*>(QStringLiteral("other-account-adopt"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !view->otherAccountCard()->isVisible(); }, 20000ms));
    EXPECT_EQ(CloudSyncService::localDataOwner(), CloudSyncService::currentUser()->id);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return rowOf("select count(*) from public.user_backups b join auth.users u on u.id = b.user_id where u.email = $1",
                     email) == QStringLiteral("1");
    }, 20000ms));

    // Claimed data are no other account's: the record of the question went with them.
    EXPECT_FALSE(prefs().contains(QStringLiteral("cloud_sync_prompted_v1")));
}

} // namespace
