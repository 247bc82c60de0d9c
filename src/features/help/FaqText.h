#pragma once

#include <QHash>
#include <QLabel>

// A wrapped plain text of the help page. Its height for a width is measured once
// per width and text: a layout pass over the long list asks every text for it
// several times, and measuring a long answer again each time made a keystroke in
// the search take seconds.
class FaqText : public QLabel {
    Q_OBJECT
public:
    FaqText(const QString& text, QWidget* parent = nullptr);

    // Changes the text (and forgets what was measured for the old one).
    void showText(const QString& text);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QHash<int, int> heights_;
    mutable QString measured_;  // the text heights_ holds heights of
};
