#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <functional>

class DialogBody;
class QHBoxLayout;
class QLabel;
class QPushButton;

// A plain alert: a title, a text and a row of buttons at the bottom right (one under
// the other when side by side they would not fit its largest width). The text
// (with what is added under it) scrolls inside the dialog when the window is too low
// to show it whole; the title and the buttons stay in sight. It is
// opened without blocking (`open`); each button closes it and then runs its
// routine, and closing it any other way (Esc, the window's close button) runs the
// dismiss routine.
//
// The first filled button is the question's answer: the focus starts on it (unless
// the dialog holds a field to type into) and Enter presses it, unless the focus was
// moved to another button, which Enter then presses. Esc answers no (the dismiss
// routine). A destructive answer (deleting or replacing for good) looks filled but
// is never the default: without a filled answer a question opens with the focus on
// its first button (its safe answer), so that Enter alone never destroys anything.
// Buttons act on fresh presses only: a key held from before answers nothing.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    enum class ButtonStyle { text, outlined, filled, destructive };

    AlertDialog(const QString& title, const QString& body, QWidget* parent);

    QPushButton* addButton(const QString& label, ButtonStyle style, std::function<void()> onPressed,
                           const QColor& color = QColor());
    // Adds a widget under the text, in the part that scrolls.
    void addContent(QWidget* widget);
    // An icon in a round badge of its colour's light tint above the title, which is
    // then centred (a red bin before a deletion that cannot be undone).
    void setBadge(AppIconKind icon, const QColor& color);
    // The buttons share the dialog's width in equal parts instead of sitting at the right.
    void setEqualButtons();
    // The width the dialog keeps to, at most; narrower than the usual least width too.
    void setWidthLimit(int width);
    // The text with one part in bold (a name), shown as plain text otherwise.
    void setBodyWithBold(const QString& before, const QString& bold, const QString& after);
    void setOnDismiss(std::function<void()> onDismiss) { onDismiss_ = std::move(onDismiss); }

    // Gives `button` the look of this dialog's buttons of that style (a filled one in
    // `color`, the application's dark slate when none is given, a destructive one in
    // the danger red), for dialogs that lay out their own buttons.
    static void applyButtonLook(QPushButton* button, ButtonStyle style, const QColor& color = QColor());

    // The toolkit's own label of a standard button in the language in effect,
    // without its keyboard mnemonic ("Cancel", "Annulla" ...).
    static QString standardLabel(QDialogButtonBox::StandardButton button);

    void setVisible(bool visible) override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stackButtonsWhenTooWide();

    DialogBody* body_;
    QLabel* heading_;
    QLabel* text_;
    QHBoxLayout* buttons_;
    bool equalButtons_ = false;
    std::function<void()> onDismiss_;
    bool answered_ = false;
    QPushButton* filled_ = nullptr;  // the default button
    QPushButton* safe_ = nullptr;    // the first button that destroys nothing
};
