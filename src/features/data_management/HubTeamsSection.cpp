/*
 * Builds a card of team groups from the controller's state and turns clicks into calls back on
 * that controller. The constructor reads the state once and lays out the local team tiles, then
 * the foreign, coached, invited and followed groups, then two buttons. HubTeamTile only draws a
 * team and signals that its menu is wanted; the section decides what a click does and fills the
 * menu. The other groups share remoteTile for their look, apart from the invitations. Click
 * handlers hold the controller through a QPointer and do nothing once it is gone.
 */
#include "features/data_management/HubTeamsSection.h"

#include "core/AppIcon.h"
#include "features/data_management/HubBadges.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/SessionGate.h"
#include "widgets/AppColors.h"
#include "widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kFollowedBlue(0x02, 0x77, 0xBD);
const QColor kGuestPurple(0x7E, 0x57, 0xC2);
const QColor kInviteOrange(0xE6, 0x51, 0x00);
const QColor kAcceptGreen(0x2E, 0x7D, 0x32);
const QColor kCoachTeal(0x00, 0x79, 0x6B);

QString rgba(const QColor& color, qreal alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(int(alpha * 255 + 0.5));
}

// The caller's style is appended after the reset, so it must be bare declarations such as "color:
// ...;" without a selector. The reset keeps the label from painting over the tinted tile behind
// it.
QLabel* transparentLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names come from other accounts
    label->setStyleSheet(QStringLiteral("background: transparent; border: none; ") + style);
    // A label lies on top of the button it belongs to; without this a press on the text would land
    // on the label and not on the tile.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The button shows no text, so the one name passed in serves both as the tooltip and as what a
// screen reader says.
QToolButton* iconButton(AppIconKind icon, const QColor& color, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcon::icon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

// A tile of a team that is not held here: a leading icon, the name, one line in the
// group's colour and a trailing mark, framed in that colour. Its row takes further
// buttons of the caller's.
struct RemoteTile {
    // The three pointers are borrowed: the widgets and the layout belong to the tile, and the tile
    // to the parent given to remoteTile. Copying the struct copies no widget.
    QPushButton* tile = nullptr;
    QHBoxLayout* row = nullptr;
    QLabel* line = nullptr;
};

// Kind is the prefix of every object name in the tile: "followed" gives "followed-tile",
// "followed-title" and "followed-line". It also goes into the style selector, so it has to be a
// plain word that is valid there.
RemoteTile remoteTile(const QString& kind, const QString& name, const QString& line, const QColor& accent,
    AppIconKind lead, AppIconKind trail, QWidget* parent)
{
    RemoteTile out;
    out.tile = new QPushButton(parent);
    out.tile->setObjectName(kind + QStringLiteral("-tile"));
    out.tile->setCursor(Qt::PointingHandCursor);
    out.tile->setAccessibleName(name);
    out.tile->setAccessibleDescription(line);
    out.tile->setMinimumHeight(56);
    // The selector names this tile by its object name, so the frame and the focus border don't
    // spread to widgets inside it. %1 stands twice and both places are filled with kind, so the
    // object name set above and this selector must change together.
    out.tile->setStyleSheet(QStringLiteral("QPushButton#%1-tile { background: %2; border: 1px solid %3;"
                                           " border-radius: 12px; text-align: left; }"
                                           "QPushButton#%1-tile:focus { border: 2px solid #1565C0; }")
                                .arg(kind, rgba(accent, 0.06), rgba(accent, 0.35)));
    out.row = new QHBoxLayout(out.tile);
    out.row->setContentsMargins(10, 6, 12, 6);
    out.row->setSpacing(10);
    auto* leading = new QLabel(out.tile);
    leading->setPixmap(AppIcon::pixmap(lead, accent, 22));
    leading->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    out.row->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = transparentLabel(name, QStringLiteral("color: #263238; font-size: 15px; font-weight: 600;"), out.tile);
    title->setObjectName(kind + QStringLiteral("-title"));
    texts->addWidget(title);
    out.line = transparentLabel(line, QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(accent.name()),
        out.tile);
    out.line->setObjectName(kind + QStringLiteral("-line"));
    out.line->setWordWrap(true);
    texts->addWidget(out.line);
    // The texts take all the spare width, which pushes the trailing mark, and whatever a caller
    // adds after it, to the right edge.
    out.row->addLayout(texts, 1);
    auto* trailing = new QLabel(out.tile);
    trailing->setPixmap(AppIcon::pixmap(trail, accent, 20));
    trailing->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    out.row->addWidget(trailing);
    return out;
}

} // namespace

