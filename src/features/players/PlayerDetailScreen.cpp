/*
 * Shows one player's season as a scrolling page. After the first paint the page has its season
 * counted off the window's thread, keeps the result in data_, and replaces the spinner with a
 * failure message, an empty notice or the sections. The sections are made by a queue of small
 * parts that share data_ and the section pointers, so data_ has to stay in place while the queue
 * runs. state_ leaves loading only at a failure, at an empty season or in the queue's last part,
 * and the guided tours wait for that change before they point at anything.
 */
#include "features/players/PlayerDetailScreen.h"

#include "features/players/PlayerPageParts.h"
#include "features/players/PlayerSeasonLists.h"
#include "features/players/PlayerShareCard.h"
#include "features/players/PlayerSkillBreakdown.h"
#include "features/players/PlayerTrajectoryMap.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/collab/ProposalMarkers.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/players/PlayerPageFigures.h"
#include "logic/players/PlayerSeasonLoad.h"
#include "widgets/BusySpinner.h"
#include "widgets/CaptainBadge.h"
#include "widgets/FlowLayout.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/PartsInTurns.h"
#include "widgets/PendingProposalMark.h"
#include "widgets/PlayerSectionTitle.h"
#include "widgets/PlayerStatsTours.h"
#include "widgets/PlayerTrendSection.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using playerparts::label;

