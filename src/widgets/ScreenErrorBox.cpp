/*
 * Runs a callback that builds a widget and supplies a message box when it yields none. guard()
 * reports what the callback throws and then falls through to the same null check that a plain null
 * result meets. The box colours its label through the palette and paints its own background.
 */
#include "widgets/ScreenErrorBox.h"

#include "platform/ErrorReport.h"
#include "widgets/AppColors.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <exception>

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

ScreenErrorBox::ScreenErrorBox(QWidget* parent) : QWidget(parent), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("screen-error-box"));
    // Fixed, so the box does not inherit a right-to-left layout.
    setLayoutDirection(Qt::LeftToRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    QFont font = label_->font();
    font.setPixelSize(14);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(AppColors::softText));
    label_->setPalette(palette);
    // The failing screen's own texts are not trusted here: the language in effect is.
    label_->setText(AppLocale::texts().appScreenError());
    layout->addWidget(label_);
}

QString ScreenErrorBox::text() const
{
    return label_->text();
}

void ScreenErrorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::color(AppColors::lightBackground));
}

QWidget* ScreenErrorBox::guard(const std::function<QWidget*()>& build, QWidget* parent)
{
    QWidget* built = nullptr;
    try {
        built = build();
    } catch (const std::exception& error) {
        ErrorReport::toolkitError(QString::fromUtf8(error.what()));
    } catch (...) {
        ErrorReport::toolkitError(QStringLiteral("eccezione sconosciuta durante la costruzione della schermata"));
    }
    // A null result without an exception also gets the box, but nothing is reported for it.
    if (!built)
        return new ScreenErrorBox(parent);
    // Without a parent the widget keeps the one its builder gave it.
    if (parent)
        built->setParent(parent);
    return built;
}
