#include "features/scouting/ScoutingScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "core/DateTime.h"
#include "features/scouting/EvalRulesSheet.h"
#include "features/scouting/LineupBar.h"
#include "features/scouting/PlayerStrip.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/RatingMatrix.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/ScoreBar.h"
#include "features/scouting/ScoutingHintCard.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/SkillChip.h"
#include "features/scouting/TrajectorySheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScoutingSettingsService.h"
#include "logic/scouting/ActionBuilder.h"
#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/scouting/OpenSets.h"
#include "logic/scouting/ScoutingKeys.h"
#include "logic/scouting/ScoutingTexts.h"
#include "widgets/FocusRing.h"
#include "widgets/HeldKeys.h"
#include "widgets/NoticeRoom.h"
#include "widgets/SpotlightTour.h"

#include <QCoro/QCoroTimer>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString kHintId = QStringLiteral("scouting_current_set");
const QColor kUndoOrange(0xE6, 0x51, 0x00);
const QColor kMuted(0x78, 0x90, 0x9C);
constexpr int kBannerWidth = 400;
constexpr int kRoomForTheTouchIcon = 210;
constexpr int kBodySpacing = 4;
// Below this height the screen tightens: the match title stays in the page's bar
// only, and the skill heading moves onto the chips' row.
constexpr int kCompactBelow = 660;
const QString kSectionTitleStyle =
    QStringLiteral("color: #607D8B; font-size: 12px; font-weight: 700; letter-spacing: 1px;");

// Fields the user types text into keep every key for themselves.
bool takesText(const QObject* receiver)
{
    return qobject_cast<const QLineEdit*>(receiver) || qobject_cast<const QTextEdit*>(receiver)
           || qobject_cast<const QPlainTextEdit*>(receiver) || qobject_cast<const QAbstractSpinBox*>(receiver)
           || (qobject_cast<const QComboBox*>(receiver) && static_cast<const QComboBox*>(receiver)->isEditable());
}

// Hands the key presses of the whole application to the screen while it is shown,
// with the toolkit's shortcut check that comes before each press (the only part of a
// key a window under a question still gets); the screen keeps those meant for it.
class KeyWatcher : public QObject {
public:
    KeyWatcher(std::function<bool(QObject*, QKeyEvent*)> take, QObject* parent)
        : QObject(parent), take_(std::move(take))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        return key && watched->isWidgetType() && take_(watched, static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> take_;
};

// A label that shows its text on one line, cut with an ellipsis when too long.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setFullText(const QString& text)
    {
        full_ = text;
        setToolTip(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
        elide();
    }
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }
    QString full_;
};

QToolButton* topBarButton(const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    FocusRing::markOwnRing(b);  // the bar's style sheet draws it
    b->setIconSize(QSize(24, 24));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

ScoutingScreen::ScoutingScreen(OpenMatch& owner, QWidget* parent)
    : LayoutFence(parent), owner_(owner), match_(owner.match())
{
    setObjectName(QStringLiteral("scoutingScreen"));
    HeldKeys::watch();
    matrixInput_ = ScoutingSettingsService::matrixInput();
    trajectoryFirst_ = ScoutingSettingsService::trajectoryFirst();
    notices_ = new ScoutingNotices(this);
    notices_->reportSavesOf(owner_);
    // A reopened match, or one back from its set-up, goes on where the scout left it.
    currentSet_ = OpenSets::of(match_).firstUnfinishedSet(match_);
    noticeTimer_ = new ClockTimer(this);
    noticeTimer_->setObjectName(QStringLiteral("touchNoticeTimer"));
    // Only the touch's own notice goes: by then the window may show another page's
    // notice (a deletion's undo in the action list, a sync report), which keeps its time.
    connect(noticeTimer_, &ClockTimer::timeout, this, [this] { notices_->clearOwn(); });
    // A timer, not a posted call: the window paints the saved touch and runs its own
    // timers before the keys typed meanwhile start the next one, so that a fast
    // typist's touches do not run into one long turn of the window.
    replayAfterPaint_ = new QTimer(this);
    replayAfterPaint_->setSingleShot(true);
    replayAfterPaint_->setInterval(0);
    connect(replayAfterPaint_, &QTimer::timeout, this, &ScoutingScreen::replayTypedWhileRecording);
    build();
    FocusRing::attach(this);
    connectBars();
    connect(&owner_, &OpenMatch::changed, this, &ScoutingScreen::refresh);
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &ScoutingScreen::refresh);
    refresh();

    const QPointer<ScoutingScreen> self(this);
    tours_.add(QStringLiteral("scouting"), [self] { return tour(self, false, false); });
    tours_.add(QStringLiteral("scouting:essential"), [self] { return tour(self, false, true); });
    tours_.add(QStringLiteral("scouting:detail"), [self] { return tour(self, true, false); });
}

void ScoutingScreen::showSelectionForTour(bool player, std::optional<Skill> skill)
{
    if (recording_ || drawingFirst_)
        return;
    selectedPlayer_.reset();
    if (player && !match_.players.empty())
        selectedPlayer_ = match_.players.front().id;
    selectedSkill_ = skill;
    pendingTrajectory_.reset();
    refresh();
}

QCoro::Task<bool> ScoutingScreen::tour(QPointer<ScoutingScreen> screen, bool detailed, bool essential)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    if (!screen)
        co_return false;
    const AppLocalizations& t = screen->texts();
    const bool live = screen->match_.liveScouting;
    auto step = [screen](std::function<QWidget*(ScoutingScreen&)> target, QString title, QString body,
                    std::function<void(ScoutingScreen&)> before = {}) {
        SpotlightStep s;
        if (target) {
            s.target = SpotlightTarget(std::function<QWidget*()>([screen, target]() -> QWidget* {
                return screen ? target(*screen) : nullptr;
            }));
        }
        s.title = std::move(title);
        s.body = std::move(body);
        if (before) {
            s.before = [screen, before] {
                if (screen)
                    before(*screen);
            };
        }
        return s;
    };
    auto evals = [](ScoutingScreen& s) -> QWidget* {
        return s.matrixInput_ ? static_cast<QWidget*>(s.matrix_) : static_cast<QWidget*>(s.ratingRow_);
    };
    auto undo = [](ScoutingScreen& s) -> QWidget* {
        return s.matrixInput_ ? s.matrixUndoLink_ : s.ratingsUndoLink_;
    };

    QList<SpotlightStep> steps {
        step([](ScoutingScreen& s) { return s.strip_; }, t.scoutTourPlayersTitle(), t.scoutTourPlayersBody(),
            [](ScoutingScreen& s) { s.showSelectionForTour(false, std::nullopt); }),
        step([](ScoutingScreen& s) { return s.skillSection_; }, t.scoutTourSkillsTitle(), t.scoutTourSkillsBody(),
            [](ScoutingScreen& s) { s.showSelectionForTour(true, std::nullopt); }),
        step(evals, t.scoutTourEvalsTitle(), t.scoutTourEvalsBody(),
            [](ScoutingScreen& s) { s.showSelectionForTour(true, Skill::reception); }),
    };
    if (!essential) {
        if (live) {
            steps << step([](ScoutingScreen& s) { return s.scoreBar_; }, t.scoutTourScoreTitle(), t.scoutTourScoreBody(),
                [](ScoutingScreen& s) { s.showSelectionForTour(false, std::nullopt); });
        }
        steps << step([](ScoutingScreen& s) { return s.actionListButton_; }, t.scoutTourListTitle(), t.scoutTourListBody())
              << step([](ScoutingScreen& s) { return s.matrixButton_; }, t.scoutTourMatrixTitle(), t.scoutTourMatrixBody())
              << step(undo, t.scoutTourUndoTitle(), t.scoutTourUndoBody(live ? t.scoutTourUndoExtra() : QString()),
                     [](ScoutingScreen& s) { s.showSelectionForTour(true, Skill::reception); });
        if (detailed) {
            steps << step({}, t.scoutTourSymbolsTitle(), t.scoutTourSymbolsBody())
                  << step([](ScoutingScreen& s) { return s.setSelector_; }, t.scoutTourSetTitle(), t.scoutTourSetBody())
                  << step({}, t.scoutTourTrajTitle(), t.scoutTourTrajBody())
                  << step([](ScoutingScreen& s) { return s.lineupBar_; }, t.scoutTourLineupTitle(), t.scoutTourLineupBody());
        }
    }
    co_return co_await SpotlightTour::show(screen, steps, t.scoutTourSection());
}

