/*
 * Fills a card with skill chips, a view toggle, a court and a legend, and keeps them in step with
 * three choices: skill_, hidden_ and view_. The constructor makes all the controls once and
 * connects each to a setter; a setter changes its one choice and ends in refresh(). That walks the
 * shots once and feeds the court and the legend from the same result, so the two cannot disagree.
 * shots_ keeps its contents throughout, which is why any choice can be undone.
 */
#include "features/players/PlayerTrajectoryMap.h"

#include "features/players/PlayerPageParts.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/PlayerRatingColors.h"
#include "widgets/FlowLayout.h"
#include "widgets/PlayerShotMapView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Fades the swatch and the text of a hidden rating alike; being below 1.0, it also sets the
// entry's "faded" property.
constexpr qreal kHiddenOpacity = 0.35;

// Both states share border width, padding and font weight, so a chip keeps its size when selected
// and the flow does not rewrap.
QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: #263238; color: white; border: 1px solid #263238;"
                                     " border-radius: 15px; padding: 5px 12px; font-weight: 600; }")
                    : QStringLiteral("QPushButton { background: white; color: #455A64; border: 1px solid #CFD8DC;"
                                     " border-radius: 15px; padding: 5px 12px; font-weight: 600; }"
                                     "QPushButton:hover { background: #ECEFF1; }");
}

QString segmentStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: #263238; color: white; border: none;"
                                     " border-radius: 13px; padding: 4px 12px; font-weight: 600; }")
                    : QStringLiteral("QPushButton { background: transparent; color: #607D8B; border: none;"
                                     " border-radius: 13px; padding: 4px 12px; font-weight: 600; }");
}

// 24 pixels at ratio 2 are 12 by 12 logical units, the legend's icon size. The painter draws in
// those units, so the 12 by 12 rectangle covers the whole pixmap.
QIcon swatch(const QColor& color)
{
    QPixmap pixmap(24, 24);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap starts with undefined contents, which would show at the rounded corners without
    // this.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0, 0, 12, 12), 3, 3);
    return QIcon(pixmap);
}

// Chips are stored, looked up and compared through this one key, so "no skill" is handled like any
// other choice.
int keyOf(std::optional<Skill> skill)
{
    return skill ? skillIndex(*skill) : -1;
}

} // namespace

PlayerTrajectoryMap::PlayerTrajectoryMap(std::vector<ActionPtr> shots, const AppLocalizations& t, QWidget* parent)
    : QFrame(parent)
    , shots_(std::move(shots))
{
    setObjectName(QStringLiteral("playerTrajectoryMap"));
    setStyleSheet(QStringLiteral(
        "QFrame#playerTrajectoryMap { background: white; border: 1px solid #E0E0E0; border-radius: 14px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* controls = new FlowLayout(8);
    const std::vector<Skill> skills = skillsWithShots();
    // With fewer skills skillChips_ stays empty, which selectSkill() takes as its sign to do
    // nothing. Serves and attacks together give three chips: all, serve, attack.
    if (skills.size() >= 2) {
        auto addChip = [&](std::optional<Skill> skill, const QString& text) {
            auto* chip = new QPushButton(text, this);
            chip->setObjectName(QStringLiteral("playerMapSkillChip"));
            chip->setCursor(Qt::PointingHandCursor);
            // The skill is captured by value because addChip's parameter is gone by the time of a
            // click.
            connect(chip, &QPushButton::clicked, this, [this, skill] { selectSkill(skill); });
            controls->addWidget(chip);
            skillChips_.insert(keyOf(skill), chip);
        };
        addChip(std::nullopt, t.playerRoleAllFilter());
        for (Skill skill : skills)
            addChip(skill, DomainLabels::skill(t, skill));
    }

    auto* toggle = new QFrame(this);
    toggle->setObjectName(QStringLiteral("playerMapViewToggle"));
    toggle->setStyleSheet(
        QStringLiteral("QFrame#playerMapViewToggle { background: #ECEFF1; border-radius: 15px; }"));
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(2, 2, 2, 2);
    toggleRow->setSpacing(0);
    arrows_ = new QPushButton(t.statsArrows(), toggle);
    dots_ = new QPushButton(t.statsDots(), toggle);
    // C++17 lets no lambda capture a structured binding by its plain name, hence the init capture
    // of view.
    for (auto [button, view] : { std::pair { arrows_, TrajectoryView::arrows }, std::pair { dots_, TrajectoryView::dots } }) {
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, view = view] { setView(view); });
        toggleRow->addWidget(button);
    }
    controls->addWidget(toggle);
    column->addLayout(controls);

    court_ = new PlayerShotMapView(this);
    court_->setObjectName(QStringLiteral("playerMapCourt"));
    // Upright at 9 : 16, as wide as the card allows up to its largest.
    court_->setMaximumWidth(kMaxCourtWidth);
    column->addWidget(court_, 0, Qt::AlignHCenter);

    legend_ = new QWidget(this);
    legend_->setObjectName(QStringLiteral("playerMapLegend"));
    auto* legendFlow = new FlowLayout(10, legend_);
    // Each rating gets its entry now, still without text. rebuildLegend() relies on this and uses
    // the entries without a null check.
    for (Evaluation rating : kAllEvaluations) {
        auto* entry = new QPushButton(legend_);
        entry->setObjectName(QStringLiteral("playerMapLegendEntry"));
        entry->setCursor(Qt::PointingHandCursor);
        entry->setIconSize(QSize(12, 12));
        connect(entry, &QPushButton::clicked, this, [this, rating] { toggleRating(rating); });
        legendFlow->addWidget(entry);
        legendEntries_.insert(evaluationIndex(rating), entry);
    }
    column->addWidget(legend_);
    // Has to come last: it uses both view buttons, the court and the legend unchecked.
    refresh();
}