namespace {

constexpr QRgb kGrey = 0xFF78909C;
constexpr QRgb kZoneNumberIdle = 0xFF90A4AE;

// The front row from the left (4, 3, 2), then the back row (5, 6, 1).
constexpr int kZoneRows[2][3] = { { 4, 3, 2 }, { 5, 6, 1 } };

// The failure text and the empty notice both come from here, so they share one object name and
// look. The caller still has to put the label into a layout.
QLabel* centredMessage(const QString& text, QWidget* parent)
{
    QLabel* l = label(text, 15, QFont::Medium, QColor::fromRgba(0xFF546E7A), parent);
    l->setObjectName(QStringLiteral("playerDetailMessage"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The chips belong to the host, and the host to the given parent, so deleting the header card
// removes them all. An empty list would give an empty host, which buildHeader avoids by testing
// the roles first.
QWidget* chipRow(const QStringList& texts, QWidget* parent)
{
    auto* host = new QWidget(parent);
    auto* flow = new FlowLayout(6, host);
    for (const QString& text : texts) {
        QLabel* chip = label(text, 11, QFont::DemiBold, Qt::white, host);
        chip->setObjectName(QStringLiteral("playerRoleChip"));
        chip->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.14); color: white; border-radius: 8px; padding: 2px 8px;"));
        flow->addWidget(chip);
    }
    return host;
}

} // namespace

// The horizontal size hint is ignored and the minimum is 48, so three cells with equal stretch get
// equal widths whatever their texts are. The accessible name is built from percentText(), which
// reads attacks_ and efficiency_; both are already set by the initialiser list. Zone 4 without
// attacks is read out as just "4", with attacks as "4", a space and the percentage.
PlayerZoneCell::PlayerZoneCell(int zone, int attacks, double efficiency, QString attacksText, QWidget* parent)
    : QWidget(parent)
    , zone_(zone)
    , attacks_(attacks)
    , efficiency_(efficiency)
    , attacksText_(std::move(attacksText))
{
    setObjectName(QStringLiteral("playerZoneCell"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(48);
    setAccessibleName(QString::number(zone) + (attacks_ > 0 ? QStringLiteral(" ") + percentText() : QString()));
}

// The efficiency counts for the colour only when there were attacks; with none, the cell takes the
// idle colour, so that it does not look like a zone with a poor result.
QColor PlayerZoneCell::fill() const
{
    return attacks_ > 0 ? playerpage::zoneCellColor(efficiency_) : QColor::fromRgba(kEmpty);
}

// Empty without attacks, which keeps a meaningless percentage out of both the painting and the
// accessible name.
QString PlayerZoneCell::percentText() const
{
    return attacks_ > 0 ? playerpage::zonePercent(efficiency_) : QString();
}

// Paints from the top down inside the fixed height: the zone number in the corner, the percentage
// from y 10 to 36, the attack count from 36 to 52. A change to kHeight or to a font size has to be
// matched in these fixed rectangles.
void PlayerZoneCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    // The inset of one pixel keeps the smoothed edge inside the widget and leaves a thin gap
    // between neighbouring cells.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);

    QFont small = font();
    small.setPixelSize(10);
    small.setWeight(QFont::Bold);
    p.setFont(small);
    p.setPen(attacks_ > 0 ? QColor(255, 255, 255, 178) : QColor::fromRgba(kZoneNumberIdle));
    p.drawText(QRectF(7, 4, 20, 14), Qt::AlignLeft | Qt::AlignTop, QString::number(zone_));
    // A zone without attacks ends here with just its number on the idle colour.
    if (attacks_ <= 0)
        return;
    QFont big = font();
    big.setPixelSize(17);
    big.setWeight(QFont::ExtraBold);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 10, width(), 26), Qt::AlignCenter, percentText());
    // The painter took a copy of the font earlier, so the changed weight counts only after setFont
    // is called again.
    small.setWeight(QFont::DemiBold);
    p.setFont(small);
    p.drawText(QRectF(0, 36, width(), 16), Qt::AlignCenter, attacksText_);
}

// Builds the bar and a body with a spinner, and leaves the reading to load(). The routines may
// lack a suggest entry; the button then stays hidden.
PlayerDetailScreen::PlayerDetailScreen(TeamPlayer player, bool captain, Routines routines, QWidget* parent)
    : QWidget(parent)
    , player_(std::move(player))
    , captain_(captain)
    , routines_(std::move(routines))
{
    setObjectName(QStringLiteral("playerDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#playerDetailScreen { background: #F5F7F9; }"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new TopBar(player_.fullName(), this);
    // A long name is cut with an ellipsis whenever the bar's width changes.
    bar_->titleLabel()->installEventFilter(this);
    // A pending change proposal on the player shows right after the name.
    pendingMark_ = new PendingProposalMark(player_.id, bar_->titleLabel());
    // The mark takes room from the name, so a change in the proposals needs a new fit even though
    // the bar keeps its width.
    connect(&ProposalMarkers::instance(), &ProposalMarkers::changed, this, &PlayerDetailScreen::fitTitle);
    QToolButton* back = bar_->addBack(t.commonBack());
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    suggestButton_ = bar_->addAction(AppIconKind::editNote, t.proposalSuggestAction());
    suggestButton_->setObjectName(QStringLiteral("playerSuggestButton"));
    // The same two conditions decide the button's visibility in updateSuggestButton(). They are
    // tested again at the click, so an empty routine is not called.
    connect(suggestButton_, &QToolButton::clicked, this, [this] {
        if (routines_.suggest && ReadOnlyMode::active())
            routines_.suggest(this, player_);
    });
    shareButton_ = bar_->addAction(AppIconKind::share, t.playerShareTooltip());
    shareButton_->setObjectName(QStringLiteral("playerShareButton"));
    // Hidden until the figures are on the page, and shown then only if the season has matches. A
    // failed or empty season never brings it up.
    shareButton_->hide();
    connect(shareButton_, &QToolButton::clicked, this, &PlayerDetailScreen::showShareCard);
    outer->addWidget(bar_);
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &PlayerDetailScreen::updateSuggestButton);
    // The signal reports later changes only, so the starting state is set by hand.
    updateSuggestButton();

    // One host for whatever stands under the bar: first the spinner, later a message or the scroll
    // area. Its layout stays the same and clearBody() empties it between the two.
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(24, 24, 24, 24);
    auto* spinner = new BusySpinner(36, 3, body_);
    spinner->setObjectName(QStringLiteral("playerDetailSpinner"));
    bodyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    outer->addWidget(body_, 1);

    // The tour waits across several turns of the event loop and the page may be closed meanwhile,
    // so the routines hold a guarded pointer instead of this.
    const QPointer<PlayerDetailScreen> self(this);
    auto tour = [self](bool detailed) -> TourRoutine { return [self, detailed] { return runTour(self, detailed); }; };
    tours_.add(playertours::kPlayerKey, tour(false));
    tours_.add(playertours::kPlayerDetailKey, tour(true));

    // The spinner is painted first; a page closed before then never reads.
    QTimer::singleShot(0, this, &PlayerDetailScreen::load);
}

// Runs without relying on a live page: self is taken by value, so the coroutine keeps its own
// guarded pointer, and it is tested after each sleep before the page is touched. The result is
// false if the page is gone, otherwise what the tour itself returns.
QCoro::Task<bool> PlayerDetailScreen::runTour(QPointer<PlayerDetailScreen> self, bool detailed)
{
    // Point at what the page shows once its season is counted.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Asks every 20 ms until state_ leaves loading. Since showPage() sets State::shown in its last
    // part, the tour does not start between two sections. A failed or empty page also ends the
    // wait, with the section anchors still null.
    while (self && self->state_ == State::loading)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!self)
        co_return false;
    playertours::PlayerDetailAnchors anchors;
    anchors.quickStats = self->quickStats_;
    anchors.trend = self->trend_;
    anchors.skills = self->skills_;
    anchors.shotMap = self->shotMapSection_;
    // isVisibleTo() asks whether the button would show if the page did, so a page that is itself
    // covered or not yet shown does not lose this anchor.
    if (self->shareButton_->isVisibleTo(self))
        anchors.share = self->shareButton_;
    anchors.matchHistory = self->matchHistory_;
    co_return co_await playertours::runPlayerDetail(QPointer<QWidget>(self.data()), anchors, detailed);
}

// Qt has already given the label its new size when it sends the resize event, so fitTitle() can
// read width() here. The event is passed on and not swallowed, so the label handles it as usual.
bool PlayerDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_->titleLabel() && event->type() == QEvent::Resize)
        fitTitle();
    return QWidget::eventFilter(watched, event);
}

