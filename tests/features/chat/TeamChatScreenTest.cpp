// The team chat between two devices on the local cloud: the owner's page on one
// client, a follower's sheets and chat button on the other.
#include "features/chat/SuggestChangeFlow.h"
#include "features/chat/TeamChatButton.h"
#include "features/chat/TeamChatScreen.h"

#include "app/MainFlowScreens.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/archive/MatchCard.h"
#include "logic/collab/ProposalApplier.h"
#include "widgets/PendingProposalMark.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/TeamChatService.h"
#include "logic/collab/TeamProposalService.h"
#include "logic/collab/TeamContextService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "support/CollabCloud.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"
#include "widgets/ChoiceSheet.h"

#include "core/Clock.h"
#include "support/LosingProxy.h"
#include "platform/PreferenceStore.h"
#include "platform/cloud/TimeoutHttpClient.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <map>

using namespace std::chrono_literals;

namespace {

const QString kTeam = QStringLiteral("team-local-9");

template <typename T>
T* visible(const QString& name = {})
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (T* candidate : top->findChildren<T*>()) {
            if (candidate->isVisible() && (name.isEmpty() || candidate->objectName() == name))
                return candidate;
        }
        if (auto* self = qobject_cast<T*>(top); self && self->isVisible() && (name.isEmpty() || top->objectName() == name))
            return self;
    }
    return nullptr;
}

QPushButton* buttonOf(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().compare(text, Qt::CaseInsensitive) == 0)
            return button;
    }
    return nullptr;
}


class TeamChatScreenTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        TeamContextService::forgetOwned();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        // This device is the follower's; the owner's is the second one.
        ASSERT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("member.json"))),
            std::nullopt);
        const int n = ++serial_;
        owner_ = std::make_unique<collabtest::SecondDevice>(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json")));
        ASSERT_TRUE(collabtest::signUp(*owner_->client, QStringLiteral("chat-owner%1@example.org").arg(n),
            QStringLiteral("coach"), QStringLiteral("Olga")));
        memberEmail_ = QStringLiteral("chat-member%1@example.org").arg(n);
        ASSERT_TRUE(collabtest::signUp(BackendClient::current(), memberEmail_, QStringLiteral("athlete"), QStringLiteral("Fabio")));
        online_ = collabtest::shareAndFollow(*owner_->client, BackendClient::current(), kTeam);
        ASSERT_FALSE(online_.isEmpty());

        // The team's data, as both devices hold them (the owner's ids).
        ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Volley Test"), {}, kTeam)), WriteResult::saved);
        ASSERT_EQ(TeamsService::setActive(kTeam), WriteResult::saved);
        Match m;
        m.uid = QStringLiteral("match-uid-9");
        m.teamId = kTeam;
        m.ourTeamName = QStringLiteral("Volley Test");
        m.opponentName = QStringLiteral("Lupi");
        m.date = DateTime::fromParts(2025, 3, 1, 18, 30);
        m.sets = { MatchSet { 1, 25, 20, std::nullopt }, MatchSet { 2, 25, 21, std::nullopt }, MatchSet { 3, 25, 18, std::nullopt } };
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        match_ = m;
    }

    void TearDown() override
    {
        ProposalMarkers::clear();
        TeamContextService::forgetOwned();
        owner_.reset();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // The follower's read-only copy of the shared team on this device, taken when
    // the owner's data were published at `sharedAt` (never, when empty).
    void becomeFollower(const QString& sharedAt = {})
    {
        GuestTeam copy;
        copy.sharedUpdatedAt = sharedAt;
        copy.teamId = kTeam;
        copy.ownerId = owner_->client->sessionUser()->id;
        copy.onlineTeamId = online_;
        copy.name = QStringLiteral("Volley Test");
        ASSERT_EQ(GuestTeamsService::add(copy), WriteResult::saved);
        ReadOnlyMode::refresh();
    }

    // The member's chat page on a device of his own (`client`), shown in `host` at 1008×652.
    TeamChatScreen* memberPage(QWidget& host, BackendClient& client)
    {
        host.resize(1008, 652);
        TeamChatParams params;
        params.teamId = online_;
        params.teamName = QStringLiteral("Volley Test");
        params.myUserId = client.sessionUser()->id;
        params.client = &client;
        auto* page = new TeamChatScreen(params, {}, &host);
        page->resize(host.size());
        host.show();
        return page;
    }

    TeamChatScreen* ownerPage(QWidget* host)
    {
        TeamChatParams params;
        params.teamId = online_;
        params.teamName = QStringLiteral("Volley Test");
        params.localTeamId = kTeam;
        params.canManage = true;
        params.myUserId = owner_->client->sessionUser()->id;
        params.client = owner_->client.get();
        auto* page = new TeamChatScreen(params, {}, host);
        return page;
    }

    // The follower's own chat page on this device.
    TeamChatScreen* followerPage(QWidget* host)
    {
        TeamChatParams params;
        params.teamId = online_;
        params.teamName = QStringLiteral("Volley Test");
        params.myUserId = BackendClient::current().sessionUser()->id;
        return new TeamChatScreen(params, {}, host);
    }

    // From here on the process's client is the owner's (he publishes through it).
    void actAsOwner() { account_.actAs(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("owner.json"))); }

    collabtest::ProcessAccount account_;
    static inline int serial_ = 0;
    std::unique_ptr<collabtest::SecondDevice> owner_;
    QString memberEmail_;
    QString online_;
    Match match_;
};

TEST_F(TeamChatScreenTest, AMessageOfOneDeviceShowsLiveOnTheOtherAndBlankInputSendsNothing)
{
    QWidget host;
    host.resize(900, 700);
    TeamChatScreen* page = ownerPage(&host);
    page->resize(host.size());
    host.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
    ASSERT_TRUE(page->messages().isEmpty());

    const TeamChatService member;
    std::optional<bool> sent;
    member.send(online_, QStringLiteral("Ciao coach"), std::nullopt, std::nullopt,
        [&sent](CollabResult<TeamMessage> r) { sent = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return sent.has_value(); }, 20000ms));
    ASSERT_TRUE(*sent);
    // No reload asked for: the realtime change brings it.
    ASSERT_TRUE(uitest::waitUntil([&] { return page->messages().size() == 1; }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(page, QStringLiteral("Ciao coach")); }, 5000ms));

    page->composer()->setPlainText(QStringLiteral("   \n  "));
    page->sendButton()->click();
    uitest::processEvents();
    EXPECT_EQ(page->messages().size(), 1);

    page->composer()->setPlainText(QStringLiteral("Benvenuto <b>Fabio</b>"));
    page->sendButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return page->messages().size() == 2; }, 20000ms));
    EXPECT_TRUE(page->composer()->toPlainText().isEmpty());
    // Shown as written, markup included.
    ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(page, QStringLiteral("Benvenuto <b>Fabio</b>")); }, 5000ms));
    // The owner may delete anything but an administrator's line; the member's message is not his.
    EXPECT_TRUE(page->canDelete(page->messages().last()));

    // The composer counts from 1,801 and keeps a longer text whole (its refusal has a test of
    // its own).
    page->composer()->setPlainText(QString(1800, u'a'));
    EXPECT_FALSE(page->counter()->isVisible());
    page->composer()->setPlainText(QString(2100, u'a'));
    EXPECT_EQ(page->composer()->toPlainText().size(), 2100);
    EXPECT_TRUE(page->counter()->isVisible());
    EXPECT_EQ(page->counter()->text(), QStringLiteral("2100 / 2000"));
    uitest::shoot(&host, QStringLiteral("team-chat-owner"));
}

