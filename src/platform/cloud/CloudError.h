#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <utility>
#include <variant>

// Why a cloud call did not give its answer. The kinds keep apart what callers
// treat differently: no backend at all, a transport that never reached the server
// (or gave up waiting), and an answer of the server itself, whose code and message
// the services match to choose their texts.
struct CloudError {
    enum class Kind {
        offline,   // no backend configured or the client was never initialised
        network,   // connection refused, reset, name not found, TLS failure...
        timeout,   // no answer within the allowance, or a body that stopped arriving
        server,    // the server answered with an error
        invalid,   // the call itself was malformed (a bad column name, an unreadable answer)
    };

    Kind kind = Kind::server;
    int status = 0;   // HTTP status of a server answer
    QString code;     // the server's error code ("invalid_credentials", "42501", "PGRST116")
    QString message;  // the server's message, or the transport's, never a token
    std::chrono::milliseconds allowance{0}; // the limit that ran out, for a time-out
    std::chrono::seconds retryAfter{0};     // the wait a refusal (429) asked for, 0 when it named none
    QString hint;                           // the server's hint: for a quota refusal, the quota's name

    // The code of a call whose session the server no longer renews (revoked, or its
    // refresh token unknown): the account is signed out on this device.
    static constexpr const char* kSessionEnded = "session_ended";
    bool sessionEnded() const { return kind == Kind::server && code == QLatin1String(kSessionEnded); }

    // A failure of the way to the server rather than an answer from it.
    bool isTransport() const { return kind == Kind::network || kind == Kind::timeout || kind == Kind::offline; }

    static CloudError offline();
    static CloudError network(const QString& message);
    static CloudError timedOut(std::chrono::milliseconds allowance);
    static CloudError server(int status, const QString& code, const QString& message);
    static CloudError invalid(const QString& message);
};

// The answer of one cloud call: a value or a CloudError.
template <typename T>
class CloudResult {
public:
    CloudResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    CloudResult(CloudError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const CloudError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, CloudError> state_;
};

// A call that answers nothing but success.
struct CloudDone {};
using CloudStatus = CloudResult<CloudDone>;
