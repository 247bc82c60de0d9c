#pragma once

#include <QObject>

// Announces that what the team context service knew of a team was dropped (a team
// shared anew, an online team deleted, a sign-out), so that whoever shows the
// context (the chat button, the pending marks) asks again at once instead of at its
// next poll. Lives for the whole process.
class TeamContextChanges : public QObject {
    Q_OBJECT
public:
    static TeamContextChanges& instance();

Q_SIGNALS:
    void forgotten();

private:
    TeamContextChanges() = default;
    friend class TeamContextService;
};