// The score bar and the lineup bar work on the same match, notices and set-end
// memory as the screen; the score bar also closes sets.
void ScoutingScreen::connectBars()
{
    scoreBar_->setNotices(notices_);
    scoreBar_->setSetEndQuestions(&setEndQuestions_);
    scoreBar_->setUndoHandler([this] { undoLast(); });
    lineupBar_->setNotices(notices_);
    closeSet_ = [bar = scoreBar_](int setNumber, std::function<void()> done) {
        bar->closeSet(setNumber, std::move(done));
    };
    connect(this, &ScoutingScreen::setEndReached, scoreBar_, &ScoreBar::askSetEnd);
    connect(scoreBar_, &ScoreBar::currentSetRequested, this, [this](int setNumber) {
        currentSet_ = setNumber;
        notices_->clearSetUndo();
        refresh();
    });
    connect(lineupBar_, &LineupBar::fullRosterChanged, this, [this](bool on) {
        showFullRoster_ = on;
        refresh();
    });
    connect(scoreBar_, &ScoreBar::saveFinished, this, &ScoutingScreen::saveFinished);
    connect(scoreBar_, &ScoreBar::setEndSettled, this, &ScoutingScreen::replayTypedWhileRecording);
    connect(lineupBar_, &LineupBar::saveFinished, this, &ScoutingScreen::saveFinished);
}

void ScoutingScreen::closeSetOnLeave()
{
    scoreBar_->closeSetOnLeave(currentSet_);
}

ScoutingScreen::~ScoutingScreen() = default;

const AppLocalizations& ScoutingScreen::texts() const
{
    return AppLocale::textsOf(this);
}

void ScoutingScreen::setEditHandler(std::function<void()> onEdit)
{
    onEdit_ = std::move(onEdit);
    refresh();
}

void ScoutingScreen::setActionListOpener(std::function<void()> open)
{
    openActionList_ = std::move(open);
    refresh();
}

// ---------------------------------------------------------------------------
// Layout

void ScoutingScreen::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF7, 0xF9, 0xFB));
    setPalette(pal);

    // A touch changes texts all over the page; laid out inside the fence, none of them
    // makes the window lay out its other pages again.
    auto* root = new QVBoxLayout(inner());
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar());
    scoreBar_ = new ScoreBar(owner_, this);
    root->addWidget(scoreBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scoutingBody"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(buildBody());
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    hintCard_->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScoutingScreen::keepRecordingPathInView);
    root->addWidget(scroll_, 1);

    // The floating notices come up over this band at the bottom, never over a
    // control the scout taps next.
    noticeBand_ = new QWidget(this);
    noticeBand_->setObjectName(QStringLiteral("noticeBand"));
    noticeBand_->setMinimumHeight(NoticeRoom::kMinimumHeight);
    root->addWidget(noticeBand_);
}

// The tip stands above the page as it is laid out without it: the body gets its
// height as extra room to scroll, so the controls keep the size they have in a
// window without the tip, and scrolling the tip away shows all of them.
// While the tip is all there is to scroll, the body shows no scroll bar: one coming
// and going with the tip would narrow and widen every control under the scout.
void ScoutingScreen::fitBodyUnderTip()
{
    QWidget* content = scroll_->widget();
    // The scroll area lays the page out by its plain minimum; the wrapped tip would
    // get the height of one line there.
    if (hintCard_->width() > 0 && hintCard_->hasHeightForWidth()) {
        const int tipHeight = hintCard_->heightForWidth(hintCard_->width());
        if (hintCard_->minimumHeight() != tipHeight)
            hintCard_->setMinimumHeight(tipHeight);
    }
    const int room = tipRoom();
    const int needed = content->minimumSizeHint().height();
    const int withTip = scroll_->viewport()->height() + room;
    const bool onlyTheTip = room > 0 && needed <= withTip;
    // Where the page scrolls anyway, its own layout decides the height.
    const int height = onlyTheTip ? withTip : 0;
    if (content->minimumHeight() != height)
        content->setMinimumHeight(height);
    const Qt::ScrollBarPolicy bar = onlyTheTip ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (scroll_->verticalScrollBarPolicy() != bar)
        scroll_->setVerticalScrollBarPolicy(bar);
}

int ScoutingScreen::tipRoom() const
{
    if (tipRoom_->isHidden())
        return 0;
    // The height the tip asks for at its width: its texts may have changed since it was laid out.
    const int wanted = tipRoom_->hasHeightForWidth() ? tipRoom_->heightForWidth(tipRoom_->width())
                                                     : tipRoom_->sizeHint().height();
    return std::max(wanted, tipRoom_->height()) + kBodySpacing;
}

// Once the scout records, the tip goes out of view above and the page stays
// there from touch to touch; closing the tip then moves nothing either.
void ScoutingScreen::keepRecordingPathInView()
{
    if (!selectedPlayer_ && shirtTyping_.digits().isEmpty())
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int room = std::min(tipRoom(), bar->maximum());
    if (bar->value() < room)
        bar->setValue(room);
}

