/*
 * Shows the stored matches as cards that can be sorted, filtered, selected and opened, and passes
 * the user's choices to the routines it was given. refreshMatches reads summaries into matches_,
 * buildBody makes the widgets around them, relist arranges them into order_, and cards_ holds the
 * cards built so far, card n showing matches_[order_[n]]. In the default order a first part is
 * read and painted, then the rest is read on a worker and joined by takeRest. Rows move with each
 * arrangement, so callbacks that wait keep a match id and look the row up again.
 */
#include "features/archive/MatchArchiveScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/ArchiveFilterBar.h"
#include "features/archive/ArchiveMatchFiles.h"
#include "features/archive/ArchiveVideos.h"
#include "features/archive/MatchCard.h"
#include "features/archive/PlannedMatchSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/archive/ArchiveList.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/KeptMatchRead.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/DeleteWithUndo.h"
#include "widgets/EdgeShadow.h"
#include "widgets/FocusRing.h"
#include "widgets/HeldKeys.h"
#include "widgets/HintCard.h"
#include "widgets/MenuEntry.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr QRgb kBackground = 0xFFF8F9FA;
constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kEmpty = 0xFF90A4AE;
constexpr QRgb kDanger = 0xFFFF5252;
constexpr QRgb kDeleteButton = 0xFFF44336;
constexpr QRgb kUnavailable = 0xFF263238;
constexpr QRgb kSelectionBar = 0xFF455A64;
constexpr QRgb kExportIcon = 0xFFE8862B;
constexpr QRgb kImportIcon = 0xFF1565C0;
// Cards are built in batches as the list scrolls towards its end, so a long
// archive shows (and re-lists after a filter change) as fast as a short one.
constexpr int kCardBatch = 8;
const QString kHintId = QStringLiteral("archive_match_actions");

QLabel* centredText(const QString& text, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from reading a folder path or a translated text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(15);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return label;
}

// A centred icon over a text, for the list's empty states.
QWidget* emptyState(AppIconKind icon, QLabel* text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto* picture = new QLabel(box);
    picture->setPixmap(AppIcon::pixmap(icon, QColor::fromRgba(kEmpty), 64));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    // The label was made with another parent; moving it into the box lets it be hidden and deleted
    // together with the icon.
    text->setParent(box);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

// The spinner shown while the matches are still being listed: above those already
// listed, or alone in the middle.
QWidget* loadingRow(QWidget* parent, bool alone)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("match-list-loading"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 0);
    // The lone spinner is the larger one, 36 against 24, because nothing else fills the page.
    line->addWidget(alone ? new BusySpinner(36, 3, row) : new BusySpinner(24, 2.5, row), 0, Qt::AlignCenter);
    return row;
}

} // namespace