// Marks first and collects afterwards, so the result has no duplicates and follows kAllSkills,
// whatever the order of the shots. A skill outside kAllSkills is passed over.
std::vector<Skill> PlayerTrajectoryMap::skillsWithShots() const
{
    std::array<bool, kAllSkills.size()> seen {};
    for (const ActionPtr& a : shots_) {
        const auto at = std::find(kAllSkills.begin(), kAllSkills.end(), a->skill);
        if (at != kAllSkills.end())
            seen[size_t(at - kAllSkills.begin())] = true;
    }
    std::vector<Skill> skills;
    for (size_t i = 0; i < kAllSkills.size(); ++i) {
        if (seen[i])
            skills.push_back(kAllSkills[i]);
    }
    return skills;
}

// Keeps the order of shots_ and ignores hidden_; without a chosen skill it returns all shots.
std::vector<ActionPtr> PlayerTrajectoryMap::matching() const
{
    std::vector<ActionPtr> out;
    for (const ActionPtr& a : shots_) {
        if (!skill_ || a->skill == *skill_)
            out.push_back(a);
    }
    return out;
}

// Uses the pass refresh() uses and drops the counts, so this is the same list the court was given.
std::vector<ActionPtr> PlayerTrajectoryMap::visible() const
{
    std::vector<ActionPtr> out;
    ratingCounts(&out);
    return out;
}

// Counting comes before the hidden test. With two shots of one rating and one of another, hiding
// the first rating still counts 2 and 1, while `shown` receives one shot. `shown` is appended to,
// not cleared.
std::array<int, kAllEvaluations.size()> PlayerTrajectoryMap::ratingCounts(std::vector<ActionPtr>* shown) const
{
    // The set is spread into flags once, so the loop below needs an array access per shot instead
    // of a set lookup.
    std::array<bool, kAllEvaluations.size()> hidden {};
    if (shown) {
        for (Evaluation rating : hidden_) {
            if (size_t(evaluationIndex(rating)) < hidden.size())
                hidden[size_t(evaluationIndex(rating))] = true;
        }
        shown->reserve(shots_.size());
    }
    std::array<int, kAllEvaluations.size()> counts {};
    for (const ActionPtr& a : shots_) {
        if (skill_ && a->skill != *skill_)
            continue;
        // As size_t a negative index turns into a huge one, so a single comparison rejects both
        // ends.
        const size_t index = size_t(evaluationIndex(a->evaluation));
        if (index < counts.size())
            ++counts[index];
        // A rating without a slot is not counted but still shown, as no legend entry could bring
        // it back.
        if (shown && (index >= hidden.size() || !hidden[index]))
            shown->push_back(a);
    }
    return counts;
}

