#pragma once

#include "logic/training/MuscleSelection.h"
#include "widgets/MuscleFigure.h"

#include <QColor>
#include <QWidget>

class QPushButton;

// The muscle figure with its front/back switch. Zones are coloured by the selection
// and a tap (on release) on either half of a zone names its muscle. The figure is
// as wide as the widget, at most 240 pixels, and 2.2 times as tall; each figure
// keeps its own view while it is shown.
class MuscleBody : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kPrimary = 0xFF1565C0;
    static constexpr QRgb kSecondary = 0xFF90CAF9;
    static constexpr int kMaxFigureWidth = 240;

    explicit MuscleBody(MuscleSelection selection = {}, QWidget* parent = nullptr);

    void setSelection(const MuscleSelection& selection);
    const MuscleSelection& selection() const { return selection_; }

    MuscleFigure::View view() const { return view_; }
    void setView(MuscleFigure::View view);

    // Where the figure is drawn, and how widget points map to figure units.
    QRectF figureRect() const;
    QPointF toFigure(QPointF widgetPoint) const;
    QPointF toWidget(QPointF figurePoint) const;

    QPushButton* frontChip() const { return front_; }
    QPushButton* backChip() const { return back_; }

    // The fill of a muscle's zone: primary, secondary or the theme's unselected grey.
    static QColor zoneColor(MuscleSelection::Role role, bool dark);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void muscleTapped(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int switchHeight() const;
    bool dark() const;

    MuscleSelection selection_;
    MuscleFigure::View view_ = MuscleFigure::View::front;
    QWidget* switch_ = nullptr;
    QPushButton* front_ = nullptr;
    QPushButton* back_ = nullptr;
};
