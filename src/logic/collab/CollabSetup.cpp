/*
 * Connects the chat interface to the team services and drops account-bound state when the account
 * changes. The installed bridge holds no state of its own: it hands each call to
 * TeamContextService or to a temporary TeamChatService and translates the result.
 */
#include "logic/collab/CollabSetup.h"

#include "logic/collab/ProposalMarkers.h"
#include "logic/collab/TeamChatService.h"
#include "logic/collab/TeamContextService.h"
#include "platform/ChatService.h"
#include "platform/cloud/BackendClient.h"

namespace {

class TeamChatBridge : public ChatService {
public:
    void resolveActiveTeam(std::function<void(std::optional<ActiveTeamContext>)> done) override
    {
        TeamContextService::resolve(std::move(done));
    }

    void send(const QString& onlineTeamId, const QString& body, const QString& targetKey, const QString& targetLabel,
        std::function<void(ChatSendResult)> done) override
    {
        const auto optional = [](const QString& text) {
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        // An empty key or label is passed on as no value, not as empty text.
        TeamChatService().send(onlineTeamId, body, optional(targetKey), optional(targetLabel),
            [done](CollabResult<TeamMessage> result) {
                if (done)
                    done(result ? ChatSendResult::success() : ChatSendResult::failure(result.message()));
            });
    }
};

} // namespace

void CollabSetup::installChat()
{
    ChatService::setInstance(std::make_unique<TeamChatBridge>());
}

void CollabSetup::followAccount()
{
    // One listener for the process: a lambda cannot be a unique connection, so the
    // listener of an earlier client (or of an earlier call) is dropped first.
    static QMetaObject::Connection listener;
    // On the first call the connection is still default-constructed, and disconnecting it has no
    // effect.
    QObject::disconnect(listener);
    BackendClient& client = BackendClient::current();
    listener = QObject::connect(&client, &BackendClient::authStateChanged, &client, [](BackendClient::AuthEvent event) {
        // Signing in clears too, so teams and marks left from an earlier account do not carry
        // over.
        if (event == BackendClient::AuthEvent::signedOut || event == BackendClient::AuthEvent::signedIn) {
            TeamContextService::forgetOwned();
            ProposalMarkers::clear();
        }
    });
}
