/*
 * Puts a modal, frameless spinner dialog over the window and hands back a closure that ends it.
 * The dialog ignores its own reject(), which is where Esc arrives, until finish() raises a flag. A
 * counter shared by the overlays rises on construction and falls on destruction, which is what
 * openCount() reports.
 */
#include "features/data_management/HubBusyOverlay.h"

#include "widgets/BusySpinner.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

int openOverlays = 0;

class BusyDialog : public QDialog {
public:
    explicit BusyDialog(QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("hub-busy"));
        setModal(true);
        setAttribute(Qt::WA_DeleteOnClose);
        setStyleSheet(QStringLiteral("#hub-busy { background: white; border-radius: 16px; }"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(28, 28, 28, 28);
        column->addWidget(new BusySpinner(40, 3.5, this), 0, Qt::AlignCenter);
        ++openOverlays;
    }
    ~BusyDialog() override { --openOverlays; }

    void finish()
    {
        closing_ = true;
        QDialog::reject();
    }

protected:
    // Only its owner closes it.
    void reject() override
    {
        if (closing_)
            QDialog::reject();
    }

private:
    bool closing_ = false;
};

} // namespace

std::function<void()> HubBusyOverlay::show(QWidget* context)
{
    auto* dialog = new BusyDialog(context ? context->window() : nullptr);
    dialog->open();
    QPointer<BusyDialog> guard(dialog);
    auto closed = std::make_shared<bool>(false);
    return [guard, closed] {
        if (*closed)
            return;
        *closed = true;
        // The dialog may have gone together with its parent window; the guard is null then and
        // nothing is left to close.
        if (guard)
            guard->finish();
    };
}

int HubBusyOverlay::openCount()
{
    return openOverlays;
}
