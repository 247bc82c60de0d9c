#pragma once

#include "features/training/TrainingPages.h"
#include "logic/persistence/WriteResult.h"
#include "logic/training/SheetEditorState.h"
#include "models/ExerciseCatalogItem.h"
#include "widgets/BackHandler.h"
#include "widgets/UnsavedWork.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SheetEditorBlockCard;
class SheetSectionList;
class UndoQueue;
class UndoStackView;

// The page on which one training sheet is planned: title, date, total minutes and
// objective, then its blocks (phases) of exercises, arranged by dragging and
// deleted with a short-lived undo. From here the sheet is also exported or run as
// a workout, without saving it first, under the id it keeps when it is saved.
// Leaving asks first only when leaving would lose changes.
class TrainingSheetEditorScreen : public QWidget, public BackHandler, public UnsavedWork {
    Q_OBJECT
public:
    struct Opening {
        std::optional<TrainingSheet> existing;
        SheetType type = SheetType::session;
        std::optional<QString> playerId;
        std::optional<QString> playerName;
    };

    // `closed` runs once when the page is left, saved or not.
    TrainingSheetEditorScreen(Opening opening, TrainingPages pages, std::function<void()> closed,
        QWidget* parent = nullptr);
    ~TrainingSheetEditorScreen() override;

    bool handleBack() override;
    bool holdsUnsavedWork() const override { return changed(); }
    void askBeforeLeaving(std::function<void()> left) override;

    // Stores the sheet; false (and says why) when it was not stored.
    bool save();
    void saveAndClose();
    // Leaves at once without changes, else asks; `left` runs once the page was left.
    void requestExit(std::function<void()> left = {});
    void exportSheet();
    void startWorkout();
    void pickDate();
    void setDate(const std::optional<QDate>& day);

    void addBlock();
    void deleteBlock(int index);
    void moveBlock(int from, int to);
    void deleteExercise(int blockIndex, int exerciseIndex);
    void moveExercise(int blockIndex, int from, int to);
    // Opens the exercise form for a new exercise of the block, or the one at `index`.
    void openExerciseForm(int blockIndex, std::optional<int> index = std::nullopt);

    const SheetEditorState& state() const { return state_; }
    bool changed() const;
    bool saving() const { return saving_; }
    const QList<ExerciseCatalogItem>& catalog() const { return catalog_; }
    UndoQueue* undoQueue() const { return undo_; }
    UndoStackView* undoView() const { return undoView_; }

    QLineEdit* titleField() const { return title_; }
    QLineEdit* minutesField() const { return minutes_; }
    QPlainTextEdit* objectiveField() const { return objective_; }
    QPushButton* dateButton() const { return date_; }
    QToolButton* saveButton() const { return saveButton_; }
    QToolButton* exportButton() const { return exportButton_; }
    QToolButton* workoutButton() const { return workoutButton_; }
    QToolButton* backButton() const { return backButton_; }
    QPushButton* addBlockButton() const { return addBlock_; }
    QList<SheetEditorBlockCard*> blockCards() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuildBlocks();
    void refreshDate();
    void refreshSaveButton();
    void placeUndoView();
    void reloadCatalog();
    void close();
    void openPage(QWidget* page);
    void plainNotice(const QString& text);
    // True when the write counts as done; a refusal or failure is said.
    bool reportWrite(WriteResult result);

    SheetEditorState state_;
    std::optional<QString> playerName_;
    TrainingPages pages_;
    std::function<void()> closed_;
    QList<ExerciseCatalogItem> catalog_;
    bool saving_ = false;
    bool leaving_ = false;

    QToolButton* backButton_ = nullptr;
    QToolButton* workoutButton_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPushButton* date_ = nullptr;
    QLineEdit* minutes_ = nullptr;
    QPlainTextEdit* objective_ = nullptr;
    SheetSectionList* blocks_ = nullptr;
    QVBoxLayout* blocksColumn_ = nullptr;
    QList<SheetEditorBlockCard*> cards_;
    QPushButton* addBlock_ = nullptr;
    UndoQueue* undo_ = nullptr;
    UndoStackView* undoView_ = nullptr;
};
