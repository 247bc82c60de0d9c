#pragma once

#include <QString>
#include <QUrl>

// Where the event editor looks up addresses: the address search service (its base
// address; requests go to "/search") and the product site named in the User-Agent
// header the service asks callers for. Build settings, taken from
// VK_ADDRESS_LOOKUP_URL and VK_SITE_URL when those are set. An empty service
// address turns the suggestions off; so does one that is not https (plain http is
// accepted only on the loopback interface), since typed addresses leave the
// machine.
struct AddressLookupSettings {
    QUrl service;
    QString site;

    static const AddressLookupSettings& current();
    static void setCurrent(const AddressLookupSettings& settings); // tests and build settings
    static AddressLookupSettings standard();

    bool enabled() const;
    // "VolleyKelm/1.1 (<site>)".
    QByteArray userAgent() const;
    // The search request for a text already trimmed: q, format, limit, addressdetails
    // and countrycodes, in that order.
    QUrl searchUrl(const QString& text) const;
};
