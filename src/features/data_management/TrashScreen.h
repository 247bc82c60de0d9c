#pragma once

#include "logic/cloud/TrashSyncResult.h"
#include "models/TrashEntry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class AlertDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// What the user deleted, kept for the chosen number of days: each item can be
// restored (as a new item) or deleted for good, and the whole trash emptied.
// Restoring is off while a followed team is active.
class TrashScreen : public QWidget {
    Q_OBJECT
public:
    // Brings the trash in step with the account's online trash and says what it did.
    // Installed by the cloud layer; without it nothing is synced.
    using TrashSync = std::function<QCoro::Task<TrashSyncResult>()>;
    static void setTrashSync(TrashSync sync);

    explicit TrashScreen(QWidget* parent = nullptr);

    // The days left of an entry: the hours from `now` to its expiry, truncated, in
    // days rounded up; never fewer than 1.
    static int daysLeft(const TrashEntry& entry, int retentionDays, const DateTime& now);

    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    const QList<TrashEntry>& entries() const { return entries_; }
    int retentionDays() const { return days_; }

    // The parts the user acts on, as they are now (rebuilt on every load).
    QToolButton* emptyAllAction() const { return emptyAll_; }
    QList<QPushButton*> retentionChips() const { return chips_; }
    QList<QPushButton*> restoreButtons() const { return restoreButtons_; }
    QList<QPushButton*> deleteButtons() const { return deleteButtons_; }
    QLabel* noteLabel() const { return note_; }
    // The notice that the online trash had no room for some entries; null while the
    // last sync sent everything.
    QLabel* onlineFullNotice() const { return onlineFull_; }
    // The ids of the entries shown as kept on this device only.
    QSet<QString> keptLocalIds() const;

    void restore(const TrashEntry& entry);
    AlertDialog* deleteForever(const TrashEntry& entry);
    AlertDialog* emptyAll();
    void setDays(int days);
    void load();

private:
    QWidget* entryCard(const TrashEntry& entry, QWidget* parent);
    void rebuild();
    void followReadOnly();
    AlertDialog* confirm(const QString& title, const QString& body, const QString& confirmLabel,
        std::function<void()> onYes);
    QCoro::Task<> syncWithServer();
    void syncAgainIfKeptLocal();

    QList<TrashEntry> entries_;
    int days_ = 15;
    bool loading_ = true;
    bool busy_ = false;
    int syncing_ = 0;  // the page's own trash runs under way
    // What `TrashKeptHere` said of the entries when the list was last loaded.
    QSet<QString> keptLocal_;

    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolButton* emptyAll_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* onlineFull_ = nullptr;
    QList<QPushButton*> chips_;
    QList<QPushButton*> restoreButtons_;
    QList<QPushButton*> deleteButtons_;
};
