/*
 * Shows a match's actions and point events as a filtered list, where entries can be corrected or,
 * in read-only mode with a team chat, commented on. Corrections write to the shared match and
 * commit through its OpenMatch owner, whose changed signal leads back to a full rebuild of chips
 * and rows from the match and the current filter. Rows are created in batches as the reader
 * scrolls, so the timeline, the rows and the count of built rows must stay in step. Presses on
 * rows and filter chips arrive queued, because handling them replaces the widgets that sent them.
 * Chat answers may arrive after the screen has closed, so their callbacks hold a guarded pointer
 * to it.
 */
#include "features/scouting/ActionListScreen.h"

#include "core/AppIcon.h"
#include "features/scouting/ActionListCommentDialog.h"
#include "features/scouting/ActionListRatingSheet.h"
#include "features/scouting/ActionListRow.h"
#include "features/scouting/ActionListTimeDialog.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/actions/ActionListLabels.h"
#include "logic/actions/ActionReference.h"
#include "logic/actions/VideoTimeText.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/video/VideoLinks.h"
#include "platform/UrlLauncher.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/NoticeHost.h"
#include "widgets/NoticeRoom.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kMaxColumnWidth = 760;
const QColor kHintAccent(0x15, 0x65, 0xC0);

// Menu entries and button texts treat "&" as a shortcut mark; names may hold one.
QString literalText(QString text)
{
    // The text is taken by value, so the replacement changes a copy and the caller's string keeps
    // its single "&".
    return text.replace(u'&', QStringLiteral("&&"));
}

// Both styles hide the menu arrow that Qt draws on a button with a menu. The set, player, skill,
// rating and rotation chips show their state by colour and text alone.
QString chipStyle(bool active)
{
    return active ? QStringLiteral("QToolButton { background: #263238; color: white; border: 1px solid #263238;"
                                   " border-radius: 16px; padding: 6px 14px; font-size: 13px; font-weight: 600; }"
                                   "QToolButton::menu-indicator { image: none; width: 0px; }")
                  : QStringLiteral("QToolButton { background: white; color: #37474F; border: 1px solid #CFD8DC;"
                                   " border-radius: 16px; padding: 6px 14px; font-size: 13px; }"
                                   "QToolButton:hover { background: #ECEFF1; }"
                                   "QToolButton::menu-indicator { image: none; width: 0px; }");
}

// Retires a widget that a rebuild replaces: out of sight and out of the way of
// lookups by name at once, deleted once the event that caused the rebuild is over.
void retire(QWidget* widget)
{
    widget->hide();
    // A retired widget remains a child until the event loop deletes it. With its old name,
    // findChild() in filterChip() could return it in place of the new chip that carries the same
    // name.
    widget->setObjectName(QString());
    widget->deleteLater();
}

// A dismissible tip above the list; once closed it stays closed here and after
// restarts (the onboarding store remembers its id).
class IntroHint : public QWidget {
public:
    // The id is the key under which the dismissal is stored, so it must stay the same between runs
    // for a closed card to stay closed.
    IntroHint(const QString& id, const QString& closeTooltip, QWidget* parent)
        : QWidget(parent)
        , id_(id)
    {
        setObjectName(QStringLiteral("hintCard"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(12, 2, 12, 12);
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("hintBox"));
        card->setStyleSheet(QStringLiteral("QFrame#hintBox { background: rgba(21,101,192,0.07);"
                                           " border: 1px solid rgba(21,101,192,0.25); border-radius: 12px; }"));
        outer->addWidget(card);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 4, 10);
        row->setSpacing(10);
        auto* icon = new QLabel(card);
        icon->setPixmap(AppIcon::pixmap(AppIconKind::tip, kHintAccent, 18));
        icon->setFixedSize(18, 18);
        row->addWidget(icon, 0, Qt::AlignTop);
        text_ = new QLabel(card);
        text_->setObjectName(QStringLiteral("hintText"));
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        text_->setStyleSheet(QStringLiteral("color: #37474F; font-size: 13px; background: transparent; border: none;"));
        row->addWidget(text_, 1, Qt::AlignTop);
        auto* close = new QToolButton(card);
        close->setObjectName(QStringLiteral("hintClose"));
        close->setIcon(AppIcon::icon(AppIconKind::close, AppColors::color(AppColors::muted), 18));
        close->setIconSize(QSize(18, 18));
        close->setToolTip(closeTooltip);
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; background: transparent; }"));
        connect(close, &QToolButton::clicked, this, [this] {
            hide();
            // Not stored, the card only comes back on the next start: nothing to tell.
            static_cast<void>(OnboardingService::dismissHint(id_));
        });
        row->addWidget(close, 0, Qt::AlignTop);
        // Visibility is decided here and by the close button, nowhere else. A rebuild of the list
        // only changes the text, so it cannot bring a closed card back.
        setVisible(!OnboardingService::dismissedHints().contains(id_));
    }

    // Lets the screen swap the wording when the match gains or loses its video link, without
    // building the card again.
    QLabel* text() const { return text_; }

