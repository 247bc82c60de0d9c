#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <algorithm>
#include <functional>

// The deletions an editor lets the user take back, oldest first. Each waits with its
// own countdown: the oldest runs at full speed and is the only one that can be undone,
// the next two run slower, later ones wait frozen until they move up. A deletion
// whose time runs out simply stays deleted. Nothing here touches a store.
class UndoQueue : public QObject {
    Q_OBJECT
public:
    static constexpr double kSeconds = 8.0;
    static constexpr int kShown = 3; // entries with a running countdown and a card

    struct Entry {
        int id = 0;
        QString label;
        std::function<void()> restore;
        double remaining = kSeconds;
    };

    explicit UndoQueue(QObject* parent = nullptr);

    // How fast the entry at `position` (0 = oldest) counts down.
    static double rateAt(int position);

    int push(const QString& label, std::function<void()> restore);
    // Takes the entry out and puts its item back; false when it is no longer waiting.
    bool run(int id);

    // Lets `seconds` pass for every entry at the rate of its position (as the
    // positions are before anything leaves) and drops the entries whose time ran
    // out, without restoring them. True when any ran out. Says nothing to listeners:
    // the view that drives the time redraws itself.
    bool advance(double seconds);

    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Entries waiting beyond the shown ones.
    int unseen() const { return std::max(0, int(entries_.size()) - kShown); }

Q_SIGNALS:
    void changed();

private:
    QList<Entry> entries_;
    int nextId_ = 0;
};
