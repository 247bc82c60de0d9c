/*
 * Drives the medical certificate dialogs from the roster's card menu down to the stored team. The
 * same "cert" action opens the add dialog for a player without a certificate and the view dialog
 * for one who has it, so the tests move between the two by saving and deleting. Files are picked
 * and opened through test doubles, which the fixture installs and then removes once the app is
 * gone. Results are checked in three places: the dialog, the team read back from storage and the
 * notice on show. The button and notice texts are Italian, the default of open().
 */
#include "features/roster/CertificateActions.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/roster/CertificateAddDialog.h"
#include "features/roster/CertificateDatePicker.h"
#include "features/roster/CertificateViewDialog.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/roster/MedicalCertificate.h"
#include "platform/FileDialogs.h"
#include "platform/PrivateTempFolder.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// Makes a file of exactly the given size: a 9-byte header line and filler, so 200 gives 9 + 191
// bytes. The size must be at least 9. Nothing after the header is real PDF content, so these bytes
// suit checks of size and storage, not of rendering.
QByteArray pdfOfSize(qint64 size)
{
    QByteArray bytes("%PDF-1.7\n");
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

// Sets up a team of two: Zoë without a certificate and Ada with an expiry date but no PDF. These
// are the two starting points the dialogs tell apart.
class CertificateDialogsTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // Both modes are held outside the fixture, so they are reset before and after each test;
        // otherwise the follower test could leave the next one read-only.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        const auto created = TeamsService::create(QStringLiteral("Falcons"));
        ASSERT_TRUE(created);
        TeamPlayer zoe;
        zoe.id = QStringLiteral("p9");
        zoe.number = 9;
        zoe.firstName = QStringLiteral("Zo\u00eb");
        zoe.lastName = QStringLiteral("Q");
        TeamPlayer ada;
        ada.id = QStringLiteral("p4");
        ada.number = 4;
        ada.firstName = QStringLiteral("Ada");
        ada.lastName = QStringLiteral("Neri");
        // Twenty days from the test's clock is what the view dialog later reports as "Scade tra 20
        // giorni".
        ada.medCertExpiry = DateTime::fromDate(Clock::now().date().addDays(20));
        // Zoë is first and Ada second. The follower test reaches Ada by index 1, so this order
        // matters.
        TeamProfile team = created->copyWith({ .players = QList<TeamPlayer> { zoe, ada } });
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        teamId_ = team.id;
        // Ownership moves to UrlLauncher, and launcher_ keeps a plain pointer for reading what was
        // opened. The file dialogs below work the same way, so both pointers are good only until
        // TearDown replaces the instances.
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        dialogs_ = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }

    void TearDown() override
    {
        // The app goes first, because its screens and dialogs may still use the launcher and the
        // file dialogs. Pending events run next, then the PDF copies are removed, and only then
        // are the doubles taken away.
        app_.reset();
        uitest::processEvents();
        PrivateTempFolder::removeAll();
        FileDialogs::setInstance(nullptr);
        UrlLauncher::setInstance(nullptr);
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    RosterScreen* open(const QString& language = QStringLiteral("it"), QSize size = QSize(1024, 700))
    {
        // The language is chosen before the app is built, so its first texts are already in it.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        uitest::processEvents();
        // Gives null when the top page isn't the roster, so callers check the result before using
        // it.
        return qobject_cast<RosterScreen*>(app_->navigator()->top());
    }

    // Reads the player from storage, which shows what was really saved. It needs an active team,
    // and an unknown id gives a default player rather than a failure.
    TeamPlayer stored(const QString& id) const
    {
        const TeamProfile team = *TeamsService::loadActive();
        for (const TeamPlayer& p : team.players)
            if (p.id == id)
                return p;
        return {};
    }

    // Reads the player from the screen's own copy of the team. Card actions take a player by
    // value, so tests call this again after a change instead of passing on an old copy.
    TeamPlayer shown(RosterScreen* screen, const QString& id) const
    {
        for (const TeamPlayer& p : screen->team().players)
            if (p.id == id)
                return p;
        return {};
    }

    // Looks for a visible dialog because closed ones with the same name may still be children of
    // the screen. If none appears in time the failure is recorded and null returned, which callers
    // must check.
    template <class T> T* shownDialog(RosterScreen* screen, const QString& name) const
    {
        T* found = nullptr;
        EXPECT_TRUE(uitest::waitUntil([&] {
            for (T* d : screen->findChildren<T*>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        }));
        return found;
    }

    // The text of the visible notice, plain or a feedback card.
    bool noticeShows(const QString& text) const
    {
        // Looks at the current notice only; one still waiting in the queue doesn't count. Tests
        // therefore wait for a text, or clear the host first.
        NoticeHost* host = app_->notices();
        if (!host || !host->current())
            return false;
        return host->current()->text() == text || uitest::showsText(host->current(), text);
    }

    void pickFile(const QString& name, const QByteArray& bytes)
    {
        // Writes the file and makes it the scripted answer to the next open dialog. The QFile
        // closes when the function returns, so the bytes are on disk before a test clicks the
        // button.
        const QString path = tempPath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        dialogs_->nextOpen = path;
    }

    QString teamId_;
    // Not owned: the object belongs to UrlLauncher, and dialogs_ likewise to FileDialogs.
    RecordingUrlLauncher* launcher_ = nullptr;
    ScriptedFileDialogs* dialogs_ = nullptr;
    std::unique_ptr<VolleyKelmApp> app_;
};

} // namespace

