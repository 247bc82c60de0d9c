#pragma once

#include "l10n/AppLocalizations.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The interface language of the process.
//
// - selected: the language the user chose, stored under the preference `app_language`; absent
//   means the device's languages decide. Previewing changes it without storing it.
// - effective: the language of texts built without a screen (documents, exports, reminders,
//   service messages). Italian until `load`, then the chosen language or the device's; the shell
//   keeps it equal to the language the screens show through `adopt`.
//
// `changed` is emitted whenever `selected` changes (load, select, preview, revert); the shell
// rebuilds in the new language and adopts it, and the reminders are rescheduled in it.
class AppLocale : public QObject {
    Q_OBJECT

public:
    static AppLocale& instance();

    // The preference key of the chosen language.
    static QString preferenceKey() { return QStringLiteral("app_language"); }

    // Reads `app_language`: a value that is exactly one of the eight codes selects that language,
    // anything else reads as absent (and stays stored). The effective language becomes the selected
    // one, or the device's.
    static void load();

    static std::optional<QString> selected();
    static QString effectiveCode();
    static QLocale effectiveLocale() { return QLocale(effectiveCode()); }

    // Stores the choice (nothing removes `app_language`) and makes it the selected language; ends a
    // preview. An unsupported code changes nothing and returns false; otherwise returns whether the
    // choice was durably stored (the session follows it either way).
    static bool select(const std::optional<QString>& code);

    // Makes a language the selected one without storing it, while the user confirms it; `revert`
    // goes back to the language selected before the first preview, `select` keeps the new one.
    // An unsupported code is ignored. Returns the code it was given.
    static std::optional<QString> preview(const std::optional<QString>& code);
    static void revert();
    static bool previewing();

    // The first device language (in the list's order) that the application supports, comparing
    // the language part only; English when there is none.
    static QString resolve(const QStringList& deviceLanguages);
    // The language the screens show: the selected one, or the device's.
    static QString resolvedCode();
    // Makes a supported language the effective one (the shell calls it with the language it shows).
    static void adopt(const QString& code);

    // The catalog for code without a screen: the effective language's.
    static const AppLocalizations& texts();
    // The catalog of the nearest scope above `context` that has a language (see
    // setContextLanguage), or Italian when there is none.
    static const AppLocalizations& textsOf(const QObject* context);
    static void setContextLanguage(QObject* scope, const QString& code);

    // The device's preferred languages, most preferred first (QLocale::system().uiLanguages()).
    static QStringList deviceLanguages();
    using DeviceLanguagesProvider = std::function<QStringList()>;
    // Replaces where the device's languages come from; nullptr restores the system's.
    static void setDeviceLanguagesProvider(DeviceLanguagesProvider provider);

    // Back to the state at process start: nothing selected, Italian in effect, no preview, the
    // system's device languages.
    static void reset();

Q_SIGNALS:
    void changed();

private:
    AppLocale() = default;
    void setSelected(const std::optional<QString>& code);

    std::optional<QString> selected_;
    QString effective_ = QStringLiteral("it");
    std::optional<std::optional<QString>> beforePreview_;
    DeviceLanguagesProvider deviceLanguages_;
};
