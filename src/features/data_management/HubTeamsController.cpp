/*
 * Holds the state behind the hub's team tiles and carries out what their menus and buttons ask
 * for. Local facts are read at once, while the online lists arrive through a chain of callbacks;
 * both end in changed(), after which the view can read the state again. Actions mostly run in the
 * same order: check, ask, do the work, reload, tell the result. Dialogs and cloud calls answer
 * later, so their callbacks hold a guarded pointer and check it, and alive(), before using the
 * screen. Generation counters keep a late answer from overwriting a newer loading.
 */
#include "features/data_management/HubTeamsController.h"

#include "features/data_management/HubBusyOverlay.h"
#include "features/data_management/HubTextDialog.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupService.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/ForeignTeamLoader.h"
#include "logic/cloud/ProfileService.h"
#include "logic/collab/TeamContextService.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TeamsService.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/SessionGate.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const QColor kFollowedBlue(0x02, 0x77, 0xBD);
const QColor kGuestPurple(0x7E, 0x57, 0xC2);
const QColor kDanger = AppColors::color(AppColors::danger);

QString quoted(const QString& name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

// A confirmation with a cancel button and one confirming button; `confirmed` runs
// only when that button was pressed. Most of them give up or overwrite data: their
// confirming button is destructive, and the focus starts on cancel.
void ask(QWidget* parent, const QString& title, const QString& body, const QString& confirmLabel, const QColor& color,
    std::function<void()> confirmed, AlertDialog::ButtonStyle style = AlertDialog::ButtonStyle::destructive)
{
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* dialog = new AlertDialog(title, body, parent);
    dialog->setObjectName(QStringLiteral("hub-confirm"));
    dialog->addButton(t.commonCancel(), AlertDialog::ButtonStyle::text, nullptr);
    dialog->addButton(confirmLabel, style, std::move(confirmed), color);
    // open() returns at once, so whatever follows a call of ask() runs before the user has
    // answered; the work itself belongs in `confirmed`.
    dialog->open();
}

} // namespace

// Derives a tile's marks from the state alone. The modified mark needs an administrator and a copy
// that is a guest but not followed: a copy in both guestIds and followedIds stays unmarked even if
// its id is among the modified ones.
HubTeamFacts HubTeamFacts::of(const TeamProfile& team, const HubTeamsState& state)
{
    HubTeamFacts facts;
    facts.active = state.activeTeamId && *state.activeTeamId == team.id;
    facts.guest = state.guestIds.contains(team.id);
    facts.followed = state.followedIds.contains(team.id);
    facts.modified = state.isAdmin && facts.guest && !facts.followed && state.modifiedGuestIds.contains(team.id);
    return facts;
}

QColor HubTeamFacts::accent() const
{
    // There are two answers only: a team that is not followed gets the purple, even if it is no
    // guest copy.
    return followed ? kFollowedBlue : kGuestPurple;
}

// The screen is the QObject parent, so the controller is destroyed with it; pending callbacks
// notice that through their guarded pointers.
HubTeamsController::HubTeamsController(QWidget* screen, Hooks hooks)
    : QObject(screen)
    , screen_(screen)
    , hooks_(std::move(hooks))
{
}

const AppLocalizations& HubTeamsController::texts() const
{
    return AppLocale::textsOf(screen_);
}

// Stores the lists without emitting changed(), unlike the loading routines below, so the caller
// sees to the redraw.
void HubTeamsController::setLocalTeams(const QList<TeamProfile>& teams, const std::optional<QString>& activeTeamId)
{
    state_.teams = teams;
    state_.activeTeamId = activeTeamId;
}

// The common end of actions that change local data. The hub is reloaded first; loadForeign() then
// reads the guest marks anew before it asks the cloud.
void HubTeamsController::reloadAll()
{
    if (!alive())
        return;
    if (hooks_.reloadHub)
        hooks_.reloadHub();
    loadForeign();
}

void HubTeamsController::notice(const QColor& color, const QString& text, int milliseconds) const
{
    NoticeHost* host = screen_ ? NoticeHost::of(screen_) : nullptr;
    // Without a host on the screen the notice is dropped silently; nothing else depends on it
    // being seen.
    if (!host)
        return;
    Notice n;
    n.text = text;
    n.background = color;
    n.duration = std::chrono::milliseconds(milliseconds);
    host->show(std::move(n));
}

// ---------------------------------------------------------------- loading

void HubTeamsController::refreshGuestLocalState()
{
    // The counter is raised before the reads. Should one of them lead back into this method, the
    // inner run raises it again and the outer one leaves the state to it.
    const int generation = ++guestGeneration_;
    const QSet<QString> guests = GuestTeamsService::ids();
    const QSet<QString> followed = GuestTeamsService::readOnlyIds();
    if (generation != guestGeneration_)
        return;
    state_.guestIds = guests;
    state_.followedIds = followed;
    // Only administered copies carry changes of their own.
    QSet<QString> modified;
    for (const QString& id : guests) {
        if (!followed.contains(id) && AdminService::isGuestModified(id))
            modified.insert(id);
    }
    state_.modifiedGuestIds = modified;
    Q_EMIT changed();
}