QWidget* ScoutingScreen::buildTopBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("scoutingTopBar"));
    bar->setStyleSheet(QStringLiteral(
        "QFrame#scoutingTopBar { background: #263238; }"
        "QToolButton { color: white; border: 2px solid transparent; border-radius: 8px; padding: 4px; }"
        "QToolButton:hover { background: rgba(255,255,255,30); }"
        "QToolButton:focus { border-color: #90CAF9; }"
        "QToolButton[active=\"true\"] { background: rgba(255,255,255,45); }"
        "QToolButton#setSelector { font-weight: 700; font-size: 14px; padding: 4px 10px; }"
        "QToolButton#setSelector::menu-indicator { image: none; width: 0px; }"));
    bar->setMinimumHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(2);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titleLabel_ = new QLabel(bar);
    titleLabel_->setObjectName(QStringLiteral("scoutingTitle"));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
    auto* subtitle = new ElidingLabel(bar);
    subtitle->setObjectName(QStringLiteral("scoutingMatchTitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setStyleSheet(QStringLiteral("color: #CFD8DC; font-size: 13px;"));
    subtitleLabel_ = subtitle;
    titles->addWidget(titleLabel_);
    titles->addWidget(subtitleLabel_);
    row->addLayout(titles, 1);

    actionListButton_ = topBarButton(QStringLiteral("actionListButton"), bar);
    actionListButton_->setIcon(AppIcon::icon(AppIconKind::list, Qt::white));
    connect(actionListButton_, &QToolButton::clicked, this, [this] {
        if (!recording_ && openActionList_)
            openActionList_();
    });
    trajectoryFirstButton_ = topBarButton(QStringLiteral("trajectoryFirstButton"), bar);
    connect(trajectoryFirstButton_, &QToolButton::clicked, this, [this] { setTrajectoryFirst(!trajectoryFirst_); });
    matrixButton_ = topBarButton(QStringLiteral("matrixButton"), bar);
    connect(matrixButton_, &QToolButton::clicked, this, [this] { setMatrixInput(!matrixInput_); });
    editButton_ = topBarButton(QStringLiteral("editButton"), bar);
    editButton_->setIcon(AppIcon::icon(AppIconKind::edit, Qt::white));
    connect(editButton_, &QToolButton::clicked, this, [this] {
        if (recording_ || !onEdit_)
            return;
        // The set in progress is closed first, so that its score is not left behind.
        std::function<void()> edit = onEdit_;
        if (closeSet_)
            closeSet_(currentSet_, [edit] { edit(); });
        else
            edit();
    });
    setSelector_ = topBarButton(QStringLiteral("setSelector"), bar);
    setSelector_->setPopupMode(QToolButton::InstantPopup);
    setSelector_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSelector_->setMenu(new QMenu(setSelector_));

    for (QToolButton* b : {actionListButton_, trajectoryFirstButton_, matrixButton_, editButton_, setSelector_}) {
        prepareControl(b);
        row->addWidget(b);
    }
    return bar;
}

QWidget* ScoutingScreen::sectionTitle(const QString& name, QLabel** label, QPushButton** undoLink,
                                      QToolButton** infoButton)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 2);
    row->setSpacing(4);
    *label = new QLabel(w);
    (*label)->setTextFormat(Qt::PlainText);
    (*label)->setStyleSheet(kSectionTitleStyle);
    row->addWidget(*label);
    if (infoButton) {
        *infoButton = new QToolButton(w);
        (*infoButton)->setObjectName(name + QStringLiteral("Info"));
        (*infoButton)->setIcon(AppIcon::icon(AppIconKind::info, kMuted, 18));
        (*infoButton)->setAutoRaise(true);
        (*infoButton)->setFocusPolicy(Qt::StrongFocus);
        FocusRing::markOwnRing(*infoButton);
        (*infoButton)->setCursor(Qt::PointingHandCursor);
        (*infoButton)->setStyleSheet(QStringLiteral(
            "QToolButton { border: 2px solid transparent; border-radius: 6px; }"
            "QToolButton:focus { border-color: #1565C0; }"));
        prepareControl(*infoButton);
        row->addWidget(*infoButton);
    }
    row->addStretch(1);
    if (undoLink) {
        *undoLink = new QPushButton(w);
        (*undoLink)->setObjectName(name + QStringLiteral("Undo"));
        (*undoLink)->setIcon(AppIcon::icon(AppIconKind::undo, kUndoOrange, 16));
        (*undoLink)->setCursor(Qt::PointingHandCursor);
        FocusRing::markOwnRing(*undoLink);
        (*undoLink)->setStyleSheet(QStringLiteral(
            "QPushButton { color: #E65100; background: transparent; border: 2px solid transparent;"
            " border-radius: 6px; font-size: 12px; font-weight: 700; padding: 2px 6px; }"
            "QPushButton:hover { background: rgba(230,81,0,20); }"
            "QPushButton:focus { border-color: #1565C0; }"));
        connect(*undoLink, &QPushButton::clicked, this, &ScoutingScreen::undoLast);
        prepareControl(*undoLink);
        row->addWidget(*undoLink);
    }
    return w;
}

QWidget* ScoutingScreen::buildBody()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scoutingContent"));
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(ScoutingInputRules::kMaxBodyWidth);
    centring->addWidget(columnWidget, 1);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(16, 8, 16, 6);
    column->setSpacing(kBodySpacing);

    // The tip keeps the body's top margin under it too: scrolled away, nothing of
    // it peeks out above the lineup bar.
    tipRoom_ = new QWidget(columnWidget);
    tipRoom_->setObjectName(QStringLiteral("hintCardRoom"));
    auto* tipLayout = new QVBoxLayout(tipRoom_);
    tipLayout->setContentsMargins(0, 0, 0, column->contentsMargins().top());
    hintCard_ = new ScoutingHintCard(kHintId, tipRoom_);
    tipLayout->addWidget(hintCard_);
    tipRoom_->setVisible(!hintCard_->dismissed());
    prepareControl(hintCard_->closeButton());
    // The closed tip takes its button with it, and the toolkit would hand the focus on
    // to the next control in the chain, the score bar's "+": Space would add a point.
    connect(hintCard_->closeButton(), &QToolButton::clicked, this, &ScoutingScreen::moveFocusToSafety);
    column->addWidget(tipRoom_);

    lineupBar_ = new LineupBar(owner_, columnWidget);
    column->addWidget(lineupBar_);

    QWidget* playersRow = sectionTitle(QStringLiteral("playersSection"), &playersTitle_, nullptr, nullptr);
    column->addWidget(playersRow);
    strip_ = new PlayerStrip(columnWidget);
    connect(strip_, &PlayerStrip::playerClicked, this, &ScoutingScreen::selectPlayer);
    column->addWidget(strip_);

    // The banner sits on the title's row and keeps its room while empty: picking a
    // player moves nothing.
    selectedBanner_ = new QLabel(playersRow);
    selectedBanner_->setObjectName(QStringLiteral("selectedPlayerBanner"));
    selectedBanner_->setTextFormat(Qt::PlainText);
    QSizePolicy bannerPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bannerPolicy.setRetainSizeWhenHidden(true);
    selectedBanner_->setSizePolicy(bannerPolicy);
    selectedBanner_->setStyleSheet(QStringLiteral(
        "QLabel { color: #263238; background: #E3F2FD; border-radius: 8px; padding: 2px 10px;"
        " font-size: 13px; font-weight: 600; }"));
    static_cast<QHBoxLayout*>(playersRow->layout())->insertWidget(1, selectedBanner_, 0, Qt::AlignVCenter);

    skillSection_ = new QWidget(columnWidget);
    auto* skills = new QVBoxLayout(skillSection_);
    skills->setContentsMargins(0, 0, 0, 0);
    skills->setSpacing(4);
    skillsHeading_ = sectionTitle(QStringLiteral("skillsSection"), &skillsTitle_, nullptr, nullptr);
    skills->addWidget(skillsHeading_);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    // On a short window the heading stands before the chips, on their row.
    skillsInlineTitle_ = new QLabel(skillSection_);
    skillsInlineTitle_->setObjectName(QStringLiteral("skillsInlineTitle"));
    skillsInlineTitle_->setTextFormat(Qt::PlainText);
    skillsInlineTitle_->setStyleSheet(kSectionTitleStyle);
    skillsInlineTitle_->hide();
    chipRow->addWidget(skillsInlineTitle_);
    chipRow->addSpacing(4);
    for (Skill skill : ScoutingInputRules::skills()) {
        auto* chip = new SkillChip(skillSection_);
        chip->setObjectName(QStringLiteral("skillChip_%1").arg(skillIndex(skill)));
        connect(chip, &QPushButton::clicked, this, [this, skill] {
            // A tap on a skill ends the number typed before it, as its letter would.
            if (recording_ || drawingFirst_ || !endTypedNumberForTap())
                return;
            selectSkill(selectedSkill_ == skill ? std::nullopt : std::optional<Skill>(skill));
        });
        prepareControl(chip);
        chipRow->addWidget(chip);
        skillChips_.push_back(chip);
    }
    chipRow->addStretch(1);
    skills->addLayout(chipRow);
    column->addWidget(skillSection_);

    auto* divider = new QFrame(columnWidget);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addSpacing(2);
    column->addWidget(divider);

    lowerArea_ = new QStackedWidget(columnWidget);
    lowerArea_->setObjectName(QStringLiteral("lowerArea"));

    emptyState_ = new QWidget;
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(emptyState_);
    // Tight enough that the undo button and the hint stay in view under the lineup
    // bar of a 700-pixel window, where the scout reads what to tap next.
    empty->setContentsMargins(0, 6, 0, 0);
    empty->setSpacing(6);
    emptyUndoButton_ = new QPushButton(emptyState_);
    emptyUndoButton_->setObjectName(QStringLiteral("emptyUndoButton"));
    emptyUndoButton_->setIcon(AppIcon::icon(AppIconKind::undo, kUndoOrange, 18));
    emptyUndoButton_->setCursor(Qt::PointingHandCursor);
    FocusRing::markOwnRing(emptyUndoButton_);
    emptyUndoButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #E65100; background: white; border: 1px solid #FFCC80; border-radius: 15px;"
        " padding: 7px 14px; font-size: 13px; font-weight: 700; }"
        "QPushButton:hover { background: #FFF3E0; }"
        "QPushButton:focus { border: 2px solid #1565C0; }"));
    connect(emptyUndoButton_, &QPushButton::clicked, this, &ScoutingScreen::undoLast);
    prepareControl(emptyUndoButton_);
    empty->addWidget(emptyUndoButton_, 0, Qt::AlignHCenter);
    // The waiting page gives way on a short window: its icon goes first.
    emptyState_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    emptyState_->installEventFilter(this);
    auto* touch = new QLabel(emptyState_);
    touch->setObjectName(QStringLiteral("emptyIcon"));
    touchIcon_ = touch;
    touch->setPixmap(AppIcon::icon(AppIconKind::touch, QColor(0xB0, 0xBE, 0xC5), 64).pixmap(64, 64));
    empty->addWidget(touch, 0, Qt::AlignHCenter);
    emptyHint_ = new QLabel(emptyState_);
    emptyHint_->setObjectName(QStringLiteral("emptyHint"));
    emptyHint_->setTextFormat(Qt::PlainText);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    emptyHint_->setStyleSheet(QStringLiteral("color: #78909C; font-size: 15px;"));
    empty->addWidget(emptyHint_);
    empty->addStretch(1);
    lowerArea_->addWidget(emptyState_);

    ratingsPage_ = new QWidget;
    ratingsPage_->setObjectName(QStringLiteral("ratingsPage"));
    auto* ratings = new QVBoxLayout(ratingsPage_);
    ratings->setContentsMargins(0, 0, 0, 0);
    ratings->addWidget(sectionTitle(QStringLiteral("qualitySection"), &qualityTitle_, &ratingsUndoLink_,
                                    &ratingsInfoButton_));
    connect(ratingsInfoButton_, &QToolButton::clicked, this, [this] {
        if (selectedSkill_)
            showRatingRules(*selectedSkill_);
    });
    ratingRow_ = new RatingRow(ratingsPage_);
    connect(ratingRow_, &RatingRow::ratingChosen, this, [this](Evaluation evaluation) {
        if (!recording_ && !drawingFirst_ && endTypedNumberForTap())
            recordRating(evaluation);
    });
    // The buttons take the room left, up to their full height.
    ratings->addWidget(ratingRow_, 100);
    ratings->addStretch(1);
    lowerArea_->addWidget(ratingsPage_);

    matrixPage_ = new QWidget;
    matrixPage_->setObjectName(QStringLiteral("matrixPage"));
    auto* matrixColumn = new QVBoxLayout(matrixPage_);
    matrixColumn->setContentsMargins(0, 0, 0, 0);
    matrixColumn->addWidget(sectionTitle(QStringLiteral("matrixSection"), &matrixTitle_, &matrixUndoLink_, nullptr));
    matrix_ = new RatingMatrix(matrixPage_);
    connect(matrix_, &RatingMatrix::cellChosen, this, [this](Skill skill, Evaluation evaluation) {
        if (!recording_ && !drawingFirst_ && endTypedNumberForTap())
            recordCell(skill, evaluation);
    });
    for (const auto& row : matrix_->rows())
        for (RatingButton* cell : row)
            prepareControl(cell);
    matrixColumn->addWidget(matrix_);
    matrixColumn->addStretch(1);
    lowerArea_->addWidget(matrixPage_);

    column->addWidget(lowerArea_, 1);
    return content;
}

