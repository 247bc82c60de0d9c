/*
 * Shows one team's roster page and carries out the changes made on it. load reads the active team
 * into team_; an edit makes a changed copy and hands it to persist, which shows it, saves it and
 * returns to the stored team when the save does not succeed. rebuild recreates everything below
 * the search bar, so click handlers find players and staff again by id. Other features come in as
 * routines_, and a routine that is not set takes its button or menu entry away. The name field is
 * saved after a pause, so a waiting name is stored before the page reloads, exports or goes away.
 */
#include "features/roster/RosterScreen.h"

#include "core/AppIcon.h"
#include "core/ClockTimer.h"
#include "features/roster/PlayerFormSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"
#include "l10n/TeamLabels.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/RoleColors.h"
#include "logic/roster/BodyFigures.h"
#include "logic/roster/CertificateBanner.h"
#include "logic/roster/ContactRules.h"
#include "logic/roster/RosterEdits.h"
#include "logic/roster/RosterQuery.h"
#include "platform/UrlLauncher.h"
#include "platform/WriteFailure.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/CaptainBadge.h"
#include "widgets/FloatingAddButton.h"
#include "widgets/MenuEntry.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/PendingProposalMark.h"
#include "widgets/SimpleLabels.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"
#include "widgets/SessionGate.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Written as alpha, red, green, blue. The leading FF is full opacity and must stay, because
// fromRgba reads the alpha from the value.
constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kErrorNotice = 0xFFD32F2F;
constexpr QRgb kJumpBlue = 0xFF1565C0;

// The rule is tied to the object name, so the border and the rounded corners do not spread to the
// labels inside, which are QFrames too. The name goes into the selector as it is and must
// therefore be a valid style sheet id.
QFrame* card(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 14px; }")
                             .arg(name));
    return frame;
}

// Only the alpha changes. A caller that writes the result into a style sheet has to use
// name(QColor::HexArgb), as the chips do; plain name() leaves the alpha out and would give the
// full colour.
QColor tint(const QColor& color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(opacity);
    return c;
}

// A small two-line chip: a value (or an icon) over a caption, in one colour on a
// light tint of it.
QFrame* figureChip(const QString& name, QWidget* top, const QString& caption, const QColor& color, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(name);
    chip->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                            .arg(name, tint(color, 0.1).name(QColor::HexArgb)));
    auto* col = new QVBoxLayout(chip);
    col->setContentsMargins(8, 4, 8, 4);
    col->setSpacing(0);
    // The chip takes the widget over, so a caller may create it under any parent and must not
    // delete it afterwards.
    top->setParent(chip);
    col->addWidget(top, 0, Qt::AlignHCenter);
    auto* under = plainLabel(caption,
        QStringLiteral("color: %1; font-size: 10px; font-weight: 600; background: transparent;").arg(color.name()), chip);
    under->setObjectName(name + QStringLiteral("Caption"));
    col->addWidget(under, 0, Qt::AlignHCenter);
    return chip;
}

// Takes the first letter of each trimmed name: "anna" and "bruni" give "AB", a single name gives
// one letter, two blank names give "?". The size check matters when one letter has a two-letter
// capital: "ß" becomes "SS", which already fills both places, so the second name adds nothing.
QString initialsOf(const StaffMember& member)
{
    QString initials;
    for (const QString& name : { member.firstName.trimmed(), member.lastName.trimmed() }) {
        if (!name.isEmpty() && initials.size() < 2)
            initials += name.left(1).toUpper();
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

// The "edit" and "delete" entries of a player card's and a staff row's menus: a
// delete reads red, label and icon alike.
MenuEntry::Look editOrDeleteLook(const AppLocalizations& texts, const QString& value)
{
    MenuEntry::Look look;
    if (value == QLatin1String("edit")) {
        look.title = texts.commonEdit();
        return look;
    }
    // Reached by any value other than "edit", so a further menu value needs its own branch before
    // this line or it will look like a delete.
    look.title = texts.commonDelete();
    look.icon = AppIconKind::bin;
    look.iconColor = look.titleColor = AppColors::color(AppColors::danger);
    return look;
}

// takeAt hands over the layout item but leaves the widget alive, so both are disposed of here.
// Widgets are hidden at once, so they do not show beside their replacements, and deleted later,
// because a rebuild can start inside a click on one of them. Nested layouts are emptied first and
// then deleted as the item itself.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* child = item->layout())
            clearLayout(child);
        delete item;
    }
}

} // namespace