// Cuts from the full name and not from the label's present text, so letters come back when the bar
// widens. With a label 300 wide and a mark of 20, the name gets 300 - 2 * 20 = 260. A name 200
// wide puts the mark at (300 + 200) / 2 = 250, right at the end of the text; a name using all 260
// puts it at 280, so it ends exactly at the edge.
void PlayerDetailScreen::fitTitle()
{
    QLabel* title = bar_->titleLabel();
    // isHidden() is the mark's own state. isVisible() would also be false while the page is not on
    // the screen yet, and the first fit would then leave no room for the mark.
    const bool marked = !pendingMark_->isHidden();
    // The centred name leaves room for the mark on both sides, so both stay in the bar.
    const int markWidth = marked ? pendingMark_->sizeHint().width() : 0;
    const QString shown = title->fontMetrics().elidedText(player_.fullName(), Qt::ElideRight, title->width() - 2 * markWidth);
    // Setting the same text again would ask for another layout for nothing, and this runs on every
    // resize of the label.
    if (shown != title->text())
        title->setText(shown);
    if (marked) {
        pendingMark_->resize(pendingMark_->sizeHint());
        const int textWidth = title->fontMetrics().horizontalAdvance(shown);
        // The sum halved is the right end of a centred text; the mark is a child of the label, so
        // the position is counted from the label's corner.
        pendingMark_->move((title->width() + textWidth) / 2, (title->height() - pendingMark_->height()) / 2);
    }
}

void PlayerDetailScreen::load()
{
    // Counted on a worker; the page keeps its spinner until then.
    PlayerSeasonLoad::start(this, { player_ }, [this](std::vector<PlayerSeasonLoad> seasons) {
        // One player was asked for, so the first entry is the whole answer.
        PlayerSeasonLoad& season = seasons.front();
        if (!season.ok()) {
            showFailure(season.error);
            return;
        }
        // Kept in the page because the queued parts, the share card and the section builders read
        // it long after this callback has returned.
        data_ = std::move(season.data);
        // Not being empty does not promise matches. A season with nothing but training attendance
        // can come this far, which is why showPage() asks hasMatches() again.
        if (data_->isEmpty())
            showEmpty();
        else
            showPage();
    });
}

// Shown only when a suggest routine was given and read-only mode is on; called at the start and at
// each change of the mode.
void PlayerDetailScreen::updateSuggestButton()
{
    suggestButton_->setVisible(bool(routines_.suggest) && ReadOnlyMode::active());
}

// Deletes the widgets held by the body's layout and hands the emptied layout back for refilling.
// It reaches only what is in the layout: a child of body_ that has not been added, such as the
// waiting scroll area, survives. Deleting an item does not delete its widget, so both are deleted
// here.
QLayout* PlayerDetailScreen::clearBody()
{
    QLayout* layout = body_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    return layout;
}