MatchArchiveScreen::MatchArchiveScreen(Routines routines, QWidget* parent)
    : QWidget(parent)
    , routines_(std::move(routines))
    , sortMode_(ArchiveList::kDefaultSort)
    , filterMode_(ArchiveList::kDefaultFilter)
{
    setObjectName(QStringLiteral("match-list"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    setPalette(palette);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    // Without an active team the names and the captain's number keep their initial values.
    if (const std::optional<TeamProfile> team = TeamsService::loadActive()) {
        teamName_ = team->teamName;
        displayName_ = team->displayName();
        captainNumber_ = team->captainNumber();
    }
    readOnly_ = ReadOnlyMode::active();
    // Another program may let go of the database at any time: the list follows
    // without the user having to leave and come back.
    retry_ = new QTimer(this);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &MatchArchiveScreen::refreshMatches);
    // The filling builds missing summaries in the background. Its end matters here if the last
    // listing was still waiting for some, and then the list is read again.
    connect(MatchCardFill::instance(), &MatchCardFill::finished, this, [this] {
        if (listPending_)
            refreshMatches();
    });
    // The order counts: buildBody inserts at position 1 of the column, so the top bar has to be
    // there already, and the bottom panel is appended after both. The drawer comes later still,
    // which is why buildBody and updateDrawer test for it.
    rebuildTopBar();
    refreshMatches();
    rebuildBottom();
    drawer_ = new ArchiveDrawer(this);
    connect(drawer_, &ArchiveDrawer::chosen, this, &MatchArchiveScreen::openArea);
    updateDrawer();
    FocusRing::attach(this);

    // A followed team turned read-only (or back) changes the menus, the hint that
    // names them, the video buttons and the new-match button; a viewer sees fewer
    // drawer entries.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, [this] {
        // The drawer is updated before the comparison, because it also shows whether the user is a
        // viewer, which can change while the read-only state stays the same.
        updateDrawer();
        if (readOnly_ == ReadOnlyMode::active())
            return;
        // readOnly_ is the state the present widgets were built for. It has to be set before the
        // two rebuilds, which read it.
        readOnly_ = ReadOnlyMode::active();
        buildBody();
        rebuildBottom();
    });

    // The tours are kept outside this object and may be asked for after it has gone, so they hold
    // a guarded pointer.
    const QPointer<MatchArchiveScreen> self(this);
    tours_.add(QStringLiteral("archive"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("archive:detail"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("archive:essential"), [self] { return tour(self, true); });
    tours_.add(QStringLiteral("howto"), [self] { return howToTour(self); });
}

// Tells a read still running on the worker to stop. The worker holds its own share of the flag, so
// the flag outlives the screen.
MatchArchiveScreen::~MatchArchiveScreen() { *restStop_ = true; }

bool MatchArchiveScreen::firstScreenfulFirst() const
{
    // Reading a first part is possible in the default sort and filter alone; in another
    // arrangement a match not yet read could belong at the top.
    return sortMode_ == ArchiveList::kDefaultSort && filterMode_ == ArchiveList::kDefaultFilter;
}

void MatchArchiveScreen::refreshMatches()
{
    // Each listing gets a new number. Work queued or running for an earlier one compares its
    // number with this and drops its result.
    ++listing_;
    // A read of the rest still under way is given up.
    *restStop_ = true;
    // A new flag is made instead of resetting the old one, which the earlier worker still watches
    // and must go on seeing as true.
    restStop_ = std::make_shared<std::atomic_bool>(false);
    // With no team at all (a team list that cannot be read), every stored match. In
    // the order the list first shows, the matches it shows first are read and painted
    // before the rest: a long archive shows as soon as a short one.
    bool whole = true;
    // The default arrangement may stop reading early; the other branch reads the whole list at
    // once, and `whole` then stays true.
    if (firstScreenfulFirst()) {
        const DateTime now = Clock::now();
        // Both counters live outside the lambda so that a later call goes on where the last one
        // stopped. If the first call sees five summaries with two upcoming, past is 3 and counted
        // is 5; a call with six then looks at the sixth alone.
        int past = 0;
        size_t counted = 0;
        // Upcoming fixtures are listed last: the screenful is of the others.
        const auto enough = [&past, &counted, now](const std::vector<MatchSummary>& read) {
            for (; counted < read.size(); ++counted)
                past += read[counted].isUpcoming(now) ? 0 : 1;
            return past >= kFirstRows;
        };
        matches_ = DatabaseManager::getFirstListedMatchSummaries(enough, &listPending_, &whole);
    } else {
        matches_ = DatabaseManager::getListedMatchSummaries(&listPending_);
    }
    // restPending_ says that matches are missing from matches_, restAfterPaint_ that the next
    // paint should start reading them. Both are set before listed, which decides by them.
    restPending_ = !whole;
    restAfterPaint_ = restPending_;
    listed();
    buildBody();
}

void MatchArchiveScreen::listed()
{
    // The missing summaries are built once the whole list is on screen, not before.
    fillAfterPaint_ = listPending_ && !restPending_ && !MatchCardFill::running();
    // The work is started from paintEvent, so a repaint is requested in case nothing else causes
    // one.
    if (fillAfterPaint_ || restAfterPaint_)
        update();
    // While the database cannot be used the timer calls refreshMatches again and again; the first
    // listing that finds it usable stops it.
    if (DatabaseManager::unavailable())
        retry_->start();
    else
        retry_->stop();
}

void MatchArchiveScreen::readRestAside()
{
    // relist may have read the rest itself since this call was queued.
    if (!restPending_)
        return;
    // On a connection of its own: the window shows the first screenful and answers
    // meanwhile. A read that finds a match without a current summary, or one that
    // cannot be read, leaves the list to the store's own read, which builds or
    // reports them.
    const QString file = DatabaseManager::filePath();
    // Everything the worker needs is copied into locals here, so the lambda that runs on the other
    // thread does not touch the screen.
    KeptMatchRead::Which which;
    which.teamId = TeamsService::activeId();
    const std::shared_ptr<std::atomic_bool> stop = restStop_;
    struct Rest {
        KeptMatchRead::Result result;
        std::vector<MatchSummary> summaries;
    };
    // Kept to recognise, once the worker is done, whether the list has been read again meanwhile.
    const int listing = listing_;
    (void)QtConcurrent::run([file, which, stop] {
        Rest rest;
        rest.result = KeptMatchRead::forEach(
            file, which, [&rest](const KeptMatchRead::Row& row) { rest.summaries.push_back(row.summary); }, *stop);
        return rest;
    }).then(this, [this, listing](Rest rest) {
        // This part runs in the screen's thread. The number catches a newer refreshMatches, and
        // restPending_ catches a rest that was already read by readRest.
        if (listing != listing_ || !restPending_)
            return;
        // The worker's list is used only if it ran to its end and each row had a readable, current
        // summary. A single row rebuilt from text is enough to fall back to the store's read.
        if (!rest.result.done() || rest.result.fromText > 0 || rest.result.unreadable > 0) {
            readRest();
            return;
        }
        // None of the rows lacked a summary, so there is nothing left to fill.
        listPending_ = false;
        takeRest(std::move(rest.summaries));
    });
}

void MatchArchiveScreen::readRest()
{
    // Reads the whole list in the window's thread and blocks until it is there, for callers that
    // cannot wait for the worker or cannot use its result.
    if (!restPending_)
        return;
    bool pending = false;
    std::vector<MatchSummary> whole = DatabaseManager::getListedMatchSummaries(&pending);
    listPending_ = pending;
    takeRest(std::move(whole));
}

void MatchArchiveScreen::takeRest(std::vector<MatchSummary> whole)
{
    // Both flags are cleared before anything below runs: relist would otherwise call readRest
    // again, which leads back here.
    restPending_ = false;
    restAfterPaint_ = false;
    // Copies of what the cards show are taken before matches_ is replaced, because shownMatch
    // resolves a row through order_ into matches_, and the old indexes mean nothing in the new
    // list.
    std::vector<MatchSummary> onCards;
    for (size_t row = 0; row < cards_.size(); ++row)
        onCards.push_back(shownMatch(int(row)));
    matches_ = std::move(whole);
    listed();
    // A list that now needs a spinner or an empty state is built again.
    if (!filterBar_ || matches_.empty() || listPending_) {
        buildBody();
        return;
    }
    order_ = ArchiveList::arrange(matches_, sortMode_, filterMode_, teamName_, Clock::now());
    // The cards may stay if the new arrangement begins with exactly the matches they show. Cards
    // for A, B, C stay when the order becomes A, B, C, D, but not when it becomes A, D, B, C or
    // when the summary of B has changed.
    const bool sameCards = order_.size() >= onCards.size()
                           && std::equal(onCards.begin(), onCards.end(), order_.begin(),
                               [this](const MatchSummary& card, int at) { return card == matches_[size_t(at)]; });
    if (!sameCards) {
        relist();
        return;
    }
    // The cards show what they showed, where the user may have scrolled to already;
    // the filters and what is built further down follow every match.
    filterBar_->setChosen(sortMode_, filterMode_);
    filterBar_->setTeamFiltersEnabled(ArchiveList::teamRelativeFiltersAvailable(matches_, teamName_));
    fillList();
    // New matches now follow the last card. If the user has already scrolled down to it, the next
    // batch is built without waiting for another scroll.
    if (scrolledNearTheEnd())
        buildMoreCards();
    update();
}

void MatchArchiveScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The flag is cleared before the work is queued, so further paints do not queue it twice. The
    // zero timer lets this paint finish first, and the listing number drops the call if the list
    // is read again before it runs.
    if (restAfterPaint_) {
        // The rest once the first screenful is on the screen.
        restAfterPaint_ = false;
        const int listing = listing_;
        QTimer::singleShot(0, this, [this, listing] {
            if (listing == listing_)
                readRestAside();
        });
    }
    // Queued for the same reason: the work starts from the event loop, outside the paint.
    if (fillAfterPaint_) {
        fillAfterPaint_ = false;
        QTimer::singleShot(0, this, [] { MatchCardFill::start(); });
    }
}

