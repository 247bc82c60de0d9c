/*
 * Builds and runs the form on which a match is created or edited. The state lives in form_:
 * widgets write to it through their change signals, and the refresh methods paint from it with
 * those signals blocked. The constructor builds the widgets, fills the form and copies it to
 * opened_, against which unsaved work is judged. startMatch turns the form into a match, stores it
 * through the owner if one is set, otherwise in the database, and emits saved; started_ then bars
 * a second save. Width changes end in updateResponsiveLayout, language changes in retranslate,
 * messages in notify.
 */
#include "features/setup/MatchSetupScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/setup/SetupDatePicker.h"
#include "features/setup/SetupDateRow.h"
#include "features/setup/SetupElidedLabel.h"
#include "features/setup/SetupLook.h"
#include "features/setup/SetupSummaryTable.h"
#include "features/setup/SetupSwitchTile.h"
#include "l10n/AppLocale.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/persistence/TeamsService.h"
#include "logic/setup/SetupDateLabel.h"
#include "logic/setup/SetupSummary.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/FocusRing.h"
#include "widgets/NoticeHost.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

constexpr auto kLostActionsDuration = 5000ms;
constexpr auto kSwapNoticeDuration = 3000ms;
constexpr int kRosterScrollMs = 300;
constexpr int kRosterScrollPadding = 8;
constexpr int kBodySide = 16; // the form's margin at the left and right

// The rules find their widgets by object name, or by the rosterButton property, so renaming a
// widget loses its look. A focused line edit trades padding for border, 1 + 8 = 2 + 7 pixels
// vertically and 1 + 10 = 2 + 9 horizontally, so its text does not shift. The round shapes depend
// on the fixed sizes set in code: a radius of 20 for the 40 pixel swap button, 21 for the 42 pixel
// add button, 16 for the 32 pixel remove button, 15 for the 30 pixel shirt badge.
const QString kBodyStyle = QStringLiteral(R"(
#setupBody { background: #F4F6F8; }
#setupBody QFrame#setupCard { background: white; border: 1px solid #E0E0E0; border-radius: 16px; }
#setupBody QLineEdit { background: #F8F9FA; border: 1px solid #CFD8DC; border-radius: 10px;
                       padding: 8px 10px; font-size: 14px; color: #263238; }
#setupBody QLineEdit:focus { border: 2px solid #263238; padding: 7px 9px; }
#setupBody QLabel#fieldLabel { color: #607D8B; font-size: 12px; font-weight: 600; }
#setupBody QLabel#headingText { color: #263238; font-size: 13px; font-weight: 800; }
#setupBody QPushButton[rosterButton="true"] { background: white; color: #263238; border: 1px solid #CFD8DC;
                                      border-radius: 16px; padding: 6px 12px; font-size: 12px; font-weight: 700; }
#setupBody QPushButton[rosterButton="true"]:hover { background: #ECEFF1; }
#setupBody QToolButton#swapButton { background: white; border: 1px solid #CFD8DC; border-radius: 20px; }
#setupBody QToolButton#swapButton:hover { background: #ECEFF1; }
#setupBody QToolButton#addPlayerButton { background: #E8862B; border: none; border-radius: 21px; }
#setupBody QToolButton#addPlayerButton:hover { background: #D9771E; }
#setupBody QToolButton#removePlayerButton { background: transparent; border: none; border-radius: 16px; }
#setupBody QToolButton#removePlayerButton:hover { background: #FFEBEE; }
#setupBody QLabel#dateChip { background: #ECEFF1; color: #263238; border-radius: 10px; padding: 4px 10px;
                             font-size: 13px; font-weight: 600; }
#setupBody QLabel#setBadge { background: #263238; color: white; border-radius: 6px; padding: 3px 8px;
                             font-size: 11px; font-weight: 700; }
#setupBody QLabel#shirtBadge { background: #263238; color: white; border-radius: 15px; font-size: 12px;
                               font-weight: 700; }
#setupBody QLabel#rosterEmpty { color: #90A4AE; font-style: italic; font-size: 13px; }
#setupBody QFrame#rosterBox { background: #FAFBFC; border: 1px solid #ECEFF1; border-radius: 12px; }
#setupBody QPushButton#addSetButton { background: white; color: #E8862B; border: 1px dashed #E8862B;
                                      border-radius: 10px; padding: 8px; font-size: 12px; font-weight: 700; }
#setupBody QPushButton#startButton { background: #E8862B; color: white; border: none; border-radius: 14px;
                                     font-size: 16px; font-weight: 800; }
#setupBody QPushButton#startButton:hover { background: #D9771E; }
#setupBody QPushButton#startButton:disabled { background: #F3C9A0; }
)");

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The name is the style sheet's hook and not an identity: several frames of this form share
    // it, so looking one up by this name is ambiguous.
    frame->setObjectName(QStringLiteral("setupCard"));
    return frame;
}

QLabel* fieldLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

// Makes a field that accepts up to maxDigits digits and may be left empty. The validator filters
// what is typed; setText bypasses it, and there the maximum length still cuts the text. With
// maxDigits 3 the pattern becomes \d{0,3}.
QLineEdit* digitsField(QWidget* parent, int maxDigits)
{
    auto* field = new QLineEdit(parent);
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxDigits)), field));
    field->setMaxLength(maxDigits);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    // scrollRosterTo counts one pixel for each divider between roster rows, so a change of this
    // height must be made there too.
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #ECEFF1; border: none;"));
    return line;
}

} // namespace

