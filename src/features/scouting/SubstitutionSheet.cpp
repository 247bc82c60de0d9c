/*
 * Builds two groups of player chips and returns one pair of player ids. A tap stores an id in out_
 * or in_, and refresh() then sets the chips and the confirm button from those two values, so the
 * buttons hold no choice of their own. Confirm, cancel and dismissal all pass through answer(),
 * which leaves delivery and closing to answer_.
 */
#include "features/scouting/SubstitutionSheet.h"

#include "features/scouting/LineupBarFlow.h"
#include "features/scouting/LineupBarStyle.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/lineup/LineupLabels.h"
#include "logic/scouting/ScoutingTexts.h"
#include "models/Player.h"
#include "widgets/AlertDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SubstitutionSheet::SubstitutionSheet(
    const std::vector<const Player*>& onCourt, const std::vector<const Player*>& bench, QWidget* parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("substitutionSheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    column()->addWidget(LineupBarStyle::sheetTitle(t.scoutSubTitle(), this));

    // Builds one titled group. `chosen` refers to out_ or in_, members of the sheet, so the click
    // handlers may keep the reference after the constructor returns. The player pointers must not
    // be null; the sheet keeps only their ids and buttons.
    auto group = [this](const QString& title, const std::vector<const Player*>& players, const QString& prefix,
                     std::vector<std::pair<qint64, QPushButton*>>& chips, std::optional<qint64>& chosen) {
        column()->addSpacing(4);
        column()->addWidget(LineupBarStyle::groupTitle(title, this));
        auto* holder = new QWidget(this);
        auto* flow = new LineupBarFlow(holder, 8);
        for (const Player* player : players) {
            QPushButton* chip = LineupBarStyle::chip(LineupLabels::chip(*player), LineupBarStyle::Chip::choice, holder);
            chip->setObjectName(prefix + QString::number(player->id));
            const qint64 id = player->id;
            // Tapping the chosen chip again keeps it chosen.
            connect(chip, &QPushButton::clicked, this, [this, id, &chosen] {
                chosen = id;
                refresh();
            });
            flow->addWidget(chip);
            chips.emplace_back(id, chip);
        }
        column()->addWidget(holder);
    };
    group(t.scoutSubOut(), onCourt, QStringLiteral("subOut_"), outChips_, out_);
    group(t.scoutSubIn(), bench, QStringLiteral("subIn_"), inChips_, in_);

    cancel_ = LineupBarStyle::outlinedButton(
        ScoutingTexts::capitals(t, AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel_->setObjectName(QStringLiteral("subCancel"));
    confirm_ = LineupBarStyle::filledButton(t.scoutSubConfirm(), LineupBarStyle::Accent::ink, this);
    confirm_->setObjectName(QStringLiteral("subConfirm"));
    footer()->addWidget(cancel_, 1);
    footer()->addWidget(confirm_, 2);
    connect(cancel_, &QPushButton::clicked, this, [this] { answer(std::nullopt); });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // Choice takes the incoming player first: out_ 4 and in_ 11 give inn 11 and out 4.
        if (out_ && in_)
            answer(Choice { *in_, *out_ });
    });
    // Must come after confirm_ is created, since refresh() uses it. With nothing chosen yet it
    // leaves confirm disabled.
    refresh();
}

SubstitutionSheet* SubstitutionSheet::showSheet(QWidget* parent, const std::vector<const Player*>& onCourt,
    const std::vector<const Player*>& bench, QObject* context, Answer onAnswer)
{
    auto* sheet = new SubstitutionSheet(onCourt, bench, parent);
    // Bound before the sheet opens, so the receiver is in place for the first possible answer.
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

// Returns null when the player is not in this group.
QPushButton* SubstitutionSheet::outChip(qint64 playerId) const
{
    for (const auto& [id, chip] : outChips_)
        if (id == playerId)
            return chip;
    return nullptr;
}

QPushButton* SubstitutionSheet::inChip(qint64 playerId) const
{
    for (const auto& [id, chip] : inChips_)
        if (id == playerId)
            return chip;
    return nullptr;
}

void SubstitutionSheet::refresh()
{
    // An empty optional equals no id, so before the first tap this unchecks the whole group.
    for (const auto& [id, chip] : outChips_)
        chip->setChecked(out_ == id);
    for (const auto& [id, chip] : inChips_)
        chip->setChecked(in_ == id);
    confirm_->setEnabled(out_ && in_);
}

void SubstitutionSheet::done(int result)
{
    // Closing after a confirm also comes through here, so the pair must already have been given to
    // answer_.
    answer(std::nullopt);
    BottomSheet::done(result);
}

void SubstitutionSheet::answer(const std::optional<Choice>& choice)
{
    answer_.give(choice, [this] {
        if (isVisible())
            close();
    });
}
