/*
 * Keeps a root widget and a list of pages in one stacked layout and shows the topmost live one.
 * Entries are weak pointers, so a page deleted elsewhere leaves a null that the lookups skip. A
 * back request goes to the top page first and closes it only if it declines.
 */
#include "widgets/PageNavigator.h"

#include "widgets/BackHandler.h"

#include <QStackedLayout>

PageNavigator::PageNavigator(QWidget* parent) : QWidget(parent), stack_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("page-navigator"));
}

PageNavigator* PageNavigator::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<PageNavigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    return nullptr;
}

void PageNavigator::setRoot(QWidget* root)
{
    if (root_) {
        stack_->removeWidget(root_);
        root_->deleteLater();
    }
    root_ = root;
    stack_->insertWidget(0, root);
    // A root replaced while pages are open stays underneath them.
    if (pages_.isEmpty())
        stack_->setCurrentWidget(root);
    Q_EMIT topChanged();
}

QWidget* PageNavigator::root() const
{
    return root_;
}

void PageNavigator::push(QWidget* page)
{
    pages_.append(page);
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    page->setFocus();
    Q_EMIT topChanged();
}

void PageNavigator::pop()
{
    // Null entries are dropped first, so the entry taken below is a live page.
    while (!pages_.isEmpty() && !pages_.last())
        pages_.removeLast();
    if (pages_.isEmpty())
        return;
    QWidget* page = pages_.takeLast();
    stack_->removeWidget(page);
    // The page remains a child of this widget until the event loop deletes it, so it must be
    // hidden meanwhile.
    page->hide();
    page->deleteLater();
    if (QWidget* next = top())
        stack_->setCurrentWidget(next);
    Q_EMIT topChanged();
}

void PageNavigator::popToRoot()
{
    while (depth() > 0)
        pop();
}

QWidget* PageNavigator::top() const
{
    for (int i = pages_.size() - 1; i >= 0; --i) {
        if (pages_[i])
            return pages_[i];
    }
    return root_;
}

int PageNavigator::depth() const
{
    int count = 0;
    for (const auto& page : pages_)
        count += page ? 1 : 0;
    return count;
}

bool PageNavigator::handleBack()
{
    QWidget* page = top();
    // The cast gives null for a page without the interface, and for no page.
    if (auto* handler = dynamic_cast<BackHandler*>(page); handler && handler->handleBack())
        return true;
    if (depth() > 0) {
        pop();
        return true;
    }
    return false;
}
