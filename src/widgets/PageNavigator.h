#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

// Whole-window pages stacked over the root page of the window: screens open a
// page with `push` and leave it with `pop`. Only the top page is shown; the pages
// below keep their state.
class PageNavigator : public QWidget {
    Q_OBJECT
public:
    explicit PageNavigator(QWidget* parent = nullptr);

    // The nearest navigator at or above the widget; nullptr when there is none.
    static PageNavigator* of(const QWidget* context);

    void setRoot(QWidget* root);
    QWidget* root() const;
    // Takes ownership of the page and shows it on top.
    void push(QWidget* page);
    // Closes the top page (never the root) and deletes it.
    void pop();
    void popToRoot();
    QWidget* top() const;
    int depth() const;  // pages above the root

    // A back request: the top page may handle it itself; otherwise the top page
    // is closed. False when only the root is left and it did not handle it.
    bool handleBack();

Q_SIGNALS:
    void topChanged();

private:
    QStackedLayout* stack_;
    QPointer<QWidget> root_;
    QList<QPointer<QWidget>> pages_;
};
