#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

// The letter bar at the right edge of the contact directory: "A" to "Z" and "#"
// on a rounded white panel. Letters with a section are dark and bold, the others
// light grey; the letter under the finger is marked. A press or a drag reports
// each new letter under the pointer; letting go and a cancelled touch are told
// apart, as the directory keeps the mark a moment after a release.
class ContactIndexBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 30;

    explicit ContactIndexBar(QWidget* parent = nullptr);

    void setLettersWithSections(const QSet<QString>& letters);
    void setActiveLetter(const QString& letter); // empty: none
    QString activeLetter() const { return active_; }
    bool hasSection(const QString& letter) const { return withSections_.contains(letter); }

    // The letter at a height inside the bar, as a touch there would pick it.
    QString letterAtY(double y) const;
    // The centre of a letter's cell (tests and keyboard users aim here).
    QPoint letterCentre(const QString& letter) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void letterTouched(const QString& letter);
    void released();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void touch(double y);

    QSet<QString> withSections_;
    QString active_;
    QString lastTouched_;
    bool pressed_ = false;
};