// Builds the parts that stay for the life of the page, connects them, and leaves the first filling
// to load at the end. team_ starts as a team with no name, so the page has a valid team to draw
// even when no active one is stored.
RosterScreen::RosterScreen(RosterRoutines routines, QWidget* parent)
    : QWidget(parent)
    , routines_(std::move(routines))
    , team_(TeamProfile::make(QString()))
{
    setObjectName(QStringLiteral("rosterScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#rosterScreen { background: #F5F7F9; }"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new TopBar(t.teamOverviewTitle(), this);
    QToolButton* back = bar_->addBack(t.commonBack());
    connect(back, &QToolButton::clicked, this, [this] {
        // Looked up at the click, not now; on a page without a navigator the button does nothing.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    rankingButton_ = bar_->addAction(AppIconKind::chart, t.teamStatsTooltip());
    rankingButton_->setObjectName(QStringLiteral("rosterRankingButton"));
    connect(rankingButton_, &QToolButton::clicked, this, [this] {
        if (routines_.ranking)
            routines_.ranking(this, team_);
    });
    menuButton_ = bar_->addAction(AppIconKind::moreVertical, t.teamMoreActions());
    menuButton_->setObjectName(QStringLiteral("rosterMenuButton"));
    connect(menuButton_, &QToolButton::clicked, this, &RosterScreen::showScreenMenu);
    outer->addWidget(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The page scrolls to the control that takes the focus; as a Tab stop of its own it
    // would show no focus and swallow what is typed.
    scroll_->setFocusPolicy(Qt::NoFocus);
    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("rosterContent"));
    content_->setStyleSheet(QStringLiteral("#rosterContent { background: #F5F7F9; }"));
    // Wide windows keep the roster readable in a centred column.
    auto* centre = new QHBoxLayout(content_);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* columnHost = new QWidget(content_);
    columnHost->setMaximumWidth(kMaxContentWidth);
    centre->addStretch(1);
    // With 1000 parts against 1 on each side, the column takes nearly all the width until it
    // reaches its maximum. Beyond that, the two equal stretches share what is left, which centres
    // it.
    centre->addWidget(columnHost, 1000);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    nameCard_ = card(QStringLiteral("rosterNameCard"), content_);
    auto* nameCol = new QVBoxLayout(nameCard_);
    nameCol->setContentsMargins(16, 12, 16, 12);
    nameCol->setSpacing(4);
    auto* nameCaption = plainLabel(t.teamNameCaps(), QString(), nameCard_);
    nameCaption->setProperty("look", QStringLiteral("groupTitle"));
    nameCol->addWidget(nameCaption);
    nameField_ = new QLineEdit(nameCard_);
    nameField_->setObjectName(QStringLiteral("rosterNameField"));
    nameField_->setPlaceholderText(t.teamNameLabel());
    nameField_->setAccessibleName(t.teamNameLabel());
    nameField_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: #263238;"
                                             " font-size: 20px; font-weight: 700; }"));
    nameCol->addWidget(nameField_);
    column->addWidget(nameCard_);
    nameTimer_ = new ClockTimer(this);
    connect(nameTimer_, &ClockTimer::timeout, this, [this] { saveTeamName(nameField_->text()); });
    // textEdited is silent for setText, so showing a stored name from load or persist does not
    // start another save.
    connect(nameField_, &QLineEdit::textEdited, this, [this] {
        if (!ReadOnlyMode::active())
            scheduleNameSave();
    });
    connect(nameField_, &QLineEdit::returnPressed, this, [this] {
        if (ReadOnlyMode::active())
            return;
        // Enter does not wait for the delay. saveTeamName also stops the timer, so the same text
        // is not saved a second time.
        saveTeamName(nameField_->text());
        // A blank name is not kept: show the one that still holds.
        if (nameField_->text().trimmed().isEmpty())
            nameField_->setText(team_.teamName);
    });

    searchBar_ = new QFrame(content_);
    searchBar_->setObjectName(QStringLiteral("rosterSearchBar"));
    searchBar_->setStyleSheet(QStringLiteral("#rosterSearchBar { background: #ECEFF1; border-radius: 12px; }"));
    auto* searchRow = new QHBoxLayout(searchBar_);
    searchRow->setContentsMargins(12, 4, 4, 4);
    searchRow->addWidget(iconLabel(AppIconKind::search, AppColors::color(AppColors::muted), 20, searchBar_));
    searchField_ = new QLineEdit(searchBar_);
    searchField_->setObjectName(QStringLiteral("rosterSearchField"));
    searchField_->setPlaceholderText(t.teamSearchHint());
    searchField_->setAccessibleName(t.teamSearchHint());
    searchField_->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; color: #263238; font-size: 14px; padding: 6px; }"));
    searchRow->addWidget(searchField_, 1);
    clearSearch_ = new QToolButton(searchBar_);
    clearSearch_->setObjectName(QStringLiteral("rosterSearchClear"));
    clearSearch_->setAutoRaise(true);
    clearSearch_->setIcon(AppIcon::icon(AppIconKind::close, AppColors::color(AppColors::muted), 18));
    clearSearch_->setToolTip(t.teamClearSearch());
    searchRow->addWidget(clearSearch_);
    connect(clearSearch_, &QToolButton::clicked, searchField_, &QLineEdit::clear);
    // textChanged, not textEdited: the clear buttons empty the field from code, and textEdited
    // would miss that, leaving query_ and the list on the old search.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        rebuild();
    });
    column->addWidget(searchBar_);

    // The part that rebuild empties and fills again. The name and search fields stay outside it,
    // so they keep the focus and the cursor while the list below is redrawn at each letter typed.
    dynamic_ = new QWidget(content_);
    dynamicColumn_ = new QVBoxLayout(dynamic_);
    dynamicColumn_->setContentsMargins(0, 0, 0, 0);
    dynamicColumn_->setSpacing(10);
    column->addWidget(dynamic_);
    column->addStretch(1);
    scroll_->setWidget(content_);
    outer->addWidget(scroll_, 1);

    // A child of the page and not of the scrolled content, so it does not move away with the
    // roster.
    addButton_ = new FloatingAddButton(AppIcon::icon(AppIconKind::personAdd, Qt::white, 26), QString(), this);
    addButton_->setObjectName(QStringLiteral("rosterAddPlayer"));
    addButton_->setToolTip(t.teamAddPlayerTooltip());
    addButton_->setAccessibleName(t.teamAddPlayerTooltip());
    // The staff section's own Add button ends the page, right where this one floats.
    addButton_->keepClearOf(scroll_);
    connect(addButton_, &QPushButton::clicked, this, [this] { openPlayerForm(std::nullopt); });

    const QPointer<RosterScreen> self(this);
    // The captures of a lambda coroutine live in the closure, not in the coroutine's own frame.
    // Here self is read before the wait, and tour keeps a QPointer of its own for what comes
    // after; code added behind the co_await should not count on the capture.
    auto run = [self](bool detailed, bool essential) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->tour(detailed, essential);
    };
    // The three keys differ in how much they show: "team:essential" stops after the name card and
    // the add button, "team" goes on to the bar's buttons, and "team:detail" also covers the card
    // menu, the search and the staff.
    tours_.add(QStringLiteral("team"), [run] { return run(false, false); });
    tours_.add(QStringLiteral("team:essential"), [run] { return run(false, true); });
    tours_.add(QStringLiteral("team:detail"), [run] { return run(true, false); });

    // The read-only state decides which buttons and menus exist, so a change of it needs a full
    // redraw. With the page as receiver, the connection ends when the page is destroyed.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &RosterScreen::rebuild);
    // Data replaced behind the page (a followed team's new publication, a restore)
    // show at once; a name still being typed is stored first.
    connect(DataEpoch::instance(), &DataEpoch::changed, this, [this] {
        if (nameTimer_->isActive())
            saveTeamName(nameField_->text());
        load();
    });
    load();
}

// Saves straight through TeamsService: persist would redraw the page and show notices while it is
// being destroyed. The field and the timer can still be used here, because Qt deletes child
// widgets after this body has run.
RosterScreen::~RosterScreen()
{
    // A name typed just before leaving is kept: the delayed save would never come.
    if (nameTimer_ && nameTimer_->isActive()) {
        nameTimer_->stop();
        if (const auto name = RosterEdits::nameToStore(team_, nameField_->text())) {
            // There is no page left to show a notice on, so a failed write goes to the log.
            if (TeamsService::save(team_.copyWith({ .teamName = *name })) == WriteResult::failed)
                qWarning("Rosa: nome squadra non salvato");
        }
    }
}


// Without an active team, the one held so far stays in place. loading_ has to be cleared before
// the call to rebuild, which returns at once while it is set.
void RosterScreen::load()
{
    if (const auto team = TeamsService::loadActive()) {
        team_ = *team;
        nameField_->setText(team_.teamName);
    }
    loading_ = false;
    rebuild();
}

