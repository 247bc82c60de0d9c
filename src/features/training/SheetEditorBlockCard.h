#pragma once

#include "logic/training/SheetEditorState.h"

#include <QFrame>
#include <QList>

class AppDropdown;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SheetSectionList;

// One exercise of a block in the editor: its name, a two-line summary of its
// numbers, description and note, and a red cross that removes it. A tap opens it.
class SheetEditorExerciseRow : public QFrame {
    Q_OBJECT
public:
    SheetEditorExerciseRow(const SheetExercise& exercise, const QString& summary, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QToolButton* removeButton() const { return remove_; }

Q_SIGNALS:
    void opened();
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitSummary();

    QString summary_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* remove_ = nullptr;
};

// One block of the sheet in the editor: the phase choice (none, a phase word or a
// name of one's own), the field for that name, the block's exercises, which are
// dragged by their grips within the block, and the button that adds one. The card
// changes the block's phase itself; everything else it asks of the editor.
class SheetEditorBlockCard : public QFrame {
    Q_OBJECT
public:
    SheetEditorBlockCard(SheetEditorState::Block block, bool deletable, QWidget* parent = nullptr);

    const SheetEditorState::Block& block() const { return block_; }
    AppDropdown* phaseDropdown() const { return phase_; }
    QLineEdit* phaseNameField() const { return phaseName_; }
    QWidget* phaseNameFrame() const;
    QToolButton* deleteButton() const { return delete_; }
    QPushButton* addExerciseButton() const { return addExercise_; }
    SheetSectionList* exerciseList() const { return exercises_; }
    QList<SheetEditorExerciseRow*> rows() const { return rows_; }


Q_SIGNALS:
    void deleteRequested();
    void addExerciseRequested();
    void exerciseOpened(int index);
    void exerciseRemoveRequested(int index);
    void exerciseMoved(int from, int to);

private:
    void refreshPhaseName();

    SheetEditorState::Block block_;
    AppDropdown* phase_ = nullptr;
    QLineEdit* phaseName_ = nullptr;
    QToolButton* delete_ = nullptr;
    SheetSectionList* exercises_ = nullptr;
    QList<SheetEditorExerciseRow*> rows_;
    QPushButton* addExercise_ = nullptr;
};
