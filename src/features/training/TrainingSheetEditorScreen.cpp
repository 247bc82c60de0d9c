/*
 * Builds the form for planning one training sheet and keeps it in step with a single
 * SheetEditorState. Text fields write into that state as the user types, while changes to the
 * structure (add, delete, move, undo, exercise form) alter the state first and then rebuild the
 * block cards from it. Saving, exporting and starting a workout each take a fresh sheet out of the
 * state, so none of them reads the widgets. Dialogs and undo entries answer later, which is why
 * their callbacks hold a QPointer to the page and check it first. Leaving goes through
 * requestExit() or saveAndClose() and ends in close().
 */
#include "features/training/TrainingSheetEditorScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/training/ExerciseFormSheet.h"
#include "features/training/SheetEditorBlockCard.h"
#include "features/training/SheetEditorFields.h"
#include "features/training/SheetSectionList.h"
#include "features/training/UndoStackView.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "l10n/TeamLabels.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RecordIds.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/training/TrainingSheetList.h"
#include "logic/training/UndoQueue.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/AppFeedback.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FocusRing.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/StatsImagePreview.h"
#include "widgets/TopBar.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These values are in ARGB order, so the leading FF means opaque; QColor::fromRgba keeps that
// alpha byte.
constexpr QRgb kBackground = 0xFFF5F6FA;
constexpr QRgb kRed = 0xFFD32F2F;
constexpr QRgb kBlue = 0xFF1565C0;
constexpr QRgb kOrange = 0xFFEF6C00;
// Gap in pixels between the floating undo cards and the left, right and bottom edges of the page.
constexpr int kUndoInset = 12;

// Collects the ids of the stored sheets so that the new id is chosen against them. It runs once,
// when the page opens for a new sheet, so repeated saves, exports and workouts from the same page
// share one id.
QString newSheetId()
{
    QSet<QString> taken;
    for (const TrainingSheet& sheet : TrainingSheetService::loadSheets())
        taken.insert(sheet.id);
    return RecordIds::freshMillisId(taken);
}

// QString::toUpper() ignores the locale, so the casing is done by the language the app is running
// in.
QString upper(const QString& text)
{
    return LocaleCase::upper(AppLocale::effectiveCode(), text);
}

} // namespace

