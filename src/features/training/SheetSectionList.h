#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QToolButton;

// One section of the sheets list: a column of cards. In the custom order each card
// has a grip in front of it; dragging the grip (or Up and Down on the focused grip)
// moves the card, the others making room as it passes, and the list reports the
// move once the card is dropped. The column is as tall as its cards: the page
// around it scrolls.
class SheetSectionList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;

    SheetSectionList(bool reorderable, const QString& handleTip, QWidget* parent = nullptr);

    void addCard(const QString& id, QWidget* card);
    int count() const { return int(rows_.size()); }
    QStringList ids() const;
    QToolButton* handleAt(int index) const;
    QWidget* rowAt(int index) const;
    bool isDragging() const { return dragging_ >= 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A card whose text wraps is as tall as that text at the width it gets.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The card at `from` now belongs at `to` (both positions in this section).
    void moved(int from, int to);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QString id;
        QWidget* row = nullptr;
        QToolButton* handle = nullptr;
    };

    int rowHeight(int index) const;
    int rowHeightAt(int index, int width) const;
    int totalHeight(int width) const;
    int indexOfHandle(const QObject* handle) const;
    void layoutRows();
    int dropIndex() const;
    void finishDrag();

    bool reorderable_;
    QString handleTip_;
    QList<Row> rows_;
    int dragging_ = -1;
    int grabOffset_ = 0;
    int dragTop_ = 0;
};