TEST_F(TeamChatScreenTest, AProposalMadeInTheSheetIsAcceptedFromItsCard)
{
    becomeFollower();
    QWidget screen;
    screen.resize(900, 700);
    screen.show();
    SuggestChangeFlow::showForMatch(&screen, match_);
    ChoiceSheet* fields = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (fields = visible<ChoiceSheet>(QStringLiteral("suggestFields"))) != nullptr; }, 20000ms));
    // Opponent, date and time, video, then two rows per set.
    ASSERT_EQ(fields->entryCount(), 9);
    fields->choose(6); // set 2 · opponent points
    QWidget* editor = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (editor = visible<QWidget>(QStringLiteral("suggestEditor"))) != nullptr; }, 5000ms));
    auto* value = editor->findChild<QLineEdit*>(QStringLiteral("suggestValue"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), QStringLiteral("21"));
    value->setText(QStringLiteral("100"));
    editor->findChild<QPushButton*>(QStringLiteral("suggestSend"))->click();
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("suggestError"))->text(), AppLocale::textsOf(&screen).proposalInvalidNumber(0, 99));
    value->setText(QStringLiteral("23"));
    editor->findChild<QPushButton*>(QStringLiteral("suggestSend"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 20000ms));

    // The owner's device: the same team is his own there.
    actAsOwner();
    ASSERT_EQ(GuestTeamsService::remove(kTeam), WriteResult::saved);
    ReadOnlyMode::refresh();
    QWidget host;
    host.resize(900, 700);
    TeamChatScreen* page = ownerPage(&host);
    page->resize(host.size());
    host.show();
    QWidget* card = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (card = page->listContent()->findChild<QWidget*>(QStringLiteral("proposalCard"))) != nullptr; }, 20000ms));
    uitest::shoot(&host, QStringLiteral("team-chat-proposal"));
    const AppLocalizations& t = AppLocale::textsOf(page);
    // The owner reads his own data: which match, his field label and his current value.
    const QString change = QStringLiteral("Volley Test - Lupi · ") + t.pfSetOpp(2);
    EXPECT_TRUE(uitest::showsText(card, change));
    auto* accept = card->findChild<QPushButton*>(QStringLiteral("proposalAccept"));
    ASSERT_TRUE(accept);
    accept->click();
    AlertDialog* confirm = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (confirm = visible<AlertDialog>()) != nullptr; }, 5000ms));
    EXPECT_TRUE(uitest::showsText(confirm, change));
    buttonOf(confirm, t.proposalAccept())->click();
    ASSERT_TRUE(uitest::waitUntil([&] {
        const auto it = page->proposals().constBegin();
        return !page->proposals().isEmpty() && it->status == ProposalStatus::accepted && !page->isBusy();
    }, 20000ms));
    ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(page, t.proposalStatusAccepted()); }, 20000ms));
    EXPECT_EQ(DatabaseManager::getAllMatches().front().sets.at(1).opponentScore, 23);
    uitest::shoot(&host, QStringLiteral("team-chat-accepted"));
}

// The owner's value changed after the proposal was made: the German question offers
// its three answers whole, one under the other, and marking the proposal as no
// longer valid is stored.
TEST_F(TeamChatScreenTest, TheChangedValueQuestionShowsItsThreeAnswersWholeInGerman)
{
    becomeFollower();
    QWidget screen;
    screen.resize(1024, 700);
    screen.show();
    SuggestChangeFlow::showForMatch(&screen, match_);
    ChoiceSheet* fields = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (fields = visible<ChoiceSheet>(QStringLiteral("suggestFields"))) != nullptr; }, 20000ms));
    fields->choose(6); // set 2 · opponent points
    QWidget* editor = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (editor = visible<QWidget>(QStringLiteral("suggestEditor"))) != nullptr; }, 5000ms));
    editor->findChild<QLineEdit*>(QStringLiteral("suggestValue"))->setText(QStringLiteral("23"));
    editor->findChild<QPushButton*>(QStringLiteral("suggestSend"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 20000ms));

    // On the owner's device the set was corrected meanwhile.
    actAsOwner();
    ASSERT_EQ(GuestTeamsService::remove(kTeam), WriteResult::saved);
    ReadOnlyMode::refresh();
    Match corrected = DatabaseManager::getAllMatches().front();
    corrected.sets.at(1).opponentScore = 22;
    ASSERT_EQ(DatabaseManager::saveMatch(corrected), WriteResult::saved);
    QWidget host;
    host.resize(1024, 700);
    AppLocale::setContextLanguage(&host, QStringLiteral("de"));
    TeamChatScreen* page = ownerPage(&host);
    page->resize(host.size());
    host.show();
    const AppLocalizations& t = AppLocale::textsOf(page);
    QWidget* card = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (card = page->listContent()->findChild<QWidget*>(QStringLiteral("proposalCard"))) != nullptr; }, 20000ms));
    card->findChild<QPushButton*>(QStringLiteral("proposalAccept"))->click();
    AlertDialog* confirm = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (confirm = visible<AlertDialog>()) != nullptr; }, 5000ms));
    buttonOf(confirm, t.proposalAccept())->click();
    AlertDialog* changed = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (changed = visible<AlertDialog>(QStringLiteral("chatChangedDialog"))) != nullptr; }, 5000ms));
    uitest::processEvents();
    EXPECT_EQ(uitest::clippedTexts(changed), QStringList());
    QPushButton* obsolete = buttonOf(changed, t.proposalMarkObsolete());
    QPushButton* anyway = buttonOf(changed, t.proposalApplyAnyway());
    ASSERT_NE(obsolete, nullptr);
    ASSERT_NE(anyway, nullptr);
    EXPECT_GE(obsolete->width(), obsolete->sizeHint().width());
    EXPECT_GT(anyway->y(), obsolete->geometry().bottom());
    uitest::shoot(changed, QStringLiteral("team-chat-changed-de"));
    obsolete->click();
    ASSERT_TRUE(uitest::waitUntil([&] {
        return !page->proposals().isEmpty() && page->proposals().constBegin()->status == ProposalStatus::obsolete && !page->isBusy();
    }, 20000ms));
    EXPECT_EQ(DatabaseManager::getAllMatches().front().sets.at(1).opponentScore, 22);
}