// Shows the new team first and saves it second, so when this returns team_ is not necessarily the
// team passed in: after a failed save, or one refused in read-only mode, it is the stored one
// again. Callers with a second step that depends on the first, such as deletePlayer, must look at
// the result. Notices about these two cases are shown here, so other callers may ignore it.
WriteResult RosterScreen::persist(const TeamProfile& team)
{
    team_ = team;
    rebuild();
    // A name still being typed keeps its own delayed save; any other change shows the stored name.
    if (!nameTimer_->isActive() && nameField_->text().trimmed() != team_.teamName)
        nameField_->setText(team_.teamName);
    // Cleared before the save, so that the cause and the folder read below belong to this write
    // and not to an earlier one.
    WriteFailure::clear();
    const WriteResult result = TeamsService::save(team_);
    if (result == WriteResult::failed) {
        // Say where the change could not be kept, and show the roster as it is stored,
        // not a player who would be gone at the next start.
        const AppLocalizations& t = AppLocale::textsOf(this);
        const QString folder = WriteFailure::folder();
        // The message about the folder needs both the read-only cause and a folder to name;
        // otherwise the general one is shown.
        snack(WriteFailure::last() == WriteFailure::Cause::readOnly && !folder.isEmpty()
                  ? t.archSettingsFolderReadOnly(QDir::toNativeSeparators(folder))
                  : t.statsSaveFailed(),
              true);
        // If nothing can be loaded, the page goes on with the unsaved team. A name still being
        // typed is left in the field, so its own delayed save can still try.
        if (const auto stored = TeamsService::loadActive()) {
            team_ = *stored;
            if (!nameTimer_->isActive())
                nameField_->setText(team_.teamName);
            rebuild();
        }
    } else if (result == WriteResult::refused && ReadOnlyMode::active()) {
        // The copy is read-only now: show what is really stored, not a change that was not kept.
        snack(SessionGate::readOnlyRefusal(this), true);
        if (const auto stored = TeamsService::loadActive()) {
            team_ = *stored;
            // No look at the timer here, unlike after a failed save: in read-only mode a typed
            // name cannot be stored, and the rebuild that follows stops its timer.
            nameField_->setText(team_.teamName);
            rebuild();
        }
    }
    return result;
}

void RosterScreen::scheduleNameSave()
{
    nameTimer_->start(std::chrono::milliseconds(kNameSaveDelayMs));
}

// The timer is stopped before persist runs, since persist takes a running timer as a sign that
// newer text is in the field and would leave the field alone. When nameToStore gives nothing,
// there is no save and team_ keeps its name.
void RosterScreen::saveTeamName(const QString& text)
{
    nameTimer_->stop();
    if (const auto name = RosterEdits::nameToStore(team_, text))
        (void)persist(team_.copyWith({ .teamName = *name }));
}

// Does nothing unless an edit is waiting. Call it before handing team_ to something that uses the
// name, as runScreenAction does; otherwise the old name goes out.
void RosterScreen::flushTeamName()
{
    if (nameTimer_->isActive())
        saveTeamName(nameField_->text());
}

QList<TeamPlayer> RosterScreen::shownPlayers() const
{
    return RosterQuery::shown(team_.players, query_, AppLocale::textsOf(this));
}

// Redraws the page from team_, query_, comparePick_ and the read-only state, and is to be called
// after a change to them. The lasting widgets are adjusted first, then the content of dynamic_ is
// thrown away and made anew, so a pointer to a widget in there is good only until the next call.
void RosterScreen::rebuild()
{
    if (loading_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool readOnly = ReadOnlyMode::active();
    nameField_->setReadOnly(readOnly);
    // Without focus, a read-only name field is skipped by Tab and shows no cursor.
    nameField_->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    nameField_->setToolTip(ReadOnlyMode::accountElsewhere() ? SessionGate::text(this) : QString());
    if (readOnly && nameTimer_->isActive()) {
        // A name still waiting for its save cannot be kept now: show the stored one.
        nameTimer_->stop();
        nameField_->setText(team_.teamName);
    }
    // offersEditing can hold in read-only mode too, so the button being in view does not mean that
    // a player can be added; openPlayerForm checks again before it opens anything.
    addButton_->setVisible(offersEditing());
    SessionGate::hold(addButton_);
    // A ranking needs both a routine to open it and at least one player.
    rankingButton_->setVisible(routines_.ranking && !team_.players.isEmpty());
    menuButton_->setVisible(!screenMenuValues().isEmpty());
    clearSearch_->setVisible(!query_.isEmpty());

    clearLayout(dynamicColumn_);
    // The widgets behind these pointers were just handed to deleteLater. Without the reset, the
    // tour could point at a card menu that is gone when the new list has no cards.
    firstCardMenu_ = nullptr;
    addStaff_ = nullptr;
    const QString term = RosterQuery::searchTerm(query_);
    const QList<TeamPlayer> shown = shownPlayers();
    const int total = int(team_.players.size());

    if (QWidget* banner = buildBanner())
        dynamicColumn_->addWidget(banner);

    // Decided by the counts and not by the search text: 3 of 12 players gives the header with both
    // numbers, while a search that matches all 12 keeps the plain total.
    const bool filtered = shown.size() != total;
    auto* header = plainLabel(filtered ? t.teamRosterHeaderFiltered(int(shown.size()), total)
                                       : t.teamRosterHeaderTotal(total),
        QStringLiteral("color: %1; font-size: 12px; font-weight: 700; letter-spacing: 1px; padding-top: 4px;")
            .arg(filtered ? QStringLiteral("#263238") : QStringLiteral("#78909C")),
        dynamic_);
    header->setObjectName(QStringLiteral("rosterHeader"));
    dynamicColumn_->addWidget(header);

    if (shown.isEmpty()) {
        // The total tells the two empty cases apart: players exist but none match, or there are
        // none at all. A team without players gets the hint to add one even while a search is
        // typed.
        dynamicColumn_->addWidget(buildEmptyState(total > 0));
    } else {
        for (int i = 0; i < shown.size(); ++i)
            dynamicColumn_->addWidget(buildPlayerCard(shown.at(i), i == 0));
    }
    // The role card and the staff section are drawn from the whole team and not from `shown`, so
    // they are left out while a search narrows the list.
    if (total > 0 && term.isEmpty())
        dynamicColumn_->addWidget(buildRoleCard());
    if (term.isEmpty())
        dynamicColumn_->addWidget(buildStaffSection());
    dynamicColumn_->addSpacing(16);
}

// Returns null when there is nothing to report, and rebuild then adds no row. It looks at all
// players of the team, so a search does not make a warning disappear.
QWidget* RosterScreen::buildBanner()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const auto content = CertificateBanner::build(team_.players, t, AppLocale::effectiveCode());
    if (!content)
        return nullptr;
    const QString border = content->red ? QStringLiteral("#EF9A9A") : QStringLiteral("#FFCA28");
    const QString fill = content->red ? QStringLiteral("#FDECEA") : QStringLiteral("#FFF8E1");
    const QColor accent = QColor::fromRgb(content->red ? 0xFFC62828 : 0xFFF57F17);
    auto* banner = new QFrame(dynamic_);
    banner->setObjectName(QStringLiteral("rosterCertBanner"));
    banner->setProperty("red", content->red);
    banner->setStyleSheet(
        QStringLiteral("#rosterCertBanner { background: %1; border: 1px solid %2; border-radius: 12px; }").arg(fill, border));
    auto* col = new QVBoxLayout(banner);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(iconLabel(AppIconKind::medicalInfo, accent, 20, banner));
    auto* title = plainLabel(t.teamCertAlertTitle(),
        QStringLiteral("color: %1; font-size: 12px; font-weight: 800; letter-spacing: 1px; background: transparent;")
            .arg(accent.name()),
        banner);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);
    for (const CertificateBanner::Line& line : content->lines) {
        auto* row = new QHBoxLayout;
        auto* dot = new QLabel(banner);
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                               .arg(CertificateBanner::statusColor(line.status).name()));
        row->addWidget(dot);
        auto* text = new QLabel(banner);
        text->setObjectName(QStringLiteral("rosterCertLine"));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: #37474F; font-size: 13px; background: transparent;"));
        // The label reads rich text for the bold name, so name and message are escaped: a "<" in a
        // name would otherwise be taken as markup. Passing both to one arg call also matters,
        // since a "%2" inside the name is then not replaced by the message.
        text->setText(QStringLiteral("<b>%1</b> \u2014 %2")
                          .arg(line.player.fullName().toHtmlEscaped(), line.text.toHtmlEscaped()));
        row->addWidget(text, 1);
        col->addLayout(row);
    }
    return banner;
}

