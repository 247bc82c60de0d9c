#include "app/DataInUseNotice.h"

#include "l10n/AppLocale.h"
#include "platform/PreferenceStore.h"
#include "widgets/AlertDialog.h"

#include <QEventLoop>

const AppLocalizations& DataInUseNotice::textsFor(const QString& preferencesPath)
{
    const std::optional<QString> chosen = JsonFilePreferenceStore::peekString(preferencesPath, AppLocale::preferenceKey());
    const QString code = chosen && supportedLanguageCodes().contains(*chosen) ? *chosen
                                                                              : AppLocale::resolve(AppLocale::deviceLanguages());
    return lookupAppLocalizations(code);
}

AlertDialog* DataInUseNotice::create(const AppLocalizations& texts, QWidget* parent)
{
    auto* dialog = new AlertDialog(texts.appDataInUseTitle(), texts.appDataInUseBody(), parent);
    dialog->setObjectName(QStringLiteral("data-in-use-dialog"));
    dialog->setWindowTitle(texts.appDataInUseTitle());
    dialog->addButton(texts.commonOk(), AlertDialog::ButtonStyle::filled, [] {});
    return dialog;
}

void DataInUseNotice::showAndWait(const QString& preferencesPath)
{
    AlertDialog* dialog = create(textsFor(preferencesPath));
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog->open();
    loop.exec();
    delete dialog;
}
