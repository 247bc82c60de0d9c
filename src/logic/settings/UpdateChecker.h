#pragma once

#include "logic/settings/UpdateInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QObject;

// Once per start: asks the product site for its version manifest and, when it names
// a newer release than the running one, hands it to whoever offers the update.
// Best effort throughout: every failure ends the check silently and leaves the
// stored snooze as it was.
class UpdateChecker {
public:
    static constexpr std::chrono::milliseconds kTimeout{6000};   // the whole response
    static constexpr qint64 kSnoozeMillis = 48LL * 3600 * 1000;
    // Far above any manifest; a bigger answer is not one.
    static constexpr qint64 kMaxManifestBytes = 64 * 1024;

    static QString snoozeKey() { return QStringLiteral("update_snooze_until"); }
    static QString currentVersion();

    // The numeric parts of a version: the text before the first "+", split at ".",
    // each piece read from its first run of digits (0 when it has none or it does not
    // fit in 64 bits), so "8-rc1" reads 8 and not 81.
    static QList<qint64> parts(const QString& version);
    // Whether `latest` is strictly newer; missing parts count as 0.
    static bool isNewer(const QString& current, const QString& latest);

    // The manifest in `body`, or nothing when it is not a JSON object, `latest` is
    // missing or blank, or any key read holds something other than text.
    static std::optional<UpdateInfo> readManifest(const QByteArray& body, const QUrl& manifest,
                                                  const QString& storePage);
    // The addresses UPDATE tries, in order: the store's details link and `play` on
    // Android, else `url`. Only https links are offered; one that is not falls back to
    // the product site's manifest address when that is https.
    static QList<QUrl> updateTargets(bool android, const QString& play, const QString& url);
    // Only an https manifest is asked for (plain http only on the loopback interface).
    static bool manifestAllowed(const QUrl& manifest);

    // A stored snooze instant that the current time has not reached yet.
    static bool snoozed();
    // "Not now": no check until 48 hours from now. False when it could not be stored.
    static bool snooze();

    // One GET of the manifest, the whole answer within kTimeout; nothing on any
    // failure. `done` is called once, and never after `context` is gone.
    static void fetch(QObject* context, std::function<void(std::optional<UpdateInfo>)> done);
    // The whole check: snooze, fetch, comparison; `offer` runs only for a newer
    // release and only while `context` is alive.
    static void check(QObject* context, std::function<void(const UpdateInfo&)> offer);
};
