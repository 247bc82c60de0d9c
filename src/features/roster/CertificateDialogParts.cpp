/*
 * Supplies the layout and wording shared by the certificate dialogs. `frame()` gives a dialog its
 * column with heading and player name and returns that column; the caller adds its own rows to it
 * and then passes it to `buttonRow()` for the closing buttons.
 */
#include "features/roster/CertificateDialogParts.h"

#include "l10n/AppLocale.h"
#include "l10n/LocaleCase.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace CertificateDialogParts {

// Installs the dialog's top-level layout, so call it once, on a dialog that has none yet. Qt's
// parent ownership frees the labels and layouts with the dialog.
QVBoxLayout* frame(QDialog* dialog, const QString& title, AppIconKind icon, const QColor& iconColor,
    const QString& playerName)
{
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(520);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; border-radius: 16px; }"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* iconLabel = new QLabel(dialog);
    iconLabel->setObjectName(QStringLiteral("certTitleIcon"));
    iconLabel->setPixmap(AppIcon::pixmap(icon, iconColor, 26));
    // A pixmap does not tell which colour it was drawn in, so the name is kept beside it as a
    // property.
    iconLabel->setProperty("iconColor", iconColor.name());
    heading->addWidget(iconLabel);
    auto* titleLabel = new QLabel(title, dialog);
    titleLabel->setObjectName(QStringLiteral("certTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("color: #263238; font-size: 19px; font-weight: 700;"));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    auto* name = new QLabel(playerName, dialog);
    name->setObjectName(QStringLiteral("certPlayerName"));
    // Plain text keeps QLabel from reading a name that contains tags as markup.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: #455A64; font-size: 15px; font-weight: 600;"));
    column->addWidget(name);
    return column;
}

// The stretch goes in first, so buttons added later gather at the right in the order they are
// added.
QHBoxLayout* buttonRow(QVBoxLayout* column)
{
    column->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

// Raises the first letter so a phrase also used inside a longer message can stand alone. The
// language code goes along because capitals differ by language: Turkish i becomes İ, not I.
QString sentence(const QString& text)
{
    if (text.isEmpty())
        return text;
    return LocaleCase::upperFirst(AppLocale::effectiveCode(), text);
}

} // namespace CertificateDialogParts
