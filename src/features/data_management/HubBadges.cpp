/*
 * Builds the small styled widgets of the data hub: chips, pills, badges and cards, plus the short
 * texts some of them show. A player's data goes through a text helper and a colour lookup, and the
 * result is set in a style sheet on a new widget. The builders keep no state between calls, so
 * each call makes a fresh widget, owned by the parent passed in. Those that depend on optional
 * player data return null when it is absent, so callers have to check before adding the result to
 * a layout.
 */
#include "features/data_management/HubBadges.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/datahub/BodyMassIndex.h"
#include "logic/players/RoleColors.h"
#include "models/TeamPlayer.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Style sheet colour text with `alpha`, given from 0 to 1, scaled to a whole number from 0 to 255:
// 0.40 becomes 102, and 0.35 (89.25) becomes 89. The colour's own alpha is ignored.
QString rgba(const QColor& color, qreal alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(int(std::lround(alpha * 255)));
}

// Two lines, a value over a caption, in a tinted box with a border.
QWidget* stackedChip(const QString& value, const QString& caption, const QColor& color, qreal ground, qreal border,
    const QString& objectName, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(objectName);
    // QLabel is itself a QFrame, so the box is selected by object name; a bare QFrame rule would
    // draw the border round both labels too. The name goes into the selector as it is, so it has
    // to be a valid style sheet identifier.
    chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"
                                       "QFrame#%1 QLabel { background: transparent; border: none; color: %4; }")
                            .arg(objectName, rgba(color, ground), rgba(color, border), color.name()));
    auto* column = new QVBoxLayout(chip);
    column->setContentsMargins(8, 3, 8, 3);
    column->setSpacing(0);
    auto* top = new QLabel(value, chip);
    top->setObjectName(objectName + QStringLiteral("-value"));
    top->setAlignment(Qt::AlignCenter);
    top->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 800;"));
    auto* bottom = new QLabel(caption, chip);
    bottom->setObjectName(objectName + QStringLiteral("-caption"));
    bottom->setAlignment(Qt::AlignCenter);
    bottom->setStyleSheet(QStringLiteral("font-size: 9px; font-weight: 600;"));
    column->addWidget(top);
    column->addWidget(bottom);
    // Fixed in both directions, so a layout leaves the chip at its size hint instead of stretching
    // the tinted box.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace

QLabel* HubBadges::pill(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pill"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 9px;"
                                        " font-size: 11px; font-weight: 700; }")
                             .arg(color.name(), rgba(color, 0.10)));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The colour is looked up from the stored role word, not from its translated label, so it stays
// the same in every language.
QLabel* HubBadges::roleChip(const AppLocalizations& t, const QString& roleWord, QWidget* parent)
{
    const QColor color = RoleColors::of(roleWord);
    auto* label = new QLabel(DomainLabels::role(t, roleWord), parent);
    label->setObjectName(QStringLiteral("role-chip"));
    label->setTextFormat(Qt::PlainText); // a word from a file or another device
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                                        " padding: 1px 6px; font-size: 10px; font-weight: 700; }")
                             .arg(color.name(), rgba(color, 0.10), rgba(color, 0.35)));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// One chip per role in the player's own order, or null when there are none, so no empty row takes
// up space.
QWidget* HubBadges::roleRow(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent)
{
    if (player.roles.isEmpty())
        return nullptr;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("role-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(4);
    for (const QString& role : player.roles)
        line->addWidget(roleChip(t, role, row));
    // The stretch takes the spare width and keeps the chips together at the leading edge.
    line->addStretch(1);
    return row;
}

// One decimal, with a point whatever the locale: 22.46 gives "22.5".
QString HubBadges::bmiText(double index)
{
    return QString::number(index, 'f', 1);
}

// The category comes from the unrounded index, so near a limit the label follows the exact value
// and not the figure bmiText() shows.
QString HubBadges::bmiLabel(const AppLocalizations& t, double index)
{
    switch (BodyMassIndex::categoryOf(index)) {
    case BodyMassIndex::Category::underweight:
        return t.dataBmiUnder();
    case BodyMassIndex::Category::normal:
        return t.dataBmiNormal();
    case BodyMassIndex::Category::overweight:
        return t.dataBmiOver();
    case BodyMassIndex::Category::obesity1:
        return t.dataBmiObese1();
    case BodyMassIndex::Category::obesity2:
        return t.dataBmiObese2();
    // Leaves the switch for the return below, which gives the function a result on every path.
    // With no default case, a compiler can warn when a new category is not handled here.
    case BodyMassIndex::Category::obesity3:
        break;
    }
    return t.dataBmiObese3();
}

// Null when no index can be worked out for the player. Value, label and colour all derive from the
// same index, so they agree.
QWidget* HubBadges::bmiChip(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent)
{
    const std::optional<double> index = BodyMassIndex::of(player);
    if (!index)
        return nullptr;
    const QColor color = BodyMassIndex::colorOf(BodyMassIndex::categoryOf(*index));
    return stackedChip(bmiText(*index), bmiLabel(t, *index), color, 0.10, 0.40, QStringLiteral("bmi-chip"), parent);
}

QString HubBadges::jumpText(double centimetres)
{
    return QString::number(qint64(std::trunc(centimetres))) + QStringLiteral(" cm");
}

QWidget* HubBadges::jumpChip(const AppLocalizations& t, const TeamPlayer& player, QWidget* parent)
{
    // Tests whether a jump is recorded, not its value: a recorded 0 still gets a chip, reading "0
    // cm".
    if (!player.jump)
        return nullptr;
    return stackedChip(jumpText(*player.jump), t.dataJumpAbbr(), QColor(0x15, 0x65, 0xC0), 0.08, 0.35,
        QStringLiteral("jump-chip"), parent);
}

QLabel* HubBadges::numberBadge(int number, QWidget* parent)
{
    auto* badge = new QLabel(QString::number(number), parent);
    badge->setObjectName(QStringLiteral("number-badge"));
    badge->setAlignment(Qt::AlignCenter);
    // The size does not follow the text, so badges line up whether the number has one digit or
    // two.
    badge->setFixedSize(40, 40);
    badge->setStyleSheet(QStringLiteral("QLabel { background: #263238; color: white; border-radius: 10px;"
                                        " font-size: 15px; font-weight: 800; }"));
    return badge;
}

QWidget* HubBadges::emptyCard(const QString& text, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("empty-card"));
    card->setStyleSheet(QStringLiteral("QFrame#empty-card { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 12px; }"
                                       "QFrame#empty-card QLabel { border: none; background: transparent; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 20, 16, 20);
    auto* label = new QLabel(text, card);
    label->setObjectName(QStringLiteral("empty-text"));
    label->setAlignment(Qt::AlignCenter);
    // Lets a long message run over several lines instead of widening the card.
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #78909C; font-size: 14px;"));
    column->addWidget(label);
    return card;
}

// An empty white frame without a layout; the caller adds its own. `objectName` is both the
// widget's name and the style's selector, so renaming the card afterwards would lose its
// background and border.
QWidget* HubBadges::card(QWidget* parent, const QString& objectName)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E6EBEE; border-radius: 12px; }"
                                       "QFrame#%1 QLabel { border: none; background: transparent; }")
                            .arg(objectName));
    return card;
}