// The state is built first and reads `opening` while it is still whole; the player name is moved
// out only afterwards. A new id is drawn only when there is no existing sheet, since an existing
// one brings its own.
TrainingSheetEditorScreen::TrainingSheetEditorScreen(
    Opening opening, TrainingPages pages, std::function<void()> closed, QWidget* parent)
    : QWidget(parent)
    , state_(opening.existing, opening.type, opening.playerId, TeamsService::activeId(),
          opening.existing ? QString() : newSheetId())
    , playerName_(std::move(opening.playerName))
    , pages_(std::move(pages))
    , closed_(std::move(closed))
{
    setObjectName(QStringLiteral("sheet-editor"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool individual = state_.type() == SheetType::individual;
    auto* bar = new TopBar(individual ? t.trainEditorTitleIndividual() : t.trainEditorTitleSession(), this);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    backButton_ = bar->addBack(t.commonBack());
    backButton_->setObjectName(QStringLiteral("editor-back"));
    connect(backButton_, &QToolButton::clicked, this, [this] { requestExit(); });
    // The button exists only when at least one kind of workout page was supplied. Otherwise
    // workoutButton_ stays null, and so does what workoutButton() returns; the export button below
    // follows the same rule.
    if (pages_.player || pages_.checklist) {
        workoutButton_ = bar->addAction(AppIconKind::play, t.trainStartWorkout());
        workoutButton_->setObjectName(QStringLiteral("editor-workout"));
        connect(workoutButton_, &QToolButton::clicked, this, &TrainingSheetEditorScreen::startWorkout);
    }
    if (pages_.exportPdf || pages_.sheetPicture) {
        exportButton_ = bar->addAction(AppIconKind::share, t.trainExportTooltip());
        exportButton_->setObjectName(QStringLiteral("editor-export"));
        connect(exportButton_, &QToolButton::clicked, this, &TrainingSheetEditorScreen::exportSheet);
    }
    saveButton_ = bar->addTextAction(upper(AlertDialog::standardLabel(QDialogButtonBox::Save)));
    saveButton_->setObjectName(QStringLiteral("editor-save"));
    connect(saveButton_, &QToolButton::clicked, this, &TrainingSheetEditorScreen::saveAndClose);
    column->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("editor-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area, its viewport and its content are made transparent so that the page colour
    // set above shows through.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll_);
    auto* form = new QVBoxLayout(content);
    // Room at the bottom so the floating undo cards never hide the last button.
    form->setContentsMargins(16, 14, 16, 120);
    form->setSpacing(12);

    if (individual && playerName_) {
        auto* who = new QWidget(content);
        auto* whoRow = new QHBoxLayout(who);
        whoRow->setContentsMargins(2, 0, 0, 0);
        whoRow->setSpacing(8);
        auto* icon = new QLabel(who);
        icon->setPixmap(AppIcon::pixmap(AppIconKind::person, QColor::fromRgba(kOrange), 20));
        whoRow->addWidget(icon);
        auto* name = new QLabel(*playerName_, who);
        name->setObjectName(QStringLiteral("editor-player"));
        // Plain text keeps a name containing characters such as < or & from being read as markup.
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;")
                .arg(QColor::fromRgba(AppColors::seed).name()));
        whoRow->addWidget(name, 1);
        form->addWidget(who);
    }

    title_ = SheetEditorFields::line(t.calTitleRequired(), QStringLiteral("editor-title"), content);
    // The text is set before the signal is connected, so filling in the field does not write back
    // to the state. The same order is used for the minutes and the objective: only a real edit can
    // change the state.
    title_->setText(state_.title);
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.title = text; });
    form->addWidget(SheetEditorFields::frameOf(title_));

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(10);
    date_ = new QPushButton(content);
    date_->setObjectName(QStringLiteral("editor-date"));
    date_->setFlat(true);
    date_->setCursor(Qt::PointingHandCursor);
    date_->setIcon(AppIcon::icon(AppIconKind::calendar, AppColors::color(AppColors::muted), 18));
    date_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; background: transparent;"
                                        " font-size: 14px; color: %1; padding: 2px 0; }")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    connect(date_, &QPushButton::clicked, this, &TrainingSheetEditorScreen::pickDate);
    auto* dateFrame = new AppFieldFrame(appFieldDecoration(t.pfEventDate()), date_, content);
    dateRow->addWidget(dateFrame, 3);
    minutes_ = SheetEditorFields::number(t.trainFieldDurationMin(), QStringLiteral("editor-minutes"), content);
    // The length limit comes before the text, so the field never holds more than kMinutesDigits
    // characters. A longer stored value would be shown shortened, but state_.minutes keeps it
    // whole until the user edits the field.
    minutes_->setMaxLength(SheetEditorState::kMinutesDigits);
    minutes_->setText(state_.minutes);
    connect(minutes_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.minutes = text; });
    dateRow->addWidget(SheetEditorFields::frameOf(minutes_), 2);
    form->addLayout(dateRow);
    refreshDate();

    objective_ = SheetEditorFields::text(t.trainFieldObjective(), QStringLiteral("editor-objective"), 1, 3, content);
    objective_->setPlainText(state_.objective);
    connect(objective_, &QPlainTextEdit::textChanged, this, [this] { state_.objective = objective_->toPlainText(); });
    form->addWidget(SheetEditorFields::frameOf(objective_));

    // A fixed slot in the form for the block list. rebuildBlocks() swaps the list inside it, so
    // the blocks stay between the objective and the add button.
    blocksColumn_ = new QVBoxLayout;
    blocksColumn_->setContentsMargins(0, 0, 0, 0);
    form->addLayout(blocksColumn_);

    addBlock_ = new QPushButton(AppIcon::icon(AppIconKind::add, AppColors::color(AppColors::seed), 20), t.trainAddBlock(),
        content);
    addBlock_->setObjectName(QStringLiteral("editor-add-block"));
    addBlock_->setProperty("look", QStringLiteral("outlined"));
    addBlock_->setMinimumHeight(44);
    addBlock_->setCursor(Qt::PointingHandCursor);
    addBlock_->setAutoDefault(false);
    connect(addBlock_, &QPushButton::clicked, this, &TrainingSheetEditorScreen::addBlock);
    form->addWidget(addBlock_);
    form->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);

    // The undo view is in no layout: it is created after the scroll area, floats above it and is
    // positioned by placeUndoView(). The queue must exist first because the view is built on it.
    undo_ = new UndoQueue(this);
    undoView_ = new UndoStackView(undo_, this);
    undoView_->setObjectName(QStringLiteral("editor-undo"));
    connect(undo_, &UndoQueue::changed, this, &TrainingSheetEditorScreen::placeUndoView);

    // This needs the scroll area to have its content widget already, because the block list is
    // created as a child of scroll_->widget().
    rebuildBlocks();
    FocusRing::attach(this);
    reloadCatalog();
}

