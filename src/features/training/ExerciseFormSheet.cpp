/*
 * Collects one training exercise from text fields and a muscle picker, and answers with it on OK
 * or with nothing when the sheet is left. fill() and input() move values between the widgets and
 * an ExerciseFormInput, while collect() has ExerciseFormCheck turn that input into an exercise or
 * an error shown in the notice. link_ holds the tie to a catalog entry: its id, the name it was
 * linked under and whether it was just added, which the add button displays. A catalog pick
 * overwrites the fields and this tie; adding to the catalog saves at once and leaves the form
 * open.
 */
#include "features/training/ExerciseFormSheet.h"

#include "core/AppIcon.h"
#include "features/training/ExerciseFormCatalogPicker.h"
#include "features/training/SheetEditorFields.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RecordIds.h"
#include "logic/persistence/TrainingSheetService.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/MusclePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Uppercases by the rules of the application language, which differ between languages: in Turkish,
// i becomes a dotted capital.
QString upper(const QString& text)
{
    return LocaleCase::upper(AppLocale::effectiveCode(), text);
}

} // namespace

// Builds the fields in the order they appear, then loads the given exercise, if there is one.
// Without one, the fields and link_ stay at their defaults and the title is the one for adding.
// The name handler reads notice_ and calls refreshAddButton(), so the notice and the button must
// exist before it is connected.
ExerciseFormSheet::ExerciseFormSheet(
    const std::optional<SheetExercise>& exercise, QList<ExerciseCatalogItem> catalog, QWidget* parent)
    : BottomSheet(parent)
    , catalog_(std::move(catalog))
{
    setObjectName(QStringLiteral("exercise-form"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    QWidget* host = content();
    QVBoxLayout* col = column();
    col->setSpacing(10);

    auto* header = new QHBoxLayout;
    title_ = new QLabel(exercise ? t.trainExerciseFormEdit() : t.trainCatalogFab(), host);
    title_->setObjectName(QStringLiteral("exercise-form-title"));
    title_->setProperty("look", QStringLiteral("sheetTitle"));
    header->addWidget(title_, 1);
    catalogButton_ = new QToolButton(host);
    catalogButton_->setObjectName(QStringLiteral("exercise-form-catalog"));
    catalogButton_->setText(t.trainCatalogButton());
    catalogButton_->setIcon(AppIcon::icon(AppIconKind::list, AppColors::color(AppColors::seed), 20));
    catalogButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    catalogButton_->setAutoRaise(true);
    catalogButton_->setCursor(Qt::PointingHandCursor);
    catalogButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 14px; font-weight: 600; padding: 4px 8px; }")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    connect(catalogButton_, &QToolButton::clicked, this, &ExerciseFormSheet::pickFromCatalog);
    header->addWidget(catalogButton_);
    col->addLayout(header);

    name_ = SheetEditorFields::line(t.trainFieldName(), QStringLiteral("exercise-name"), host);
    col->addWidget(SheetEditorFields::frameOf(name_));

    // Puts fields side by side with equal stretch, so three fields share the width in thirds
    // whatever their labels.
    auto numberRow = [&](std::initializer_list<QLineEdit*> fields) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (QLineEdit* field : fields)
            row->addWidget(SheetEditorFields::frameOf(field), 1);
        col->addLayout(row);
    };
    duration_ = SheetEditorFields::number(t.trainFieldDurationSec(), QStringLiteral("exercise-duration"), host);
    sets_ = SheetEditorFields::number(t.trainFieldSets(), QStringLiteral("exercise-sets"), host);
    reps_ = SheetEditorFields::number(t.trainFieldReps(), QStringLiteral("exercise-reps"), host);
    numberRow({ duration_, sets_, reps_ });
    load_ = SheetEditorFields::number(t.trainFieldLoad(), QStringLiteral("exercise-load"), host, true);
    rest_ = SheetEditorFields::number(t.trainFieldRest(), QStringLiteral("exercise-rest"), host);
    rpe_ = SheetEditorFields::number(t.trainFieldRpe(), QStringLiteral("exercise-rpe"), host);
    numberRow({ load_, rest_, rpe_ });

    material_ = SheetEditorFields::line(t.trainFieldMaterial(), QStringLiteral("exercise-material"), host);
    col->addWidget(SheetEditorFields::frameOf(material_));
    description_ = SheetEditorFields::text(t.trainFieldDescription(), QStringLiteral("exercise-description"), 1, 4, host);
    col->addWidget(SheetEditorFields::frameOf(description_));
    note_ = SheetEditorFields::text(t.pfNotes(), QStringLiteral("exercise-note"), 1, 3, host);
    col->addWidget(SheetEditorFields::frameOf(note_));

    muscles_ = new MusclePicker({}, host);
    muscles_->setObjectName(QStringLiteral("exercise-muscles"));
    // primary_ and secondary_ mirror the picker's selection, because input() reads these members
    // and not the widget.
    connect(muscles_, &MusclePicker::changed, this, [this](const MuscleSelection& selection) {
        primary_ = selection.primary;
        secondary_ = selection.secondary;
    });
    col->addWidget(muscles_);

    video_ = SheetEditorFields::line(t.trainFieldVideoLink(), QStringLiteral("exercise-video"), host, t.trainVideoLinkHint());
    // A hint for on-screen keyboards; it does not validate the link.
    video_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // The play sign stands before the field, where it never covers the field's label.
    auto* videoRow = new QHBoxLayout;
    videoRow->setSpacing(8);
    auto* play = new QLabel(host);
    play->setPixmap(AppIcon::pixmap(AppIconKind::playCircle, AppColors::color(AppColors::muted), 22));
    videoRow->addWidget(play, 0, Qt::AlignVCenter);
    videoRow->addWidget(SheetEditorFields::frameOf(video_), 1);
    col->addLayout(videoRow);

    // Created without text or icon: refreshAddButton() supplies both, depending on link_.added.
    addToCatalog_ = new QPushButton(host);
    addToCatalog_->setObjectName(QStringLiteral("exercise-add-to-catalog"));
    addToCatalog_->setMinimumHeight(42);
    addToCatalog_->setCursor(Qt::PointingHandCursor);
    // In a dialog, an auto-default button can be pressed by Enter in a line field; switching it
    // off keeps Enter from saving to the catalog.
    addToCatalog_->setAutoDefault(false);
    connect(addToCatalog_, &QPushButton::clicked, this, &ExerciseFormSheet::addToCatalog);
    col->addWidget(addToCatalog_);

    notice_ = new SheetNotice(std::nullopt, NoticeKind::info, host);
    notice_->setObjectName(QStringLiteral("exercise-form-notice"));
    col->addWidget(notice_);

    cancel_ = new QPushButton(upper(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel_->setObjectName(QStringLiteral("exercise-form-cancel"));
    cancel_->setProperty("look", QStringLiteral("outlined"));
    ok_ = new QPushButton(AlertDialog::standardLabel(QDialogButtonBox::Ok), this);
    ok_->setObjectName(QStringLiteral("exercise-form-ok"));
    ok_->setProperty("look", QStringLiteral("filled"));
    for (QPushButton* button : { cancel_, ok_ }) {
        button->setMinimumHeight(42);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        footer()->addWidget(button, 1);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Answers first and closes in the follow-up step. Closing may reach done(), which answers
        // with nothing again, so here both answers agree.
        answer_.give(std::nullopt, [this] {
            if (isVisible())
                close();
        });
    });
    connect(ok_, &QPushButton::clicked, this, &ExerciseFormSheet::submit);

    if (exercise) {
        // fill() sets only the fields and muscles, not link_, so the id and the linked name are
        // set separately. The name is trimmed, as in the other places that set linkedName.
        fill(ExerciseFormCheck::inputOf(*exercise));
        link_.catalogId = exercise->catalogId;
        link_.linkedName = exercise->name.trimmed();
    }
    // Connected after filling: only the user's edits (and copies from the catalog) count.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // link_ decides from the new text, and from whether a notice is showing, if that notice
        // should go. It may also change its own state, so the button is redrawn after each edit.
        if (link_.nameChanged(text, !notice_->isEmpty()))
            say(std::nullopt, NoticeKind::info);
        refreshAddButton();
    });
    refreshAddButton();
    name_->setFocus();
}

