/*
 * Converts staff records to and from JSON and ranks roles for sorting. Reading fills the fields
 * key by key and gives a record without an id a new one; writing puts the same keys back and
 * leaves out optional fields that are unset. The list of role words doubles as the sort table,
 * because a word's position in it is its rank.
 */
#include "models/StaffMember.h"

#include "core/Ids.h"
#include "models/RecordJson.h"

QString StaffMember::newStaffId()
{
    return Ids::withLetter(u's');
}

const QStringList& StaffMember::roleWords()
{
    // The order is data: inserting or moving a word shifts the rank of the words after it, and
    // respelling one makes records stored with the old text count as free text.
    static const QStringList words {
        QStringLiteral("Presidente"),
        QStringLiteral("Vicepresidente"),
        QStringLiteral("Dirigente"),
        QStringLiteral("Team manager"),
        QStringLiteral("Allenatore"),
        QStringLiteral("Secondo allenatore"),
        QStringLiteral("Terzo allenatore"),
        QStringLiteral("Assistente allenatore"),
        QStringLiteral("Preparatore atletico"),
        QStringLiteral("Personal trainer"),
        QStringLiteral("Fisioterapista"),
        QStringLiteral("Medico sociale"),
        QStringLiteral("Scoutman"),
        QStringLiteral("Segnapunti"),
    };
    return words;
}

int StaffMember::rankOf(const QString& role)
{
    const qsizetype i = roleWords().indexOf(role);
    // "Dirigente" gives 2, while "dirigente" is not found and gives the list size, 14.
    return i < 0 ? int(roleWords().size()) : int(i);
}

StaffMember StaffMember::fromJson(const Json& obj, bool* madeId)
{
    if (!obj.is_object())
        throw JsonFormatError("a staff member is not an object");
    StaffMember s;
    s.id = json::optString(obj, "id").value_or(QString());
    if (s.id.isEmpty()) {
        s.id = newStaffId();
        // The flag is set but not reset here, so the caller must start it at false and may share
        // it between records.
        if (madeId)
            *madeId = true;
    }
    s.firstName = json::optString(obj, "firstName").value_or(QString());
    s.lastName = json::optString(obj, "lastName").value_or(QString());
    s.role = json::optString(obj, "role").value_or(QString());
    s.email = json::optString(obj, "email");
    s.phone = json::optString(obj, "phone");
    s.birthDate = recordjson::lenientDate(obj, "birthDate");
    s.size = json::optString(obj, "size");
    return s;
}

Json StaffMember::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["firstName"] = json::fromQString(firstName);
    o["lastName"] = json::fromQString(lastName);
    o["role"] = json::fromQString(role);
    if (email)
        o["email"] = json::fromQString(*email);
    if (phone)
        o["phone"] = json::fromQString(*phone);
    if (birthDate)
        o["birthDate"] = json::fromQString(birthDate->toIso());
    if (size)
        o["size"] = json::fromQString(*size);
    return o;
}

QString StaffMember::fullName() const
{
    // Trimming drops the joining space when one name is empty, so "" and "Rossi" give "Rossi".
    return (firstName + u' ' + lastName).trimmed();
}