// A low window in German: the editor keeps its buttons whole, counts the text, shows
// its refusal in sight; on the owner's device the reason typed with a rejection is
// stored and shown on the card.
TEST_F(TeamChatScreenTest, TheEditorFitsALowWindowAndARejectionKeepsItsReason)
{
    becomeFollower();
    QWidget screen;
    screen.resize(1024, 700);
    AppLocale::setContextLanguage(&screen, QStringLiteral("de"));
    screen.show();
    const AppLocalizations& t = AppLocale::textsOf(&screen);
    SuggestChangeFlow::showForMatch(&screen, match_);
    ChoiceSheet* fields = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (fields = visible<ChoiceSheet>(QStringLiteral("suggestFields"))) != nullptr; }, 20000ms));
    fields->choose(0); // the opponent's name, a text field
    QWidget* editor = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (editor = visible<QWidget>(QStringLiteral("suggestEditor"))) != nullptr; }, 5000ms));
    auto* value = editor->findChild<QLineEdit*>(QStringLiteral("suggestValue"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->maxLength(), 100);
    QStringList counters;
    for (QLabel* counter : editor->findChildren<QLabel*>(QStringLiteral("text-length-counter")))
        counters << counter->text();
    EXPECT_EQ(counters, (QStringList{ QStringLiteral("4/100"), QStringLiteral("0/500") }));
    auto* note = editor->findChild<QPlainTextEdit*>(QStringLiteral("suggestNote"));
    note->setPlainText(QString(600, u'n'));
    EXPECT_EQ(note->toPlainText().size(), 500);

    // The same value is refused, and the refusal is in sight above the buttons.
    auto* send = editor->findChild<QPushButton*>(QStringLiteral("suggestSend"));
    EXPECT_GE(send->height(), 42);
    EXPECT_TRUE(editor->rect().contains(QRect(send->mapTo(editor, QPoint()), send->size())));
    send->click();
    auto* error = editor->findChild<QLabel*>(QStringLiteral("suggestError"));
    EXPECT_EQ(error->text(), t.proposalErrUnchanged());
    ASSERT_TRUE(uitest::waitUntil([&] { return !error->visibleRegion().isEmpty(); }, 2000ms));
    EXPECT_EQ(error->visibleRegion().boundingRect().height(), error->height());
    uitest::shoot(editor, QStringLiteral("suggest-editor-low-de"));
    value->setText(QStringLiteral("Lupi Rossi"));
    note->setPlainText(QStringLiteral("Vedi referto"));
    send->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 20000ms));

    actAsOwner();
    ASSERT_EQ(GuestTeamsService::remove(kTeam), WriteResult::saved);
    ReadOnlyMode::refresh();
    QWidget host;
    host.resize(1024, 700);
    TeamChatScreen* page = ownerPage(&host);
    page->resize(host.size());
    host.show();
    QWidget* card = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (card = page->listContent()->findChild<QWidget*>(QStringLiteral("proposalCard"))) != nullptr; }, 20000ms));
    card->findChild<QPushButton*>(QStringLiteral("proposalReject"))->click();
    AlertDialog* confirm = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (confirm = visible<AlertDialog>(QStringLiteral("chatRejectDialog"))) != nullptr; }, 5000ms));
    auto* reason = confirm->findChild<QPlainTextEdit*>(QStringLiteral("rejectReason"));
    ASSERT_TRUE(reason);
    QTest::keyClicks(reason, QStringLiteral("  Il referto dice Lupi  "));
    const AppLocalizations& owner = AppLocale::textsOf(page);
    buttonOf(confirm, owner.proposalReject())->click();
    ASSERT_TRUE(uitest::waitUntil([&] {
        return !page->proposals().isEmpty() && page->proposals().constBegin()->status == ProposalStatus::rejected && !page->isBusy();
    }, 20000ms));
    EXPECT_EQ(cloud_->sql("select decision_note from public.team_proposals where team_id = $1::uuid", { online_.toUtf8() }),
        QByteArray("Il referto dice Lupi"));
    ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(page, owner.proposalDecisionNote(QStringLiteral("Il referto dice Lupi"))); }, 20000ms));
    uitest::shoot(&host, QStringLiteral("team-chat-rejected-with-reason"));
}

// The editor takes what the member types at once, whatever the field: the event's
// notes (a text of several lines) as a one-line name; what is sent is the current
// text with the typed words after it.
TEST_F(TeamChatScreenTest, TheEditorTakesTypedTextAtOnceInEachLanguage)
{
    becomeFollower();
    ScheduleEvent event;
    event.id = QStringLiteral("ev-notes");
    event.teamId = kTeam;
    event.type = EventType::training;
    event.date = DateTime::fromParts(2025, 3, 4, 18, 0);
    event.notes = QStringLiteral("Bring shoes");
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        QWidget screen;
        screen.resize(1024, 700);
        AppLocale::setContextLanguage(&screen, language);
        screen.show();
        const AppLocalizations& t = AppLocale::textsOf(&screen);
        const QList<SuggestField> fields = SuggestChangeFlow::eventFields(t, event, kTeam);
        const auto notes = std::find_if(fields.begin(), fields.end(), [&](const SuggestField& f) { return f.label == t.pfNotes(); });
        ASSERT_NE(notes, fields.end());
        SuggestChangeFlow::showForEvent(&screen, event);
        ChoiceSheet* choice = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (choice = visible<ChoiceSheet>(QStringLiteral("suggestFields"))) != nullptr; }, 20000ms));
        choice->choose(int(notes - fields.begin()));
        QWidget* editor = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (editor = visible<QWidget>(QStringLiteral("suggestEditor"))) != nullptr; }, 5000ms));
        auto* value = editor->findChild<QPlainTextEdit*>(QStringLiteral("suggestValue"));
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::focusWidget() == value; }, 2000ms));
        // Typed as a user types: into whatever has the keyboard.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" and towels"));
        EXPECT_EQ(value->toPlainText(), QStringLiteral("Bring shoes and towels"));
        if (language != QStringLiteral("ja")) {
            static_cast<QDialog*>(editor)->reject();
            uitest::processEvents();
            continue;
        }
        editor->findChild<QPushButton*>(QStringLiteral("suggestSend"))->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 20000ms));
        EXPECT_EQ(cloud_->sql("select proposed_value #>> '{}' from public.team_proposals where team_id = $1::uuid", { online_.toUtf8() }),
            QByteArray("Bring shoes and towels"));
    }
}