// Every control goes through here: Enter and Return press it like Space does, the
// second press of a double click is swallowed (a double tap is one tap), and the
// screen notes whether the scout works from the keyboard, to move the focus along
// the tap sequence.
void ScoutingScreen::prepareControl(QAbstractButton* control)
{
    control->installEventFilter(this);
}

bool ScoutingScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == emptyState_ && event->type() == QEvent::Resize) {
        touchIcon_->setVisible(emptyState_->height() >= kRoomForTheTouchIcon);
        return false;
    }
    if ((scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        || (watched == hintCard_ && (event->type() == QEvent::Resize || event->type() == QEvent::Hide))) {
        if (hintCard_->isHidden())
            tipRoom_->hide();
        fitBodyUnderTip();
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        playKeysTypedBefore();
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonPress:
        keyboardDriven_ = false;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter || key->key() == Qt::Key_Space) {
            keyboardDriven_ = true;
            // A held Enter records one touch, not one more at each repeat.
            if (!HeldKeys::isFreshPress(*key))
                return true;
            if (enter && key->modifiers() == Qt::NoModifier) {
                button->click();
                return true;
            }
        }
        // Left and Right move between the skill chips.
        const auto chip = std::find(skillChips_.begin(), skillChips_.end(), button);
        if (chip != skillChips_.end() && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const ptrdiff_t index = (chip - skillChips_.begin()) + (key->key() == Qt::Key_Right ? 1 : -1);
            if (index >= 0 && index < ptrdiff_t(skillChips_.size()))
                skillChips_[size_t(index)]->setFocus(Qt::TabFocusReason);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ScoutingScreen::event(QEvent* event)
{
    // The texts follow the language of the window the screen is placed in; the bars
    // are told too, as they redraw on their own only when the match or the set changes.
    if (event->type() == QEvent::ParentChange) {
        refresh();
        scoreBar_->refresh();
        lineupBar_->refresh();
    }
    return LayoutFence::event(event);
}

void ScoutingScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        if (HeldKeys::isFreshPress(*event)) {
            keyboardDriven_ = true;
            undoLast();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScoutingScreen::resizeEvent(QResizeEvent* event)
{
    LayoutFence::resizeEvent(event);
    const bool compact = height() < kCompactBelow;
    subtitleLabel_->setVisible(!compact);
    skillsHeading_->setVisible(!compact);
    skillsInlineTitle_->setVisible(compact);
    lineupBar_->setCompact(compact);
    scoreBar_->setCompact(compact);
    ratingRow_->setButtonHeight(ScoutingInputRules::ratingButtonHeight(width()));
    const auto cell = ScoutingInputRules::matrixCellSize(width());
    matrix_->setCellSize(cell.height, cell.symbolPixels);
}

// ---------------------------------------------------------------------------
// State

void ScoutingScreen::refresh()
{
    const AppLocalizations& t = texts();
    QWidget* focusedNow = QApplication::focusWidget();
    const QPointer<QWidget> focusBefore = focusedNow && isAncestorOf(focusedNow) ? focusedNow : nullptr;

    // Open sets: a friendly match gets its next set, and a current set that lies
    // beyond the open ones with nothing in it moves back after this frame.
    const OpenSets open = OpenSets::of(match_);
    open.appendMissingSets(match_);
    if (open.correctedCurrentSet(match_, currentSet_))
        scheduleSetCorrection();

    // A player who left the court (substitution, rotation, libero) is no longer the
    // one a touch is recorded for; neither is a player removed from the roster.
    const CourtSituation court = CourtSituation::of(match_, currentSet_);
    const std::vector<const Player*> grid = court.gridPlayers(match_, showFullRoster_);
    if (selectedPlayer_) {
        const bool inGrid = std::any_of(grid.begin(), grid.end(),
                                        [this](const Player* p) { return p->id == *selectedPlayer_; });
        const bool dropOffCourt = court.hasLineup() && !showFullRoster_ && !inGrid;
        if (dropOffCourt || !match_.playerById(*selectedPlayer_)) {
            selectedPlayer_.reset();
            selectedSkill_.reset();
            pendingTrajectory_.reset();
        }
    }

    std::vector<PlayerStrip::Entry> entries;
    entries.reserve(grid.size());
    for (const Player* p : grid)
        entries.push_back({p->id, p->number, p->name, court.hasLineup() ? court.zoneOf(p->id) : 0});
    strip_->setEntries(entries, selectedPlayer_);
    bool tabOrderChanged = false;
    if (strip_->takeRebuilt()) {
        for (PlayerChip* chip : strip_->chips())
            prepareControl(chip);
        tabOrderChanged = true;
    }

    refreshBanner();

    refreshTopBar(open);
    scoreBar_->setCurrentSet(currentSet_);
    lineupBar_->setCurrentSet(currentSet_);
    hintCard_->setTexts(t.scoutHintCurrentSet(), t.miscHintGotIt());
    fitBodyUnderTip();
    playersTitle_->setText(t.scoutSelectPlayer());
    skillsTitle_->setText(t.scoutSectionSkill());
    skillsInlineTitle_->setText(t.scoutSectionSkill());
    skillSection_->setVisible(!matrixInput_);
    for (size_t i = 0; i < skillChips_.size(); ++i) {
        const Skill skill = ScoutingInputRules::skills()[i];
        skillChips_[i]->setText(ScoutingTexts::skillCaps(t, skill));
        skillChips_[i]->setKeyHint(ScoutingKeys::skillKey(t, skill));
        skillChips_[i]->setChecked(selectedSkill_ == skill);
    }

    if (ratingRow_->skill() != selectedSkill_ && selectedSkill_) {
        ratingRow_->setSkill(*selectedSkill_, [&t](Evaluation e) { return ScoutingTexts::ratingWord(t, e); });
        for (RatingButton* b : ratingRow_->buttons())
            prepareControl(b);
        tabOrderChanged = true;
    }
    refreshLowerArea();
    if (tabOrderChanged)
        applyTabOrder();
    // When the control that had the focus went away, the toolkit hands the focus to
    // the next one in the chain, which may be an undo link or a rating: one key
    // press would then change the match. The focus goes somewhere harmless instead.
    if (focusBefore && !focusBefore->isVisible())
        moveFocusToSafety();
}

// The banner keeps its room while empty, so that nothing under it moves when a
// player is picked. While a shirt number is being typed it shows the digits.
void ScoutingScreen::refreshBanner()
{
    const Player* selected = selectedPlayer_ ? match_.playerById(*selectedPlayer_) : nullptr;
    QString text;
    if (!shirtTyping_.digits().isEmpty())
        text = shirtTyping_.digits() + QStringLiteral("…");
    else if (selected)
        text = selectedBanner_->fontMetrics().elidedText(
            QString::number(selected->number) + QStringLiteral(" · ") + selected->name, Qt::ElideRight, kBannerWidth);
    selectedBanner_->setText(text);
    selectedBanner_->setVisible(!text.isEmpty());
    keepRecordingPathInView();
}

void ScoutingScreen::moveFocusToSafety()
{
    PlayerChip* chip = selectedPlayer_ ? strip_->chipOf(*selectedPlayer_) : nullptr;
    if (!chip && !strip_->chips().empty())
        chip = strip_->chips().front();
    if (chip)
        chip->setFocus(Qt::OtherFocusReason);
    else
        matrixButton_->setFocus(Qt::OtherFocusReason);
}

void ScoutingScreen::refreshTopBar(const OpenSets& open)
{
    const AppLocalizations& t = texts();
    titleLabel_->setText(ScoutingTexts::screenTitle(t, match_));
    static_cast<ElidingLabel*>(subtitleLabel_)->setFullText(ScoutingTexts::matchTitle(t, match_));

    actionListButton_->setVisible(bool(openActionList_));
    actionListButton_->setToolTip(t.scoutActionListTooltip());

    trajectoryFirstButton_->setVisible(ScoutingInputRules::offersTrajectoryFirst(match_, matrixInput_));
    trajectoryFirstButton_->setIcon(AppIcon::icon(AppIconKind::trajectory,
                                                        trajectoryFirst_ ? QColor(0xFF, 0xD5, 0x4F) : Qt::white));
    const bool activeChanged = trajectoryFirstButton_->property("active").toBool() != trajectoryFirst_;
    trajectoryFirstButton_->setProperty("active", trajectoryFirst_);
    trajectoryFirstButton_->setToolTip(trajectoryFirst_ ? t.scoutTrajFirstOn() : t.scoutTrajFirstOff());

    matrixButton_->setIcon(AppIcon::icon(matrixInput_ ? AppIconKind::matrix : AppIconKind::rows, Qt::white));
    matrixButton_->setToolTip(matrixInput_ ? t.scoutMatrixOn() : t.scoutMatrixOff());

    editButton_->setVisible(bool(onEdit_) && !ReadOnlyMode::active());
    editButton_->setToolTip(t.scoutEditMatchTooltip());

    for (QToolButton* b : {actionListButton_, trajectoryFirstButton_, matrixButton_, editButton_})
        b->setAccessibleName(b->toolTip());
    if (activeChanged) {
        trajectoryFirstButton_->style()->unpolish(trajectoryFirstButton_);
        trajectoryFirstButton_->style()->polish(trajectoryFirstButton_);
    }

    // The set selector: the sets on offer, the current one checked.
    setSelector_->setText(t.scoutSetN(currentSet_) + QStringLiteral("  ▾"));
    setSelector_->setAccessibleName(t.scoutSetN(currentSet_));
    // Rebuilt only when the sets on offer or the current one change: a touch
    // refreshes the screen and usually changes neither.
    std::vector<int> offered = open.selectorSets(match_, currentSet_);
    offered.push_back(currentSet_);
    QMenu* menu = setSelector_->menu();
    if (offered == setMenuShown_) {
        // A click on the checked item unchecks it: the check follows the set again.
        const QList<QAction*> items = menu->actions();
        for (qsizetype i = 0; i < items.size() && i + 1 < qsizetype(offered.size()); ++i)
            items[i]->setChecked(offered[size_t(i)] == currentSet_);
        return;
    }
    setMenuShown_ = offered;
    offered.pop_back();
    menu->clear();
    for (int number : offered) {
        QAction* item = menu->addAction(t.scoutSetN(number));
        item->setCheckable(true);
        item->setChecked(number == currentSet_);
        item->setObjectName(QStringLiteral("setItem_%1").arg(number));
        // Changing the set rebuilds this menu: the item must not be deleted while it
        // is still sending its signal.
        connect(item, &QAction::triggered, this,
                [this, number] { QTimer::singleShot(0, this, [this, number] { chooseSet(number); }); });
    }
}

void ScoutingScreen::refreshLowerArea()
{
    const AppLocalizations& t = texts();
    const bool undo = ScoutingInputRules::offersUndo(match_);
    QWidget* page = emptyState_;
    switch (ScoutingInputRules::lowerArea(matrixInput_, selectedPlayer_.has_value(), selectedSkill_.has_value())) {
    case ScoutingInputRules::LowerArea::matrix:
        page = matrixPage_;
        break;
    case ScoutingInputRules::LowerArea::ratings:
        page = ratingsPage_;
        break;
    case ScoutingInputRules::LowerArea::emptyState:
        break;
    }
    // Only the page on show claims room: the matrix, hidden, must not make the page
    // of the rating buttons scroll on a short window.
    for (QWidget* p : {matrixPage_, ratingsPage_}) {
        const QSizePolicy::Policy vertical = p == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        if (p->sizePolicy().verticalPolicy() != vertical) {
            p->setSizePolicy(QSizePolicy::Preferred, vertical);
            p->updateGeometry();
        }
    }
    lowerArea_->setCurrentWidget(page);
    emptyUndoButton_->setVisible(undo);
    emptyUndoButton_->setText(t.scoutUndoLastAction());
    switch (ScoutingInputRules::emptyHint(matrixInput_, selectedPlayer_.has_value())) {
    case ScoutingInputRules::EmptyHint::pickPlayerForMatrix:
        emptyHint_->setText(t.scoutPickPlayerMatrix());
        break;
    case ScoutingInputRules::EmptyHint::pickPlayerAndSkill:
        emptyHint_->setText(t.scoutPickPlayerSkill());
        break;
    case ScoutingInputRules::EmptyHint::pickSkill:
        emptyHint_->setText(t.scoutPickSkillNext());
        break;
    }
    qualityTitle_->setText(t.scoutSectionQuality());
    ratingsInfoButton_->setToolTip(t.scoutSectionQuality());
    ratingsInfoButton_->setAccessibleName(t.scoutSectionQuality());
    matrixTitle_->setText(t.scoutMatrixTitle());
    for (QPushButton* link : {ratingsUndoLink_, matrixUndoLink_}) {
        link->setVisible(undo);
        link->setText(t.scoutUndoLast());
    }
    matrix_->setSkillLabels([&t](Skill s) { return ScoutingTexts::skillCaps(t, s); });
}

void ScoutingScreen::scheduleSetCorrection()
{
    if (correctionScheduled_)
        return;
    correctionScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        correctionScheduled_ = false;
        const OpenSets open = OpenSets::of(match_);
        if (const auto corrected = open.correctedCurrentSet(match_, currentSet_)) {
            currentSet_ = *corrected;
            refresh();
        }
    });
}

// The keyboard walks the screen in its visual order: the top bar, the tip, the
// players, the skills, then the lower area.
void ScoutingScreen::applyTabOrder()
{
    std::vector<QWidget*> order = {actionListButton_, trajectoryFirstButton_, matrixButton_, editButton_,
                                   setSelector_, hintCard_->closeButton()};
    for (PlayerChip* chip : strip_->chips())
        order.push_back(chip);
    for (QPushButton* chip : skillChips_)
        order.push_back(chip);
    order.push_back(emptyUndoButton_);
    order.push_back(ratingsInfoButton_);
    order.push_back(ratingsUndoLink_);
    for (RatingButton* b : ratingRow_->buttons())
        order.push_back(b);
    order.push_back(matrixUndoLink_);
    for (const auto& row : matrix_->rows())
        for (RatingButton* cell : row)
            order.push_back(cell);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------------------
// Operations

void ScoutingScreen::selectPlayer(qint64 playerId)
{
    if (recording_)
        return;
    // A player picked is a choice of its own: digits typed before it are dropped.
    shirtTyping_.clear();
    if (selectedPlayer_ == playerId)
        selectedPlayer_.reset();
    else
        selectedPlayer_ = playerId;
    refresh();
    if (selectedPlayer_)
        focusAfterPlayer();
}

void ScoutingScreen::selectSkill(std::optional<Skill> skill)
{
    if (recording_ || drawingFirst_)
        return;
    selectedSkill_ = skill;
    pendingTrajectory_.reset();
    refresh();
    if (skill && ScoutingInputRules::drawsOnSkillChoice(match_, trajectoryFirst_, matrixInput_,
                                                        selectedPlayer_.has_value(), *skill)) {
        // Trajectory first: the path is drawn now and waits for the rating. A sheet
        // closed without a drawing leaves an empty result, so the rating does not ask again.
        drawingFirst_ = true;
        QPointer<ScoutingScreen> self(this);
        drawTrajectory(*skill, std::nullopt, [self](const TrajectoryResult& result) {
            if (!self)
                return;
            self->drawingFirst_ = false;
            self->pendingTrajectory_ = result;
            self->refresh();
            self->focusAfterSkill();
            self->replayTypedWhileRecording();
        });
        return;
    }
    if (skill)
        focusAfterSkill();
}

void ScoutingScreen::chooseSet(int setNumber)
{
    if (recording_ || setNumber == currentSet_)
        return;
    const int previous = currentSet_;
    currentSet_ = setNumber;
    notices_->clearSetUndo();
    refresh();
    // Moving forward closes the set left behind; going back closes nothing.
    if (previous < setNumber && closeSet_)
        closeSet_(previous, [] {});
}

void ScoutingScreen::setMatrixInput(bool on)
{
    if (recording_)
        return;
    matrixInput_ = on;
    if (on)
        selectedSkill_.reset();
    refresh();
    // Not stored, the choice holds until the screen closes: nothing to tell mid-match.
    static_cast<void>(ScoutingSettingsService::setMatrixInput(on));
}

void ScoutingScreen::setTrajectoryFirst(bool on)
{
    if (recording_)
        return;
    trajectoryFirst_ = on;
    pendingTrajectory_.reset();
    refresh();
    // Not stored, the choice holds until the screen closes: nothing to tell mid-match.
    static_cast<void>(ScoutingSettingsService::setTrajectoryFirst(on));
}

void ScoutingScreen::recordRating(Evaluation evaluation)
{
    if (!selectedSkill_ || matrixInput_)
        return;
    submitAction(*selectedSkill_, evaluation);
}

void ScoutingScreen::recordCell(Skill skill, Evaluation evaluation)
{
    if (!matrixInput_)
        return;
    submitAction(skill, evaluation);
}

void ScoutingScreen::submitAction(Skill skill, Evaluation evaluation)
{
    // One tap, one action: from here until the save has finished every other input
    // is ignored, so a second tap of a hurried double tap cannot record again.
    if (recording_ || drawingFirst_ || !selectedPlayer_ || !match_.playerById(*selectedPlayer_))
        return;
    const auto offered = evaluationsOfferedFor(skill);
    if (std::find(offered.begin(), offered.end(), evaluation) == offered.end())
        return;
    recording_ = true;

    const auto action = std::make_shared<VolleyballAction>(
        ActionBuilder::build(match_, currentSet_, *selectedPlayer_, skill, evaluation,
                             replayedKeyTypedAt_ ? DateTime::fromMicrosSinceEpoch(*replayedKeyTypedAt_, false)
                                                 : Clock::now()));
    // Announced with its save, once the trajectory is known: one refresh per touch.
    if (!owner_.addAction(action)) {
        recording_ = false;
        refresh();
        return;
    }

    if (!ScoutingInputRules::needsTrajectory(match_, skill)) {
        finishSubmit(action);
        return;
    }
    if (pendingTrajectory_) {
        applyTrajectoryResult(*action, *pendingTrajectory_);
        pendingTrajectory_.reset();
        finishSubmit(action);
        return;
    }
    // The drawing is copied onto the action even if the screen is gone by then; only
    // the save and the notice need the screen.
    QPointer<ScoutingScreen> self(this);
    drawTrajectory(skill, evaluation, [self, action](const TrajectoryResult& result) {
        applyTrajectoryResult(*action, result);
        if (self)
            self->finishSubmit(action);
    });
}

void ScoutingScreen::drawTrajectory(Skill skill, std::optional<Evaluation> evaluation,
                                    std::function<void(const TrajectoryResult&)> done)
{
    const Player* player = selectedPlayer_ ? match_.playerById(*selectedPlayer_) : nullptr;
    const QString label = player ? QString::number(player->number) : QString();
    // The sheet belongs to the window, so that a drawing started here is not lost with the screen.
    trajectorySheet_ = TrajectorySheet::showSheet(window(), label, skill, evaluation, nullptr, std::move(done));
}

void ScoutingScreen::finishSubmit(const ActionPtr& action)
{
    // The save runs once control is back in the event loop: taps that arrived in the
    // meantime find the screen busy and are dropped.
    QTimer::singleShot(0, this, [this, action] { saveRecordedAction(action); });
}

void ScoutingScreen::saveRecordedAction(const ActionPtr& action)
{
    pendingTrajectory_.reset();
    // The rating buttons go away with the skill; the focus must not fall on whatever
    // comes next in the chain (the empty state's undo button).
    QWidget* focused = QApplication::focusWidget();
    const bool focusInRatings = focused && ratingsPage_->isAncestorOf(focused);
    selectedSkill_.reset();
    // The touch is written on the store's writer thread: the window answers meanwhile.
    // Until the write has returned the screen is still recording: keys typed meanwhile
    // are kept and played after it, taps are ignored.
    QPointer<ScoutingScreen> self(this);
    owner_.commitInBackground([self, action, focusInRatings](bool saved) {
        if (self)
            self->finishRecording(action, saved, focusInRatings);
    });
}

void ScoutingScreen::finishRecording(const ActionPtr& action, bool saved, bool focusInRatings)
{
    const Skill skill = action->skill;
    recording_ = false;
    // The owner's announcement has refreshed the screen; a save that did not reach the
    // database is shown by the owner's reporter instead of the confirmation. Either
    // takes the place of the notice on screen (the previous touch's, made over).
    if (saved) {
        const Player* player = match_.playerById(action->playerId);
        showNotice(ScoutingNotice::confirmation(texts(), player ? player->number : 0, action->skill,
                                                action->evaluation),
                   true);
    }
    if (focusInRatings || keyboardDriven_)
        focusAfterRecording(skill);
    Q_EMIT saveFinished(saved);
    checkSetEnd();
    if (!typedAhead_.empty())
        replayAfterPaint_->start();
}

void ScoutingScreen::showNotice(const ScoutingNotice& notice, bool withUndo)
{
    if (withUndo) {
        notices_->show(notice, texts().scoutUndo(), [this] { undoLast(); });
        autoDismissNotice();
    } else {
        notices_->show(notice);
    }
}

// A notice with an action is closed by the screen itself when its time is up. One
// timer serves every notice: a newer notice starts it anew, so the time of an older
// one never closes a newer notice, and a burst of touches leaves no timers behind.
void ScoutingScreen::autoDismissNotice()
{
    const auto duration = ScoutingNotice::kConfirmationDuration;
    noticeTimer_->start(std::chrono::milliseconds(std::max(1, int(double(duration.count()) * notices_->timeScale()))));
}

void ScoutingScreen::checkSetEnd()
{
    if (setEndQuestions_.shouldAsk(match_, currentSet_))
        Q_EMIT setEndReached(currentSet_);
}

void ScoutingScreen::undoLast()
{
    playKeysTypedBefore();
    if (recording_)
        return;
    const AppLocalizations& t = texts();
    const int set = currentSet_;
    notices_->clear();
    const OpenMatch::Undo undo = owner_.undoLast(set);
    if (!undo.any()) {
        notices_->info(t.scoutNothingToUndo(set));
        return;
    }
    if (undo.saved)
        if (const std::optional<QString> message = ScoutingTexts::undoneMessage(t, match_, undo.event, set))
            showNotice(ScoutingNotice::undone(*message), false);
    Q_EMIT saveFinished(undo.saved);
}

void ScoutingScreen::showRatingRules(Skill skill)
{
    const AppLocalizations& t = texts();
    EvalRulesSheet::open(evaluationRuleText(t, skill), skill == Skill::reception, t.scoutRuleShowDiagram(),
                         t.scoutRuleHideDiagram(), this);
}

// ---------------------------------------------------------------------------
// Keyboard focus along the tap sequence

void ScoutingScreen::focusAfterPlayer()
{
    if (!keyboardDriven_)
        return;
    if (matrixInput_) {
        if (!matrix_->rows().empty() && !matrix_->rows().front().empty())
            matrix_->rows().front().front()->setFocus(Qt::TabFocusReason);
        return;
    }
    const size_t index = selectedSkill_ ? size_t(skillIndex(*selectedSkill_)) : 0;
    if (selectedSkill_ && !ratingRow_->buttons().empty())
        ratingRow_->buttons().front()->setFocus(Qt::TabFocusReason);
    else
        skillChips_[index]->setFocus(Qt::TabFocusReason);
}

void ScoutingScreen::focusAfterSkill()
{
    if (keyboardDriven_ && lowerArea_->currentWidget() == ratingsPage_ && !ratingRow_->buttons().empty())
        ratingRow_->buttons().front()->setFocus(Qt::TabFocusReason);
}

void ScoutingScreen::focusAfterRecording(Skill skill)
{
    if (matrixInput_)
        return;
    skillChips_[size_t(skillIndex(skill))]->setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------------------
// Typing: one touch is a shirt number, a skill's letter and a rating's symbol.

// While the screen is shown, it listens to the keys typed anywhere in its window
// (the bottom tabs and the page's top bar included), so the scout never has to put
// the focus somewhere first.
void ScoutingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!keyWatcher_) {
        keyWatcher_ = new KeyWatcher([this](QObject* receiver, QKeyEvent* key) { return takeKey(receiver, key); }, this);
        qApp->installEventFilter(keyWatcher_);
    }
    if (event->spontaneous())
        return;  // the window came back from the task bar: the focus stays where it was
    // Whatever holds the focus when the page opens (the archive's row on its way out,
    // the page's back arrow after a start, a score "+" the chain reached) is no place
    // for the scout's first key: Space or Enter there would add a point or leave the
    // match. The focus starts on the player strip, once the screen that was left has
    // let go of it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            moveFocusToSafety();
    });
}

