/*
 * Holds the one chat service behind instance(), signed out until another is installed; the
 * signed-out answers run their callback before returning.
 */
#include "platform/ChatService.h"

namespace {

std::unique_ptr<ChatService>& current()
{
    static std::unique_ptr<ChatService> service = std::make_unique<SignedOutChatService>();
    return service;
}

} // namespace

ChatService& ChatService::instance()
{
    return *current();
}

void ChatService::setInstance(std::unique_ptr<ChatService> service)
{
    // Never leaves the holder null, which instance() dereferences unchecked. The previous service
    // is destroyed here, so references to it end.
    current() = service ? std::move(service) : std::make_unique<SignedOutChatService>();
}

void SignedOutChatService::resolveActiveTeam(std::function<void(std::optional<ActiveTeamContext>)> done)
{
    if (done)
        done(std::nullopt);
}

void SignedOutChatService::send(
    const QString&, const QString&, const QString&, const QString&, std::function<void(ChatSendResult)> done)
{
    if (done)
        done(ChatSendResult::failure({}));
}