void MatchArchiveScreen::reloadTeamName()
{
    // Takes over a changed team name, which decides what the side-dependent filters mean. The
    // stored matches are looked at here just to see whether those filters still work; matches_
    // stays as it is.
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    const QString name = team ? team->teamName.trimmed() : QString();
    // Whether any stored match resolves to a side for the name as it is now; the list
    // itself is read again by refreshMatches.
    const bool found = !name.isEmpty()
                       && ArchiveList::teamRelativeFiltersAvailable(DatabaseManager::getMatchSummariesOfActiveTeam(), name);
    teamName_ = name;
    displayName_ = team ? team->displayName().trimmed() : QString();
    captainNumber_ = team ? team->captainNumber() : std::nullopt;
    // The bar offers no such filter when no match resolves to a side, so a chosen one would leave
    // an empty list with its chip disabled. The default filter takes its place before the body is
    // built.
    if (!found && ArchiveList::isTeamRelativeFilter(filterMode_))
        filterMode_ = ArchiveList::kDefaultFilter;
    buildBody();
    updateDrawer();
}

void MatchArchiveScreen::buildBody()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The old body stays in the column until the new one is complete, and is taken out near the
    // end of this function.
    QWidget* old = body_;
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("archive-body"));
    // These pointers lead into the old body, which is deleted later. They are cleared first
    // because some of the branches below do not set them again, and other methods take null as "no
    // list".
    filterBar_ = nullptr;
    hint_ = nullptr;
    scroll_ = nullptr;
    listBox_ = nullptr;
    rows_ = nullptr;
    noneFiltered_ = nullptr;
    // The cards are not deleted here; they are children of the old body and go with it.
    cards_.clear();
    order_.clear();

    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A folder that cannot be written is no other program's doing: named as what it is.
    const bool readOnlyFolder = DatabaseManager::openedReadOnly()
                                || (DatabaseManager::unavailable() && !DatabaseManager::folderWritable());
    if (readOnlyFolder) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(DatabaseManager::filePath()).absolutePath());
        auto* said = centredText(t.archDataFolderReadOnly(folder), kUnavailable, body_);
        said->setObjectName(QStringLiteral("match-list-read-only"));
        said->setContentsMargins(24, 12, 24, 12);
        // With no match to show, the text takes the whole height; above a list it takes no more
        // than it needs.
        column->addWidget(said, matches_.empty() ? 1 : 0);
    }
    if (matches_.empty() && readOnlyFolder) {
        // Said above.
    } else if (matches_.empty() && listPending_) {
        column->addWidget(loadingRow(body_, true), 1);
    } else if (matches_.empty()) {
        // "No matches" would be false while the file holding them cannot be used.
        if (DatabaseManager::unavailable()) {
            auto* said = centredText(DatabaseManager::damaged()
                    ? t.archDatabaseDamaged(QDir::toNativeSeparators(DatabaseManager::filePath()))
                    : t.archDatabaseUnavailable(),
                kUnavailable, body_);
            said->setObjectName(QStringLiteral("match-list-unavailable"));
            said->setContentsMargins(24, 0, 24, 0);
            column->addWidget(said, 1);
        } else {
            auto* said = centredText(t.archNoMatchesSaved(), kEmpty, body_);
            said->setObjectName(QStringLiteral("match-list-empty"));
            column->addWidget(emptyState(AppIconKind::archiveBox, said, body_), 1);
        }
    } else {
        filterBar_ = new ArchiveFilterBar(body_);
        connect(filterBar_, &ArchiveFilterBar::sortChosen, this, &MatchArchiveScreen::setSortMode);
        connect(filterBar_, &ArchiveFilterBar::filterChosen, this, &MatchArchiveScreen::setFilterMode);
        column->addWidget(filterBar_);
        // A followed team's match menu offers a suggestion and sharing, not editing or deleting.
        hint_ = new HintCard(kHintId, AppIconKind::tip,
            readOnly_ ? t.archMatchActionsHintFollowed() : t.archMatchActionsHint(), body_);
        auto* hintRow = new QVBoxLayout;
        hintRow->setContentsMargins(16, 12, 16, 0);
        hintRow->addWidget(hint_);
        column->addLayout(hintRow);
        if (listPending_)
            column->addWidget(loadingRow(body_, false));

        scroll_ = new QScrollArea(body_);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        listBox_ = new QWidget(scroll_);
        listBox_->setObjectName(QStringLiteral("match-list-rows"));
        listBox_->setStyleSheet(MatchCard::listStyleSheet());
        rows_ = new QVBoxLayout(listBox_);
        // The side room set by setFloatingRoom is added again, since this layout is new.
        rows_->setContentsMargins(16 + floatingRoom_.first, 12, 16 + floatingRoom_.second, 12);
        rows_->setSpacing(8);
        // The stretch at the end keeps a short list at the top. appendCard relies on it being the
        // last item and inserts in front of it.
        rows_->addStretch(1);
        scroll_->setWidget(listBox_);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (scrolledNearTheEnd())
                buildMoreCards();
        });
        // The range changes when cards are added or the window is resized. Either may leave the
        // view unfilled or bring it close to the last card, without the scroll value changing.
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            fillList();
            if (scrolledNearTheEnd())
                buildMoreCards();
        });
        // A taller window may need more cards while the list's range stays at none.
        scroll_->viewport()->installEventFilter(this);
        column->addWidget(scroll_, 1);
    }
    if (old) {
        // It may hold the card whose routine brought us here: it goes once that returns.
        column_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    column_->insertWidget(1, body_, 1);
    // The filter bar exists only together with the list, so it serves as the sign that there are
    // cards to build.
    if (filterBar_)
        relist();
    // A body built while the drawer is open would cover it.
    if (drawer_ && drawer_->isOpen())
        drawer_->raise();
}

void MatchArchiveScreen::relist()
{
    // Arranges matches_ by the chosen sort and filter and builds the first cards anew. In a body
    // without a list there is nothing to arrange; the chosen modes are kept for the next one.
    if (!filterBar_)
        return;
    // Another order or filter needs every match at once.
    if (restPending_ && !firstScreenfulFirst()) {
        // readRest ends in takeRest, which arranges the full list by the new modes, or comes back
        // here with restPending_ cleared. Going on after it would do the work twice.
        readRest();
        return;
    }
    filterBar_->setChosen(sortMode_, filterMode_);
    filterBar_->setTeamFiltersEnabled(ArchiveList::teamRelativeFiltersAvailable(matches_, teamName_));
    order_ = ArchiveList::arrange(matches_, sortMode_, filterMode_, teamName_, Clock::now());
    // The cards are deleted at once, not later, so relist must not be called from within a card's
    // own signal.
    for (MatchCard* card : cards_)
        delete card;
    cards_.clear();
    const bool none = order_.empty();
    // The list gives its place to the message and gets it back when a filter finds matches again.
    scroll_->setVisible(!none);
    // Made when a filter first leaves nothing to show: a start shows matches.
    if (none && !noneFiltered_) {
        auto* said = centredText(AppLocale::textsOf(this).archNoMatchesFilter(), kEmpty, body_);
        said->setObjectName(QStringLiteral("match-list-none-filtered"));
        noneFiltered_ = emptyState(AppIconKind::filterOff, said, body_);
        static_cast<QVBoxLayout*>(body_->layout())->addWidget(noneFiltered_, 1);
    }
    if (noneFiltered_)
        noneFiltered_->setVisible(none);
    // Back to the top before cards are built. At value 0 scrolledNearTheEnd is false, so the jump
    // does not build a batch, and fillList adds just what the window needs.
    scroll_->verticalScrollBar()->setValue(0);
    fillList();
}

