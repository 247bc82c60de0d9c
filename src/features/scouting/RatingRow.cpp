/*
 * Shows the rating buttons of one skill and reports the rating that was clicked. Choosing another
 * skill replaces the buttons, and their geometry is computed by hand instead of by a layout, so it
 * is redone after a new skill, a new height and each resize. The row filters its buttons' key
 * events to move the focus left and right.
 */
#include "features/scouting/RatingRow.h"

#include "features/scouting/RatingButton.h"
#include "logic/scouting/ScoutingInputRules.h"

#include <QKeyEvent>

namespace {
constexpr int kGap = 4;  // each side of a button
}

RatingRow::RatingRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ratingRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RatingRow::setSkill(Skill skill, const std::function<QString(Evaluation)>& wordOf)
{
    // The same skill again keeps the buttons and their focus, and wordOf is not called.
    if (skill_ == skill)
        return;
    skill_ = skill;
    for (RatingButton* b : buttons_) {
        // Deletion waits for the event loop, because this call may come from a click on one of
        // these very buttons; hiding takes them off the row at once.
        b->hide();
        b->deleteLater();
    }
    buttons_.clear();
    for (Evaluation e : evaluationsOfferedFor(skill)) {
        auto* button = new RatingButton(skill, e, wordOf(e), this);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, e] { Q_EMIT ratingChosen(e); });
        // A child added to a parent already on screen stays hidden until shown.
        button->show();
        buttons_.push_back(button);
    }
    place();
}

void RatingRow::setButtonHeight(int height)
{
    if (buttonHeight_ != height) {
        buttonHeight_ = height;
        setMinimumHeight(std::min(height, ScoutingInputRules::kMinRatingButtonHeight));
        setMaximumHeight(height);
        updateGeometry();
        place();
    }
}

// Returns null when no skill is set or the current one does not offer the rating.
RatingButton* RatingRow::buttonOf(Evaluation evaluation) const
{
    for (RatingButton* b : buttons_)
        if (b->evaluation() == evaluation)
            return b;
    return nullptr;
}

// The row asks only for the least height and grows into the room the page leaves,
// up to its full height: asking for the full height would make the body scroll on
// a short window and push the buttons under the band at the bottom.
QSize RatingRow::sizeHint() const
{
    return {6 * 64, std::min(buttonHeight_, ScoutingInputRules::kMinRatingButtonHeight)};
}

void RatingRow::resizeEvent(QResizeEvent*)
{
    place();
}

void RatingRow::place()
{
    const int count = int(buttons_.size());
    if (count == 0)
        return;
    const double share = double(width()) / ScoutingInputRules::kRowShares;
    const int side = ScoutingInputRules::ratingRowSideShares(count);
    for (int i = 0; i < count; ++i) {
        // With twelve shares in 600 px a share is 50. With two shares per button and two at the
        // side, the button at index 1 spans 200 to 300 and gets x 204 and width 92. Truncating the
        // edges, not the width, keeps rounding from adding up along the row.
        const double left = (side + i * ScoutingInputRules::kButtonShares) * share;
        const double right = left + ScoutingInputRules::kButtonShares * share;
        buttons_[size_t(i)]->setGeometry(int(left) + kGap, 0, int(right) - int(left) - 2 * kGap, height());
    }
}

bool RatingRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Right ? 1 : key->key() == Qt::Key_Left ? -1 : 0;
        if (step != 0) {
            const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
            if (it != buttons_.end()) {
                // Signed, so that a step left from the first button gives -1 and fails the range
                // check.
                const ptrdiff_t index = (it - buttons_.begin()) + step;
                if (index >= 0 && index < ptrdiff_t(buttons_.size()))
                    buttons_[size_t(index)]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