// Reads the local marks at once, then the online lists one after another: administrator or not,
// guest teams on offer (administrators only), followed teams, invites, and last the user's own
// list of online teams. `finish` is the single exit of the first four steps, on success and on
// failure. The calls are nested because each step passes on what it has read so far.
void HubTeamsController::loadForeign()
{
    refreshGuestLocalState();
    // With two loadings under way, the first holds 1 while the counter stands at 2, so its answers
    // are dropped. The pending flag is lowered by the newest loading alone.
    const int generation = ++foreignGeneration_;
    foreignPending_ = true;
    const QPointer<HubTeamsController> self(this);
    ProfileService::isAdmin([self, generation](bool admin) {
        if (!self || generation != self->foreignGeneration_)
            return;
        auto finish = [self, generation, admin](QList<GuestSquadraOption> options, QList<MyTeam> followed,
                          QList<MyTeam> invites, std::optional<QString> error) {
            if (!self || generation != self->foreignGeneration_)
                return;
            // The lists are replaced together, and a step not reached hands in an empty one. For a
            // signed-in user changed() still waits for the last answer, so the view is told once
            // and not after each part.
            self->state_.isAdmin = admin;
            self->state_.foreignOptions = std::move(options);
            self->state_.followedTeams = std::move(followed);
            self->state_.invites = std::move(invites);
            self->state_.foreignError = std::move(error);
            // Signed out there are no online teams to ask for; the old list is cleared so that
            // tiles do not keep links of the former account.
            if (!TeamService::uid()) {
                self->state_.onlineTeams.clear();
                self->foreignPending_ = false;
                Q_EMIT self->changed();
                return;
            }
            // Which local teams are online, and as what: their tiles open the team's page.
            TeamService::myTeams([self, generation](TeamResult<QList<MyTeam>> mine) {
                if (!self || generation != self->foreignGeneration_)
                    return;
                // If this last reading fails, the former online list stays, and with it the links
                // of the tiles; the loading still ends and is announced.
                if (mine.ok())
                    self->state_.onlineTeams = mine.value();
                self->foreignPending_ = false;
                Q_EMIT self->changed();
            });
        };
        // The first failure ends the reading: what came before it stays.
        auto teams = [finish](QList<GuestSquadraOption> options) {
            // The followed teams and invites belong to an account, so without one the chain goes
            // straight to the end with no error.
            if (!TeamService::uid()) {
                finish(options, {}, {}, std::nullopt);
                return;
            }
            TeamService::followedSquadre([finish, options](TeamResult<QList<MyTeam>> followed) {
                if (!followed.ok()) {
                    finish(options, {}, {}, followed.error().message);
                    return;
                }
                const QList<MyTeam> followedTeams = followed.value();
                TeamService::pendingInvites([finish, options, followedTeams](TeamResult<QList<MyTeam>> invites) {
                    if (!invites.ok()) {
                        finish(options, followedTeams, {}, invites.error().message);
                        return;
                    }
                    finish(options, followedTeams, invites.value(), std::nullopt);
                });
            });
        };
        // For anyone but an administrator the offer is empty and is not asked for; the chain goes
        // on with the lists of the account.
        if (!admin) {
            teams({});
            return;
        }
        AdminService::availableGuestSquadre([finish, teams](AdminResult<QList<GuestSquadraOption>> options) {
            if (!options.ok()) {
                // A failure here ends the chain before followed teams and invites are read, so
                // both end up empty beside the error message.
                finish({}, {}, {}, options.error().message);
                return;
            }
            teams(options.value());
        });
    });
}

// A followed team counts as loaded when its localRef is among the ids of the guest copies on this
// device.
QList<MyTeam> HubTeamsController::followedNotLoaded() const
{
    QList<MyTeam> out;
    for (const MyTeam& team : state_.followedTeams) {
        if (!state_.guestIds.contains(team.team.localRef.value_or(QString())))
            out.append(team);
    }
    return out;
}

// Teams the user coaches online without owning them and without a copy on this device. Rows that
// are not active, or that show an administrator's view, are left out.
QList<MyTeam> HubTeamsController::coachedNotHeld() const
{
    QList<MyTeam> out;
    for (const MyTeam& team : state_.onlineTeams) {
        if (!team.isCoach() || team.status != QLatin1String("active") || team.isOwner || team.isAdminView)
            continue;
        // Goes through onlineTeamOf() instead of comparing local references, because the same
        // reference can stand for an own team or a copy; the match counts only if it leads to this
        // very online id.
        const bool held = std::any_of(state_.teams.cbegin(), state_.teams.cend(), [this, &team](const TeamProfile& local) {
            const std::optional<MyTeam> online = onlineTeamOf(local);
            return online && online->team.id == team.team.id;
        });
        if (!held)
            out.append(team);
    }
    return out;
}