private:
    QString id_;
    QLabel* text_ = nullptr;
};

} // namespace

// A null owner is replaced by a fresh OpenMatch, so owner_ can be used without a check from here
// on. match_ is initialised from owner_, and members are initialised in the order of their
// declaration, so the class must declare owner_ first. The parameter has been moved from by then
// and must not be read in the body.
ActionListScreen::ActionListScreen(std::shared_ptr<OpenMatch> owner, QWidget* parent)
    : QWidget(parent)
    , owner_(owner ? std::move(owner) : std::make_shared<OpenMatch>(nullptr))
    , match_(owner_->shared())
{
    // Changes made here, on the video page or elsewhere on the live page.
    connect(owner_.get(), &OpenMatch::changed, this, &ActionListScreen::rebuild);
    setObjectName(QStringLiteral("actionListScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::color(AppColors::lightBackground));
    setPalette(pal);
    const AppLocalizations& t = texts();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar());

    // A readable column in the middle of wide windows.
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    // The spacers have stretch 0 and the column has 1, so the column takes the full width up to
    // its maximum. Beyond that the rest goes to the spacers: a body 1000 wide leaves 240 over,
    // shared by the two sides.
    body->addStretch(0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kMaxColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body->addWidget(column, 1);
    body->addStretch(0);
    root->addLayout(body, 1);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto* filterScroll = new QScrollArea(column);
    filterScroll->setObjectName(QStringLiteral("filterBar"));
    filterScroll->setFrameShape(QFrame::NoFrame);
    filterScroll->setWidgetResizable(true);
    filterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for the chips and a thin bar below them when they do not fit.
    filterScroll->setFixedHeight(60);
    filterScroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0 12px; }"
        "QScrollBar::handle:horizontal { background: #B0BEC5; border-radius: 3px; min-width: 40px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    auto* chips = new QWidget(filterScroll);
    chips->setObjectName(QStringLiteral("filterChips"));
    chips->setStyleSheet(QStringLiteral("QWidget#filterChips { background: transparent; }"));
    chipRow_ = new QHBoxLayout(chips);
    chipRow_->setContentsMargins(12, 10, 12, 4);
    chipRow_->setSpacing(8);
    // This stretch stays the last item of the row for good. It pushes the chips to the left, and
    // the code that clears and refills the row counts on it being there.
    chipRow_->addStretch(1);
    filterScroll->setWidget(chips);
    columnLayout->addWidget(filterScroll);

    auto* hint = new IntroHint(hintId(), t.miscHintGotIt(), column);
    hint_ = hint;
    hintText_ = hint->text();
    columnLayout->addWidget(hint);

    stack_ = new QStackedWidget(column);
    listScroll_ = new QScrollArea(stack_);
    listScroll_->setObjectName(QStringLiteral("actionTimeline"));
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBody_ = new QWidget(listScroll_);
    listBody_->setObjectName(QStringLiteral("timelineBody"));
    listBody_->setStyleSheet(QStringLiteral("QWidget#timelineBody { background: transparent; }"));
    listColumn_ = new QVBoxLayout(listBody_);
    listColumn_->setContentsMargins(12, 0, 12, 16);
    listColumn_->setSpacing(6);
    // As in the chip row, a permanent last item: rows are inserted before it, and it keeps a short
    // list at the top instead of spreading it over the height.
    listColumn_->addStretch(1);
    listScroll_->setWidget(listBody_);
    // The viewport paints no background of its own, so the screen's light background shows between
    // the rows.
    listScroll_->viewport()->setAutoFillBackground(false);
    // Loads the next batch once less than one viewport height is left below. With a maximum of
    // 3000 and a viewport 600 high, that starts at 2400. The first test ends the loading when
    // every timeline entry has its row.
    connect(listScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = listScroll_->verticalScrollBar();
        if (builtRows_ < int(timeline_.size()) && value >= bar->maximum() - listScroll_->viewport()->height())
            appendRows(kRowBatch);
    });
    stack_->addWidget(listScroll_);

    empty_ = new QWidget(stack_);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    // One part of the free height goes above and two parts below, so the message sits above the
    // middle: 300 spare pixels give 100 on top and 200 underneath.
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty_);
    emptyIcon->setPixmap(AppIcon::pixmap(AppIconKind::filterOff, QColor(0xB0, 0xBE, 0xC5), 56));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    emptyLabel_ = new QLabel(empty_);
    emptyLabel_->setObjectName(QStringLiteral("emptyText"));
    emptyLabel_->setTextFormat(Qt::PlainText);
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->setWordWrap(true);
    emptyLabel_->setStyleSheet(QStringLiteral("color: #78909C; font-size: 15px;"));
    emptyColumn->addWidget(emptyLabel_);
    emptyColumn->addStretch(2);
    stack_->addWidget(empty_);
    columnLayout->addWidget(stack_, 1);
    // The undo of a deletion floats at the bottom: never over a row's bin.
    root->addWidget(new NoticeRoom(this));

    // The read-only state decides what the rows offer; follow it while open.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &ActionListScreen::rebuild);

    // Needs the chip row, hint text, scroll area and stack built above, so it comes after them.
    // The first rows are built without chat; if loadChat() finds one, it rebuilds them with the
    // comment controls.
    rebuild();
    loadChat();
}