// ---------------------------------------------------------------- HubTeamTile

HubTeamTile::HubTeamTile(const AppLocalizations& t, const TeamProfile& team, const HubTeamFacts& facts,
    QWidget* parent)
    : QPushButton(parent)
    , team_(team)
    , facts_(facts)
{
    setObjectName(QStringLiteral("team-tile"));
    // The active tile keeps the plain arrow because the section ignores a click on it; the hand
    // promises an action.
    setCursor(facts.active ? Qt::ArrowCursor : Qt::PointingHandCursor);
    title_ = HubTeamsController::tileTitle(t, team);
    // The parts become one line, so two parts "A" and "B" read "A · B" and an empty list leaves an
    // empty line. The same string is shown and given as the accessible description.
    subtitle_ = HubTeamsController::subtitleParts(t, team, facts).join(QStringLiteral(" · "));
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);

    QString fill;
    QString border;
    QColor subtitleColor(0x78, 0x90, 0x9C);
    // A guest copy takes frame, fill and subtitle from its accent, and being active only makes the
    // tint stronger: the fill alpha goes from 0.08 to 0.16 and the border from 0.40 to 0.75. Other
    // tiles switch between two fixed greys instead.
    if (facts.guest) {
        const QColor accent = facts.accent();
        fill = rgba(accent, facts.active ? 0.16 : 0.08);
        border = rgba(accent, facts.active ? 0.75 : 0.40);
        subtitleColor = accent;
    } else {
        fill = facts.active ? QStringLiteral("#E8F0F2") : QStringLiteral("#FCFDFD");
        border = facts.active ? QStringLiteral("#37474F") : QStringLiteral("#E0E0E0");
    }
    const QString width = facts.active ? QStringLiteral("1.4px") : QStringLiteral("1px");
    // The selector is the class name, which Qt matches through the meta-object, so it depends on
    // Q_OBJECT in the class and must follow a rename. It also keeps the border off the labels and
    // the menu button inside the tile.
    setStyleSheet(QStringLiteral("HubTeamTile { background: %1; border: %2 solid %3; border-radius: 12px;"
                                 " text-align: left; padding: 0; }"
                                 "HubTeamTile:focus { border: 2px solid #1565C0; }")
                      .arg(fill, width, border));
    setMinimumHeight(58);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 4, 6);
    row->setSpacing(10);
    auto* radio = new QLabel(this);
    radio->setObjectName(QStringLiteral("team-radio"));
    const QColor radioColor = facts.guest ? facts.accent() : QColor(0x37, 0x47, 0x4F);
    // The mark is only a picture of facts.active, not a real radio button. It doesn't change on a
    // click; a tile with new facts has to be built to show another state.
    radio->setPixmap(AppIcon::pixmap(facts.active ? AppIconKind::radioOn : AppIconKind::radioUnchecked, radioColor, 22));
    radio->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    radio->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(radio);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // A long name is cut to the width here, while title() and the accessible name keep it whole.
    auto* titleLabel = new ElidedLabel(title_, this);
    titleLabel->setObjectName(QStringLiteral("team-title"));
    titleLabel->setStyleSheet(QStringLiteral("background: transparent; border: none; color: #263238; font-size: 15px;"
                                             " font-weight: %1;")
                                  .arg(facts.active ? 800 : 500));
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    auto* subtitleLabel = transparentLabel(subtitle_,
        QStringLiteral("color: %1; font-size: 12px; font-weight: %2;")
            .arg(subtitleColor.name())
            .arg(facts.guest ? 600 : 400),
        this);
    subtitleLabel->setObjectName(QStringLiteral("team-subtitle"));
    subtitleLabel->setWordWrap(true);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);

    // Unlike the labels, this child takes the mouse itself, so pressing it opens the menu without
    // also clicking the tile and switching the active team.
    menu_ = iconButton(AppIconKind::moreVertical, QColor(0x45, 0x5A, 0x64), t.dataTourTeamMenuTitle(), this);
    menu_->setObjectName(QStringLiteral("team-menu"));
    // The signal is passed on as it is, because the tile knows no controller. The section listens
    // to it and calls openMenu.
    connect(menu_, &QToolButton::clicked, this, &HubTeamTile::menuRequested);
    row->addWidget(menu_);
}

QString HubTeamTile::title() const
{
    return title_;
}

QString HubTeamTile::subtitle() const
{
    return subtitle_;
}