// A right click on a bubble asks once; confirming deletes the message without a
// second question or a failure notice.
TEST_F(TeamChatScreenTest, ARightClickOnABubbleAsksOnce)
{
    actAsOwner();
    const TeamChatService ownerChat(*owner_->client);
    std::optional<bool> sent;
    ownerChat.send(online_, QStringLiteral("Da cancellare"), std::nullopt, std::nullopt, [&sent](CollabResult<TeamMessage> r) { sent = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return sent.has_value(); }, 20000ms));
    QWidget host;
    host.resize(1024, 700);
    TeamChatScreen* page = ownerPage(&host);
    page->resize(host.size());
    host.show();
    QWidget* bubble = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (bubble = page->listContent()->findChild<QWidget*>(QStringLiteral("chatBubble"))) != nullptr; }, 20000ms));
    const QPoint inside = bubble->rect().center();
    const QPoint pointer = bubble->mapToGlobal(inside);
    QTest::mousePress(bubble, Qt::RightButton, {}, inside);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, pointer);
    QApplication::sendEvent(bubble, &menu);
    ASSERT_TRUE(uitest::waitUntil([&] { return visible<AlertDialog>(QStringLiteral("chatDeleteDialog")) != nullptr; }, 5000ms));
    // Longer than the hold that starts a long press.
    QTest::qWait(700);
    int questions = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        questions += top->objectName() == QStringLiteral("chatDeleteDialog") && top->isVisible() ? 1 : 0;
    EXPECT_EQ(questions, 1);
    // The button comes up over the question, which takes the release. Left held, it
    // would turn every later move of this process's pointer into a right-button drag.
    AlertDialog* question = visible<AlertDialog>(QStringLiteral("chatDeleteDialog"));
    ASSERT_NE(question, nullptr);
    QTest::mouseRelease(question, Qt::RightButton, {}, question->mapFromGlobal(pointer));
    EXPECT_EQ(visible<AlertDialog>(QStringLiteral("chatDeleteDialog")), question);
    const AppLocalizations& t = AppLocale::textsOf(page);
    buttonOf(question, t.commonDelete())->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return page->listContent()->findChild<QWidget*>(QStringLiteral("chatBubble")) == nullptr; }, 20000ms));
    uitest::processEvents();
    EXPECT_EQ(visible<AlertDialog>(QStringLiteral("chatDeleteDialog")), nullptr);
}

TEST_F(TeamChatScreenTest, TheChatButtonCountsUnreadMessagesAndHidesWithoutATeam)
{
    becomeFollower();
    QWidget flow;
    flow.resize(1024, 700);
    int opened = 0;
    auto* button = new TeamChatButton([&opened](QWidget*, const ActiveTeamContext&, std::function<void()>) { ++opened; }, &flow);
    flow.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return button->context().has_value(); }, 20000ms));
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->badgeText().isEmpty());
    EXPECT_EQ(button->pos(), QPoint(1024 - TeamChatButton::kSide, int(0.36 * 700)));

    const TeamChatService ownerChat(*owner_->client);
    for (const char* text : { "Allenamento alle 18", "Portate le ginocchiere" }) {
        std::optional<bool> sent;
        ownerChat.send(online_, QString::fromUtf8(text), std::nullopt, std::nullopt, [&sent](CollabResult<TeamMessage> r) { sent = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return sent.has_value(); }, 20000ms));
    }
    // The realtime change refreshes the count half a second later.
    ASSERT_TRUE(uitest::waitUntil([&] { return button->badgeText() == QStringLiteral("2"); }, 20000ms));
    uitest::shoot(&flow, QStringLiteral("team-chat-button"));

    // Another active team without an online twin: the button goes, and so does its channel.
    // (This device follows the shared team: its own new team is stored as a trusted write.)
    ASSERT_EQ(ReadOnlyMode::suspendDuring([] {
        return TeamsService::save(TeamProfile::make(QStringLiteral("Solo"), {}, QStringLiteral("team-solo")));
    }), WriteResult::saved);
    ASSERT_EQ(ReadOnlyMode::suspendDuring([] { return TeamsService::setActive(QStringLiteral("team-solo")); }), WriteResult::saved);
    button->refresh();
    ASSERT_TRUE(uitest::waitUntil([&] { return !button->context().has_value(); }, 20000ms));
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->listening());
    EXPECT_EQ(opened, 0);
}

TEST_F(TeamChatScreenTest, TheButtonDocksOnTheNearerEdgeAndKeepsItsPlace)
{
    becomeFollower();
    const struct {
        double stored;
        double read;
        int shortTop; // in a window 100 px high: kept 8 px inside
    } fractions[] = { { 0.01, 0.05, 8 }, { 0.99, 0.9, 46 }, { 0.5, 0.5, 46 }, { 0.2, 0.2, 20 } };
    for (const auto& f : fractions) {
        (void)prefs().setDouble(QString::fromLatin1(TeamChatButton::kTopKey), f.stored);
        TeamChatButton button({}, nullptr);
        EXPECT_DOUBLE_EQ(button.topFraction(), f.read);
        EXPECT_EQ(button.dockedPosition(QSize(400, 100)).y(), f.shortTop) << f.stored;
    }

    QWidget flow;
    flow.resize(1024, 700);
    auto* button = new TeamChatButton({}, &flow);
    flow.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return button->isVisible(); }, 20000ms));
    // Press and hold, then drop left of the middle at 300 px: docked left from then on.
    const QPoint centre(TeamChatButton::kSide / 2, TeamChatButton::kSide / 2);
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(uitest::waitUntil([&] { return button->dragging(); }, 3000ms));
    QTest::mouseMove(button, QPoint(511, 323) - button->pos());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(511, 323) - button->pos());
    EXPECT_FALSE(button->dragging());
    EXPECT_TRUE(button->dockedLeft());
    EXPECT_EQ(button->pos(), QPoint(0, 300));
    EXPECT_EQ(prefs().getBool(QString::fromLatin1(TeamChatButton::kLeftKey)), true);
    EXPECT_NEAR(prefs().getDouble(QString::fromLatin1(TeamChatButton::kTopKey)).value_or(0), 300.0 / 700, 1e-9);
    // Exactly the middle docks right.
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(uitest::waitUntil([&] { return button->dragging(); }, 3000ms));
    QTest::mouseMove(button, QPoint(512, 323) - button->pos());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(512, 323) - button->pos());
    EXPECT_FALSE(button->dockedLeft());
    // A new start finds the same place.
    TeamChatButton restarted({}, nullptr);
    EXPECT_FALSE(restarted.dockedLeft());
    EXPECT_NEAR(restarted.topFraction(), 300.0 / 700, 1e-9);
}

} // namespace

