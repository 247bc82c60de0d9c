/*
 * Attaches a video to a stored match in one chain: the sheet gives a choice, the choice opens a
 * link dialog or a file dialog, and both end in saveVideo. That function loads the match afresh,
 * sets its video and writes it back, so the chain carries an id instead of a copy that could grow
 * old. The `saved` callback is handed along and runs last, with the match as it was written.
 */
#include "features/archive/ArchiveVideos.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/FileDialogs.h"
#include "widgets/AppFeedback.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/VideoLinkDialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {

constexpr QRgb kLinkIcon = 0xFFE53935;
constexpr QRgb kFileIcon = 0xFF263238;

using Saved = std::function<void(std::shared_ptr<Match>)>;

// A match that cannot be loaded and a write that does not succeed both end in a message, without
// the callback. A refused write is told as read-only data, other failures as a failed save.
void saveVideo(QWidget* screen, qint64 id, const QString& link, const Saved& saved)
{
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QString error;
    std::optional<Match> loaded = DatabaseManager::loadMatch(id, &error);
    if (!loaded) {
        AppFeedback::problem(screen, t.archLoadError(error));
        return;
    }
    // Shared ownership lets the callback keep the match after this function has returned.
    auto match = std::make_shared<Match>(std::move(*loaded));
    match->videoUrl = link;
    // The video page would show a link that is not kept: it stays closed.
    const WriteResult result = DatabaseManager::saveMatch(*match);
    if (result != WriteResult::saved) {
        AppFeedback::problem(screen, result == WriteResult::refused ? t.dataBlockedReadOnly() : t.scoutSaveFailed());
        return;
    }
    if (saved)
        saved(std::move(match));
}

void askForLink(QWidget* screen, qint64 id, const Saved& saved)
{
    const QPointer<QWidget> self(screen);
    // The function returns while the dialog is open, so the callback holds its own copies of the
    // id and of `saved`.
    auto* dialog = new VideoLinkDialog(QString(), AppLocale::textsOf(screen).archAddVideoSaveWatch(),
                                       [self, id, saved](const QString& link) {
                                           if (self)
                                               saveVideo(self, id, link, saved);
                                       },
                                       screen);
    dialog->open();
    dialog->field()->setFocus();
}

void pickFile(QWidget* screen, qint64 id, const Saved& saved)
{
    FileDialogs* dialogs = FileDialogs::instance();
    // Without a file dialog service the choice ends here silently.
    if (!dialogs)
        return;
    const QPointer<QWidget> self(screen);
    const std::optional<QString> path
        = dialogs->openFile(screen, AppLocale::textsOf(screen).archAddVideoFile(), VideoLinkDialog::kVideoFileFilter);
    // An empty path counts as a dismissed dialog; saving it would overwrite the match's video with
    // nothing.
    if (!self || !path || path->isEmpty())
        return;
    saveVideo(screen, id, *path, saved);
}

} // namespace

void ArchiveVideos::offerToAdd(QWidget* screen, const MatchSummary& match, Saved saved)
{
    const AppLocalizations& t = AppLocale::textsOf(screen);
    const qint64 id = match.id;
    std::vector<ChoiceSheet::Entry> entries{
        {t.archAddVideoYt(), t.archAddVideoYtSub(), AppIcon::icon(AppIconKind::link, QColor::fromRgba(kLinkIcon), 26),
         QStringLiteral("add-video-link")},
        {t.archAddVideoFile(), t.archAddVideoFileSub(),
         AppIcon::icon(AppIconKind::folder, QColor::fromRgba(kFileIcon), 26), QStringLiteral("add-video-file")},
    };
    const QPointer<QWidget> self(screen);
    auto* sheet = new ChoiceSheet(
        t.archAddVideoTitle(match.ourTeamName, match.opponentName), QString(), entries,
        [self, id, saved = std::move(saved)](std::optional<int> chosen) {
            if (!self || !chosen)
                return;
            // Index 0 is the link entry and the other one the file entry, following the order of
            // `entries`.
            if (*chosen == 0)
                askForLink(self, id, saved);
            else
                pickFile(self, id, saved);
        },
        screen);
    sheet->setObjectName(QStringLiteral("add-video-sheet"));
    sheet->openSheet();
}
