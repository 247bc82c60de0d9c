/*
 * Builds the CloudError values callers tell apart by kind; only a server error carries an HTTP
 * status and takes its code from the caller.
 */
#include "platform/cloud/CloudError.h"

CloudError CloudError::offline()
{
    return CloudError{Kind::offline, 0, QStringLiteral("offline"), QStringLiteral("offline"), {}};
}

CloudError CloudError::network(const QString& message)
{
    return CloudError{Kind::network, 0, QStringLiteral("network"), message, {}};
}

CloudError CloudError::timedOut(std::chrono::milliseconds allowance)
{
    // Whole seconds, rounded down: 2500 ms reads as 2 in the message, while the allowance field
    // keeps the exact limit.
    const qint64 seconds = allowance.count() / 1000;
    return CloudError{Kind::timeout, 0, QStringLiteral("timeout"),
                      QStringLiteral("Il server non ha risposto entro ") + QString::number(seconds) + QStringLiteral(" secondi."),
                      allowance};
}

CloudError CloudError::server(int status, const QString& code, const QString& message)
{
    return CloudError{Kind::server, status, code, message, {}};
}

CloudError CloudError::invalid(const QString& message)
{
    return CloudError{Kind::invalid, 0, QStringLiteral("invalid"), message, {}};
}