QList<GuestSquadraOption> HubTeamsController::foreignNotLoaded() const
{
    QList<GuestSquadraOption> out;
    for (const GuestSquadraOption& option : state_.foreignOptions) {
        if (!state_.guestIds.contains(option.teamId))
            out.append(option);
    }
    return out;
}

// ---------------------------------------------------------------- tiles

QString HubTeamsController::tileTitle(const AppLocalizations& t, const TeamProfile& team)
{
    const QString name = team.displayName().trimmed();
    return name.isEmpty() ? t.dataUnnamedTeam() : name;
}

// The order of the parts is fixed. A followed team in use with 12 players reads: player count,
// followed read-only, active.
QStringList HubTeamsController::subtitleParts(const AppLocalizations& t, const TeamProfile& team,
    const HubTeamFacts& facts)
{
    QStringList parts { t.dataPlayersCount(int(team.players.size())) };
    // Followed is asked first, so a copy that is both followed and guest gets the read-only words
    // and not the general guest ones.
    if (facts.followed)
        parts << t.dataTileFollowedReadOnly();
    else if (facts.guest)
        parts << t.dataTileGuest();
    if (facts.modified)
        parts << t.dataTileModified();
    if (facts.active)
        parts << t.dataTileActive();
    // The name used on court is added only when a label of its own stands in the list; otherwise
    // the line would repeat the title.
    if (team.label && !team.label->trimmed().isEmpty())
        parts << t.dataTileOnCourt(team.teamName.trimmed());
    return parts;
}

// Finds the online row that belongs to a local team. The local reference must agree, and so must
// the relation: an own team takes only a row the user owns, a copy only one owned by somebody
// else.
std::optional<MyTeam> HubTeamsController::onlineTeamOf(const TeamProfile& team) const
{
    const HubTeamFacts facts = HubTeamFacts::of(team, state_);
    const std::optional<GuestTeam> copy = facts.guest ? GuestTeamsService::get(team.id) : std::nullopt;
    // A guest id without a stored record counts as not administered, so it can match an ordinary
    // membership but not an administrator's view.
    const bool administered = copy && copy->mode == GuestMode::admin;
    for (const MyTeam& online : state_.onlineTeams) {
        if (online.team.localRef.value_or(QString()) != team.id)
            continue;
        if (!facts.guest && online.isOwner)
            return online;
        // The recorded online id decides if there is one: a copy that notes team A skips a row for
        // team B with the same local reference. With no record, or none noted in it, the reference
        // and the kind of view are enough.
        if (facts.guest && !online.isOwner && online.isAdminView == administered
            && (!copy || copy->onlineTeamId.isEmpty() || copy->onlineTeamId == online.team.id))
            return online;
    }
    return std::nullopt;
}

// The keys are computed from the state on each call. An own team gets rename, share and delete; a
// copy gets removal, and push and discard only for an administrator whose copy has changes. The
// team page leads the list when the team is online.
QStringList HubTeamsController::menuKeys(const TeamProfile& team) const
{
    const HubTeamFacts facts = HubTeamFacts::of(team, state_);
    const bool online = onlineTeamOf(team).has_value();
    if (!facts.guest) {
        QStringList own { QStringLiteral("rename"), QStringLiteral("share_online"), QStringLiteral("delete") };
        if (online)
            own.prepend(QStringLiteral("team_page"));
        return own;
    }
    QStringList keys;
    if (online)
        keys << QStringLiteral("team_page");
    if (state_.isAdmin && state_.modifiedGuestIds.contains(team.id))
        keys << QStringLiteral("push_changes") << QStringLiteral("discard_changes");
    keys << QStringLiteral("remove_guest");
    return keys;
}

void HubTeamsController::chooseMenu(const TeamProfile& team, const QString& key)
{
    // The menu may have been open while the state changed, so the key is checked against what is
    // on offer now; a key no longer offered does nothing.
    if (!menuKeys(team).contains(key))
        return;
    if (key == QLatin1String("team_page")) {
        if (const std::optional<MyTeam> online = onlineTeamOf(team))
            openDetail(*online);
    } else if (key == QLatin1String("rename"))
        renameTeam(team);
    else if (key == QLatin1String("share_online"))
        shareTeamOnline(team);
    else if (key == QLatin1String("delete"))
        deleteTeam(team);
    else if (key == QLatin1String("remove_guest"))
        removeGuest(team);
    else if (key == QLatin1String("push_changes"))
        pushGuestChanges(team);
    else if (key == QLatin1String("discard_changes"))
        discardGuestChanges(team);
}

// ---------------------------------------------------------------- own teams

