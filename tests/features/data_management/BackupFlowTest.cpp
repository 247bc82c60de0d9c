#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "widgets/TopBar.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/BackupRestoreDialog.h"
#include "features/data_management/BackupScopeSheet.h"
#include "features/data_management/CollapsibleSection.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/HubManagementSection.h"
#include "features/data_management/HubStatTile.h"
#include "features/onboarding/SpotlightDriver.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupTestFixture.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RestoreJournal.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "models/MatchTextWriter.h"
#include "platform/PreferenceStore.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QSemaphore>
#include <QThreadPool>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class BackupFlowTest : public BackupTest {
protected:
    void TearDown() override
    {
        app_.reset();
        uitest::processEvents();
        BackupTest::TearDown();
    }

    void buildApp(const QString& language)
    {
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
    }

    // Opens the data hub from the archive's drawer, as the user does, and unfolds
    // its management section, where the backup card is.
    DataManagementScreen* openPage()
    {
        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        EXPECT_NE(archive, nullptr);
        if (!archive)
            return nullptr;
        archive->topBar()->findChild<QToolButton*>(QStringLiteral("archive-menu"))->click();
        uitest::processEvents();
        QToolButton* entry = archive->drawer()->entry(QStringLiteral("data"));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        entry->click();
        uitest::processEvents();
        auto* page = qobject_cast<DataManagementScreen*>(PageNavigator::of(app_->flow())->top());
        EXPECT_NE(page, nullptr);
        // A store of a hundred megabytes takes the sanitized build seconds to sum up, and
        // on a busy machine more than half a minute: the wait ends when the page has
        // loaded, and gives up only short of the case's own limit.
        if (!page)
            return nullptr;
        const bool loaded = uitest::waitUntil([page] { return page->view() == DataManagementScreen::View::loaded; },
                                              std::chrono::seconds(100));
        EXPECT_TRUE(loaded) << "the data page did not finish loading";
        if (!loaded)
            return nullptr;
        page->managementSection()->header()->click();
        uitest::processEvents();
        return page;
    }

    static BackupCard* card(DataManagementScreen* page) { return page->management()->backupCard(); }

    // The restore question on screen (one answered before may not be deleted yet).
    BackupRestoreDialog* shownRestoreDialog() const
    {
        for (BackupRestoreDialog* dialog : app_->findChildren<BackupRestoreDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // A floating notice's text, or a feedback card's message.
    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        if (!host || !host->current())
            return QString();
        if (const auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_F(BackupFlowTest, ExportAsksForTheScopeAndImportRestoresWhatTheFileHolds)
{
    const TeamProfile first = *TeamsService::create(QStringLiteral("Tigers"));
    const TeamProfile second = *TeamsService::create(QStringLiteral("Under 18 / Girls"));
    stored("Under 18 / Girls", "Lions", 3, second.id);
    ASSERT_EQ(ScheduleService::saveAll({event("e1", second.id)}), WriteResult::saved);
    buildApp(QStringLiteral("en"));
    DataManagementScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(card(page)->findChild<QLabel*>(QStringLiteral("backup-hint"))->text(),
              AppLocale::textsOf(page).dataBackupHintMulti());
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/backup-page-en.png")));

    // Two teams: the scope is asked; the second team alone goes to its own file.
    dialogs->savePath = tempPath(QStringLiteral("one.json"));
    card(page)->exportButton()->click();
    auto* sheet = app_->findChild<BackupScopeSheet*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rowCount(), 3);
    EXPECT_TRUE(uitest::renderToPng(sheet, uitest::screenshotDir() + QStringLiteral("/backup-scope-en.png")));
    sheet->choose(2);
    EXPECT_EQ(dialogs->lastSuggestedName, QStringLiteral("VolleyKELM_Backup_Under_18_Girls.json"));
    // The file is written on a worker; it is told once it is complete.
    ASSERT_TRUE(uitest::waitUntil(
        [this] { return noticeText() == QStringLiteral("Backup exported: 1 team · 1 match · 1 event"); }));
    const BackupPreview written = BackupService::previewBytes(read(dialogs->savePath));
    EXPECT_EQ(written.teamNames, QStringList{"Under 18 / Girls"});

    // The data go; the file brings them back, matches replacing what is stored.
    stored("Tigers", "Other", 4, first.id);
    DatabaseManager::deleteMatchesOfTeams({second.id});
    ASSERT_EQ(ScheduleService::saveAll({}), WriteResult::saved);
    app_->notices()->clear();
    dialogs->openPath = dialogs->savePath;
    card(page)->importButton()->click();
    // The file is read on a worker; the question follows when it is read.
    ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<BackupRestoreDialog*>() != nullptr; }));
    auto* dialog = app_->findChild<BackupRestoreDialog*>();
    QStringList lines;
    for (QLabel* line : dialog->findChildren<QLabel*>(QStringLiteral("backup-preview-line")))
        lines << line->text();
    EXPECT_EQ(lines, (QStringList{"1 match", "1 calendar event", "Team: Under 18 / Girls (always overwrites)"}));
    EXPECT_FALSE(dialog->warningShown());
    dialog->findChild<QWidget*>(QStringLiteral("backup-mode-matches"))
        ->findChild<QPushButton*>(QStringLiteral("mode-replace"))
        ->click();
    EXPECT_TRUE(dialog->warningShown());
    EXPECT_TRUE(uitest::renderToPng(dialog, uitest::screenshotDir() + QStringLiteral("/backup-restore-en.png")));
    dialog->restoreButton()->click();
    // The matches are read on the worker, then stored.
    ASSERT_TRUE(uitest::waitUntil([this] { return noticeText() == QStringLiteral("Imported: 1 match, 1 event, 1 team"); }));
    // The hub reloads and counts what the device holds now.
    ASSERT_TRUE(uitest::waitUntil([page] { return page->view() == DataManagementScreen::View::loaded; }));
    EXPECT_TRUE(page->management()->storageSummary()->text().startsWith(QStringLiteral("2 matches")));
    // Only the touched team's matches were replaced.
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 2u);
    EXPECT_EQ(ScheduleService::load().size(), 1);

    // A file that is no backup is told as such.
    QFile bad(tempPath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{\"matches\": 5}");
    bad.close();
    dialogs->openPath = bad.fileName();
    app_->notices()->clear();
    card(page)->importButton()->click();
    EXPECT_TRUE(uitest::waitUntil(
        [this] { return noticeText() == AppLocale::textsOf(app_.get()).dataBackupUnreadable(); }));
}

