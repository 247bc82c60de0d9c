#pragma once

// Accounts of the real local cloud for service tests: each person signs up once and
// keeps a session file of his own, and "acting as" someone installs the process's
// client over that file, so the services under test run as that person exactly as
// they do in the application (their client is BackendClient::current()).
#include "platform/cloud/BackendClient.h"
#include "support/LocalCloud.h"
#include "support/Waits.h"

#include <QDir>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace cloudtest {

struct Person {
    QString id;
    QString email;
    QString sessionFile;
};

// Collects the one answer of a callback; wait() lets events run until it came.
template <typename T>
class Answer {
public:
    std::function<void(T)> callback()
    {
        return [this](T value) { value_.emplace(std::move(value)); };
    }
    [[nodiscard]] bool wait() { return uitest::waitUntil([this] { return value_.has_value(); }, std::chrono::seconds(20)); }
    T& operator*() { return *value_; }
    T* operator->() { return &*value_; }

private:
    std::optional<T> value_;
};

class People {
public:
    People(LocalCloud& cloud, QString folder) : cloud_(cloud), folder_(std::move(folder)) {}
    ~People() { BackendClient::install(nullptr); }

    // A new account (a fresh address per call) with names and a role in its sign-up data.
    Person signUp(const QString& first, const QString& last = {}, const QString& role = QStringLiteral("coach"))
    {
        Person p;
        p.email = QStringLiteral("%1.%2@example.org").arg(first.toLower()).arg(++serial_);
        p.sessionFile = QDir(folder_).filePath(QStringLiteral("session-%1.json").arg(serial_));
        BackendClient& client = install(p.sessionFile);
        QJsonObject meta{{QStringLiteral("role"), role}, {QStringLiteral("first_name"), first}};
        if (!last.isEmpty())
            meta.insert(QStringLiteral("last_name"), last);
        Answer<CloudResult<CloudUser>> a;
        client.signUp(p.email, QStringLiteral("correct horse"), meta, {}, a.callback());
        EXPECT_TRUE(a.wait());
        EXPECT_TRUE(a->ok()) << (a->ok() ? std::string() : a->error().message.toStdString());
        if (a->ok())
            p.id = a->value().id;
        return p;
    }

    void makeAdmin(const Person& p) { cloud_.sql("insert into public.admins (user_id) values ($1::uuid)", {p.id.toUtf8()}); }

    // The process's client now runs with that person's session.
    BackendClient& actAs(const Person& p) { return install(p.sessionFile); }
    // A client with no session at all.
    BackendClient& actAsNobody() { return install(QDir(folder_).filePath(QStringLiteral("nobody-%1.json").arg(++serial_))); }

private:
    BackendClient& install(const QString& sessionFile)
    {
        transports_.push_back(std::make_unique<TimeoutHttpClient>());
        auto client = std::make_unique<BackendClient>(cloud_.settings(), transports_.back().get(), sessionFile);
        EXPECT_EQ(client->initialize(), std::nullopt);
        BackendClient* raw = client.get();
        BackendClient::install(std::move(client));
        return *raw;
    }

    LocalCloud& cloud_;
    QString folder_;
    // Transports outlive the clients installed over them.
    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
    static inline int serial_ = 0;
};

// A suite on the shared local cloud whose cases act as people of their own: people() signs them
// up on first use; each case drops them (and with them the process's client) in its TearDown.
template <class Base>
class PeopleSuite : public LocalCloudSuite<Base> {
protected:
    People& people()
    {
        if (!people_)
            people_ = std::make_unique<People>(*this->cloud_, this->configDir());
        return *people_;
    }

    std::unique_ptr<People> people_;
};

} // namespace cloudtest