bool MatchArchiveScreen::scrolledNearTheEnd() const
{
    // A list resting at its top waits for the first scroll: the cards past the
    // window cost a start and change nothing on screen but the scroll bar.
    const QScrollBar* bar = scroll_ ? scroll_->verticalScrollBar() : nullptr;
    // With a maximum of 2000 and a kCardsAhead of 600, for example, this becomes true from 1400
    // on, so the next cards exist before the end comes into view.
    return bar && bar->value() > 0 && bar->value() >= bar->maximum() - kCardsAhead;
}

void MatchArchiveScreen::fillList()
{
    // Card by card, measured by the cards' own heights, known before the list is laid
    // out: a start builds the cards its window shows and no more, and a list that does
    // not cover its window has no range to scroll by to the cards it lacks.
    while (rows_ && cards_.size() < order_.size() && listBox_->sizeHint().height() <= scroll_->viewport()->height())
        appendCard();
}

void MatchArchiveScreen::buildMoreCards()
{
    if (!rows_)
        return;
    // A batch ends early at the last match: with 20 matches and 5 cards, one call leads to 13
    // cards and the next to 20.
    for (int built = 0; built < kCardBatch && cards_.size() < order_.size(); ++built)
        appendCard();
}

void MatchArchiveScreen::appendCard()
{
    // The new card's row is the number of cards there are, which keeps cards_[n] in step with
    // order_[n]. Cards are therefore added at the end and not in between.
    MatchCard* card = buildCard(int(cards_.size()));
    rows_->insertWidget(rows_->count() - 1, card);
    cards_.push_back(card);
}

MatchCard* MatchArchiveScreen::cardAt(int row)
{
    // Rows outside the arrangement give null, so a step above the first card or below the last one
    // needs no test by the caller.
    if (row < 0 || row >= int(order_.size()))
        return nullptr;
    // Builds batch by batch until the row has its card. The loop ends because the row lies within
    // order_ and each batch adds at least one card until that is used up.
    while (int(cards_.size()) <= row)
        buildMoreCards();
    return cards_[size_t(row)];
}

const MatchSummary& MatchArchiveScreen::shownMatch(int row) const
{
    // With order_ holding 4, 0, 2, row 1 shows matches_[0]. A row outside order_ throws, so
    // callers check it first, and the reference holds only until matches_ is replaced.
    return matches_.at(size_t(order_.at(size_t(row))));
}

MatchCard* MatchArchiveScreen::buildCard(int row)
{
    const MatchSummary& match = shownMatch(row);
    auto* card = new MatchCard(match, MatchCard::toPlay(match, Clock::now()), readOnly_, listBox_);
    // Lets eventFilter see the card's keys before the card does.
    card->installEventFilter(this);
    const qint64 id = match.id;
    // Rows move when the list is arranged again; the card finds its row by match id.
    auto rowOf = [this, id]() -> int {
        // The row is searched in the current arrangement at the time of the click. A match that is
        // no longer listed gives -1, which openAt and handleVideoTap refuse.
        for (int r = 0; r < int(order_.size()); ++r)
            if (shownMatch(r).id == id)
                return r;
        return -1;
    };
    // Cards are built while scrolling too, so a card made during a selection has to show its mark
    // from the start.
    if (selectionMode_)
        card->setSelection(selected_.count(id) > 0);
    connect(card, &QPushButton::clicked, this, [this, rowOf, id] {
        if (selectionMode_)
            toggleSelection(id);
        else
            openAt(rowOf());
    });
    // A long press does what a tap does during a selection, and starts the selection if there is
    // none.
    connect(card, &MatchCard::longPressed, this, [this, id] { toggleSelection(id); });
    connect(card, &MatchCard::videoRequested, this, [this, rowOf] { handleVideoTap(rowOf()); });
    connect(card, &MatchCard::menuRequested, this, [this, rowOf, card] {
        const int r = rowOf();
        if (r < 0 || selectionMode_)
            return;
        QMenu* menu = buildMenu(r);
        const QWidget* anchor = card->menuButton();
        // The menu's right edge meets the button's: for a button 40 wide and a menu 200 wide it
        // starts 160 to the left of the button, just below it.
        menu->popup(anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height())));
    });
    return card;
}

void MatchArchiveScreen::setSortMode(const QString& key)
{
    // A mode already in effect is left alone, as relist would scroll the list back to its top.
    if (key == sortMode_)
        return;
    sortMode_ = key;
    relist();
}

void MatchArchiveScreen::setFilterMode(const QString& key)
{
    if (key == filterMode_)
        return;
    filterMode_ = key;
    relist();
}

void MatchArchiveScreen::rebuildBottom()
{
    // Deleting the panel also takes it out of the column. The two button pointers lead into it and
    // are cleared with it.
    delete bottom_;
    bottom_ = nullptr;
    newMatchButton_ = nullptr;
    globalStatsButton_ = nullptr;
    // A followed, read-only team cannot get new matches; its statistics still show.
    if (readOnly_ && !selectionMode_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("new-match-panel"));
    bottom_->setAutoFillBackground(true);
    QPalette panelPalette = bottom_->palette();
    panelPalette.setColor(QPalette::Window, Qt::white);
    bottom_->setPalette(panelPalette);
    EdgeShadow::above(bottom_, 10, QColor(0, 0, 0, 30));
    auto* row = new QVBoxLayout(bottom_);
    row->setContentsMargins(16, 10, 16, 12);
    QPushButton* button = nullptr;
    if (selectionMode_) {
        // The panel changes its name with its purpose, so a lookup by object name finds the right
        // one.
        bottom_->setObjectName(QStringLiteral("global-stats-panel"));
        button = new QPushButton(AppIcon::icon(AppIconKind::chart, Qt::white, 22), t.archGlobalStatsBtn(), bottom_);
        button->setObjectName(QStringLiteral("global-stats"));
        button->setMinimumHeight(60);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #1565C0; color: white; border: none;"
                                             " border-radius: 16px; font-size: 15px; font-weight: bold; }"
                                             "QPushButton:hover { background: #0D47A1; }"
                                             "QPushButton:disabled { background: #90A4AE; color: #ECEFF1; }"));
        // Selection mode can be entered with nothing selected; selectionChanged switches the
        // button on with the first match.
        button->setEnabled(!selected_.empty());
        connect(button, &QPushButton::clicked, this, &MatchArchiveScreen::openGlobalStats);
        globalStatsButton_ = button;
    } else {
        button = new QPushButton(AppIcon::icon(AppIconKind::add, Qt::white, 20), t.archSetupTitleNew(), bottom_);
        button->setObjectName(QStringLiteral("new-match"));
        button->setMinimumHeight(48);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #E8862B; color: white; border: none;"
                                             " border-radius: 12px; font-size: 15px; font-weight: bold; }"
                                             "QPushButton:hover { background: #D9771C; }"));
        connect(button, &QPushButton::clicked, this, [this] {
            if (routines_.newMatch)
                routines_.newMatch();
        });
        // Despite its name this holds the whole panel, and the tour points at it. It stays null
        // for a read-only team and during a selection.
        newMatchButton_ = bottom_;
    }
    button->setCursor(Qt::PointingHandCursor);
    row->addWidget(button);
    column_->addWidget(bottom_);
}