// Goes through a whole first entry: a date is required, a PDF is optional, and the limit itself is
// accepted while one byte more is not.
TEST_F(CertificateDialogsTest, AddingNeedsADateAndTakesAPdfOfExactlyThreeMebibytes)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    const TeamPlayer zoe = shown(screen, QStringLiteral("p9"));
    ASSERT_TRUE(screen->cardMenuValues(zoe).contains(QStringLiteral("cert")));
    screen->runCardAction(QStringLiteral("cert"), zoe);
    auto* dialog = shownDialog<CertificateAddDialog>(screen, QStringLiteral("certAddDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(uitest::showsText(dialog, QStringLiteral("Zo\u00eb Q")));
    EXPECT_EQ(dialog->dateText()->text(), QStringLiteral("Data di scadenza *"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    // A PDF alone is not enough to save.
    const QByteArray limit = pdfOfSize(MedicalCertificate::kMaxPdfBytes);
    pickFile(QStringLiteral("referto.pdf"), limit);
    dialog->pdfButton()->click();
    EXPECT_TRUE(dialogs_->lastFilter.contains(QStringLiteral("*.pdf")));
    EXPECT_EQ(dialog->chosenPdf(), limit);
    EXPECT_EQ(dialog->pdfButton()->text(), QStringLiteral("referto.pdf"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    // One byte more is refused inside the dialog, and the earlier choice stays.
    pickFile(QStringLiteral("troppo.pdf"), pdfOfSize(MedicalCertificate::kMaxPdfBytes + 1));
    dialog->pdfButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("Il PDF supera 3 MB: scegli un file pi\u00f9 leggero.")); }));
    EXPECT_EQ(dialog->chosenFileName(), QStringLiteral("referto.pdf"));
    EXPECT_TRUE(dialog->isVisible());

    dialog->openDatePicker();
    CertificateDatePicker* picker = dialog->picker();
    ASSERT_NE(picker, nullptr);
    const QDate today = Clock::now().date();
    // The picker proposes one year from today, so pressing OK without touching the calendar is
    // enough to give the dialog its required date.
    EXPECT_EQ(picker->calendar()->selectedDate(), today.addYears(1));
    EXPECT_EQ(picker->helpLabel()->text(), QStringLiteral("Data di scadenza del certificato"));
    picker->okButton()->click();
    ASSERT_EQ(dialog->chosenDate(), today.addYears(1));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_NE(dialog->dateText()->text(), QStringLiteral("Data di scadenza *"));

    dialog->saveButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !dialog->isVisible(); }));
    // Read from storage, so this proves the save reached the archive and not only the dialog.
    const TeamPlayer saved = stored(QStringLiteral("p9"));
    ASSERT_TRUE(saved.medCertExpiry);
    EXPECT_EQ(saved.medCertExpiry->date(), today.addYears(1));
    EXPECT_EQ(MedicalCertificate::storedPdf(saved), limit);
    // Base64 turns 3 bytes into 4 characters. Three mebibytes are 3145728 bytes, which makes
    // 1048576 groups of three, or 4194304 characters with no padding.
    EXPECT_EQ(saved.medCertB64->size(), 4194304); // the largest text a certificate can take
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("Certificato salvato per Zo\u00eb Q.")); }));

    // With a certificate on file the same entry shows it.
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p9")));
    auto* view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Valido"));
    EXPECT_NE(view->openButton(), nullptr);
    EXPECT_EQ(view->noPdfText(), nullptr);
    view->closeButton()->click();
}