// Deletions still waiting stay deleted: the queue goes without restoring them.
TrainingSheetEditorScreen::~TrainingSheetEditorScreen() = default;

bool TrainingSheetEditorScreen::changed() const
{
    return state_.changed();
}

// Keeps a copy of the exercise catalog for the exercise form. It is read when the page opens and
// again each time the form reports back.
void TrainingSheetEditorScreen::reloadCatalog()
{
    catalog_ = TrainingSheetService::loadCatalog();
}

// Replaces all block cards with new ones made from the state. It runs after every add, delete,
// move or restore, so no card has to be patched in place and the `deletable` flag and card keys
// are always worked out afresh.
void TrainingSheetEditorScreen::rebuildBlocks()
{
    // The old cards may be the senders of the change that led here: they go once it is handled.
    if (blocks_) {
        // deleteLater() acts only once control is back in the event loop. Until then the old list
        // has to be out of the layout and hidden, or it would appear together with the new one.
        blocksColumn_->removeWidget(blocks_);
        blocks_->hide();
        blocks_->deleteLater();
    }
    // These are plain pointers to children of the old list, so they must be dropped before that
    // list is destroyed.
    cards_.clear();
    const AppLocalizations& t = AppLocale::textsOf(this);
    blocks_ = new SheetSectionList(true, t.trainDragHint(), scroll_->widget());
    blocks_->setObjectName(QStringLiteral("editor-blocks"));
    const QList<SheetEditorState::Block>& blocks = state_.blocks();
    // The last block cannot be deleted: with two blocks both cards offer it, with one block the
    // card does not. deleteBlock() checks the same rule again.
    const bool deletable = blocks.size() >= 2;
    for (int i = 0; i < blocks.size(); ++i) {
        auto* card = new SheetEditorBlockCard(blocks[i], deletable, blocks_);
        // The callbacks capture the block itself, not `i`, and look up its position when the
        // signal arrives. If the block is no longer in the sheet the index is negative, and the
        // methods called below return on that without doing anything.
        const SheetEditorState::Block block = blocks[i];
        connect(card, &SheetEditorBlockCard::deleteRequested, this, [this, block] {
            const int index = state_.indexOf(block);
            if (index >= 0)
                deleteBlock(index);
        });
        connect(card, &SheetEditorBlockCard::addExerciseRequested, this, [this, block] {
            openExerciseForm(state_.indexOf(block));
        });
        connect(card, &SheetEditorBlockCard::exerciseOpened, this, [this, block](int index) {
            openExerciseForm(state_.indexOf(block), index);
        });
        connect(card, &SheetEditorBlockCard::exerciseRemoveRequested, this, [this, block](int index) {
            deleteExercise(state_.indexOf(block), index);
        });
        // Both positions count within this one block; a move between blocks is not expressed by
        // this signal.
        connect(card, &SheetEditorBlockCard::exerciseMoved, this, [this, block](int from, int to) {
            moveExercise(state_.indexOf(block), from, to);
        });
        cards_ << card;
        blocks_->addCard(QString::number(i), card);
    }
    connect(blocks_, &SheetSectionList::moved, this, &TrainingSheetEditorScreen::moveBlock);
    blocksColumn_->addWidget(blocks_);
}