void HubTeamsController::createTeam()
{
    // Said before any question: what would be typed there could not be kept.
    if (!alive() || SessionGate::refuse(screen_))
        return;
    const AppLocalizations& t = texts();
    HubTextDialog::Look look;
    look.title = t.dataNewTeam();
    look.label = t.acctProfileTeamName();
    look.hint = t.dataTeamNameHint();
    look.help = t.dataNewTeamHelp();
    look.confirmLabel = t.commonSave();
    // The lambda can hold a plain `this` because askText() checks the controller before it calls
    // it, and hands over a trimmed, non-empty name.
    askText(look, [this](const QString& name) {
        const AppLocalizations& t = texts();
        // The tour's demo data take no new team: saying it was made would be untrue.
        const bool demo = DemoMode::active();
        const std::optional<TeamProfile> made = demo ? std::nullopt : TeamsService::create(name);
        if (!made) {
            // A device whose session was taken over gets that as the reason instead of the general
            // failure text.
            AppFeedback::problem(screen_, SessionGate::takenOver() ? SessionGate::text(screen_) : t.dataOperationFailed());
            return;
        }
        reloadAll();
        AppFeedback::success(screen_, t.dataTeamCreated(name));
    });
}

// The one way to ask for a line of text. Cancelling, an empty line and a line of spaces all end
// without calling `then`, so callers need no check of their own for these cases.
void HubTeamsController::askText(const HubTextDialog::Look& look, std::function<void(const QString&)> then)
{
    const QPointer<HubTeamsController> self(this);
    auto* dialog = new HubTextDialog(look, [self, then](const std::optional<QString>& typed) {
        if (!self || !self->alive() || !typed)
            return;
        const QString text = typed->trimmed();
        if (!text.isEmpty())
            then(text);
    }, screen_);
    dialog->openDialog();
}

void HubTeamsController::renameTeam(const TeamProfile& team)
{
    if (!alive() || SessionGate::refuse(screen_))
        return;
    const AppLocalizations& t = texts();
    const QString onCourt = team.teamName.trimmed();
    HubTextDialog::Look look;
    look.title = t.dataRenameInList();
    look.label = t.acctProfileTeamName();
    look.hint = t.dataTeamNameHint();
    // The help text names the name used on court, which this dialog leaves alone: it changes just
    // the label in the list.
    look.help = t.dataRenameHelp(onCourt.isEmpty() ? t.dataNotSet() : onCourt);
    look.initial = team.displayName();
    look.confirmLabel = t.commonSave();
    askText(look, [this, team](const QString& name) {
        // An unchanged name writes nothing and reloads nothing.
        if (name == team.displayName())
            return;
        // The change is an optional within an optional: the outer one says that the label changes,
        // the inner one to what. With "Lions" on court and the label "U18", typing "Lions" sets
        // the label to none, while "Juniors" replaces it.
        TeamProfileChanges changes;
        // The name used on court clears the label: the list shows that name again.
        if (name == team.teamName.trimmed())
            changes.label.emplace(std::nullopt);
        else
            changes.label.emplace(name);
        const WriteResult result = TeamsService::save(team.copyWith(changes));
        if (result != WriteResult::saved) {
            const AppLocalizations& t = texts();
            AppFeedback::problem(screen_, SessionGate::writeFailure(screen_, result == WriteResult::refused, t.dataOperationFailed()));
            return;
        }
        reloadAll();
    });
}

// Counts of zero give no line, so an empty result means there is nothing to lose; deleteTeam()
// picks its wording by that.
QStringList HubTeamsController::lossLines(const AppLocalizations& t, const TeamProfile& team, int matches, int events,
    int sheets)
{
    QStringList lines;
    if (!team.players.isEmpty())
        lines << t.dataLossPlayers(int(team.players.size()));
    if (!team.staff.isEmpty())
        lines << t.dataLossStaff(int(team.staff.size()));
    if (matches > 0)
        lines << t.dataLossMatches(matches);
    if (events > 0)
        lines << t.dataLossEvents(events);
    if (sheets > 0)
        lines << t.dataLossSheets(sheets);
    return lines;
}

void HubTeamsController::deleteTeam(const TeamProfile& team)
{
    if (!alive())
        return;
    const AppLocalizations& t = texts();
    // In read-only mode deleting is refused except for a followed team. The check stands before
    // the question, so nobody confirms what would be turned down.
    if (ReadOnlyMode::active() && !state_.followedIds.contains(team.id)) {
        AppFeedback::problem(screen_, SessionGate::readOnlyRefusal(screen_));
        return;
    }
    // The figures in the question are those at the time of asking; the deletion itself goes by the
    // team's id and not by these counts.
    const TeamDataCounts counts = TeamDataService::counts(team.id);
    const QString name = team.displayName().trimmed();
    // A team with a name appears in quotation marks, as in "Lions"; one without gets the words for
    // "this team" and no quotes.
    const QString named = name.isEmpty() ? t.dataThisTeam() : quoted(name);
    const QStringList lines = lossLines(t, team, counts.matches, counts.events, counts.sheets);
    QString body;
    if (lines.isEmpty()) {
        body = t.dataDeleteNoData(named);
    } else {
        body = t.dataDeleteLose(named);
        for (const QString& line : lines)
            body += QStringLiteral("\n• ") + line;
        body += QStringLiteral("\n\n") + t.dataDeleteTeamNote();
    }
    const QPointer<HubTeamsController> self(this);
    const QString id = team.id;
    ask(screen_, t.acctDeleteTeamTitle(), body, t.commonDelete(), kDanger, [self, id] {
        if (!self || !self->alive())
            return;
        const WriteResult result = TeamDataService::deleteTeamAndData(id, true);
        const AppLocalizations& t = self->texts();
        if (result != WriteResult::saved) {
            AppFeedback::problem(self->screen_,
                SessionGate::writeFailure(self->screen_, result == WriteResult::refused, t.dataOperationFailed()));
            // Reloads after a failure too, since part of the data may be gone and the tiles should
            // show what is really there.
            self->reloadAll();
            return;
        }
        self->reloadAll();
        AppFeedback::problem(self->screen_, t.dataTeamDeleted());
    });
}