namespace {

TEST_F(TeamChatScreenTest, AFollowerBringsHisCopyUpToDateFromTheStaleBanner)
{
    // The owner renames the opponent, adds a player and publishes; the follower's copy is older.
    Match renamed = match_;
    renamed.id = DatabaseManager::getAllMatches().front().id;
    renamed.opponentName = QStringLiteral("Lupi Grigi");
    ASSERT_EQ(DatabaseManager::saveMatch(renamed), WriteResult::saved);
    TeamPlayer anna;
    anna.id = QStringLiteral("p-anna");
    anna.firstName = QStringLiteral("Annalisa");
    anna.lastName = QStringLiteral("Neri");
    anna.number = 7;
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Volley Test"), { anna }, kTeam)), WriteResult::saved);
    std::optional<bool> published;
    actAsOwner();
    ProposalApplier::republish(kTeam, online_, [&](CollabResult<CollabDone> r) { published = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return published.has_value(); }, 20000ms));
    ASSERT_TRUE(*published);
    account_.actAs(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("member.json")));
    match_.id = renamed.id;
    ASSERT_EQ(DatabaseManager::saveMatch(match_), WriteResult::saved);
    ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Volley Test"), {}, kTeam)), WriteResult::saved);
    becomeFollower(QStringLiteral("2020-01-01T00:00:00Z"));
    // The follower's roster page stays open behind the chat.
    QWidget rosterHost;
    rosterHost.resize(1024, 700);
    QWidget* roster = MainFlowScreens::standard().areas.value(QStringLiteral("roster"))(&rosterHost);
    roster->resize(rosterHost.size());
    rosterHost.show();
    ASSERT_FALSE(uitest::showsText(roster, QStringLiteral("Annalisa")));

    QWidget host;
    host.resize(1024, 700);
    TeamChatScreen* page = followerPage(&host);
    page->resize(host.size());
    host.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return page->isStale() && page->staleBanner()->isVisible(); }, 20000ms));
    uitest::shoot(&host, QStringLiteral("team-chat-stale"));

    page->refreshButton()->click();
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    // A second tap while the first runs changes nothing.
    page->refreshButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isStale() && page->refreshButton()->isEnabled(); }, 20000ms));
    EXPECT_FALSE(page->staleBanner()->isVisible());
    EXPECT_EQ(page->refreshButton()->text(), AppLocale::textsOf(page).proposalRefreshAction());
    // The copy holds the owner's data now, stays read-only and is the active team.
    const std::vector<Match> matches = DatabaseManager::getAllMatches();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches.front().opponentName, QStringLiteral("Lupi Grigi"));
    EXPECT_EQ(TeamsService::activeId(), std::optional<QString>(kTeam));
    EXPECT_TRUE(ReadOnlyMode::active());
    const QList<GuestTeam> copies = GuestTeamsService::all();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies.front().sharedUpdatedAt, QStringLiteral("2020-01-01T00:00:00Z"));
    // The open roster shows the new player without being opened again.
    ASSERT_TRUE(uitest::waitUntil([&] { return uitest::showsText(roster, QStringLiteral("Annalisa")); }, 5000ms));
    // The next check finds the copy current: the banner stays away.
    page->reload();
    ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
    uitest::processEvents();
    EXPECT_FALSE(page->isStale());
}

TEST_F(TeamChatScreenTest, AStalenessAnswerStartedBeforeTheRefreshEndedIsIgnored)
{
    // The answers are held back, so that an older check can answer after the refresh.
    becomeFollower(QStringLiteral("2020-01-01T00:00:00Z"));
    QList<std::function<void(bool)>> checks;
    std::function<void(std::optional<QString>)> refreshed;
    TeamChatRoutines routines;
    routines.isStale = [&checks](const GuestTeam&, std::function<void(bool)> done) { checks.append(std::move(done)); };
    routines.refresh = [&refreshed](const GuestTeam&, std::function<void(std::optional<QString>)> done) { refreshed = std::move(done); };
    TeamChatParams params;
    params.teamId = online_;
    params.teamName = QStringLiteral("Volley Test");
    params.myUserId = BackendClient::current().sessionUser()->id;
    QWidget host;
    host.resize(1024, 700);
    auto* page = new TeamChatScreen(params, routines, &host);
    page->resize(host.size());
    host.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return !checks.isEmpty(); }, 20000ms));
    checks.takeFirst()(true);
    ASSERT_TRUE(page->isStale());

    // A reload checks again; before its answer the copy is refreshed, which checks once more.
    const int before = int(checks.size());
    page->reload();
    ASSERT_TRUE(uitest::waitUntil([&] { return int(checks.size()) > before; }, 20000ms));
    std::function<void(bool)> older = checks.takeLast();
    page->refreshButton()->click();
    ASSERT_TRUE(refreshed);
    refreshed(std::nullopt);
    ASSERT_FALSE(checks.isEmpty());
    std::function<void(bool)> newest = checks.takeLast();
    older(true);
    EXPECT_FALSE(page->isStale());
    EXPECT_FALSE(page->staleBanner()->isVisible());
    newest(false);
    EXPECT_FALSE(page->isStale());
}

