#pragma once

#include "widgets/AnswerOnce.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The data hub's one-line questions (a team's name, a join code, the typed
// confirmation word): a title, an optional text, the field and an optional help
// line under it, a cancel and a confirm button. It opens without blocking and
// answers once: the field's text as typed when confirmed (the button or Enter),
// nothing when cancelled or closed any other way. It deletes itself once closed.
class HubTextDialog : public QDialog {
    Q_OBJECT
public:
    struct Look {
        QString title;
        QString body;         // above the field; none when empty
        QString label;        // the field's caption; none when empty
        QString hint;         // shown in the empty field
        QString help;         // small grey line under the field; none when empty
        QString initial;
        QString confirmLabel;
        QColor confirmColor;  // the confirm button's fill
        int maxLength = 0;    // with a limit the field refuses more signs (blanks around them aside) and counts them
        bool code = false;    // large, centred, spaced capitals
        bool capitals = false; // asks the input method for capital letters
    };
    using Answer = std::function<void(const std::optional<QString>&)>;

    HubTextDialog(const Look& look, Answer answer, QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* counter() const { return counter_; }

    // Opens it over its window with the field focused.
    void openDialog();

protected:
    void reject() override;

private:
    void confirm();

    QLineEdit* field_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* counter_ = nullptr;
    AnswerOnce<QString> answer_;
};
