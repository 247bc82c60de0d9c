#pragma once

#include "platform/cloud/CloudSettings.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

namespace gateway {
class Gateway;
class ThrowawayDatabase;
} // namespace gateway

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

    // Another gateway over the same database whose sign-ups wait for the mail link.
    std::unique_ptr<gateway::Gateway> confirmingGateway(QString* error);
    // The gateway as a program of its own over the same database, for a test that holds it up
    // (SIGSTOP) as a server that stops answering while requests reach it. `settings` reach it;
    // null with the reason when it did not start.
    std::unique_ptr<QProcess> gatewayProcess(CloudSettings* settings, QString* error);

    CloudSettings settings() const;
    QString mailDir() const { return dir_.filePath(QStringLiteral("mail")); }
    // Runs SQL with the database owner's rights; the first value of the first row.
    QByteArray sql(const QByteArray& statement, const QList<QByteArray>& params = {});

private:
    std::unique_ptr<gateway::Gateway> makeGateway(bool confirmEmail, quint16 port, QString* error);
    static constexpr const char* kJwtSecret = "a-test-secret-of-enough-length-for-hs256-signing";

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