void TrainingSheetEditorScreen::refreshDate()
{
    if (state_.date) {
        date_->setText(TeamLabels::teamDateText(*state_.date, AppLocale::textsOf(this).localeName()));
    } else {
        date_->setText(QStringLiteral("\u2014"));
    }
}

// A missing day and an invalid one are treated alike: both clear the date, and the button then
// shows a dash.
void TrainingSheetEditorScreen::setDate(const std::optional<QDate>& day)
{
    state_.date = day && day->isValid() ? std::optional<DateTime>(DateTime::fromDate(*day)) : std::nullopt;
    refreshDate();
}

// Opens a calendar dialog without blocking: open() returns at once and the chosen day arrives
// through `pick`. Closing the dialog without a click leaves the date as it was.
void TrainingSheetEditorScreen::pickDate()
{
    const std::optional<QDate> current
        = state_.date ? std::optional<QDate>(state_.date->date()) : std::nullopt;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("editor-date-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(AppLocale::textsOf(this).pfEventDate());
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("editor-date-calendar"));
    calendar->setLocale(QLocale(AppLocale::textsOf(this).localeName()));
    // A sheet dated outside the usual years (an old backup) still opens on its own day.
    calendar->setDateRange(SheetEditorState::firstPickable(current), SheetEditorState::lastPickable(current));
    // The range is set before the selection because the calendar keeps its selected day within the
    // allowed range. For a sheet without a date, today is handed in as the day to start from.
    calendar->setSelectedDate(SheetEditorState::initialDay(current, Clock::now().date()));
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    // A click picks the day; a double click also activates it, which must not pick twice.
    const QPointer<TrainingSheetEditorScreen> self(this);
    auto pick = [self, dialog](const QDate& day) {
        // accept() hides the dialog, so a hidden dialog means a day was already taken. On a double
        // click the first signal sets the date and the later ones stop here.
        if (!dialog->isVisible())
            return;
        dialog->accept();
        if (self)
            self->setDate(day);
    };
    connect(calendar, &QCalendarWidget::activated, dialog, pick);
    connect(calendar, &QCalendarWidget::clicked, dialog, pick);
    dialog->open();
}

void TrainingSheetEditorScreen::addBlock()
{
    state_.addBlock();
    rebuildBlocks();
}

// Removes the block at once and leaves an undo entry that can put it back. The entry holds the
// block with its exercises and its old index: deleting index 1 of three blocks moves the third to
// index 1, and undo calls restoreBlock(block, 1).
void TrainingSheetEditorScreen::deleteBlock(int index)
{
    // Besides a wrong index, this turns away deleting the only block, so a sheet with two blocks
    // accepts one deletion and refuses the next.
    if (index < 0 || index >= state_.blocks().size() || state_.blocks().size() < 2)
        return;
    const SheetEditorState::Block block = state_.blocks()[index];
    state_.removeBlock(block);
    rebuildBlocks();
    const QPointer<TrainingSheetEditorScreen> self(this);
    undo_->push(SheetEditorState::deletedBlockLabel(AppLocale::textsOf(this), *block), [self, block, index] {
        if (!self)
            return;
        self->state_.restoreBlock(block, index);
        self->rebuildBlocks();
    });
}

void TrainingSheetEditorScreen::moveBlock(int from, int to)
{
    state_.moveBlock(from, to);
    rebuildBlocks();
}

