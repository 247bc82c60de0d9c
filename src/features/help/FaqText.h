#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QLabel>

#include <memory>

class QTextLayout;

// A wrapped plain text of the help page. A layout pass over the long list asks
// every text for its height at many widths (the widths its own size hints and
// those of the boxes around it suggest, then the width it gets), and measuring a
// long answer from scratch each time made a keystroke in the search take seconds.
// So the text is shaped once (the costly part: glyphs and their advances) and
// only broken into lines again for a new width, with the same lines and height as
// QLabel's own measure; and each width's height is kept. A left-aligned text is
// also painted from those lines, as QLabel would paint it, instead of QLabel
// shaping it again for every paint.
class FaqText : public QLabel {
    Q_OBJECT
public:
    FaqText(const QString& text, QWidget* parent = nullptr);
    ~FaqText() override;

    // Changes the text (and forgets what was measured for the old one).
    void showText(const QString& text);

    int heightForWidth(int width) const override;
    // Draws the text, broken into lines at `width`, where nobody sees it, from line
    // `fromLine` on until `until` expires: its first paint on screen then finds its
    // glyphs rasterised instead of rasterising them in the frame a reader waits for.
    // The line to go on from, or -1 once every line is drawn.
    int rasteriseGlyphs(int width, int fromLine, const QDeadlineTimer& until) const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the label is plain enough for the shaped text to give QLabel's height:
    // no frame, margin, indent, minimum width or characters QLabel treats apart.
    bool measuresShaped() const;
    // Breaks the shaped text into lines at `width` and places them; the height they take.
    qreal shapedLines(int width) const;
    int shapedHeight(int width) const;
    void forget() const;
    // Forgets what was measured when the text is no longer the one measured.
    void followText() const;

    mutable QHash<int, int> heights_;
    mutable QString measured_;  // the text heights_ and shaped_ hold
    mutable std::unique_ptr<QTextLayout> shaped_;
    mutable int linesWidth_ = -1;  // the width shaped_ is broken into lines at
    mutable qreal linesHeight_ = 0;
};
