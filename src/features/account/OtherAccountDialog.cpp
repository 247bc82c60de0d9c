/*
 * Puts the choice about another account's local data to the user, runs the chosen step and reports
 * the result through a callback. ask() opens the question; a button or Esc queues the choice on
 * the parent widget, where the handler built by ask() switches on it. Signing out and adopting go
 * straight to CloudSyncService, while replacing the data first passes through useAccountData(),
 * with a second confirmation and a busy window. A cancelled confirmation or a failed replacement
 * comes back as "later". The asking widget is held by QPointer because it can be destroyed while a
 * dialog or a cloud call is pending.
 */
#include "features/account/OtherAccountDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/CloudSync.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/DialogBody.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

using Done = std::function<void(OtherAccountChoice)>;

// The four answers, stacked as the question shows them. Esc answers "later".
class QuestionDialog : public QDialog {
public:
    QuestionDialog(const QString& owner, const QString& me, QWidget* parent, std::function<void(OtherAccountChoice)> chosen)
        : QDialog(parent), chosen_(std::move(chosen))
    {
        setObjectName(QStringLiteral("other-account-dialog"));
        // Nobody keeps a pointer to this dialog: it deletes itself once accept() or reject()
        // closes it.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(true);
        const AppLocalizations& t = AppLocale::textsOf(parent);
        setWindowTitle(t.mainOtherAccountTitle());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 18);
        column->setSpacing(12);
        auto* title = new QLabel(t.mainOtherAccountTitle(), this);
        title->setWordWrap(true);
        QFont font = title->font();
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        column->addWidget(title);
        auto* body = new QLabel(t.mainOtherAccountBody(owner, me), this);
        body->setObjectName(QStringLiteral("other-account-body"));
        body->setWordWrap(true);
        // The text contains account labels, so it is fixed as plain text; automatic detection
        // could read one of them as markup.
        body->setTextFormat(Qt::PlainText);
        // The body is long (three choices spelled out): on a low window it scrolls
        // and the answers stay in sight.
        body_ = new DialogBody(this);
        body_->column()->addWidget(body);
        // The stretch of 1 gives spare height to the body, while the buttons below keep their own.
        column->addWidget(body_, 1);
        auto* useCloud = button(t.mainOtherAccountUseCloud(), QStringLiteral("other-account-use-cloud"),
                                OtherAccountChoice::usedAccountData);
        useCloud->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                               " border-radius: 18px; padding: 10px 18px; font-weight: bold; }")
                                    .arg(QColor(AppColors::seed).name()));
        column->addWidget(useCloud);
        auto* adopt = button(t.mainOtherAccountAdopt(), QStringLiteral("other-account-adopt"), OtherAccountChoice::adopted);
        adopt->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                            " border-radius: 18px; padding: 9px 18px; font-weight: bold; }")
                                 .arg(QColor(AppColors::seed).name(), QColor(AppColors::buttonOutline).name()));
        column->addWidget(adopt);
        auto* row = new QHBoxLayout();
        auto* later = button(t.mainOtherAccountLater(), QStringLiteral("other-account-later"), OtherAccountChoice::later);
        later->setProperty("look", QStringLiteral("text"));
        auto* signOut = button(t.mainOtherAccountSignOut(), QStringLiteral("other-account-sign-out"),
                               OtherAccountChoice::signedOut);
        signOut->setProperty("look", QStringLiteral("text"));
        row->addWidget(later);
        row->addStretch(1);
        row->addWidget(signOut);
        column->addLayout(row);
        setMinimumWidth(400);
        setMaximumWidth(560);
    }

    void setVisible(bool visible) override
    {
        // Sized before it is placed, so that it opens centred at its final size.
        if (visible && !isVisible())
            body_->fitIn(this);
        QDialog::setVisible(visible);
    }

protected:
    // Closing the window from its frame ends up here too, since QDialog's close event calls
    // reject(), so it also counts as "later".
    void reject() override
    {
        answer(OtherAccountChoice::later);
        QDialog::reject();
    }

private:
    QPushButton* button(const QString& label, const QString& name, OtherAccountChoice choice)
    {
        auto* b = new QPushButton(label, this);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        // The choice is recorded before accept(), because closing starts the dialog's own
        // deletion.
        connect(b, &QPushButton::clicked, this, [this, choice] {
            answer(choice);
            accept();
        });
        return b;
    }

    // Taking the callback out of chosen_ leaves it empty, so a second answer does nothing. The
    // call is queued, so it runs after the click handler or reject() has returned and can open
    // further dialogs from there. It is addressed to the parent because this dialog may already be
    // deleted by then.
    void answer(OtherAccountChoice choice)
    {
        if (auto chosen = std::exchange(chosen_, nullptr))
            QMetaObject::invokeMethod(parentWidget(), [chosen, choice] { chosen(choice); }, Qt::QueuedConnection);
    }

    std::function<void(OtherAccountChoice)> chosen_;
    DialogBody* body_ = nullptr;
};

// A centred spinner over the window while the account's data come in; closed once.
class BusyIndicator : public QDialog {
public:
    explicit BusyIndicator(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    {
        setObjectName(QStringLiteral("other-account-busy"));
        setModal(true);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new BusySpinner(40, 4, this), 0, Qt::AlignCenter);
    }

protected:
    // A close request from the window system calls reject() as well and is ignored while the
    // dialog stays visible. Code that ends the wait therefore has to use hide().
    void reject() override {} // Esc does not hide the work going on
};