void MatchArchiveScreen::rebuildTopBar()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* bar = new TopBar(selectionMode_ ? t.archSelectedCount(int(selected_.size())) : t.archTitle(), this);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    // Both buttons belong to the bar being replaced. The one the new bar lacks has to be null,
    // because the tours and selectionChanged test for it.
    menuButton_ = nullptr;
    exportSelectedButton_ = nullptr;
    if (selectionMode_) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(kSelectionBar));
        bar->setPalette(palette);
        QToolButton* close = bar->addLeading(AppIconKind::close, t.commonClose());
        close->setObjectName(QStringLiteral("selection-close"));
        connect(close, &QToolButton::clicked, this, &MatchArchiveScreen::leaveSelectionMode);
        QToolButton* all = bar->addAction(AppIconKind::selectAll, t.archSelectAll());
        all->setObjectName(QStringLiteral("select-all"));
        connect(all, &QToolButton::clicked, this, &MatchArchiveScreen::toggleSelectAll);
        exportSelectedButton_ = bar->addAction(AppIconKind::upload, t.archExportSelected());
        exportSelectedButton_->setObjectName(QStringLiteral("export-selected"));
        exportSelectedButton_->setEnabled(!selected_.empty());
        connect(exportSelectedButton_, &QToolButton::clicked, this, &MatchArchiveScreen::exportSelected);
    } else {
        menuButton_ = bar->addLeading(AppIconKind::menu, t.archMenuTooltip());
        menuButton_->setObjectName(QStringLiteral("archive-menu"));
        connect(menuButton_, &QToolButton::clicked, this, &MatchArchiveScreen::openDrawer);
        QToolButton* many = bar->addAction(AppIconKind::checklist, t.archSelectMany());
        many->setObjectName(QStringLiteral("select-many"));
        connect(many, &QToolButton::clicked, this, &MatchArchiveScreen::enterSelectionMode);
        QToolButton* files = bar->addAction(AppIconKind::importExport, t.archExportImport());
        files->setObjectName(QStringLiteral("export-import"));
        connect(files, &QToolButton::clicked, this, &MatchArchiveScreen::showExportImportMenu);
    }
    if (bar_) {
        // replaceWidget returns the layout item of the old bar and leaves it to the caller;
        // deleting it frees the item but not the bar.
        delete column_->replaceWidget(bar_, bar);
        // It may hold the button whose click brought us here.
        bar_->hide();
        bar_->deleteLater();
    } else {
        column_->insertWidget(0, bar);
    }
    bar_ = bar;
}

void MatchArchiveScreen::enterSelectionMode()
{
    if (drawer_)
        drawer_->closeDrawer();
    selectionMode_ = true;
    // Starts with an empty selection, which the mode allows. Only taking away the last match, in
    // toggleSelection, ends the mode by itself.
    selected_.clear();
    selectionChanged();
}

void MatchArchiveScreen::leaveSelectionMode()
{
    selectionMode_ = false;
    selected_.clear();
    selectionChanged();
}

void MatchArchiveScreen::toggleSelection(qint64 id)
{
    // erase tells whether the match was selected. Taps on 7, 9, 7 and 9 again give {7}, {7, 9},
    // {9} and an empty set, and the last one ends the mode.
    if (selected_.erase(id) > 0) {
        if (selected_.empty())
            selectionMode_ = false;
    } else {
        selected_.insert(id);
        if (!selectionMode_ && drawer_)
            drawer_->closeDrawer();
        selectionMode_ = true;
    }
    selectionChanged();
}

void MatchArchiveScreen::toggleSelectAll()
{
    // Read again: what the filters show now, not what the list showed when it was built.
    const std::vector<MatchSummary> fresh = DatabaseManager::getMatchSummariesOfActiveTeam();
    std::set<qint64> shown;
    // Matches without a positive id are left out, since a selection is kept by id.
    for (int at : ArchiveList::arrange(fresh, sortMode_, filterMode_, teamName_, Clock::now()))
        if (fresh[size_t(at)].id > 0)
            shown.insert(fresh[size_t(at)].id);
    // With 1, 2 and 3 shown and 1, 2 and 9 selected, the first call selects 1, 2 and 3, and the
    // next one clears them. With nothing shown, `all` is false and the selection becomes the empty
    // set as well.
    const bool all = !shown.empty()
                     && std::all_of(shown.begin(), shown.end(), [this](qint64 id) { return selected_.count(id) > 0; });
    // Selected matches the filters hide are dropped either way; the mode stays on.
    selected_ = all ? std::set<qint64>() : shown;
    selectionChanged();
}

void MatchArchiveScreen::selectionChanged()
{
    // Whether the present bar was built for a selection is read from the bar itself, by its close
    // button. Bars are rebuilt just when the mode has changed; otherwise the title and the buttons
    // are updated in place.
    const bool barMode = bar_ && bar_->findChild<QToolButton*>(QStringLiteral("selection-close")) != nullptr;
    if (barMode != selectionMode_) {
        rebuildTopBar();
        rebuildBottom();
    } else {
        if (selectionMode_)
            bar_->setTitle(AppLocale::textsOf(this).archSelectedCount(int(selected_.size())));
        if (exportSelectedButton_)
            exportSelectedButton_->setEnabled(!selected_.empty());
        if (globalStatsButton_)
            globalStatsButton_->setEnabled(!selected_.empty());
    }
    for (size_t row = 0; row < cards_.size(); ++row) {
        const qint64 id = shownMatch(int(row)).id;
        // An empty value takes the mark off the card, while false shows it as not selected; the
        // two must not be mixed up.
        cards_[row]->setSelection(selectionMode_ ? std::optional<bool>(selected_.count(id) > 0) : std::nullopt);
    }
}

