#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

// The muscles an exercise works: the primary ones (that work the most) and the
// secondary ones (that support). Editors keep the two lists and replace both after
// every change, so a muscle never ends up in both through them. Lists read from
// storage may still hold an id twice or an id this version does not know: the
// display rules below cope with both.
struct MuscleSelection {
    enum class Role { none, primary, secondary };

    struct Chip {
        QString id;
        QString label;
        Role role = Role::none;
        bool operator==(const Chip&) const = default;
    };

    QStringList primary;
    QStringList secondary;

    // The localized name of one of the fourteen muscle ids (exact case); nothing for
    // any other text.
    static std::optional<QString> label(const AppLocalizations& texts, const QString& id);

    // How a muscle shows: primary wins over secondary.
    Role roleOf(const QString& id) const;

    // A chip of the primary row (or of the secondary row) pressed: the muscle joins
    // that list and leaves the other, or leaves that list when it was already in it.
    MuscleSelection toggled(const QString& id, bool primaryRow) const;
    // A zone of the figure tapped: none, primary, secondary, none again.
    MuscleSelection cycled(const QString& id) const;

    // The read-only chips: every known primary muscle, then every known secondary
    // one that is not also primary, each once, in list order.
    QList<Chip> chips(const AppLocalizations& texts) const;
    // The labels of the primary then the secondary ids joined with ", "; an unknown
    // id is shown as itself.
    QString summary(const AppLocalizations& texts) const;
    // The labels of the known primary ids joined with ", " (the catalog cards).
    QString primaryLine(const AppLocalizations& texts) const;

    bool isEmpty() const { return primary.isEmpty() && secondary.isEmpty(); }
    bool operator==(const MuscleSelection&) const = default;
};