void ScoutingScreen::hideEvent(QHideEvent* event)
{
    delete keyWatcher_;
    keyWatcher_ = nullptr;
    takenBeforePress_ = {};
    shirtTyping_.clear();
    // The notices of a touch act on this screen: the page pushed over it (the action
    // list) has its own controls where the undo would float.
    if (!event->spontaneous()) {
        noticeTimer_->stop();
        notices_->clearOwn();
    }
    QWidget::hideEvent(event);
}

bool ScoutingScreen::takeKey(QObject* receiver, QKeyEvent* key)
{
    auto* widget = static_cast<QWidget*>(receiver);
    if (key->type() == QEvent::ShortcutOverride) {
        // The page is blocked while the set-end question is on screen, and keys typed
        // before the question has the focus never arrive as presses: the shortcut
        // check is all of them the page gets. They are kept like those typed to the
        // question; the press, if one follows, is then passed over.
        if (!questionTakesTyping() || widget->window() != window() || !isTypingFor(receiver, key)
            || !handleTypedKey(typedKeyOf(*key)))
            return false;
        key->accept();
        takenBeforePress_ = {receiver, key->key(), key->timestamp()};
        keyboardDriven_ = true;
        return true;
    }
    const TakenKey taken = std::exchange(takenBeforePress_, {});
    if (taken.receiver == receiver && taken.key == key->key() && taken.timestamp == key->timestamp())
        return true;
    // Esc drops the digits of a number here; otherwise the live page keeps it from
    // leaving the match (MainNavigationScreen).
    if (isTypingFor(receiver, key) && handleTypedKey(typedKeyOf(*key))) {
        keyboardDriven_ = true;
        return true;
    }
    return false;
}