ExerciseFormSheet* ExerciseFormSheet::showSheet(QWidget* parent, const std::optional<SheetExercise>& exercise,
    const QList<ExerciseCatalogItem>& catalog, QObject* context, Answer onAnswer)
{
    auto* sheet = new ExerciseFormSheet(exercise, catalog, parent);
    // The receiver must be bound before opening, since the sheet reports its result only through
    // answer_.
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

void ExerciseFormSheet::done(int result)
{
    // Covers leaving the form by a way other than its buttons. After OK this call comes second,
    // and the exercise given first has to stand.
    answer_.give(std::nullopt);
    BottomSheet::done(result);
}

// Snapshots the form as typed, without trimming or checking; that is left to ExerciseFormCheck.
// The catalog id comes from link_, which has no field of its own.
ExerciseFormInput ExerciseFormSheet::input() const
{
    ExerciseFormInput in;
    in.name = name_->text();
    in.duration = duration_->text();
    in.sets = sets_->text();
    in.reps = reps_->text();
    in.load = load_->text();
    in.rest = rest_->text();
    in.rpe = rpe_->text();
    in.material = material_->text();
    in.description = description_->toPlainText();
    in.note = note_->toPlainText();
    in.videoUrl = video_->text();
    in.musclesPrimary = primary_;
    in.musclesSecondary = secondary_;
    in.catalogId = link_.catalogId;
    return in;
}

// Overwrites the fields, so empty values in the input clear what was typed. It doesn't take over
// in.catalogId; callers set link_ themselves, and after this call, because setting the name can
// run the name handler, which changes link_.
void ExerciseFormSheet::fill(const ExerciseFormInput& in)
{
    name_->setText(in.name);
    duration_->setText(in.duration);
    sets_->setText(in.sets);
    reps_->setText(in.reps);
    load_->setText(in.load);
    rest_->setText(in.rest);
    rpe_->setText(in.rpe);
    material_->setText(in.material);
    description_->setPlainText(in.description);
    note_->setPlainText(in.note);
    video_->setText(in.videoUrl);
    // The members are set along with the picker, so input() is right without waiting for its
    // changed signal.
    primary_ = in.musclesPrimary;
    secondary_ = in.musclesSecondary;
    muscles_->setSelection(MuscleSelection { primary_, secondary_ });
}

// Replaces the current notice; nullopt as the message clears it. The kind is set in either case.
void ExerciseFormSheet::say(const std::optional<QString>& message, NoticeKind kind)
{
    notice_->setKind(kind);
    notice_->setMessage(message);
}

// Draws the button from link_.added alone, so it has to be called after each change of that flag.
// Once added, the button is disabled, which prevents saving the same exercise twice in a row.
void ExerciseFormSheet::refreshAddButton()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool added = link_.added;
    addToCatalog_->setEnabled(!added);
    addToCatalog_->setText(added ? t.trainAddedToCatalog() : t.trainAddToCatalog());
    const QColor ink = added ? AppColors::color(AppColors::accentOrange) : AppColors::color(AppColors::seed);
    addToCatalog_->setIcon(AppIcon::icon(added ? AppIconKind::check : AppIconKind::libraryAdd, ink, 20));
    addToCatalog_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %2;"
                                                " border-radius: 21px; padding: 0 16px; font-weight: 600; }"
                                                "QPushButton:hover { background: %3; }")
            .arg(ink.name(), added ? ink.name() : QColor::fromRgba(AppColors::buttonOutline).name(),
                QColor::fromRgba(AppColors::hoverTint).name()));
}

