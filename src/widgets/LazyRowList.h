#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

class QAbstractScrollArea;
class QTimer;

// Rows one under the other with a thin line between them, for lists of thousands
// of entries inside a page's scroll area. The list is as tall as all its rows from
// the start, each measured once it is made and taken as high as the first one made
// until then, but the rows are widgets only in and near the view of the scroll area:
// made as they come into it and dropped once far out of it. A list of thousands of
// matches is whole and scrollable to its end at once, and a row costs its widgets
// only while it can be seen. A turn makes at most half a view of rows, those in the
// view first: a jump (a scroll bar dragged to the end) fills the view in two turns,
// and the rows just around it, kept for a smooth scroll, in the turns after, as it
// drops the rows it left. The window answers between.
//
// Tab goes from row to row past those not made yet, and leaves the list at either
// end; a list whose rows take no focus is passed over.
class LazyRowList : public QWidget {
    Q_OBJECT
public:
    struct Divider {
        int indent = 12;
        QRgb color = 0xFFEEEEEE;
    };

    int count() const { return count_; }
    // The row at `index` while it is made, else null.
    QWidget* rowAt(int index) const;
    // The rows made now, in the list's order.
    QList<QWidget*> madeRows() const;
    // Scrolls the page to the row at `index`, makes it and gives it.
    QWidget* reveal(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    LazyRowList(int count, Divider divider, QWidget* parent);
    // Measures a first row for the height of all: call at the end of the
    // subclass's constructor, once makeRow can answer.
    void begin();

    // The row at `index`, a child of this list.
    virtual QWidget* makeRow(int index) = 0;
    // The row's height at `width`.
    virtual int rowHeight(QWidget* row, int width) const;
    // Whether the row is as high as the rows not made yet would be (a row opened to
    // its details is not).
    virtual bool typical(QWidget* row) const;
    // The row at `index` is about to be dropped: what it keeps for its next making.
    virtual void dropping(int index, QWidget* row);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    static constexpr int kDivider = 1;

    int total() const;
    int indexAt(int y) const;
    QRect inView() const;
    void watchScrollArea();
    void fillSoon();
    // Makes the rows in the view (a turn's share of them) now. With `nearToo` it also
    // makes those near it and drops those far out of it; without, it leaves that to a
    // later turn.
    void fill(bool nearToo = false);
    bool make(int index);
    bool measure(int index, QWidget* row);
    void remeasure();
    void placeAll();
    void orderTabs();
    void moveFocusTo(int index, bool next);
    bool leave(bool next);

    int count_ = 0;
    Divider divider_;
    int estimate_ = 0;
    bool anyMeasured_ = false;
    std::vector<int> heights_;
    std::vector<char> measured_;
    std::vector<int> tops_; // each row's top, and under the last one the list's height and a divider
    std::map<int, QWidget*> made_;
    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> viewport_;
    bool filling_ = false;
    QTimer* fillLater_ = nullptr; // fills the rows near the view in a later turn
    QTimer* turnEnd_ = nullptr;
    int madeThisTurn_ = 0;
    bool movingFocus_ = false;
};