std::vector<Match> MatchArchiveScreen::selectedMatches() const
{
    std::vector<Match> kept;
    // The cards hold summaries, so whole matches are read from the store. A selected match that is
    // no longer there drops out, and the result can be smaller than the selection.
    for (Match& match : DatabaseManager::getMatchesOfActiveTeam())
        if (match.id && selected_.count(*match.id) > 0)
            kept.push_back(std::move(match));
    return kept;
}

void MatchArchiveScreen::exportSelected()
{
    ArchiveMatchFiles::exportSelected(this, selectedMatches());
}

void MatchArchiveScreen::openGlobalStats()
{
    std::vector<Match> matches = selectedMatches();
    PageNavigator* navigator = PageNavigator::of(this);
    // The matches are read before this test, as the selection may name only matches that have
    // since gone.
    if (matches.empty() || !navigator || !routines_.globalStats)
        return;
    // The routine may return null, and then no page is opened.
    if (QWidget* page = routines_.globalStats(std::move(matches), captainNumber_))
        navigator->push(page);
}

QStringList MatchArchiveScreen::exportImportKeys() const
{
    QStringList keys{QStringLiteral("export")};
    // An import writes to the store, so it is offered only while writing is allowed. The current
    // mode is asked here, not the one the widgets were built for.
    if (!ReadOnlyMode::active())
        keys << QStringLiteral("import");
    return keys;
}

void MatchArchiveScreen::showExportImportMenu()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("export-import-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px 0 12px; }"
                                       "QMenu::icon { padding-left: 12px; }"));
    for (const QString& key : exportImportKeys()) {
        const bool exporting = key == QLatin1String("export");
        if (!exporting)
            menu->addSeparator();
        QAction* action = menu->addAction(
            AppIcon::icon(exporting ? AppIconKind::upload : AppIconKind::download,
                          QColor::fromRgba(exporting ? kExportIcon : kImportIcon), 20),
            exporting ? t.archExportAll() : t.archImport());
        action->setObjectName(QStringLiteral("export-import-") + key);
        // The action hands over its key, and chooseExportImport decides anew whether it is still
        // allowed.
        connect(action, &QAction::triggered, this, [this, key] { chooseExportImport(key); });
    }
    const QWidget* anchor = bar_->findChild<QToolButton*>(QStringLiteral("export-import"));
    // Right-aligned below its button. Without that button in the bar, the menu goes to the
    // screen's right edge at the height of the top bar.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height()))
                             : mapToGlobal(QPoint(width() - menu->sizeHint().width(), TopBar::kHeight));
    menu->popup(at);
}

void MatchArchiveScreen::chooseExportImport(const QString& key)
{
    // The team may have turned read-only while the menu was open, and then "import" is no longer
    // among the keys.
    if (!exportImportKeys().contains(key))
        return;
    if (key == QLatin1String("export"))
        ArchiveMatchFiles::exportAll(this);
    else
        ArchiveMatchFiles::importFile(this, [this] { refreshMatches(); });
}

void MatchArchiveScreen::updateDrawer()
{
    if (!drawer_)
        return;
    // The whole state is gathered and set in one go, so this has to be called after the names have
    // changed.
    ArchiveDrawer::State state;
    state.displayName = displayName_;
    state.teamName = teamName_;
    state.viewerOnly = ReadOnlyMode::viewerOnly();
    state.hasArea = routines_.hasArea;
    drawer_->setState(std::move(state));
}

void MatchArchiveScreen::openDrawer()
{
    // The bar of a selection has no menu button, and the drawer stays shut for other callers as
    // well.
    if (selectionMode_ || !drawer_)
        return;
    drawer_->openDrawer();
}

bool MatchArchiveScreen::handleBack()
{
    // One call undoes one layer, the open drawer before the selection. False means there was
    // nothing to undo, and the caller may leave the screen.
    if (drawer_ && drawer_->isOpen()) {
        drawer_->closeDrawer();
        return true;
    }
    if (selectionMode_) {
        leaveSelectionMode();
        return true;
    }
    return false;
}

void MatchArchiveScreen::openArea(const QString& key)
{
    if (!routines_.openArea)
        return;
    const QPointer<MatchArchiveScreen> self(this);
    // Areas not named below get an empty callback, so the list is not read again when they close.
    std::function<void()> closed;
    if (key == QLatin1String("data") || key == QLatin1String("account")) {
        // The data and account areas may change both the matches and the active team, so both are
        // read again. The guarded pointer covers an area that outlives this screen.
        closed = [self] {
            if (!self)
                return;
            self->refreshMatches();
            self->reloadTeamName();
        };
    } else if (key == QLatin1String("roster")) {
        closed = [self] {
            if (self)
                self->reloadTeamName();
        };
    } else if (key == QLatin1String("calendar")) {
        // The calendar turns match events into planned matches of this archive.
        closed = [self] {
            if (self)
                self->refreshMatches();
        };
    }
    routines_.openArea(key, std::move(closed));
}

namespace {

SpotlightStep tourStep(SpotlightTarget target, QString title, QString body, qreal radius)
{
    SpotlightStep step;
    step.target = std::move(target);
    step.title = std::move(title);
    step.body = std::move(body);
    step.padding = 6;
    step.radius = radius;
    return step;
}

} // namespace

QCoro::Task<bool> MatchArchiveScreen::tour(QPointer<MatchArchiveScreen> screen, bool essential)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    if (!screen)
        co_return false;
    // The tour shows the screen as it is normally: with its menu, without a selection.
    if (screen->selectionMode_)
        screen->leaveSelectionMode();
    // The tour may follow a change of team or data made elsewhere.
    screen->refreshMatches();
    // This and the refresh rebuild the body, so they have to come before the steps take pointers
    // to the filter bar and the first card.
    screen->reloadTeamName();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QList<SpotlightStep> steps;
    // The lambda keeps one rule for all steps: a null target adds nothing.
    auto add = [&steps](QWidget* target, QString title, QString body, qreal radius) {
        // A part this screen does not show (no match yet, a read-only team) has no step.
        if (!target)
            return;
        steps.append(tourStep(target, std::move(title), std::move(body), radius));
    };
    add(screen->menuButton_, t.archTourMenuTitle(), t.archTourMenuBody(), 24);
    // The short tour leaves out the filters and the cards and keeps the menu and the new-match
    // panel.
    if (!essential) {
        add(screen->filterBar_, t.archTourFiltersTitle(), t.archTourFiltersBody(), 12);
        add(screen->cardAt(0), t.archTourCardTitle(), t.archTourCardBody(), 12);
    }
    add(screen->newMatchButton_, t.archTourNewTitle(), t.archTourNewBody(), 12);
    co_return co_await SpotlightTour::show(screen, steps, t.archTourSection());
}

