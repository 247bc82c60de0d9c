/*
 * Builds the sheet's chips once in the constructor and turns a tap on one of them into a single
 * answer for the caller. showSheet() is the way in: it constructs the sheet, binds the caller's
 * callback and only then opens it. Taps and dismissals both end in answer(), which hands the value
 * to answer_ along with a step that closes the sheet if it is still visible.
 */
#include "features/scouting/LineupBarLiberoPicker.h"

#include "features/scouting/LineupBarFlow.h"
#include "features/scouting/LineupBarStyle.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/lineup/LineupLabels.h"
#include "models/Player.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LineupBarLiberoPicker::LineupBarLiberoPicker(const QString& title, const QString& subtitle,
    const std::vector<const Player*>& candidates, bool offerRemove, QWidget* parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("liberoPicker"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* heading = LineupBarStyle::sheetTitle(title, this);
    heading->setObjectName(QStringLiteral("liberoPickerTitle"));
    column()->addWidget(heading);
    if (!subtitle.isEmpty())
        column()->addWidget(LineupBarStyle::helpText(subtitle, this));

    auto* holder = new QWidget(this);
    auto* flow = new LineupBarFlow(holder, 8);
    if (offerRemove) {
        remove_ = LineupBarStyle::chip(t.scoutRemoveLibero(), LineupBarStyle::Chip::danger, holder);
        remove_->setObjectName(QStringLiteral("liberoRemove"));
        // kRemove travels through the same callback as the player ids, so no player may have the
        // id -1.
        connect(remove_, &QPushButton::clicked, this, [this] { answer(kRemove); });
        flow->addWidget(remove_);
    }
    for (const Player* player : candidates) {
        QPushButton* chip = LineupBarStyle::chip(LineupLabels::liberoChoiceChip(*player, t.scoutLibero()),
            player->isLibero() ? LineupBarStyle::Chip::libero : LineupBarStyle::Chip::choice, holder);
        // A choice chip comes checkable from LineupBarStyle; here a tap answers instead of
        // toggling, so that state is switched off.
        chip->setCheckable(false);
        chip->setObjectName(QStringLiteral("liberoCandidate_%1").arg(player->id));
        // Copied because the click comes later, when the caller's candidate list may be gone.
        const qint64 id = player->id;
        connect(chip, &QPushButton::clicked, this, [this, id] { answer(id); });
        flow->addWidget(chip);
        chips_.emplace_back(id, chip);
    }
    // Without chips the holder stays out of the column and hidden, so it takes no space.
    if (offerRemove || !candidates.empty())
        column()->addWidget(holder);
    else
        holder->hide();
}

LineupBarLiberoPicker* LineupBarLiberoPicker::showSheet(QWidget* parent, const QString& title, const QString& subtitle,
    const std::vector<const Player*>& candidates, bool offerRemove, QObject* context, Answer onAnswer)
{
    auto* sheet = new LineupBarLiberoPicker(title, subtitle, candidates, offerRemove, parent);
    sheet->answer_.bind(context, std::move(onAnswer));
    sheet->openSheet();
    return sheet;
}

QPushButton* LineupBarLiberoPicker::chip(qint64 playerId) const
{
    for (const auto& [id, chip] : chips_)
        if (id == playerId)
            return chip;
    return nullptr;
}

void LineupBarLiberoPicker::done(int result)
{
    // Closing after a tap comes through here too, so this empty answer relies on AnswerOnce
    // keeping the first one.
    answer(std::nullopt);
    BottomSheet::done(result);
}

void LineupBarLiberoPicker::answer(const std::optional<qint64>& id)
{
    answer_.give(id, [this] {
        if (isVisible())
            close();
    });
}