const AppLocalizations& ActionListScreen::texts() const
{
    // Before the opener places the page, the language in effect is the screens' one.
    return parentWidget() ? AppLocale::textsOf(this) : AppLocale::texts();
}

QWidget* ActionListScreen::buildTopBar()
{
    const AppLocalizations& t = texts();
    auto* bar = new TopBar(t.scoutActionsTitle(), this);
    bar->setObjectName(QStringLiteral("actionListTopBar"));
    bar->titleLabel()->setObjectName(QStringLiteral("actionListTitle"));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("actionListBack"));
    connect(back, &QToolButton::clicked, this, &ActionListScreen::leave);
    return bar;
}

// Collects the rows built so far, in timeline order, not one per timeline entry: those further
// down have no widget until the reader scrolls near them. Entries whose pointer has become null
// are left out.
QList<ActionListRow*> ActionListScreen::rows() const
{
    QList<ActionListRow*> shown;
    for (const auto& row : rows_) {
        if (row)
            shown.append(row.data());
    }
    return shown;
}

// Gives nullptr when the bar has no such chip at the moment, as with "rotation" in a match without
// rotations and with no rotation filter set.
QToolButton* ActionListScreen::filterChip(const QString& key) const
{
    return findChild<QToolButton*>(QStringLiteral("filter-") + key);
}

// An empty string means that the list is showing, whatever text the hidden label still holds from
// an earlier rebuild.
QString ActionListScreen::emptyText() const
{
    return stack_->currentWidget() == empty_ ? emptyLabel_->text() : QString();
}

