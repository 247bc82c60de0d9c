// The member half of the shared team's page: the roster and the followers, each
// member's tile with its actions, and the permission editors.
#include "features/teams/PermissionSheets.h"
#include "features/teams/TeamDetailScreen.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/cloud/ProfileService.h"
#include "widgets/SessionGate.h"
#include "widgets/AppColors.h"
#include "widgets/SimpleLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kLinkedGreen = 0xFF2E7D32;
constexpr QRgb kPendingOrange = 0xFFEF6C00;

// Builds a title with a figure at the right end. The figure's label is named after the row, such
// as "roster-header-count", so it can be found on its own.
QWidget* sectionHeader(const QString& name, const QString& title, const QString& right, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 0);
    line->addWidget(wrappedPlainLabel(title, QStringLiteral("color: #607D8B; font-size: 13px; font-weight: bold;"), row), 1);
    auto* count = wrappedPlainLabel(right, QStringLiteral("color: #90A4AE; font-size: 13px;"), row);
    count->setObjectName(name + QStringLiteral("-count"));
    count->setWordWrap(false);
    line->addWidget(count);
    return row;
}

// Cuts a picture to a circle. `side` is in logical pixels and the drawing is done at twice that
// size for sharp screens: a side of 20 gives 40 x 40 pixels that take up 20 x 20 on the page.
QPixmap roundPicture(const QImage& image, int side)
{
    QPixmap out(side * 2, side * 2);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, side * 2, side * 2));
    // The clip has to be set before the image is drawn. The corners outside the circle keep the
    // transparent fill from above.
    p.setClipPath(clip);
    p.drawImage(QRect(0, 0, side * 2, side * 2), image.scaled(side * 2, side * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    p.end();
    // The ratio is set only after painting. Set earlier, it would make the painter count in
    // logical units, and the doubled coordinates above would run past the edge.
    out.setDevicePixelRatio(2.0);
    return out;
}

} // namespace

// Fills the column from members_ in a fixed order: roster, pending invitations, followers. Within
// each part the members keep the order they have in members_.
void TeamDetailScreen::addMemberSections(QVBoxLayout* column, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // An error takes the place of both lists, so no outdated or half-filled roster is shown beside
    // it. The retry button runs reload().
    if (error_) {
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("members-error"));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(4, 8, 4, 8);
        auto* text = wrappedPlainLabel(*error_, QStringLiteral("color: #C62828; font-size: 14px;"), box);
        text->setObjectName(QStringLiteral("members-error-text"));
        lines->addWidget(text);
        auto* retry = new QPushButton(QIcon(AppIcon::pixmap(AppIconKind::refresh, QColor(AppColors::seed), 20)), t.acctRetry(), box);
        retry->setObjectName(QStringLiteral("members-retry"));
        retry->setMinimumHeight(40);
        retry->setStyleSheet(QStringLiteral("QPushButton { color: #263238; background: white; border: 1px solid #90A4AE; border-radius: 10px; padding: 0 14px; }"));
        connect(retry, &QPushButton::clicked, this, &TeamDetailScreen::reload);
        lines->addWidget(retry, 0, Qt::AlignLeft);
        column->addWidget(box);
        return;
    }
    QList<TeamMember> roster;
    QList<TeamMember> pending;
    QList<TeamMember> followers;
    // Sorts by status, with "active" tested first. Blocked members are put with the followers,
    // which keeps a tile on the page from which they can be unblocked. A member who fits none of
    // the three tests gets no tile.
    for (const TeamMember& member : members_) {
        if (member.status == QLatin1String("active"))
            roster << member;
        else if (member.status == QLatin1String("requested"))
            pending << member;
        else if (member.status == QLatin1String("follower") || member.isBlocked())
            followers << member;
    }
    // Coaches have tiles in the roster but are not part of the figure: two coaches and five
    // athletes give 5.
    int athletes = 0;
    for (const TeamMember& member : roster)
        athletes += member.isCoach() ? 0 : 1;
    column->addWidget(sectionHeader(QStringLiteral("roster-header"), t.acctRosterHeader(), t.acctAthletesCount(athletes), parent));
    // One entry still counts as an empty roster, because a new team may hold nobody but its coach.
    // A pending invitation is enough to drop the hint.
    if (roster.size() <= 1 && pending.isEmpty()) {
        auto* hint = wrappedPlainLabel(t.acctRosterEmptyHint(), QStringLiteral("color: #78909C; font-size: 13px; padding: 0 4px;"), parent);
        hint->setObjectName(QStringLiteral("roster-empty-hint"));
        column->addWidget(hint);
    }
    for (const TeamMember& member : roster)
        column->addWidget(memberTile(member, parent));
    if (!pending.isEmpty()) {
        column->addSpacing(4);
        for (const TeamMember& member : pending)
            column->addWidget(memberTile(member, parent));
    }
    column->addSpacing(8);
    // The figure covers blocked members as well, since they share this list.
    column->addWidget(sectionHeader(QStringLiteral("followers-header"), t.acctFollowersHeader(), QString::number(followers.size()), parent));
    if (followers.isEmpty()) {
        auto* none = wrappedPlainLabel(t.acctNoFollowers(), QStringLiteral("color: #78909C; font-size: 13px; padding: 0 4px;"), parent);
        none->setObjectName(QStringLiteral("no-followers"));
        column->addWidget(none);
    }
    for (const TeamMember& member : followers)
        column->addWidget(memberTile(member, parent));
}

