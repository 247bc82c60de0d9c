/*
 * Reads, writes and copies roster players, and grades how close their medical certificate is to
 * expiry. Reading tolerates missing keys and makes an id where none is stored. Copying starts from
 * the whole player and applies just the changes that are set. The certificate status is derived
 * from the current date on each call and is not stored, so it can change without the record
 * changing.
 */
#include "models/TeamPlayer.h"

#include "core/Clock.h"
#include "core/Ids.h"
#include "models/RecordJson.h"

#include <QTimeZone>

QString TeamPlayer::newPlayerId()
{
    return Ids::withLetter(u'p');
}

TeamPlayer TeamPlayer::fromJson(const Json& obj, bool* madeId)
{
    if (!obj.is_object())
        throw JsonFormatError("a roster player is not an object");
    TeamPlayer p;
    p.id = json::optString(obj, "id").value_or(QString());
    if (p.id.isEmpty()) {
        // Made before the other fields are read, so a wrong type further down still throws after
        // the flag was set; the flag means something only when the call returns.
        p.id = newPlayerId();
        if (madeId)
            *madeId = true;
    }
    p.firstName = json::optString(obj, "firstName").value_or(QString());
    p.lastName = json::optString(obj, "lastName").value_or(QString());
    // A missing number becomes 0, the same value as the member's default, so the two cannot be
    // told apart afterwards.
    p.number = recordjson::optIntIn(obj, "number").value_or(0);
    p.roles = json::optStringList(obj, "roles");
    p.size = json::optString(obj, "size");
    p.weight = json::optNumber(obj, "weight");
    p.height = json::optNumber(obj, "height");
    p.jump = json::optNumber(obj, "jump");
    p.email = json::optString(obj, "email");
    p.phone = json::optString(obj, "phone");
    p.birthDate = recordjson::lenientDate(obj, "birthDate");
    p.medCertB64 = json::optString(obj, "medCertB64");
    p.medCertExpiry = recordjson::lenientDate(obj, "medCertExpiry");
    p.note = json::optString(obj, "note");
    return p;
}

Json TeamPlayer::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["firstName"] = json::fromQString(firstName);
    o["lastName"] = json::fromQString(lastName);
    o["number"] = number;
    Json r = Json::array();
    for (const QString& role : roles)
        r.push_back(json::fromQString(role));
    o["roles"] = std::move(r);
    if (size)
        o["size"] = json::fromQString(*size);
    o["weight"] = recordjson::numberOrNull(weight);
    o["height"] = recordjson::numberOrNull(height);
    o["jump"] = recordjson::numberOrNull(jump);
    o["email"] = recordjson::textOrNull(email);
    o["phone"] = recordjson::textOrNull(phone);
    // An unset birth date is written as an explicit null, whereas an unset size, certificate,
    // expiry or note leaves its key out. Readers of the stored form must accept both ways of
    // saying "no value".
    o["birthDate"] = birthDate ? json::fromQString(birthDate->toIso()) : Json(nullptr);
    if (medCertB64)
        o["medCertB64"] = json::fromQString(*medCertB64);
    if (medCertExpiry)
        o["medCertExpiry"] = json::fromQString(medCertExpiry->toIso());
    if (note)
        o["note"] = json::fromQString(*note);
    return o;
}

TeamPlayer TeamPlayer::copyWith(const TeamPlayerChanges& c) const
{
    TeamPlayer p = *this;
    // An empty id in the changes asks for a fresh one, so this step cannot leave the copy without
    // an id.
    if (c.id)
        p.id = c.id->isEmpty() ? newPlayerId() : *c.id;
    if (c.firstName)
        p.firstName = *c.firstName;
    if (c.lastName)
        p.lastName = *c.lastName;
    if (c.number)
        p.number = *c.number;
    if (c.roles)
        p.roles = *c.roles;
    // The outer optional says whether to change the height, the inner one is the new value.
    // Dereferencing once therefore copies an empty inner value too, which clears the field.
    if (c.height)
        p.height = *c.height;
    if (c.medCertB64)
        p.medCertB64 = *c.medCertB64;
    if (c.medCertExpiry)
        p.medCertExpiry = *c.medCertExpiry;
    return p;
}

QString TeamPlayer::fullName() const
{
    return (firstName + u' ' + lastName).trimmed();
}

std::optional<int> TeamPlayer::medCertDaysLeft() const
{
    // A date object that is present but null counts as no expiry, which keeps it out of the day
    // arithmetic below.
    if (!medCertExpiry || medCertExpiry->isNull())
        return std::nullopt;
    // Calendar days on both sides, so the count does not drift across daylight-saving changes.
    const QDate today = Clock::now().date();
    // The count is positive while the expiry lies ahead: tomorrow gives 1, today 0, yesterday -1.
    // The certificate thus still counts as unexpired on its expiry day.
    return int(today.daysTo(medCertExpiry->date()));
}

std::optional<MedCertStatus> TeamPlayer::medCertStatus() const
{
    const auto days = medCertDaysLeft();
    if (!days)
        return std::nullopt;
    return medCertStatusForDays(*days);
}

MedCertStatus medCertStatusForDays(int daysLeft)
{
    // The tests run from the lowest limit up, so each needs only its upper bound. With the 90 test
    // before the 30 test, 10 days left would come out as expiring instead of critical.
    if (daysLeft < 0)
        return MedCertStatus::expired;
    if (daysLeft <= 30)
        return MedCertStatus::critical;
    if (daysLeft <= 90)
        return MedCertStatus::expiring;
    return MedCertStatus::valid;
}