// Shared by OK and the add button, so both apply the same checks. On an error the message goes to
// the notice and nullopt tells the caller to stop; on success the notice is left as it is.
std::optional<SheetExercise> ExerciseFormSheet::collect()
{
    const ExerciseFormOutcome outcome = ExerciseFormCheck::collect(input(), AppLocale::textsOf(this));
    if (outcome.error) {
        say(outcome.error, NoticeKind::error);
        return std::nullopt;
    }
    return outcome.exercise;
}

void ExerciseFormSheet::submit()
{
    const std::optional<SheetExercise> exercise = collect();
    // With invalid input nothing is answered, and the form stays open with its error and the typed
    // values.
    if (!exercise)
        return;
    answer_.give(*exercise, [this] {
        if (isVisible())
            close();
    });
}

// Saves the current input as a new catalog item without closing the form. The order is check the
// input, refuse a taken name, pick an unused id, write, and only then update link_ and the button.
void ExerciseFormSheet::addToCatalog()
{
    const std::optional<SheetExercise> exercise = collect();
    if (!exercise)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The catalog as stored now, not only as it was when the form opened: an exercise
    // added from this form (or elsewhere) since then is a duplicate too.
    const QList<ExerciseCatalogItem> stored = TrainingSheetService::loadCatalog();
    // catalog_ is not extended after a save, so names added from this form are also kept in
    // addedNames_. They are compared trimmed and in lower case: after adding "Sprint", the name "
    // sprint " counts as taken.
    const bool taken = ExerciseFormCheck::nameTaken(exercise->name, catalog_)
        || ExerciseFormCheck::nameTaken(exercise->name, stored)
        || addedNames_.contains(exercise->name.trimmed().toLower());
    if (taken) {
        // Keeps the button enabled, so the user can change the name and try again.
        link_.added = false;
        refreshAddButton();
        say(t.trainAlreadyInCatalog(exercise->name), NoticeKind::info);
        return;
    }
    // Holds the ids in the catalog as just loaded, for the new id to be chosen against; a clash
    // could make the add-or-update call below overwrite an existing exercise.
    QSet<QString> ids;
    for (const ExerciseCatalogItem& item : stored)
        ids.insert(item.id);
    const QString id = RecordIds::freshMillisId(ids);
    const WriteResult result
        = TrainingSheetService::addOrUpdateCatalogItem(ExerciseCatalogItem::fromSheetExercise(id, *exercise));
    if (result != WriteResult::saved) {
        // The read-only text appears only when the write was refused while that mode is active;
        // other failures get the general message. link_ and addedNames_ are untouched, so another
        // attempt starts from the same state.
        say(result == WriteResult::refused && ReadOnlyMode::active() ? t.dataBlockedReadOnly() : t.statsSaveFailed(),
            NoticeKind::error);
        return;
    }
    // Reached only after a successful write. From here input() carries the new id, so a following
    // OK passes it on with the exercise.
    addedNames_ << exercise->name.trimmed().toLower();
    link_.added = true;
    link_.linkedName = exercise->name.trimmed();
    link_.catalogId = id;
    refreshAddButton();
    say(t.trainAddedToCatalogNotice(exercise->name), NoticeKind::success);
}

