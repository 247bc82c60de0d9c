#pragma once

#include "platform/cloud/CloudSettings.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

namespace gateway {
class Gateway;
class ThrowawayDatabase;
} // namespace gateway

// The gateway as a process of its own, over the local cloud's database with its key and token
// secret: an account signed in through either gateway is the same account. A test holds it as a
// server that stops answering (SIGSTOP): connections are still taken by the system and the
// requests sent meanwhile wait in its sockets, to be served when it goes on (SIGCONT).
class GatewayProcess {
public:
    ~GatewayProcess();
    CloudSettings settings() const;
    void hold();
    void release();

private:
    friend class LocalCloud;
    QTemporaryDir dir_;
    QProcess process_;
    QUrl url_;
    bool held_ = false;
};

// The real local cloud for client tests: a throwaway PostgreSQL loaded with the
// schema's migrations and the gateway in front of it on 127.0.0.1. A suite starts it
// once (it takes a few seconds) and each case uses accounts of its own.
class LocalCloud {
public:
    static constexpr const char* kApiKey = "vk_local_0123456789abcdefghijklmnopqrstu";

    LocalCloud();
    ~LocalCloud();

    // False with the reason when PostgreSQL cannot run here (the suite then skips).
    bool start(QString* error);
    // Stops the gateway and starts a new one on the same port, over the same database.
    bool restartGateway(QString* error);
    void stopGateway();

    // A gateway process over the same database; null with the reason when it cannot start.
    std::unique_ptr<GatewayProcess> gatewayProcess(QString* error);

    // Another gateway over the same database whose sign-ups wait for the mail link.
    std::unique_ptr<gateway::Gateway> confirmingGateway(QString* error);
    // Another gateway over the same database that issues and checks tokens by `nowSecs`
    // (seconds since the epoch): the server's clock, apart from the application's.
    std::unique_ptr<gateway::Gateway> gatewayWithClock(std::function<qint64()> nowSecs, QString* error);
    // The settings that reach `gateway` (one of the above).
    static CloudSettings settingsOf(const gateway::Gateway& gateway);

    CloudSettings settings() const;
    QString mailDir() const { return dir_.filePath(QStringLiteral("mail")); }
    // Runs SQL with the database owner's rights; the first value of the first row.
    QByteArray sql(const QByteArray& statement, const QList<QByteArray>& params = {});

private:
    std::unique_ptr<gateway::Gateway> makeGateway(bool confirmEmail, quint16 port, QString* error,
                                                  std::function<qint64()> nowSecs = {});

    QTemporaryDir dir_;
    std::unique_ptr<gateway::ThrowawayDatabase> db_;
    std::unique_ptr<gateway::Gateway> gateway_;
    quint16 port_ = 0;
};

// A suite sharing one local cloud: started before the suite's first case and stopped after
// its last. When it cannot start, `cloud_` stays null and `startError_` says why, for the
// cases to skip with.
template <class Base>
class LocalCloudSuite : public Base {
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        cloud_ = new LocalCloud;
        if (!cloud_->start(&startError_)) {
            delete cloud_;
            cloud_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete cloud_;
        cloud_ = nullptr;
        Base::TearDownTestSuite();
    }

    static inline LocalCloud* cloud_ = nullptr;
    static inline QString startError_;
};
