#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class AppLocalizations;

// The errors shown under a form's e-mail and phone fields.
struct ContactErrors {
    std::optional<QString> email;
    std::optional<QString> phone;
    bool any() const { return email || phone; }
};

// The checks of typed e-mail addresses and phone numbers, and the call and mail
// links made from stored ones. Stored contacts may come from files and other
// accounts, so a link is only made from a value that passes the checks and is
// built part by part, never by pasting text into a link.
class ContactRules {
public:
    // local@domain.tld with the usual characters and a top-level part of two or
    // more letters, on the trimmed text.
    static bool isValidEmail(const QString& text);
    // At least 6 digits, whatever else the text holds.
    static bool isValidPhone(const QString& text);

    // Both checks of a form at once, on trimmed texts (nothing for an empty one).
    static ContactErrors check(const std::optional<QString>& email, const std::optional<QString>& phone,
        const AppLocalizations& texts);

    // "tel:" with the phone without its spaces; nothing when it holds anything but
    // digits, "+", "-", ".", "(" and ")" or no digit at all.
    static std::optional<QUrl> callLink(const QString& phone);
    // "tel:" with only the digits and "+" of the stored phone; nothing without a digit.
    static std::optional<QUrl> dialLink(const QString& phone);
    // "mailto:" with the trimmed e-mail; nothing when it is not a valid address.
    static std::optional<QUrl> mailLink(const QString& email);
};
