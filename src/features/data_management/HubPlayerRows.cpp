/*
 * Assembles the data hub's player rows from the small labels of HubBadges. playerCard() shows a
 * player met in the matches, and its content depends on whether the entry is linked to a roster
 * player: a link brings roles and body-mass index, no link brings the button that adds one.
 * rosterCard() sorts a copy of the team's players and stacks a rosterTile() for each with lines
 * between them. The functions keep no state; the widgets belong to the parent they are given.
 */
#include "features/data_management/HubPlayerRows.h"

#include "core/AppIcon.h"
#include "features/data_management/HubBadges.h"
#include "l10n/AppLocalizations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QFrame* divider(QWidget* parent, int indent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #ECEFF1; border: none;"));
    line->setContentsMargins(indent, 0, 0, 0);
    return line;
}

// Shared by both kinds of row, so names look alike and long ones wrap instead of widening the row.
QLabel* nameLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("player-name"));
    label->setTextFormat(Qt::PlainText); // names come from matches, files and other devices
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;"));
    return label;
}

} // namespace

QWidget* HubPlayerRows::playerCard(const AppLocalizations& t, const HubPlayerStats& entry, std::function<void()> onAdd,
    QWidget* parent)
{
    QWidget* card = HubBadges::card(parent, QStringLiteral("player-card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(HubBadges::numberBadge(entry.number, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(nameLabel(entry.name, card));
    if (entry.rosterPlayer) {
        // roleRow() returns null for a player without roles; adding nothing then keeps the counts
        // directly under the name.
        if (QWidget* roles = HubBadges::roleRow(t, *entry.rosterPlayer, card))
            texts->addWidget(roles);
    }
    auto* counts = new QLabel(t.dataMatchCount(entry.matches) + QStringLiteral(" · ") + t.dataActionCount(entry.actions),
        card);
    counts->setObjectName(QStringLiteral("player-counts"));
    counts->setWordWrap(true);
    counts->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    texts->addWidget(counts);
    // The stretch of 1 gives the spare width to the texts, so the pills stay at the right edge at
    // their own size.
    row->addLayout(texts, 1);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(4);
    QLabel* points = HubBadges::pill(t.dataPointsPill(entry.points), QColor(0x2E, 0x7D, 0x32), card);
    points->setObjectName(QStringLiteral("points-pill"));
    QLabel* errors = HubBadges::pill(t.dataErrorsPill(entry.errors), QColor(0xB7, 0x1C, 0x1C), card);
    errors->setObjectName(QStringLiteral("errors-pill"));
    figures->addWidget(points, 0, Qt::AlignRight);
    figures->addWidget(errors, 0, Qt::AlignRight);
    if (entry.rosterPlayer) {
        if (QWidget* bmi = HubBadges::bmiChip(t, *entry.rosterPlayer, card))
            figures->addWidget(bmi, 0, Qt::AlignRight);
    }
    // Takes up the spare height, which keeps the pills at the top when a wrapped name or a row of
    // roles makes the left side taller.
    figures->addStretch(1);
    row->addLayout(figures);
    column->addLayout(row);

    // Exactly the entries without a roster link get this button; for linked ones `onAdd` is not
    // used at all.
    if (!entry.rosterPlayer) {
        column->addWidget(divider(card, 0));
        auto* add = new QPushButton(AppIcon::icon(AppIconKind::personAdd, QColor(0x15, 0x65, 0xC0), 18),
            t.dataAddToRoster(), card);
        add->setObjectName(QStringLiteral("add-to-roster"));
        add->setCursor(Qt::PointingHandCursor);
        add->setFlat(true);
        add->setStyleSheet(QStringLiteral("QPushButton { color: #1565C0; border: none; background: transparent;"
                                          " font-size: 13px; font-weight: 700; padding: 4px 8px; }"
                                          "QPushButton:hover { background: #E3F2FD; border-radius: 8px; }"));
        // The callback moves into the connection, which lives as long as the button and the card.
        // It may be empty, and a click then does nothing.
        QObject::connect(add, &QPushButton::clicked, card, [onAdd = std::move(onAdd)] {
            if (onAdd)
                onAdd();
        });
        column->addWidget(add, 0, Qt::AlignRight);
    }
    return card;
}

QWidget* HubPlayerRows::rosterTile(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("roster-tile"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(HubBadges::numberBadge(player.number, tile));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(nameLabel(player.fullName(), tile));
    if (QWidget* roles = HubBadges::roleRow(t, player, tile))
        texts->addWidget(roles);
    row->addLayout(texts, 1);
    // Both chips are null when the player has no such figure, so the row closes up instead of
    // showing an empty place.
    if (QWidget* jump = HubBadges::jumpChip(t, player, tile))
        row->addWidget(jump);
    if (QWidget* bmi = HubBadges::bmiChip(t, player, tile))
        row->addWidget(bmi);
    return tile;
}

QWidget* HubPlayerRows::rosterCard(const AppLocalizations& t, const TeamProfile& team, QWidget* parent)
{
    // Sorting works on a copy, since the team is passed as const and its own order has to stay.
    // The sort is stable: players numbered 7, 3, 7 come out as 3, 7, 7 with the two sevens in
    // their former order.
    QList<TeamPlayer> players = team.players;
    std::stable_sort(players.begin(), players.end(),
        [](const TeamPlayer& a, const TeamPlayer& b) { return a.number < b.number; });
    QWidget* card = HubBadges::card(parent, QStringLiteral("roster-card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (qsizetype i = 0; i < players.size(); ++i) {
        // The line goes before each tile but the first, so three players get two lines and none
        // hangs at the card's edge.
        if (i > 0) {
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(16, 0, 0, 0);
            indent->addWidget(divider(card, 16));
            column->addLayout(indent);
        }
        column->addWidget(rosterTile(t, players[i], card));
    }
    return card;
}
