/*
 * Shows a rating rule as a title and body text in a bottom sheet, with an optional drawing of the
 * reception zones under a toggle button. The constructor builds the drawing and its button
 * together or not at all, and setDiagramOpen is the one place that changes the toggle's state,
 * caption and visibility. The drawing is painted by hand in court metres, so it scales with its
 * width. The body is kept twice: as plain text for callers and as escaped HTML in the label.
 */
#include "features/scouting/EvalRulesSheet.h"

#include "logic/court/RatingColors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Half a court seen from above, net at the top: where a reception must arrive for
// each rating, around the setter's spot right of centre about a metre off the net.
class ReceptionZonesDiagram : public QWidget {
public:
    explicit ReceptionZonesDiagram(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("receptionDiagram"));
        setMaximumWidth(EvalRulesSheet::kMaxDiagramWidth);
        setMinimumSize(200, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }
    QSize sizeHint() const override { return {EvalRulesSheet::kMaxDiagramWidth, EvalRulesSheet::kMaxDiagramWidth}; }

protected:
    // Height-for-width alone depends on the layout asking for it; fixing the height to the width
    // here keeps the square in any case. The resize this causes comes back with the same width, so
    // it settles at once.
    void resizeEvent(QResizeEvent*) override { setFixedHeight(width()); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        QPainterPath clip;
        clip.addRoundedRect(area, 14, 14);
        p.setClipPath(clip);
        p.fillRect(area, QColor(0xEC, 0xEF, 0xF1));

        // All measures follow from the width. At 340 pixels the margin is 27.2, the court 285.6
        // wide and a metre about 31.7, which puts the setter's spot near (217.6, 58.9).
        const qreal margin = area.width() * 0.08;
        const QRectF court = area.adjusted(margin, margin, -margin, -margin);  // 9 m x 9 m
        const qreal metre = court.width() / 9.0;
        p.fillRect(court, QColor(0xFF, 0xCC, 0x80));  // beyond 3 m: minus
        // This replaces the rounded clip while the zones are drawn. The 3 m circle around a spot 1
        // m from the net would otherwise reach 2 m past the net line.
        p.setClipRect(court);
        const QPointF setter(court.left() + 6.0 * metre, court.top() + 1.0 * metre);
        auto zone = [&](qreal radius, Evaluation rating) {
            QColor c = RatingColors::of(rating);
            c.setAlpha(rating == Evaluation::perfect ? 230 : 150);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(setter, radius * metre, radius * metre);
        };
        // The larger circle comes first, so that the smaller, more opaque one lies on top of it;
        // both are see-through over the orange court.
        zone(3.0, Evaluation::plus);
        zone(1.0, Evaluation::perfect);
        p.setClipping(false);
        // The rounded clip is put back because the net line below runs the full width of the area,
        // beyond the court on both sides.
        p.setClipPath(clip);

        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(court);
        p.drawLine(QPointF(court.left(), court.top() + 3 * metre), QPointF(court.right(), court.top() + 3 * metre));
        p.setPen(QPen(QColor(0x26, 0x32, 0x38), 4));
        p.drawLine(QPointF(area.left(), court.top()), QPointF(area.right(), court.top()));

        QFont f = font();
        f.setBold(true);
        f.setPixelSize(int(metre * 0.8));
        p.setFont(f);
        // Centres the text in a box of 3 by 1.2 metres around the point, using whichever font the
        // painter holds at that moment; hence the larger font is set just before the last call.
        auto label = [&](const QPointF& centre, const QString& text, const QColor& colour) {
            p.setPen(colour);
            p.drawText(QRectF(centre.x() - 1.5 * metre, centre.y() - 0.6 * metre, 3 * metre, 1.2 * metre),
                       Qt::AlignCenter, text);
        };
        label(setter, QStringLiteral("#"), Qt::white);
        label(QPointF(setter.x() - 2.0 * metre, setter.y() + 0.6 * metre), QStringLiteral("+ !"), QColor(0x1B, 0x5E, 0x20));
        f.setPixelSize(int(metre * 1.1));
        p.setFont(f);
        label(QPointF(court.center().x(), court.top() + 6.5 * metre), QStringLiteral("\u2212"), QColor(0xE6, 0x51, 0x00));
    }
};

