#pragma once

#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <optional>

class QPlainTextEdit;
class QPushButton;

// Offered when a set is closed: the set's final score and a field for the set's
// notes. It answers the text as typed (save) or nothing (skip, or dismissed).
class SetNotesSheet : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<QString>::Routine;

    // `scoreText` is the derived score, the user's team first.
    SetNotesSheet(int setNumber, const QString& scoreText, const QString& initialNotes, QWidget* parent);

    // Opens the sheet over `parent`'s window and hands its answer to `onAnswer`
    // unless `context` is gone by then.
    static SetNotesSheet* showSheet(QWidget* parent, int setNumber, const QString& scoreText,
        const QString& initialNotes, QObject* context, Answer onAnswer);

    QPlainTextEdit* notesField() const { return field_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* saveButton() const { return save_; }

public Q_SLOTS:
    void done(int result) override;

private:
    void answer(const std::optional<QString>& notes);

    QPlainTextEdit* field_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* save_ = nullptr;
    AnswerOnce<QString> answer_;
};