// ---------------------------------------------------------------- HubTeamsSection

HubTeamsSection::HubTeamsSection(HubTeamsController* controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("teams-section"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? parent : this);
    // The controller is used straight away, so it must not be null here, even though the handlers
    // below allow for it vanishing later. The reference is read only while the constructor runs.
    const HubTeamsState& state = controller->state();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* card = HubBadges::card(this, QStringLiteral("teams-card"));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    column->addWidget(groupHeader(AppIconKind::people, t.dataTeamsHeader(), QColor(0x37, 0x47, 0x4F), card));
    // None and one team share the single-team hint; from two teams on, the hint for several is
    // shown.
    auto* hint = new QLabel(state.teams.size() < 2 ? t.dataTeamsHintSingle() : t.dataTeamsHintMulti(), card);
    hint->setObjectName(QStringLiteral("teams-hint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    column->addWidget(hint);

    if (state.teams.isEmpty())
        column->addWidget(HubBadges::emptyCard(t.dataNoTeams(), card));
    // Handlers capture this guarded pointer by value. It turns null when the controller is
    // destroyed, so a click that comes after that is dropped.
    const QPointer<HubTeamsController> owner(controller);
    for (const TeamProfile& team : state.teams) {
        // The facts are worked out once per team and kept in the tile, so the tile goes on
        // answering with the values of this moment.
        auto* tile = new HubTeamTile(t, team, HubTeamFacts::of(team, state), card);
        tiles_.append(tile);
        column->addWidget(tile);
        const QPointer<HubTeamTile> guard(tile);
        // Choosing the team that is already active would change nothing, so that click ends here
        // and the controller isn't called. The team is read from the tile at click time, not from
        // the loop variable, which is a reference into the state.
        connect(tile, &QPushButton::clicked, this, [owner, guard] {
            if (owner && guard && !guard->facts().active)
                owner->setActiveTeam(guard->team());
        });
        connect(tile, &HubTeamTile::menuRequested, this, [this, guard] {
            if (guard)
                openMenu(guard);
        });
    }

    // Only an administrator gets this group. Its header stays even when there is nothing to list,
    // with a message below it, whereas the coached, invited and followed groups vanish together
    // with their headers when they are empty.
    if (state.isAdmin) {
        column->addSpacing(6);
        column->addWidget(groupHeader(AppIconKind::shield, t.dataForeignHeader(), kGuestPurple, card));
        const QList<GuestSquadraOption> options = controller->foreignNotLoaded();
        // The error is tested before the empty list, so a failed read is reported as such and
        // doesn't pass for "there are no other teams". While an error is set, no foreign tiles are
        // shown, even if options has entries.
        if (state.foreignError) {
            QLabel* error = transparentLabel(t.dataForeignReadError(*state.foreignError),
                QStringLiteral("color: #C62828; font-size: 13px;"), card);
            error->setObjectName(QStringLiteral("foreign-error"));
            error->setWordWrap(true);
            column->addWidget(error);
        } else if (options.isEmpty()) {
            QLabel* empty = transparentLabel(t.dataForeignEmpty(), QStringLiteral("color: #78909C; font-size: 13px;"), card);
            empty->setObjectName(QStringLiteral("foreign-empty"));
            empty->setWordWrap(true);
            column->addWidget(empty);
        } else {
            for (const GuestSquadraOption& option : options)
                column->addWidget(foreignTile(t, option, card));
        }
    }
    // From here on the groups come in a fixed order: coached, invitations, followed. Each adds its
    // own spacing and header inside the test, so a group without teams leaves no gap behind.
    const QList<MyTeam> coached = controller->coachedNotHeld();
    if (!coached.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(groupHeader(AppIconKind::people, t.dataCoachedHeader(), kCoachTeal, card));
        for (const MyTeam& team : coached)
            column->addWidget(coachedTile(t, team, card));
    }
    if (!state.invites.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(groupHeader(AppIconKind::mail, t.dataInvitesHeader(), kInviteOrange, card));
        for (const MyTeam& invite : state.invites)
            column->addWidget(inviteCard(t, invite, card));
    }
    const QList<MyTeam> followed = controller->followedNotLoaded();
    if (!followed.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(groupHeader(AppIconKind::visibility, t.dataFollowedHeader(), kFollowedBlue, card));
        for (const MyTeam& team : followed)
            column->addWidget(followedTile(t, team, card));
    }

    column->addSpacing(12);
    newTeamRow_ = new QWidget(card);
    newTeamRow_->setObjectName(QStringLiteral("new-team-row"));
    auto* buttons = new QHBoxLayout(newTeamRow_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    newTeam_ = new QPushButton(AppIcon::icon(AppIconKind::add, QColor(0x37, 0x47, 0x4F), 18), t.dataNewTeam(),
        newTeamRow_);
    newTeam_->setObjectName(QStringLiteral("new-team"));
    follow_ = new QPushButton(AppIcon::icon(AppIconKind::pin, kFollowedBlue, 18), t.dataFollowByCode(), newTeamRow_);
    follow_->setObjectName(QStringLiteral("follow-by-code"));
    // Both buttons get one style, each in its own colour: text in full strength, border at half,
    // hover fill at 0.06. The pairs copy the pointers, so the members newTeam_ and follow_ must be
    // set before this loop.
    for (auto [button, color] : { std::pair { newTeam_, QColor(0x37, 0x47, 0x4F) }, std::pair { follow_, kFollowedBlue } }) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(42);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %2;"
                                             " border-radius: 10px; padding: 6px 10px; font-weight: 700; }"
                                             "QPushButton:hover { background: %3; }"
                                             "QPushButton:focus { border: 2px solid #1565C0; }"
                                             "QPushButton:disabled { color: #B0BEC5; background: #F5F5F5; border-color: #E0E0E0; }")
                                  .arg(color.name(), rgba(color, 0.5), rgba(color, 0.06)));
        // Equal stretch shares the spare width evenly between the two buttons.
        buttons->addWidget(button, 1);
    }
    connect(newTeam_, &QPushButton::clicked, this, [owner] {
        if (owner)
            owner->createTeam();
    });
    connect(follow_, &QPushButton::clicked, this, [owner] {
        if (owner)
            owner->followByCode();
    });
    // Of all the controls in the section, just these two are handed to the gate here; the tiles
    // and the invitation buttons are not. The style above has a rule for the disabled look, which
    // the tile styles lack.
    SessionGate::hold(newTeam_);
    SessionGate::hold(follow_);
    column->addWidget(newTeamRow_);
}