// Keeps the backup workers down to one busy thread until released.
class WorkerHeld {
public:
    WorkerHeld() : threads_(BackupCard::workers()->maxThreadCount())
    {
        BackupCard::workers()->setMaxThreadCount(1);
        BackupCard::workers()->start([gate = gate_] { gate->acquire(); });
    }
    ~WorkerHeld()
    {
        release();
        BackupCard::workers()->setMaxThreadCount(threads_);
    }
    void release()
    {
        if (!released_)
            gate_->release();
        released_ = true;
    }

private:
    int threads_;
    std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
    bool released_ = false;
};

TEST_F(BackupFlowTest, ALongReadingShowsItsProgressAndCanBeCancelled)
{
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Tigers")).has_value());
    // Thirty million values: within every cap, and seconds of reading.
    QFile big(tempPath(QStringLiteral("big.json")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("{\"matches\": [], \"x\": [0");
    const QByteArray zeros = QByteArray(",0").repeated(1'000'000);
    for (int i = 0; i < 30; ++i)
        big.write(zeros);
    big.write("]}");
    big.close();
    dialogs->openPath = big.fileName();

    for (const char* language : {"en", "de", "ja"}) {
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        QPushButton* import = card(page)->importButton();
        // The only backup worker is busy, so the reading waits and its progress is
        // shown however fast this machine reads the file.
        WorkerHeld held;
        import->click();
        // The window stays responsive while the file is read; no second reading starts.
        EXPECT_FALSE(import->isEnabled());
        ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<AlertDialog*>(QStringLiteral("backup-reading")) != nullptr; }));
        auto* progress = app_->findChild<AlertDialog*>(QStringLiteral("backup-reading"));
        EXPECT_EQ(progress->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), AppLocale::textsOf(page).dataImportBackup());
        EXPECT_TRUE(uitest::renderToPng(progress, uitest::screenshotDir()
                                                      + QStringLiteral("/backup-reading-%1.png").arg(QString::fromLatin1(language))));
        QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        buttons.front()->click();
        held.release();
        // Cancelled: the reading stops, and nothing is asked or told. (The worker still
        // opens the file first, which a loaded machine may take its time over.)
        ASSERT_TRUE(uitest::waitUntil([import] { return import->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_EQ(app_->findChild<BackupRestoreDialog*>(), nullptr);
        EXPECT_EQ(noticeText(), QString());
    }
}

TEST_F(BackupFlowTest, ARestoreWritesItsMatchesOnAWorkerAndACancelStoresNothing)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    for (int day = 1; day <= 24; ++day) {
        Match m = match("Tigers", "Rivals", day, tigers.id, 60);
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    buildApp(QStringLiteral("en"));
    DataManagementScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    // One team: the whole data go to the file at once.
    dialogs->savePath = tempPath(QStringLiteral("season.json"));
    card(page)->exportButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }));
    ASSERT_EQ(noticeText(), QStringLiteral("Backup exported: 1 team · 24 matches"));
    DatabaseManager::deleteAllMatches();
    const Match kept = stored("Tigers", "Kept", 28, tigers.id);
    dialogs->openPath = dialogs->savePath;
    QPushButton* import = card(page)->importButton();

    auto restoreReplacing = [this](bool replace) {
        auto* dialog = app_->findChild<BackupRestoreDialog*>();
        ASSERT_NE(dialog, nullptr);
        if (replace)
            dialog->findChild<QWidget*>(QStringLiteral("backup-mode-matches"))
                ->findChild<QPushButton*>(QStringLiteral("mode-replace"))
                ->click();
        dialog->restoreButton()->click();
    };

    // The interface's own connection holds the file while the restore starts: the
    // worker waits for it, and the window answers meanwhile with the progress shown.
    app_->notices()->clear();
    import->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<BackupRestoreDialog*>() != nullptr; }));
    ASSERT_TRUE(DatabaseManager::execForTests("BEGIN IMMEDIATE"));
    restoreReplacing(true);
    EXPECT_FALSE(import->isEnabled());
    ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<AlertDialog*>(QStringLiteral("backup-reading")) != nullptr; }));
    auto* progress = app_->findChild<AlertDialog*>(QStringLiteral("backup-reading"));
    progress->findChildren<QPushButton*>().front()->click();
    ASSERT_TRUE(DatabaseManager::execForTests("ROLLBACK"));
    ASSERT_TRUE(uitest::waitUntil([import] { return import->isEnabled(); }));
    // Cancelled: nothing replaced, nothing added, nothing told.
    ASSERT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    EXPECT_EQ(DatabaseManager::getAllMatches().front().uid, kept.uid);
    EXPECT_EQ(noticeText(), QString());

    // Restored whole, in several batches, and the hub counts it.
    import->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<BackupRestoreDialog*>() != nullptr; }));
    restoreReplacing(true);
    ASSERT_TRUE(uitest::waitUntil([this] { return noticeText() == QStringLiteral("Imported: 24 matches, 1 team"); }));
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 24u);
    ASSERT_TRUE(uitest::waitUntil([page] { return page->view() == DataManagementScreen::View::loaded; }));
    EXPECT_TRUE(page->management()->storageSummary()->text().startsWith(QStringLiteral("24 matches")));
}

