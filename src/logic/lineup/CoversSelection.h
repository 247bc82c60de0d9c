#pragma once

#include <QtGlobal>
#include <vector>

// The choice of the players a libero replaces, at most two. The order of the
// answer is the initial order followed by the order of the taps.
class CoversSelection {
public:
    static constexpr int kMaxCovered = 2;

    // Keeps only the initial ids that are offered, and at most two of them.
    CoversSelection(const std::vector<qint64>& initial, const std::vector<qint64>& offered);

    // Releases a chosen id, or chooses it while fewer than two are chosen. False
    // when nothing changed (a third id, or an id that is not offered).
    bool toggle(qint64 id);

    bool isSelected(qint64 id) const;
    // Whether tapping the id can change anything: always for a chosen id, for the
    // others only while fewer than two are chosen.
    bool isEnabled(qint64 id) const;
    bool isFull() const { return int(selected_.size()) >= kMaxCovered; }
    const std::vector<qint64>& selected() const { return selected_; }

private:
    std::vector<qint64> offered_;
    std::vector<qint64> selected_;
};