bool ScoutingScreen::questionTakesTyping() const
{
    return scoreBar_->settlingSetEnd() && scoreBar_->openDialog()
           && QApplication::activeModalWidget() == scoreBar_->openDialog();
}

bool ScoutingScreen::isTypingFor(QObject* receiver, QKeyEvent* key) const
{
    // A held key types once: its repeats (marked or not, see HeldKeys) are no new keys.
    if (!isVisible() || !HeldKeys::isFreshPress(*key) || typedKeyOf(*key).isNull())
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const auto* widget = static_cast<QWidget*>(receiver);
    if (QApplication::activePopupWidget() || takesText(receiver))
        return false;
    // The trajectory sheet of the touch being recorded has no use for these keys:
    // typed meanwhile, they are kept and played once it closed, in order.
    if (trajectorySheet_ && widget->window() == trajectorySheet_ && QApplication::activeModalWidget() == trajectorySheet_)
        return true;
    // Nor has the set-end question, typed to it or to the page under it while it opens:
    // they are kept for the set its answer leaves the scout in.
    if (questionTakesTyping() && (widget->window() == window() || widget->window() == scoreBar_->openDialog()))
        return true;
    // Other sheets, menus and dialogs are windows of their own and keep their keys.
    return widget->window() == window() && !QApplication::activeModalWidget();
}