TEST_F(BackupFlowTest, AMatchEntryThatIsNoJsonRefusesTheWholeRestoreInTheUsersLanguage)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    const Match kept = stored("Tigers", "Kept", 28, tigers.id);
    Json matches = Json::array();
    for (int day = 1; day <= 3; ++day)
        matches.push_back(match("Tigers", "Rivals", day, tigers.id, 20).toJson());
    const QByteArray bytes = BackupService::fileBytes(Json{{"version", 8}, {"matches", matches}});
    const QString path = tempPath(QStringLiteral("season.json"));
    dialogs->openPath = path;
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        card(page)->importButton()->click();
        ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<BackupRestoreDialog*>() != nullptr; }));
        // The second match breaks after the preview read it: the restore checks each
        // match again and refuses the file it now is.
        const qsizetype second = bytes.indexOf("\"Rivals\"", bytes.indexOf("\"Rivals\"") + 1);
        ASSERT_GT(second, 0);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(second) + "tru" + bytes.mid(second));
        file.close();
        app_->notices()->clear();
        app_->findChild<BackupRestoreDialog*>()->restoreButton()->click();
        const QString unreadable = AppLocale::textsOf(page).dataBackupUnreadable();
        ASSERT_TRUE(uitest::waitUntil([&] { return noticeText() == unreadable; }));
        ASSERT_TRUE(uitest::waitUntil([&] { return card(page)->importButton()->isEnabled(); }));
        // Nothing of the file was stored, the match before it included.
        ASSERT_EQ(DatabaseManager::getAllMatches().size(), 1u);
        EXPECT_EQ(DatabaseManager::getAllMatches().front().uid, kept.uid);
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                        + QStringLiteral("/backup-restore-unreadable-%1.png")
                                                              .arg(QString::fromLatin1(language))));
    }
}

