#pragma once

// Two accounts on the local cloud for collaboration tests: the process's own client
// (the device under test) and a second client of its own (another member's device),
// with a shared team whose followers may chat and propose.
#include "platform/cloud/BackendClient.h"
#include "support/LocalCloud.h"
#include "support/Waits.h"

#include <QDir>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace collabtest {

using namespace std::chrono_literals;

// Waits for one cloud answer; an error when none came in time.
template <typename T, typename Call>
CloudResult<T> await(Call call)
{
    std::optional<CloudResult<T>> answer;
    call([&answer](CloudResult<T> result) { answer.emplace(std::move(result)); });
    if (!uitest::waitUntil([&] { return answer.has_value(); }, 30000ms))
        return CloudError::timedOut(30000ms);
    return *answer;
}

inline CloudResult<QJsonValue> rpc(BackendClient& client, const QString& name, const QJsonObject& parameters)
{
    return await<QJsonValue>([&](auto done) { client.rpc(name, parameters, done); });
}

inline bool signUp(BackendClient& client, const QString& email, const QString& role, const QString& firstName)
{
    const QJsonObject metadata { { QStringLiteral("role"), role }, { QStringLiteral("first_name"), firstName },
        { QStringLiteral("last_name"), QStringLiteral("Test") } };
    const CloudResult<CloudUser> user = await<CloudUser>(
        [&](auto done) { client.signUp(email, QStringLiteral("correct horse"), metadata, {}, done); });
    return user.ok() && client.sessionUser().has_value();
}

// Another device's client over its own transport and session file.
struct SecondDevice {
    std::unique_ptr<TimeoutHttpClient> transport = std::make_unique<TimeoutHttpClient>();
    std::unique_ptr<BackendClient> client;

    SecondDevice(const CloudSettings& settings, const QString& sessionFile)
        : client(std::make_unique<BackendClient>(settings, transport.get(), sessionFile))
    {
        EXPECT_EQ(client->initialize(), std::nullopt);
    }
    ~SecondDevice()
    {
        client.reset();
        transport.reset();
    }
};

// Runs the process's client with the session another device keeps in that file
// (the services that always speak for the process's account then speak for it).
// The transports outlive the clients installed over them.
struct ProcessAccount {
    std::vector<std::unique_ptr<TimeoutHttpClient>> transports;

    BackendClient& actAs(const CloudSettings& settings, const QString& sessionFile)
    {
        transports.push_back(std::make_unique<TimeoutHttpClient>());
        auto client = std::make_unique<BackendClient>(settings, transports.back().get(), sessionFile);
        EXPECT_EQ(client->initialize(), std::nullopt);
        BackendClient* raw = client.get();
        BackendClient::install(std::move(client));
        return *raw;
    }
    ~ProcessAccount() { BackendClient::install(nullptr); }
};

// Shares the local team `localTeamId` from `owner`, opens the data, chat, comments
// and proposals to followers, and lets `follower` join by the code. The online id.
inline QString shareAndFollow(BackendClient& owner, BackendClient& follower, const QString& localTeamId)
{
    const CloudResult<QJsonValue> team = rpc(owner, QStringLiteral("share_team"),
        { { QStringLiteral("p_name"), QStringLiteral("Volley Test") }, { QStringLiteral("p_local_ref"), localTeamId } });
    EXPECT_TRUE(team.ok()) << (team.ok() ? "" : team.error().message.toStdString());
    if (!team)
        return {};
    const QString onlineId = team.value().toObject().value(QStringLiteral("id")).toString();
    const QString code = team.value().toObject().value(QStringLiteral("join_code")).toString();
    const QJsonObject perms { { QStringLiteral("see_data"), true }, { QStringLiteral("chat"), true },
        { QStringLiteral("comment"), true }, { QStringLiteral("propose"), true } };
    EXPECT_TRUE(rpc(owner, QStringLiteral("set_group_permissions"),
        { { QStringLiteral("p_team"), onlineId }, { QStringLiteral("p_group"), QStringLiteral("follower") },
            { QStringLiteral("p_perms"), perms } })
                    .ok());
    EXPECT_TRUE(rpc(follower, QStringLiteral("follow_team_by_code"), { { QStringLiteral("p_code"), code } }).ok());
    return onlineId;
}

} // namespace collabtest
