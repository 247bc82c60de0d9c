#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QString>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;

// The frame both certificate dialogs share: a title with its icon and the
// player's name above the content, and a right-aligned row of buttons below.
namespace CertificateDialogParts {

// Lays the dialog out and returns the column to add the content to.
QVBoxLayout* frame(QDialog* dialog, const QString& title, AppIconKind icon, const QColor& iconColor,
    const QString& playerName);
QHBoxLayout* buttonRow(QVBoxLayout* column);
// A reason that is also written inside longer messages, as a sentence of its own.
QString sentence(const QString& text);

} // namespace CertificateDialogParts