// What the page shows squeezed, or an empty text: a summary tile lower than the
// height it asks for at its width or with parts over one another, or the teams card
// cutting off its buttons.
QString squeezedPart(DataManagementScreen* page)
{
    const QList<HubStatTile*> tiles = page->findChildren<HubStatTile*>();
    for (qsizetype index = 0; index < tiles.size(); ++index) {
        HubStatTile* tile = tiles[index];
        const QString name = QStringLiteral("tile %1").arg(index + 1);
        if (tile->height() < tile->heightForWidth(tile->width()))
            return name + QStringLiteral(": %1 px of %2").arg(tile->height()).arg(tile->heightForWidth(tile->width()));
        if (tile->valueLabel()->height() < tile->valueLabel()->fontMetrics().height())
            return name + QStringLiteral(": its figure cut");
        const QList<QWidget*> parts = tile->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QWidget* part = parts[i];
            const int needed = part->hasHeightForWidth() ? part->heightForWidth(part->width())
                                                         : part->minimumSizeHint().height();
            if (part != tile->valueLabel() && part->height() < needed)
                return name + QStringLiteral(": a part %1 px of %2").arg(part->height()).arg(needed);
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                if (part->geometry().intersects(parts[j]->geometry()))
                    return name + QStringLiteral(": parts over one another");
        }
    }
    if (HubTeamsSection* teams = page->teamsSection(); teams && teams->newTeamRow()) {
        QWidget* row = teams->newTeamRow();
        const QRect inCard(row->mapTo(teams, QPoint(0, 0)), row->size());
        if (!teams->rect().contains(inCard) || row->height() < row->minimumSizeHint().height())
            return QStringLiteral("teams card cuts its buttons");
    }
    return {};
}

// Unfolding a section slides it open and makes the page taller: all the while, the
// cards above keep their height. Each step of the slide used to lay them out in the
// page's old height first, squeezing the summary's tiles and cutting the team buttons,
// most visibly in Japanese, whose lines are taller.
TEST_F(BackupFlowTest, TheCardsAboveASectionSlidingOpenKeepTheirHeight)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    stored("Tigers", "Kept", 28, tigers.id);
    for (const char* language : {"ja", "de"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage(); // unfolds the management section
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->findChildren<HubStatTile*>().size(), 4);
        QElapsedTimer slide;
        slide.start();
        while (slide.elapsed() < 2 * CollapsibleSection::kDurationMs) {
            // What is still queued (a busy machine leaves some of it when the 5 ms are up) is
            // handled before the window is painted again: the page as painted is the point.
            QCoreApplication::sendPostedEvents();
            ASSERT_EQ(squeezedPart(page).toStdString(), std::string()) << slide.elapsed() << " ms into the slide";
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_EQ(squeezedPart(page).toStdString(), std::string());
        EXPECT_TRUE(page->managementSection()->isOpen());
    }
}

TEST_F(BackupFlowTest, ThePageReadsInEveryLanguageAtLaptopSize)
{
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Tigers")).has_value());
    for (const char* language : {"de", "ja"}) {
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("screen-title"))->text(),
                  AppLocale::textsOf(page).dataScreenTitle());
        EXPECT_EQ(card(page)->exportButton()->text(), AppLocale::textsOf(page).dataExportBackup());
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/backup-page-%1.png")
                                                        .arg(QString::fromLatin1(language))));
    }

    // The page's own tour, as it registered it, walked through to the end (the team
    // has a name, so the season report's banner is there and comes first).
    const AppLocalizations& t = AppLocale::textsOf(app_.get());
    SpotlightDriver driver;
    std::optional<bool> completed;
    auto tour = ScreenTours::run(QStringLiteral("data:detail")).then([&completed](bool done) { completed = done; });
    // Nine steps, each placed over its targets: a loaded machine can take many seconds.
    ASSERT_TRUE(QTest::qWaitFor([&completed] { return completed.has_value(); }, 30000));
    EXPECT_EQ(completed, true);
    EXPECT_EQ(driver.titles,
              (QStringList{t.dataTourReportTitle(), t.dataTourTeamsTitle(), t.dataTourNewTeamTitle(), t.dataTourTeamMenuTitle(),
                           t.dataTourBackupTitle(), t.dataTourContentTitle(), t.dataTourRestoreTitle(),
                           t.dataTourPlayersTitle(), t.dataTourChatTitle()}));
}

