#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace gateway {

// A PostgreSQL cluster in a temporary folder, reachable only through a unix socket in that folder,
// loaded with the cloud schema's migrations. When run as root the server runs as `postgres`.
class ThrowawayDatabase {
public:
    ThrowawayDatabase();
    ~ThrowawayDatabase();

    bool start(QString* error);
    // Applies every *.sql file of the folder in name order.
    bool migrate(const QString& folder, QString* error);
    void stop();
    QByteArray conninfo() const;
    bool isRunning() const { return running_; }

private:
    bool run(const QString& program, const QStringList& arguments, QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    QString bindir_;
    bool asPostgres_ = false;
    bool running_ = false;
};

} // namespace gateway
