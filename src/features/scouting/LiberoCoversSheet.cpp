/*
 * Lets the user tick the players a libero covers and hands the result to a callback. The rules of
 * the choice live in selection_: a tap changes it, and refresh then redraws all chips from it.
 * Confirm, Cancel and a dismissal all go through answer(), which passes on either a list of ids or
 * no value. showSheet binds the callback before it opens the sheet, so use it where an answer is
 * expected.
 */
#include "features/scouting/LiberoCoversSheet.h"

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

namespace {

std::vector<qint64> idsOf(const std::vector<const Player*>& players)
{
    std::vector<qint64> ids;
    for (const Player* p : players)
        ids.push_back(p->id);
    return ids;
}

} // namespace

LiberoCoversSheet::LiberoCoversSheet(const std::vector<const Player*>& players,
    const std::vector<qint64>& initialCovers, const QString& liberoLabel, QWidget* parent)
    : BottomSheet(parent)
    , selection_(initialCovers, idsOf(players))
{
    setObjectName(QStringLiteral("liberoCoversSheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* title = LineupBarStyle::sheetTitle(t.scoutCoversTitle(liberoLabel), this);
    title->setObjectName(QStringLiteral("coversTitle"));
    column()->addWidget(title);
    column()->addWidget(LineupBarStyle::helpText(t.scoutCoversHelp(CoversSelection::kMaxCovered), this));

    auto* holder = new QWidget(this);
    auto* flow = new LineupBarFlow(holder, 8);
    for (const Player* player : players) {
        QPushButton* chip = LineupBarStyle::chip(LineupLabels::chip(*player), LineupBarStyle::Chip::filter, holder);
        chip->setObjectName(QStringLiteral("cover_%1").arg(player->id));
        // The handler keeps the id alone, so it does not depend on the Player object staying where
        // it is.
        const qint64 id = player->id;
        connect(chip, &QPushButton::clicked, this, [this, id] { toggle(id); });
        flow->addWidget(chip);
        chips_.emplace_back(id, chip);
        // The caption without a tick is kept apart, at the same index as its chip, so refresh can
        // add and drop the tick without piling up marks.
        chipTexts_.push_back(LineupLabels::chip(*player));
    }
    column()->addWidget(holder);

    cancel_ = LineupBarStyle::outlinedButton(
        ScoutingTexts::capitals(t, AlertDialog::standardLabel(QDialogButtonBox::Cancel)), this);
    cancel_->setObjectName(QStringLiteral("coversCancel"));
    confirm_ = LineupBarStyle::filledButton(
        ScoutingTexts::capitals(t, t.scoutCoversConfirm()), LineupBarStyle::Accent::libero, this);
    confirm_->setObjectName(QStringLiteral("coversConfirm"));
    footer()->addWidget(cancel_, 1);
    footer()->addWidget(confirm_, 2);
    connect(cancel_, &QPushButton::clicked, this, [this] { answer(std::nullopt); });
    // With no chip ticked this gives an empty list, which is a real answer and differs from the
    // missing value that Cancel gives.
    connect(confirm_, &QPushButton::clicked, this, [this] { answer(selection_.selected()); });
    refresh();
}

LiberoCoversSheet* LiberoCoversSheet::showSheet(QWidget* parent, const std::vector<qint64>& initialCovers,
    const QString& liberoLabel, const std::vector<const Player*>& players, QObject* context, Answer onAnswer)
{
    auto* sheet = new LiberoCoversSheet(players, initialCovers, liberoLabel, parent);
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

QPushButton* LiberoCoversSheet::chip(qint64 playerId) const
{
    for (const auto& [id, chip] : chips_)
        if (id == playerId)
            return chip;
    return nullptr;
}

void LiberoCoversSheet::toggle(qint64 id)
{
    selection_.toggle(id);
    // One tap can enable or disable the other chips as well, so all of them are redrawn, not just
    // the tapped one.
    refresh();
}

void LiberoCoversSheet::refresh()
{
    for (size_t i = 0; i < chips_.size(); ++i) {
        const auto& [id, chip] = chips_[i];
        const bool chosen = selection_.isSelected(id);
        // The checked state is written from the selection, whatever the click itself did to the
        // button.
        chip->setChecked(chosen);
        chip->setText(chosen ? QStringLiteral("✓  ") + chipTexts_[i] : chipTexts_[i]);
        chip->setEnabled(selection_.isEnabled(id));
    }
}

void LiberoCoversSheet::done(int result)
{
    // A dismissal that touched neither button still reports, as a cancel, before the base class
    // finishes the sheet.
    answer(std::nullopt);
    BottomSheet::done(result);
}

void LiberoCoversSheet::answer(const std::optional<std::vector<qint64>>& covers)
{
    answer_.give(covers, [this] {
        if (isVisible())
            close();
    });
}
