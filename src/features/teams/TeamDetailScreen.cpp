/*
 * Shows one team as a page and carries out what its viewer may do there: open the chat, share the
 * join code, publish data, leave or delete. The constructor builds the fixed frame once, then
 * starts separate reads for members, the viewer's own roster link and the join code. Each answer
 * is written into fields, and rebuildBody makes the scrolling content anew from those fields and
 * viewer_, so a changed field shows only after that call. Callbacks hold a QPointer, because the
 * page may be gone when an answer or a confirmation arrives.
 */
#include "features/teams/TeamDetailScreen.h"

#include "core/AppIcon.h"
#include "core/Json.h"
#include "features/teams/RosterPickerSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/backup/BackupService.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/collab/TeamContextService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/settings/UpdateSettings.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/PageNavigator.h"
#include "widgets/SimpleLabels.h"
#include "widgets/TopBar.h"
#include "widgets/SessionGate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// Upper limit for the column, not a fixed width. In content 1000 px wide the side margins leave
// 1000 - 16 - 16 = 968, so the 720 px column stands centred with 124 px spare on either side; in a
// narrower window it simply fills the space.
constexpr int kMaxContentWidth = 720;

// Holds the routines that pages use when their creator passes none. The static lives inside the
// function, so it is built on the first call and does not depend on the order in which files
// initialise their globals.
TeamDetailScreen::Routines& standard()
{
    static TeamDetailScreen::Routines routines;
    return routines;
}

// The name serves twice: as object name and as the selector in the style sheet. The selector keeps
// background and radius on this frame; a bare rule would be inherited by the labels placed inside
// it.
QFrame* card(const QString& name, const QString& background, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }").arg(name, background));
    return frame;
}

// One ink colours the icon, the text and the border: both %1 marks in the style sheet are filled
// by the single arg call. The disabled rule replaces text and border colour only, not the icon.
QPushButton* outlinedButton(const QString& text, AppIconKind icon, const QColor& ink, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setIcon(QIcon(AppIcon::pixmap(icon, ink, 20)));
    button->setIconSize(QSize(20, 20));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1; border-radius: 12px;"
                                         " padding: 0 16px; font-size: 14px; font-weight: bold; }"
                                         "QPushButton:hover { background: #F5F7F9; }"
                                         "QPushButton:disabled { color: #90A4AE; border-color: #CFD8DC; }")
                              .arg(ink.name()));
    return button;
}

} // namespace

// Affects pages built afterwards. A page that is already open keeps the copy it took in its
// constructor.
void TeamDetailScreen::setStandardRoutines(Routines routines)
{
    standard() = std::move(routines);
}

const TeamDetailScreen::Routines& TeamDetailScreen::standardRoutines()
{
    return standard();
}

// Passes the standard routines by value, so this page owns its own copy from here on.
TeamDetailScreen::TeamDetailScreen(const MyTeam& team, QWidget* parent)
    : TeamDetailScreen(team, standard(), parent)
{
}

// The order of the calls matters. build reads routines_ and viewer_ and creates body_ and scroll_,
// which rebuildBody uses as soon as reload runs. viewer_ is worked out once from the team handed
// in, so the role shown does not change while the page lives.
TeamDetailScreen::TeamDetailScreen(const MyTeam& team, Routines routines, QWidget* parent)
    : QWidget(parent)
    , team_(team)
    , viewer_(TeamViewer::of(team))
    , routines_(std::move(routines))
    , joinCode_(team.team.joinCode)
{
    setObjectName(QStringLiteral("teamDetailScreen"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#teamDetailScreen { background: #F5F7F9; }"));
    build();
    reload();
    loadMyLink();
    loadJoinCode();
}

TeamDetailScreen::~TeamDetailScreen() = default;

// Pops the page only when it is on top of its navigator, so a late call cannot remove another page
// that was pushed over it. False tells the caller that nothing was popped.
bool TeamDetailScreen::handleBack()
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this) {
        navigator->pop();
        return true;
    }
    return false;
}

