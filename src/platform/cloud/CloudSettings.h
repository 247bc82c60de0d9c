#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Where the cloud lives: the project's address and its publishable key. Both come
// from the environment (VK_BACKEND_URL and VK_BACKEND_KEY; VK_CLOUD_URL and
// VK_CLOUD_KEY, as the local gateway prints them, are read when those are unset).
// Empty means offline, the default.
struct CloudSettings {
    QUrl url;
    QString key;

    static CloudSettings fromEnvironment();

    bool configured() const { return !url.isEmpty() && !key.isEmpty(); }
    // Why these settings cannot be used, or nothing. The key and the session travel
    // with every request, so the address must be https (plain http only on this
    // machine's loopback interface) and carry no credentials, query or fragment.
    std::optional<QString> problem() const;
    // The address without a trailing slash, to append the service paths to.
    QString base() const;
};
