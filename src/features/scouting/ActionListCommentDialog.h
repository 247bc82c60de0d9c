#pragma once

#include <QDialog>

class AppLocalizations;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The dialog that writes a message for the team chat about one item of the action
// list: a comment (the item's header in bold over the text) or a rating suggestion
// (the proposed correction over an optional note). SEND closes it with the field's
// text trimmed; cancel or dismissal closes it with nothing.
class ActionListCommentDialog : public QDialog {
    Q_OBJECT
public:
    struct Layout {
        QString title;
        QString lead; // shown above the field
        bool leadBold = false;
        QString hint;
        int minLines = 1;
        int maxLines = 4;
        int maxLength = 300; // UTF-16 code units, never cutting a character in two
    };

    static Layout commentLayout(const AppLocalizations& t, const QString& header);
    static Layout suggestionLayout(const AppLocalizations& t, const QString& suggestion);

    ActionListCommentDialog(const AppLocalizations& t, const Layout& layout, QWidget* parent);

    QPlainTextEdit* field() const { return field_; }
    QLabel* leadLabel() const { return lead_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    int maxLength() const { return maxLength_; }

Q_SIGNALS:
    void sendRequested(const QString& text);

private:
    void enforceLimit();
    void fitHeight();

    QLabel* lead_ = nullptr;
    QPlainTextEdit* field_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    int minLines_;
    int maxLines_;
    int maxLength_;
};
