#pragma once

#include <QWidget>
#include <array>

// A widget whose contents are laid out in `inner()`, which always fills it. The toolkit
// hands every relayout of a widget on to its parent, even when the widget's size hints
// came out as before, and so up to the window, which lays out every page it holds again
// (a hidden page's long texts too). A relayout inside a fence goes on to the parent only
// when the hints the parent was last given have changed.
class LayoutFence : public QWidget {
public:
    explicit LayoutFence(QWidget* parent = nullptr);

    QWidget* inner() const { return inner_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hintsChanged() const;

    QWidget* inner_;
    // What the parent was last given; a width of -1 marks a height never asked for.
    mutable QSize givenHint_;
    mutable QSize givenMinimum_;
    mutable bool givenHeightForWidth_ = false;
    mutable std::array<QPoint, 3> givenHeights_;
    mutable size_t nextHeight_ = 0;
};
