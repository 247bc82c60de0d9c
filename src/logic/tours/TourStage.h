#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Where a guided tour happens: the home screen that started it, and the screens the
// tour opens over it. The user interface provides it; the tour runner decides the
// order of things.
class TourStage {
public:
    virtual ~TourStage() = default;

    // Whether the home screen that started the tour is still shown.
    virtual bool mounted() const = 0;
    // The opening and closing steps of the full tour (no target); true to go on.
    virtual QCoro::Task<bool> welcome() = 0;
    virtual QCoro::Task<bool> goodbye() = 0;
    // Whether the tour opens a page for the screen key; a key without one runs its
    // tour in place, on the home screen.
    virtual bool opensPage(const QString& screenKey) const = 0;
    // Opens the screen's page, runs the tour key's routine and closes the page again
    // (also when the tour fails); the routine's result.
    virtual QCoro::Task<bool> visit(QString screenKey, QString tourKey) = 0;
};
