#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and wraps them onto further lines, as chips
// in the lineup sheets and the lineup editor need.
class LineupBarFlow : public QLayout {
public:
    explicit LineupBarFlow(QWidget* parent = nullptr, int spacing = 8);
    ~LineupBarFlow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Deletes every widget of the layout.
    void clearWidgets();

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};
