/*
 * Asks whether a previewed language should stay and passes the reply to the function given through
 * setAnswer(). Both buttons, Esc and the end of the countdown arrive in done(), which stops the
 * timer and calls give(). The timer is started anew for each second by tick(). The stored function
 * is taken out before it is called, and the destructor uses the same exchange, so whichever comes
 * first is the only one to answer.
 */
#include "features/settings/LanguageConfirmDialog.h"

#include "core/ClockTimer.h"
#include "l10n/AppLocale.h"
#include "widgets/AppColors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LanguageConfirmDialog::LanguageConfirmDialog(const QString& backName, QWidget* parent)
    : QDialog(parent), timer_(new ClockTimer(this))
{
    setObjectName(QStringLiteral("languageConfirm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const AppLocalizations& t = AppLocale::textsOf(this);
    setWindowTitle(t.appLanguageConfirmTitle());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(16);
    auto* title = new QLabel(t.appLanguageConfirmTitle(), this);
    title->setObjectName(QStringLiteral("languageConfirmTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: 600;")
                             .arg(QColor::fromRgba(AppColors::seed).name()));
    column->addWidget(title);
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("languageConfirmBody"));
    body_->setWordWrap(true);
    body_->setTextFormat(Qt::PlainText);
    body_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(AppColors::softText).name()));
    column->addWidget(body_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    back_ = new QPushButton(QStringLiteral("←  ") + backName, this);
    back_->setObjectName(QStringLiteral("languageRevert"));
    back_->setProperty("look", QStringLiteral("text"));
    back_->setCursor(Qt::PointingHandCursor);
    keep_ = new QPushButton(t.appLanguageConfirmKeep(), this);
    keep_->setObjectName(QStringLiteral("languageKeep"));
    keep_->setProperty("look", QStringLiteral("filled"));
    keep_->setMinimumHeight(42);
    keep_->setCursor(Qt::PointingHandCursor);
    // Enter keeps the language.
    keep_->setDefault(true);
    buttons->addWidget(back_);
    buttons->addWidget(keep_);
    column->addLayout(buttons);
    setMinimumWidth(380);
    setMaximumWidth(560);

    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    connect(keep_, &QPushButton::clicked, this, &QDialog::accept);
    connect(timer_, &ClockTimer::timeout, this, &LanguageConfirmDialog::tick);
    body_->setText(bodyText());
    timer_->start(std::chrono::seconds(1));
}

LanguageConfirmDialog::~LanguageConfirmDialog()
{
    // Destroyed unanswered: its window is going away with it (closed while the
    // question was open), half torn down already. Going back to the previous language
    // retranslates every screen, so it waits until the window is gone.
    if (auto answer = std::exchange(answer_, nullptr))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [answer] { answer(false); }, Qt::QueuedConnection);
}

QString LanguageConfirmDialog::bodyText() const
{
    return AppLocale::textsOf(this).appLanguageConfirmBody(secondsLeft_);
}

void LanguageConfirmDialog::tick()
{
    // The count goes from 10 to 1 in nine ticks and the tenth rejects, so the user has the full
    // ten seconds and never sees a 0.
    if (secondsLeft_ > 1) {
        --secondsLeft_;
        body_->setText(bodyText());
        timer_->start(std::chrono::seconds(1));
        return;
    }
    reject();
}

void LanguageConfirmDialog::done(int result)
{
    // No tick may follow an answer. The dialog is closed before the answer is given, so whatever
    // the answer sets off runs with the question already gone. Deletion on close is deferred to
    // the event loop, which keeps the members usable for give().
    timer_->stop();
    QDialog::done(result);
    give(result == QDialog::Accepted);
}

void LanguageConfirmDialog::give(bool keep)
{
    // Emptied before the call, so that a second close, or the destructor later on, finds nothing
    // to answer.
    if (auto answer = std::exchange(answer_, nullptr))
        answer(keep);
}