TEST_F(BackupFlowTest, ALongExportShowsItsProgressAndACancelLeavesNoFile)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    // A hundred megabytes of match text: seconds of writing.
    const QByteArray text = MatchTextWriter::write(match("Tigers", "Rivals", 1, tigers.id, 5000));
    ASSERT_TRUE(DatabaseManager::execForTests("BEGIN"));
    for (int i = 0; i < 100'000'000 / text.size(); ++i)
        ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-10-01T20:30:00.000"), text));
    ASSERT_TRUE(DatabaseManager::execForTests("COMMIT"));
    const QString folder = tempPath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs->savePath = folder + QStringLiteral("/backup.json");

    for (const char* language : {"en", "de", "ja"}) {
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(page);
        QPushButton* exportButton = card(page)->exportButton();
        WorkerHeld held;
        exportButton->click();
        // The window stays responsive while the file is written; no second export or import starts.
        EXPECT_FALSE(exportButton->isEnabled());
        EXPECT_FALSE(card(page)->importButton()->isEnabled());
        ASSERT_TRUE(uitest::waitUntil([this] { return app_->findChild<AlertDialog*>(QStringLiteral("backup-reading")) != nullptr; }));
        auto* progress = app_->findChild<AlertDialog*>(QStringLiteral("backup-reading"));
        EXPECT_EQ(progress->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), t.dataExportBackup());
        EXPECT_TRUE(uitest::renderToPng(progress, uitest::screenshotDir()
                                                      + QStringLiteral("/backup-export-progress-%1.png").arg(QString::fromLatin1(language))));
        QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        buttons.front()->click();
        held.release();
        // Cancelled: said so, and nothing is left in the folder, not even a piece. (The
        // worker still counts the stored matches first, which a loaded machine may take
        // its time over.)
        ASSERT_TRUE(uitest::waitUntil([exportButton] { return exportButton->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_EQ(noticeText(), t.dataBackupCancelled());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                        + QStringLiteral("/backup-export-cancelled-%1.png").arg(QString::fromLatin1(language))));
    }
}

// Every way a restore can fail, through the card as the user meets it: what they
// read is the catalog's text in their language, never the fault in the code's words.
TEST_F(BackupFlowTest, EachFailureOfARestoreIsToldInTheUsersLanguage)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    const Match kept = stored("Tigers", "Kept", 28, tigers.id);
    Json matches = Json::array();
    for (int day = 1; day <= 3; ++day)
        matches.push_back(match("Tigers", "Rivals", day, tigers.id, 5).toJson());
    const QByteArray season = BackupService::fileBytes(Json{{"version", 8}, {"matches", matches}});
    // A calendar entry that is no event: the file reads, the restore cannot take it.
    const QByteArray badEvent
        = BackupService::fileBytes(Json{{"version", 8}, {"matches", matches}, {"schedule", Json::array({5})}});
    const QString path = tempPath(QStringLiteral("restore.json"));
    // Another connection holding the match file's write lock, as a second program would.
    SqliteDatabase other;

    struct Case {
        const char* name;
        QByteArray bytes;  // empty: no file where the user points
        std::function<void()> beforeRestore;  // with the question shown; none: the reading already fails
        std::function<QString(const AppLocalizations&)> told;
    };
    const std::vector<Case> cases{
        {"no backup", "{\"matches\": 5}", {}, [](const AppLocalizations& t) { return t.dataBackupUnreadable(); }},
        {"no file", {}, {}, [](const AppLocalizations& t) { return t.dataBackupFileUnavailable(); }},
        {"file gone before the restore", season, [&path] { ASSERT_TRUE(QFile::remove(path)); },
         [](const AppLocalizations& t) { return t.dataBackupFileUnavailable(); }},
        {"calendar entry that is no event", badEvent, [] {},
         [](const AppLocalizations& t) { return t.dataBackupUnreadable(); }},
        {"account taken by another device", season, [] { ReadOnlyMode::setAccountElsewhere(true); },
         [](const AppLocalizations& t) { return t.dataRestoreOtherDevice(); }},
        {"match file locked", season,
         [&other] {
             ASSERT_TRUE(other.open(DatabaseManager::filePath(), 0));
             ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
         },
         [](const AppLocalizations& t) { return t.dataRestoreFailed(); }},
    };
    for (const char* language : {"en", "de", "ja"}) {
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(page);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            QFile::remove(path);
            if (!c.bytes.isEmpty()) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(c.bytes), c.bytes.size());
            }
            dialogs->openPath = path;
            app_->notices()->clear();
            card(page)->importButton()->click();
            if (c.beforeRestore) {
                ASSERT_TRUE(uitest::waitUntil([this] { return shownRestoreDialog() != nullptr; }));
                c.beforeRestore();
                shownRestoreDialog()->restoreButton()->click();
            }
            const QString expected = c.told(t);
            ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, std::chrono::seconds(20)));
            EXPECT_EQ(noticeText(), expected);
            ASSERT_TRUE(uitest::waitUntil([&] { return card(page)->importButton()->isEnabled(); }));
            if (std::string(c.name) == "match file locked") {
                page->findChild<QScrollArea*>(QStringLiteral("data-scroll"))->ensureWidgetVisible(card(page), 0, 260);
                uitest::processEvents();
                EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                                + QStringLiteral("/backup-restore-failed-%1.png")
                                                                      .arg(QString::fromLatin1(language))));
            }
            ReadOnlyMode::setAccountElsewhere(false);
            other.close();
            // Nothing of the file was kept.
            ASSERT_EQ(DatabaseManager::getAllMatches().size(), 1u);
            EXPECT_EQ(DatabaseManager::getAllMatches().front().uid, kept.uid);
        }
    }

    // A backup saved where no file can be made says so, and where to look.
    dialogs->savePath = tempPath(QStringLiteral("no-such-folder/backup.json"));
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        card(page)->exportButton()->click();
        ASSERT_TRUE(uitest::waitUntil([this] { return !noticeText().isEmpty(); }));
        EXPECT_EQ(noticeText(), AppLocale::textsOf(page).dataBackupNoAccess());
    }
}