// Fixes the clock on a leap day to check the calendar's proposal and its limits.
TEST_F(CertificateDialogsTest, ThePickerOnTheTwentyNinthOfFebruaryOpensOnTheTwentyEighth)
{
    // The clock counts microseconds, hence the factor of 1000 on Qt's milliseconds. It is set
    // before the app opens, so the picker takes this day as today.
    clock().setMicros(QDateTime(QDate(2028, 2, 29), QTime(10, 0)).toMSecsSinceEpoch() * 1000);
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p9")));
    auto* dialog = shownDialog<CertificateAddDialog>(screen, QStringLiteral("certAddDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->openDatePicker();
    QCalendarWidget* calendar = dialog->picker()->calendar();
    // 2029 has no 29 February, so one year on becomes the 28th. The range runs from 1 January of
    // last year to 1 January five years ahead: 2027 to 2033 for a today in 2028.
    EXPECT_EQ(calendar->selectedDate(), QDate(2029, 2, 28));
    EXPECT_EQ(calendar->minimumDate(), QDate(2027, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2033, 1, 1));
    // An expired certificate of last year can be recorded.
    calendar->setSelectedDate(QDate(2027, 6, 30));
    dialog->picker()->okButton()->click();
    EXPECT_EQ(dialog->chosenDate(), QDate(2027, 6, 30));
    // Cancelling a second picker keeps that choice, and it opens on it.
    dialog->openDatePicker();
    EXPECT_EQ(dialog->picker()->calendar()->selectedDate(), QDate(2027, 6, 30));
    // Rejecting the picker leaves the dialog's date alone. Cancelling the dialog afterwards drops
    // that date too, so nothing reaches storage.
    dialog->picker()->reject();
    EXPECT_EQ(dialog->chosenDate(), QDate(2027, 6, 30));
    dialog->cancelButton()->click();
    EXPECT_FALSE(stored(QStringLiteral("p9")).medCertExpiry);
}

// Takes Ada's certificate through its life: date only, PDF attached, opened, deleted. Each stage
// starts from what the one before stored, so the order of the blocks can't be changed.
TEST_F(CertificateDialogsTest, AttachOpenAndDeleteFromTheCertificateDialog)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
    auto* view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Scade tra 20 giorni"));
    // The dialog builds only what applies: without a PDF there is a text and an add button but no
    // open button. Missing parts are null, so tests check the pointers instead of visibility.
    ASSERT_NE(view->noPdfText(), nullptr);
    EXPECT_EQ(view->noPdfText()->text(), QStringLiteral("Nessun PDF allegato"));
    ASSERT_NE(view->deleteButton(), nullptr);
    EXPECT_EQ(view->openButton(), nullptr);
    ASSERT_NE(view->addPdfButton(), nullptr);

    // Attaching later: a file over the limit is a red notice and changes nothing.
    pickFile(QStringLiteral("grande.pdf"), pdfOfSize(MedicalCertificate::kMaxPdfBytes + 1));
    view->addPdfButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("Il PDF supera 3 MB: scegli un file pi\u00f9 leggero.")); }));
    EXPECT_FALSE(stored(QStringLiteral("p4")).medCertB64);

    const QByteArray pdf = pdfOfSize(5000);
    // One prepared file serves both attempts below: the one the callback turns down and the one
    // that is stored.
    pickFile(QStringLiteral("ok.pdf"), pdf);
    // A change the roster did not keep is not announced.
    bool asked = false;
    // Calls the action directly so that the test decides the answer. The callback returns false,
    // as a roster that didn't keep the change would, and no success notice may follow.
    CertificateActions::attachPdf(screen, shown(screen, QStringLiteral("p4")), [&asked](const TeamPlayer&) {
        asked = true;
        return false;
    });
    EXPECT_TRUE(asked);
    EXPECT_FALSE(noticeShows(QStringLiteral("PDF allegato al certificato di Ada Neri.")));
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
    view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
    ASSERT_NE(view, nullptr);
    view->addPdfButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return stored(QStringLiteral("p4")).medCertB64.has_value(); }));
    EXPECT_EQ(MedicalCertificate::storedPdf(stored(QStringLiteral("p4"))), pdf);
    // Attaching a PDF must leave the expiry date untouched.
    EXPECT_EQ(stored(QStringLiteral("p4")).medCertExpiry, shown(screen, QStringLiteral("p4")).medCertExpiry);
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("PDF allegato al certificato di Ada Neri.")); }));

    // Opening hands a private copy to the system.
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
    view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->openButton(), nullptr);
    EXPECT_EQ(view->addPdfButton(), nullptr);
    view->openButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !launcher_->opened.empty(); }));
    const QString path = launcher_->opened.front().toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Certificato_Ada_Neri.pdf"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), PrivateTempFolder::path());
    // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else. An empty result
    // means that only the owner has access to the copy.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());

    // A launcher that opens nothing is reported.
    launcher_->succeed = false;
    app_->notices()->clear(); // notices wait their turn; only this one matters here
    CertificateActions::openPdf(screen, shown(screen, QStringLiteral("p4")));
    EXPECT_TRUE(noticeShows(
        QStringLiteral("Impossibile aprire il certificato: nessuna applicazione per i PDF ha risposto")));
    app_->notices()->clear();

    // Deleting asks first, then clears both fields.
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
    view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
    ASSERT_NE(view, nullptr);
    view->deleteButton()->click();
    auto* confirm = shownDialog<AlertDialog>(screen, QStringLiteral("certDeleteDialog"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(uitest::showsText(confirm, QStringLiteral("Il certificato medico di Ada Neri verr\u00e0 rimosso")));
    QPushButton* remove = nullptr;
    // The button is found by its Italian caption, so this part depends on the default language.
    for (QPushButton* b : confirm->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("ELIMINA"))
            remove = b;
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The delete runs after the confirmation, so the test waits until storage has lost the date
    // and then checks that the PDF text went with it.
    ASSERT_TRUE(uitest::waitUntil([&] { return !stored(QStringLiteral("p4")).medCertExpiry; }));
    EXPECT_FALSE(stored(QStringLiteral("p4")).medCertB64);
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeShows(QStringLiteral("Certificato di Ada Neri eliminato.")); }));
    // With nothing on file the card entry leads to the add dialog again, which closes the circle.
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
    auto* again = shownDialog<CertificateAddDialog>(screen, QStringLiteral("certAddDialog"));
    ASSERT_NE(again, nullptr);
    again->reject();
}