// Shares in three steps: register the team online, build its document from the local data, push
// that document. The team's page opens only when all three have succeeded; any earlier end closes
// the overlay and says what happened.
void HubTeamsController::shareTeamOnline(const TeamProfile& team)
{
    if (!alive() || SessionGate::refuse(screen_))
        return;
    if (!TeamService::uid()) {
        AppFeedback::problem(screen_, texts().dataLoginToShare());
        return;
    }
    const std::function<void()> closeBusy = HubBusyOverlay::show(screen_);
    const QPointer<HubTeamsController> self(this);
    // The common exit for a failed cloud step. The overlay is closed before the controller is
    // checked, so it goes away even if this screen has gone in the meantime.
    auto fail = [self, closeBusy](const TeamException& error) {
        closeBusy();
        if (!self || !self->alive())
            return;
        // A lost connection is not the server's answer: say what to check.
        if (error.isTransport())
            AppFeedback::info(self->screen_, self->texts().dataShareFailed());
        else
            AppFeedback::problem(self->screen_, error.message);
    };
    const QString localId = team.id;
    TeamService::shareTeam(localId, team.displayName(), [self, closeBusy, fail, localId](TeamResult<Team> shared) {
        if (!shared.ok()) {
            fail(shared.error());
            return;
        }
        // The document is built after the registration has succeeded; without one there is nothing
        // to push, and the overlay has to be closed here because `fail` needs an error object.
        const std::optional<Json> payload = BackupService::sharedTeamDocument(localId);
        if (!payload) {
            closeBusy();
            if (self && self->alive())
                AppFeedback::info(self->screen_, self->texts().dataShareFailed());
            return;
        }
        const Team online = shared.value();
        TeamService::pushSharedData(online.id, *payload, [self, closeBusy, fail, online, localId](TeamStatus pushed) {
            if (!pushed.ok()) {
                fail(pushed.error());
                return;
            }
            closeBusy();
            // The team may have been looked up before it was shared: the chat button
            // and the pending marks must not wait for the "not shared" answer to age.
            TeamContextService::forgetTeam(localId);
            // Checked only after the overlay is closed and the remembered answer dropped: both
            // matter even when the screen is gone, while opening the page needs it.
            if (!self || !self->alive())
                return;
            // The page needs a membership, and the share returns just the team. The missing fields
            // are filled in as an active coach who owns the team, instead of reading the online
            // list again.
            MyTeam mine;
            mine.team = online;
            mine.role = QStringLiteral("coach");
            mine.status = QStringLiteral("active");
            mine.isOwner = true;
            mine.isAdminView = false;
            self->openDetail(mine);
        });
    });
}

void HubTeamsController::openDetail(const MyTeam& team)
{
    PageNavigator* navigator = PageNavigator::of(screen_);
    // The page is created only if there is a navigator to show it; without either, or if the hook
    // returns null, a reload takes its place.
    QWidget* page = hooks_.teamDetail && navigator ? hooks_.teamDetail(team, screen_) : nullptr;
    if (!page) {
        reloadAll();
        return;
    }
    const QPointer<HubTeamsController> self(this);
    // Much can change on the team's page, so the hub and the online lists are read again once it
    // is destroyed, however it was left.
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            self->reloadAll();
    });
    navigator->push(page);
}

void HubTeamsController::setActiveTeam(const TeamProfile& team)
{
    if (!alive())
        return;
    const AppLocalizations& t = texts();
    const WriteResult result = TeamsService::setActive(team.id);
    if (result != WriteResult::saved) {
        AppFeedback::problem(screen_, t.dataOperationFailed());
        return;
    }
    // The reload comes before the notice, so the tiles already show the new active team when the
    // text appears.
    reloadAll();
    const QString name = team.displayName().trimmed();
    notice(AppColors::color(AppColors::seed), t.dataNowWorkingOn(name.isEmpty() ? t.dataTheTeam() : name), 2000);
}

// ---------------------------------------------------------------- other accounts' teams