TEST_F(TeamChatScreenTest, AProposalSentFromTheArchiveCardMarksThatCard)
{
    becomeFollower();
    QWidget host;
    host.resize(1024, 700);
    // The archive as the application builds it, with its own suggest action.
    auto* archive = qobject_cast<MatchArchiveScreen*>(MainFlowScreens::standard().archive(ArchiveRoutines {}, &host));
    ASSERT_TRUE(archive);
    archive->resize(host.size());
    host.show();
    ASSERT_EQ(archive->shownCount(), 1);
    MatchCard* card = archive->cardAt(0);
    ASSERT_TRUE(card);
    auto* mark = card->findChild<PendingProposalMark*>();
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->isVisible());
    ASSERT_TRUE(archive->menuKeys(0).contains(QStringLiteral("suggest")));

    archive->chooseMenuEntry(0, QStringLiteral("suggest"));
    ChoiceSheet* fields = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (fields = visible<ChoiceSheet>(QStringLiteral("suggestFields"))) != nullptr; }, 20000ms));
    fields->choose(0); // the opponent
    QWidget* editor = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] { return (editor = visible<QWidget>(QStringLiteral("suggestEditor"))) != nullptr; }, 5000ms));
    editor->findChild<QLineEdit*>(QStringLiteral("suggestValue"))->setText(QStringLiteral("Lupi Grigi"));
    editor->findChild<QPushButton*>(QStringLiteral("suggestSend"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !visible<QWidget>(QStringLiteral("suggestEditor")); }, 20000ms));

    // The follower's own pending proposal marks the match he proposed it for.
    ASSERT_TRUE(uitest::waitUntil([&] { return mark->isVisible(); }, 20000ms));
    EXPECT_TRUE(ProposalMarkers::entities().contains(match_.uid.value()));
    EXPECT_EQ(mark->toolTip(), AppLocale::textsOf(mark).proposalPendingMark());
    uitest::shoot(&host, QStringLiteral("archive-pending-mark"));
    // Nothing was written on the follower's side.
    EXPECT_EQ(DatabaseManager::getAllMatches().front().opponentName, QStringLiteral("Lupi"));
}

} // namespace

namespace {

// Waits for one collaboration answer; false when none came or it failed.
template <typename T, typename Call>
bool succeeds(Call call, T* value = nullptr)
{
    std::optional<CollabResult<T>> answer;
    call([&answer](CollabResult<T> result) { answer.emplace(std::move(result)); });
    if (!uitest::waitUntil([&] { return answer.has_value(); }, 20000ms) || !answer->ok())
        return false;
    if (value)
        *value = answer->value();
    return true;
}

TEST_F(TeamChatScreenTest, EveryMessageKindFitsThePageInEachLanguageAndSize)
{
    // An administrator of the service, on a third device.
    collabtest::SecondDevice admin(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("admin.json")));
    ASSERT_TRUE(collabtest::signUp(*admin.client, QStringLiteral("chat-admin%1@example.org").arg(serial_),
        QStringLiteral("coach"), QStringLiteral("Ada")));
    cloud_->sql("insert into public.admins (user_id) values ($1::uuid)", { admin.client->sessionUser()->id.toUtf8() });

    const TeamChatService ownerChat(*owner_->client);
    const TeamChatService memberChat;
    TeamMessage yesterday;
    ASSERT_TRUE(succeeds<TeamMessage>([&](auto done) {
        ownerChat.send(online_, QStringLiteral("Allenamento spostato alle 19:30, palestra B."), std::nullopt, std::nullopt, done);
    }, &yesterday));
    // A word longer than any bubble: a pasted link.
    ASSERT_TRUE(succeeds<TeamMessage>([&](auto done) {
        memberChat.send(online_, QStringLiteral("Video: https://video.example.org/watch?v=") + QString(120, u'x'),
            QStringLiteral("k-1"), QStringLiteral("Set 1 · 12-10 · Rossi · ricezione #"), done);
    }));
    ASSERT_TRUE(succeeds<TeamMessage>([&](auto done) {
        memberChat.send(online_, QStringLiteral("Ottima partita!\nCi vediamo giovedì."), std::nullopt, std::nullopt, done);
    }));
    ProposalTarget score { ProposalType::setScore, kTeam, match_.uid.value(), 2, QStringLiteral("opponentScore") };
    ProposalTarget opponent { ProposalType::matchField, kTeam, match_.uid.value(), std::nullopt, QStringLiteral("opponentName") };
    const TeamProposalService memberProposals;
    TeamProposal decided;
    ASSERT_TRUE(succeeds<TeamProposal>([&](auto done) {
        memberProposals.propose(Json("Lupi"), QStringLiteral("Avversario"), std::nullopt,
            Json("Lupi Grigi Volley Club Bergamo"), opponent, online_, done);
    }, &decided));
    ASSERT_TRUE(succeeds<TeamProposal>([&](auto done) {
        TeamProposalService(*owner_->client).decide(decided.id, ProposalStatus::rejected,
            QStringLiteral("Il nome giusto è già in archivio"), done);
    }));
    ASSERT_TRUE(succeeds<TeamProposal>([&](auto done) {
        memberProposals.propose(Json(21), QStringLiteral("Set 2"), QStringLiteral("Il tabellone segnava 23, non 21."),
            Json(23), score, online_, done);
    }));
    ASSERT_TRUE(succeeds<TeamMessage>([&](auto done) {
        TeamChatService(*admin.client).send(online_, QStringLiteral("Manutenzione del servizio stanotte alle 2."),
            std::nullopt, std::nullopt, done);
    }));
    cloud_->sql("update public.team_messages set created_at = created_at - interval '1 day' where id = $1::uuid",
        { yesterday.id.toUtf8() });

    const struct {
        const char* language;
        QSize size;
    } looks[] = { { "de", { 1024, 700 } }, { "ja", { 1024, 700 } }, { "en", { 1024, 700 } }, { "de", { 1600, 1000 } },
        { "ja", { 1600, 1000 } }, { "en", { 1600, 1000 } } };
    for (const auto& look : looks) {
        const QString name = QStringLiteral("team-chat-kinds-%1-%2").arg(QLatin1String(look.language)).arg(look.size.width());
        QWidget host;
        AppLocale::setContextLanguage(&host, QString::fromLatin1(look.language));
        host.resize(look.size);
        TeamChatScreen* page = ownerPage(&host);
        page->resize(look.size);
        host.show();
        QWidget* list = page->listContent();
        ASSERT_TRUE(uitest::waitUntil([&] { return list->findChildren<QWidget*>(QStringLiteral("proposalCard")).size() == 2; }, 20000ms)) << name.toStdString();
        uitest::processEvents();
        EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("chatDayChip")).size(), 2) << name.toStdString();
        EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("chatAdminBubble")).size(), 1) << name.toStdString();
        EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("chatSystemLine")).size(), 1) << name.toStdString();
        EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("chatBubble")).size(), 3) << name.toStdString();
        EXPECT_TRUE(uitest::showsText(page, AppLocale::textsOf(page).chatSysRejected())) << name.toStdString();
        // Nothing reaches past the page's width: the list never scrolls sideways.
        const int room = page->width();
        EXPECT_LE(list->width(), room) << name.toStdString();
        for (const char* kind : { "chatBubble", "proposalCard", "chatAdminBubble" }) {
            for (QWidget* box : list->findChildren<QWidget*>(QString::fromLatin1(kind))) {
                const QRect inList(box->mapTo(list, QPoint(0, 0)), box->size());
                EXPECT_GE(inList.left(), 0) << kind << " " << name.toStdString();
                EXPECT_LE(inList.right(), list->width()) << kind << " " << name.toStdString();
            }
        }
        const QStringList clipped = uitest::clippedTexts(page);
        EXPECT_TRUE(clipped.isEmpty()) << name.toStdString() << ": " << clipped.join(QStringLiteral("; ")).toStdString();
        uitest::shoot(&host, name);
        uitest::shoot(list, name + QStringLiteral("-all"));
    }
}