// Looks through the local team tiles in display order and returns the first with this id, or null
// if there is none. Teams in the foreign, coached, invited and followed groups are not in tiles_,
// so their ids are not found here.
HubTeamTile* HubTeamsSection::tileOf(const QString& teamId) const
{
    for (HubTeamTile* tile : tiles_) {
        if (tile->team().id == teamId)
            return tile;
    }
    return nullptr;
}

QToolButton* HubTeamsSection::firstMenuButton() const
{
    // first() may not be called on an empty list, hence the test before it.
    return tiles_.isEmpty() ? nullptr : tiles_.first()->menuButton();
}

// Makes the icon and title line that opens each group. The title has the stretch, so the icon
// keeps its own width at the left.
QWidget* HubTeamsSection::groupHeader(AppIconKind icon, const QString& text, const QColor& color, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("group-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto* mark = new QLabel(header);
    mark->setPixmap(AppIcon::pixmap(icon, color, 18));
    row->addWidget(mark);
    auto* label = new QLabel(text, header);
    label->setObjectName(QStringLiteral("group-title"));
    // Size, weight and letter spacing are set on a copy of the label's font, which takes effect
    // only through setFont; the style sheet below adds nothing but the colour.
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    row->addWidget(label, 1);
    return header;
}

// An invitation needs a choice between two answers, so the card is a plain frame with two buttons
// and, unlike the tiles, isn't clickable as a whole.
QWidget* HubTeamsSection::inviteCard(const AppLocalizations& t, const MyTeam& team, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("invite-card"));
    card->setStyleSheet(QStringLiteral("QFrame#invite-card { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(rgba(kInviteOrange, 0.06), rgba(kInviteOrange, 0.35)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    QLabel* text = transparentLabel(t.dataInvitedYou(team.team.name),
        QStringLiteral("color: %1; font-size: 14px; font-weight: 600;").arg(kInviteOrange.name()), card);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* decline = new QPushButton(t.dataDecline(), card);
    decline->setObjectName(QStringLiteral("invite-decline"));
    decline->setStyleSheet(QStringLiteral("QPushButton { color: #455A64; background: white; border: 1px solid #B0BEC5;"
                                          " border-radius: 10px; padding: 7px; font-weight: 700; }"));
    auto* accept = new QPushButton(t.dataAccept(), card);
    accept->setObjectName(QStringLiteral("invite-accept"));
    accept->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                         " border-radius: 10px; padding: 8px; font-weight: 700; }")
                              .arg(kAcceptGreen.name()));
    for (QPushButton* button : { decline, accept }) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    const QPointer<HubTeamsController> owner(controller_);
    // The team is captured by value: the reference points into the controller's invitation list,
    // which may have changed by the time the button is pressed.
    connect(accept, &QPushButton::clicked, this, [owner, team] {
        if (owner)
            owner->acceptInvite(team);
    });
    connect(decline, &QPushButton::clicked, this, [owner, team] {
        if (owner)
            owner->declineInvite(team);
    });
    return card;
}