// Creates what stays for the life of the page: the top bar, the spinner page and the empty scroll
// area. Which bar buttons exist is settled here and is not looked at again by rebuildBody.
void TeamDetailScreen::build()
{
    const AppLocalizations& t = AppLocale::textsOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    bar_ = new TopBar(team_.team.name, this);
    // The name is the owner's own text: never read as markup.
    bar_->titleLabel()->setTextFormat(Qt::PlainText);
    connect(bar_->addBack(t.commonBack()), &QToolButton::clicked, this, [this] { handleBack(); });
    // The chat button depends on a routine being supplied; without one there is nothing to open,
    // so no button is made.
    if (routines_.openChat) {
        QToolButton* chat = bar_->addAction(AppIconKind::forum, t.chatOpenTooltip());
        chat->setObjectName(QStringLiteral("team-chat"));
        connect(chat, &QToolButton::clicked, this, &TeamDetailScreen::openChat);
    }
    // Only the owner gets the menu, whose single entry leads to deleteTeam. The menu is a child of
    // its button and is destroyed with it.
    if (viewer_.owner) {
        QToolButton* more = bar_->addAction(AppIconKind::moreVertical, t.acctDeleteTeam());
        more->setObjectName(QStringLiteral("team-menu"));
        auto* menu = new QMenu(more);
        QAction* remove = menu->addAction(QIcon(AppIcon::pixmap(AppIconKind::bin, QColor(AppColors::danger), 20)), t.acctDeleteTeam());
        remove->setObjectName(QStringLiteral("delete-team"));
        connect(remove, &QAction::triggered, this, &TeamDetailScreen::deleteTeam);
        // popup returns at once, unlike exec, so no nested event loop runs while the menu is open.
        // The point (0, height) is the button's lower left corner, which makes the menu drop from
        // beneath it.
        connect(more, &QToolButton::clicked, this, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    }
    outer->addWidget(bar_);

    auto* bodyHost = new QWidget(this);
    // Shows one of two pages at a time, spinner or content. The first widget added to a stacked
    // layout becomes the current one, so the spinner stands until rebuildBody switches.
    body_ = new QStackedLayout(bodyHost);
    spinnerPage_ = new QWidget(bodyHost);
    spinnerPage_->setObjectName(QStringLiteral("team-loading"));
    auto* spinnerColumn = new QVBoxLayout(spinnerPage_);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(new BusySpinner(36, 3, spinnerPage_), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch();
    body_->addWidget(spinnerPage_);
    scroll_ = new QScrollArea(bodyHost);
    scroll_->setObjectName(QStringLiteral("team-body"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea#team-body { background: transparent; }"));
    body_->addWidget(scroll_);
    outer->addWidget(bodyHost, 1);
}

// Builds a complete new content widget from the current fields and swaps it in. Nothing is updated
// in place, so pointers to widgets inside the body must not be kept across a call.
void TeamDetailScreen::rebuildBody()
{
    // While members are being read only the spinner is brought forward; the previous content stays
    // in the scroll area, hidden, until the next full rebuild replaces it.
    if (loading_) {
        body_->setCurrentWidget(spinnerPage_);
        return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("team-content"));
    content->setStyleSheet(QStringLiteral("QWidget#team-content { background: #F5F7F9; }"));
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 16, 16, 24);
    auto* inner = new QWidget(content);
    inner->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    centre->addWidget(inner, 1, Qt::AlignTop);

    if (viewer_.adminView) {
        column->addWidget(adminBanner(inner));
        column->addSpacing(4);
    }
    // The decision takes the code itself as input, so the answer to loadJoinCode can change
    // whether this card is there; that is why a new code leads to a rebuild.
    if (viewer_.showsCodeCard(joinCode_))
        column->addWidget(codeCard(inner));
    // Needs a local team behind the online one: both a missing localRef and an empty one hide the
    // button, even from someone who may manage the team.
    if (viewer_.canManage && team_.team.localRef && !team_.team.localRef->isEmpty())
        column->addWidget(updateSharedButton(inner));
    if (viewer_.owner)
        column->addWidget(groupPermsTile(inner));
    if (viewer_.canManage)
        column->addSpacing(4);
    // Two alternative bodies: the member sections, or a status card for viewers who do not see the
    // members. The question of who they are on the roster is put to active athletes only.
    if (viewer_.showsMembers()) {
        addMemberSections(column, inner);
    } else {
        column->addWidget(athleteStatusCard(inner));
        if (viewer_.activeAthlete)
            column->addWidget(whoAmICard(inner));
    }
    column->addSpacing(8);
    if (viewer_.showsLeave())
        column->addWidget(leaveButton(inner));
    column->addStretch();

    // The old body may hold the button whose click led here: it goes once the click is over.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    // The scroll area takes ownership of the content. setWidget deletes a widget it still holds on
    // the spot, so the old one has to be taken out beforehand for its deletion to be deferred.
    scroll_->setWidget(content);
    body_->setCurrentWidget(scroll_);
}

// --- loading ---------------------------------------------------------------------------------

void TeamDetailScreen::reload()
{
    // Viewers without the member list need no request. The page is finished in the same call, so
    // loaded is emitted before reload returns, and for the first load that is inside the
    // constructor.
    if (!viewer_.showsMembers()) {
        loading_ = false;
        // An athlete on the roster still needs players and staff, since nameOf searches these
        // lists to turn a linked id into a name.
        if (viewer_.rosterAthlete) {
            players_ = rosterPlayers();
            staff_ = rosterStaff();
        }
        rebuildBody();
        Q_EMIT loaded();
        return;
    }
    // Set before the rebuild so that the spinner appears, with the error of an earlier attempt
    // cleared. After a failed read, members, players and staff keep the values they had before.
    loading_ = true;
    error_.reset();
    rebuildBody();
    QPointer<TeamDetailScreen> self(this);
    TeamService::members(team_.team.id, [self](TeamResult<QList<TeamMember>> read) {
        if (!self)
            return;
        // The roster copies are read again together with the members, so the sections built next
        // work from both as they stand now.
        if (read.ok()) {
            self->members_ = read.value();
            self->players_ = self->rosterPlayers();
            self->staff_ = self->rosterStaff();
        } else {
            const QString message = read.error().message;
            // A failure without a text of its own still has to show something, hence the general
            // message.
            self->error_ = message.isEmpty() ? AppLocale::texts().acctSomethingWentWrong() : message;
        }
        // Must come before rebuildBody, which would otherwise show the spinner again and leave the
        // page there.
        self->loading_ = false;
        self->rebuildBody();
        Q_EMIT self->loaded();
    });
}

// Runs alongside reload, and either answer may come first. Only active athletes have a link to ask
// for, as only they see the card that uses it.
void TeamDetailScreen::loadMyLink()
{
    if (!viewer_.activeAthlete)
        return;
    QPointer<TeamDetailScreen> self(this);
    TeamService::myLink(team_.team.id, [self](TeamMemberLink link) {
        if (!self)
            return;
        self->myPlayerId_ = link.playerId;
        self->mySuggestedPlayerId_ = link.suggestedPlayerId;
        // During a member read the rebuild is left to reload, which will find the link already
        // stored. Otherwise the card must be redrawn here.
        if (!self->loading_)
            self->rebuildBody();
        Q_EMIT self->linkLoaded();
    });
}

// The team's row never carries the code: the server hands it to the owner and the
// members on the roster only, so the page asks for it when the viewer may hold it.
void TeamDetailScreen::loadJoinCode()
{
    // The admin view is ruled out first, so an admin who could also manage the team still sends no
    // request. Of the others, managers and active athletes ask.
    if (viewer_.adminView || !(viewer_.canManage || viewer_.activeAthlete))
        return;
    // Marks a request as under way. regenerate clears the mark when it gets a new code, and the
    // answer to this request is then dropped.
    codePending_ = true;
    QPointer<TeamDetailScreen> self(this);
    TeamService::joinCode(team_.team.id, [self](TeamResult<QString> code) {
        // A code regenerated meanwhile is newer than this answer.
        if (!self || !self->codePending_)
            return;
        self->codePending_ = false;
        // A failed read is passed over without a notice, leaving the code as it was; an unchanged
        // code needs no redraw.
        if (!code.ok() || code.value() == self->joinCode_)
            return;
        self->joinCode_ = code.value();
        if (!self->loading_)
            self->rebuildBody();
    });
}

// The copy of the roster on this device: the owner's own team, or the followed
// copy, which keeps the owner's team id.
std::optional<TeamProfile> TeamDetailScreen::localTeam() const
{
    // No reference and a reference that matches no stored team give the same result, nullopt. The
    // match is returned as a copy, so changing it does not change what is stored.
    if (!team_.team.localRef)
        return std::nullopt;
    for (const TeamProfile& local : TeamsService::loadAll()) {
        if (local.id == *team_.team.localRef)
            return local;
    }
    return std::nullopt;
}

// An empty list means either no local copy or a team without players; callers cannot tell the two
// apart.
QList<TeamPlayer> TeamDetailScreen::rosterPlayers() const
{
    const auto local = localTeam();
    return local ? local->players : QList<TeamPlayer>();
}

QList<StaffMember> TeamDetailScreen::rosterStaff() const
{
    const auto local = localTeam();
    return local ? local->staff : QList<StaffMember>();
}

std::optional<QString> TeamDetailScreen::myUid() const
{
    return cloudaccess::userId();
}

// Turns a roster id into a name to show. Staff ids carry a prefix: "staff:ab12" loses its 6
// leading characters and "ab12" is looked up among the staff, while an id without it is looked up
// among the players. The result is nullopt for no id and for one that is not in the loaded lists,
// so nothing is found before reload has filled them.
std::optional<QString> TeamDetailScreen::nameOf(const std::optional<QString>& rosterId) const
{
    if (!rosterId)
        return std::nullopt;
    static const QString staffPrefix = QStringLiteral("staff:");
    if (rosterId->startsWith(staffPrefix)) {
        const QString id = rosterId->mid(staffPrefix.size());
        for (const StaffMember& member : staff_) {
            if (member.id == id)
                return member.fullName() + QStringLiteral(" · ") + TeamLabels::staffRoleLabel(AppLocale::texts(), member.role);
        }
        // A prefixed id that matches no staff member ends here; it is not tried against the
        // players.
        return std::nullopt;
    }
    for (const TeamPlayer& player : players_) {
        if (player.id == *rosterId)
            return RosterPickerSheet::playerLabel(player);
    }
    return std::nullopt;
}

// --- header cards ------------------------------------------------------------------------------

QWidget* TeamDetailScreen::adminBanner(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QFrame* banner = card(QStringLiteral("admin-banner"), QStringLiteral("#EDE7F6"), parent);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(iconLabel(AppIconKind::shield, QColor(AppColors::liberoInk), 26, banner), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedPlainLabel(t.acctAdminView(), QStringLiteral("color: #4527A0; font-size: 15px; font-weight: bold;"), banner));
    // A missing and an empty owner name are treated alike and give the wording without a name.
    const QString line = team_.ownerName && !team_.ownerName->isEmpty() ? t.acctAdminViewOwner(*team_.ownerName)
                                                                          : t.acctAdminViewOtherUser();
    auto* owner = wrappedPlainLabel(line, QStringLiteral("color: #4527A0; font-size: 13px;"), banner);
    owner->setObjectName(QStringLiteral("admin-banner-line"));
    texts->addWidget(owner);
    row->addLayout(texts, 1);
    return banner;
}

// Shows the code with its copy and share buttons, plus a button for a new code if the viewer is
// the owner. The text is taken from joinCode_ when the card is built, while the buttons read the
// field on the click.
QWidget* TeamDetailScreen::codeCard(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QFrame* frame = card(QStringLiteral("join-code-card"), QStringLiteral("#263238"), parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 14, 10, 14);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedPlainLabel(t.acctJoinCodeHeader(),
        QStringLiteral("color: rgba(255,255,255,0.6); font-size: 12px; font-weight: bold; letter-spacing: 1px;"), frame));
    auto* code = wrappedPlainLabel(joinCode_, QStringLiteral("color: white; font-size: 30px; font-weight: bold; letter-spacing: 6px;"), frame);
    code->setObjectName(QStringLiteral("join-code"));
    // The code has to stay on one line; broken in two it could be read as two codes.
    code->setWordWrap(false);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(code);
    row->addLayout(texts, 1);
    // Makes a button and appends it to the row, so the order of the calls is the order on screen.
    // It returns the button for the caller to connect.
    auto iconButton = [frame, row](AppIconKind kind, const QString& tip, const QString& name) {
        auto* button = new QToolButton(frame);
        button->setObjectName(name);
        // White on the dark card; a disabled one is drawn faint, as the toolkit's own grey
        // would barely differ from white.
        QIcon icon(AppIcon::pixmap(kind, Qt::white, 22));
        // An alpha of 90 out of 255 gives the disabled icon about 35 % of full white.
        icon.addPixmap(AppIcon::pixmap(kind, QColor(255, 255, 255, 90), 22), QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(22, 22));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    connect(iconButton(AppIconKind::copy, t.acctCopyCodeTooltip(), QStringLiteral("copy-code")), &QToolButton::clicked,
        this, &TeamDetailScreen::copyCode);
    connect(iconButton(AppIconKind::share, t.acctShareInvite(), QStringLiteral("share-invite")), &QToolButton::clicked,
        this, &TeamDetailScreen::shareInvite);
    if (viewer_.owner) {
        QToolButton* regen = iconButton(AppIconKind::refresh, t.acctRegenTooltip(), QStringLiteral("regen-code"));
        connect(regen, &QToolButton::clicked, this, &TeamDetailScreen::regenerate);
        SessionGate::hold(regen);
    }
    column->addLayout(row);
    column->addWidget(wrappedPlainLabel(t.acctJoinCodeHint(), QStringLiteral("color: rgba(255,255,255,0.7); font-size: 12px;"), frame));
    return frame;
}

// Has two looks, chosen by updating_: the normal label, or a spinner with a text while data is
// being sent. updateSharedData rebuilds the body at the start and at the end to switch between
// them.
QWidget* TeamDetailScreen::updateSharedButton(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QColor ink(AppColors::seed);
    QPushButton* button = outlinedButton(updating_ ? QString() : t.acctUpdateSharedData(), AppIconKind::cloudSync, ink,
        QStringLiteral("update-shared"), parent);
    SessionGate::hold(button, !updating_);
    // The busy row is laid out on top of the button, so the button's own text was left empty and
    // its icon is removed; otherwise both would be painted beneath the row.
    if (updating_) {
        button->setIcon(QIcon());
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(16, 0, 16, 0);
        row->addStretch();
        row->addWidget(new BusySpinner(18, 2, button));
        row->addWidget(wrappedPlainLabel(t.acctUpdating(), QStringLiteral("color: #90A4AE; font-size: 14px; font-weight: bold;"), button));
        row->addStretch();
        // With no text of its own the button would have no name for a screen reader.
        button->setAccessibleName(t.acctUpdating());
    }
    connect(button, &QPushButton::clicked, this, &TeamDetailScreen::updateSharedData);
    return button;
}

QWidget* TeamDetailScreen::groupPermsTile(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* tile = new QPushButton(parent);
    tile->setObjectName(QStringLiteral("group-perms"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAccessibleName(t.acctGroupPermsTitle());
    // A push button computes its size from its own text and icon, not from a layout placed on it.
    // This one has neither, so the height for the two lines of text is set by hand.
    tile->setMinimumHeight(64);
    tile->setStyleSheet(QStringLiteral("QPushButton#group-perms { background: white; border: 1px solid #E0E0E0; border-radius: 14px; }"
                                       "QPushButton#group-perms:hover { background: #F5F7F9; }"
                                       "QPushButton#group-perms:disabled { background: #F5F5F5; }"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(iconLabel(AppIconKind::shield, QColor(AppColors::seed), 24, tile));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The texts grey with the tile when it stands disabled.
    auto* title = wrappedPlainLabel(t.acctGroupPermsTitle(),
        QStringLiteral("QLabel { color: #263238; font-size: 15px; font-weight: bold; } QLabel:disabled { color: #B0BEC5; }"), tile);
    auto* sub = wrappedPlainLabel(t.acctGroupPermsSub(),
        QStringLiteral("QLabel { color: #607D8B; font-size: 12px; } QLabel:disabled { color: #B0BEC5; }"), tile);
    for (QLabel* label : { title, sub }) {
        // Lets the mouse through to the tile, so that a click or hover on the text counts as one
        // on the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(AppIconKind::chevronRight, QColor(AppColors::muted), 22, tile));
    connect(tile, &QPushButton::clicked, this, &TeamDetailScreen::editGroupPermissions);
    SessionGate::hold(tile);
    return tile;
}

QWidget* TeamDetailScreen::athleteStatusCard(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QFrame* frame = card(QStringLiteral("athlete-status"), QStringLiteral("white"), parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    auto* badge = new QLabel(frame);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    // The radius of 24 is half of the fixed 48 px side, which turns the square label into a
    // circle.
    badge->setStyleSheet(QStringLiteral("background: #263238; border-radius: 24px;"));
    badge->setPixmap(AppIcon::pixmap(viewer_.follower ? AppIconKind::visibility : AppIconKind::runner, Qt::white, 26));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = wrappedPlainLabel(viewer_.follower ? t.acctAthleteFollowing() : t.acctAthleteOnRoster(),
        QStringLiteral("color: #263238; font-size: 16px; font-weight: bold;"), frame);
    title->setObjectName(QStringLiteral("athlete-status-title"));
    texts->addWidget(title);
    texts->addWidget(wrappedPlainLabel(t.acctAthleteSoon(), QStringLiteral("color: #546E7A; font-size: 13px;"), frame));
    row->addLayout(texts, 1);
    return frame;
}

// Tells the athlete which roster entry is theirs, through the ids from loadMyLink and the names
// from nameOf.
QWidget* TeamDetailScreen::whoAmICard(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QFrame* frame = card(QStringLiteral("who-am-i"), QStringLiteral("white"), parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(wrappedPlainLabel(t.acctMeWhoTitle(), QStringLiteral("color: #263238; font-size: 15px; font-weight: bold;"), frame));
    const std::optional<QString> linked = nameOf(myPlayerId_);
    const std::optional<QString> suggested = nameOf(mySuggestedPlayerId_);
    // A confirmed link wins over a suggestion, and a suggestion over the general question. With no
    // link and a suggested id that is found on the roster, the line names the suggestion.
    const QString text = linked ? t.acctMeLinked(*linked) : suggested ? t.acctMeSuggested(*suggested) : t.acctMeWhoBody();
    auto* line = wrappedPlainLabel(text, QStringLiteral("color: #546E7A; font-size: 13px;"), frame);
    line->setObjectName(QStringLiteral("who-am-i-line"));
    column->addWidget(line);
    // The button goes away only once a linked name can be shown. With a mere suggestion, or a
    // linked id that is not found on the roster, the athlete can still pick.
    if (!linked) {
        QPushButton* pick = outlinedButton(t.acctMePick(), AppIconKind::search, QColor(AppColors::seed),
            QStringLiteral("who-am-i-pick"), frame);
        connect(pick, &QPushButton::clicked, this, &TeamDetailScreen::suggestMyPlayer);
        column->addWidget(pick, 0, Qt::AlignLeft);
    }
    return frame;
}

// Followers and members get different words and icons, but both buttons have the same object name
// and lead to leave.
QWidget* TeamDetailScreen::leaveButton(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QPushButton* button = viewer_.follower
        ? outlinedButton(t.acctStopFollowing(), AppIconKind::visibility, QColor(AppColors::danger), QStringLiteral("leave-team"), parent)
        : outlinedButton(t.acctLeaveTeam(), AppIconKind::close, QColor(AppColors::danger), QStringLiteral("leave-team"), parent);
    connect(button, &QPushButton::clicked, this, &TeamDetailScreen::leave);
    return button;
}

// --- actions of the page ------------------------------------------------------------------------

void TeamDetailScreen::openChat()
{
    // Also covers a call that does not come from the button, as invoking an empty std::function
    // would throw.
    if (!routines_.openChat)
        return;
    TeamChatRequest request;
    request.teamId = team_.team.id;
    request.teamName = team_.team.name;
    request.localTeamId = team_.team.localRef;
    // Carries ownership, not viewer_.canManage: someone who manages the team without owning it is
    // passed as false.
    request.canManage = viewer_.owner;
    request.adminView = viewer_.adminView;
    // For an admin the user id stays unset in the request, so the chat is not told of a
    // participant.
    if (!viewer_.adminView)
        request.myUserId = myUid();
    routines_.openChat(this, request);
}

// Puts the bare code on the clipboard, whereas shareInvite puts a whole message around it.
void TeamDetailScreen::copyCode()
{
    QApplication::clipboard()->setText(joinCode_);
    notice(AppLocale::textsOf(this).acctCodeCopied());
}

void TeamDetailScreen::shareInvite()
{
    // The desktop shares a text by the clipboard, and says what it holds.
    const QString invitation = AppLocale::texts().acctInviteMessage(team_.team.name, joinCode_, UpdateSettings::current().site);
    QApplication::clipboard()->setText(invitation);
    notice(AppLocale::texts().teamContactsCopied(invitation));
}

// Asks first, then requests a new code and shows it. The session is checked before the dialog
// opens, so nobody confirms something that would then be refused.
void TeamDetailScreen::regenerate()
{
    if (SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    QPointer<TeamDetailScreen> self(this);
    confirm(t.acctRegenTitle(), t.acctRegenBody(), t.acctRegenConfirm(), [self] {
        if (!self)
            return;
        TeamService::regenerateCode(self->team_.team.id, [self](TeamResult<QString> code) {
            if (!self)
                return;
            if (!code.ok()) {
                self->notice(code.error().message, true);
                return;
            }
            // The new code is stored and the pending mark cleared together. If loadJoinCode asked
            // earlier and its answer arrives only now, it finds the mark gone and cannot put the
            // old code back.
            self->joinCode_ = code.value();
            self->codePending_ = false;
            self->rebuildBody();
            self->notice(AppLocale::textsOf(self).acctCodeRegenerated());
        });
    });
}

void TeamDetailScreen::updateSharedData()
{
    // The owner publishes the team as it stands on this device; a co-coach, whose copy (if
    // any) came from the owner and may be older, announces the owner's publication again.
    const bool fromDevice = team_.isOwner;
    // Refuses a second run while one is under way, and a run by an owner with no local team to
    // publish.
    if (updating_ || (fromDevice && !team_.team.localRef))
        return;
    std::optional<Json> payload;
    if (fromDevice) {
        // Read before updating_ is set, so a missing document ends the action with a notice and
        // leaves the button as it was.
        payload = BackupService::sharedTeamDocument(*team_.team.localRef);
        if (!payload) {
            notice(AppLocale::textsOf(this).acctErrTeamDataUnavailable(), true);
            return;
        }
    }
    updating_ = true;
    rebuildBody();
    QPointer<TeamDetailScreen> self(this);
    // One handler ends both kinds of call. Transport errors and errors without a text give the
    // hint about the connection; other errors show their own message. In each case updating_ is
    // cleared before the rebuild, or the button would stay busy.
    const TeamCallback<CloudDone> report = [self](TeamStatus pushed) {
        if (!self)
            return;
        const AppLocalizations& t = AppLocale::textsOf(self);
        if (pushed.ok())
            self->notice(t.acctSharedDataUpdated());
        else if (pushed.error().isTransport() || pushed.error().message.isEmpty())
            self->notice(t.acctUpdateFailedCheckConnection(), true);
        else
            self->notice(pushed.error().message, true);
        self->updating_ = false;
        self->rebuildBody();
    };
    // The payload is present exactly when the owner publishes from this device, since an owner
    // without one has already returned above.
    if (payload)
        TeamService::pushSharedData(team_.team.id, *payload, report, true);
    else
        TeamService::republishSharedData(team_.team.id, report);
}

// Lets an athlete say which player they are. The choice is sent as a suggestion; the card calls
// them linked only once the link read back has a player id.
void TeamDetailScreen::suggestMyPlayer()
{
    if (SessionGate::refuse(this))
        return;
    // Read afresh from the local team and not taken from players_, so the action does not depend
    // on an earlier load.
    const QList<TeamPlayer> players = rosterPlayers();
    if (players.isEmpty()) {
        notice(AppLocale::texts().acctLinkNoRoster(), true);
        return;
    }
    QPointer<TeamDetailScreen> self(this);
    // A suggestion already made is preselected ahead of the link, because it is the athlete's
    // latest choice.
    const std::optional<QString> current = mySuggestedPlayerId_ ? mySuggestedPlayerId_ : myPlayerId_;
    pickPlayer(AppLocale::textsOf(this).acctMeWhoTitle(), players, {}, current, std::nullopt,
        [self](std::optional<QString> chosen) {
            if (!self || !chosen)
                return;
            // Three outcomes come back from the sheet: nullopt sends nothing, an empty string
            // withdraws the suggestion by sending nullopt, and anything else is sent as the
            // player's id.
            const std::optional<QString> id = chosen->isEmpty() ? std::nullopt : chosen;
            TeamService::suggestMemberPlayer(self->team_.team.id, id, [self](TeamStatus sent) {
                if (!self)
                    return;
                if (!sent.ok()) {
                    self->notice(sent.error().message, true);
                    return;
                }
                self->notice(AppLocale::texts().acctMeSuggestSent());
                // Reads the link again so that the card shows the suggestion as the server now
                // holds it.
                self->loadMyLink();
            });
        });
}

// Leaves the team after a confirmation. Success closes the page with result true; a failure shows
// a notice and keeps it open.
void TeamDetailScreen::leave()
{
    if (SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    QPointer<TeamDetailScreen> self(this);
    confirm(t.acctLeaveTitle(), t.acctLeaveBody(team_.team.name), t.acctLeaveConfirm(), [self] {
        // The backend is checked after the confirmation, just before the call, since the state may
        // have changed while the dialog was open.
        if (!self || !self->backendReachable())
            return;
        TeamService::leaveTeam(self->team_.team.id, [self](TeamStatus left) {
            if (!self)
                return;
            if (!left.ok()) {
                self->notice(left.error().message, true);
                return;
            }
            self->close(true);
        });
    });
}

// Follows the same steps as leave, with the dialog's button in the destructive style, and also
// tidies up on this device once the server has agreed.
void TeamDetailScreen::deleteTeam()
{
    if (SessionGate::refuse(this))
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    QPointer<TeamDetailScreen> self(this);
    confirm(t.acctDeleteTeamTitle(), t.acctDeleteTeamBody(team_.team.name), t.commonDelete(), [self] {
        if (!self || !self->backendReachable())
            return;
        TeamService::deleteTeam(self->team_.team.id, [self](TeamStatus deleted) {
            if (!self)
                return;
            if (!deleted.ok()) {
                self->notice(deleted.error().message, true);
                return;
            }
            // The local team is no longer online: no chat button for it from now on.
            if (self->team_.isOwner && self->team_.team.localRef)
                TeamContextService::forgetTeam(*self->team_.team.localRef);
            // Comes last, because closing may pop the page while the cleanup above still needs its
            // team_.
            self->close(true);
        });
    }, true);
}

// --- shared steps ------------------------------------------------------------------------------

void TeamDetailScreen::notice(const QString& text, bool error)
{
    // Only errors get a substitute for an empty text, so callers can pass on a server message
    // without checking it.
    if (error)
        AppFeedback::problem(this, text.isEmpty() ? AppLocale::texts().acctSomethingWentWrong() : text);
    else
        AppFeedback::info(this, text);
}

// Opens the dialog and returns at once. The work belongs in yes, which runs later on the
// confirming button; code placed after a call to confirm would run before the user has answered.
void TeamDetailScreen::confirm(const QString& title, const QString& body, const QString& confirmLabel,
    std::function<void()> yes, bool danger)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(title, body, this);
    dialog->setObjectName(QStringLiteral("teamConfirm"));
    // The dialog frees itself when closed; as a child of the page it would otherwise pile up with
    // each question asked.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(t.commonCancel(), AlertDialog::ButtonStyle::text, {});
    dialog->addButton(confirmLabel, danger ? AlertDialog::ButtonStyle::destructive : AlertDialog::ButtonStyle::filled,
        std::move(yes), QColor(danger ? AppColors::danger : AppColors::seed));
    dialog->open();
}

// Returns while the sheet is still open, so the selection reaches the caller through chosen and
// not as a return value. Empty lists are allowed, as suggestMyPlayer does for the staff.
void TeamDetailScreen::pickPlayer(const QString& title, const QList<TeamPlayer>& players, const QList<StaffMember>& staff,
    const std::optional<QString>& currentId, const std::optional<QString>& highlightId,
    std::function<void(std::optional<QString>)> chosen)
{
    RosterPickerSheet::Choices choices;
    choices.title = title;
    choices.players = players;
    choices.staff = staff;
    choices.currentId = currentId;
    choices.highlightId = highlightId;
    auto* sheet = new RosterPickerSheet(choices, std::move(chosen), this);
    sheet->openSheet();
}

// Makes the common ending for calls that change a member. A failure shows its message and leaves
// the list alone; a success shows the given text and reloads. The text is held by copy, so the
// caller's string need not outlive the call.
std::function<void(TeamStatus)> TeamDetailScreen::memberCallEnd(const QString& successText)
{
    QPointer<TeamDetailScreen> self(this);
    return [self, successText](TeamStatus outcome) {
        if (!self)
            return;
        if (!outcome.ok()) {
            self->notice(outcome.error().message, true);
            return;
        }
        self->notice(successText);
        self->reload();
    };
}

// Needs both a client and a signed-in user. It shows the notice itself, so callers simply stop on
// false.
bool TeamDetailScreen::backendReachable()
{
    // Without a backend these calls would do nothing and report success: the team
    // would look left, deleted or removed while nothing changed.
    if (cloudaccess::client() && myUid())
        return true;
    notice(AppLocale::texts().acctErrBackendUnavailable(), true);
    return false;
}

// The result is stored before the signal, so a receiver can already read it, and the page is
// popped last. handleBack pops without coming through here, so going back emits no finished and
// leaves result_ untouched.
void TeamDetailScreen::close(bool result)
{
    result_ = result;
    Q_EMIT finished(result);
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}
