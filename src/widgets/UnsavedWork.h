#pragma once

#include <QString>
#include <functional>

class QWidget;

// A page that may hold what the user typed and has not saved. Before the window
// closes, each such page is asked to let go of it: it asks the user the question
// its own back asks (save, leave without saving, or stay) and says when it has
// been left. Pages that hold nothing unsaved are left without a question.
class UnsavedWork {
public:
    virtual ~UnsavedWork() = default;
    // Whether leaving the page now would lose something the user entered.
    virtual bool holdsUnsavedWork() const = 0;
    // Asks the user what to do with the unsaved work; `left` runs once the page was
    // left (saved first or not), and never when the user chose to stay.
    virtual void askBeforeLeaving(std::function<void()> left) = 0;

    struct Question {
        QString name;       // the dialog's object name
        QString title;
        QString body;       // may be empty
        QString leaveLabel; // leaving without saving, in red
        QString saveLabel;  // the filled answer: save, then leave
    };
    // The question over `page`: the toolkit's CANCEL (and Esc, or dismissing it)
    // stays, `leaveWithoutSaving` and `saveAndLeave` run on their buttons. Enter
    // presses the filled button.
    static void ask(QWidget* page, const Question& question, std::function<void()> leaveWithoutSaving,
                    std::function<void()> saveAndLeave);
};
