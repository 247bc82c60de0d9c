/*
 * Holds a column of content in a frameless scroll area and sizes a dialog round it. fitIn()
 * measures the content, then the rest of the dialog, and gives the body its need or the room left,
 * whichever is less. That room comes from roomFor(), which takes it from the window behind the
 * dialog.
 */
#include "widgets/DialogBody.h"

#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kWindowMargin = 24;
constexpr int kLeastBody = 60;
} // namespace

DialogBody::DialogBody(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dialog-body"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("dialog-body-content"));
    inner->setAutoFillBackground(false);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    setWidget(inner);
    viewport()->setAutoFillBackground(false);
}

int DialogBody::windowHeight(const QWidget* context)
{
    const QWidget* host = context ? context->window() : nullptr;
    // A dialog opened from a dialog takes its room from the window behind both.
    while (host && qobject_cast<const QDialog*>(host) && host->parentWidget())
        host = host->parentWidget()->window();
    // A host that has no height yet gives way to its screen; with no host at all the answer is
    // 600.
    if (host && host->height() > 0)
        return host->height();
    const QScreen* screen = host ? host->screen() : nullptr;
    return screen ? screen->availableGeometry().height() : 600;
}

int DialogBody::roomFor(const QWidget* context)
{
    // An 800 px window leaves 800 - 2 * 24 = 752; a very low one still counts as 200.
    return std::max(windowHeight(context) - 2 * kWindowMargin, 200);
}

void DialogBody::fitIn(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    if (!layout)
        return;
    const QMargins margins = layout->contentsMargins();
    const int width = std::clamp(dialog->sizeHint().width(), dialog->minimumWidth(), dialog->maximumWidth());
    const int inner = width - margins.left() - margins.right();
    widget()->adjustSize();
    // Wrapped text grows taller as it gets narrower, so its height is asked for at the width it
    // will really have.
    const int needed = widget()->hasHeightForWidth() ? widget()->heightForWidth(inner) : widget()->sizeHint().height();
    // What the rest of the dialog takes at that width, with an empty body.
    setFixedHeight(0);
    // Drops the layout's cached sizes, which could still count the body's former height.
    layout->invalidate();
    const int rest = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    // With 752 of room and a rest of 150 the body may take 602; content of 300 keeps its 300.
    const int room = std::max(kLeastBody, roomFor(dialog->parentWidget()) - rest);
    setFixedHeight(std::min(needed, room));
    layout->invalidate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    dialog->resize(width, height);
}