// A click on the tile loads the team, while the added button offers the team's page and an end to
// following. The tile is parented to the card, and the handlers are tied to the section as their
// context.
QWidget* HubTeamsSection::followedTile(const AppLocalizations& t, const MyTeam& team, QWidget* parent)
{
    const RemoteTile made = remoteTile(QStringLiteral("followed"), team.team.name, t.dataFollowedReadOnly(), kFollowedBlue,
        AppIconKind::download, AppIconKind::add, parent);
    QPushButton* tile = made.tile;
    // The right margin shrinks from 12 to 4 because a 36 pixel button now follows the trailing
    // mark and brings its own space around the icon.
    made.row->setContentsMargins(10, 6, 4, 6);
    QToolButton* more = iconButton(AppIconKind::moreVertical, QColor(0x45, 0x5A, 0x64), t.acctStopFollowing(), tile);
    more->setObjectName(QStringLiteral("followed-menu"));
    made.row->addWidget(more);

    const QPointer<HubTeamsController> owner(controller_);
    connect(tile, &QPushButton::clicked, this, [owner, team] {
        if (owner)
            owner->loadFollowed(team);
    });
    // The menu is made anew on each click and its texts are looked up then. The tile's own texts
    // date from when it was built.
    connect(more, &QToolButton::clicked, this, [this, owner, team, more] {
        const AppLocalizations& texts = AppLocale::textsOf(this);
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("followed-menu-list"));
        // The menu is a child of the section, so without this every click would leave another
        // closed menu behind until the section itself went.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* page = menu->addAction(AppIcon::icon(AppIconKind::people, kFollowedBlue, 20), texts.dataOpenTeamPage());
        page->setObjectName(QStringLiteral("followed-team-page"));
        // popup below returns at once and the choice comes later, so this handler needs its own
        // copies of the controller pointer and the team.
        connect(page, &QAction::triggered, this, [owner, team] {
            if (owner)
                owner->openDetail(team);
        });
        QAction* stop = menu->addAction(AppIcon::icon(AppIconKind::visibility, kFollowedBlue, 20), texts.acctStopFollowing());
        stop->setObjectName(QStringLiteral("followed-stop"));
        connect(stop, &QAction::triggered, this, [owner, team] {
            if (owner)
                owner->stopFollowingNotLoaded(team);
        });
        // Puts the menu under the button with the right edges in line. With a button 36 wide and
        // high and a menu 200 wide, the point is (36 - 200, 36) = (-164, 36) in the button's
        // coordinates. The size hint depends on the entries, so they are added first.
        menu->popup(more->mapToGlobal(QPoint(more->width() - menu->sizeHint().width(), more->height())));
    });
    return tile;
}

QWidget* HubTeamsSection::foreignTile(const AppLocalizations& t, const GuestSquadraOption& option, QWidget* parent)
{
    // A missing name and one made of blanks both end as an empty string, and the tile then says
    // the team is another user's without naming anyone.
    const QString owner = option.ownerName.value_or(QString()).trimmed();
    const RemoteTile made = remoteTile(QStringLiteral("foreign"), option.name,
        owner.isEmpty() ? t.dataOfAnotherUser() : t.dataOfOwner(owner), kGuestPurple, AppIconKind::download,
        AppIconKind::add, parent);
    QPushButton* tile = made.tile;
    // Replaces the name "foreign-line" that remoteTile gave. The label's style has no selector, so
    // its look doesn't depend on the name.
    made.line->setObjectName(QStringLiteral("foreign-owner"));
    const QPointer<HubTeamsController> owner_(controller_);
    // The whole option is copied, since the list it comes from is local to the section's
    // constructor and gone by the time of a click.
    connect(tile, &QPushButton::clicked, this, [owner_, option] {
        if (owner_)
            owner_->loadGuest(option);
    });
    return tile;
}