// Builds the timeline anew and then replaces chips and rows to match it. Nothing is updated in
// place, so pointers to rows or chips taken before a call must not be used after it.
void ActionListScreen::rebuild()
{
    const AppLocalizations& t = texts();
    const ActionVisibility visibility = ActionVisibility::current();
    timeline_ = ActionTimeline::build(*match_, filter_, visibility);

    rebuildFilterBar(t, visibility);
    hintText_->setText(match_->hasVideo() ? t.scoutListHintVideo() : t.scoutListHintNoVideo());

    // Both values must be read before clearRows(), which sets builtRows_ to 0. Building as many
    // rows as before, and at least one batch, keeps the list long enough for the old scroll
    // position to exist again.
    const int keepRows = std::max(kRowBatch, builtRows_);
    const int scroll = listScroll_->verticalScrollBar()->value();
    clearRows();
    // The filter is not passed to holdsAnyItem(), which is how the two messages differ: one says
    // that the filter hides everything, the other that there is nothing to show at all.
    if (timeline_.empty()) {
        emptyLabel_->setText(
            ActionTimeline::holdsAnyItem(*match_, visibility) ? t.scoutNoActionsFiltered() : t.scoutNoActions());
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(listScroll_);
    appendRows(keepRows);
    // The new rows take their place with the next layout pass; keep the reader's spot.
    if (scroll > 0)
        QTimer::singleShot(0, this, [this, scroll] { listScroll_->verticalScrollBar()->setValue(scroll); });
}

// Replaces the whole bar, since the choices depend on the match and each chip's look depends on
// the filter. The order of the calls below is the order of the chips from left to right.
void ActionListScreen::rebuildFilterBar(const AppLocalizations& t, const ActionVisibility& visibility)
{
    // Stops at one item, the trailing stretch. takeAt() hands over the layout item but not its
    // widget, so the item is deleted here and the widget is retired separately.
    while (chipRow_->count() > 1) {
        QLayoutItem* item = chipRow_->takeAt(0);
        if (QWidget* widget = item->widget())
            retire(widget);
        delete item;
    }
    const Match& match = *match_;

    // Each choice pairs a menu label with a function that writes one field of the filter. This
    // lets addFilterChip() serve fields of different types without knowing them. The functions
    // capture their value by copy, as they run long after this loop.
    std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>> sets;
    for (const int set : ActionTimeline::setChoices(match, filter_.showGenericPoints, visibility))
        sets.emplace_back(t.scoutSetN(set), [set](ActionListFilter& f) { f.setNumber = set; });
    addFilterChip(QStringLiteral("set"), t.scoutFilterSet(),
        filter_.setNumber ? std::optional<QString>(t.scoutSetN(*filter_.setNumber)) : std::nullopt, sets,
        [](ActionListFilter& f) { f.setNumber.reset(); });

    std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>> players;
    for (const qint64 id : ActionTimeline::playerChoices(match))
        players.emplace_back(
            ActionListLabels::playerChoiceLabel(match, id), [id](ActionListFilter& f) { f.playerId = id; });
    addFilterChip(QStringLiteral("player"), t.scoutFilterPlayer(),
        filter_.playerId ? std::optional<QString>(ActionListLabels::playerChoiceLabel(match, *filter_.playerId))
                         : std::nullopt,
        players, [](ActionListFilter& f) { f.playerId.reset(); });

    // Skills and ratings offer their complete fixed lists, whether or not the match holds such an
    // action, so a choice here can lead to an empty list. Sets, players and rotations are asked
    // from the match.
    std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>> skills;
    for (const Skill skill : kAllSkills)
        skills.emplace_back(DomainLabels::skill(t, skill), [skill](ActionListFilter& f) { f.skill = skill; });
    addFilterChip(QStringLiteral("skill"), t.scoutFilterSkill(),
        filter_.skill ? std::optional<QString>(DomainLabels::skill(t, *filter_.skill)) : std::nullopt, skills,
        [](ActionListFilter& f) { f.skill.reset(); });

    std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>> ratings;
    for (const Evaluation rating : kAllEvaluations)
        ratings.emplace_back(evaluationSymbol(rating), [rating](ActionListFilter& f) { f.rating = rating; });
    addFilterChip(QStringLiteral("rating"), t.scoutFilterRating(),
        filter_.rating ? std::optional<QString>(evaluationSymbol(*filter_.rating)) : std::nullopt, ratings,
        [](ActionListFilter& f) { f.rating.reset(); });

    // An active rotation filter keeps its chip even when its last action is gone,
    // so it can still be cleared.
    const std::vector<int> rotations = ActionTimeline::rotationsPresent(match, visibility);
    if (!rotations.empty() || filter_.rotation) {
        std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>> choices;
        // The filter counts rotations from 0 and the labels from 1: a stored 0 is shown as
        // rotation 1. The chip's active label below needs the same shift.
        for (const int rotation : rotations)
            choices.emplace_back(
                t.scoutFilterRotationN(rotation + 1), [rotation](ActionListFilter& f) { f.rotation = rotation; });
        addFilterChip(QStringLiteral("rotation"), t.scoutFilterRotation(),
            filter_.rotation ? std::optional<QString>(t.scoutFilterRotationN(*filter_.rotation + 1)) : std::nullopt,
            choices, [](ActionListFilter& f) { f.rotation.reset(); });
    }

    if (ActionTimeline::holdsGenericPoints(match, visibility))
        addGenericToggle(t);
}

// Adds one drop-down chip. An activeLabel means that the filter is set: its text replaces the
// title and the chip is drawn dark. Without one the chip shows the title. The accessible name
// stays the title in both cases, so the kind of filter remains known when the text shows a value.
void ActionListScreen::addFilterChip(const QString& key, const QString& title,
    const std::optional<QString>& activeLabel,
    const std::vector<std::pair<QString, std::function<void(ActionListFilter&)>>>& choices,
    const std::function<void(ActionListFilter&)>& clear)
{
    const AppLocalizations& t = texts();
    auto* chip = new QToolButton(chipRow_->parentWidget());
    chip->setObjectName(QStringLiteral("filter-") + key);
    chip->setText(literalText(activeLabel.value_or(title)));
    chip->setAccessibleName(title);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setPopupMode(QToolButton::InstantPopup);
    chip->setProperty("active", activeLabel.has_value());
    chip->setStyleSheet(chipStyle(activeLabel.has_value()));
    auto* menu = new QMenu(chip);
    QAction* all = menu->addAction(literalText(t.scoutFilterAll(title)));
    // Queued, because setFilter() rebuilds the bar and retires this chip together with the menu
    // that is still handling the click. The function is copied, as the reference parameter ends
    // with this call.
    connect(
        all, &QAction::triggered, this, [this, clear] { setFilter(clear); }, Qt::QueuedConnection);
    // The init-capture copies the function out of the structured binding, which C++17 does not let
    // a lambda capture by name. The copy also outlives the caller's vector of choices.
    for (const auto& [label, apply] : choices) {
        QAction* entry = menu->addAction(literalText(label));
        connect(
            entry, &QAction::triggered, this, [this, apply = apply] { setFilter(apply); }, Qt::QueuedConnection);
    }
    chip->setMenu(menu);
    // Inserts just before the stretch. With only the stretch there, count is 1 and the chip goes
    // to index 0; the next one finds a count of 2 and goes to index 1, so call order becomes
    // display order.
    chipRow_->insertWidget(chipRow_->count() - 1, chip);
}

// Unlike the menu chips this one is a plain on/off switch. Its checked state, icon and colours are
// all taken from the filter, and a click flips the filter's flag rather than reading the button,
// so the filter remains the one source of the state.
void ActionListScreen::addGenericToggle(const AppLocalizations& t)
{
    auto* toggle = new QToolButton(chipRow_->parentWidget());
    toggle->setObjectName(QStringLiteral("filter-generic"));
    toggle->setText(literalText(t.scoutGenericPoints()));
    toggle->setCheckable(true);
    toggle->setChecked(filter_.showGenericPoints);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const bool on = filter_.showGenericPoints;
    toggle->setIcon(AppIcon::icon(on ? AppIconKind::check : AppIconKind::add,
        on ? QColor(Qt::white) : AppColors::color(AppColors::bodyText), 16));
    toggle->setIconSize(QSize(16, 16));
    toggle->setStyleSheet(chipStyle(on));
    connect(
        toggle, &QToolButton::clicked, this,
        [this] { setFilter([](ActionListFilter& f) { f.showGenericPoints = !f.showGenericPoints; }); },
        Qt::QueuedConnection);
    chipRow_->insertWidget(chipRow_->count() - 1, toggle);
}

// The way chips and the toggle change the filter. The count and the scroll position are reset
// before the rebuild, which would otherwise keep the old number of rows and return to the old
// position in a list that now has other entries.
void ActionListScreen::setFilter(const std::function<void(ActionListFilter&)>& change)
{
    change(filter_);
    builtRows_ = 0;
    listScroll_->verticalScrollBar()->setValue(0);
    rebuild();
}

// Rows leave the layout at once although their deletion is deferred. Otherwise the old ones would
// still count as layout items while the new ones are inserted.
void ActionListScreen::clearRows()
{
    for (const auto& row : rows_) {
        if (row) {
            listColumn_->removeWidget(row);
            retire(row);
        }
    }
    rows_.clear();
    builtRows_ = 0;
}

// Builds the next rows, starting after those already there and stopping at the end of the
// timeline. With 70 entries, 50 built and a count of 50, end is 70 and 20 rows are added.
void ActionListScreen::appendRows(int count)
{
    const AppLocalizations& t = texts();
    const bool readOnly = ReadOnlyMode::active();
    const bool chat = chat_.has_value();
    const bool hasVideo = match_->hasVideo();
    const int end = std::min<int>(int(timeline_.size()), builtRows_ + count);
    for (int i = builtRows_; i < end; ++i) {
        const ActionListItem& item = timeline_[size_t(i)];
        ActionListRowControls controls;
        controls.hasVideo = hasVideo;
        controls.editsSecond = !readOnly;
        controls.showsDelete = !readOnly;
        // Delete and comment exclude each other: the first needs an editable match, the second
        // read-only mode with a chat. In read-only mode without a chat a row offers neither.
        controls.showsComment = readOnly && chat;
        if (item.isAction()) {
            // A tap either changes the rating or, in read-only mode, suggests one through the
            // chat, so read-only without a chat leaves the badge inert. Point events skip this
            // block and keep the default, a badge that does not react.
            controls.badgeReacts = ActionListLabels::ratingCanChange(item.action->skill) && (!readOnly || chat);
            controls.badgeTooltip = readOnly ? t.scoutEvalSuggestTitle() : t.scoutChangeEvalTitle();
        }
        auto* row = new ActionListRow(t, *match_, item, controls, listBody_);
        connectRow(row);
        listColumn_->insertWidget(listColumn_->count() - 1, row);
        rows_.append(row);
    }
    builtRows_ = end;
}

// Wires a row to the operations of the screen. The handlers capture the action or event, not the
// row, as the row may be retired by the time they run.
void ActionListScreen::connectRow(ActionListRow* row)
{
    const ActionListItem item = row->item();
    // Queued: each operation rebuilds the list, which retires the row that asked.
    constexpr auto queued = Qt::QueuedConnection;
    if (item.isAction()) {
        const ActionPtr action = item.action;
        // The mode is read when the tap is handled, not when the row is wired, so it decides
        // between change and suggestion by the state at that moment.
        connect(
            row, &ActionListRow::badgePressed, this,
            [this, action] { changeEvaluation(action, ReadOnlyMode::active()); }, queued);
        connect(
            row, &ActionListRow::playPressed, this,
            [this, action] {
                // A play press on an action without a stored second does nothing; in editable mode
                // the row reports editSecondPressed for that case instead.
                if (action->videoSeconds)
                    openVideoAt(*action->videoSeconds);
            },
            queued);
        connect(
            row, &ActionListRow::editSecondPressed, this, [this, action] { editSecond(action); }, queued);
        connect(
            row, &ActionListRow::deletePressed, this, [this, action] { deleteAction(action); }, queued);
        connect(
            row, &ActionListRow::commentPressed, this,
            [this, action] {
                // The key below reads the team id from chat_, so the optional must hold a value
                // before it is dereferenced.
                if (!chat_)
                    return;
                comment(ActionReference::actionKey(chat_->localTeamId, *match_, *action),
                    ActionReference::actionLabel(texts(), *match_, *action), action->videoSeconds);
            },
            queued);
        return;
    }
    // A row that is not an action must carry a point event, since it is dereferenced unchecked.
    // The event is copied: the handlers work with this value and find the match's own entry by
    // equality. badgePressed is left unconnected because the badge does not react on these rows.
    const GenericEvent event = *item.generic;
    connect(
        row, &ActionListRow::playPressed, this,
        [this, event] {
            if (event.videoSeconds)
                openVideoAt(*event.videoSeconds);
        },
        queued);
    connect(
        row, &ActionListRow::editSecondPressed, this, [this, event] { editSecondGeneric(event); }, queued);
    connect(
        row, &ActionListRow::deletePressed, this, [this, event] { deleteGeneric(event); }, queued);
    connect(
        row, &ActionListRow::commentPressed, this,
        [this, event] {
            if (!chat_)
                return;
            comment(ActionReference::genericKey(chat_->localTeamId, *match_, event),
                ActionReference::genericLabel(texts(), *match_, event), event.videoSeconds);
        },
        queued);
}

// --- Corrections -------------------------------------------------------------

void ActionListScreen::commitWithUndo(const QString& doneText, std::function<bool(Match&)> revert)
{
    // Runs also after the list was closed: the match belongs to the live page.
    auto undo = [owner = owner_, revert = std::move(revert)] {
        // The revert function tells whether it changed anything; only then is there something to
        // commit. The captured owner keeps the match alive for as long as the notice or anyone
        // else holds this function.
        if (revert(owner->match()))
            owner->commit();
    };
    // The earlier notice goes before the new change is committed, so an undo still on offer cannot
    // belong to an older correction.
    NoticeHost* host = NoticeHost::of(this);
    if (host)
        host->clear();
    // The commit comes first in the condition so that it runs even when there is no notice host.
    // If it reports failure, no undo notice is shown. undo is not moved here because the notice
    // below needs it too.
    if (!owner_->commit(undo) || !host)
        return;
    Notice notice;
    notice.text = doneText;
    notice.actionLabel = texts().scoutUndo();
    notice.onAction = std::move(undo);
    host->show(std::move(notice));
}

// Removes the action from the match, then commits. The undo function holds the shared pointer, so
// the removed action stays alive and the same object is added back, with its rating and video
// second. If nothing was removed, there is neither a commit nor a notice.
void ActionListScreen::deleteAction(const ActionPtr& action)
{
    if (!action || !match_->removeAction(action))
        return;
    commitWithUndo(ActionListLabels::actionDeleted(texts(), *match_, *action),
        [action](Match& match) { return match.addAction(action); });
}

void ActionListScreen::deleteGeneric(const GenericEvent& event)
{
    if (!match_->removeGenericEvent(event))
        return;
    // Undo appends the event at the end of genericEvents instead of at its old index, so code that
    // relies on positions in that vector must not expect them to survive a delete and undo.
    commitWithUndo(ActionListLabels::pointDeleted(texts(), *match_, event), [event](Match& match) {
        match.genericEvents.push_back(event);
        return true;
    });
}

// Opens the rating sheet for both modes. With suggest set, the choice goes to a chat message and
// the match stays as it is; otherwise it is written to the action. The rating current at opening
// is kept, and picking it again ends without any effect.
void ActionListScreen::changeEvaluation(const ActionPtr& action, bool suggest)
{
    if (!action || !ActionListLabels::ratingCanChange(action->skill))
        return;
    if (suggest && !chat_)
        return;
    const AppLocalizations& t = texts();
    const Evaluation current = action->evaluation;
    auto* sheet = new ActionListRatingSheet(t, suggest ? t.scoutEvalSuggestTitle() : t.scoutChangeEvalTitle(),
        ActionListLabels::ratingChoices(action->skill, current), current, this);
    QPointer<ActionListScreen> self(this);
    // Queued, so the sheet finishes handling the press before a further dialog opens or the list
    // is rebuilt.
    connect(
        sheet, &ActionListRatingSheet::chosen, this,
        [self, action, current, suggest](Evaluation rating) {
            if (!self || rating == current)
                return;
            if (suggest)
                self->confirmSuggestion(action, rating);
            else
                self->applyEvaluation(action, rating);
        },
        Qt::QueuedConnection);
    sheet->open();
}

// Compares with the action's rating as it is now, which may differ from the one the sheet was
// opened with. An equal rating would give a commit and an undo that change nothing.
void ActionListScreen::applyEvaluation(const ActionPtr& action, Evaluation rating)
{
    const Evaluation old = action->evaluation;
    if (old == rating)
        return;
    // Rows and match share the action through its pointer, so the write is seen by both at once.
    // Writes to an existing action, here, in the undo and in editSecond(), go through
    // changeInPlace().
    owner_->changeInPlace([&] { action->evaluation = rating; });
    // The revert writes through the captured pointer and so ignores its Match argument. It returns
    // true so that the undo is committed as well.
    commitWithUndo(texts().scoutEvalChanged(evaluationSymbol(old), evaluationSymbol(rating)),
        [owner = owner_, action, old](Match&) {
            owner->changeInPlace([&] { action->evaluation = old; });
            return true;
        });
}

// Label, key and both ratings are fixed when the dialog opens, so the message sent describes the
// action as the user saw it, even if the match changes meanwhile.
void ActionListScreen::confirmSuggestion(const ActionPtr& action, Evaluation proposed)
{
    if (!chat_)
        return;
    const AppLocalizations& t = texts();
    const Evaluation current = action->evaluation;
    const QString label = ActionReference::actionLabel(t, *match_, *action);
    const QString key = ActionReference::actionKey(chat_->localTeamId, *match_, *action);
    const QString sentence = t.scoutEvalSuggestBody(label, evaluationSymbol(current), evaluationSymbol(proposed));
    auto* dialog = new ActionListCommentDialog(t, ActionListCommentDialog::suggestionLayout(t, sentence), this);
    dialog->setObjectName(QStringLiteral("suggestionDialog"));
    connect(dialog, &ActionListCommentDialog::sendRequested, this,
        [this, label, key, current, proposed](const QString& note) {
            // The note is optional: an empty one is passed on and the suggestion is still sent,
            // whereas comment() drops an empty text.
            send(ActionReference::suggestionBody(texts(), label, current, proposed, note), key, label);
        });
    dialog->open();
}

void ActionListScreen::editSecond(const ActionPtr& action)
{
    if (!action || ReadOnlyMode::active())
        return;
    auto* dialog = new ActionListTimeDialog(texts(), ActionListTimeDialog::Subject::action, action->videoSeconds, this);
    // Serves both buttons of the dialog: a value sets the second, nullopt clears it. It commits
    // directly, so a time change shows no undo notice.
    auto apply = [this, action](std::optional<int> second) {
        owner_->changeInPlace([&] { action->videoSeconds = second; });
        owner_->commit();
    };
    connect(dialog, &ActionListTimeDialog::removeRequested, this, [apply] { apply(std::nullopt); });
    connect(dialog, &ActionListTimeDialog::saveRequested, this, [this, apply](const QString& text) {
        // An unreadable text must stop here. Passed on, its nullopt would mean "remove" to apply()
        // and wipe the stored time.
        const std::optional<int> second = VideoTimeText::parse(text);
        if (!second) {
            AppFeedback::info(this, texts().scoutVideoTimeInvalid());
            return;
        }
        apply(second);
    });
    dialog->open();
}

void ActionListScreen::editSecondGeneric(const GenericEvent& event)
{
    if (ReadOnlyMode::active())
        return;
    auto* dialog = new ActionListTimeDialog(texts(), ActionListTimeDialog::Subject::point, event.videoSeconds, this);
    // Point events are values: the one to change is the first equal to the row's,
    // looked up when the dialog closes.
    auto apply = [this, event](std::optional<int> second) {
        auto& events = match_->genericEvents;
        const auto found = std::find(events.begin(), events.end(), event);
        // The event may have been deleted while the dialog was open; then nothing is written or
        // committed.
        if (found == events.end())
            return;
        found->videoSeconds = second;
        owner_->commit();
    };
    connect(dialog, &ActionListTimeDialog::removeRequested, this, [apply] { apply(std::nullopt); });
    connect(dialog, &ActionListTimeDialog::saveRequested, this, [this, apply](const QString& text) {
        // As in editSecond(), an unreadable text ends with a message, since its nullopt would
        // clear the time.
        const std::optional<int> second = VideoTimeText::parse(text);
        if (!second) {
            AppFeedback::info(this, texts().scoutVideoTimeInvalid());
            return;
        }
        apply(second);
    });
    dialog->open();
}

void ActionListScreen::openVideoAt(int seconds)
{
    const std::optional<QString>& link = match_->videoUrl;
    // YouTube links go to the browser at the given second and end here, even if no such address
    // can be formed. Other links are shown in the video page.
    if (isYouTubeUrl(link)) {
        // The outcome of handing the link to the browser is not reported here.
        if (const auto at = youTubeUrlAtSecond(link, seconds))
            UrlLauncher::open(QUrl(*at));
        return;
    }
    PageNavigator* navigator = PageNavigator::of(this);
    // Both the navigator and the page factory can be absent, and the factory may return no page;
    // in each case the tap has no effect.
    if (!navigator || !openVideo_)
        return;
    // The video page stores its link changes through the owner, which rebuilds the rows.
    if (QWidget* page = openVideo_(owner_, seconds))
        navigator->push(page);
}

// --- Team chat ---------------------------------------------------------------

void ActionListScreen::loadChat()
{
    if (!ReadOnlyMode::active())
        return;
    // The answer can arrive after the screen was closed, so the callback holds a guarded pointer
    // and tests it before anything else.
    QPointer<ActionListScreen> self(this);
    ChatService::instance().resolveActiveTeam([self](std::optional<ActiveTeamContext> context) {
        // The owner's own team is edited, not commented.
        if (!self || !context || context->owner)
            return;
        // The rows were built before the chat was known. The rebuild gives them their comment
        // buttons and makes the rating badges react, so chat_ has to be set first.
        self->chat_ = std::move(context);
        self->rebuild();
    });
}

// The header is built once and used twice, above the input field's dialog content and as the first
// line of the message, so what the reader is shown and what is sent agree. The typed text follows
// on the next line.
void ActionListScreen::comment(const QString& key, const QString& label, std::optional<int> videoSecond)
{
    const AppLocalizations& t = texts();
    const QString header = ActionReference::commentHeader(label, videoSecond);
    auto* dialog = new ActionListCommentDialog(t, ActionListCommentDialog::commentLayout(t, header), this);
    dialog->setObjectName(QStringLiteral("commentDialog"));
    connect(dialog, &ActionListCommentDialog::sendRequested, this, [this, header, key, label](const QString& text) {
        if (text.isEmpty())
            return;
        send(header + u'\n' + text, key, label);
    });
    dialog->open();
}

// Both comments and rating suggestions end here. The key identifies the action or event the
// message is about, and the label names it for readers. Without a chat nothing is sent and no
// message appears.
void ActionListScreen::send(const QString& body, const QString& key, const QString& label)
{
    if (!chat_)
        return;
    QPointer<ActionListScreen> self(this);
    ChatService::instance().send(
        chat_->onlineTeamId, body, key, ActionReference::targetLabel(label), [self](const ChatSendResult& result) {
            if (!self)
                return;
            // A failure shows the service's own text when it gives one, and a general message when
            // that text is empty.
            if (result.sent)
                AppFeedback::success(self, self->texts().scoutCommentSent());
            else
                AppFeedback::problem(self, result.errorMessage.isEmpty() ? self->texts().chatErrSendFailed()
                                                                         : result.errorMessage);
        });
}

// Pops only when this page is on top, as pop() would otherwise take away another page. Without a
// navigator, or when covered, the widget closes itself.
void ActionListScreen::leave()
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
    else
        close();
}
