/*
 * Keeps deletions with their restore functions in arrival order and counts them down by position,
 * so removing an entry speeds up those behind it.
 */
#include "logic/training/UndoQueue.h"

UndoQueue::UndoQueue(QObject* parent)
    : QObject(parent)
{
}

double UndoQueue::rateAt(int position)
{
    switch (position) {
    case 0: return 1.0;
    case 1: return 0.25;
    case 2: return 0.1;
    default: return 0.0;
    }
}

int UndoQueue::push(const QString& label, std::function<void()> restore)
{
    const int id = nextId_++;
    entries_.append(Entry { id, label, std::move(restore), kSeconds });
    Q_EMIT changed();
    return id;
}

bool UndoQueue::run(int id)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end())
        return false;
    // Copied because erasing destroys the entry, and erased first so that the restore function
    // finds the queue without it.
    const std::function<void()> restore = it->restore;
    entries_.erase(it);
    if (restore)
        restore();
    Q_EMIT changed();
    return true;
}

bool UndoQueue::advance(double seconds)
{
    if (seconds <= 0)
        return false;
    // Four fresh entries after 2 seconds hold 6, 7.5, 7.8 and 8.
    for (int i = 0; i < entries_.size(); ++i)
        entries_[i].remaining -= seconds * rateAt(i);
    return entries_.removeIf([](const Entry& e) { return e.remaining <= 0; }) > 0;
}