void HubTeamsController::followByCode()
{
    // A device that lost the account asks for no code: it could join nothing with it.
    if (!alive() || SessionGate::refuse(screen_))
        return;
    const AppLocalizations& t = texts();
    // Without a cloud server no code can be followed: say so before one is typed.
    if (!cloudaccess::serverSetUp()) {
        AppFeedback::problem(screen_, t.acctNoCloudServer());
        return;
    }
    HubTextDialog::Look look;
    look.title = t.dataFollowDialogTitle();
    look.hint = t.dataCodeHint();
    look.confirmLabel = t.dataFollowAction();
    look.confirmColor = kFollowedBlue;
    // The field takes at most 8 characters and is set up for a code in capitals.
    look.maxLength = 8;
    look.code = true;
    look.capitals = true;
    askText(look, [this](const QString& code) {
        // The account may have been taken over while the code was typed.
        if (SessionGate::refuse(screen_))
            return;
        const QPointer<HubTeamsController> self(this);
        TeamService::followByCode(code, [self](TeamResult<Team> followed) {
            if (!self || !self->alive())
                return;
            if (!followed.ok()) {
                AppFeedback::problem(self->screen_, followed.error().message);
                return;
            }
            // Only the guest marks and online lists are read again: following brings no copy to
            // this device, which is the work of loadFollowed().
            self->loadForeign();
            self->notice(kFollowedBlue, self->texts().dataNowFollowing(followed.value().name));
        });
    });
}

void HubTeamsController::acceptInvite(const MyTeam& team)
{
    answerInvite(team, true);
}

void HubTeamsController::declineInvite(const MyTeam& team)
{
    answerInvite(team, false);
}

// Accepting and declining share this path and differ in the call and the words. A failure keeps
// the invite in the list, since the lists are read again only after success.
void HubTeamsController::answerInvite(const MyTeam& team, bool accept)
{
    const QPointer<HubTeamsController> self(this);
    const QString name = team.team.name;
    auto answered = [self, name, accept](TeamStatus done) {
        if (!self || !self->alive())
            return;
        const AppLocalizations& t = self->texts();
        if (!done.ok()) {
            AppFeedback::problem(self->screen_, t.dataOperationFailed());
            return;
        }
        if (accept)
            AppFeedback::success(self->screen_, t.dataInviteAccepted(name));
        else
            AppFeedback::info(self->screen_, t.dataInviteDeclined(name));
        self->loadForeign();
    };
    if (accept)
        TeamService::acceptRosterInvite(team.team.id, std::move(answered));
    else
        TeamService::declineRosterInvite(team.team.id, std::move(answered));
}

void HubTeamsController::loadFollowed(const MyTeam& team)
{
    if (!alive())
        return;
    const std::function<void()> closeBusy = HubBusyOverlay::show(screen_);
    const QPointer<HubTeamsController> self(this);
    const QString name = team.team.name;
    TeamService::loadFollowedSquadra(team, [self, closeBusy, name, team](TeamStatus loaded) {
        // The overlay is closed first, before any return, so neither a failure nor a vanished
        // screen leaves it standing.
        closeBusy();
        if (!self || !self->alive())
            return;
        const AppLocalizations& t = self->texts();
        // Without the permission to see the data there is no copy to load: the team's
        // page says the user follows it and what comes once the coach shares.
        if (!loaded.ok() && loaded.error().dataRefused && self->hooks_.teamDetail) {
            self->openDetail(team);
            return;
        }
        if (!loaded.ok()) {
            const QString message = loaded.error().message;
            // The server's own message is preferred; the general text steps in when it is empty.
            AppFeedback::problem(self->screen_, message.isEmpty() ? t.dataLoadFailed() : message);
            return;
        }
        self->reloadAll();
        self->notice(kFollowedBlue, t.dataFollowedLoaded(name));
    });
}

// The same question serves teams with and without a copy on this device; what happens after the
// yes is up to the caller.
void HubTeamsController::askStopFollowing(const QString& name, std::function<void()> confirmed)
{
    const AppLocalizations& t = texts();
    ask(screen_, t.dataStopFollowTitle(), t.dataStopFollowBody(name), t.acctStopFollowing(), kDanger,
        std::move(confirmed));
}

// For a followed team without a copy here: there is just the online membership to end, and no
// local data to remove.
void HubTeamsController::stopFollowingNotLoaded(const MyTeam& team)
{
    if (!alive())
        return;
    const QPointer<HubTeamsController> self(this);
    const QString name = team.team.name;
    const QString onlineId = team.team.id;
    askStopFollowing(name, [self, name, onlineId] {
        if (!self || !self->alive())
            return;
        TeamService::leaveTeam(onlineId, [self, name, onlineId](TeamStatus left) {
            if (!self || !self->alive())
                return;
            if (!left.ok()) {
                self->tellLeaveFailure(left.error());
                return;
            }
            const AppLocalizations& t = self->texts();
            // Must come before loadForeign(), which emits changed() for the local marks before any
            // online answer is in; the team would otherwise show up once more.
            self->forgetFollowed(onlineId);
            self->loadForeign();
            AppFeedback::info(self->screen_, t.dataStopFollowDone(name));
        });
    });
}

