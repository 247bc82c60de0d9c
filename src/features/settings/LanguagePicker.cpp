/*
 * Lets the user choose the application's language or leave it automatic, and tries the choice out
 * before it is kept. show() opens a sheet whose rows are matched to languages by position; the
 * chosen row goes to changeWithConfirmation(), which previews the language and asks. The answer
 * then either selects the choice or reverts to what was set before.
 */
#include "features/settings/LanguagePicker.h"

#include "features/settings/LanguageConfirmDialog.h"
#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/ChoiceSheet.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

namespace {

// Each language is named in itself, whatever language is on show, so that its speakers can find
// it.
const QHash<QString, QString>& ownNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("it"), QStringLiteral("Italiano")}, {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")},  {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},  {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},   {QStringLiteral("ja"), QStringLiteral("日本語")},
    };
    return names;
}

// Reduces a locale to its lower-case language, the form the rows are compared in. No selection
// gives an empty code, which stands for automatic.
QString codeOf(const std::optional<QString>& locale)
{
    return locale ? CatalogTemplate::languageOf(*locale).toLower() : QString();
}

} // namespace

// A code without an entry is shown as it is.
QString LanguagePicker::languageName(const QString& code) { return ownNames().value(code, code); }

const QStringList& LanguagePicker::pickerOrder()
{
    static const QStringList order{QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"),
                                   QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("pl"),
                                   QStringLiteral("tr"), QStringLiteral("ja")};
    return order;
}

QString LanguagePicker::currentLabel(const QWidget* context)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    const std::optional<QString> selected = AppLocale::selected();
    if (!selected)
        return t.appLanguageAutoWith(ownNames().value(AppLocale::effectiveCode()));
    return languageName(*selected);
}

void LanguagePicker::show(QWidget* context)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    const QString current = codeOf(AppLocale::selected());
    const QColor ink = AppColors::color(AppColors::seed);
    const QColor idle = AppColors::color(AppColors::muted);
    auto radio = [&](bool on) { return AppIcon::icon(on ? AppIconKind::radioOn : AppIconKind::radioUnchecked, on ? ink : idle); };

    std::vector<ChoiceSheet::Entry> entries;
    // The automatic row has to stay first: the sheet's callback takes index 0 for it and counts
    // the languages from 1.
    entries.push_back({t.appLanguageAuto(), t.appLanguageAutoHint(), radio(current.isEmpty()),
                       QStringLiteral("language-auto")});
    for (const QString& code : pickerOrder())
        entries.push_back({languageName(code), QString(), radio(current == code), QStringLiteral("language-") + code});

    QPointer<QWidget> opener(context);
    auto* sheet = new ChoiceSheet(t.appLanguageTitle(), QString(), entries,
                                  [opener](std::optional<int> chosen) {
                                      if (!chosen || !opener)
                                          return;
                                      std::optional<QString> choice;
                                      // Row 0 leaves `choice` empty, which means automatic; row 1
                                      // is pickerOrder()[0], Italian, and row 8 is Japanese.
                                      if (*chosen > 0)
                                          choice = pickerOrder().at(*chosen - 1);
                                      changeWithConfirmation(opener, choice);
                                  },
                                  context);
    sheet->setObjectName(QStringLiteral("languagePicker"));
    sheet->openSheet();
}

void LanguagePicker::changeWithConfirmation(QWidget* context, const std::optional<QString>& choice)
{
    const std::optional<QString> previous = AppLocale::selected();
    // Picking the marked row again asks nothing. Going from automatic to the language it already
    // shows does ask, since an empty code differs from "it".
    if (codeOf(previous) == codeOf(choice))
        return;
    // The language the user is looking at now is the one to go back to.
    const QString backName = ownNames().value(AppLocale::effectiveCode());
    // Previewed before the dialog is built, because the dialog reads its texts in its constructor
    // and has to ask in the new language.
    AppLocale::preview(choice);
    if (!context) {
        AppLocale::revert();
        return;
    }
    QPointer<QWidget> opener(context);
    auto* dialog = new LanguageConfirmDialog(backName, context);
    // The answer comes after this function has returned, and possibly after the opener's window is
    // gone, so the choice is copied and the opener guarded.
    dialog->setAnswer([opener, choice](bool keep) {
        if (!keep) {
            AppLocale::revert();
            return;
        }
        // The language stays for this session either way; the user hears when it will
        // not survive a restart.
        if (!AppLocale::select(choice) && opener)
            AppFeedback::problem(opener, AppLocale::textsOf(opener).settingsLanguageNotSaved());
    });
    dialog->open();
}