// Takes one exercise out and offers to undo it. When removeExercise() finds nothing at that index
// it returns empty, and then there is neither a rebuild nor an undo entry.
void TrainingSheetEditorScreen::deleteExercise(int blockIndex, int exerciseIndex)
{
    if (blockIndex < 0 || blockIndex >= state_.blocks().size())
        return;
    const SheetEditorState::Block block = state_.blocks()[blockIndex];
    const std::optional<SheetExercise> removed = state_.removeExercise(block, exerciseIndex);
    if (!removed)
        return;
    rebuildBlocks();
    const QPointer<TrainingSheetEditorScreen> self(this);
    // The entry keeps the block rather than blockIndex, so if the blocks are reordered before the
    // undo, the exercise still goes back to the block it came from. The exercise is captured by
    // value because `removed` ends with this call.
    undo_->push(SheetEditorState::removedExerciseLabel(AppLocale::textsOf(this), *removed),
        [self, block, exerciseIndex, exercise = *removed] {
            if (!self)
                return;
            SheetEditorState::restoreExercise(block, exerciseIndex, exercise);
            self->rebuildBlocks();
        });
}

void TrainingSheetEditorScreen::moveExercise(int blockIndex, int from, int to)
{
    if (blockIndex < 0 || blockIndex >= state_.blocks().size())
        return;
    SheetEditorState::moveExercise(state_.blocks()[blockIndex], from, to);
    rebuildBlocks();
}

// Serves both adding and editing. An index outside the block is reset and counts as adding: in a
// block of three exercises, index 2 opens the third for editing, while index 3 opens an empty
// form.
void TrainingSheetEditorScreen::openExerciseForm(int blockIndex, std::optional<int> index)
{
    if (blockIndex < 0 || blockIndex >= state_.blocks().size())
        return;
    const SheetEditorState::Block block = state_.blocks()[blockIndex];
    std::optional<SheetExercise> exercise;
    if (index && *index >= 0 && *index < block->exercises.size())
        exercise = block->exercises[*index];
    else
        index.reset();
    const QPointer<TrainingSheetEditorScreen> self(this);
    // The form answers after this method has returned, so the callback carries the block and the
    // checked index. That index decides between replacing and adding; an empty result changes no
    // block.
    ExerciseFormSheet::showSheet(this, exercise, catalog_, this, [self, block, index](const std::optional<SheetExercise>& result) {
        if (!self)
            return;
        if (result) {
            if (index)
                self->state_.replaceExercise(block, *index, *result);
            else
                self->state_.addExercise(block, *result);
            self->rebuildBlocks();
        }
        // The form may have added the exercise to the catalog.
        self->reloadCatalog();
    });
}

bool TrainingSheetEditorScreen::reportWrite(WriteResult result)
{
    // The guided tour runs on demo data that is never written: it goes on as if saved.
    if (result == WriteResult::saved || (result == WriteResult::refused && DemoMode::active()))
        return true;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Only a refusal outside demo mode gets here as `refused`, and it is explained as read-only
    // data; the other results that get here are reported as a failed save.
    AppFeedback::problem(this, result == WriteResult::refused ? t.dataBlockedReadOnly() : t.statsSaveFailed());
    return false;
}

// The notice goes to the NoticeHost found from this page; without one, nothing is shown.
void TrainingSheetEditorScreen::plainNotice(const QString& text)
{
    if (NoticeHost* host = NoticeHost::of(this)) {
        Notice notice;
        notice.text = text;
        host->show(notice);
    }
}

// Checks the title, writes the sheet and marks the state as saved, in that order. The trimmed
// title goes into the stored sheet, while the text in the field stays as typed. A title of spaces
// only counts as empty.
bool TrainingSheetEditorScreen::save()
{
    // Turns away a second save that starts while the first is still inside the write.
    if (saving_)
        return false;
    const QString title = state_.title.trimmed();
    if (title.isEmpty()) {
        plainNotice(AppLocale::textsOf(this).trainTitleRequired());
        return false;
    }
    saving_ = true;
    refreshSaveButton();
    const WriteResult result = TrainingSheetService::addOrUpdateSheet(state_.buildSheet(title));
    saving_ = false;
    refreshSaveButton();
    // A refused or failed write keeps the page and everything typed on it.
    if (!reportWrite(result))
        return false;
    // Reached only when the write counts as done. Marking the state any earlier would let the page
    // be left without a question after a failed write.
    state_.markSaved();
    return true;
}

void TrainingSheetEditorScreen::refreshSaveButton()
{
    saveButton_->setEnabled(!saving_);
    saveButton_->setText(saving_ ? QStringLiteral("\u2026") : upper(AlertDialog::standardLabel(QDialogButtonBox::Save)));
}

