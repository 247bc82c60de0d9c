#pragma once

#include <QPointer>
#include <QWidget>

class NoticeHost;

// The band at the bottom of a page where the window's floating notices come up.
// The page lays its controls out above it, so a notice never lies over a control
// and none appears under the pointer when a notice goes: a press meant for a
// notice's undo after it vanished finds nothing there to press.
//
// It is at least one notice high and grows to the tallest notice shown over it
// (a long text wraps), never shrinking while the page lives.
class NoticeRoom : public QWidget {
    Q_OBJECT
public:
    // The room of a one-line notice with its margins.
    static constexpr int kMinimumHeight = 64;

    explicit NoticeRoom(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitNotice();

    QPointer<NoticeHost> host_;
};
