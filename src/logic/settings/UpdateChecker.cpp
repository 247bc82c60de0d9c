/*
 * Asks for the version manifest, reads it, compares versions and works out which addresses an
 * update opens. check stops early while a snooze is running, otherwise goes through fetch, which
 * starts a ManifestRequest for an allowed address; the request collects the body, passes it to
 * readManifest and answers once through finish. Only then does check compare the versions and call
 * offer. A failed request or an unusable manifest travels the same path as an empty optional, so
 * callers have a single case to handle.
 */
#include "logic/settings/UpdateChecker.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "core/Json.h"
#include "logic/settings/AppVersion.h"
#include "logic/settings/UpdateSettings.h"
#include "platform/PreferenceStore.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// The first run of ASCII digits in a piece, or 0.
qint64 firstNumber(QStringView piece)
{
    // In "rc10b2" start stops at 2 and end at 4, giving 10; the later 2 is ignored. A run too long
    // for qint64 makes toLongLong fail and counts as 0.
    qsizetype start = 0;
    while (start < piece.size() && !(piece[start] >= u'0' && piece[start] <= u'9'))
        ++start;
    qsizetype end = start;
    while (end < piece.size() && piece[end] >= u'0' && piece[end] <= u'9')
        ++end;
    if (start == end)
        return 0;
    bool ok = false;
    const qint64 value = piece.mid(start, end - start).toLongLong(&ok);
    return ok ? value : 0;
}

enum class Field { absent, text, wrongType };

// A key's value: absent (missing or null), text (trimmed) or of another type.
Field readText(const Json& object, const char* key, QString& out)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return Field::absent;
    if (!found->is_string())
        return Field::wrongType;
    out = QString::fromStdString(found->get<std::string>()).trimmed();
    return Field::text;
}

bool isHttps(const QUrl& url)
{
    // An address with a user name or password before the host is refused too, as is one without a
    // host.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// One manifest request: owns its network access and its time-out, and goes once it
// has answered.
class ManifestRequest : public QObject {
public:
    // A child of `context`: when the context goes first, the request goes with it
    // and nobody is called back.
    ManifestRequest(QObject* context, std::function<void(std::optional<UpdateInfo>)> done)
        : QObject(context), done_(std::move(done))
    {
        connect(&timer_, &ClockTimer::timeout, this, [this] { finish(std::nullopt); });
    }

    void start(const QUrl& manifest)
    {
        manifest_ = manifest;
        QNetworkRequest request(manifest);
        // A redirect is an answer other than 200, as the check expects.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        reply_ = network_.get(request);
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            // Checked before reading, so body_ does not grow past the limit here: with 60000 bytes
            // held and 6000 waiting, 66000 exceeds 65536 and the request ends with nothing.
            if (reply_ && reply_->bytesAvailable() + body_.size() > UpdateChecker::kMaxManifestBytes)
                finish(std::nullopt);
            else if (reply_)
                body_ += reply_->readAll();
        });
        connect(reply_, &QNetworkReply::finished, this, [this] { replied(); });
        // Started once and not restarted as data arrives, so a slow but steady answer is cut off
        // too.
        timer_.start(UpdateChecker::kTimeout);
    }

private:
    void replied()
    {
        if (!reply_)
            return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply_->error() != QNetworkReply::NoError || status != 200) {
            finish(std::nullopt);
            return;
        }
        // Bytes may still be waiting that no readyRead has taken, so they are added and the limit
        // is tested again.
        body_ += reply_->readAll();
        if (body_.size() > UpdateChecker::kMaxManifestBytes) {
            finish(std::nullopt);
            return;
        }
        finish(UpdateChecker::readManifest(body_, manifest_, UpdateSettings::current().storePage));
    }

    void finish(std::optional<UpdateInfo> info)
    {
        if (finished_)
            return;
        finished_ = true;
        timer_.stop();
        if (reply_) {
            // reply_ is cleared and the connections are cut before abort, because abort can emit
            // finished and would otherwise lead back into replied. deleteLater is used because
            // this can run inside one of the reply's own signals.
            QNetworkReply* reply = reply_;
            reply_ = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        // done is moved out and called last: it may destroy the context and this request with it,
        // so no member is touched afterwards.
        auto done = std::move(done_);
        deleteLater();
        if (done)
            done(std::move(info));
    }

    std::function<void(std::optional<UpdateInfo>)> done_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    ClockTimer timer_;
    QUrl manifest_;
    QByteArray body_;
    bool finished_ = false;
};

} // namespace

QString UpdateChecker::currentVersion() { return AppVersion::current(); }

