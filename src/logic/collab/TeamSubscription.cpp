#include "logic/collab/TeamSubscription.h"

#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"

#include <QHash>
#include <QMap>
#include <QPointer>

namespace {

struct Shared {
    QPointer<BackendClient> client;
    QPointer<RealtimeChannel> channel;
    QMap<int, std::function<void()>> listeners;
};

struct Hub {
    QHash<QPair<const BackendClient*, QString>, Shared> channels;
    int nextId = 0;
};

Hub& hub()
{
    static Hub instance;
    return instance;
}

void notifyListeners(const QPair<const BackendClient*, QString>& key)
{
    const auto it = hub().channels.constFind(key);
    if (it == hub().channels.cend())
        return;
    // A listener may leave while being called: call a copy.
    const QList<std::function<void()>> listeners = it->listeners.values();
    for (const auto& listener : listeners)
        listener();
}

} // namespace

std::unique_ptr<TeamSubscription> TeamSubscription::open(BackendClient& client, const QString& channelPrefix,
    const QString& table, const QString& onlineTeamId, std::function<void()> changed)
{
    if (!client.isInitialized() || onlineTeamId.isEmpty())
        return nullptr;
    const QString name = channelPrefix + onlineTeamId;
    const auto key = qMakePair(static_cast<const BackendClient*>(&client), name);
    Shared& shared = hub().channels[key];
    if (!shared.channel || !shared.client) {
        shared.client = &client;
        shared.listeners.clear();
        RealtimeChannel* channel = client.realtime().channel(name);
        // A channel of that name left over from elsewhere is left and joined anew.
        if (channel->state() != RealtimeChannel::State::closed) {
            channel->unsubscribe();
            channel = client.realtime().channel(name);
        }
        channel->onChange(ChangeBinding::on(table).whereEquals(QStringLiteral("team_id"), onlineTeamId),
            [key](const RealtimeChange&) { notifyListeners(key); });
        // Changes made before the server confirmed the join (the first one, or the one after a
        // lost connection came back) were never sent: the listeners read everything again then.
        QObject::connect(channel, &RealtimeChannel::stateChanged, channel, [key](RealtimeChannel::State state) {
            if (state == RealtimeChannel::State::joined)
                notifyListeners(key);
        });
        channel->subscribe();
        shared.channel = channel;
    }
    const int id = ++hub().nextId;
    shared.listeners.insert(id, std::move(changed));
    return std::unique_ptr<TeamSubscription>(new TeamSubscription(&client, name, id));
}

TeamSubscription::~TeamSubscription()
{
    const auto key = qMakePair(static_cast<const BackendClient*>(client_), channel_);
    const auto it = hub().channels.find(key);
    if (it == hub().channels.end())
        return;
    it->listeners.remove(id_);
    if (!it->listeners.isEmpty())
        return;
    if (it->channel && it->client)
        it->channel->unsubscribe();
    hub().channels.erase(it);
}
