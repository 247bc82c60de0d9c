#include "features/scouting/ScoutingScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/scouting/EvalRulesSheet.h"
#include "features/scouting/LineupBar.h"
#include "features/scouting/PlayerStrip.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/RatingMatrix.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/ScoreBar.h"
#include "features/scouting/ScoutingHintCard.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/TrajectorySheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScoutingSettingsService.h"
#include "logic/scouting/ActionBuilder.h"
#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/OpenSets.h"
#include "logic/scouting/ScoutingTexts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kHintId = QStringLiteral("scouting_current_set");
const QColor kUndoOrange(0xE6, 0x51, 0x00);
const QColor kMuted(0x78, 0x90, 0x9C);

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
    b->setIconSize(QSize(24, 24));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

ScoutingScreen::ScoutingScreen(Match& match, QWidget* parent) : QWidget(parent), match_(match)
{
    setObjectName(QStringLiteral("scoutingScreen"));
    matrixInput_ = ScoutingSettingsService::matrixInput();
    trajectoryFirst_ = ScoutingSettingsService::trajectoryFirst();
    notices_ = new ScoutingNotices(this);
    build();
    connectBars();
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &ScoutingScreen::refresh);
    refresh();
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
        refresh();
    });
    connect(lineupBar_, &LineupBar::fullRosterChanged, this, [this](bool on) {
        showFullRoster_ = on;
        refresh();
    });
    connect(scoreBar_, &ScoreBar::matchChanged, this, &ScoutingScreen::barChangedMatch);
    connect(lineupBar_, &LineupBar::matchChanged, this, &ScoutingScreen::barChangedMatch);
    connect(scoreBar_, &ScoreBar::saveFinished, this, &ScoutingScreen::saveFinished);
    connect(lineupBar_, &LineupBar::saveFinished, this, &ScoutingScreen::saveFinished);
}

void ScoutingScreen::barChangedMatch()
{
    refresh();
    Q_EMIT matchChanged();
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

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopBar());
    scoreBar_ = new ScoreBar(match_, this);
    root->addWidget(scoreBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scoutingBody"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(buildBody());
    scroll_->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll_, 1);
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
    bar->setMinimumHeight(60);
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
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 8, 0, 4);
    row->setSpacing(4);
    *label = new QLabel(w);
    (*label)->setTextFormat(Qt::PlainText);
    (*label)->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px; font-weight: 700; letter-spacing: 1px;"));
    row->addWidget(*label);
    if (infoButton) {
        *infoButton = new QToolButton(w);
        (*infoButton)->setObjectName(name + QStringLiteral("Info"));
        (*infoButton)->setIcon(AppIcon::icon(AppIconKind::info, kMuted, 18));
        (*infoButton)->setAutoRaise(true);
        (*infoButton)->setFocusPolicy(Qt::StrongFocus);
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
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);

    hintCard_ = new ScoutingHintCard(kHintId, columnWidget);
    prepareControl(hintCard_->closeButton());
    column->addWidget(hintCard_);
    lineupBar_ = new LineupBar(match_, columnWidget);
    column->addWidget(lineupBar_);

    column->addWidget(sectionTitle(QStringLiteral("playersSection"), &playersTitle_, nullptr, nullptr));
    strip_ = new PlayerStrip(columnWidget);
    connect(strip_, &PlayerStrip::playerClicked, this, &ScoutingScreen::selectPlayer);
    column->addWidget(strip_);

    selectedBanner_ = new QLabel(columnWidget);
    selectedBanner_->setObjectName(QStringLiteral("selectedPlayerBanner"));
    selectedBanner_->setTextFormat(Qt::PlainText);
    selectedBanner_->setStyleSheet(QStringLiteral(
        "QLabel { color: #263238; background: #E3F2FD; border-radius: 8px; padding: 6px 10px;"
        " font-size: 14px; font-weight: 600; }"));
    column->addWidget(selectedBanner_);

    skillSection_ = new QWidget(columnWidget);
    auto* skills = new QVBoxLayout(skillSection_);
    skills->setContentsMargins(0, 0, 0, 0);
    skills->setSpacing(4);
    skills->addWidget(sectionTitle(QStringLiteral("skillsSection"), &skillsTitle_, nullptr, nullptr));
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (Skill skill : ScoutingInputRules::skills()) {
        auto* chip = new QPushButton(skillSection_);
        chip->setObjectName(QStringLiteral("skillChip_%1").arg(skillIndex(skill)));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { color: #263238; background: white; border: 1px solid #B0BEC5; border-radius: 15px;"
            " padding: 7px 13px; font-size: 13px; font-weight: 700; }"
            "QPushButton:hover { background: #ECEFF1; }"
            "QPushButton:checked { color: white; background: #263238; border-color: #263238; }"
            "QPushButton:focus { border: 2px solid #1565C0; }"));
        connect(chip, &QPushButton::clicked, this, [this, skill] {
            selectSkill(selectedSkill_ == skill ? std::nullopt : std::optional<Skill>(skill));
        });
        chip->installEventFilter(this);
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
    column->addSpacing(6);
    column->addWidget(divider);

    lowerArea_ = new QStackedWidget(columnWidget);
    lowerArea_->setObjectName(QStringLiteral("lowerArea"));

    emptyState_ = new QWidget;
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(emptyState_);
    empty->setContentsMargins(0, 16, 0, 16);
    empty->setSpacing(12);
    emptyUndoButton_ = new QPushButton(emptyState_);
    emptyUndoButton_->setObjectName(QStringLiteral("emptyUndoButton"));
    emptyUndoButton_->setIcon(AppIcon::icon(AppIconKind::undo, kUndoOrange, 18));
    emptyUndoButton_->setCursor(Qt::PointingHandCursor);
    emptyUndoButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #E65100; background: white; border: 1px solid #FFCC80; border-radius: 15px;"
        " padding: 7px 14px; font-size: 13px; font-weight: 700; }"
        "QPushButton:hover { background: #FFF3E0; }"
        "QPushButton:focus { border: 2px solid #1565C0; }"));
    connect(emptyUndoButton_, &QPushButton::clicked, this, &ScoutingScreen::undoLast);
    prepareControl(emptyUndoButton_);
    empty->addWidget(emptyUndoButton_, 0, Qt::AlignHCenter);
    auto* touch = new QLabel(emptyState_);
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
    connect(ratingRow_, &RatingRow::ratingChosen, this, &ScoutingScreen::recordRating);
    ratings->addWidget(ratingRow_);
    ratings->addStretch(1);
    lowerArea_->addWidget(ratingsPage_);

    matrixPage_ = new QWidget;
    matrixPage_->setObjectName(QStringLiteral("matrixPage"));
    auto* matrixColumn = new QVBoxLayout(matrixPage_);
    matrixColumn->setContentsMargins(0, 0, 0, 0);
    matrixColumn->addWidget(sectionTitle(QStringLiteral("matrixSection"), &matrixTitle_, &matrixUndoLink_, nullptr));
    matrix_ = new RatingMatrix(matrixPage_);
    connect(matrix_, &RatingMatrix::cellChosen, this, &ScoutingScreen::recordCell);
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
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button)
        return QWidget::eventFilter(watched, event);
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
            if (key->isAutoRepeat())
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
    // The texts follow the language of the window the screen is placed in.
    if (event->type() == QEvent::ParentChange)
        refresh();
    return QWidget::event(event);
}

void ScoutingScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        if (!event->isAutoRepeat()) {
            keyboardDriven_ = true;
            undoLast();
        }
        event->accept();
        return;
    }
    // Typing a rating's symbol records it for the selected skill.
    const QString typed = event->text();
    if (!typed.isEmpty() && !event->isAutoRepeat() && selectedSkill_ && !matrixInput_ && selectedPlayer_) {
        for (Evaluation e : evaluationsOfferedFor(*selectedSkill_)) {
            if (evaluationSymbol(e) == typed) {
                keyboardDriven_ = true;
                recordRating(e);
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void ScoutingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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

    const Player* selected = selectedPlayer_ ? match_.playerById(*selectedPlayer_) : nullptr;
    selectedBanner_->setVisible(selected != nullptr);
    if (selected)
        selectedBanner_->setText(QString::number(selected->number) + QStringLiteral(" · ") + selected->name);

    refreshTopBar(open);
    scoreBar_->setCurrentSet(currentSet_);
    lineupBar_->setCurrentSet(currentSet_);
    hintCard_->setTexts(t.scoutHintCurrentSet(), t.miscHintGotIt());
    playersTitle_->setText(t.scoutSelectPlayer());
    skillsTitle_->setText(t.scoutSectionSkill());
    skillSection_->setVisible(!matrixInput_);
    for (size_t i = 0; i < skillChips_.size(); ++i) {
        const Skill skill = ScoutingInputRules::skills()[i];
        skillChips_[i]->setText(ScoutingTexts::skillCaps(t, skill));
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
    trajectoryFirstButton_->setProperty("active", trajectoryFirst_);
    trajectoryFirstButton_->setToolTip(trajectoryFirst_ ? t.scoutTrajFirstOn() : t.scoutTrajFirstOff());

    matrixButton_->setIcon(AppIcon::icon(matrixInput_ ? AppIconKind::matrix : AppIconKind::rows, Qt::white));
    matrixButton_->setToolTip(matrixInput_ ? t.scoutMatrixOn() : t.scoutMatrixOff());

    editButton_->setVisible(bool(onEdit_) && !ReadOnlyMode::active());
    editButton_->setToolTip(t.scoutEditMatchTooltip());

    for (QToolButton* b : {actionListButton_, trajectoryFirstButton_, matrixButton_, editButton_})
        b->setAccessibleName(b->toolTip());
    trajectoryFirstButton_->style()->unpolish(trajectoryFirstButton_);
    trajectoryFirstButton_->style()->polish(trajectoryFirstButton_);

    // The set selector: the sets on offer, the current one checked.
    setSelector_->setText(t.scoutSetN(currentSet_) + QStringLiteral("  ▾"));
    setSelector_->setAccessibleName(t.scoutSetN(currentSet_));
    QMenu* menu = setSelector_->menu();
    menu->clear();
    for (int number : open.selectorSets(match_, currentSet_)) {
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
    switch (ScoutingInputRules::lowerArea(matrixInput_, selectedPlayer_.has_value(), selectedSkill_.has_value())) {
    case ScoutingInputRules::LowerArea::matrix:
        lowerArea_->setCurrentWidget(matrixPage_);
        break;
    case ScoutingInputRules::LowerArea::ratings:
        lowerArea_->setCurrentWidget(ratingsPage_);
        break;
    case ScoutingInputRules::LowerArea::emptyState:
        lowerArea_->setCurrentWidget(emptyState_);
        break;
    }
    emptyUndoButton_->setVisible(undo);
    emptyUndoButton_->setText(t.scoutUndoLastAction());
    emptyHint_->setText(ScoutingInputRules::emptyHint(matrixInput_) == ScoutingInputRules::EmptyHint::pickPlayerForMatrix
                            ? t.scoutPickPlayerMatrix()
                            : t.scoutPickPlayerSkill());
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
                                   setSelector_,      hintCard_->closeButton()};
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
    ScoutingSettingsService::setMatrixInput(on);
}

void ScoutingScreen::setTrajectoryFirst(bool on)
{
    if (recording_)
        return;
    trajectoryFirst_ = on;
    pendingTrajectory_.reset();
    refresh();
    ScoutingSettingsService::setTrajectoryFirst(on);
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

    auto built = std::make_shared<VolleyballAction>(
        ActionBuilder::build(match_, currentSet_, *selectedPlayer_, skill, evaluation, Clock::now()));
    if (onAction_) {
        onAction_(built);
    } else {
        match_.addAction(built);
        Q_EMIT matchChanged();
    }
    // The page may have appended a copy: the trajectory goes onto the object the match holds.
    const ActionPtr action = recordedInstance(built);
    if (!action) {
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

ActionPtr ScoutingScreen::recordedInstance(const ActionPtr& built) const
{
    const auto& all = match_.allActions;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it == built)
            return *it;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (**it == *built)
            return *it;
    return nullptr;
}

void ScoutingScreen::drawTrajectory(Skill skill, std::optional<Evaluation> evaluation,
                                    std::function<void(const TrajectoryResult&)> done)
{
    const Player* player = selectedPlayer_ ? match_.playerById(*selectedPlayer_) : nullptr;
    const QString label = player ? QString::number(player->number) : QString();
    // The sheet belongs to the window, so that a drawing started here is not lost with the screen.
    TrajectorySheet::showSheet(window(), label, skill, evaluation, nullptr, std::move(done));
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
    const WriteResult result = DatabaseManager::saveMatch(match_);
    notices_->clear();
    const Skill skill = action->skill;
    if (result == WriteResult::saved) {
        const Player* player = match_.playerById(action->playerId);
        showNotice(ScoutingNotice::confirmation(texts(), player ? player->number : 0, action->skill,
                                                action->evaluation),
                   true);
    } else {
        // A refused save (the team became a read-only copy) loses the touch just as
        // surely as a failed one: the scout must know.
        showNotice(ScoutingNotice::saveFailed(texts()), false);
    }
    // The rating buttons go away with the skill; the focus must not fall on whatever
    // comes next in the chain (the empty state's undo button).
    QWidget* focused = QApplication::focusWidget();
    const bool focusInRatings = focused && ratingsPage_->isAncestorOf(focused);
    selectedSkill_.reset();
    recording_ = false;
    refresh();
    if (focusInRatings || keyboardDriven_)
        focusAfterRecording(skill);
    Q_EMIT saveFinished(result == WriteResult::saved);
    checkSetEnd();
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

// A notice with an action is closed by the screen itself when its time is up; a
// newer notice moves the counter on, so an older timer never closes a newer notice.
void ScoutingScreen::autoDismissNotice()
{
    const int generation = ++snackGeneration_;
    const auto duration = ScoutingNotice::kConfirmationDuration;
    QTimer::singleShot(std::max(1, int(double(duration.count()) * notices_->timeScale())), this,
                       [this, generation] {
                           if (generation == snackGeneration_)
                               notices_->clear();
                       });
}

void ScoutingScreen::checkSetEnd()
{
    if (setEndQuestions_.shouldAsk(match_, currentSet_))
        Q_EMIT setEndReached(currentSet_);
}

void ScoutingScreen::undoLast()
{
    if (recording_)
        return;
    const AppLocalizations& t = texts();
    const int set = currentSet_;
    const UndoneEvent undone = match_.undoLastEventOfSet(set);
    const std::optional<QString> message = ScoutingTexts::undoneMessage(t, match_, undone, set);
    if (!message) {
        notices_->info(t.scoutNothingToUndo(set));
        return;
    }
    const WriteResult result = DatabaseManager::saveMatch(match_);
    notices_->clear();
    showNotice(result == WriteResult::saved ? ScoutingNotice::undone(*message) : ScoutingNotice::saveFailed(t),
               false);
    refresh();
    Q_EMIT matchChanged();
    Q_EMIT saveFinished(result == WriteResult::saved);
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