QWidget* RosterScreen::buildEmptyState(bool searching)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(dynamic_);
    box->setObjectName(searching ? QStringLiteral("rosterEmptySearch") : QStringLiteral("rosterEmpty"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 28, 16, 28);
    col->setSpacing(8);
    col->addWidget(iconLabel(searching ? AppIconKind::searchOff : AppIconKind::personAdd,
                       AppColors::color(AppColors::handle), 56, box),
        0, Qt::AlignHCenter);
    if (searching) {
        auto* text = plainLabel(t.teamNoResults(query_), QStringLiteral("color: #546E7A; font-size: 15px;"), box);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto* clear = new QPushButton(t.teamClearSearch(), box);
        clear->setObjectName(QStringLiteral("rosterEmptyClearSearch"));
        clear->setProperty("look", QStringLiteral("text"));
        // Emptying the field runs rebuild through textChanged, which removes this very button
        // while its click is still being handled. That works because clearLayout deletes later.
        connect(clear, &QPushButton::clicked, searchField_, &QLineEdit::clear);
        col->addWidget(clear, 0, Qt::AlignHCenter);
    } else {
        auto* text = plainLabel(t.teamNoPlayersYet(), QStringLiteral("color: #546E7A; font-size: 16px; font-weight: 600;"), box);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto* hint = plainLabel(t.teamTapPlusToAdd(), QStringLiteral("color: #90A4AE; font-size: 13px;"), box);
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
    }
    return box;
}