// Builds one member's card: picture, text lines, then the action buttons this viewer may use. The
// flags worked out first decide both the look and the buttons, so a new status has to be
// considered in each of those places.
QWidget* TeamDetailScreen::memberTile(const TeamMember& member, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const std::optional<QString> me = myUid();
    // Without a known user id no tile counts as the viewer's own. The test of `me` has to come
    // first, as it guards the dereference.
    const bool isMe = me && member.userId == *me;
    const bool coach = member.isCoach();
    const bool active = member.status == QLatin1String("active");
    const bool follower = member.status == QLatin1String("follower");
    const bool requested = member.status == QLatin1String("requested");
    const bool blocked = member.isBlocked();

    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("member-") + member.userId);
    // The rule names this one frame because labels are frames too, and a plain QFrame rule would
    // draw the border around each text. The id in the selector must equal the object name set
    // above.
    tile->setStyleSheet(QStringLiteral("QFrame#member-%1 { background: white; border: 1px solid #ECEFF1; border-radius: 14px; }").arg(member.userId));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);

    // The picture, or an icon that tells the member's state at a glance.
    auto* avatar = new QLabel(tile);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    const QString background = coach ? QStringLiteral("#37474F") : requested ? QStringLiteral("#FB8C00") : QStringLiteral("#ECEFF1");
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(background));
    // The first match wins, so the order matters: a coach shows the badge whatever the status is.
    // The background and ink follow the same priority, so an invited athlete gets a white clock on
    // orange.
    const AppIconKind state = coach ? AppIconKind::badge
        : blocked                   ? AppIconKind::cancel
        : follower                  ? AppIconKind::visibility
        : requested                 ? AppIconKind::clock
                                    : AppIconKind::person;
    const QColor iconInk = coach || requested ? QColor(Qt::white) : QColor(AppColors::blueGrey);
    avatar->setPixmap(AppIcon::pixmap(state, iconInk, 22));
    if (member.avatarUrl && !member.avatarUrl->isEmpty()) {
        // The picture arrives later, when the list may have been rebuilt and this label deleted.
        // The guarded pointer turns null in that case. If the fetch brings no picture, the state
        // icon simply stays.
        QPointer<QLabel> shown(avatar);
        ProfileService::fetchAvatar(*member.avatarUrl, [shown](std::optional<QImage> picture) {
            if (shown && picture && !picture->isNull())
                shown->setPixmap(roundPicture(*picture, 20));
        });
    }
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = member.displayName();
    auto* nameLine = wrappedPlainLabel(isMe ? t.acctMemberYou(name) : name, QStringLiteral("color: #263238; font-size: 15px; font-weight: bold;"), tile);
    nameLine->setObjectName(QStringLiteral("member-name"));
    texts->addWidget(nameLine);
    auto* roleLine = wrappedPlainLabel(memberRoleLine(member), QStringLiteral("color: #607D8B; font-size: 12px;"), tile);
    roleLine->setObjectName(QStringLiteral("member-role"));
    texts->addWidget(roleLine);
    // A confirmed link comes before a suggestion, so the suggested name appears only when nameOf
    // finds nothing for playerId. Coaches and members who are not active get neither line.
    if (!coach && active) {
        if (const auto linked = nameOf(member.playerId)) {
            auto* link = wrappedPlainLabel(t.acctLinkedTo(*linked), QStringLiteral("color: #2E7D32; font-size: 12px;"), tile);
            link->setObjectName(QStringLiteral("member-link"));
            texts->addWidget(link);
        } else if (const auto suggested = nameOf(member.suggestedPlayerId)) {
            auto* link = wrappedPlainLabel(t.acctLinkSuggests(*suggested), QStringLiteral("color: #EF6C00; font-size: 12px;"), tile);
            link->setObjectName(QStringLiteral("member-link"));
            texts->addWidget(link);
        }
    }
    if (const auto extra = memberExtraLine(member))
        texts->addWidget(wrappedPlainLabel(*extra, QStringLiteral("color: #78909C; font-size: 12px;"), tile));
    // Shown only when the member made the extra details public, and then with the year of birth,
    // not the full date. An invalid date without a height leaves the list empty, and no label is
    // added.
    if (member.publicExtraInfo && (member.birthDate || member.heightCm)) {
        QStringList parts;
        if (member.birthDate && member.birthDate->isValid())
            parts << t.acctMemberBornIn(member.birthDate->year());
        if (member.heightCm)
            parts << QStringLiteral("%1 cm").arg(*member.heightCm);
        if (!parts.isEmpty())
            texts->addWidget(wrappedPlainLabel(parts.join(QStringLiteral(" · ")), QStringLiteral("color: #78909C; font-size: 12px;"), tile));
    }
    row->addLayout(texts, 1);

    // Appends to the row, so the buttons stand in the order of the calls below. The tooltip
    // doubles as the accessible name because the buttons show only an icon.
    auto button = [tile, row](AppIconKind kind, const QColor& ink, const QString& tip, const QString& name) {
        auto* b = new QToolButton(tile);
        b->setObjectName(name);
        b->setIcon(QIcon(AppIcon::pixmap(kind, ink, 22)));
        b->setIconSize(QSize(22, 22));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->setFixedSize(36, 36);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    const QColor ink(AppColors::softText);
    const QString uid = member.userId;
    // The managing actions need canManage and are hidden in the admin view. Each handler captures
    // the member by copy, since a reload can replace members_ while the tile is still on screen.
    if (viewer_.canManage && !viewer_.adminView) {
        // Only followers with an account of their own can be taken into the team; anonymous guests
        // do not get this button.
        if (follower && !member.isAnonymous)
            connect(button(AppIconKind::personAdd, QColor(kLinkedGreen), t.acctAddToTeam(), QStringLiteral("add-member-") + uid),
                &QToolButton::clicked, this, [this, member] { addToTeam(member); });
        // Nobody edits their own permissions here, and only the owner may open those of a coach.
        if (!isMe && !blocked && (!coach || viewer_.owner))
            connect(button(AppIconKind::shield, ink, t.acctPermTooltip(), QStringLiteral("perms-") + uid), &QToolButton::clicked,
                this, [this, member] { editPermissions(member); });
        if (!coach && active) {
            // A suggestion that has not been turned into a link yet colours the button orange, so
            // the coach can see that an answer is waiting.
            const bool waiting = member.suggestedPlayerId && !member.playerId;
            connect(button(member.playerId ? AppIconKind::link : AppIconKind::link, waiting ? QColor(kPendingOrange) : ink,
                        t.acctLinkTooltip(), QStringLiteral("link-member-") + uid),
                &QToolButton::clicked, this, [this, member] { linkMember(member); });
        }
        if (!isMe && !coach && active)
            connect(button(AppIconKind::visibility, ink, t.acctDemote(), QStringLiteral("demote-") + uid), &QToolButton::clicked,
                this, [this, member] { demote(member); });
        // One button serves both directions and takes its icon and tooltip from the current state.
        // An active athlete does not get it; demoting to follower comes first.
        if (!isMe && !coach && (follower || blocked))
            connect(button(blocked ? AppIconKind::lock : AppIconKind::cancel, ink, blocked ? t.acctUnblock() : t.acctBlock(),
                        QStringLiteral("block-") + uid),
                &QToolButton::clicked, this, [this, member] { toggleBlock(member); });
    }
    // This stands outside the block above, so it depends on ownership alone and is not hidden by
    // the admin view. Coaches and the owner's own tile have no remove button.
    if (viewer_.owner && !isMe && !coach)
        connect(button(AppIconKind::remove, QColor(AppColors::danger), t.commonRemove(), QStringLiteral("remove-member-") + uid),
            &QToolButton::clicked, this, [this, member] { removeMember(member); });
    return tile;
}