// The follower's send whose answer is lost although the line reached the server: the composer
// keeps the line while its arrival is unknown, sending it again keeps it once, and once the chat
// is read back (Retry) or the send answered, the line shows once and the composer is empty.
TEST_F(TeamChatScreenTest, ALineWhoseAnswerWasLostIsKeptOnceAndLeavesTheComposer)
{
    const QByteArray count = "select count(*) from public.team_messages where team_id = $1::uuid and body = $2";
    for (const char* language : {"de", "ja"}) {
        SCOPED_TRACE(language);
        const QString lang = QString::fromLatin1(language);
        AppLocale::select(lang);
        AppLocale::adopt(lang);
        const AppLocalizations& t = AppLocale::texts();
        EXPECT_EQ(t.chatErrLoadFailed(), lang == QLatin1String("de")
                ? QStringLiteral("Der Chat konnte nicht geladen werden. Prüfe die Verbindung.")
                : QStringLiteral("チャットを読み込めませんでした。接続を確認してください。"));
        LosingProxy proxy(quint16(cloud_->settings().url.port()));
        // The follower on a device of his own, over the losing connection.
        collabtest::SecondDevice device(proxy.over(cloud_->settings()), QDir(configDir()).filePath(QStringLiteral("lossy.json")));
        ASSERT_TRUE(collabtest::await<CloudUser>([&](auto done) {
            device.client->signIn(memberEmail_, QStringLiteral("correct horse"), done);
        }).ok());

        QWidget host;
        TeamChatScreen* page = memberPage(host, *device.client);
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading(); }, 20000ms));
        const int before = int(page->messages().size());

        const QString line = QStringLiteral("Training %1 at 19:30").arg(lang);
        proxy.setLosing(true);
        page->composer()->setPlainText(line);
        page->send();
        ASSERT_TRUE(page->isSending());
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isSending(); }, 30000ms));
        EXPECT_GE(proxy.lost(), 1);
        EXPECT_EQ(cloud_->sql(count, {online_.toUtf8(), line.toUtf8()}), "1");
        // Its arrival unknown, the line stays in the composer; sent again, it is still kept once.
        EXPECT_EQ(page->composer()->toPlainText(), line);
        page->send();
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isSending(); }, 30000ms));
        EXPECT_EQ(cloud_->sql(count, {online_.toUtf8(), line.toUtf8()}), "1");
        EXPECT_EQ(page->composer()->toPlainText(), line);
        if (before == 0) {
            // The read-back after the lost answer was lost as well.
            ASSERT_TRUE(uitest::waitUntil([&] { return page->error().has_value(); }, 30000ms));
            EXPECT_EQ(*page->error(), t.chatErrLoadFailed());
        }
        EXPECT_TRUE(uitest::renderToPng(&host, uitest::screenshotDir() + QStringLiteral("/chat-answer-lost-%1.png").arg(lang)));

        // The connection is back. In German the chat is read back (Retry), in Japanese the line
        // is sent once more: either way it shows once and leaves the composer.
        proxy.setLosing(false);
        if (lang == QLatin1String("de")) {
            auto* retry = page->findChild<QPushButton*>(QStringLiteral("chatRetry"));
            ASSERT_NE(retry, nullptr);
            if (retry->isVisible())
                retry->click();
            else
                page->reload();
        } else {
            page->send();
        }
        ASSERT_TRUE(uitest::waitUntil([&] { return page->composer()->toPlainText().isEmpty(); }, 30000ms));
        ASSERT_TRUE(uitest::waitUntil([&] {
            return std::count_if(page->messages().cbegin(), page->messages().cend(),
                                 [&](const TeamMessage& m) { return m.body == line; }) == 1;
        }, 30000ms));
        EXPECT_EQ(cloud_->sql(count, {online_.toUtf8(), line.toUtf8()}), "1");
        EXPECT_TRUE(uitest::renderToPng(&host, uitest::screenshotDir() + QStringLiteral("/chat-answer-found-%1.png").arg(lang)));
    }
}