void TrainingSheetEditorScreen::saveAndClose()
{
    if (save())
        close();
}

// Leaves the page without asking, so callers settle unsaved changes first. leaving_ is never
// reset, which makes closed_ run at most once even if two paths lead here.
void TrainingSheetEditorScreen::close()
{
    if (leaving_)
        return;
    leaving_ = true;
    // pop() deletes this page and its members, so the callback is copied to a local variable
    // first. After the pop nothing may touch a member.
    const std::function<void()> closed = closed_;
    // Popping is right only while this page is on top; with another page above it, pop() would
    // take that one away. In that case, or without a navigator, the page is just hidden.
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop(); // deletes this page
    else
        hide();
    if (closed)
        closed();
}

// Returns true in every case: the request is dealt with here, even if the user then decides to
// stay.
bool TrainingSheetEditorScreen::handleBack()
{
    requestExit();
    return true;
}

void TrainingSheetEditorScreen::askBeforeLeaving(std::function<void()> left)
{
    requestExit(std::move(left));
}

// Both the direct path and the two answers call close() before `left`, so whoever waits on `left`
// runs after the page is gone. `left` may be empty and is checked each time.
void TrainingSheetEditorScreen::requestExit(std::function<void()> left)
{
    if (!changed()) {
        close();
        // The page may already be deleted here; `left` is a parameter and not a member, so it can
        // still be called.
        if (left)
            left();
        return;
    }
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QPointer<TrainingSheetEditorScreen> self(this);
    UnsavedWork::ask(this,
        {QStringLiteral("editor-unsaved"), t.trainUnsavedTitle(), t.trainUnsavedBody(), t.trainExitWithoutSaving(),
         t.trainSaveAndExit()},
        [self, left] {
            if (!self)
                return;
            self->close();
            if (left)
                left();
        },
        [self, left] {
            // A sheet that could not be stored (no title) keeps the page open, and the
            // window with it.
            if (!self || !self->save())
                return;
            self->close();
            if (left)
                left();
        });
}

// Offers the export kinds that were supplied. A title is required, unlike for a workout, and the
// sheet is built once up front, so the chosen export uses the sheet as it was when the menu
// opened.
void TrainingSheetEditorScreen::exportSheet()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString title = state_.title.trimmed();
    if (title.isEmpty()) {
        AppFeedback::info(this, t.trainEnterTitleToExport());
        return;
    }
    const TrainingSheet sheet = state_.buildSheet(title);
    std::vector<ChoiceSheet::Entry> entries;
    // Runs parallel to `entries`: each branch adds to both, so the chosen position picks the
    // matching action. If only the picture export is available it sits at position 0 in both
    // lists.
    std::vector<std::function<void()>> actions;
    const QPointer<TrainingSheetEditorScreen> self(this);
    if (pages_.exportPdf) {
        entries.push_back({ t.trainExportPdf(), {}, AppIcon::icon(AppIconKind::pdf, QColor::fromRgba(kRed), 26),
            QStringLiteral("editor-export-pdf") });
        actions.push_back([self, sheet] {
            if (!self)
                return;
            const FileSaveOutcome outcome = self->pages_.exportPdf(self, sheet, self->playerName_);
            // The page may have gone during the export, so `self` is checked again before it is
            // used as the parent of a message. Only a failure is reported here; other outcomes
            // pass without a word.
            if (self && outcome.status == FileSaveOutcome::Status::failed)
                AppFeedback::info(self, AppLocale::textsOf(self).trainExportPdfError(outcome.error));
        });
    }
    if (pages_.sheetPicture) {
        entries.push_back({ t.trainExportImage(), {}, AppIcon::icon(AppIconKind::camera, QColor::fromRgba(kBlue), 26),
            QStringLiteral("editor-export-image") });
        actions.push_back([self, sheet] {
            if (!self)
                return;
            const AppLocalizations& texts = AppLocale::textsOf(self);
            StatsImagePreview::open(self, self->pages_.sheetPicture(sheet, self->playerName_),
                texts.trainFileNamePrefix() + sheet.title, sheet.title);
        });
    }
    if (entries.empty())
        return;
    auto* choice = new ChoiceSheet(t.trainExportSheet(), {}, entries,
        [actions](std::optional<int> chosen) {
            if (chosen && *chosen >= 0 && *chosen < int(actions.size()))
                actions[size_t(*chosen)]();
        },
        this);
    choice->setObjectName(QStringLiteral("editor-export-choice"));
    choice->openSheet();
}