QList<qint64> UpdateChecker::parts(const QString& version)
{
    // The "+" and what follows are cut off first, so "1.8.8+5" gives 1, 8, 8 and builds of one
    // version compare as equal.
    const qsizetype plus = version.indexOf(u'+');
    const QStringView head = plus < 0 ? QStringView(version) : QStringView(version).left(plus);
    QList<qint64> numbers;
    for (QStringView piece : head.split(u'.'))
        numbers << firstNumber(piece);
    return numbers;
}

bool UpdateChecker::isNewer(const QString& current, const QString& latest)
{
    const QList<qint64> a = parts(current);
    const QList<qint64> b = parts(latest);
    // The first differing part decides: from "1.9" to "1.10" it is 10 against 9, so newer, while
    // "1.8" and "1.8.0" run through without a difference and give false.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return y > x;
    }
    return false;
}

std::optional<UpdateInfo> UpdateChecker::readManifest(const QByteArray& body, const QUrl& manifest,
                                                      const QString& storePage)
{
    Json object;
    try {
        object = json::parseLimited(body, JsonLimits{kMaxManifestBytes, 16});
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!object.is_object())
        return std::nullopt;
    QString latest, url, play, note;
    const Field latestField = readText(object, "latest", latest);
    const Field urlField = readText(object, "url", url);
    const Field playField = readText(object, "play", play);
    const Field noteField = readText(object, "note", note);
    // One value of the wrong type rejects the whole manifest, even under an optional key: a
    // numeric note loses a valid latest as well.
    for (Field field : {latestField, urlField, playField, noteField}) {
        if (field == Field::wrongType)
            return std::nullopt;
    }
    if (latestField == Field::absent || latest.isEmpty())
        return std::nullopt;
    UpdateInfo info;
    info.latest = latest;
    // A blank url counts as missing, and so does a blank play; a blank note is kept as present but
    // empty.
    info.url = urlField == Field::text && !url.isEmpty() ? url : manifest.toString();
    info.play = playField == Field::text && !play.isEmpty() ? play : storePage;
    if (noteField == Field::text)
        info.note = note;
    return info;
}

QList<QUrl> UpdateChecker::updateTargets(bool android, const QString& play, const QString& url)
{
    // Addresses from the manifest decide what another application opens: only web
    // pages are handed on, whatever else a tampered manifest names.
    const UpdateSettings& settings = UpdateSettings::current();
    auto webPage = [&settings](const QString& text) -> std::optional<QUrl> {
        const QUrl link(text, QUrl::StrictMode);
        if (isHttps(link))
            return link;
        // A link that is not https is replaced by the manifest address; when that is not https
        // either, as with a plain http manifest on loopback, nothing is added, so the list may be
        // empty off Android.
        if (isHttps(settings.manifest))
            return settings.manifest;
        return std::nullopt;
    };
    QList<QUrl> targets;
    if (android) {
        targets << QUrl(QStringLiteral("market://details?id=") + settings.applicationId);
        if (auto page = webPage(play))
            targets << *page;
        return targets;
    }
    if (auto page = webPage(url))
        targets << *page;
    return targets;
}

bool UpdateChecker::manifestAllowed(const QUrl& manifest)
{
    if (isHttps(manifest))
        return true;
    return manifest.isValid() && manifest.scheme() == QLatin1String("http") && isLoopback(manifest);
}

bool UpdateChecker::snoozed()
{
    const std::optional<qint64> until = Preferences::store().getInt(snoozeKey());
    return until && Clock::nowMillis() < *until;
}

bool UpdateChecker::snooze()
{
    return Preferences::store().setInt(snoozeKey(), Clock::nowMillis() + kSnoozeMillis);
}

void UpdateChecker::fetch(QObject* context, std::function<void(std::optional<UpdateInfo>)> done)
{
    const QUrl manifest = UpdateSettings::current().manifest;
    // A refused address calls done at once, before fetch returns, and no request is made;
    // otherwise the answer comes later from the event loop.
    if (!manifestAllowed(manifest)) {
        if (done)
            done(std::nullopt);
        return;
    }
    (new ManifestRequest(context, std::move(done)))->start(manifest);
}

void UpdateChecker::check(QObject* context, std::function<void(const UpdateInfo&)> offer)
{
    if (snoozed())
        return;
    QPointer<QObject> alive(context);
    fetch(context, [alive, offer = std::move(offer)](std::optional<UpdateInfo> info) {
        // alive is empty for a null context too, so nothing is offered then; an equal or older
        // version ends here as well.
        if (!info || !alive || !isNewer(currentVersion(), info->latest))
            return;
        if (offer)
            offer(*info);
    });
}