void ExerciseFormSheet::pickFromCatalog()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // An empty catalog gets a notice in the form instead of a picker with nothing to choose.
    if (catalog_.isEmpty()) {
        say(t.trainCatalogEmptyNotice(), NoticeKind::info);
        return;
    }
    // The answer arrives later, so the form is held by a QPointer, which turns null if the form is
    // destroyed first. A picker left without a choice answers nullopt and the form keeps its
    // values.
    const QPointer<ExerciseFormSheet> self(this);
    ExerciseFormCatalogPicker::showPicker(this, catalog_, this, [self](const std::optional<ExerciseCatalogItem>& item) {
        if (self && item)
            self->copyFromCatalog(*item);
    });
}

// Replaces what was typed with the picked exercise and ties the form to it.
void ExerciseFormSheet::copyFromCatalog(const ExerciseCatalogItem& item)
{
    fill(ExerciseFormCheck::inputOf(item));
    // Set after fill(), whose name change runs the name handler against the old link; set earlier,
    // these values could be altered by it.
    link_.catalogId = item.id;
    link_.linkedName = item.name.trimmed();
    // A picked exercise was not added from this form, so the button goes back to offering the add.
    // Pressing it with the name unchanged ends in the name check.
    link_.added = false;
    refreshAddButton();
    // Clears a notice that spoke of the replaced values, such as an input error.
    say(std::nullopt, NoticeKind::info);
}