// Lays out one player from left to right: number, then name, roles and note in a column, then the
// chips and the menu. Roles, note and chips appear only when the player has the data, so cards
// differ in height and width of the name. The `first` card also leaves its menu button in
// firstCardMenu_ for the tour.
QWidget* RosterScreen::buildPlayerCard(const TeamPlayer& player, bool first)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QFrame* frame = card(QStringLiteral("rosterPlayerCard"), dynamic_);
    frame->setProperty("playerId", player.id);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(10);

    auto* number = plainLabel(QString::number(player.number),
        QStringLiteral("background: #263238; color: white; border-radius: 10px; font-size: 17px; font-weight: 800;"),
        frame);
    number->setObjectName(QStringLiteral("rosterPlayerNumber"));
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(44, 44);
    row->addWidget(number, 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = plainLabel(player.fullName(), QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;"), frame);
    name->setObjectName(QStringLiteral("rosterPlayerName"));
    // Shrinks (and is cut) only when the card is too narrow; the badge follows the name.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The Ignored policy alone would also let the label spread into free space; the limit, its
    // text width plus 2 pixels, prevents that.
    name->setMaximumWidth(name->sizeHint().width() + 2);
    nameRow->addWidget(name, 1);
    if (team_.isCaptain(player.id)) {
        auto* badge = new CaptainBadge(16, frame);
        badge->setObjectName(QStringLiteral("rosterCaptainBadge"));
        nameRow->addWidget(badge);
    }
    nameRow->addWidget(new PendingProposalMark(player.id, frame), 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    col->addLayout(nameRow);
    if (!player.roles.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(4);
        for (const QString& role : player.roles) {
            const QColor color = RoleColors::of(role);
            auto* chip = plainLabel(DomainLabels::role(t, role),
                QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 8px; padding: 1px 6px;"
                               " font-size: 11px; font-weight: 600;")
                    .arg(color.name(), tint(color, 0.1).name(QColor::HexArgb)),
                frame);
            chip->setObjectName(QStringLiteral("rosterRoleChip"));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        col->addLayout(chips);
    }
    if (player.note && !player.note->isEmpty()) {
        auto* noteRow = new QHBoxLayout;
        noteRow->setSpacing(4);
        noteRow->addWidget(iconLabel(AppIconKind::notes, AppColors::color(AppColors::muted), 14, frame));
        // simplified puts a note of several lines on one: "knee\n  sore" becomes "knee sore". With
        // the Ignored policy a long note is cut at the card's edge and does not force the page
        // wider.
        auto* note = plainLabel(player.note->simplified(),
            QStringLiteral("color: #78909C; font-size: 12px; font-style: italic;"), frame);
        note->setObjectName(QStringLiteral("rosterPlayerNote"));
        note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        noteRow->addWidget(note, 1);
        col->addLayout(noteRow);
    }
    row->addLayout(col, 1);

    if (player.jump) {
        const QColor blue = QColor::fromRgba(kJumpBlue);
        auto* value = plainLabel(BodyFigures::jumpText(*player.jump),
            QStringLiteral("color: %1; font-size: 13px; font-weight: 800; background: transparent;").arg(blue.name()),
            frame);
        row->addWidget(figureChip(QStringLiteral("rosterJumpChip"), value, t.teamJumpChipLabel(), blue, frame));
    }
    if (const auto bmi = BodyFigures::bmi(player.weight, player.height)) {
        // Colour and caption both come from the same band, so they agree with each other.
        const BmiBand band = BodyFigures::band(*bmi);
        const QColor color = BodyFigures::color(band);
        auto* value = plainLabel(BodyFigures::bmiText(*bmi),
            QStringLiteral("color: %1; font-size: 13px; font-weight: 800; background: transparent;").arg(color.name()),
            frame);
        row->addWidget(figureChip(QStringLiteral("rosterBmiChip"), value, BodyFigures::label(t, band), color, frame));
    }
    // A player without a status gets no chip. A status is taken to mean that medCertExpiry is set,
    // since the date is read below without a check of its own; a change to medCertStatus has to
    // keep that.
    if (const auto status = player.medCertStatus()) {
        const QColor color = CertificateBanner::statusColor(*status);
        QFrame* chip = figureChip(QStringLiteral("rosterCertChip"), iconLabel(AppIconKind::medicalInfo, color, 16, frame),
            player.medCertExpiry->date().toString(QStringLiteral("dd/MM/yy")), color, frame);
        QString tip = t.teamCertTooltip(TeamLabels::medCertStatusLabel(player, t));
        // The date can be known without a stored document, and the tooltip then says so.
        if (!player.medCertB64)
            tip += t.teamCertTooltipNoPdf();
        chip->setToolTip(tip);
        row->addWidget(chip);
    }

    auto* menu = new QToolButton(frame);
    menu->setObjectName(QStringLiteral("rosterCardMenu"));
    menu->setAutoRaise(true);
    menu->setIcon(AppIcon::icon(AppIconKind::moreVertical, AppColors::color(AppColors::softText), 22));
    menu->setToolTip(t.teamMoreActions());
    menu->setCursor(Qt::PointingHandCursor);
    const QString id = player.id;
    // The handler keeps the id and looks the player up at the click, so the menu is built from
    // current data, and a player no longer in the team opens none.
    connect(menu, &QToolButton::clicked, this, [this, menu, id] {
        const auto found = std::find_if(team_.players.cbegin(), team_.players.cend(),
            [&id](const TeamPlayer& p) { return p.id == id; });
        if (found == team_.players.cend())
            return;
        // A copy, because the menu's actions run after this handler has returned, when team_ may
        // have been replaced and the iterator would be invalid.
        const TeamPlayer target = *found;
        const AppLocalizations& texts = AppLocale::textsOf(this);
        auto* popup = new QMenu(this);
        // popup returns at once and does not wait for a choice, so the menu has to live on the
        // heap and delete itself when it closes.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString& value : cardMenuValues(target)) {
            MenuEntry::Look look;
            if (value == QLatin1String("view")) {
                look.title = texts.teamMenuViewTrend();
                look.icon = AppIconKind::chart;
            } else if (value == QLatin1String("compare")) {
                // Once a first player is picked, the entry names that player on the other cards,
                // so it reads as the second half of the comparison.
                look.title = comparePick_ ? texts.teamMenuCompareWith(comparePick_->fullName()) : texts.teamMenuCompare();
                look.icon = AppIconKind::swapHorizontal;
            } else if (value == QLatin1String("cert")) {
                const auto status = target.medCertStatus();
                look.title = status ? texts.teamMedCertTitle() : texts.teamMenuAddCert();
                look.icon = status ? AppIconKind::medicalInfo : AppIconKind::medicalServices;
                if (status)
                    look.iconColor = CertificateBanner::statusColor(*status);
            } else {
                look = editOrDeleteLook(texts, value);
            }
            QAction* action = MenuEntry::add(popup, look);
            action->setData(value);
            connect(action, &QAction::triggered, this, [this, value, target] { runCardAction(value, target); });
        }
        popup->popup(menu->mapToGlobal(QPoint(0, menu->height())));
    });
    row->addWidget(menu, 0, Qt::AlignVCenter);
    if (first)
        firstCardMenu_ = menu;
    return frame;
}

// Draws one row for each group that RosterQuery::byRole returns: a coloured tag, then the players'
// numbers and last names. A group with an empty role gets a grey tag with the label for no role
// and no count.
QWidget* RosterScreen::buildRoleCard()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(dynamic_);
    box->setObjectName(QStringLiteral("rosterRoleSection"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(6);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(iconLabel(AppIconKind::group, AppColors::color(AppColors::blueGrey), 18, box));
    auto* caption = plainLabel(t.teamPlayersByRole(), QString(), box);
    caption->setProperty("look", QStringLiteral("groupTitle"));
    captionRow->addWidget(caption, 1);
    col->addLayout(captionRow);
    QFrame* frame = card(QStringLiteral("rosterRoleCard"), box);
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    const QList<RoleGroup> groups = RosterQuery::byRole(team_.players);
    QList<QFrame*> tags;
    for (int i = 0; i < groups.size(); ++i) {
        const RoleGroup& group = groups.at(i);
        if (i > 0) {
            auto* line = new QFrame(frame);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #ECEFF1;"));
            rows->addWidget(line);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const bool noRole = group.role.isEmpty();
        const QColor color = noRole ? QColor::fromRgb(0xFF9E9E9E) : RoleColors::of(group.role);
        auto* tag = new QFrame(frame);
        // Kept aside because the common width is known only after the last tag has been filled.
        tags << tag;
        tag->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(color.name()));
        auto* tagRow = new QHBoxLayout(tag);
        tagRow->setContentsMargins(8, 4, 6, 4);
        tagRow->setSpacing(4);
        auto* tagText = plainLabel(noRole ? t.teamNoRole() : DomainLabels::role(t, group.role),
            QStringLiteral("color: white; font-size: 12px; font-weight: 700; background: transparent;"), tag);
        tagRow->addWidget(tagText, 1);
        if (!noRole) {
            auto* count = plainLabel(QString::number(group.players.size()),
                QStringLiteral("color: %1; background: white; border-radius: 8px; padding: 0 5px; font-size: 11px;"
                               " font-weight: 800;")
                    .arg(color.name()),
                tag);
            count->setObjectName(QStringLiteral("rosterRoleCount"));
            tagRow->addWidget(count);
        }
        row->addWidget(tag, 0, Qt::AlignTop);
        QStringList names;
        // Number 7 and last name "Bruni" give "#7 Bruni". The name goes in last, so a "%" followed
        // by a digit inside it is not taken for a place to fill.
        for (const TeamPlayer& p : group.players)
            names << QStringLiteral("#%1 %2").arg(p.number).arg(p.lastName);
        auto* list = plainLabel(names.isEmpty() ? QStringLiteral("\u2014") : names.join(QStringLiteral("   ")),
            QStringLiteral("color: #37474F; font-size: 13px;"), frame);
        list->setObjectName(QStringLiteral("rosterRolePlayers"));
        list->setProperty("role", group.role);
        list->setWordWrap(true);
        row->addWidget(list, 1);
        rows->addLayout(row);
    }
    // One column of tags, 110 wide unless a label of the language needs more.
    int tagWidth = 110;
    // Two passes, the first to find the widest tag and the second to apply it: hints of 84, 132
    // and 97 make all three 132 wide, while 84 and 97 leave them at 110.
    for (QFrame* tag : tags)
        tagWidth = std::max(tagWidth, tag->sizeHint().width());
    for (QFrame* tag : tags)
        tag->setFixedWidth(tagWidth);
    col->addWidget(frame);
    return box;
}

// Lists the whole staff in the order given by RosterQuery::staffInOrder, with the count in the
// caption. The card is drawn for an empty staff too, with a line that says so, and the section box
// is remembered for the tour.
QWidget* RosterScreen::buildStaffSection()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(dynamic_);
    box->setObjectName(QStringLiteral("rosterStaffSection"));
    staffSection_ = box;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(6);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(iconLabel(AppIconKind::badge, AppColors::color(AppColors::blueGrey), 18, box));
    auto* caption = plainLabel(t.teamStaffHeader(int(team_.staff.size())), QString(), box);
    caption->setObjectName(QStringLiteral("rosterStaffHeader"));
    caption->setProperty("look", QStringLiteral("groupTitle"));
    captionRow->addWidget(caption, 1);
    // The button needs a form to open as well as a page that offers editing; without staffForm it
    // would lead nowhere.
    if (offersEditing() && routines_.staffForm) {
        addStaff_ = new QPushButton(AppIcon::icon(AppIconKind::personAdd, AppColors::color(kInk), 18), t.commonAdd(), box);
        addStaff_->setObjectName(QStringLiteral("rosterAddStaff"));
        addStaff_->setProperty("look", QStringLiteral("text"));
        SessionGate::hold(addStaff_);
        connect(addStaff_, &QPushButton::clicked, this, [this] { openStaffForm(std::nullopt); });
        captionRow->addWidget(addStaff_);
    }
    col->addLayout(captionRow);
    QFrame* frame = card(QStringLiteral("rosterStaffCard"), box);
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(12, 8, 6, 8);
    rows->setSpacing(6);
    const QList<StaffMember> staff = RosterQuery::staffInOrder(team_.staff);
    if (staff.isEmpty()) {
        auto* none = plainLabel(t.teamNoStaff(), QStringLiteral("color: #78909C; font-size: 13px;"), frame);
        none->setObjectName(QStringLiteral("rosterNoStaff"));
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        rows->addWidget(none);
    }
    for (int i = 0; i < staff.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(frame);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #ECEFF1;"));
            rows->addWidget(line);
        }
        // buildStaffRow creates the row under dynamic_; adding it to this layout makes the card
        // its parent.
        rows->addWidget(buildStaffRow(staff.at(i)));
    }
    col->addWidget(frame);
    return box;
}