// A team followed as a guest can be read but not changed: certificates open, while adding and
// deleting are not offered.
TEST_F(CertificateDialogsTest, AFollowedTeamOnlyShowsAndOpensCertificates)
{
    TeamProfile team = *TeamsService::loadActive();
    // Index 1 is Ada. Her PDF is stored before the team becomes a followed one, so that there is
    // something to open.
    team.players[1] = MedicalCertificate::withPdf(team.players[1], pdfOfSize(200));
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    GuestTeam guest;
    // The guest entry carries the id of the active team, and refresh() makes ReadOnlyMode take it
    // up. Both happen before the roster opens, so the screen is built in read-only mode from the
    // start.
    guest.teamId = teamId_;
    guest.name = QStringLiteral("Falcons");
    guest.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());

    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // Zoë has no certificate, so her entry could only add one, and it is left out of the menu.
    EXPECT_FALSE(screen->cardMenuValues(shown(screen, QStringLiteral("p9"))).contains(QStringLiteral("cert")));
    screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
    auto* view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->deleteButton(), nullptr);
    EXPECT_EQ(view->addPdfButton(), nullptr);
    EXPECT_NE(view->closeButton(), nullptr);
    ASSERT_NE(view->openButton(), nullptr);
    view->openButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !launcher_->opened.empty(); }));
}

