#pragma once

#include <QDialog>
#include <functional>

class ClockTimer;
class QLabel;
class QPushButton;

// Asks, in the language being previewed, whether to keep it. It counts down from
// ten seconds and answers "go back" when the count ends; the back button, Esc and
// closing the window answer "go back" too. It answers exactly once, also when it is
// destroyed unanswered (then from the event loop, once its window is gone).
class LanguageConfirmDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSeconds = 10;

    LanguageConfirmDialog(const QString& backName, QWidget* parent);
    ~LanguageConfirmDialog() override;

    void setAnswer(std::function<void(bool keep)> answer) { answer_ = std::move(answer); }
    int secondsLeft() const { return secondsLeft_; }
    QString bodyText() const;
    QPushButton* keepButton() const { return keep_; }
    QPushButton* backButton() const { return back_; }

protected:
    void done(int result) override;

private:
    void tick();
    void give(bool keep);

    std::function<void(bool)> answer_;
    int secondsLeft_ = kSeconds;
    ClockTimer* timer_;
    QLabel* body_;
    QPushButton* back_;
    QPushButton* keep_;
};