// The order of the steps matters. form_ is set up first because buildTracking reads it; the
// widgets follow, then the active team fills a new match, then the snapshot is taken, and only
// then do the fields and set rows take their texts from the form. The closing retranslate gives
// the labels their words and brings the switches in line with the finished form.
MatchSetupScreen::MatchSetupScreen(std::optional<Match> match, QWidget* parent)
    : QWidget(parent)
    , form_(match ? MatchSetupForm::forMatch(*match) : MatchSetupForm::forNewMatch(Clock::now()))
{
    setObjectName(QStringLiteral("matchSetupScreen"));
    // A QWidget subclass paints the background of a style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildTopBar(root);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("setupScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("setupBody"));
    body_->setAttribute(Qt::WA_StyledBackground);
    body_->setStyleSheet(kBodyStyle);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(kBodySide, 16, kBodySide, 24);
    column->setSpacing(10);

    teamsHeading_ = makeHeading(AppIconKind::group, body_);
    column->addWidget(teamsHeading_.widget);
    column->addWidget(buildNamesCard());
    column->addSpacing(8);
    column->addWidget(buildRosterHeader());
    column->addWidget(buildRosterCard());
    column->addSpacing(8);
    trackingHeading_ = makeHeading(AppIconKind::tune, body_);
    column->addWidget(trackingHeading_.widget);
    column->addWidget(buildTracking());
    column->addSpacing(8);
    column->addWidget(buildSetsSection());
    column->addSpacing(8);

    startButton_ = new QPushButton(body_);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setFixedHeight(SetupLook::kStartButtonHeight);
    startButton_->setCursor(Qt::PointingHandCursor);
    connect(startButton_, &QPushButton::clicked, this, &MatchSetupScreen::startMatch);
    column->addWidget(startButton_);
    column->addStretch(1);

    // body_ was made without a parent; from here on the scroll area owns it.
    scroll_->setWidget(body_);
    root->addWidget(scroll_, 1);
    // The body's width decides the layout; the viewport is resized after this screen.
    scroll_->viewport()->installEventFilter(this);
    FocusRing::attach(this);

    // The team's name is kept in both cases, since the "my team" button and firstTeam depend on
    // it. Its data goes into a new match only; a match being edited stays as it was passed in.
    if (const auto team = TeamsService::loadActive()) {
        activeTeamName_ = team->teamName;
        if (!isEditing())
            form_.startFromTeam(*team, Clock::nowMicros());
    }
    form_.firstTeam = !activeTeamName_;
    // Taken after the team has filled the form, so a new match that nobody has touched holds no
    // unsaved work. Taken earlier, the prefilled values would count as the user's changes.
    opened_ = form_;

    {
        // The form already holds these names, so the change handlers have nothing to add; the
        // first refresh comes with retranslate below.
        const QSignalBlocker home(homeField_);
        const QSignalBlocker away(awayField_);
        homeField_->setText(form_.homeName);
        awayField_->setText(form_.awayName);
    }
    for (size_t i = 0; i < form_.rows.size(); ++i)
        addRowBlock(i);

    // The labels are empty until this call, which ends in the first full refresh. The layout pass
    // after it measures the widths and sets the roster buttons once more, as text or as icons.
    retranslate();
    updateResponsiveLayout();
    // A new match of the team has its side already: the opponent is next.
    (form_.homeName.isEmpty() || isEditing() ? homeField_ : awayField_)->setFocus();

    // The registered tours hold a guarded pointer, so a tour asked for after the screen has gone
    // gets null and returns false instead of touching freed memory.
    const QPointer<MatchSetupScreen> self(this);
    tours_.add(QStringLiteral("setup"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("setup:detail"), [self] { return tour(self, true); });
}

MatchSetupScreen::~MatchSetupScreen() = default;

namespace {

// Compares id, name, number and roles in list order, so the same players in another order count as
// different. Passing both ends lets std::equal return false for lists of unequal length without
// reading past the shorter one.
bool samePlayers(const std::vector<Player>& a, const std::vector<Player>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Player& x, const Player& y) {
        return x.id == y.id && x.name == y.name && x.number == y.number && x.roles == y.roles;
    });
}

} // namespace

// Compares the form with the snapshot instead of tracking edits, so a name that was changed and
// typed back is no unsaved work. A field added to the form must be added to this comparison too,
// or its changes are lost without a question.
bool MatchSetupScreen::holdsUnsavedWork() const
{
    // The match is stored by then, so the screen may be closed without asking, even from within a
    // handler of saved.
    if (started_)
        return false;
    // A player typed but not yet added is not in form_, so the two entry fields are looked at
    // directly: a lone "7" in the number field is enough to ask. Blanks alone do not count.
    const bool typingPlayer = !numberField_->text().trimmed().isEmpty() || !nameField_->text().trimmed().isEmpty();
    return typingPlayer || form_.homeName != opened_.homeName || form_.awayName != opened_.awayName
        || !(form_.date == opened_.date) || !samePlayers(form_.players, opened_.players) || form_.rows != opened_.rows
        || form_.isFriendly != opened_.isFriendly || form_.trackTrajectories != opened_.trackTrajectories
        || form_.liveScouting != opened_.liveScouting || form_.swapped != opened_.swapped;
}

// Calls left at once when there is nothing to lose. Otherwise the dialog decides: leaving without
// saving calls it directly, saving calls it only if the match was really stored. An empty left is
// allowed and skipped.
void MatchSetupScreen::askBeforeLeaving(std::function<void()> left)
{
    if (!holdsUnsavedWork()) {
        if (left)
            left();
        return;
    }
    const AppLocalizations& t = texts();
    const QPointer<MatchSetupScreen> self(this);
    UnsavedWork::ask(this,
        {QStringLiteral("setup-unsaved"), t.trainUnsavedTitle(), t.setupUnsavedBody(), t.trainExitWithoutSaving(),
         t.trainSaveAndExit()},
        [left] {
            if (left)
                left();
        },
        [self, left] {
            // The screen may have been destroyed while the question was open; then there is
            // nothing left to save.
            if (!self)
                return;
            // Saving hands the match over and may replace this screen at once.
            auto stored = std::make_shared<bool>(false);
            // startMatch returns no result, so the saved signal is the sign of success. It is
            // delivered directly, which means the flag is settled when startMatch returns. The
            // flag lives outside the screen and can still be read if a handler of saved has
            // deleted it.
            const QMetaObject::Connection heard
                = connect(self, &MatchSetupScreen::saved, self, [stored] { *stored = true; });
            self->startMatch();
            if (self)
                disconnect(heard);
            // A refused start (no names, a wrong set score) says why and keeps the window open.
            if (*stored && left)
                left();
        });
}

// Static, with the guarded pointer taken by value, so that the pointer lives in the coroutine's
// own frame while the tour waits. The steps are collected once at the start; a target hidden at
// that moment stays missing for the whole run.
QCoro::Task<bool> MatchSetupScreen::tour(QPointer<MatchSetupScreen> screen, bool detailed)
{
    if (!screen)
        co_return false;
    QList<SpotlightStep> steps;
    for (const SetupTourStep& s : screen->tourSteps(detailed)) {
        SpotlightStep step;
        // A step without a target is still shown; its target simply keeps the default.
        if (s.target)
            step.target = SpotlightTarget(s.target.data());
        step.title = s.title;
        step.body = s.body;
        step.radius = s.radius;
        steps.append(step);
    }
    co_return co_await SpotlightTour::show(screen, steps, screen->texts().archSetupTourSection());
}

// A null match starts a new one; otherwise the form works on a copy of *match, and the result is
// handed over through saved. Both callbacks are optional. They are connected with the screen as
// context, so they are cut off when it is destroyed.
MatchSetupScreen* MatchSetupScreen::create(const std::shared_ptr<Match>& match,
    std::function<void(std::shared_ptr<Match>)> onSaved, std::function<void()> onBack, QWidget* parent)
{
    auto* screen = new MatchSetupScreen(match ? std::optional<Match>(*match) : std::nullopt, parent);
    if (onSaved)
        connect(screen, &MatchSetupScreen::saved, screen, std::move(onSaved));
    if (onBack)
        connect(screen, &MatchSetupScreen::backRequested, screen, std::move(onBack));
    return screen;
}

// Widens the side margins by the room that something floating over the form takes up. The sums
// start from kBodySide and not from the current margins, so repeated calls do not add up: a left
// of 40 gives 56 each time, and 0 restores 16.
void MatchSetupScreen::setFloatingRoom(int left, int right)
{
    const QMargins margins = body_->layout()->contentsMargins();
    body_->layout()->setContentsMargins(kBodySide + left, margins.top(), kBodySide + right, margins.bottom());
}

// With an owner set, startMatch stores through it and says nothing itself about a failed write, so
// this reporter is what tells the user. With a null owner the screen saves straight to the
// database and reports by itself.
void MatchSetupScreen::setOwner(std::shared_ptr<OpenMatch> owner)
{
    owner_ = std::move(owner);
    if (!owner_)
        return;
    owner_->setProblemReporter(this, [this](WriteResult result, OpenMatch::WayBack) {
        const AppLocalizations& t = texts();
        problem(result == WriteResult::refused ? t.dataBlockedReadOnly() : t.scoutSaveFailed());
    });
}