// The page's texts, collected for a comparison across a change of language.
QStringList hubTexts(DataManagementScreen* page)
{
    QStringList texts{page->findChild<QLabel*>(QStringLiteral("screen-title"))->text()};
    for (CollapsibleSection* section : {page->summarySection(), page->playersSection(), page->managementSection()})
        texts << section->findChild<QLabel*>(QStringLiteral("section-title"))->text();
    BackupCard* backup = page->management()->backupCard();
    texts << backup->exportButton()->text() << backup->importButton()->text()
          << backup->findChild<QLabel*>(QStringLiteral("backup-hint"))->text()
          << page->management()->storageSummary()->text();
    return texts;
}

// A restore may bring another language with the user's settings: the hub, open all the
// while, speaks it at once, as it does when the language is chosen again afterwards.
TEST_F(BackupFlowTest, TheHubFollowsALanguageChangeWhileItIsOpen)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    stored("Tigers", "Lions", 3, tigers.id);
    const QString path = tempPath(QStringLiteral("japanese.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BackupService::fileBytes(Json{{"version", 8},
                                             {"matches", Json::array({match("Tigers", "Rivals", 5, tigers.id).toJson()})},
                                             {"appSettings", Json{{"language", "ja"}}}}));
    file.close();

    buildApp(QStringLiteral("en"));
    DataManagementScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    const QStringList english = hubTexts(page);

    dialogs->openPath = path;
    card(page)->importButton()->click();
    ASSERT_TRUE(uitest::waitUntil([this] { return shownRestoreDialog() != nullptr; }));
    shownRestoreDialog()->restoreButton()->click();
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    ASSERT_TRUE(uitest::waitUntil([&] { return noticeText() == ja.dataImportedList(ja.dataMatchCount(1)); }));
    ASSERT_TRUE(uitest::waitUntil([page] { return page->view() == DataManagementScreen::View::loaded; }));
    uitest::processEvents();
    EXPECT_EQ(AppLocale::textsOf(page).localeName(), QStringLiteral("ja"));
    const QStringList japanese = hubTexts(page);
    EXPECT_EQ(japanese.front(), ja.dataScreenTitle());
    EXPECT_EQ(card(page)->exportButton()->text(), ja.dataExportBackup());
    EXPECT_EQ(page->managementSection()->findChild<QLabel*>(QStringLiteral("section-title"))->text(),
              ja.dataManagementTitle().toUpper());
    for (qsizetype i = 0; i < english.size(); ++i)
        EXPECT_NE(japanese[i], english[i]) << i;
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/hub-after-language-ja.png")));

    // Chosen again in German while the hub stays open: nothing reloads, everything follows,
    // the backup card included, which keeps any work it has under way.
    const QPointer<BackupCard> kept = card(page);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("data-scroll"));
    scroll->ensureWidgetVisible(card(page), 0, 260);
    uitest::processEvents();
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(AppLocale::select(QStringLiteral("de")));
    uitest::processEvents();
    // Where the user was reading stays in view, though the texts above changed their length.
    const QRect cardInView(card(page)->mapTo(scroll->viewport(), QPoint(0, 0)), card(page)->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(cardInView));
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    EXPECT_EQ(page->view(), DataManagementScreen::View::loaded);
    EXPECT_EQ(kept.data(), card(page));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("screen-title"))->text(), de.dataScreenTitle());
    EXPECT_EQ(card(page)->exportButton()->text(), de.dataExportBackup());
    EXPECT_EQ(card(page)->findChild<QLabel*>(QStringLiteral("backup-hint"))->text(), de.dataBackupHintSingle());
    EXPECT_EQ(page->management()->findChild<QPushButton*>(QStringLiteral("delete-all"))->text(), de.dataDeleteAll());
    EXPECT_TRUE(page->managementSection()->isOpen());
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/hub-after-language-de.png")));
}