void HubTeamsController::removeGuest(const TeamProfile& team)
{
    if (!alive())
        return;
    const std::optional<GuestTeam> guest = GuestTeamsService::get(team.id);
    // The mode of the stored record picks the way: a follower's copy also has an online membership
    // to leave, while other copies are simply deleted here after a question.
    if (guest && guest->mode == GuestMode::follower) {
        stopFollowingCopy(team, *guest);
        return;
    }
    const AppLocalizations& t = texts();
    const QString name = team.displayName();
    const QPointer<HubTeamsController> self(this);
    ask(screen_, t.dataRemoveGuestTitle(), t.dataRemoveGuestBody(name), t.commonRemove(), kDanger, [self, team, name] {
        if (self && self->alive())
            self->deleteCopy(team, self->texts().dataGuestRemoved(name));
    });
}

// Leaves the team online first and deletes the copy after that. If leaving fails, the copy stays,
// so the device does not lose the data while the membership goes on.
void HubTeamsController::stopFollowingCopy(const TeamProfile& team, const GuestTeam& guest)
{
    const QPointer<HubTeamsController> self(this);
    const QString name = team.displayName();
    const QString onlineId = guest.onlineTeamId;
    askStopFollowing(name, [self, team, name, onlineId] {
        if (!self || !self->alive())
            return;
        // A copy that never knew its online team has nothing to leave.
        if (onlineId.isEmpty()) {
            self->deleteCopy(team, self->texts().dataStopFollowDone(name));
            return;
        }
        TeamService::leaveTeam(onlineId, [self, team, name, onlineId](TeamStatus left) {
            if (!self || !self->alive())
                return;
            if (!left.ok()) {
                self->tellLeaveFailure(left.error());
                return;
            }
            self->forgetFollowed(onlineId);
            self->deleteCopy(team, self->texts().dataStopFollowDone(name));
        });
    });
}

void HubTeamsController::forgetFollowed(const QString& onlineId)
{
    // Until the online lists come back, a team just left must not stand among the teams
    // followed but not loaded here.
    state_.followedTeams.removeIf([&onlineId](const MyTeam& followed) { return followed.team.id == onlineId; });
}

void HubTeamsController::tellLeaveFailure(const TeamException& error)
{
    // A leave that got no answer comes as "check your connection and try again": asking again
    // is safe (leaving a team already left succeeds), and the next sync pass finds out on its
    // own and removes a copy whose membership has ended.
    AppFeedback::problem(screen_, error.message.isEmpty() ? texts().dataOperationFailed() : error.message);
}

// The last step for both kinds of copy; the caller passes the words for success. The reload runs
// on failure as well, so the tiles match what is still stored.
void HubTeamsController::deleteCopy(const TeamProfile& team, const QString& doneText)
{
    const WriteResult removed = ForeignTeamLoader::removeCopy(team.id);
    reloadAll();
    if (removed != WriteResult::saved) {
        AppFeedback::problem(screen_, texts().dataOperationFailed());
        return;
    }
    AppFeedback::info(screen_, doneText);
}

// ---------------------------------------------------------------- administered copies

void HubTeamsController::runAdminStep(const std::function<void(AdminCallback<CloudDone>)>& step,
                                      QString (AppLocalizations::*otherwise)() const, std::function<void()> then)
{
    // Shared frame of the administrator's cloud steps: overlay up, run `step`, overlay down, then
    // either an error or `then`. `otherwise` is a pointer to a text function, so the fallback is
    // looked up when needed and in the language then in effect.
    const std::function<void()> closeBusy = HubBusyOverlay::show(screen_);
    const QPointer<HubTeamsController> self(this);
    step([self, closeBusy, otherwise, then](AdminStatus status) {
        closeBusy();
        if (!self || !self->alive())
            return;
        if (!status.ok()) {
            const QString& message = status.error().message;
            AppFeedback::problem(self->screen_, message.isEmpty() ? (self->texts().*otherwise)() : message);
            return;
        }
        // Reached only after the check above and straight from it, so `then` may use the
        // controller without a check of its own.
        then();
    });
}

void HubTeamsController::loadGuest(const GuestSquadraOption& option)
{
    if (!alive())
        return;
    const AppLocalizations& t = texts();
    // The owner may be missing or blank; the question then leaves out the owner part instead of
    // showing an empty one.
    const QString owner = option.ownerName.value_or(QString()).trimmed();
    const QString body = t.dataLoadGuestBody(option.name, owner.isEmpty() ? QString() : t.dataOwnerSuffix(owner));
    const QPointer<HubTeamsController> self(this);
    ask(screen_, t.dataLoadTeamTitle(), body, t.commonLoad(), kGuestPurple, [self, option] {
        if (!self || !self->alive())
            return;
        // The option is captured by value because the dialog and the cloud call outlive this
        // method's reference.
        self->runAdminStep([option](auto done) { AdminService::loadGuestSquadra(option, std::move(done)); },
                           &AppLocalizations::dataLoadFailed, [self, option] {
                               self->reloadAll();
                               self->notice(kGuestPurple, self->texts().dataGuestLoadedActive(option.name));
                           });
    }, AlertDialog::ButtonStyle::filled);
}

