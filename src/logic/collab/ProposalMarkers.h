#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The ids of the active team's matches, players and events that have a pending
// proposal the user should be reminded of: every pending proposal for the team's
// owner, the user's own for a follower. Lives for the whole process, in memory.
class ProposalMarkers : public QObject {
    Q_OBJECT
public:
    static ProposalMarkers& instance();
    static const QSet<QString>& entities() { return instance().entities_; }

    // Loads the active team's proposals and replaces the set; a failure keeps it.
    static void refresh();
    static void clear();
    // Replaces the set (every change notifies, even to an equal set).
    static void replace(QSet<QString> entities);

Q_SIGNALS:
    void changed();

private:
    ProposalMarkers() = default;
    QSet<QString> entities_;
};