QChar ScoutingScreen::typedKeyOf(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ScoutingKeys::kEnter;
    case Qt::Key_Backspace:
        return ScoutingKeys::kBackspace;
    case Qt::Key_Escape:
        return ScoutingKeys::kEscape;
    default:
        return key.text().size() == 1 && key.text().at(0).isPrint() ? key.text().at(0) : QChar();
    }
}

bool ScoutingScreen::handleTypedKey(QChar key)
{
    playKeysTypedBefore();
    const TypedKeyUse use = asksSetEnd()
        ? ScoutingKeys::useDuringQuestion(texts(), key, !typedAhead_.digitsAfter(shirtTyping_.digits()).isEmpty())
        : ScoutingKeys::useOf(texts(), key, keepsTypedKeys(), !shirtTyping_.digits().isEmpty(), !typedAhead_.empty());
    switch (use) {
    case TypedKeyUse::none:
        return false;
    case TypedKeyUse::keep:
        // Typed while a touch is being saved or drawn: played after it, so a fast
        // typist loses nothing.
        typedAhead_.keep(key, replayedKeyTypedAt_.value_or(Clock::nowMicros()));
        return true;
    case TypedKeyUse::digit:
        shirtTyping_.type(key);
        break;
    case TypedKeyUse::endNumber:
        finishShirtNumber();
        break;
    case TypedKeyUse::eraseDigit:
        shirtTyping_.erase();
        if (shirtTyping_.digits().isEmpty())
            selectNobodyForTakenBackNumber();
        break;
    case TypedKeyUse::dropNumber:
        shirtTyping_.drop();
        selectNobodyForTakenBackNumber();
        break;
    case TypedKeyUse::touch: {
        // A skill's letter or a rating's symbol ends the number typed before it.
        if (!finishShirtNumber())
            return true;
        const QString typed(key);
        if (const auto skill = ScoutingKeys::skillOfKey(texts(), typed))
            chooseSkillByKey(*skill);
        else
            recordRatingByKey(typed);
        return true;
    }
    }
    refreshBanner();
    return true;
}