std::vector<Evaluation> PlayerTrajectoryMap::legendRatings() const
{
    const auto counts = ratingCounts();
    std::vector<Evaluation> out;
    for (Evaluation rating : kAllEvaluations) {
        if (counts[size_t(evaluationIndex(rating))] > 0)
            out.push_back(rating);
    }
    return out;
}

// Makes a full pass over the shots on each call; a rating outside the table gives 0.
int PlayerTrajectoryMap::countOf(Evaluation rating) const
{
    const size_t index = size_t(evaluationIndex(rating));
    return index < kAllEvaluations.size() ? ratingCounts()[index] : 0;
}

// hidden_ is left alone, so a rating hidden among serves stays hidden after a switch to attacks.
void PlayerTrajectoryMap::selectSkill(std::optional<Skill> skill)
{
    // With fewer than two skills there is nothing to choose between.
    if (skill_ == skill || skillChips_.isEmpty())
        return;
    skill_ = skill;
    refresh();
}

void PlayerTrajectoryMap::toggleRating(Evaluation rating)
{
    // erase() returns how many it removed: 0 means the rating was showing and is now to be hidden.
    if (!hidden_.erase(rating))
        hidden_.insert(rating);
    refresh();
}

void PlayerTrajectoryMap::setView(TrajectoryView view)
{
    view_ = view;
    refresh();
}

QPushButton* PlayerTrajectoryMap::skillChip(std::optional<Skill> skill) const
{
    return skillChips_.value(keyOf(skill), nullptr);
}

QPushButton* PlayerTrajectoryMap::viewSegment(TrajectoryView view) const
{
    return view == TrajectoryView::arrows ? arrows_ : dots_;
}

// isHidden() is about the entry's own flag, so this also answers before the card is on screen,
// when isVisible() would still be false.
QPushButton* PlayerTrajectoryMap::legendEntry(Evaluation rating) const
{
    QPushButton* entry = legendEntries_.value(evaluationIndex(rating), nullptr);
    return entry && !entry->isHidden() ? entry : nullptr;
}

void PlayerTrajectoryMap::refresh()
{
    for (auto it = skillChips_.cbegin(); it != skillChips_.cend(); ++it)
        it.value()->setStyleSheet(chipStyle(it.key() == keyOf(skill_)));
    arrows_->setStyleSheet(segmentStyle(view_ == TrajectoryView::arrows));
    dots_->setStyleSheet(segmentStyle(view_ == TrajectoryView::dots));
    court_->setView(view_);
    std::vector<ActionPtr> shown;
    // One pass yields both the counts and the list for the court.
    const auto counts = ratingCounts(&shown);
    court_->setActions(std::move(shown));
    rebuildLegend(counts);
}

// Expects the counts for the current skill_, indexed by evaluationIndex.
void PlayerTrajectoryMap::rebuildLegend(const std::array<int, kAllEvaluations.size()>& counts)
{
    bool any = false;
    for (Evaluation rating : kAllEvaluations) {
        QPushButton* entry = legendEntries_.value(evaluationIndex(rating));
        const int count = counts[size_t(evaluationIndex(rating))];
        // An entry without shots keeps its old text and icon while hidden; they are written anew
        // before it is used again.
        entry->setVisible(count > 0);
        if (count == 0)
            continue;
        any = true;
        entry->setText(evaluationSymbol(rating) + QStringLiteral(" · ") + QString::number(count));
        // A hidden rating's entry is drawn faded: its swatch and its text.
        const qreal opacity = hidden_.count(rating) ? kHiddenOpacity : 1.0;
        entry->setIcon(swatch(playerparts::tint(PlayerRatingColors::of(rating), opacity)));
        // HexArgb writes the alpha into the colour name; the default form would drop it.
        entry->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                            " font-weight: 600; padding: 2px 4px; text-align: left; }")
                                 .arg(playerparts::tint(QColor::fromRgba(0xFF37474F), opacity).name(QColor::HexArgb)));
        entry->setProperty("faded", opacity < 1.0);
    }
    // Without any entry the whole legend goes, so that it takes no room in the column.
    legend_->setVisible(any);
}