// Where the tutorials are: the menu, its settings entry, then the settings page
// with its tutorial tile.
QCoro::Task<bool> MatchArchiveScreen::howToTour(QPointer<MatchArchiveScreen> screen)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms);
    // The screen is tested after the waits in this coroutine, because it can be closed during any
    // of them.
    if (!screen)
        co_return false;
    if (screen->selectionMode_)
        screen->leaveSelectionMode();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    const QString section = t.miscTourEndSection();
    QList<SpotlightStep> menu;
    // The target is a function that looks the button up through the guarded pointer, so it gives
    // null instead of a dangling pointer if the screen goes during the tour.
    menu.append(tourStep(SpotlightTarget([screen]() -> QWidget* {
        return screen ? screen->menuButton_ : nullptr;
    }), t.howToMenuTitle(), t.howToMenuBody(), 24));
    QList<SpotlightStep> settings;
    settings.append(tourStep(SpotlightTarget([screen]() -> QWidget* {
        return screen && screen->drawer_ ? screen->drawer_->entry(QStringLiteral("settings")) : nullptr;
    }), t.howToSettingsTitle(), t.howToSettingsBody(), 12));
    // These texts are copied now and used several waits later, when the last step is made.
    const QString goodbyeTitle = t.miscTourEssGoodbyeTitle();
    const QString goodbyeBody = t.miscTourEssGoodbyeBody();

    if (!co_await SpotlightTour::show(screen, menu, section) || !screen)
        co_return false;
    screen->openDrawer();
    // The event loop runs during the wait, which gives the drawer time to open before one of its
    // entries is pointed at.
    co_await QCoro::sleepFor(450ms);
    if (!screen)
        co_return false;
    // The result is kept while the drawer is closed again, so the drawer does not stay open after
    // a tour that was broken off.
    const bool passed = co_await SpotlightTour::show(screen, settings, section);
    if (screen && screen->drawer_)
        screen->drawer_->closeDrawer();
    if (!passed || !screen)
        co_return false;

    co_await QCoro::sleepFor(300ms);
    if (!screen)
        co_return false;
    QPointer<PageNavigator> navigator = PageNavigator::of(screen);
    QPointer<QWidget> page;
    if (navigator && screen->routines_.hasArea && screen->routines_.hasArea(QStringLiteral("settings"))
        && screen->routines_.openArea) {
        // The depth tells whether the routine really pushed a page. If it goes from 1 to 2, the
        // top page is the settings page; if it stays at 1, `page` remains null and nothing is
        // popped at the end.
        const int depth = navigator->depth();
        screen->routines_.openArea(QStringLiteral("settings"), {});
        if (navigator->depth() > depth)
            page = navigator->top();
    }
    co_await QCoro::sleepFor(450ms);
    co_await QCoro::sleepFor(0ms);
    // Stays false if the screen has gone during the waits, and the clean-up below still takes
    // place.
    bool result = false;
    if (screen) {
        // The settings page names its tutorial tile; without one the step explains
        // the page as a whole.
        QList<SpotlightStep> tutorial;
        tutorial.append(tourStep(SpotlightTarget([page]() -> QWidget* {
            return page ? page->findChild<QWidget*>(QStringLiteral("settings-tutorial")) : nullptr;
        }), goodbyeTitle, goodbyeBody, 12));
        result = co_await SpotlightTour::show(screen, tutorial, section);
    }
    // Closes the settings page that this tour opened. Pages lying over it are popped first, as it
    // has to be on top to be popped itself.
    if (navigator && page) {
        while (navigator->depth() > 0 && navigator->top() != page)
            navigator->pop();
        if (navigator->top() == page)
            navigator->pop();
    }
    co_return result;
}