// Deletes the player behind an open add dialog and then saves that dialog. Its copy of Zoë is out
// of date by then and must not put her back in the team.
TEST_F(CertificateDialogsTest, APlayerDeletedWhileTheDialogIsOpenIsNeitherBroughtBackNorAnnounced)
{
    RosterScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    const TeamPlayer zoe = shown(screen, QStringLiteral("p9"));
    screen->runCardAction(QStringLiteral("cert"), zoe);
    auto* dialog = shownDialog<CertificateAddDialog>(screen, QStringLiteral("certAddDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->openDatePicker();
    dialog->picker()->okButton()->click();

    // The action is called directly, so it works even though the certificate dialog is still open.
    screen->runCardAction(QStringLiteral("delete"), zoe);
    auto* confirm = shownDialog<AlertDialog>(screen, QStringLiteral("rosterDeletePlayerDialog"));
    ASSERT_NE(confirm, nullptr);
    for (QPushButton* b : confirm->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("ELIMINA"))
            b->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return TeamsService::loadActive()->players.size() == 1; }));
    // Clears the notices of the deletion, so that the check below sees only what the save may add.
    app_->notices()->clear();

    dialog->saveButton()->click();
    // There is no event to wait for when nothing should happen. Pending work is run once, and then
    // storage and notices are checked.
    uitest::processEvents();
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1);
    EXPECT_FALSE(noticeShows(QStringLiteral("Certificato salvato per Zo\u00eb Q.")));
}

// Checks both dialogs for cut-off text and takes pictures of them. Zoë brings up the add dialog
// and Ada the view dialog, so nothing has to be saved in between.
TEST_F(CertificateDialogsTest, DialogsReadWellInGermanAndJapanese)
{
    for (const char* language : { "de", "ja" }) {
        RosterScreen* screen = open(QString::fromLatin1(language));
        ASSERT_NE(screen, nullptr);
        screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p9")));
        auto* add = shownDialog<CertificateAddDialog>(screen, QStringLiteral("certAddDialog"));
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(uitest::clippedTexts(add).isEmpty()) << uitest::clippedTexts(add).join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(uitest::shoot(add, QStringLiteral("cert-add-%1.png").arg(QString::fromLatin1(language))).isNull());
        add->reject();
        screen->runCardAction(QStringLiteral("cert"), shown(screen, QStringLiteral("p4")));
        auto* view = shownDialog<CertificateViewDialog>(screen, QStringLiteral("certViewDialog"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(uitest::clippedTexts(view).isEmpty()) << uitest::clippedTexts(view).join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(uitest::shoot(view, QStringLiteral("cert-view-%1.png").arg(QString::fromLatin1(language))).isNull());
        view->reject();
        // open() assigns a new app to app_, and the new one would be built before the old one is
        // destroyed. Resetting first keeps two apps from existing at the same time.
        app_.reset();
        uitest::processEvents();
    }
}
