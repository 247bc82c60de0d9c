#pragma once

#include <QString>
#include <functional>
#include <memory>

class BackendClient;

// A listener to the row changes of one team in one table ("team_messages",
// "team_proposals"). Screens of the same team share one realtime channel; the
// channel is left when its last listener goes. Destroying the subscription stops
// the calls at once.
class TeamSubscription {
public:
    ~TeamSubscription();
    TeamSubscription(const TeamSubscription&) = delete;
    TeamSubscription& operator=(const TeamSubscription&) = delete;

    // Nothing when the client is not initialised (no realtime without a backend).
    static std::unique_ptr<TeamSubscription> open(BackendClient& client, const QString& channelPrefix,
        const QString& table, const QString& onlineTeamId, std::function<void()> changed);

    const QString& channelName() const { return channel_; }

private:
    TeamSubscription(BackendClient* client, QString channel, int id) : client_(client), channel_(std::move(channel)), id_(id) {}

    BackendClient* client_;
    QString channel_;
    int id_;
};