QWidget* RosterScreen::buildStaffRow(const StaffMember& member)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* rowWidget = new QWidget(dynamic_);
    rowWidget->setObjectName(QStringLiteral("rosterStaffRow"));
    rowWidget->setProperty("staffId", member.id);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    auto* initials = plainLabel(initialsOf(member),
        QStringLiteral("background: #37474F; color: white; border-radius: 10px; font-size: 14px; font-weight: 700;"),
        rowWidget);
    initials->setObjectName(QStringLiteral("rosterStaffInitials"));
    initials->setAlignment(Qt::AlignCenter);
    initials->setFixedSize(40, 40);
    row->addWidget(initials);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* name = plainLabel(member.fullName(), QStringLiteral("color: #263238; font-size: 14px; font-weight: 600;"), rowWidget);
    name->setObjectName(QStringLiteral("rosterStaffName"));
    // Lets a long name be cut instead of pushing the buttons on the right out of the card.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    col->addWidget(name);
    auto* role = plainLabel(TeamLabels::staffRoleLabel(t, member.role),
        QStringLiteral("color: #546E7A; background: #ECEFF1; border-radius: 6px; padding: 1px 6px; font-size: 11px;"),
        rowWidget);
    role->setObjectName(QStringLiteral("rosterStaffRole"));
    col->addWidget(role, 0, Qt::AlignLeft);
    row->addLayout(col, 1);
    const QString id = member.id;
    // Finds the member by id when a button is clicked and returns a copy, so the result stays
    // valid if team_ is replaced afterwards. For a member who is gone it gives nullopt, and the
    // click does nothing.
    auto find = [this, id]() -> std::optional<StaffMember> {
        for (const StaffMember& s : team_.staff) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    };
    // Calling and writing change nothing in the team, so these buttons do not depend on the
    // read-only state, only on a contact that is filled in.
    if (member.phone && !member.phone->isEmpty()) {
        auto* call = new QToolButton(rowWidget);
        call->setObjectName(QStringLiteral("rosterStaffCall"));
        call->setAutoRaise(true);
        call->setIcon(AppIcon::icon(AppIconKind::phone, QColor::fromRgb(0xFF2E7D32), 20));
        call->setToolTip(t.teamCallTooltip(*member.phone));
        connect(call, &QToolButton::clicked, this, [this, find] {
            if (const auto m = find())
                callStaff(*m);
        });
        row->addWidget(call);
    }
    if (member.email && !member.email->isEmpty()) {
        auto* mail = new QToolButton(rowWidget);
        mail->setObjectName(QStringLiteral("rosterStaffMail"));
        mail->setAutoRaise(true);
        mail->setIcon(AppIcon::icon(AppIconKind::mail, QColor::fromRgb(0xFF1565C0), 20));
        mail->setToolTip(t.teamWriteToTooltip(*member.email));
        connect(mail, &QToolButton::clicked, this, [this, find] {
            if (const auto m = find())
                mailStaff(*m);
        });
        row->addWidget(mail);
    }
    // With no entries to offer, the button is left out, so it cannot open an empty menu.
    if (!staffMenuValues().isEmpty()) {
        auto* menu = new QToolButton(rowWidget);
        menu->setObjectName(QStringLiteral("rosterStaffMenu"));
        menu->setAutoRaise(true);
        menu->setIcon(AppIcon::icon(AppIconKind::moreVertical, AppColors::color(AppColors::softText), 22));
        menu->setToolTip(t.teamMoreActions());
        connect(menu, &QToolButton::clicked, this, [this, menu, find] {
            const auto target = find();
            if (!target)
                return;
            const AppLocalizations& texts = AppLocale::textsOf(this);
            auto* popup = new QMenu(this);
            popup->setAttribute(Qt::WA_DeleteOnClose);
            for (const QString& value : staffMenuValues()) {
                QAction* action = MenuEntry::add(popup, editOrDeleteLook(texts, value));
                action->setData(value);
                // The action holds its own copy of the member, since `target` ends with this
                // handler, before an entry can be chosen.
                connect(action, &QAction::triggered, this, [this, value, m = *target] { runStaffAction(value, m); });
            }
            popup->popup(menu->mapToGlobal(QPoint(0, menu->height())));
        });
        row->addWidget(menu);
    }
    return rowWidget;
}

// Tells whether editing controls are shown, which is more than whether a change may be stored: it
// also holds in read-only mode while accountElsewhere does. Handlers behind those controls
// therefore check again, through SessionGate::refuse or ReadOnlyMode::active.
bool RosterScreen::offersEditing()
{
    // The read-only state changes first both ways, and the page rebuilds on its signal.
    return !ReadOnlyMode::active() || ReadOnlyMode::accountElsewhere();
}