// Looked up at each call and not kept in a member, so a refresh after a change of language or
// parent works with the texts that apply then.
const AppLocalizations& MatchSetupScreen::texts() const
{
    return AppLocale::textsOf(this);
}

// ---------------------------------------------------------------------------------------------
// Building

void MatchSetupScreen::buildTopBar(QVBoxLayout* root)
{
    auto* bar = new TopBar(QString(), this);
    bar->setObjectName(QStringLiteral("setupTopBar"));
    closeButton_ = bar->addLeading(AppIconKind::close, QString());
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    // Reached by Tab but not by click, so pressing it with the mouse does not pull the focus out
    // of the field being edited.
    closeButton_->setFocusPolicy(Qt::TabFocus);
    // The click closes nothing by itself; it emits backRequested, and the receiver decides what
    // happens to the screen.
    connect(closeButton_, &QToolButton::clicked, this, &MatchSetupScreen::backRequested);
    title_ = bar->titleLabel();
    title_->setObjectName(QStringLiteral("setupTitle"));
    root->addWidget(bar);
}

// Returns the row together with its text label, which is still empty: the caller keeps both so
// that retranslate can fill the label later. The parent owns the widgets, the Heading just points
// to them.
MatchSetupScreen::Heading MatchSetupScreen::makeHeading(AppIconKind iconKind, QWidget* parent)
{
    Heading heading;
    heading.widget = new QWidget(parent);
    auto* row = new QHBoxLayout(heading.widget);
    row->setContentsMargins(2, 4, 2, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(heading.widget);
    icon->setPixmap(AppIcon::pixmap(iconKind, QColor(SetupLook::kLabel), 18));
    heading.text = new QLabel(heading.widget);
    heading.text->setObjectName(QStringLiteral("headingText"));
    row->addWidget(icon);
    row->addWidget(heading.text, 1);
    return heading;
}

QWidget* MatchSetupScreen::buildNamesCard()
{
    QFrame* frame = card(body_);
    frame->setObjectName(QStringLiteral("setupCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(10);

    // The label and field pointers come in by reference, so the lambda sets the members it is
    // given and one piece of code serves both sides.
    auto nameColumn = [&](QLabel*& label, QLineEdit*& field, AppIconKind icon, const QString& name) {
        auto* w = new QWidget(frame);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        label = fieldLabel(w);
        field = new QLineEdit(w);
        field->setObjectName(name);
        field->addAction(AppIcon::icon(icon, QColor(SetupLook::kLabel), 18), QLineEdit::LeadingPosition);
        v->addWidget(label);
        v->addWidget(field);
        return w;
    };
    QWidget* home = nameColumn(homeLabel_, homeField_, AppIconKind::home, QStringLiteral("homeField"));
    QWidget* away = nameColumn(awayLabel_, awayField_, AppIconKind::runner, QStringLiteral("awayField"));

    swapButton_ = new QToolButton(frame);
    swapButton_->setObjectName(QStringLiteral("swapButton"));
    swapButton_->setFixedSize(40, 40);
    swapButton_->setIconSize(QSize(22, 22));
    swapButton_->setCursor(Qt::PointingHandCursor);
    connect(swapButton_, &QToolButton::clicked, this, &MatchSetupScreen::swapTeams);

    // The direction here is just a start; updateResponsiveLayout turns the two names side by side
    // when the form is wide enough.
    namesLayout_ = new QBoxLayout(QBoxLayout::TopToBottom);
    namesLayout_->setSpacing(10);
    namesLayout_->addWidget(home, 1);
    namesLayout_->addWidget(swapButton_, 0, Qt::AlignHCenter);
    namesLayout_->addWidget(away, 1);
    column->addLayout(namesLayout_);
    // Tab goes as the eye does, across the swap button between the two names, in either
    // direction of the layout.
    setTabOrder(homeField_, swapButton_);
    setTabOrder(swapButton_, awayField_);
    column->addWidget(divider(frame));

    // Besides the summary's column names, the roster buttons are refreshed at each keystroke,
    // because the form decides from its current state whether the "my team" button is offered.
    connect(homeField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.homeName = text;
        refreshSummary();
        refreshRosterButtons();
    });
    connect(awayField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.awayName = text;
        refreshSummary();
        refreshRosterButtons();
    });
    connect(homeField_, &QLineEdit::returnPressed, this, &MatchSetupScreen::moveFocusOn);
    connect(awayField_, &QLineEdit::returnPressed, this, &MatchSetupScreen::moveFocusOn);

    // The row itself is the button, so the whole line opens the date picker and the labels inside
    // need no handlers of their own.
    dateRow_ = new SetupDateRow(frame);
    dateRow_->setObjectName(QStringLiteral("dateRow"));
    auto* dateLine = new QHBoxLayout(dateRow_);
    dateLine->setContentsMargins(6, 8, 4, 8);
    dateLine->setSpacing(10);
    auto* calendarIcon = new QLabel(dateRow_);
    calendarIcon->setPixmap(AppIcon::pixmap(AppIconKind::calendar, QColor(SetupLook::kLabel), 20));
    dateLabel_ = new QLabel(dateRow_);
    dateLabel_->setStyleSheet(QStringLiteral("color: #37474F; font-size: 14px; font-weight: 600;"));
    dateLabel_->setWordWrap(true); // the chip keeps its width in a small window
    dateToday_ = new QLabel(dateRow_);
    dateToday_->setObjectName(QStringLiteral("dateToday"));
    dateToday_->setStyleSheet(QStringLiteral("color: #263238; font-size: 14px; font-weight: 800;"));
    dateChip_ = new QLabel(dateRow_);
    dateChip_->setObjectName(QStringLiteral("dateChip"));
    auto* chevron = new QLabel(dateRow_);
    chevron->setPixmap(AppIcon::pixmap(AppIconKind::chevronRight, QColor(SetupLook::kMuted), 20));
    dateLine->addWidget(calendarIcon);
    dateLine->addWidget(dateLabel_, 1);
    dateLine->addWidget(dateToday_);
    dateLine->addWidget(dateChip_);
    dateLine->addWidget(chevron);
    connect(dateRow_, &QAbstractButton::clicked, this, &MatchSetupScreen::pickDate);
    column->addWidget(dateRow_);
    return frame;
}

QWidget* MatchSetupScreen::buildRosterHeader()
{
    rosterHeader_ = new QWidget(body_);
    rosterHeader_->setObjectName(QStringLiteral("rosterHeader"));
    auto* row = new QHBoxLayout(rosterHeader_);
    row->setContentsMargins(2, 4, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(rosterHeader_);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::personAdd, QColor(SetupLook::kLabel), 18));
    rosterTitle_ = new QLabel(rosterHeader_);
    rosterTitle_->setObjectName(QStringLiteral("headingText"));

    auto rosterButton = [&](const QString& name, AppIconKind kind) {
        auto* b = new QPushButton(rosterHeader_);
        b->setObjectName(name);
        // The style sheet selects on this property. It is set before the button is first styled; a
        // later change would not show until the style is polished again.
        b->setProperty("rosterButton", true);
        b->setIcon(AppIcon::icon(kind, QColor(SetupLook::kInk), 18));
        b->setIconSize(QSize(18, 18));
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    lastMatchButton_ = rosterButton(QStringLiteral("lastMatchButton"), AppIconKind::history);
    myTeamButton_ = rosterButton(QStringLiteral("myTeamButton"), AppIconKind::people);
    connect(lastMatchButton_, &QPushButton::clicked, this, &MatchSetupScreen::loadPreviousRoster);
    connect(myTeamButton_, &QPushButton::clicked, this, &MatchSetupScreen::loadFromTeamProfile);

    row->addWidget(icon);
    row->addWidget(rosterTitle_, 1);
    row->addWidget(lastMatchButton_);
    row->addWidget(myTeamButton_);
    return rosterHeader_;
}

QWidget* MatchSetupScreen::buildRosterCard()
{
    QFrame* frame = card(body_);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(10);
    auto* numberColumn = new QVBoxLayout;
    numberColumn->setSpacing(4);
    numberLabel_ = fieldLabel(frame);
    numberField_ = digitsField(frame, SetupRoster::kMaxShirtNumberDigits);
    numberField_->setObjectName(QStringLiteral("numberField"));
    numberField_->setFixedWidth(76);
    numberField_->setAlignment(Qt::AlignCenter);
    numberColumn->addWidget(numberLabel_);
    numberColumn->addWidget(numberField_);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameLabel_ = fieldLabel(frame);
    nameField_ = new QLineEdit(frame);
    nameField_->setObjectName(QStringLiteral("playerNameField"));
    nameColumn->addWidget(nameLabel_);
    nameColumn->addWidget(nameField_);
    addPlayerButton_ = new QToolButton(frame);
    addPlayerButton_->setObjectName(QStringLiteral("addPlayerButton"));
    addPlayerButton_->setIcon(AppIcon::icon(AppIconKind::add, Qt::white, 24));
    addPlayerButton_->setIconSize(QSize(24, 24));
    addPlayerButton_->setFixedSize(42, 42);
    addPlayerButton_->setCursor(Qt::PointingHandCursor);
    connect(addPlayerButton_, &QToolButton::clicked, this, &MatchSetupScreen::addPlayer);
    // Enter in the player row adds the player once both fields hold something; from
    // the number field with the name still empty it moves on to the name.
    connect(numberField_, &QLineEdit::returnPressed, this, [this] {
        if (nameField_->text().trimmed().isEmpty())
            moveFocusOn();
        else
            addPlayer();
    });
    // Enter in the name field tries to add without looking at the number first; addPlayer answers
    // with a notice if something is missing.
    connect(nameField_, &QLineEdit::returnPressed, this, &MatchSetupScreen::addPlayer);
    addRow->addLayout(numberColumn);
    addRow->addLayout(nameColumn, 1);
    addRow->addWidget(addPlayerButton_, 0, Qt::AlignBottom);
    column->addLayout(addRow);

    auto* box = new QFrame(frame);
    box->setObjectName(QStringLiteral("rosterBox"));
    // A fixed height keeps the rest of the form in place while players come and go; a longer
    // roster scrolls inside the box.
    box->setFixedHeight(SetupLook::kRosterBoxHeight);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    // Holds two pages, the "no players" text and the scrolling list; refreshRosterList picks the
    // one to show.
    rosterBox_ = new QStackedWidget(box);
    boxLayout->addWidget(rosterBox_);

    rosterEmpty_ = new QLabel(rosterBox_);
    rosterEmpty_->setObjectName(QStringLiteral("rosterEmpty"));
    rosterEmpty_->setAlignment(Qt::AlignCenter);
    rosterBox_->addWidget(rosterEmpty_);

    rosterScroll_ = new QScrollArea(rosterBox_);
    rosterScroll_->setObjectName(QStringLiteral("rosterScroll"));
    rosterScroll_->setWidgetResizable(true);
    rosterScroll_->setFrameShape(QFrame::NoFrame);
    rosterScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rosterScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    rosterList_ = new QWidget;
    rosterList_->setObjectName(QStringLiteral("rosterList"));
    rosterList_->setStyleSheet(QStringLiteral("#rosterList { background: transparent; }"));
    rosterLines_ = new QVBoxLayout(rosterList_);
    // The top margin and the spacing are zero so that row i starts exactly i row heights and i
    // dividers down, which is how scrollRosterTo computes its position.
    rosterLines_->setContentsMargins(10, 0, 6, 0);
    rosterLines_->setSpacing(0);
    rosterScroll_->setWidget(rosterList_);
    rosterBox_->addWidget(rosterScroll_);
    column->addWidget(box);
    return frame;
}

QWidget* MatchSetupScreen::buildTracking()
{
    trackingGroup_ = new QWidget(body_);
    trackingGroup_->setObjectName(QStringLiteral("trackingGroup"));
    auto* column = new QVBoxLayout(trackingGroup_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    liveTile_ = new SetupSwitchTile(AppIconKind::scoreboard, trackingGroup_);
    liveTile_->setObjectName(QStringLiteral("liveSwitch"));
    trajectoryTile_ = new SetupSwitchTile(AppIconKind::timeline, trackingGroup_);
    trajectoryTile_->setObjectName(QStringLiteral("trajectorySwitch"));
    friendlyTile_ = new SetupSwitchTile(AppIconKind::handshake, trackingGroup_);
    friendlyTile_->setObjectName(QStringLiteral("friendlySwitch"));
    for (SetupSwitchTile* tile : { liveTile_, trajectoryTile_, friendlyTile_ })
        column->addWidget(tile);
    // The switches get their state before their signals are connected. The handlers of two of them
    // call refresh, which touches the sets section, and that is not built yet at this point.
    liveTile_->setChecked(form_.liveScouting);
    trajectoryTile_->setChecked(form_.trackTrajectories);
    friendlyTile_->setChecked(form_.isFriendly);

    connect(liveTile_, &SetupSwitchTile::toggled, this, [this](bool on) {
        form_.liveScouting = on;
        refresh();
    });
    // Nothing else on the screen depends on this switch, so it needs no refresh, unlike the other
    // two: one hides the sets section, the other shows the button that adds a set.
    connect(trajectoryTile_, &SetupSwitchTile::toggled, this, [this](bool on) { form_.trackTrajectories = on; });
    connect(friendlyTile_, &SetupSwitchTile::toggled, this, [this](bool on) {
        form_.isFriendly = on;
        refresh();
    });
    return trackingGroup_;
}

QWidget* MatchSetupScreen::buildSetsSection()
{
    setsSection_ = new QWidget(body_);
    setsSection_->setObjectName(QStringLiteral("setsSection"));
    auto* column = new QVBoxLayout(setsSection_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    setsHeading_ = makeHeading(AppIconKind::chart, setsSection_);
    column->addWidget(setsHeading_.widget);

    setRowsCard_ = card(setsSection_);
    setRowsCard_->setObjectName(QStringLiteral("setupCard"));
    auto* cardColumn = new QVBoxLayout(setRowsCard_);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(12);
    // The set rows have a layout of their own, so a row appended later lands above the add button
    // instead of below it.
    setRowsLayout_ = new QVBoxLayout;
    setRowsLayout_->setSpacing(14);
    cardColumn->addLayout(setRowsLayout_);
    addSetButton_ = new QPushButton(setRowsCard_);
    addSetButton_->setObjectName(QStringLiteral("addSetButton"));
    addSetButton_->setProperty("valueKey", QStringLiteral("add-set-row"));
    addSetButton_->setIcon(AppIcon::icon(AppIconKind::add, QColor(SetupLook::kAccentOrange), 18));
    addSetButton_->setCursor(Qt::PointingHandCursor);
    connect(addSetButton_, &QPushButton::clicked, this, &MatchSetupScreen::addSetRow);
    cardColumn->addWidget(addSetButton_);

    summary_ = new SetupSummaryTable(setsSection_);

    // Starts as a column with the summary under the rows; updateResponsiveLayout puts them side by
    // side and shares out the width.
    setsLayout_ = new QBoxLayout(QBoxLayout::TopToBottom);
    setsLayout_->setSpacing(12);
    setsLayout_->addWidget(setRowsCard_, 0, Qt::AlignTop);
    setsLayout_->addWidget(summary_, 0, Qt::AlignTop);
    column->addLayout(setsLayout_);
    return setsSection_;
}

// Builds the widgets for form_.rows[index]. That row must exist already, and index must equal the
// current size of rowFields_, because the two lists are paired by position from here on. The
// handlers keep the index for good, so removing or reordering rows would make them write to the
// wrong one.
void MatchSetupScreen::addRowBlock(size_t index)
{
    RowFields fields;
    fields.block = new QWidget(setRowsCard_);
    auto* column = new QVBoxLayout(fields.block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    fields.scoreLine = new QWidget(fields.block);
    // Object names count from zero while the visible labels count from one: the widgets of index 0
    // are scoreLine0, homeScore0 and awayScore0, and their badge shows set 1.
    fields.scoreLine->setObjectName(QStringLiteral("scoreLine%1").arg(index));
    auto* line = new QHBoxLayout(fields.scoreLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    fields.badge = new QLabel(fields.scoreLine);
    fields.badge->setObjectName(QStringLiteral("setBadge"));
    fields.badge->setMinimumWidth(52);
    fields.badge->setAlignment(Qt::AlignCenter);
    auto scoreField = [&](const QString& name) {
        QLineEdit* f = digitsField(fields.scoreLine, 3);
        f->setObjectName(name);
        f->setAlignment(Qt::AlignCenter);
        f->setPlaceholderText(QStringLiteral("0"));
        f->setFixedWidth(64);
        connect(f, &QLineEdit::returnPressed, this, &MatchSetupScreen::moveFocusOn);
        return f;
    };
    fields.home = scoreField(QStringLiteral("homeScore%1").arg(index));
    fields.away = scoreField(QStringLiteral("awayScore%1").arg(index));
    auto* colon = new QLabel(QStringLiteral(":"), fields.scoreLine);
    colon->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: #263238;"));
    line->addWidget(fields.badge);
    line->addSpacing(4);
    line->addWidget(fields.home);
    line->addWidget(colon);
    line->addWidget(fields.away);
    line->addStretch(1);

    fields.note = new QLineEdit(fields.block);
    fields.note->setObjectName(QStringLiteral("note%1").arg(index));
    column->addWidget(fields.scoreLine);
    column->addWidget(fields.note);

    const SetupRow& row = form_.rows[index];
    // The fields are filled before their signals are connected, so showing a stored row neither
    // writes it back nor refreshes the summary.
    fields.home->setText(row.home);
    fields.away->setText(row.away);
    fields.note->setText(row.note);
    // Captures the index and not a reference to the row, since adding a row can move the stored
    // rows in memory.
    connect(fields.home, &QLineEdit::textChanged, this, [this, index](const QString& text) {
        form_.rows[index].home = text;
        refreshSummary();
    });
    connect(fields.away, &QLineEdit::textChanged, this, [this, index](const QString& text) {
        form_.rows[index].away = text;
        refreshSummary();
    });
    connect(fields.note, &QLineEdit::textChanged, this,
        [this, index](const QString& text) { form_.rows[index].note = text; });

    // A row added by the user comes after the last retranslate, so it has to fetch its own texts
    // here.
    const AppLocalizations& t = texts();
    fields.badge->setText(t.archSetupSetLabel(int(index) + 1));
    fields.note->setPlaceholderText(t.archSetupSetNote(int(index) + 1));
    setRowsLayout_->addWidget(fields.block);
    rowFields_.push_back(fields);
}

// ---------------------------------------------------------------------------------------------
// Showing the state

void MatchSetupScreen::retranslate()
{
    // Sets the fixed texts in the current language and ends with refresh, because the roster
    // title, the buttons, the date chip and the summary contain translated words too. Runs at the
    // end of construction and again when the parent or the language changes. What the user has
    // typed is not touched.
    const AppLocalizations& t = texts();
    title_->setText(isEditing() ? t.archSetupTitleEdit() : t.archSetupTitleNew());
    closeButton_->setToolTip(t.commonClose());
    closeButton_->setAccessibleName(t.commonClose());
    closeButton_->setToolTip(AlertDialog::standardLabel(QDialogButtonBox::Cancel));
    teamsHeading_.text->setText(t.archSetupTeamsHeader());
    homeLabel_->setText(t.commonHome());
    awayLabel_->setText(t.archGuests());
    swapButton_->setToolTip(t.archSetupSwapTooltip());
    dateLabel_->setText(t.archSetupMatchDate());
    numberLabel_->setText(t.archColNumber());
    nameLabel_->setText(t.archSetupPlayerName());
    rosterEmpty_->setText(t.archSetupNoPlayers());
    trackingHeading_.text->setText(t.archSetupTrackingHeader());
    liveTile_->setTexts(t.archSetupLiveTitle(), t.archSetupLiveDesc());
    trajectoryTile_->setTexts(t.archSetupTrajTitle(), t.archSetupTrajDesc());
    friendlyTile_->setTexts(t.archSetupFriendlyTitle(), t.archSetupFriendlyDesc());
    setsHeading_.text->setText(t.archSetupSetsHeader());
    addSetButton_->setText(t.archSetupAddSet());
    startButton_->setText(isEditing() ? t.archSetupSaveContinue() : t.archSetupStartScouting());
    // The set rows vary in number, so their texts are set by position, just as addRowBlock does it
    // for a new one.
    for (size_t i = 0; i < rowFields_.size(); ++i) {
        rowFields_[i].badge->setText(t.archSetupSetLabel(int(i) + 1));
        rowFields_[i].note->setPlaceholderText(t.archSetupSetNote(int(i) + 1));
    }
    refresh();
}

void MatchSetupScreen::refresh()
{
    // Paints the switches, the roster, the summary and the date from form_; call it after a change
    // that reaches more than one of them. The name and score fields are left alone, so whoever
    // changes those values in the form must also write them into the fields, as swapTeams does.
    rosterTitle_->setText(texts().archSetupRosterHeader(int(form_.players.size())));
    {
        // Without the blockers, a switch whose state changes here would run its toggled handler,
        // and two of those handlers call refresh again.
        const QSignalBlocker live(liveTile_);
        const QSignalBlocker trajectory(trajectoryTile_);
        const QSignalBlocker friendly(friendlyTile_);
        liveTile_->setChecked(form_.liveScouting);
        trajectoryTile_->setChecked(form_.trackTrajectories);
        friendlyTile_->setChecked(form_.isFriendly);
    }
    // Hiding the section leaves form_.rows as it is, so scores typed earlier are back when live
    // scouting is switched off again.
    setsSection_->setVisible(!form_.liveScouting);
    // Further sets can be added in friendly matches only.
    addSetButton_->setVisible(form_.isFriendly);
    refreshRosterButtons();
    refreshRosterList();
    refreshSummary();
    refreshDateChip();
}

void MatchSetupScreen::refreshRosterButtons()
{
    const AppLocalizations& t = texts();
    // Visibility is asked of the form anew at each call, as it can change while a name is being
    // typed.
    myTeamButton_->setVisible(form_.showMyTeamButton(activeTeamName_));
    // In a narrow window the buttons show just their icons, and the words move into the tooltip.
    // With the words visible the tooltip is cleared, so it does not repeat them.
    if (iconButtons_) {
        lastMatchButton_->setText(QString());
        lastMatchButton_->setToolTip(t.archSetupLastMatchShort());
        myTeamButton_->setText(QString());
        myTeamButton_->setToolTip(t.archSetupMyTeamTooltip());
    } else {
        lastMatchButton_->setText(t.archSetupLastMatchBtn());
        lastMatchButton_->setToolTip(QString());
        myTeamButton_->setText(t.archSetupMyTeamBtn());
        myTeamButton_->setToolTip(QString());
    }
}

// Rebuilds the list from scratch, so rows, dividers and the remove buttons' ids cannot drift from
// form_.players. The old row widgets are deleted at once; for that reason it must not run inside
// the click of a row's own remove button. That click just opens the dialog, and the removal
// happens from there.
void MatchSetupScreen::refreshRosterList()
{
    // takeAt hands over the layout item, which has to be deleted separately from its widget. For
    // the closing stretch widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = rosterLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (form_.players.empty()) {
        rosterBox_->setCurrentWidget(rosterEmpty_);
        return;
    }
    for (size_t i = 0; i < form_.players.size(); ++i) {
        const Player& player = form_.players[i];
        // A divider precedes each row but the first: three players give three rows and two
        // dividers.
        if (i > 0)
            rosterLines_->addWidget(divider(rosterList_));
        auto* line = new QWidget(rosterList_);
        line->setObjectName(QStringLiteral("rosterLine"));
        line->setProperty("playerId", player.id);
        line->setFixedHeight(SetupLook::kRosterLineHeight);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* badge = new QLabel(QString::number(player.number), line);
        badge->setObjectName(QStringLiteral("shirtBadge"));
        badge->setFixedSize(30, 30);
        badge->setAlignment(Qt::AlignCenter);
        auto* name = new SetupElidedLabel(player.name, line);
        name->setObjectName(QStringLiteral("rosterName"));
        name->setColor(QColor(SetupLook::kInk));
        name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
        auto* remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("removePlayerButton"));
        remove->setIcon(AppIcon::icon(AppIconKind::remove, QColor(0xE5, 0x73, 0x73), 20));
        remove->setIconSize(QSize(20, 20));
        remove->setFixedSize(32, 32);
        remove->setCursor(Qt::PointingHandCursor);
        // The handler keeps the id and not the position or the reference, since both may be out of
        // date by the time of the click.
        const qint64 id = player.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { confirmRemovePlayer(id); });
        row->addWidget(badge);
        row->addWidget(name, 1);
        row->addWidget(remove);
        rosterLines_->addWidget(line);
    }
    // Takes up the spare height, so a short roster stays at the top of the box instead of
    // spreading over it.
    rosterLines_->addStretch(1);
    rosterBox_->setCurrentWidget(rosterScroll_);
}

void MatchSetupScreen::refreshSummary()
{
    // The table is computed anew from the texts in the rows. A side without a name appears under
    // the general word for home or guests; those words are for display and do not enter the form,
    // so startMatch still sees the name as empty.
    const AppLocalizations& t = texts();
    SetupSummaryTable::Texts labels;
    labels.namesHeader = t.archSetupTeamsHeader();
    labels.total = t.archSetupTotal();
    labels.homeName = form_.homeName.isEmpty() ? t.commonHome() : form_.homeName;
    labels.awayName = form_.awayName.isEmpty() ? t.archGuests() : form_.awayName;
    labels.setShort = [&t](int setNumber) { return t.archSetupSetShort(setNumber); };
    summary_->setSummary(SetupSummary::of(form_.rows), labels);
}

// Shows the date in one of two ways. For today, the word for today stands out and the date beside
// it is small and plain; for another day, the word is hidden and the date gets the chip look.
void MatchSetupScreen::refreshDateChip()
{
    const AppLocalizations& t = texts();
    const SetupDateLabel label = SetupDateLabel::of(form_.date, Clock::now().date(), t.archDatePattern());
    dateToday_->setVisible(label.isToday);
    dateToday_->setText(t.archSetupToday());
    dateChip_->setText(label.text);
    // The label's own style sheet overrides the form's; setting it back to an empty one lets the
    // #dateChip rule apply again.
    dateChip_->setStyleSheet(label.isToday ? QStringLiteral("background: transparent; color: #78909C; font-size: 11px; "
                                                            "font-weight: 400; padding: 0px;")
                                           : QString());
}

// Makes two independent choices: the form's own width decides between one and two columns, the
// window's width between text and icon buttons. Both limits are exclusive: a form of exactly
// kWideBodyWidth stays in one column, and a window of exactly kIconButtonsWidth keeps the words on
// its buttons.
void MatchSetupScreen::updateResponsiveLayout()
{
    const bool wide = scroll_->viewport()->width() > SetupLook::kWideBodyWidth;
    const bool icons = window()->width() < SetupLook::kIconButtonsWidth;
    // Resizing calls this over and over, so nothing is done unless one of the choices has changed.
    // layoutDecided_ makes the first call go through even when the results match the initial
    // values.
    if (layoutDecided_ && wide == wide_ && icons == iconButtons_)
        return;
    layoutDecided_ = true;
    wide_ = wide;
    iconButtons_ = icons;

    namesLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, the names have labels above their fields; aligning the button at the bottom
    // puts it level with the fields and not with the labels.
    namesLayout_->setAlignment(swapButton_, wide ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignHCenter);
    swapButton_->setIcon(AppIcon::icon(
        wide ? AppIconKind::swapHorizontal : AppIconKind::swapVertical, QColor(SetupLook::kInk), 22));

    setsLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // In two columns the rows and the summary share the width 4 to 5, so 900 pixels split into 400
    // and 500 if their minimum sizes permit. In one column the factor is 0 and both keep their
    // natural height.
    setsLayout_->setStretchFactor(setRowsCard_, wide ? 4 : 0);
    setsLayout_->setStretchFactor(summary_, wide ? 5 : 0);
    refreshRosterButtons();
}

// ---------------------------------------------------------------------------------------------
// Operations

void MatchSetupScreen::startMatch()
{
    // saving_ covers the time of the write, started_ the time after a success. Without them, a
    // second call from the button or from askBeforeLeaving could store the match twice.
    if (saving_ || started_)
        return;
    const AppLocalizations& t = texts();
    MatchSetupStart start = form_.start();
    // A refusal ends the attempt before anything is stored, and the form stays as it is for
    // correction. Missing data is a plain hint; other reasons appear in red.
    if (start.refusal) {
        if (start.refusal->key == SetupMessageKey::needData)
            info(start.refusal->text(t));
        else
            floating(start.refusal->text(t), SetupLook::kErrorRed);
        return;
    }
    // Lost actions are announced but do not stop the save. The notice goes out before saved is
    // emitted, because after that this screen may already have been replaced.
    if (start.relink.anyLost()) {
        floating(t.archSetupLostActions(start.relink.lostActions, start.relink.lostLabels.join(QStringLiteral(", "))),
            SetupLook::kDarkOrange, kLostActionsDuration);
    }

    saving_ = true;
    startButton_->setEnabled(false);
    Match match = std::move(start.match);
    // The owner takes the match by move, so match must not be read again on that path; the stored
    // object comes from owner_->shared(). On the other path saveMatch leaves match with this
    // method, and it is moved into the signal afterwards. replace only answers yes or no, so a
    // refusal also counts as failed here.
    const WriteResult result = owner_ ? (owner_->replace(std::move(match)) ? WriteResult::saved : WriteResult::failed)
                                      : DatabaseManager::saveMatch(match);
    saving_ = false;
    if (owner_) {
        if (result == WriteResult::saved) {
            // Set before the signal, so a handler that asks holdsUnsavedWork gets false. The
            // handler may also destroy this screen, which is why the method returns right after
            // emitting.
            started_ = true;
            Q_EMIT saved(owner_->shared());
            return;
        }
        // The owner's reporter has said why.
        startButton_->setEnabled(true);
        return;
    }
    if (result == WriteResult::saved) {
        // The host replaces the screen; until it does, another tap must not store the
        // new match a second time.
        started_ = true;
        Q_EMIT saved(std::make_shared<Match>(std::move(match)));
        return;
    }
    // The form was not changed by the attempt, so the user can press the button again once the
    // cause is gone.
    startButton_->setEnabled(true);
    problem(result == WriteResult::refused ? t.dataBlockedReadOnly() : t.scoutSaveFailed());
}

// The form swaps its own data first, then the fields are rewritten from it. The handlers stay
// blocked meanwhile, and one refresh at the end does the work: with five sets, unblocked score
// fields alone could set off ten more refreshes of the summary.
void MatchSetupScreen::swapTeams()
{
    form_.swap();
    {
        const QSignalBlocker home(homeField_);
        const QSignalBlocker away(awayField_);
        homeField_->setText(form_.homeName);
        awayField_->setText(form_.awayName);
    }
    // rowFields_ and form_.rows have the same length and order, so one index serves both. The
    // notes are not rewritten here.
    for (size_t i = 0; i < rowFields_.size(); ++i) {
        const QSignalBlocker home(rowFields_[i].home);
        const QSignalBlocker away(rowFields_[i].away);
        rowFields_[i].home->setText(form_.rows[i].home);
        rowFields_[i].away->setText(form_.rows[i].away);
    }
    refreshSummary();
    refreshRosterButtons();
    // The form decides whether a swap deserves a notice. Clearing the visible notices first means
    // that quick repeated swaps show the latest state instead of queueing one message after
    // another.
    if (form_.swapNeedsNotice()) {
        const AppLocalizations& t = texts();
        floating(form_.swapped ? t.archSetupSwapDone() : t.archSetupSwapUndone(), SetupLook::kInk, kSwapNoticeDuration,
            true);
    }
}

void MatchSetupScreen::addPlayer()
{
    const AppLocalizations& t = texts();
    // The form checks the input and reports the outcome. Unless the player is added, both fields
    // keep their text, so the user can correct it; input that is not a number is turned down
    // without a message.
    const AddPlayerResult result = form_.addPlayer(nameField_->text(), numberField_->text(), Clock::nowMicros());
    switch (result.outcome) {
    case AddPlayerResult::Outcome::missingData:
        info(t.archSetupNeedNumberAndName());
        return;
    case AddPlayerResult::Outcome::notANumber:
        return;
    case AddPlayerResult::Outcome::numberTaken:
        problem(t.archSetupNumberTaken(result.number));
        return;
    case AddPlayerResult::Outcome::added:
        break;
    }
    numberField_->clear();
    nameField_->clear();
    // The list has to be rebuilt before scrolling, since result.index refers to the roster that
    // includes the new player. The focus goes back to the number field so the next player can be
    // typed straight away.
    refresh();
    numberField_->setFocus();
    scrollRosterTo(result.index);
}

// Asks before removing. The player is looked up by id twice, once for the dialog's text and again
// on confirmation, because the roster can change between the two. An id that is no longer in the
// list ends either step without effect.
void MatchSetupScreen::confirmRemovePlayer(qint64 playerId)
{
    const auto it = std::find_if(
        form_.players.begin(), form_.players.end(), [playerId](const Player& p) { return p.id == playerId; });
    if (it == form_.players.end())
        return;
    const AppLocalizations& t = texts();
    auto* dialog
        = new AlertDialog(t.archSetupRemovePlayerTitle(), t.archSetupRemovePlayerBody(it->name, it->number), this);
    dialog->setObjectName(QStringLiteral("removePlayerDialog"));
    QPushButton* cancel = dialog->addButton(
        LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, nullptr);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The dialog's handler runs later, so it reaches the screen through a guarded pointer.
    QPointer<MatchSetupScreen> self(this);
    QPushButton* remove = dialog->addButton(
        LocaleCase::upper(t, t.commonRemove()), AlertDialog::ButtonStyle::text,
        [self, playerId] {
            if (!self)
                return;
            auto& players = self->form_.players;
            const auto at = std::find_if(
                players.begin(), players.end(), [playerId](const Player& p) { return p.id == playerId; });
            if (at == players.end())
                return;
            // removePlayer wants a position, which is the distance from the start of the list: 2
            // for the third player.
            self->form_.removePlayer(size_t(at - players.begin()));
            self->refresh();
        },
        QColor(SetupLook::kErrorRed));
    remove->setObjectName(QStringLiteral("confirmRemoveButton"));
    dialog->open();
}

// Replaces the whole roster with that of the latest stored match. When there is none, the current
// players stay and a hint appears.
void MatchSetupScreen::loadPreviousRoster()
{
    const AppLocalizations& t = texts();
    const std::vector<Player> latest = DatabaseManager::getLatestRoster();
    if (latest.empty()) {
        info(t.archSetupNoPrevRoster());
        return;
    }
    RosterLoad load = SetupRoster::fromMatchPlayers(latest, Clock::nowMicros(), form_.reservedIds());
    // Counted before the players are moved into the form, since load.players cannot be relied on
    // after the move.
    const int count = int(load.players.size());
    form_.replacePlayers(std::move(load.players));
    refresh();
    floating(t.archSetupLoadedLast(count), SetupLook::kInk);
}

void MatchSetupScreen::loadFromTeamProfile()
{
    const AppLocalizations& t = texts();
    // The team is loaded afresh at each click, so a roster edited since this screen opened is
    // taken over in its present state.
    const std::optional<TeamProfile> team = TeamsService::loadActive();
    if (!team || team->players.isEmpty()) {
        info(t.archSetupNoTeamConfigured());
        return;
    }
    RosterLoad load = SetupRoster::fromTeam(*team, Clock::nowMicros(), form_.reservedIds());
    const int count = int(load.players.size());
    const int skipped = load.skipped;
    form_.replacePlayers(std::move(load.players));
    refresh();
    // With 12 players taken over and 2 left out, the message names both numbers; with none left
    // out, the shorter text is used.
    floating(skipped > 0 ? t.archSetupLoadedProfileSkipped(count, team->teamName, skipped)
                         : t.archSetupLoadedProfile(count, team->teamName),
        SetupLook::kInk);
}

void MatchSetupScreen::pickDate()
{
    // One picker at a time: while one is held, further clicks on the row do nothing.
    if (datePicker_)
        return;
    datePicker_ = SetupDatePicker::open(this, form_.date, texts());
    // The form changes when a date is picked; closing the picker without a choice leaves the old
    // one. The chip is the one place that shows the date, so no full refresh is needed.
    connect(datePicker_, &SetupDatePicker::picked, this, [this](const DateTime& date) {
        form_.date = date;
        refreshDateChip();
    });
}

void MatchSetupScreen::addSetRow()
{
    // The form gets its row first, because addRowBlock reads it. With five rows present, the new
    // one has index 5 and is labelled as set 6.
    form_.addRow();
    addRowBlock(form_.rows.size() - 1);
    refreshSummary();
}

void MatchSetupScreen::scrollRosterTo(int index)
{
    QPointer<MatchSetupScreen> self(this);
    // Put off to the next turn of the event loop, because the rows have only just been rebuilt and
    // have no geometry yet. The screen may be gone by then, or the list hidden.
    QTimer::singleShot(0, this, [self, index] {
        if (!self || !self->rosterScroll_->isVisible())
            return;
        // Laying out the list and resizing it now brings the scroll bar's maximum up to date,
        // which the end value below is limited to.
        self->rosterLines_->activate();
        self->rosterList_->adjustSize();
        QScrollBar* bar = self->rosterScroll_->verticalScrollBar();
        // Each row before the target takes its own height plus one pixel of divider: index 3 gives
        // three row heights + 3 + 8.
        const int offset = index * (SetupLook::kRosterLineHeight + 1) + kRosterScrollPadding;
        auto* animation = new QPropertyAnimation(bar, "value", self);
        animation->setDuration(kRosterScrollMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // Near the end of the list the offset can exceed what the bar can reach; clamping makes
        // the animation end at the bottom instead of running on without movement. No start value
        // is set, so it begins at the current position.
        animation->setEndValue(std::clamp(offset, 0, bar->maximum()));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Moves on in tab order, so where Enter leads from a field is decided by the order of the widgets
// and by the setTabOrder calls in buildNamesCard.
void MatchSetupScreen::moveFocusOn()
{
    focusNextChild();
}

// ---------------------------------------------------------------------------------------------
// Tour

QWidget* MatchSetupScreen::tourTarget(SetupTourTarget target) const
{
    // isVisibleTo asks whether the widget would be visible if this screen were, so the answer also
    // holds before the screen is shown. A widget in a hidden section yields null.
    auto shown = [this](QWidget* w) -> QWidget* { return w && w->isVisibleTo(this) ? w : nullptr; };
    switch (target) {
    case SetupTourTarget::swap:
        // The swap button is pointed at in the two-column layout only; in one column the step
        // appears without a target.
        return wide_ ? shown(swapButton_) : nullptr;
    case SetupTourTarget::tracking:
        return shown(trackingGroup_);
    case SetupTourTarget::scores:
        // The first set stands for all of them. In live scouting the sets section is hidden, so
        // this target and the notes below come out as null.
        return rowFields_.empty() ? nullptr : shown(rowFields_.front().scoreLine);
    case SetupTourTarget::start:
        return shown(startButton_);
    case SetupTourTarget::roster:
        return shown(rosterHeader_);
    case SetupTourTarget::notes:
        return rowFields_.empty() ? nullptr : shown(rowFields_.front().note);
    }
    return nullptr;
}

// The short tour has three steps: introduction, scores, start. The detailed one has seven, with
// swap and tracking added before the scores, and roster and notes after the start. Each target is
// resolved at this moment, so the steps fit the layout and the switches as they are now.
std::vector<SetupTourStep> MatchSetupScreen::tourSteps(bool detailed) const
{
    const AppLocalizations& t = texts();
    std::vector<SetupTourStep> steps;
    steps.push_back({ nullptr, t.archSetupTour1Title(), t.archSetupTour1Body() });
    if (detailed) {
        steps.push_back({ tourTarget(SetupTourTarget::swap), t.setupTourSwapTitle(), t.setupTourSwapBody(), 24 });
        steps.push_back(
            { tourTarget(SetupTourTarget::tracking), t.setupTourTrackingTitle(), t.setupTourTrackingBody() });
    }
    steps.push_back({ tourTarget(SetupTourTarget::scores), t.archSetupTour2Title(), t.archSetupTour2Body() });
    steps.push_back({ tourTarget(SetupTourTarget::start), t.archSetupTour3Title(), t.archSetupTour3Body() });
    if (detailed) {
        steps.push_back({ tourTarget(SetupTourTarget::roster), t.archSetupTour4Title(), t.archSetupTour4Body() });
        steps.push_back({ tourTarget(SetupTourTarget::notes), t.archSetupTour5Title(), t.archSetupTour5Body() });
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------
// Notices

void MatchSetupScreen::notify(SetupNotice notice)
{
    // A sink, when set, receives the notice in place of the screen, and nothing is shown here.
    if (noticeSink_) {
        noticeSink_(notice);
        return;
    }
    switch (notice.kind) {
    case SetupNotice::Kind::info:
        AppFeedback::info(this, notice.text);
        return;
    case SetupNotice::Kind::problem:
        AppFeedback::problem(this, notice.text);
        return;
    case SetupNotice::Kind::floating:
        break;
    }
    // Floating notices need a host around this screen; without one the notice is dropped. Clearing
    // comes before showing, otherwise it would remove the new notice too.
    NoticeHost* host = NoticeHost::of(this);
    if (!host)
        return;
    if (notice.clearVisible)
        host->clear();
    Notice floating;
    floating.text = notice.text;
    // An invalid colour means that none was given, so the notice keeps its default background.
    if (notice.background.isValid())
        floating.background = notice.background;
    floating.duration = notice.duration;
    host->show(std::move(floating));
}

void MatchSetupScreen::info(const QString& text)
{
    notify({ SetupNotice::Kind::info, text });
}

void MatchSetupScreen::problem(const QString& text)
{
    notify({ SetupNotice::Kind::problem, text });
}

void MatchSetupScreen::floating(
    const QString& text, QRgb background, std::chrono::milliseconds duration, bool clearVisible)
{
    // QColor built from a QRgb ignores the alpha part, so the background is opaque.
    notify({ SetupNotice::Kind::floating, text, QColor(background), duration, clearVisible });
}

// ---------------------------------------------------------------------------------------------
// Events

bool MatchSetupScreen::event(QEvent* event)
{
    // The base class handles the event first, so the new parent or language is in effect when the
    // texts are fetched. The check of title_ skips events that come before the labels exist.
    const bool handled = QWidget::event(event);
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) && title_)
        retranslate();
    return handled;
}

bool MatchSetupScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport gets its new size after this screen's own resizeEvent, so its width is measured
    // again here; otherwise the column choice would lag one resize behind. The event is watched,
    // not consumed.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        updateResponsiveLayout();
    return QWidget::eventFilter(watched, event);
}

void MatchSetupScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Needed besides the viewport's filter because the choice between words and icons depends on
    // the window's width, not on the viewport's.
    updateResponsiveLayout();
}
