#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QPushButton>

// A screen's add button, floating in its bottom right-hand corner over the screen's
// scrolled list. While the button shows, the list ends above the band the button
// stands in: no row, card or button of the list ever lies under it, however the list
// is rebuilt, scrolled or resized, in whatever language. The band is the list's own
// (it keeps its scroll bar beside the rows), not padding the list's builder must
// remember.
//
// With a text it is a pill with the icon before the text; without one, a round
// button showing the icon alone, its tooltip saying what it adds.
class FloatingAddButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;

    FloatingAddButton(const QIcon& icon, const QString& text, QWidget* screen);

    // The list whose end keeps clear of the button (one list; a later call replaces it).
    void keepClearOf(QAbstractScrollArea* list);
    QAbstractScrollArea* list() const { return list_; }
    // The height taken from the list's end while the button shows.
    int band() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    void reserveBand();

    bool round_ = false;
    QPointer<QAbstractScrollArea> list_;
};