TEST_F(BackupFlowTest, AMatchTooLargeToRestoreIsToldAsSuch)
{
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    stored("Tigers", "Lions", 2, tigers.id);
    // One match scouted far beyond any real one: past what a restore reads of a match.
    const QByteArray text = MatchTextWriter::write(match("Tigers", "Rivals", 1, tigers.id, 100'000));
    ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-10-01T20:30:00.000"), text));
    dialogs->savePath = tempPath(QStringLiteral("huge.json"));

    for (const char* language : {"en", "de", "ja"}) {
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(page);
        card(page)->exportButton()->click();
        // The match is what is named, not the size of the whole backup.
        ASSERT_TRUE(uitest::waitUntil([this] { return !noticeText().isEmpty(); }, std::chrono::minutes(1)));
        EXPECT_EQ(noticeText(), t.dataBackupMatchTooLarge(16));
        EXPECT_FALSE(QFile::exists(dialogs->savePath));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                        + QStringLiteral("/backup-match-too-large-%1.png").arg(QString::fromLatin1(language))));
        app_.reset();
        uitest::processEvents();
    }
}

// A restore that only its last check refuses: the calendar is joined on the worker
// and the check made back on the window, and the user is told why while the
// preference file, the matches and the calendar stay exactly as they were.
TEST_F(BackupFlowTest, ARestoreRefusedAtItsLastCheckLeavesEveryFileAsItWas)
{
    const QString prefsPath = configDir() + QStringLiteral("/preferences.json");
    auto owned = std::make_unique<ThreadNotingPreferences>(prefsPath);
    ThreadNotingPreferences* prefs = owned.get();
    Preferences::setStore(std::move(owned));
    const TeamProfile tigers = *TeamsService::create(QStringLiteral("Tigers"));
    const Match kept = stored("Tigers", "Kept", 28, tigers.id);
    QList<ScheduleEvent> calendar;
    for (int i = 0; i < 300; ++i) {
        ScheduleEvent e = event(qPrintable(QStringLiteral("ev%1").arg(i)), tigers.id);
        e.notes = QStringLiteral("Ginocchiere.");
        calendar.append(e);
    }
    ASSERT_EQ(ScheduleService::saveAll(calendar), WriteResult::saved);
    // The backup holds the same calendar with longer notes, and its matches.
    Json events = Json::array();
    for (ScheduleEvent e : std::as_const(calendar)) {
        e.notes = QStringLiteral("Portare ginocchiere, borraccia e maglia di riserva.");
        events.push_back(e.toJson());
    }
    Json matches = Json::array();
    for (int day = 1; day <= 3; ++day)
        matches.push_back(match("Tigers", "Rivals", day, tigers.id, 5).toJson());
    const QByteArray backup = BackupService::fileBytes(
        Json{{"version", 8}, {"matches", matches}, {"schedule", events}, {"teams", Json::array({tigers.toJson()})}});
    const QString path = tempPath(QStringLiteral("calendar.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(backup), backup.size());
    }
    // The preference file filled to within half a kilobyte of its size: a short value
    // first shows what it holds besides the value's own letters.
    const qint64 probe = 1024;
    ASSERT_TRUE(Preferences::store().setString(QStringLiteral("bulk_v1"), QString(probe, QLatin1Char('x'))));
    const qint64 room = JsonFilePreferenceStore::kMaxFileBytes - QFileInfo(prefsPath).size();
    ASSERT_TRUE(Preferences::store().setString(QStringLiteral("bulk_v1"), QString(probe + room - 512, QLatin1Char('x'))));
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    dialogs->openPath = path;
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language));
        DataManagementScreen* page = openPage();
        ASSERT_NE(page, nullptr);
        app_->notices()->clear();
        card(page)->importButton()->click();
        ASSERT_TRUE(uitest::waitUntil([this] { return shownRestoreDialog() != nullptr; }, std::chrono::seconds(30)));
        // The backup's calendar, with its longer notes, takes the place of the stored one.
        shownRestoreDialog()
            ->findChild<QWidget*>(QStringLiteral("backup-mode-events"))
            ->findChild<QPushButton*>(QStringLiteral("mode-replace"))
            ->click();
        // As the hub left it, opened and unfolded.
        const QByteArray before = bytesOf(prefsPath);
        shownRestoreDialog()->restoreButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, std::chrono::seconds(60)));
        EXPECT_EQ(noticeText(), AppLocale::textsOf(page).dataBackupTooLargeToRestore(32));
        // The check reads the calendar's whole text: the worker's, never the window's.
        EXPECT_FALSE(prefs->checks().isEmpty());
        EXPECT_FALSE(prefs->checks().contains(QThread::currentThread()));
        ASSERT_TRUE(uitest::waitUntil([&] { return card(page)->importButton()->isEnabled(); }));
        EXPECT_EQ(bytesOf(prefsPath), before);
        EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
        ASSERT_EQ(DatabaseManager::getAllMatches().size(), 1u);
        EXPECT_EQ(DatabaseManager::getAllMatches().front().uid, kept.uid);
        EXPECT_EQ(ScheduleService::load(), calendar);
        page->findChild<QScrollArea*>(QStringLiteral("data-scroll"))->ensureWidgetVisible(card(page), 0, 260);
        uitest::processEvents();
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                        + QStringLiteral("/backup-refused-last-check-%1.png")
                                                              .arg(QString::fromLatin1(language))));
    }
}

} // namespace


