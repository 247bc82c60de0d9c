#pragma once

#ifndef Q_MOC_RUN // moc cannot read the coroutine headers
#include <QCoro/QCoroTask>
#endif
#include "widgets/SheetBackdrop.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QScrollArea;

// The greeting of the first start: a bottom sheet that says in three lines what the
// application does and offers the guided tour. It covers the parent's window with a
// dimmed backdrop and docks its panel at the bottom (at most kMaxWidth wide and the
// window's height; the content scrolls when the window is short).
//
// It answers once: true for the tour button; false for the start button and for
// every dismissal (a tap on the backdrop, dragging the panel down, a back request,
// the sheet destroyed unanswered).
class WelcomeSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kDismissDrag = 100; // pixels the panel must be dragged down to close

    explicit WelcomeSheet(QWidget* parent, const QObject* textContext = nullptr);
    ~WelcomeSheet() override;

    // Opens the sheet over the window of `context` and waits for its answer.
    static QCoro::Task<bool> show(QWidget* context);

    std::optional<bool> answer() const { return answer_; }
    QWidget* panel() const { return panel_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QPushButton* tourButton() const { return tourButton_; }
    QPushButton* startButton() const { return startButton_; }

Q_SIGNALS:
    void answered(bool takeTour);

public Q_SLOTS:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const QObject* textContext);
    void finishWith(bool takeTour);
    void placePanel();
    void followParentWindow();

    QWidget* panel_ = nullptr;
    SheetBackdrop backdrop_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QPushButton* tourButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    std::optional<bool> answer_;
    int dragOffset_ = 0;
    std::optional<int> dragStartY_;
};
