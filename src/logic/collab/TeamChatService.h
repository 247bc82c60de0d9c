#pragma once

#include "logic/collab/CollabResult.h"
#include "logic/collab/TeamMessage.h"
#include "logic/collab/TeamSubscription.h"
#include "platform/cloud/CloudError.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class BackendClient;

// The client side of one online team's chat. Answers arrive on the user-interface
// thread; a failure carries the one message the screen shows, in the effective
// language.
class TeamChatService {
public:
    static constexpr int kLoadLimit = 200;
    static constexpr int kMaxBody = 2000;
    static constexpr int kUnreadCap = 99;
    static constexpr const char* kLastReadPrefix = "chat_last_read_";

    // Over the process's backend client, or another one (a second account).
    TeamChatService();
    explicit TeamChatService(BackendClient& client);

    std::optional<QString> currentUserId() const;

    // The newest messages, newest first. A row that cannot be read is skipped (and
    // logged) rather than failing the whole chat.
    void load(const QString& onlineTeamId, CollabCallback<QList<TeamMessage>> done) const;
    // Sends the trimmed body (1 to 2,000 characters), optionally about one item. With a
    // `clientId` (a UUID the device made for this line) the server keeps the line once
    // however often it is sent, and answers a repeat with the line it already has.
    void send(const QString& onlineTeamId, const QString& body, const std::optional<QString>& targetKey,
        const std::optional<QString>& targetLabel, CollabCallback<TeamMessage> done,
        const std::optional<QString>& clientId = std::nullopt) const;
    void remove(const QString& messageId, CollabCallback<CollabDone> done) const;

    // Messages of other authors newer than the last one read, at most 99; 0 on any
    // failure.
    void unreadCount(const QString& onlineTeamId, std::function<void(int)> done) const;
    // Remembers the newest of the loaded messages as read. The server's own creation
    // time is kept, never the device's clock, so a device whose clock is off neither
    // hides new messages nor counts old ones again.
    static void markRead(const QString& onlineTeamId, const QList<TeamMessage>& loaded);

    std::unique_ptr<TeamSubscription> subscribe(const QString& onlineTeamId, std::function<void()> changed) const;

    // The message for a failed call: the server's code when it names one, else the fallback.
    static QString messageFor(const CloudError& error, const QString& fallback);

private:
    BackendClient* client_;
};