// Gives the keys of a card's menu in the order they appear, and also serves runCardAction as the
// list of what is allowed. With all routines set, an editable page offers five entries; a page
// that offers no editing keeps "view" and "compare", plus "cert" for a player who has an expiry
// date.
QStringList RosterScreen::cardMenuValues(const TeamPlayer& player) const
{
    const bool readOnly = !offersEditing();
    QStringList values;
    if (routines_.playerDetail)
        values << QStringLiteral("view");
    if (routines_.compare)
        values << QStringLiteral("compare");
    if (routines_.certificate && (!readOnly || player.medCertExpiry))
        values << QStringLiteral("cert");
    if (!readOnly)
        values << QStringLiteral("edit") << QStringLiteral("delete");
    return values;
}

// Asks for the list again because the state can change while the menu is open. The check also
// protects the calls below: a value is in the list only when its routine is set, and calling an
// empty std::function throws.
void RosterScreen::runCardAction(const QString& value, const TeamPlayer& player)
{
    if (!cardMenuValues(player).contains(value))
        return;
    if (value == QLatin1String("view")) {
        routines_.playerDetail(this, player, team_.isCaptain(player.id));
    } else if (value == QLatin1String("compare")) {
        startOrFinishCompare(player);
    } else if (value == QLatin1String("cert")) {
        const QPointer<RosterScreen> self(this);
        // The routine may answer long after this call, so the page is checked first, and the
        // change is applied to the team_ of that moment, which keeps edits made in between. The
        // answer is true only when the change was really stored.
        routines_.certificate(this, player, [self](const TeamPlayer& changed) {
            if (!self)
                return false;
            // A player deleted meanwhile is not brought back, and nothing is said to be saved.
            const auto team = RosterEdits::updatePlayer(self->team_, changed);
            return team && self->persist(*team) == WriteResult::saved;
        });
    } else if (value == QLatin1String("edit")) {
        // The entry can be in the menu while the page is read-only, because offersEditing allows
        // it; this is where the attempt is stopped.
        if (!SessionGate::refuse(this))
            openPlayerForm(player);
    } else if (value == QLatin1String("delete")) {
        if (!SessionGate::refuse(this))
            deletePlayer(player);
    }
}

// Deleting is done by the page itself and needs no routine, so on a page that offers editing the
// list has at least that entry.
QStringList RosterScreen::staffMenuValues() const
{
    if (!offersEditing())
        return {};
    QStringList values;
    if (routines_.staffForm)
        values << QStringLiteral("edit");
    values << QStringLiteral("delete");
    return values;
}

void RosterScreen::runStaffAction(const QString& value, const StaffMember& member)
{
    if (!staffMenuValues().contains(value) || SessionGate::refuse(this))
        return;
    if (value == QLatin1String("edit"))
        openStaffForm(member);
    else
        deleteStaff(member);
}

QStringList RosterScreen::screenMenuValues() const
{
    QStringList values;
    if (routines_.exportData)
        values << QStringLiteral("export");
    // Tests the read-only state directly and not through offersEditing, so this entry goes away
    // even where the edit buttons stay. Export only hands the team out and remains.
    if (routines_.moveOrShare && !ReadOnlyMode::active())
        values << QStringLiteral("backup");
    return values;
}

void RosterScreen::runScreenAction(const QString& value)
{
    // The menu may have been opened before the state changed, so the value is checked again; this
    // also makes sure that the routine called below is set.
    if (!screenMenuValues().contains(value))
        return;
    // The file is named after the team: a name still waiting for its delayed save goes first.
    flushTeamName();
    if (value == QLatin1String("export")) {
        routines_.exportData(this, team_);
        return;
    }
    const QPointer<RosterScreen> self(this);
    // Stores a team on behalf of the routine, possibly much later. If the page is gone by then,
    // nothing is saved and the routine learns it from `refused`.
    routines_.moveOrShare(this, team_, [self](const TeamProfile& team) {
        return self ? self->persist(team) : WriteResult::refused;
    });
}

void RosterScreen::showScreenMenu()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& value : screenMenuValues()) {
        // screenMenuValues knows two keys, so whatever is not "export" is drawn as the backup
        // entry. A third key needs its own icon and texts here.
        const bool exporting = value == QLatin1String("export");
        MenuEntry::Look look;
        look.icon = exporting ? AppIconKind::share : AppIconKind::folder;
        look.title = exporting ? t.teamMenuExport() : t.teamMenuBackup();
        look.subtitle = exporting ? t.teamMenuExportSub() : t.teamMenuBackupSub();
        QAction* action = MenuEntry::add(popup, look);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { runScreenAction(value); });
    }
    popup->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
}

void RosterScreen::callStaff(const StaffMember& member)
{
    // A missing number, one that gives no link and a link that does not open all end in the same
    // notice. The order of the test matters, since the link may be read only when there is one.
    const auto link = member.phone ? ContactRules::callLink(*member.phone) : std::nullopt;
    if (!link || !UrlLauncher::open(*link))
        snack(AppLocale::texts().teamCannotOpenPhone(), true);
}

void RosterScreen::mailStaff(const StaffMember& member)
{
    // Works like callStaff, with a mail link and its own notice.
    const auto link = member.email ? ContactRules::mailLink(*member.email) : std::nullopt;
    if (!link || !UrlLauncher::open(*link))
        snack(AppLocale::texts().teamCannotOpenMail(), true);
}

// Opens the form for the given player, or for a new one when there is none. Nothing changes until
// the form answers.
void RosterScreen::openPlayerForm(const std::optional<TeamPlayer>& player)
{
    if (ReadOnlyMode::active())
        return;
    const bool captain = player && team_.isCaptain(player->id);
    QSet<int> numbers;
    QSet<QString> ids;
    for (const TeamPlayer& p : team_.players) {
        ids.insert(p.id);
        // The edited player's own number is left out, so keeping it does not count as a clash. In
        // a team with 7, 9 and 12, editing number 7 passes 9 and 12, while adding a player passes
        // all three.
        if (!player || p.id != player->id)
            numbers.insert(p.number);
    }
    const bool isNew = !player;
    PlayerFormSheet::showSheet(this, player, captain, numbers, ids, this,
        [this, isNew](const std::optional<PlayerFormAnswer>& answer) {
            // No answer means that there is nothing to save.
            if (!answer)
                return;
            // Built on team_ as it is when the answer comes, not as it was when the form opened,
            // so a change made in between is not undone.
            const RosterEdits::PlayerSaved saved
                = RosterEdits::savePlayer(team_, answer->player, answer->captain, isNew);
            (void)persist(saved.team);
            if (saved.captainMoved)
                snack(AppLocale::texts().teamNowCaptain(answer->player.fullName()));
        });
}

void RosterScreen::openStaffForm(const std::optional<StaffMember>& member)
{
    if (ReadOnlyMode::active() || !routines_.staffForm)
        return;
    const QPointer<RosterScreen> self(this);
    const bool isNew = !member;
    // Whether this is a new member is settled when the form opens, because the answer carries just
    // the member. The save starts from the team_ of the moment of the answer.
    routines_.staffForm(this, member, [self, isNew](const StaffMember& saved) {
        if (self)
            (void)self->persist(RosterEdits::saveStaff(self->team_, saved, isNew));
    });
}

