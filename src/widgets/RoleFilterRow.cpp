/*
 * Builds one checkable-looking button for each role word plus one for "all", and keeps a single
 * role in selected_. A click goes to select(), which stores the role, has restyle() redraw every
 * chip and then emits roleSelected. The chips_ list pairs each word with its button and serves
 * both the lookup in chip() and the restyling. The constructor takes its starting word unchecked,
 * so a word without a chip leaves no chip marked.
 */
#include "widgets/RoleFilterRow.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/RoleColors.h"
#include "logic/players/TeamRanking.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace {

QColor chipColor(const QString& role)
{
    // "All" is not a role, so it takes the seed colour instead of being looked up in RoleColors.
    return role == TeamRanking::kAllRoles ? QColor::fromRgba(AppColors::seed) : RoleColors::of(role);
}

QString rgba(const QColor& c, qreal opacity)
{
    // The opacity replaces the alpha of c: (38, 50, 56) with 0.08 gives "rgba(38, 50, 56, 0.08)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

} // namespace

RoleFilterRow::RoleFilterRow(const AppLocalizations& t, QString selected, QWidget* parent)
    : QWidget(parent)
    , selected_(std::move(selected))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // A thin bar under the chips: on a desktop it is the way to reach the chips that
    // do not fit, besides the wheel.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#roleChips"
                                         " { background: transparent; }"
                                         "QScrollBar:horizontal { height: 6px; background: transparent; }"
                                         "QScrollBar::handle:horizontal { background: #CFD8DC; border-radius: 3px; }"
                                         "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; }"));
    auto* strip = new QWidget(scroll);
    strip->setObjectName(QStringLiteral("roleChips"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QStringList roles { TeamRanking::kAllRoles };
    roles += TeamRanking::roleWords();
    for (const QString& role : roles) {
        const QString label = role == TeamRanking::kAllRoles ? t.playerRoleAllFilter() : DomainLabels::role(t, role);
        auto* chip = new QPushButton(label, strip);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::TabFocus);
        // The role is captured by copy, because the local list it comes from is gone when a click
        // arrives.
        connect(chip, &QPushButton::clicked, this, [this, role] { select(role); });
        row->addWidget(chip);
        chips_.append({ role, chip });
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    outer->addWidget(scroll);
    restyle();
    // Measured after restyle(), whose padding and minimum height count in the strip's size hint.
    // The 10 extra pixels hold the 6 pixel scroll bar.
    setFixedHeight(strip->sizeHint().height() + 10);
}

QPushButton* RoleFilterRow::chip(const QString& role) const
{
    for (const auto& [word, button] : chips_)
        if (word == role)
            return button;
    return nullptr;
}

void RoleFilterRow::select(const QString& role)
{
    // An unknown word, or the role already selected, changes nothing and emits nothing.
    if (!chip(role) || role == selected_)
        return;
    // The state and the looks change before the signal, so a slot reading selected() gets the new
    // role.
    selected_ = role;
    restyle();
    Q_EMIT roleSelected(role);
}

void RoleFilterRow::restyle()
{
    for (const auto& [role, button] : chips_) {
        const QColor c = chipColor(role);
        const bool chosen = role == selected_;
        // The chosen chip is filled with its colour under white text; the others get an 8 % tint
        // under text in that colour.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                             " border-radius: 15px; padding: 6px 14px; font-weight: 600; }")
                                  .arg(chosen ? c.name() : rgba(c, 0.08), chosen ? QStringLiteral("white") : c.name(),
                                      rgba(c, 0.5)));
        button->setMinimumHeight(30);
    }
}
