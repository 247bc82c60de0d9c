#pragma once

#include "logic/training/ExerciseFormCheck.h"
#include "models/ExerciseCatalogItem.h"
#include "models/SheetExercise.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"
#include "widgets/SheetNotice.h"

#include <QList>
#include <QStringList>
#include <optional>

class MusclePicker;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The bottom sheet in which the sheet editor adds or edits one exercise: name,
// six numbers, equipment, description, notes, muscles and a video link. The fields
// can be filled from a catalog exercise, and the typed exercise can be added to the
// catalog; the result stays linked to that catalog exercise until its name changes.
// It answers the exercise on OK and nothing when left; only adding to the catalog
// stores anything.
class ExerciseFormSheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<SheetExercise>::Routine;

    ExerciseFormSheet(const std::optional<SheetExercise>& exercise, QList<ExerciseCatalogItem> catalog, QWidget* parent);

    static ExerciseFormSheet* showSheet(QWidget* parent, const std::optional<SheetExercise>& exercise,
        const QList<ExerciseCatalogItem>& catalog, QObject* context, Answer onAnswer);

    QLabel* title() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* durationField() const { return duration_; }
    QLineEdit* setsField() const { return sets_; }
    QLineEdit* repsField() const { return reps_; }
    QLineEdit* loadField() const { return load_; }
    QLineEdit* restField() const { return rest_; }
    QLineEdit* rpeField() const { return rpe_; }
    QLineEdit* materialField() const { return material_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QPlainTextEdit* noteField() const { return note_; }
    QLineEdit* videoField() const { return video_; }
    MusclePicker* musclePicker() const { return muscles_; }
    QToolButton* catalogButton() const { return catalogButton_; }
    QPushButton* addToCatalogButton() const { return addToCatalog_; }
    SheetNotice* notice() const { return notice_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    const ExerciseCatalogLink& link() const { return link_; }

    ExerciseFormInput input() const;
    void fill(const ExerciseFormInput& input);
    // The exercise as typed, or nothing after showing what is wrong.
    std::optional<SheetExercise> collect();
    void submit();
    void addToCatalog();
    // Opens the catalog picker, or says the catalog is empty.
    void pickFromCatalog();
    void copyFromCatalog(const ExerciseCatalogItem& item);

public Q_SLOTS:
    void done(int result) override;

private:
    void say(const std::optional<QString>& message, NoticeKind kind);
    void refreshAddButton();

    QList<ExerciseCatalogItem> catalog_;
    ExerciseCatalogLink link_;
    QStringList addedNames_; // added to the catalog from this form
    QStringList primary_;
    QStringList secondary_;

    QLabel* title_ = nullptr;
    QToolButton* catalogButton_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* duration_ = nullptr;
    QLineEdit* sets_ = nullptr;
    QLineEdit* reps_ = nullptr;
    QLineEdit* load_ = nullptr;
    QLineEdit* rest_ = nullptr;
    QLineEdit* rpe_ = nullptr;
    QLineEdit* material_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    MusclePicker* muscles_ = nullptr;
    QLineEdit* video_ = nullptr;
    QPushButton* addToCatalog_ = nullptr;
    SheetNotice* notice_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
    AnswerOnce<SheetExercise> answer_;
};