// The context must be alive on entry, since its texts and the dialog's parent come from it; later
// steps check it again. Nothing is replaced until the destructive button is pressed.
void useAccountData(QPointer<QWidget> context, const QString& owner, Done done)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    auto* confirm = new AlertDialog(t.mainOtherAccountWipeTitle(), t.mainOtherAccountWipeBody(owner), context);
    confirm->setObjectName(QStringLiteral("other-account-wipe-dialog"));
    // Checked once, as the confirmation is built: changes made while it is open do not add the
    // warning.
    if (CloudSyncService::localHasUnsyncedChanges()) {
        auto* warning = new QLabel(t.mainOtherAccountWipeUnsynced(), confirm);
        warning->setObjectName(QStringLiteral("other-account-wipe-unsynced"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: #B71C1C; font-weight: 600; margin-top: 12px;"));
        confirm->addContent(warning);
    }
    confirm->addButton(AlertDialog::standardLabel(QDialogButtonBox::Cancel), AlertDialog::ButtonStyle::text,
                       [done] { done(OtherAccountChoice::later); });
    confirm->addButton(
        t.mainOtherAccountWipeConfirm(), AlertDialog::ButtonStyle::destructive,
        [context, done] {
            // The screen went away before the replacement began, so the local data are still
            // untouched and "later" is accurate.
            if (!context) {
                done(OtherAccountChoice::later);
                return;
            }
            auto* busy = new BusyIndicator(context->window());
            busy->open();
            // The window owns the indicator and may destroy it before the service answers; the
            // guard then turns null and the cleanup is skipped.
            QPointer<BusyIndicator> guard(busy);
            CloudSyncService::useAccountDataInstead([context, guard, done](CloudSyncAnswer<BackupResult> answer) {
                if (guard) {
                    guard->hide();
                    // Without WA_DeleteOnClose, hiding alone would leave the indicator allocated
                    // until its window goes.
                    guard->deleteLater();
                }
                // The result is reported even if the screen has gone; only the on-screen message
                // depends on the context. For example, a replacement that succeeds after the
                // screen closed still gives usedAccountData.
                if (answer.ok()) {
                    if (context)
                        AppFeedback::success(context, AppLocale::textsOf(context).mainOtherAccountDone());
                    done(OtherAccountChoice::usedAccountData);
                    return;
                }
                if (context)
                    AppFeedback::problem(context, answer.failure->message);
                done(OtherAccountChoice::later);
            });
        },
        QColor(AppColors::danger));
    confirm->setOnDismiss([done] { done(OtherAccountChoice::later); });
    confirm->open();
}

} // namespace

void OtherAccountDialog::ask(QWidget* context, bool onlyOnce, std::function<void(OtherAccountChoice)> done)
{
    // On this path done runs before ask() returns, whereas an answer from the dialog arrives later
    // from the event loop. Callers must cope with both.
    if (onlyOnce && CloudSyncService::otherAccountPrompted()) {
        done(OtherAccountChoice::later);
        return;
    }
    const AppLocalizations& t = AppLocale::textsOf(context);
    QString owner = CloudSyncService::otherAccountOwnerLabel().value_or(QString());
    // A missing label was turned into an empty string above, so missing and empty both show the
    // "unknown" text.
    if (owner.isEmpty())
        owner = t.mainOtherAccountUnknown();
    const std::optional<CloudUser> user = CloudSyncService::currentUser();
    const QString me = user && !user->email.isEmpty() ? user->email : t.mainOtherAccountUnknown();
    // Marked before the dialog opens, not after the answer, so dismissing it still counts as
    // having been asked. This happens for calls without onlyOnce too.
    CloudSyncService::markOtherAccountPrompted();
    QPointer<QWidget> guard(context);
    auto* dialog = new QuestionDialog(owner, me, context, [guard, owner, done](OtherAccountChoice choice) {
        if (!guard) {
            done(OtherAccountChoice::later);
            return;
        }
        switch (choice) {
        case OtherAccountChoice::later:
            done(OtherAccountChoice::later);
            return;
        case OtherAccountChoice::signedOut:
            CloudSyncService::signOut([done] { done(OtherAccountChoice::signedOut); });
            return;
        case OtherAccountChoice::adopted: {
            // Read again rather than reused from above, because the session may have ended while
            // the question was open. Without a user there is no account to claim the data for.
            const std::optional<CloudUser> user = CloudSyncService::currentUser();
            if (!user) {
                done(OtherAccountChoice::later);
                return;
            }
            // The claim comes before the sync so that the pass starts with the data already
            // assigned to this account. The callback then reports "adopted" whatever the outcome
            // of the pass.
            CloudSyncService::claimLocalDataFor(user->id, user->email);
            CloudSyncService::autoSync(true, [done](AutoSyncOutcome) { done(OtherAccountChoice::adopted); });
            return;
        }
        case OtherAccountChoice::usedAccountData:
            useAccountData(guard, owner, done);
            return;
        }
    });
    dialog->open();
}