// The click goes to openDetail, the same call as the page entry in a followed team's menu, and
// loads nothing. That is why the trailing mark is a chevron and not the plus of the followed and
// foreign tiles.
QWidget* HubTeamsSection::coachedTile(const AppLocalizations& t, const MyTeam& team, QWidget* parent)
{
    // Nothing of the team is on this device: the tile opens its page, as a co-coach sees it.
    const RemoteTile made = remoteTile(QStringLiteral("coached"), team.team.name, t.dataCoachedLine(), kCoachTeal,
        AppIconKind::people, AppIconKind::chevronRight, parent);
    made.tile->setToolTip(t.dataOpenTeamPage());
    const QPointer<HubTeamsController> owner(controller_);
    connect(made.tile, &QPushButton::clicked, this, [owner, team] {
        if (owner)
            owner->openDetail(team);
    });
    return made.tile;
}

// Shows the menu without waiting for a choice, so it is still open when the caller gets it.
// Returns null when the controller is gone or no tile is given.
QMenu* HubTeamsSection::openMenu(HubTeamTile* tile)
{
    if (!controller_ || !tile)
        return nullptr;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The team is copied because the menu can outlive the tile: the handlers below must not reach
    // back into the tile when an entry is chosen.
    const TeamProfile team = tile->team();
    // These are the facts from when the tile was built, and they only pick the look of the guest
    // entry. Which entries appear comes from the controller at this moment.
    const HubTeamFacts facts = tile->facts();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("team-menu-list"));
    // The returned pointer is good only until the menu closes, so a caller has to read or trigger
    // its entries before then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 44px; padding: 0 16px 0 12px; }"
                                       "QMenu::icon { padding-left: 12px; }"));
    const QPointer<HubTeamsController> owner(controller_);
    // Built as the menu opens: the administrator answer and the changed copies may
    // have arrived since the tile was made.
    for (const QString& key : controller_->menuKeys(team)) {
        QIcon icon;
        QString label;
        if (key == QLatin1String("team_page")) {
            icon = AppIcon::icon(AppIconKind::people, QColor(0x15, 0x65, 0xC0), 20);
            label = t.dataOpenTeamPage();
        } else if (key == QLatin1String("push_changes")) {
            icon = AppIcon::icon(AppIconKind::cloudDone, QColor(0x2E, 0x7D, 0x32), 20);
            label = t.dataPushChanges();
        } else if (key == QLatin1String("discard_changes")) {
            icon = AppIcon::icon(AppIconKind::undo, QColor(0xEF, 0x6C, 0x00), 20);
            label = t.dataDiscardAction();
        } else if (key == QLatin1String("remove_guest")) {
            // One key has two faces: for a followed team it reads as an end to following, for
            // another guest as removal. chooseMenu gets "remove_guest" in both cases.
            icon = AppIcon::icon(facts.followed ? AppIconKind::visibility : AppIconKind::remove, facts.accent(), 20);
            label = facts.followed ? t.acctStopFollowing() : t.dataRemoveGuestMenu();
        } else if (key == QLatin1String("rename")) {
            icon = AppIcon::icon(AppIconKind::edit, QColor(0x45, 0x5A, 0x64), 20);
            label = t.dataRenameInList();
        } else if (key == QLatin1String("share_online")) {
            icon = AppIcon::icon(AppIconKind::cloud, QColor(0x15, 0x65, 0xC0), 20);
            label = t.dataShareOnline();
        } else {
            // Every key not named above lands here and looks like deletion. A key added to
            // menuKeys therefore needs its own branch, or its entry will carry the bin icon and
            // the delete label.
            icon = AppIcon::icon(AppIconKind::bin, AppColors::color(AppColors::danger), 20);
            label = t.commonDelete();
        }
        QAction* action = menu->addAction(icon, label);
        // The name is built from the key, for example "team-menu-rename", so an entry can be found
        // whatever the language of its label.
        action->setObjectName(QStringLiteral("team-menu-") + key);
        // The controller is told the key and not the label, so the strings compared above must be
        // the very ones that menuKeys gives and chooseMenu takes.
        connect(action, &QAction::triggered, this, [owner, team, key] {
            if (owner)
                owner->chooseMenu(team, key);
        });
        // The line sets the entries up to and including the discard one apart from those that
        // follow; without that key the menu has no separator.
        if (key == QLatin1String("discard_changes"))
            menu->addSeparator();
    }
    QToolButton* anchor = tile->menuButton();
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height())));
    return menu;
}
