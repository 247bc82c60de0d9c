/*
 * Fills a bottom sheet with a title and one self-painted row per offered rating, and reports the
 * tapped one. The constructor does all the building: each row gets its rating, name and current
 * mark once, and its click handler carries the rating by value. A tap first accepts the sheet and
 * then emits chosen. The current rating's row is no exception, so a receiver can be handed the
 * rating the action already has.
 */
#include "features/scouting/ActionListRatingSheet.h"

#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "logic/actions/ActionListLabels.h"
#include "widgets/AppColors.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kMaxPanelWidth = 640;
constexpr int kRowHeight = 52;

// One offered rating: a small square in the rating's colour with its symbol, the
// rating's name, and a check mark on the current rating.
class RatingChoice : public QAbstractButton {
public:
    RatingChoice(Evaluation rating, const QString& name, bool current, QWidget* parent)
        : QAbstractButton(parent)
        , rating_(rating)
        , current_(current)
    {
        // The base class paints nothing by itself; paintEvent() draws this text, shortened if need
        // be.
        setText(name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test
        // in paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return { 320, kRowHeight }; }
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            p.fillRect(rect(), QColor(38, 50, 56, isDown() ? 30 : 14));
        // Centred in height: in a row of 52 the square starts at (52 - 30) / 2 = 11. It ends at x
        // = 50, 16 pixels before the name.
        const QRectF square(20, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(ActionListLabels::ratingColor(rating_));
        p.drawRoundedRect(square, 7, 7);
        QFont symbolFont = font();
        symbolFont.setPixelSize(16);
        symbolFont.setBold(true);
        p.setFont(symbolFont);
        p.setPen(Qt::white);
        p.drawText(square, Qt::AlignCenter, evaluationSymbol(rating_));

        QFont nameFont = font();
        nameFont.setPixelSize(15);
        nameFont.setBold(current_);
        p.setFont(nameFont);
        p.setPen(AppColors::color(AppColors::bodyText));
        // Keeps 56 pixels free on the right for the check mark, on rows without one too. At a
        // width of 320 the name gets 198 pixels and ends at 264, and the check runs from 274 to
        // 298.
        const QRectF nameBox(66, 0, width() - 66 - 56, height());
        // The metrics come from the painter, so nameFont must be set first; the bold name of the
        // current row is wider and is cut sooner.
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
            p.fontMetrics().elidedText(text(), Qt::ElideRight, int(nameBox.width())));
        if (current_)
            AppIcon::paint(p, QRectF(width() - 46, (height() - 24) / 2.0, 24, 24), AppIconKind::check,
                AppColors::color(AppColors::seed));
    }

private:
    Evaluation rating_;
    bool current_;
};

} // namespace

ActionListRatingSheet::ActionListRatingSheet(const AppLocalizations& t, const QString& title,
    const std::vector<Evaluation>& choices, Evaluation current, QWidget* parent)
    : BottomSheet(parent)
    , choices_(choices)
{
    setObjectName(QStringLiteral("ratingSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMaxPanelWidth(kMaxPanelWidth);
    QWidget* panel = content();
    QVBoxLayout* column = this->column();
    // The rows reach the panel's edges, as list rows do.
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);

    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setStyleSheet(
        QStringLiteral("color: #263238; font-size: 18px; font-weight: 700; padding: 0 20px 8px 20px;"));
    column->addWidget(heading);

    // Rows follow the order of choices_, so the button at an index of buttons_ belongs to the
    // rating at the same index. If current is not among the choices, no row carries a check.
    for (const Evaluation rating : choices_) {
        auto* choice = new RatingChoice(rating, ActionListLabels::ratingName(t, rating), rating == current, panel);
        choice->setObjectName(QStringLiteral("ratingChoice"));
        // The symbol is only painted, so a screen reader learns of it through this name.
        choice->setAccessibleName(evaluationSymbol(rating) + u' ' + ActionListLabels::ratingName(t, rating));
        connect(choice, &QAbstractButton::clicked, this, [this, rating] {
            accept();
            Q_EMIT chosen(rating);
        });
        buttons_.append(choice);
        column->addWidget(choice);
    }
}
