/*
 * Keeps one process-wide language choice and finds the catalog that goes with it. load, select,
 * preview and revert hand their result to setSelected, which announces real changes only. Of
 * these, load alone also moves the effective language; after the others it stays as it was until
 * adopt is called. textsOf prefers a language set on an object or its ancestors and otherwise
 * falls back to the effective one.
 */
#include "l10n/AppLocale.h"

#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QVariant>

namespace {

// The order in which supported languages are matched against the device's list.
const QStringList& resolutionOrder()
{
    // resolve returns these entries without asking isSupported, so a code added here must be in
    // supportedLanguageCodes too.
    static const QStringList order{QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"),
        QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("pl"), QStringLiteral("tr"), QStringLiteral("ja")};
    return order;
}

bool isSupported(const QString& code) { return supportedLanguageCodes().contains(code); }

constexpr const char* kContextLanguageProperty = "vkLanguage";

} // namespace

AppLocale& AppLocale::instance()
{
    static AppLocale locale;
    return locale;
}

void AppLocale::load()
{
    auto& self = instance();
    const std::optional<QString> stored = Preferences::store().getString(preferenceKey());
    std::optional<QString> code;
    if (stored && isSupported(*stored))
        code = *stored;
    // The preview is dropped and the effective language set before setSelected, so that a listener
    // of changed already reads both in their new state.
    self.beforePreview_.reset();
    self.effective_ = code ? *code : resolve(deviceLanguages());
    self.setSelected(code);
}

std::optional<QString> AppLocale::selected() { return instance().selected_; }

QString AppLocale::effectiveCode() { return instance().effective_; }

bool AppLocale::select(const std::optional<QString>& code)
{
    if (code && !isSupported(*code)) {
        qWarning().noquote() << "Lingua: codice non supportato" << *code;
        return false;
    }
    PreferenceStore& store = Preferences::store();
    const bool stored = code ? store.setString(preferenceKey(), *code) : store.remove(preferenceKey());
    if (!stored)
        qWarning().noquote() << "Lingua: scelta non salvata";
    auto& self = instance();
    self.beforePreview_.reset();
    self.setSelected(code);
    return stored;
}

std::optional<QString> AppLocale::preview(const std::optional<QString>& code)
{
    if (code && !isSupported(*code))
        return code;
    auto& self = instance();
    // The outer optional tells whether a preview is running, the inner one what was selected
    // before it, possibly nothing. With nothing selected, previewing de and then fr keeps the
    // first record, and revert returns to nothing.
    if (!self.beforePreview_)
        self.beforePreview_ = self.selected_;
    self.setSelected(code);
    return code;
}

void AppLocale::revert()
{
    auto& self = instance();
    if (!self.beforePreview_)
        return;
    // Copied out first, since the reset below destroys the held value.
    const std::optional<QString> former = *self.beforePreview_;
    self.beforePreview_.reset();
    self.setSelected(former);
}

bool AppLocale::previewing() { return instance().beforePreview_.has_value(); }

QString AppLocale::resolve(const QStringList& deviceLanguages)
{
    for (const QString& device : deviceLanguages) {
        // With the device list pt-BR, de-AT: pt matches nothing, de-AT is cut to de, and de is
        // returned.
        const QString language = CatalogTemplate::languageOf(device).toLower();
        for (const QString& supported : resolutionOrder()) {
            if (language == supported)
                return supported;
        }
    }
    return QStringLiteral("en");
}

QString AppLocale::resolvedCode()
{
    const auto chosen = selected();
    return chosen ? *chosen : resolve(deviceLanguages());
}

void AppLocale::adopt(const QString& code)
{
    if (isSupported(code))
        instance().effective_ = code;
}

const AppLocalizations& AppLocale::texts() { return lookupAppLocalizations(effectiveCode()); }

const AppLocalizations& AppLocale::textsOf(const QObject* context)
{
    for (const QObject* scope = context; scope; scope = scope->parent()) {
        const QVariant language = scope->property(kContextLanguageProperty);
        if (language.isValid() && isSupported(language.toString()))
            return lookupAppLocalizations(language.toString());
    }
    // A window of its own (a dialog, a page built before it is placed, an overlay) belongs to the
    // application all the same: it speaks the language in effect, which is Italian only until a
    // language is loaded.
    return texts();
}

void AppLocale::setContextLanguage(QObject* scope, const QString& code)
{
    // An invalid QVariant removes the dynamic property, so an unsupported code makes the scope
    // follow its ancestors again.
    if (scope)
        scope->setProperty(kContextLanguageProperty, isSupported(code) ? QVariant(code) : QVariant());
}

QStringList AppLocale::deviceLanguages()
{
    const auto& provider = instance().deviceLanguages_;
    return provider ? provider() : QLocale::system().uiLanguages();
}

void AppLocale::setDeviceLanguagesProvider(DeviceLanguagesProvider provider)
{
    instance().deviceLanguages_ = std::move(provider);
}

void AppLocale::reset()
{
    // Fields are written directly, not through setSelected, so listeners hear nothing of a reset.
    auto& self = instance();
    self.selected_.reset();
    self.effective_ = QStringLiteral("it");
    self.beforePreview_.reset();
    self.deviceLanguages_ = nullptr;
}

void AppLocale::setSelected(const std::optional<QString>& code)
{
    // Confirming a previewed language with select stops here: the preview has already announced
    // it.
    if (selected_ == code)
        return;
    selected_ = code;
    Q_EMIT changed();
}