// Asks first; the removal happens in the handler of the red button. The dialog is opened without
// waiting, so the handler keeps a guarded pointer to the page and a copy of the id, not the
// reference it was called with.
void RosterScreen::deletePlayer(const TeamPlayer& player)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.teamDeletePlayerTitle(), QString(), this);
    dialog->setBodyWithBold(QString(), player.fullName(),
        t.teamDeletePlayerBodySuffix() + QStringLiteral("\n\n") + t.teamCannotUndo());
    dialog->setObjectName(QStringLiteral("rosterDeletePlayerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setBadge(AppIconKind::deleteForever, AppColors::color(AppColors::danger));
    dialog->setWidthLimit(360);
    dialog->setEqualButtons();
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::outlined,
        nullptr);
    const QPointer<RosterScreen> self(this);
    const QString id = player.id;
    dialog->addButton(
        LocaleCase::upper(t, t.commonDelete()), AlertDialog::ButtonStyle::destructive,
        [self, id] {
            if (!self)
                return;
            // Read before persist, which can replace team_ with the stored team.
            const QString teamId = self->team_.id;
            // The calendar keeps the marks while the player is still stored.
            if (self->persist(RosterEdits::removePlayer(self->team_, id)) != WriteResult::saved)
                return;
            // At this point the removal is already stored, so a failure here does not bring the
            // player back; the notice tells that the rest could not be written.
            if (RosterEdits::purgeAttendances(teamId, id) == WriteResult::failed)
                self->snack(AppLocale::texts().statsSaveFailed(), true);
        },
        QColor::fromRgb(0xFFE53935));
    dialog->open();
}

// Follows deletePlayer, but a staff member has no attendances to clear afterwards. The result of
// persist can be ignored for that reason.
void RosterScreen::deleteStaff(const StaffMember& member)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.teamRemoveStaffTitle(),
        t.teamRemoveStaffBody(member.fullName(), TeamLabels::staffRoleLabel(t, member.role)), this);
    dialog->setObjectName(QStringLiteral("rosterDeleteStaffDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
        nullptr);
    const QPointer<RosterScreen> self(this);
    const QString id = member.id;
    dialog->addButton(
        LocaleCase::upper(t, t.commonRemove()), AlertDialog::ButtonStyle::destructive,
        [self, id] {
            if (self)
                (void)self->persist(RosterEdits::removeStaff(self->team_, id));
        },
        QColor::fromRgb(0xFFE53935));
    dialog->open();
}

// Two calls make one comparison: the first remembers the player in comparePick_ and shows a notice
// with a Cancel button, the second takes the pick back and opens the comparison. Choosing the same
// player twice just drops the pick, so that is a way out as well.
void RosterScreen::startOrFinishCompare(const TeamPlayer& player)
{
    NoticeHost* host = NoticeHost::of(this);
    if (!comparePick_) {
        comparePick_ = player;
        rebuild();
        // The pick holds even where no notice can be shown; it then ends with the next choice.
        if (!host)
            return;
        Notice notice;
        notice.text = AppLocale::textsOf(this).teamCompareSelected(player.fullName());
        notice.background = QColor::fromRgba(kInk);
        notice.actionLabel = AlertDialog::standardLabel(QDialogButtonBox::Cancel);
        const QPointer<RosterScreen> self(this);
        // The notice belongs to the host and not to the page, so its button may be pressed when
        // the page no longer exists.
        notice.onAction = [self] {
            if (self) {
                self->comparePick_.reset();
                self->rebuild();
            }
        };
        host->show(notice);
        return;
    }
    // Copied out before the reset, which destroys the player held in the optional. Resetting
    // before the routine runs leaves the page ready for a new comparison whatever the routine
    // does.
    const TeamPlayer first = *comparePick_;
    comparePick_.reset();
    rebuild();
    // The notice still offers to cancel a pick that has just been used up, so it is taken away.
    if (host)
        host->hideCurrent();
    if (first.id != player.id && routines_.compare)
        routines_.compare(this, first, player);
}

void RosterScreen::snack(const QString& text, bool error)
{
    showSnack(this, text, error);
}

// Drops the message when there is no context or no NoticeHost for it, so callers need not check.
// Without `error` the notice keeps its own background.
void RosterScreen::showSnack(const QWidget* context, const QString& text, bool error)
{
    NoticeHost* host = context ? NoticeHost::of(context) : nullptr;
    if (!host)
        return;
    Notice notice;
    notice.text = text;
    if (error)
        notice.background = QColor::fromRgba(kErrorNotice);
    host->show(notice);
}

// Gathers the steps for the controls that can be seen now and plays them in the order they are
// added. The result is false when the page was gone or hidden before the start, otherwise what
// SpotlightTour::show returns.
QCoro::Task<bool> RosterScreen::tour(bool detailed, bool essential)
{
    // A local of the coroutine, so it survives the wait below, while `this` may not. From here on
    // the page is reached through it.
    const QPointer<RosterScreen> self(this);
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    if (!self || !self->isVisible())
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(self);
    QList<SpotlightStep> steps;
    auto add = [&steps](QWidget* target, const QString& title, const QString& body, qreal radius) {
        // Skips what the page does not offer at the moment, such as the ranking button of a team
        // without players. isVisible does not depend on the scroll position, so a control scrolled
        // out of sight still gets its step.
        if (!target || !target->isVisible())
            return;
        SpotlightStep step;
        step.target = SpotlightTarget(target);
        step.title = title;
        step.body = body;
        step.radius = radius;
        steps << step;
    };
    add(self->nameCard_, t.teamTourTeamTitle(), t.teamTourTeamBody(), 12);
    add(self->addButton_, t.teamTourAddTitle(), t.teamTourAddBody(), 30);
    // `essential` outweighs `detailed`: with it set, the tour ends after the name card and the add
    // button, whatever the other flag says.
    if (!essential) {
        add(self->rankingButton_, t.teamTourStatsTitle(), t.teamTourStatsBody(), 24);
        add(self->menuButton_, t.teamTourMenuTitle(), t.teamTourMenuBody(), 24);
        if (detailed) {
            add(self->firstCardMenu_, t.teamTourPlayerMenuTitle(), t.teamTourPlayerMenuBody(), 24);
            // A second step on the same button, about one entry of its menu, and so only when that
            // entry exists.
            if (self->routines_.compare)
                add(self->firstCardMenu_, t.teamTourCompareTitle(), t.teamTourCompareBody(), 24);
            add(self->searchBar_, t.teamTourSearchTitle(), t.teamTourSearchBody(), 12);
            add(self->staffSection_, t.teamTourStaffTitle(), t.teamTourStaffBody(), 12);
        }
    }
    co_return co_await SpotlightTour::show(self, steps, t.teamTourSection());
}
