#pragma once

#include "logic/training/MuscleSelection.h"

#include <QList>
#include <QWidget>

// A read-only row of the muscles an exercise works, each a pale pill with a dot in
// the primary or secondary colour; the pills wrap. Muscles without a label (ids this
// version does not know) are left out, and with none the row takes no space.
class MuscleChips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;

    MuscleChips(const MuscleSelection& selection, bool compact, QWidget* parent = nullptr);

    void setSelection(const MuscleSelection& selection);
    const QList<MuscleSelection::Chip>& chips() const { return chips_; }
    bool isCompact() const { return compact_; }

private:
    void rebuild();

    MuscleSelection selection_;
    bool compact_;
    QList<MuscleSelection::Chip> chips_;
};