// Joins the member's role or state with one detail, such as the staff role of a coach or the
// relation of a guest. Coach and blocked are tested before the status, and a status not named here
// reads as athlete.
QString TeamDetailScreen::memberRoleLine(const TeamMember& member) const
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QString first;
    if (member.isCoach())
        first = t.acctRoleCoach();
    else if (member.isBlocked())
        first = t.acctMemberBlocked();
    else if (member.status == QLatin1String("follower"))
        first = t.acctMemberFollows();
    else if (member.status == QLatin1String("requested"))
        first = t.acctMemberInvitePending();
    else
        first = t.acctRoleAthlete();
    QString second;
    // Just one detail is shown: a coach's staff role, else the guest mark, else the relation. An
    // unknown relation leaves it empty, and the line then ends without the separator.
    if (member.isCoach()) {
        if (member.staffRole && !member.staffRole->trimmed().isEmpty())
            second = TeamLabels::staffRoleLabel(t, *member.staffRole);
    } else if (member.isAnonymous) {
        second = t.acctMemberGuest();
    } else if (member.guestRelation) {
        const QString& relation = *member.guestRelation;
        if (relation == QLatin1String("parent"))
            second = t.acctRelParent();
        else if (relation == QLatin1String("official"))
            second = t.acctRelOfficial();
        else if (relation == QLatin1String("fan"))
            second = t.acctRelFan();
        else if (relation == QLatin1String("scout"))
            second = t.acctRelScout();
    }
    return second.isEmpty() ? first : first + QStringLiteral(" · ") + second;
}