// Makes one HTML paragraph per line of the text. An empty line gets a non-breaking space, since an
// empty paragraph could lose its height: "A\n\nB" gives three paragraphs, the middle one blank.
// The text is escaped, so a "<" in a rule is shown as it is and not read as a tag.
QString paragraphsHtml(const QString& body)
{
    QString html;
    for (const QString& paragraph : body.split(QLatin1Char('\n')))
        html += QStringLiteral("<p style=\"line-height:140%; margin:0 0 0 0;\">")
                + (paragraph.isEmpty() ? QStringLiteral("&nbsp;") : paragraph.toHtmlEscaped()) + QStringLiteral("</p>");
    return html;
}

}  // namespace

EvalRulesSheet::EvalRulesSheet(const EvaluationRuleText& rule, bool showDiagram, const QString& showDiagramText,
                               const QString& hideDiagramText, QWidget* parent)
    : BottomSheet(parent),
      body_(rule.body),
      showText_(showDiagramText),
      hideText_(hideDiagramText)
{
    setObjectName(QStringLiteral("evalRulesSheet"));
    setMaxPanelWidth(820);
    setMinPanelHeight(240);
    QWidget* content = this->content();
    QVBoxLayout* column = this->column();
    column->setContentsMargins(20, 8, 20, 24);
    column->setSpacing(12);

    title_ = new QLabel(rule.title, content);
    title_->setObjectName(QStringLiteral("rulesTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: #263238; font-size: 18px; font-weight: 700;"));
    column->addWidget(title_);

    auto* body = new QLabel(content);
    body->setObjectName(QStringLiteral("rulesBody"));
    body->setTextFormat(Qt::RichText);
    body->setText(paragraphsHtml(rule.body));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setStyleSheet(QStringLiteral("color: #37474F; font-size: 14px;"));
    column->addWidget(body);

    if (showDiagram) {
        diagramButton_ = new QPushButton(content);
        diagramButton_->setObjectName(QStringLiteral("diagramToggle"));
        diagramButton_->setCursor(Qt::PointingHandCursor);
        diagramButton_->setAutoDefault(false);
        QFont buttonFont = diagramButton_->font();
        buttonFont.setPixelSize(14);
        buttonFont.setWeight(QFont::DemiBold);
        diagramButton_->setFont(buttonFont);
        diagramButton_->setStyleSheet(QStringLiteral(
            "QPushButton { color: #1565C0; background: transparent; border: 2px solid transparent;"
            " border-radius: 6px; padding: 6px 10px; text-align: left; }"
            "QPushButton:focus { border-color: #1565C0; }"));
        column->addWidget(diagramButton_, 0, Qt::AlignLeft);
        diagram_ = new ReceptionZonesDiagram(content);
        column->addWidget(diagram_, 0, Qt::AlignHCenter);
        connect(diagramButton_, &QPushButton::clicked, this, [this] { setDiagramOpen(!diagramOpen_); });
        // Run once both widgets exist: it gives the button its first caption and hides the
        // drawing.
        setDiagramOpen(false);
    }
    column->addStretch(1);
}

EvalRulesSheet* EvalRulesSheet::open(const EvaluationRuleText& rule, bool showDiagram, const QString& showDiagramText,
                                     const QString& hideDiagramText, QWidget* parent)
{
    auto* sheet = new EvalRulesSheet(rule, showDiagram, showDiagramText, hideDiagramText, parent);
    sheet->openSheet();
    return sheet;
}

QString EvalRulesSheet::titleText() const
{
    return title_->text();
}

void EvalRulesSheet::setDiagramOpen(bool open)
{
    diagramOpen_ = open;
    // The button and the drawing are made together, so this one check covers both pointers; a
    // sheet without a diagram only keeps the flag.
    if (!diagramButton_)
        return;
    // Arrow up while the diagram is open, down while it is closed.
    diagramButton_->setText((open ? QStringLiteral("▲  ") : QStringLiteral("▼  ")) + (open ? hideText_ : showText_));
    diagram_->setVisible(open);
}