namespace {

// Matches committed while the settings could not be written: the card must not say
// "Imported" about a restore that only the next start finishes.
TEST_F(BackupFlowTest, ARestoreWhoseSettingsWaitForTheNextStartIsNotCalledImported)
{
    BackupResult result;
    result.matches = 5;
    result.events = 150;
    result.teams = 1;
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        AppLocale::select(QString::fromLatin1(language));
        const AppLocalizations& t = AppLocale::texts();
        result.preferencesPending = false;
        const QString imported = BackupCard::resultText(result, t);
        EXPECT_TRUE(imported.contains(t.dataMatchCount(5)));
        result.preferencesPending = true;
        const QString pending = BackupCard::resultText(result, t);
        EXPECT_EQ(pending, t.dataRestorePreferencesPending());
        EXPECT_NE(pending, imported);
    }
}

} // namespace

namespace {

qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file of zero bytes as large as a disk's free room (a hole, as truncate makes one)
// is no backup: the card refuses it having read its first bytes, not gigabytes.
TEST_F(BackupFlowTest, AFileThatDoesNotStartLikeABackupIsRefusedAtItsFirstBytes)
{
    buildApp(QStringLiteral("en"));
    DataManagementScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char* name;
        QByteArray head;
    } files[] = {{"zeros.json", {}}, {"text.json", "Dear coach,"}, {"number.json", "1234567"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        QFile file(tempPath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.head);
        ASSERT_TRUE(file.resize(2LL << 30));
        file.close();
        dialogs->openPath = file.fileName();
        app_->notices()->clear();
        const qint64 before = bytesReadSoFar();
        ASSERT_GE(before, 0);
        card(page)->importButton()->click();
        ASSERT_TRUE(uitest::waitUntil(
            [this] { return noticeText() == AppLocale::textsOf(app_.get()).dataBackupUnreadable(); }));
        EXPECT_LT(bytesReadSoFar() - before, 4 << 20);
        EXPECT_EQ(app_->findChild<BackupRestoreDialog*>(), nullptr);
    }
}

} // namespace
