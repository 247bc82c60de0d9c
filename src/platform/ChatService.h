#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Which shared team the active local team stands for in the team chat.
struct ActiveTeamContext {
    QString onlineTeamId;
    QString localTeamId; // the id the active local team (a followed copy, say) has on this device
    QString teamName;
    bool owner = false; // the user owns the shared team
    bool administrator = false; // the user administers it without being a member

    bool operator==(const ActiveTeamContext&) const = default;
};

// How a send ended: posted, or refused with a message for the user, already in
// the interface language; an empty message stands for the chat's own "message not
// sent" text, which the screen words (this layer knows no texts).
struct ChatSendResult {
    bool sent = false;
    QString errorMessage;

    static ChatSendResult success() { return { true, {} }; }
    static ChatSendResult failure(const QString& message) { return { false, message }; }
};

// The team chat as the screens use it. Answers arrive through the callbacks, on the
// user-interface thread, possibly before the call returns; a caller that may be gone
// by then guards itself.
//
// Until the team collaboration service is installed, the default instance behaves
// as a device where nobody is signed in: there is no chat context and every send
// fails with the chat's "message not sent" text (an empty message).
class ChatService {
public:
    virtual ~ChatService() = default;

    // The chat context of the active local team, or nothing (no shared team, nobody
    // signed in, no right to chat). Never an error.
    virtual void resolveActiveTeam(std::function<void(std::optional<ActiveTeamContext>)> done) = 0;

    // Posts one message to the team's chat, naming the item it is about by its
    // reference key and label.
    virtual void send(const QString& onlineTeamId, const QString& body, const QString& targetKey,
        const QString& targetLabel, std::function<void(ChatSendResult)> done)
        = 0;

    static ChatService& instance();
    // nullptr restores the signed-out stand-in.
    static void setInstance(std::unique_ptr<ChatService> service);
};

// The chat of a device where nobody is signed in.
class SignedOutChatService : public ChatService {
public:
    void resolveActiveTeam(std::function<void(std::optional<ActiveTeamContext>)> done) override;
    void send(const QString& onlineTeamId, const QString& body, const QString& targetKey, const QString& targetLabel,
        std::function<void(ChatSendResult)> done) override;
};