// Collects the details a member chose to make public, in a fixed order. Blank texts are skipped
// and the others trimmed, so a club " Nord " and an empty previous team give just "Nord".
std::optional<QString> TeamDetailScreen::memberExtraLine(const TeamMember& member) const
{
    if (!member.publicExtraInfo)
        return std::nullopt;
    const AppLocalizations& t = AppLocale::textsOf(this);
    QStringList parts;
    const auto add = [&parts](const std::optional<QString>& text) {
        if (text && !text->trimmed().isEmpty())
            parts << text->trimmed();
    };
    add(member.club);
    // Stored as a fixed word that has to be translated. A value other than these three adds
    // nothing, so no raw text reaches the page.
    if (member.dominantHand) {
        const QString hand = member.dominantHand->trimmed();
        if (hand == QLatin1String("right"))
            parts << t.acctHandRight();
        else if (hand == QLatin1String("left"))
            parts << t.acctHandLeft();
        else if (hand == QLatin1String("both"))
            parts << t.acctHandBoth();
    }
    add(member.previousTeams);
    add(member.guestTeam);
    // No value, instead of an empty string, tells memberTile to add no label.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// --- member actions ------------------------------------------------------------------------------

void TeamDetailScreen::removeMember(const TeamMember& member)
{
    // A refusal ends the action before any question is shown. The other member actions start with
    // the same test.
    if (SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString name = member.displayName();
    // The answer to the question comes later, when the page may already be closed. The guarded
    // pointer lets the callback notice that and stop.
    QPointer<TeamDetailScreen> self(this);
    confirm(t.acctRemoveMemberTitle(name), t.acctRemoveMemberBody(), t.commonRemove(), [self, member, name] {
        if (!self || !self->backendReachable())
            return;
        TeamService::removeMember(self->team_.team.id, member.userId, self->memberCallEnd(AppLocale::texts().acctMemberRemoved(name)));
    });
}

void TeamDetailScreen::toggleBlock(const TeamMember& member)
{
    if (SessionGate::refuse(this))
        return;
    const QString name = member.displayName();
    // Unblocking is sent at once, while blocking asks first. The boolean passed to blockMember is
    // the wanted state: false lifts the block, true sets it.
    if (member.isBlocked()) {
        TeamService::blockMember(team_.team.id, member.userId, false, memberCallEnd(AppLocale::texts().acctUnblockedDone(name)));
        return;
    }
    const AppLocalizations& t = AppLocale::textsOf(this);
    QPointer<TeamDetailScreen> self(this);
    confirm(t.acctBlockTitle(name), t.acctBlockBody(), t.acctBlock(), [self, member, name] {
        if (!self)
            return;
        TeamService::blockMember(self->team_.team.id, member.userId, true, self->memberCallEnd(AppLocale::texts().acctBlockedDone(name)));
    });
}

// Turns an active athlete into a follower after a confirmation. The team id is read from the page
// when the user confirms, and memberCallEnd supplies what happens once the service has replied.
void TeamDetailScreen::demote(const TeamMember& member)
{
    if (SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString name = member.displayName();
    QPointer<TeamDetailScreen> self(this);
    confirm(t.acctDemoteTitle(name), t.acctDemoteBody(), t.acctDemote(), [self, member, name] {
        if (!self)
            return;
        TeamService::demoteToFollower(self->team_.team.id, member.userId, self->memberCallEnd(AppLocale::texts().acctDemotedDone(name)));
    });
}

void TeamDetailScreen::linkMember(const TeamMember& member)
{
    if (SessionGate::refuse(this))
        return;
    const QList<TeamPlayer> players = rosterPlayers();
    const QList<StaffMember> staff = rosterStaff();
    // With nobody to choose from, the picker would offer only "No link", so a notice explains the
    // empty roster instead.
    if (players.isEmpty() && staff.isEmpty()) {
        notice(AppLocale::texts().acctLinkNoRoster(), true);
        return;
    }
    QPointer<TeamDetailScreen> self(this);
    pickPlayer(AppLocale::textsOf(this).acctLinkPickTitle(member.displayName()), players, staff, member.playerId,
        member.suggestedPlayerId, [self, member](std::optional<QString> chosen) {
            if (!self || !chosen)
                return;
            // Three answers must be told apart. No value means the picker was dismissed, and
            // nothing is sent. An empty text is "No link" and becomes no value, which clears the
            // link. An id such as "staff:3" is passed on unchanged.
            const std::optional<QString> id = chosen->isEmpty() ? std::nullopt : chosen;
            TeamService::setMemberPlayer(self->team_.team.id, member.userId, id, self->memberCallEnd(AppLocale::texts().acctLinkSaved()));
        });
}

void TeamDetailScreen::addToTeam(const TeamMember& member)
{
    if (SessionGate::refuse(this))
        return;
    const QList<TeamPlayer> players = rosterPlayers();
    const QList<StaffMember> staff = rosterStaff();
    if (players.isEmpty() && staff.isEmpty()) {
        notice(AppLocale::texts().acctNoComponents(), true);
        return;
    }
    const QString name = member.displayName();
    QPointer<TeamDetailScreen> self(this);
    // A follower has no link to show yet, so no current entry is passed; the member's own
    // suggestion is still highlighted.
    pickPlayer(AppLocale::textsOf(this).acctAddToTeamTitle(name), players, staff, std::nullopt, member.suggestedPlayerId,
        [self, member, name](std::optional<QString> chosen) {
            if (!self || !chosen)
                return;
            const std::optional<QString> id = chosen->isEmpty() ? std::nullopt : chosen;
            // This is the service's linkMember, which takes a follower into the team. The page's
            // own method of that name changes the link of someone already in it, through
            // setMemberPlayer. "No link" is valid here too and adds the member without a roster
            // entry.
            TeamService::linkMember(self->team_.team.id, member.userId, id, self->memberCallEnd(AppLocale::texts().acctAddedToTeam(name)));
        });
}

// Opens the switches with the values that editorStart works out from the member and the values of
// his group. `start` is also captured for the callback, so that saving can compare the edits with
// what was on screen.
void TeamDetailScreen::editPermissions(const TeamMember& member)
{
    if (SessionGate::refuse(this))
        return;
    const TeamPermissions group = teamperms::groupValues(team_.team, groupOverrides_, teamperms::groupOf(member));
    const TeamPermissions start = teamperms::editorStart(member, group);
    const bool coach = member.isCoach();
    // Only the owner may change roles, and only for an active member or a coach. A follower or an
    // invited member cannot be made a coach from here.
    const bool roleChange = viewer_.owner && (member.status == QLatin1String("active") || coach);
    QPointer<TeamDetailScreen> self(this);
    auto* sheet = new MemberPermissionSheet(member.displayName(), roleChange, coach, start,
        [self, member, roleChange, start](std::optional<MemberPermissionSheet::Edited> edited) {
            if (!self || !edited)
                return;
            self->saveMemberPermissions(member, roleChange, edited->coach, start, edited->permissions);
        },
        this);
    sheet->openSheet();
}

// Saves in two steps, the role first and then the permissions. The second step is kept in a
// lambda, because it runs either at once or only after the service has confirmed the new role.
void TeamDetailScreen::saveMemberPermissions(const TeamMember& member, bool roleChange, bool coach,
    const TeamPermissions& start, const TeamPermissions& edited)
{
    QPointer<TeamDetailScreen> self(this);
    const TeamPermissions group = teamperms::groupValues(team_.team, groupOverrides_, teamperms::groupOf(member));
    const auto permissions = [self, member, coach, start, edited, group] {
        if (!self)
            return;
        const QString saved = AppLocale::texts().acctPermSaved();
        if (coach) {
            // A coach may do everything: there are no values of his own to keep.
            self->notice(saved);
            // No permission call is made for a coach, so there is no end of call to refresh the
            // page, and the reload has to be started here.
            self->reload();
            return;
        }
        TeamService::setMemberPermissions(self->team_.team.id, member.userId,
            teamperms::toSave(member, start, edited, group), self->memberCallEnd(saved));
    };
    // The sheet reports coach as false when it had no coach switch, so a difference counts only if
    // a role change was allowed. Turning the switch off for a coach sends "athlete" and then saves
    // the permissions.
    if (roleChange && coach != member.isCoach()) {
        TeamService::setMemberRole(team_.team.id, member.userId, coach ? QStringLiteral("coach") : QStringLiteral("athlete"),
            [self, permissions](TeamStatus changed) {
                if (!self)
                    return;
                // A failed role change ends the save, so no permissions are stored for a role the
                // member did not get.
                if (!changed.ok()) {
                    self->notice(changed.error().message, true);
                    return;
                }
                permissions();
            });
        // The permissions now wait for the callback. Going on would save them a second time,
        // before the role is settled.
        return;
    }
    permissions();
}

// Edits the default permissions of athletes and followers in one sheet, starting from the team's
// values combined with the overrides held by the page.
void TeamDetailScreen::editGroupPermissions()
{
    if (SessionGate::refuse(this))
        return;
    GroupPermissionSheet::Groups start;
    for (const QString& group : { teamperms::athleteGroup(), teamperms::followerGroup() })
        start.insert(group, teamperms::groupValues(team_.team, groupOverrides_, group));
    QPointer<TeamDetailScreen> self(this);
    auto* sheet = new GroupPermissionSheet(start, [self](std::optional<GroupPermissionSheet::Groups> edited) {
        if (!self || !edited)
            return;
        // Both service calls reply after this callback has returned, so the values are copied out
        // of the optional and captured by the inner callbacks.
        const GroupPermissionSheet::Groups groups = *edited;
        // The groups are saved one after the other. The followers' call starts only once the
        // athletes' has succeeded, so a failure in the first shows one message and sends nothing
        // more.
        TeamService::setGroupPermissions(self->team_.team.id, teamperms::athleteGroup(), groups.value(teamperms::athleteGroup()),
            [self, groups](TeamStatus first) {
                if (!self)
                    return;
                if (!first.ok()) {
                    self->notice(first.error().message, true);
                    return;
                }
                TeamService::setGroupPermissions(self->team_.team.id, teamperms::followerGroup(),
                    groups.value(teamperms::followerGroup()), [self, groups](TeamStatus second) {
                        if (!self)
                            return;
                        if (!second.ok()) {
                            self->notice(second.error().message, true);
                            return;
                        }
                        // The page takes over the new values only when both calls have succeeded,
                        // and does so before the reload, so that the next editor opened starts
                        // from them.
                        self->groupOverrides_ = groups;
                        self->notice(AppLocale::texts().acctPermSaved());
                        self->reload();
                    });
            });
    }, this);
    sheet->openSheet();
}