// Enter on a card opens its match, as a tap does; Up and Down walk the cards.
bool MatchArchiveScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fillList();
    auto* card = qobject_cast<MatchCard*>(watched);
    if (card && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter with a modifier is left to the usual handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // The repeats of a key held down are swallowed without a click, so holding Enter does
            // not open the match several times.
            if (HeldKeys::isFreshPress(*key))
                card->click();
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            // The card's place in cards_ is its row, so the neighbour is one up or down. cardAt
            // builds that card if it does not exist yet, which lets Down walk through the whole
            // list.
            const auto at = std::find(cards_.begin(), cards_.end(), card) - cards_.begin();
            const int next = int(at) + (key->key() == Qt::Key_Down ? 1 : -1);
            if (MatchCard* target = cardAt(next)) {
                target->setFocus(Qt::TabFocusReason);
                scroll_->ensureWidgetVisible(target);
            }
            // Taken even at either end of the list, where the focus stays and the key does not go
            // on to scroll the view.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::shared_ptr<Match> MatchArchiveScreen::wholeMatch(int row)
{
    // Turns a row into the full match from the store. Null means a bad row or a failed load; the
    // latter has already been told to the user, so callers just stop.
    if (row < 0 || row >= int(order_.size()))
        return nullptr;
    QString error;
    std::optional<Match> match = DatabaseManager::loadMatch(shownMatch(row).id, &error);
    if (!match) {
        AppFeedback::problem(this, AppLocale::textsOf(this).archLoadError(error));
        return nullptr;
    }
    return std::make_shared<Match>(std::move(*match));
}

void MatchArchiveScreen::openAt(int row)
{
    if (row < 0 || row >= int(order_.size()))
        return;
    // A planned match opens for editing, or as an information sheet when the team is read-only.
    // Other matches go to the open routine in both cases.
    const bool planned = shownMatch(row).isPlanned();
    if (planned && readOnly_) {
        showPlannedInfo(row);
        return;
    }
    auto& routine = planned ? routines_.edit : routines_.open;
    // Tested before loading, so a missing routine costs no read and causes no error message.
    if (!routine)
        return;
    if (std::shared_ptr<Match> match = wholeMatch(row))
        routine(std::move(match));
}

QStringList MatchArchiveScreen::menuKeys(int row) const
{
    if (row < 0 || row >= int(order_.size()))
        return {};
    // An editable team gets edit, share and delete. A read-only one gets share, preceded by
    // suggest if that routine was given.
    QStringList keys;
    if (!readOnly_)
        keys << QStringLiteral("edit");
    else if (routines_.suggest)
        keys << QStringLiteral("suggest");
    keys << QStringLiteral("share");
    if (!readOnly_)
        keys << QStringLiteral("delete");
    return keys;
}

QMenu* MatchArchiveScreen::buildMenu(int row)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("match-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The row must be valid here, as shownMatch throws otherwise. The id is kept because rows can
    // move while the menu is open.
    const qint64 id = shownMatch(row).id;
    for (const QString& key : menuKeys(row)) {
        MenuEntry::Look look;
        look.iconColor = QColor::fromRgba(kInk);
        if (key == QLatin1String("edit")) {
            look.title = t.commonEdit();
        } else if (key == QLatin1String("suggest")) {
            look.title = t.proposalSuggestAction();
            look.icon = AppIconKind::editNote;
        } else if (key == QLatin1String("share")) {
            look.title = t.archCardShare();
            look.icon = AppIconKind::share;
        } else {
            // Deleting is the one entry that loses data: its label is red like its icon.
            look.title = t.commonDelete();
            look.icon = AppIconKind::bin;
            look.iconColor = QColor::fromRgba(kDanger);
            look.titleColor = QColor::fromRgba(kDanger);
        }
        QAction* action = MenuEntry::add(menu, look);
        action->setObjectName(QStringLiteral("match-menu-") + key);
        connect(action, &QAction::triggered, this, [this, id, key] {
            // If the match has left the list meanwhile, the loop finds nothing and the choice has
            // no effect.
            for (int r = 0; r < int(order_.size()); ++r)
                if (shownMatch(r).id == id) {
                    chooseMenuEntry(r, key);
                    return;
                }
        });
    }
    return menu;
}

void MatchArchiveScreen::chooseMenuEntry(int row, const QString& key)
{
    // The keys are worked out again, so an entry that stopped being allowed while the menu was
    // open is ignored.
    if (!menuKeys(row).contains(key))
        return;
    if (key == QLatin1String("edit")) {
        if (std::shared_ptr<Match> match = wholeMatch(row); match && routines_.edit)
            routines_.edit(std::move(match));
    } else if (key == QLatin1String("suggest")) {
        // The routine needs no test of its own: "suggest" is among the keys only if it is set.
        if (std::shared_ptr<Match> match = wholeMatch(row))
            routines_.suggest(std::move(match), this);
    } else if (key == QLatin1String("share")) {
        ArchiveMatchFiles::showExportOptions(this, shownMatch(row));
    } else if (key == QLatin1String("delete")) {
        confirmDelete(row);
    }
}

void MatchArchiveScreen::confirmDelete(int row)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The dialog outlives this call, so its button remembers the id and not the row.
    const qint64 id = shownMatch(row).id;
    auto* dialog = new AlertDialog(t.archDeleteTitle(), t.archDeleteBody(), this);
    dialog->setObjectName(QStringLiteral("match-delete-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
                      nullptr);
    const QPointer<MatchArchiveScreen> self(this);
    dialog->addButton(
        LocaleCase::upper(t, t.commonDelete()), AlertDialog::ButtonStyle::text,
        [self, id] {
            // Deleting needs a stored match, and those have positive ids.
            if (!self || id <= 0)
                return;
            self->deleteMatch(id);
        },
        QColor::fromRgba(kDeleteButton));
    dialog->open();
}

void MatchArchiveScreen::deleteMatch(qint64 id)
{
    // Into the trash, with a moment to take it back; a deletion the store refused or
    // that failed says so instead.
    const QPointer<MatchArchiveScreen> self(this);
    // The deletion itself, with the time it may wait for a busy database as its parameter. Both
    // ways below share it, and it tests the screen first because the second one calls it later.
    const auto run = [self, id](int busyWaitMs) {
        if (!self)
            return;
        DeleteWithUndo::runWithNotice(
            self, [id, busyWaitMs] { return DatabaseManager::deleteMatch(id, true, busyWaitMs); }, TrashKind::match,
            AppLocale::textsOf(self).archDeleted(), [self] {
                if (self)
                    self->refreshMatches();
            });
    };
    // A short trial of whether the store can be written. If so, the deletion runs at once in this
    // thread with the full waiting time.
    if (DatabaseManager::writableWithin(kFrameWaitMs)) {
        run(DatabaseManager::kBusyTimeoutMs);
        return;
    }
    // Another program is writing: the wait for it to end runs on a worker, and the
    // window keeps answering. The deletion then waits no longer than a frame, so a
    // program still writing is told at once.
    (void)QtConcurrent::run([] { return DatabaseManager::waitForWriteLock(DatabaseManager::kBusyTimeoutMs); })
        .then(this, [run](bool) { run(kFrameWaitMs); });
}

void MatchArchiveScreen::showPlannedInfo(int row)
{
    auto* sheet = new PlannedMatchSheet(shownMatch(row), this);
    sheet->openSheet();
}

void MatchArchiveScreen::handleVideoTap(int row)
{
    if (row < 0 || row >= int(order_.size()))
        return;
    // This reference leads into matches_, so it must not be used after refreshMatches. The
    // callback below works with the match it is given.
    const MatchSummary& summary = shownMatch(row);
    if (MatchCard::videoButtonFor(summary, readOnly_) == MatchCard::VideoButton::none)
        return;
    // A match with a video goes straight to its page; the sheet is for matches that have none.
    if (summary.hasVideo()) {
        if (std::shared_ptr<Match> match = wholeMatch(row))
            openVideoPage(std::move(match));
        return;
    }
    const QPointer<MatchArchiveScreen> self(this);
    ArchiveVideos::offerToAdd(this, summary, [self](std::shared_ptr<Match> match) {
        if (!self)
            return;
        // The list is read again first, so that the card shows its new video when the page is
        // closed.
        self->refreshMatches();
        self->openVideoPage(std::move(match));
    });
}

void MatchArchiveScreen::openVideoPage(std::shared_ptr<Match> match)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator || !routines_.videoPage)
        return;
    // A null page ends the call before anything is connected or pushed.
    QWidget* page = routines_.videoPage(std::move(match));
    if (!page)
        return;
    const QPointer<MatchArchiveScreen> self(this);
    // Link changes and removals are stored by the page; the list follows when it closes.
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            self->refreshMatches();
    });
    navigator->push(page);
}

void MatchArchiveScreen::setFloatingRoom(int left, int right)
{
    // The room is kept as well as applied, because buildBody makes a new layout each time. With 0
    // on the left and 72 on the right, the side margins become 16 and 88.
    floatingRoom_ = { left, right };
    // The cards' menus at their right end stay clear of a button docked on that side.
    if (rows_)
        rows_->setContentsMargins(16 + left, 12, 16 + right, 12);
}