// Overwriting another user's data takes two confirmations: a question, then the typed keyword. The
// controller is checked again after each, because the screen can go away between them.
void HubTeamsController::pushGuestChanges(const TeamProfile& team)
{
    if (!alive())
        return;
    const AppLocalizations& t = texts();
    const std::optional<GuestTeam> guest = GuestTeamsService::get(team.id);
    // Missing record, missing owner and blank name all end in the general words for the user, so
    // the texts always have somebody to name.
    const QString recorded = guest ? guest->ownerName.value_or(QString()).trimmed() : QString();
    const QString owner = recorded.isEmpty() ? t.dataTheUser() : recorded;
    const QPointer<HubTeamsController> self(this);
    const QString id = team.id;
    ask(screen_, t.dataPushTitle(), t.dataPushBody(owner), t.dataContinue(), kDanger, [self, id, owner] {
        if (!self || !self->alive())
            return;
        const AppLocalizations& t = self->texts();
        self->confirmByTyping(t.dataPushConfirmBody(t.dataPushKeyword(), owner), [self, id, owner](bool typed) {
            if (!typed || !self || !self->alive())
                return;
            self->runAdminStep([id](auto done) { AdminService::pushGuestChanges(id, std::move(done)); },
                               &AppLocalizations::dataOperationFailed, [self, owner] {
                                   // loadForeign() is enough here: it reads the modified marks
                                   // first, so the push and discard entries can go from the menu.
                                   self->loadForeign();
                                   AppFeedback::success(self->screen_, self->texts().dataPushDone(owner));
                               });
        });
    });
}

// Follows the same two confirmations as pushing, but ends in a full reload, so the hub's own data
// are read again along with the online lists.
void HubTeamsController::discardGuestChanges(const TeamProfile& team)
{
    if (!alive())
        return;
    const AppLocalizations& t = texts();
    const QString name = team.displayName();
    const QPointer<HubTeamsController> self(this);
    const QString id = team.id;
    ask(screen_, t.dataDiscardTitle(), t.dataDiscardBody(name), t.dataDiscardAction(), QColor(0xEF, 0x6C, 0x00),
        [self, id, name] {
            if (!self || !self->alive())
                return;
            const AppLocalizations& t = self->texts();
            // The text asks for the same keyword that confirmByTyping() compares with; naming
            // another one here would leave the user with a word that is not accepted.
            self->confirmByTyping(t.dataDiscardConfirmBody(t.dataPushKeyword(), name), [self, id](bool typed) {
                if (!typed || !self || !self->alive())
                    return;
                self->runAdminStep([id](auto done) { AdminService::discardGuestChanges(id, std::move(done)); },
                                   &AppLocalizations::dataOperationFailed, [self] {
                                       self->reloadAll();
                                       AppFeedback::info(self->screen_, self->texts().dataChangesDiscarded());
                                   });
            });
        });
}

// ---------------------------------------------------------------- typed confirmation

bool HubTeamsController::keywordMatches(const QString& typed, const QString& keyword)
{
    // Spaces at the ends and the case do not matter: " send " matches "SEND", while "sen" does
    // not.
    return typed.trimmed().toUpper() == keyword.trimmed().toUpper();
}

// Reports true for the right word and false for a cancel or a wrong word. If the controller or its
// screen is gone, `done` is not called at all, so callers must not rely on it for cleaning up.
void HubTeamsController::confirmByTyping(const QString& body, std::function<void(bool)> done)
{
    if (!alive())
        return;
    const AppLocalizations& t = texts();
    // Taken once and captured, so the word shown as the hint is also the one compared, even if the
    // language changes while the dialog is open.
    const QString keyword = t.dataPushKeyword();
    HubTextDialog::Look look;
    look.title = t.dataFinalConfirmTitle();
    look.body = body;
    look.hint = keyword;
    look.confirmLabel = t.dataConfirmAction();
    look.confirmColor = kDanger;
    look.capitals = true;
    const QPointer<HubTeamsController> self(this);
    auto* dialog = new HubTextDialog(look, [self, keyword, done](const std::optional<QString>& typed) {
        if (!self || !self->alive())
            return;
        if (!typed) {
            done(false);
            return;
        }
        if (!keywordMatches(*typed, keyword)) {
            AppFeedback::info(self->screen_, self->texts().dataWrongText(keyword));
            done(false);
            return;
        }
        done(true);
    }, screen_);
    dialog->openDialog();
}