// Setting the state also releases a tour that is waiting in runTour().
void PlayerDetailScreen::showFailure(const QString& error)
{
    state_ = State::failed;
    QLayout* layout = clearBody();
    message_ = centredMessage(AppLocale::textsOf(this).playerError(error), body_);
    message_->setMaximumWidth(kMaxContentWidth);
    static_cast<QVBoxLayout*>(layout)->addWidget(message_, 0, Qt::AlignCenter);
}

// Used when the whole season is empty. The icon and text sit in one box so that they are centred
// together.
void PlayerDetailScreen::showEmpty()
{
    state_ = State::empty;
    QLayout* layout = clearBody();
    auto* box = new QWidget(body_);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    auto* icon = new QLabel(box);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::volleyball, QColor::fromRgba(0xFFB0BEC5), 56, devicePixelRatioF()));
    icon->setFixedSize(56, 56);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    message_ = centredMessage(AppLocale::textsOf(this).playerNoMatches(player_.number), box);
    column->addWidget(message_);
    static_cast<QVBoxLayout*>(layout)->addWidget(box, 0, Qt::AlignCenter);
}

// Makes only the frame here and queues the rest, so it returns while the page still counts as
// loading. The scroll area is a child of body_ but hidden and outside its layout, which leaves the
// spinner alone until the second part swaps the two.
void PlayerDetailScreen::showPage()
{
    scroll_ = new QScrollArea(body_);
    // Hidden explicitly, so adding it to the layout later does not show it; the second part has to
    // call show().
    scroll_->hide();
    scroll_->setObjectName(QStringLiteral("playerDetailScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("playerDetailContent"));
    content_->setStyleSheet(QStringLiteral("#playerDetailContent { background: #F5F7F9; }"));
    auto* centre = new QHBoxLayout(content_);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* columnHost = new QWidget(content_);
    columnHost->setMaximumWidth(kMaxContentWidth);
    // With stretches of 1, 1000 and 1 the column takes nearly the whole width until it reaches its
    // maximum; beyond that the two outer stretches share the rest and keep it centred.
    centre->addStretch(1);
    centre->addWidget(columnHost, 1000);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(18);
    // Where it stays: a tree moved under another parent is styled again down to its
    // last label.
    scroll_->setWidget(content_);

    // A section is made in one turn and styled and shown in the next, beside the
    // next section's making: on a long season no turn does both for one section.
    // The page is on the screen by then, where a new child waits for its show.
    const auto add = [column](QWidget* section) { column->addWidget(section); };
    // The header and the figures first, made in this turn and shown in the next
    // (the progress indicator stays until then); each later section in a turn of its
    // own once the figures are painted. A long season's shots, trend and match list
    // then never hold the window together.
    std::vector<PartsInTurns::Part> parts;
    // The parts run after showPage() has returned, so they capture pointers by value and fetch
    // data_ anew; a captured reference to a local would dangle.
    parts.push_back([this, column, columnHost] {
        const PlayerStatsData& data = *data_;
        header_ = buildHeader();
        column->addWidget(header_);
        column->addWidget(new HintCard(QStringLiteral("player_share_card"), AppIconKind::tip,
            AppLocale::textsOf(this).playerShareHint(), columnHost));
        if (data.hasMatches()) {
            quickStats_ = buildQuickStats();
            column->addWidget(quickStats_);
        }
    });
    // Swaps the spinner for the page. The content is polished while still hidden, so its styling
    // is done before show(). clearBody() must run before the scroll area is added, or it would
    // delete the page along with the spinner.
    parts.push_back([this] {
        content_->ensurePolished();
        QLayout* layout = clearBody();
        // The margins of 24 were for the spinner; the scroll area fills the body to its edges.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll_);
        // Shown now, not in a later turn; the next part waits for the figures' paint.
        scroll_->show();
        shareButton_->setVisible(data_->hasMatches());
        // Without matches there are no quick figures, so the header is the widget whose paint lets
        // the queue go on.
        parts_.nextAfterPaintOf(quickStats_ ? quickStats_ : header_);
    });
    // What to queue is decided now, from data_, which is complete by this point. A player without
    // matches gets the header, the hint and, if there is any, the attendance.
    if (data_->hasMatches()) {
        parts.push_back([this, add, columnHost] {
            const PlayerStatsData& data = *data_;
            const AppLocalizations& t = AppLocale::textsOf(this);
            skills_ = new PlayerSkillBreakdown(data, t, columnHost);
            add(skills_);
            // Both this section and the zones are optional; their pointers stay null when there is
            // nothing to show, and the next part passes them on as they are.
            if (data.ralliesOnCourt > 0) {
                onCourt_ = buildOnCourt();
                add(onCourt_);
            }
            if (!data.zoneAttackCounts.empty()) {
                zones_ = buildZones();
                add(zones_);
            }
        });
        // Shown in a turn of their own: the window paints them right after, and the
        // shot map's making beside that paint held the window two frames on a long season.
        parts.push_back([this] { PartsInTurns::showPolished({ skills_, onCourt_, zones_ }); });
        if (!data_->trajectoryActions.empty()) {
            parts.push_back([this, add] {
                shotMapSection_ = buildShotMap();
                add(shotMapSection_);
            });
        }
        parts.push_back([this, add, columnHost] {
            // Shows the section made in the part before. shotMapSection_ is null here if the
            // season has no trajectories, because then no part made it.
            PartsInTurns::showPolished({ shotMapSection_ });
            trend_ = new PlayerTrendSection(*data_, AppLocale::textsOf(this), columnHost);
            add(trend_);
        });
        parts.push_back([this, add, columnHost] {
            PartsInTurns::showPolished({ trend_ });
            const AppLocalizations& t = AppLocale::textsOf(this);
            matchHistory_ = new PlayerMatchHistory(*data_, t.localeName(), t, columnHost);
            add(matchHistory_);
        });
        // Shown a turn before the page counts as shown: by then the list is laid out,
        // and the page scrolls to its oldest match.
        parts.push_back([this] { PartsInTurns::showPolished({ matchHistory_ }); });
    }
    // The page counts as shown once its last section is in.
    parts.push_back([this, add, column, columnHost] {
        const PlayerStatsData& data = *data_;
        // Outside the test for matches, so training attendance shows for a player who has not
        // played. Being last, it is made and shown in the same turn.
        if (!data.attendance.empty()) {
            const AppLocalizations& t = AppLocale::textsOf(this);
            attendance_ = new PlayerAttendanceSection(data, t.localeName(), t, columnHost);
            add(attendance_);
            PartsInTurns::showPolished({ attendance_ });
        }
        // The stretch has to come after the last section, since sections are appended; it keeps a
        // short page at the top instead of spreading it out.
        column->addStretch(1);
        // From here runTour() goes on, with every section that the season calls for in place.
        state_ = State::shown;
    });
    parts_.start(std::move(parts));
}

// Returns a card without a parent; adding it to the column gives it one. Optional lines such as
// roles, body data and the note are left out altogether when empty, so no blank gaps remain.
QWidget* PlayerDetailScreen::buildHeader()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("playerHeaderCard"));
    // The selector names the card, so the dark background and the rounding do not spread to the
    // labels inside.
    card->setStyleSheet(QStringLiteral("QFrame#playerHeaderCard { background: #263238; border-radius: 16px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);

    QLabel* badge = label(QStringLiteral("#") + QString::number(player_.number), 18, QFont::ExtraBold, Qt::white, card);
    badge->setObjectName(QStringLiteral("playerHeaderNumber"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(56, 56);
    badge->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.12); color: white; border-radius: 12px;"));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout();
    middle->setSpacing(6);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(8);
    auto* name = new ElidingLabel(player_.fullName(), card);
    name->setObjectName(QStringLiteral("playerHeaderName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(19);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    QPalette white = name->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    name->setPalette(white);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a long name shrink to 40 pixels instead of widening the card. With no stretch of its
    // own and a stretch at the end of the row, a short name keeps the captain badge right beside
    // it.
    name->setMinimumWidth(40);
    nameRow->addWidget(name, 0);
    if (captain_) {
        auto* badgeC = new CaptainBadge(20, card);
        badgeC->setObjectName(QStringLiteral("playerHeaderCaptain"));
        nameRow->addWidget(badgeC);
    }
    nameRow->addStretch(1);
    middle->addLayout(nameRow);
    if (!player_.roles.isEmpty()) {
        QStringList roles;
        for (const QString& role : player_.roles)
            roles << DomainLabels::role(t, role);
        middle->addWidget(chipRow(roles, card));
    }
    const QString body = playerpage::bodyLine(player_, t);
    if (!body.isEmpty()) {
        QLabel* line = label(body, 12, QFont::Medium, QColor(255, 255, 255, 200), card);
        line->setObjectName(QStringLiteral("playerHeaderBody"));
        line->setWordWrap(true);
        middle->addWidget(line);
    }
    // A note of nothing but spaces counts as none. A real note is shown as written, with its outer
    // spaces.
    if (player_.note && !player_.note->trimmed().isEmpty()) {
        auto* noteRow = new QHBoxLayout();
        noteRow->setSpacing(6);
        auto* icon = new QLabel(card);
        icon->setPixmap(AppIcon::pixmap(AppIconKind::notes, QColor(255, 255, 255, 160), 14, devicePixelRatioF()));
        icon->setFixedSize(14, 14);
        noteRow->addWidget(icon, 0, Qt::AlignTop);
        QLabel* note = label(*player_.note, 12, QFont::Normal, QColor(255, 255, 255, 180), card);
        note->setObjectName(QStringLiteral("playerHeaderNote"));
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        noteRow->addWidget(note, 1);
        middle->addLayout(noteRow);
    }
    row->addLayout(middle, 1);

    // Without a value the whole right column is missing and the middle one takes its width.
    if (const std::optional<QString> bmi = playerpage::bmiText(player_)) {
        auto* right = new QVBoxLayout();
        right->setSpacing(0);
        QLabel* value = label(*bmi, 20, QFont::ExtraBold, Qt::white, card);
        value->setObjectName(QStringLiteral("playerHeaderBmi"));
        value->setAlignment(Qt::AlignCenter);
        right->addWidget(value);
        QLabel* caption = label(QStringLiteral("BMI"), 10, QFont::Bold, QColor(255, 255, 255, 150), card);
        caption->setAlignment(Qt::AlignCenter);
        right->addWidget(caption);
        row->addLayout(right);
    }
    return card;
}

// The upper row holds the season's totals and the efficiency starts the lower one, followed by
// averages per match. showPage() calls this only when the season has matches, and the averages
// rest on that count.
QWidget* PlayerDetailScreen::buildQuickStats()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const PlayerStatsData& d = *data_;
    const double efficiency = playerpage::overallEfficiency(d);
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("playerQuickStats"));
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    struct Figure {
        const char* name;
        QString value;
        QString caption;
        AppIconKind icon;
        QColor color;
    };
    // Each entry's name becomes the card's object name. The table's order is the order on the
    // screen.
    const Figure figures[2][4] = {
        {
            { "playerStatMatches", QString::number(d.matchCount), t.playerCmpMatches(), AppIconKind::volleyball,
                QColor::fromRgba(0xFF1976D2) },
            { "playerStatActions", QString::number(d.actionCount), t.playerStatActionsShort(), AppIconKind::touch,
                QColor::fromRgba(0xFF00897B) },
            { "playerStatPoints", QString::number(d.pointCount), t.playerCmpPoints(), AppIconKind::star,
                QColor::fromRgba(0xFF388E3C) },
            { "playerStatErrors", QString::number(d.errorCount), t.playerCmpErrors(), AppIconKind::cancel,
                QColor::fromRgba(0xFFD32F2F) },
        },
        {
            { "playerStatEfficiency", playerpage::percentText(efficiency, 1), t.playerStatOverallEff(),
                AppIconKind::percent, playerpage::overallEfficiencyColor(efficiency) },
            { "playerStatActionsPerMatch", playerpage::perMatch(d.actionCount, d.matchCount),
                t.playerStatActionsPerMatch(), AppIconKind::chart, QColor::fromRgba(0xFF3F51B5) },
            { "playerStatPointsPerMatch", playerpage::perMatch(d.pointCount, d.matchCount),
                t.playerStatPointsPerMatch(), AppIconKind::trendUp, QColor::fromRgba(0xFF43A047) },
            { "playerStatErrorsPerMatch", playerpage::perMatch(d.errorCount, d.matchCount),
                t.playerStatErrorsPerMatch(), AppIconKind::trendDown, QColor::fromRgba(0xFFE53935) },
        },
    };
    for (const auto& line : figures) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        // Equal stretch gives the four cards of a row the same share of the width.
        for (const Figure& f : line)
            row->addWidget(playerparts::statCard(QString::fromLatin1(f.name), f.value, f.caption, f.icon, f.color, host), 1);
        rows->addLayout(row);
    }
    return host;
}

// Called only when at least one rally on court was counted, so the pair of cards does not appear
// with zeros for both.
QWidget* PlayerDetailScreen::buildOnCourt()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("playerOnCourt"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlayerSectionTitle(t.playerSecOnCourt(), AppIconKind::clock, host));
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(playerparts::statCard(QStringLiteral("playerSetsOnCourt"), QString::number(data_->setsOnCourt),
                       t.playerSetsOnCourt(), AppIconKind::matrix, QColor::fromRgba(0xFFE8862B), host),
        1);
    row->addWidget(playerparts::statCard(QStringLiteral("playerRalliesOnCourt"), QString::number(data_->ralliesOnCourt),
                       t.playerRalliesPlayed(), AppIconKind::volleyball, QColor::fromRgba(0xFF455A64), host),
        1);
    column->addLayout(row);
    return host;
}

// Draws the court with the net label on top and the front row just under it, as kZoneRows orders
// the zones. The section appears only if some attack has a zone.
QWidget* PlayerDetailScreen::buildZones()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("playerZones"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlayerSectionTitle(t.playerSecZoneEff(), AppIconKind::court, host));
    QFrame* card = playerparts::card(QStringLiteral("playerZoneCard"), host);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->setSpacing(6);
    QLabel* net = label(t.playerNetLabel(), 10, QFont::Bold, QColor::fromRgba(kGrey), card);
    QFont spaced = net->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    net->setFont(spaced);
    net->setAlignment(Qt::AlignCenter);
    net->setObjectName(QStringLiteral("playerNetLabel"));
    inside->addWidget(net);
    for (const auto& zones : kZoneRows) {
        auto* row = new QHBoxLayout();
        row->setSpacing(4);
        for (int zone : zones) {
            const int total = data_->zoneAttackTotal(zone);
            // All six cells are made, even for zones without attacks, so the court keeps its
            // shape. Such a cell gets a total of 0 and then ignores the efficiency passed with it.
            row->addWidget(new PlayerZoneCell(zone, total, data_->zoneAttackEfficiency(zone), t.playerZoneAttacks(total), card), 1);
        }
        inside->addLayout(row);
    }
    QLabel* note = label(t.playerZoneEffNote(), 11, QFont::Normal, QColor::fromRgba(0xFF607D8B), card);
    note->setWordWrap(true);
    inside->addWidget(note);
    column->addWidget(card);
    return host;
}

// Called only when there are trajectories to draw. The map itself is kept in trajectoryMap_, apart
// from the section around it, which serves as the tour's anchor.
QWidget* PlayerDetailScreen::buildShotMap()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("playerShotMap"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlayerSectionTitle(t.playerSecShotMap(), AppIconKind::trajectory, host));
    column->addWidget(new HintCard(QStringLiteral("player_trajectory_map"), AppIconKind::tip, t.playerShotMapHint(), host));
    trajectoryMap_ = new PlayerTrajectoryMap(data_->trajectoryActions, t, host);
    column->addWidget(trajectoryMap_);
    return host;
}

// Empty until the zones are built, and for good if the season has no zoned attacks. Otherwise the
// cells come in the order they were made: 4, 3, 2, 5, 6, 1.
QList<PlayerZoneCell*> PlayerDetailScreen::zoneCells() const
{
    return zones_ ? zones_->findChildren<PlayerZoneCell*>() : QList<PlayerZoneCell*>();
}

// Does nothing before the season is read or when it has no matches, so the call does not depend on
// the button being hidden at those times.
void PlayerDetailScreen::showShareCard()
{
    if (!data_ || !data_->hasMatches())
        return;
    PlayerShareCardSheet::open(this, player_, *data_);
}