// The follower sends while the server is held up (its program stopped): the request waits at the
// server, the device gives up on its answer, and the line is sent again while the server is still
// held. Let go, the server takes both sends at once and keeps the line once; the second send is
// answered with that line, which then shows once and leaves the composer.
TEST_F(TeamChatScreenTest, ALineSentWhileTheServerIsHeldUpIsKeptOnceWhenItAnswersAgain)
{
    QString error;
    const std::unique_ptr<GatewayProcess> server = cloud_->gatewayProcess(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const CloudSettings heldUp = server->settings();
    const QByteArray count = "select count(*) from public.team_messages where team_id = $1::uuid and body = $2";
    const std::map<QString, std::pair<QString, QString>> texts {
        { QStringLiteral("de"), { QStringLiteral("Nachricht nicht gesendet. Prüfe die Verbindung und versuche es erneut."),
                                    QStringLiteral("Der Chat konnte nicht geladen werden. Prüfe die Verbindung.") } },
        { QStringLiteral("ja"), { QStringLiteral("メッセージを送信できませんでした。接続を確認してもう一度お試しください。"),
                                    QStringLiteral("チャットを読み込めませんでした。接続を確認してください。") } } };
    for (const auto& [lang, said] : texts) {
        SCOPED_TRACE(lang.toStdString());
        AppLocale::select(lang);
        AppLocale::adopt(lang);
        const AppLocalizations& t = AppLocale::texts();
        EXPECT_EQ(t.chatErrSendFailed(), said.first);
        EXPECT_EQ(t.chatErrLoadFailed(), said.second);
        // The follower on a device of his own, through the server that will be held up.
        collabtest::SecondDevice device(heldUp, QDir(configDir()).filePath(QStringLiteral("held-%1.json").arg(lang)));
        ASSERT_TRUE(collabtest::await<CloudUser>([&](auto done) {
            device.client->signIn(memberEmail_, QStringLiteral("correct horse"), done);
        }).ok());
        QWidget host;
        NoticeHost* notices = NoticeHost::install(&host);
        TeamChatScreen* page = memberPage(host, *device.client);
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading() && !page->error(); }, 20000ms));
        const auto shownNotice = [notices]() -> QString {
            if (!notices->current())
                return {};
            const auto* card = notices->current()->findChild<FeedbackCard*>();
            return card ? card->message() : notices->current()->text();
        };

        const QString line = QStringLiteral("Training %1 at 19:30").arg(lang);
        server->hold();
        page->composer()->setPlainText(line);
        page->send();
        ASSERT_TRUE(page->isSending());
        // The server holds the request and writes nothing; the device stops waiting after its
        // allowance and keeps the line in the composer.
        clock().advanceMicros(std::chrono::microseconds(TimeoutHttpClient::kBaseAllowance).count() + 1000000);
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isSending(); }, 20000ms));
        EXPECT_EQ(shownNotice(), t.chatErrSendFailed());
        EXPECT_EQ(page->composer()->toPlainText(), line);
        EXPECT_EQ(cloud_->sql(count, { online_.toUtf8(), line.toUtf8() }), "0");
        uitest::shoot(&host, QStringLiteral("chat-held-up-") + lang);

        // Sent again while the server is still held, then let go: both sends reach it at once.
        notices->clear();
        page->send();
        ASSERT_TRUE(page->isSending());
        server->release();
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isSending(); }, 30000ms));
        EXPECT_EQ(shownNotice(), QString());
        EXPECT_TRUE(page->composer()->toPlainText().isEmpty());
        ASSERT_TRUE(uitest::waitUntil([&] {
            return std::count_if(page->messages().cbegin(), page->messages().cend(),
                                 [&](const TeamMessage& m) { return m.body == line; }) == 1;
        }, 20000ms));
        // The chat read back, as after Retry, still shows it once; nothing is left to send.
        int loads = 0;
        QObject::connect(page, &TeamChatScreen::loaded, page, [&loads] { ++loads; });
        page->reload();
        ASSERT_TRUE(uitest::waitUntil([&] { return loads > 0; }, 20000ms));
        page->send();
        EXPECT_FALSE(page->isSending());
        EXPECT_EQ(std::count_if(page->messages().cbegin(), page->messages().cend(),
                                [&](const TeamMessage& m) { return m.body == line; }), 1);
        EXPECT_EQ(cloud_->sql(count, { online_.toUtf8(), line.toUtf8() }), "1");
        uitest::shoot(&host, QStringLiteral("chat-held-up-answered-") + lang);
    }
}

// A line over 2,000 characters, typed or pasted, is never cut: Send names the limit, nothing
// reaches the chat, and the line waits whole in the composer until it is shortened; at 2,000 it
// goes out whole. A paste of megabytes is refused whole with the same words, the field as it was.
TEST_F(TeamChatScreenTest, ALineOverTheLimitIsRefusedWholeAndSentOnceShortened)
{
    const QByteArray count = "select count(*) from public.team_messages where team_id = $1::uuid";
    const std::map<QString, QString> tooLong {
        { QStringLiteral("de"), QStringLiteral("Die Nachricht ist leer oder zu lang (maximal 2000 Zeichen).") },
        { QStringLiteral("ja"), QStringLiteral("メッセージが空か長すぎます(最大2000文字)。") } };
    for (const auto& [lang, expected] : tooLong) {
        SCOPED_TRACE(lang.toStdString());
        QWidget host;
        AppLocale::setContextLanguage(&host, lang);
        NoticeHost* notices = NoticeHost::install(&host);
        TeamChatScreen* page = memberPage(host, BackendClient::current());
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isLoading() && !page->error(); }, 20000ms));
        const AppLocalizations& t = AppLocale::textsOf(&host);
        EXPECT_EQ(t.chatErrInvalidBody(), expected);
        const auto shownNotice = [notices]() -> QString {
            if (!notices->current())
                return {};
            const auto* card = notices->current()->findChild<FeedbackCard*>();
            return card ? card->message() : notices->current()->text();
        };
        const auto paste = [page](const QString& text) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(page->composer(), Qt::Key_V, Qt::ControlModifier);
        };
        const QByteArray before = cloud_->sql(count, { online_.toUtf8() });
        page->composer()->setFocus();

        // 2,100 characters, the last ten typed, then the same pasted: each stays whole and is
        // refused at Send.
        const QString line = QString(2090, u'x') + QStringLiteral("0123456789");
        for (const bool typed : { true, false }) {
            SCOPED_TRACE(typed ? "typed" : "pasted");
            page->composer()->clear();
            if (typed) {
                page->composer()->setPlainText(line.left(2090));
                page->composer()->moveCursor(QTextCursor::End);
                QTest::keyClicks(page->composer(), line.mid(2090));
            } else {
                paste(line);
            }
            ASSERT_EQ(page->composer()->toPlainText(), line);
            EXPECT_TRUE(page->counter()->isVisible());
            EXPECT_EQ(page->counter()->text(), QStringLiteral("2100 / 2000"));
            EXPECT_TRUE(page->counter()->property("over").toBool());
            notices->clear();
            page->sendButton()->click();
            EXPECT_FALSE(page->isSending());
            EXPECT_EQ(shownNotice(), expected);
            EXPECT_EQ(page->composer()->toPlainText(), line);
        }
        uitest::shoot(&host, QStringLiteral("chat-too-long-") + lang);

        // Five megabytes pasted over it: refused whole, the field as it was.
        notices->clear();
        paste(QString(5 * 1024 * 1024, u'p'));
        EXPECT_EQ(shownNotice(), expected);
        EXPECT_EQ(page->composer()->toPlainText(), line);
        uitest::processEvents();
        EXPECT_EQ(cloud_->sql(count, { online_.toUtf8() }), before);

        // Shortened to the limit, it goes out whole.
        page->composer()->setPlainText(line.left(2000));
        EXPECT_FALSE(page->counter()->property("over").toBool());
        page->sendButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !page->isSending() && page->composer()->toPlainText().isEmpty(); }, 20000ms));
        EXPECT_EQ(cloud_->sql("select max(char_length(body)) from public.team_messages where team_id = $1::uuid",
                      { online_.toUtf8() }), "2000");
        EXPECT_EQ(cloud_->sql(count, { online_.toUtf8() }).toInt(), before.toInt() + 1);
    }
}

} // namespace