std::vector<int> ScoutingScreen::shownShirtNumbers() const
{
    std::vector<int> numbers;
    for (const PlayerChip* chip : strip_->chips())
        numbers.push_back(chip->shirtNumber());
    return numbers;
}

std::optional<int> ScoutingScreen::selectedShirtShown() const
{
    const PlayerChip* chip = selectedPlayer_ ? strip_->chipOf(*selectedPlayer_) : nullptr;
    return chip ? std::optional<int>(chip->shirtNumber()) : std::nullopt;
}

bool ScoutingScreen::finishShirtNumber()
{
    switch (shirtTyping_.finish(shownShirtNumbers(), selectedShirtShown())) {
    case ShirtNumberTyping::Outcome::chosen:
        selectShirtNumber(shirtTyping_.chosen());
        break;
    case ShirtNumberTyping::Outcome::nobody:
        selectNobodyForTypedNumber(ScoutingTexts::typedNobody(texts(), match_, shirtTyping_.rejected()));
        break;
    case ShirtNumberTyping::Outcome::shared:
        selectNobodyForTypedNumber(texts().scoutTypedSharedNumber(shirtTyping_.rejected()));
        break;
    case ShirtNumberTyping::Outcome::none:
        break;
    }
    refreshBanner();
    return !shirtTyping_.dropsKeys();
}

// The touch the scout goes on typing belongs to a player who cannot take it now:
// nobody stays selected, so the skill and rating that follow cannot land on the
// player picked before.
void ScoutingScreen::selectNobodyForTypedNumber(const QString& notice)
{
    selectedPlayer_.reset();
    selectedSkill_.reset();
    pendingTrajectory_.reset();
    refresh();
    notices_->info(notice);
}

// The digits the scout took back began another touch than the selected player's:
// nobody stays selected, as after a number that names nobody, without a notice
// (the scout took them back on purpose).
void ScoutingScreen::selectNobodyForTakenBackNumber()
{
    if (!selectedPlayer_ && !selectedSkill_ && !pendingTrajectory_)
        return;
    selectedPlayer_.reset();
    selectedSkill_.reset();
    pendingTrajectory_.reset();
    refresh();
}

void ScoutingScreen::selectShirtNumber(int number)
{
    // Typing the selected player's number keeps them selected (a tap would clear),
    // also when another shown player wears it too.
    if (selectedShirtShown() == number) {
        focusAfterPlayer();
        return;
    }
    for (const PlayerChip* chip : strip_->chips()) {
        if (chip->shirtNumber() == number) {
            selectPlayer(chip->playerId());
            return;
        }
    }
}

bool ScoutingScreen::endTypedNumberForTap()
{
    // A tap after keys not yet played comes after them, as it did on the screen.
    playKeysTypedBefore();
    if (recording_ || drawingFirst_)
        return false;
    if (shirtTyping_.digits().isEmpty())
        return true;
    return finishShirtNumber();
}

void ScoutingScreen::chooseSkillByKey(Skill skill)
{
    if (matrixInput_) {
        // The matrix needs no skill step: the letter puts the focus on the skill's row,
        // and the rating's symbol then records that row's cell.
        const auto& row = matrix_->rows()[size_t(skillIndex(skill))];
        if (selectedPlayer_ && !row.empty())
            row.front()->setFocus(Qt::TabFocusReason);
        return;
    }
    if (selectedSkill_ != skill)
        selectSkill(skill);
    else
        focusAfterSkill();
}

bool ScoutingScreen::recordRatingByKey(const QString& typed)
{
    if (!selectedPlayer_)
        return false;
    if (matrixInput_) {
        const auto* cell = qobject_cast<RatingButton*>(QApplication::focusWidget());
        if (!cell || !matrix_->isAncestorOf(cell))
            return false;
        const auto rating = ScoutingKeys::ratingOfKey(cell->skill(), typed);
        if (rating)
            recordCell(cell->skill(), *rating);
        return rating.has_value();
    }
    if (!selectedSkill_)
        return false;
    const auto rating = ScoutingKeys::ratingOfKey(*selectedSkill_, typed);
    if (rating)
        recordRating(*rating);
    return rating.has_value();
}

bool ScoutingScreen::keepsTypedKeys() const
{
    // A set-end question puts the set the next touch belongs to in doubt until it is
    // settled.
    return recording_ || drawingFirst_ || scoreBar_->settlingSetEnd();
}

bool ScoutingScreen::asksSetEnd() const
{
    return !recording_ && !drawingFirst_ && scoreBar_->settlingSetEnd();
}

void ScoutingScreen::playKeysTypedBefore()
{
    if (replayAfterPaint_->isActive()) {
        replayAfterPaint_->stop();
        replayTypedWhileRecording();
    }
}

void ScoutingScreen::replayTypedWhileRecording()
{
    typedAhead_.replay([this] { return keepsTypedKeys(); }, [this](QChar key, qint64 typedAt) {
        const QScopedValueRollback<std::optional<qint64>> timed(replayedKeyTypedAt_, typedAt);
        handleTypedKey(key);
    });
}
