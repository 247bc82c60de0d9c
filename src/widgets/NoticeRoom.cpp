/*
 * Keeps a page's bottom band tall enough for the notice floating over it. Showing the band looks
 * up the window's host and, if it is a different one, moves the signal connection to it. A change
 * of the current notice then measures again, and the result can raise the minimum height but not
 * lower it.
 */
#include "widgets/NoticeRoom.h"

#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

NoticeRoom::NoticeRoom(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noticeRoom"));
    setMinimumHeight(kMinimumHeight);
}

void NoticeRoom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    NoticeHost* host = NoticeHost::of(this);
    if (host == host_)
        return;
    if (host_)
        disconnect(host_, nullptr, this, nullptr);
    host_ = host;
    if (host_)
        connect(host_, &NoticeHost::currentChanged, this, &NoticeRoom::fitNotice);
    fitNotice();
}

void NoticeRoom::fitNotice()
{
    FloatingNotice* notice = host_ ? host_->current() : nullptr;
    if (!notice || !isVisible() || !notice->isVisible())
        return;
    QWidget* window = notice->parentWidget();
    if (!window || !window->isAncestorOf(this))
        return;
    // From the notice's top to this band's bottom, both where the window shows them.
    const int bottom = mapTo(window, QPoint(0, height())).y();
    // With the band's bottom at 700 and the notice's top at 610, 90 is needed, so a minimum of 64
    // becomes 90.
    const int needed = bottom - notice->geometry().top();
    if (needed > minimumHeight())
        setMinimumHeight(needed);
}
