/*
 * Builds a grid of rating cells, one labelled row per skill, and turns a click on a cell into a
 * signal carrying its skill and rating. The constructor creates the cells once; later calls only
 * change label texts and sizes or look a cell up. Labels and rows are kept in the order the input
 * rules list the skills, and the label setter matches them by index. The grid is also the event
 * filter of its cells, so it handles arrow keys before a cell sees them.
 */
#include "features/scouting/RatingMatrix.h"

#include "features/scouting/RatingButton.h"
#include "logic/scouting/ScoutingInputRules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

RatingMatrix::RatingMatrix(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ratingMatrix"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (Skill skill : ScoutingInputRules::skills()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFixedWidth(ScoutingInputRules::kMatrixLabelWidth);
        label->setStyleSheet(QStringLiteral("color:#37474F;"));
        row->addWidget(label);
        labels_.push_back(label);
        std::vector<RatingButton*> cells;
        for (Evaluation e : evaluationsOfferedFor(skill)) {
            auto* cell = new RatingButton(skill, e, QString(), this);
            // The cell's own width hint is ignored, so the equal stretch factors alone decide the
            // widths.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(skillIndex(skill)).arg(evaluationIndex(e)));
            cell->installEventFilter(this);
            connect(cell, &QAbstractButton::clicked, this, [this, skill, e] { Q_EMIT cellChosen(skill, e); });
            row->addWidget(cell, 1);
            cells.push_back(cell);
        }
        column->addLayout(row);
        rows_.push_back(std::move(cells));
    }
    column->addStretch(1);
}

void RatingMatrix::setSkillLabels(const std::function<QString(Skill)>& labelOf)
{
    const auto skills = ScoutingInputRules::skills();
    for (size_t i = 0; i < skills.size(); ++i) {
        QLabel* label = labels_[i];
        const QString text = labelOf(skills[i]);
        // The column is narrow: a long skill name gets a smaller font rather than being cut.
        QFont font = label->font();
        font.setBold(true);
        int pixels = 12;
        font.setPixelSize(pixels);
        // Shrinks one pixel at a time from 12 and stops at 8 whatever the width; the tooltip set
        // below holds the full name.
        while (pixels > 8 && QFontMetrics(font).horizontalAdvance(text) > ScoutingInputRules::kMatrixLabelWidth - 2)
            font.setPixelSize(--pixels);
        label->setFont(font);
        label->setText(text);
        label->setToolTip(text);
    }
}

void RatingMatrix::setCellSize(int height, int symbolPixels)
{
    for (auto& row : rows_)
        for (RatingButton* cell : row) {
            // The minimum drops with a height below the usual least, so it never exceeds the
            // maximum set next.
            cell->setMinimumHeight(std::min(height, ScoutingInputRules::kMinMatrixCellHeight));
            cell->setMaximumHeight(height);
            cell->setSymbolPixels(symbolPixels);
        }
}

// Returns null when the rating is not offered for the skill.
RatingButton* RatingMatrix::cell(Skill skill, Evaluation evaluation) const
{
    for (const auto& row : rows_)
        for (RatingButton* c : row)
            if (c->skill() == skill && c->evaluation() == evaluation)
                return c;
    return nullptr;
}

bool RatingMatrix::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        const auto it = std::find(row.begin(), row.end(), watched);
        if (it == row.end())
            continue;
        const size_t c = size_t(it - row.begin());
        RatingButton* target = nullptr;
        if (key == Qt::Key_Left && c > 0)
            target = row[c - 1];
        else if (key == Qt::Key_Right && c + 1 < row.size())
            target = row[c + 1];
        else if ((key == Qt::Key_Up && r > 0) || (key == Qt::Key_Down && r + 1 < rows_.size())) {
            // The cell of the other row that sits under the same horizontal position.
            const auto& other = rows_[key == Qt::Key_Up ? r - 1 : r + 1];
            // Cells are all children of the matrix, so their positions compare across rows.
            // Leaving out label and gaps, in 600 px the third of six cells has its centre near
            // 250; four cells have theirs near 75, 225, 375 and 525, so the second is chosen. On a
            // tie the earlier cell wins.
            const int centre = (*it)->geometry().center().x();
            target = *std::min_element(other.begin(), other.end(), [centre](RatingButton* a, RatingButton* b) {
                return std::abs(a->geometry().center().x() - centre) < std::abs(b->geometry().center().x() - centre);
            });
        }
        if (target)
            target->setFocus(Qt::TabFocusReason);
        // Consumed even at an edge with no target, otherwise the button's own arrow handling could
        // move the focus.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