// Runs the sheet as it stands, saved or not. An empty title is replaced only in the sheet that is
// handed over, so the field and the state stay empty; a sheet without exercises is turned down
// with a message.
void TrainingSheetEditorScreen::startWorkout()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString typed = state_.title.trimmed();
    const TrainingSheet sheet = state_.buildSheet(typed.isEmpty() ? t.trainDefaultWorkoutTitle() : typed);
    if (TrainingSheetList::exerciseCount(sheet) == 0) {
        AppFeedback::info(this, t.trainAddOneExerciseToStart());
        return;
    }
    std::vector<ChoiceSheet::Entry> entries;
    // Holds builders in the same order as `entries`, so only the page that is chosen gets created.
    // Each one captures its own copy of the page function and the sheet.
    std::vector<std::function<QWidget*()>> open;
    if (pages_.player) {
        entries.push_back({ t.trainPlayerGuided(), t.trainPlayerGuidedSubLong(),
            AppIcon::icon(AppIconKind::playCircleFilled, QColor::fromRgba(kBlue), 26),
            QStringLiteral("editor-start-player") });
        // The 0 starts the guided workout at the first exercise of the sheet.
        open.push_back([player = pages_.player, sheet] { return player(sheet, 0); });
    }
    if (pages_.checklist) {
        entries.push_back({ t.trainChecklist(), t.trainChecklistSubLong(),
            AppIcon::icon(AppIconKind::checklist, QColor::fromRgba(kOrange), 26),
            QStringLiteral("editor-start-checklist") });
        open.push_back([checklist = pages_.checklist, sheet] { return checklist(sheet); });
    }
    if (entries.empty())
        return;
    const QPointer<TrainingSheetEditorScreen> self(this);
    auto* choice = new ChoiceSheet(t.trainStartWorkout(), {}, entries,
        [self, open](std::optional<int> chosen) {
            if (!self || !chosen || *chosen < 0 || *chosen >= int(open.size()))
                return;
            self->openPage(open[size_t(*chosen)]());
        },
        this);
    choice->setObjectName(QStringLiteral("editor-start-choice"));
    choice->openSheet();
}

// Takes over the page it is given. A null page is ignored, and without a navigator the page is
// deleted, since nobody else would show or own it.
void TrainingSheetEditorScreen::openPage(QWidget* page)
{
    if (!page)
        return;
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(page);
    else
        delete page;
}

void TrainingSheetEditorScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeUndoView();
}

// The undo cards float over the page: when their column grows or shrinks (a card
// added or run out) the page hears it as a layout request of its own.
bool TrainingSheetEditorScreen::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        placeUndoView();
    return handled;
}

// Lays the undo cards along the bottom edge. On a page of 400 by 800 with cards 60 high, the width
// is 400 - 24 = 376 and the top is 800 - 12 - 60 = 728, which leaves 12 pixels below.
void TrainingSheetEditorScreen::placeUndoView()
{
    // Resize and layout events can arrive before the constructor has created the view.
    if (!undoView_)
        return;
    // On a page narrower than both insets together (24 pixels) the width stops at 0 instead of
    // going negative.
    const int width = std::max(0, this->width() - 2 * kUndoInset);
    // Cards whose height depends on their width, such as those with wrapped text, are measured at
    // the width they will really get; otherwise the size hint decides.
    const int height = undoView_->hasHeightForWidth() ? undoView_->heightForWidth(width) : undoView_->sizeHint().height();
    undoView_->setGeometry(kUndoInset, this->height() - kUndoInset - height, width, height);
    undoView_->raise();
}
