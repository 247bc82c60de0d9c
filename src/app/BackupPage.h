#pragma once

#include "logic/tours/ScreenTours.h"

#include <QPointer>
#include <QWidget>

class BackupCard;

// The data management page reached from the archive: the backup card under the
// shell's top bar. An import that wrote data makes the archive reload.
class BackupPage : public QWidget {
    Q_OBJECT
public:
    explicit BackupPage(QWidget* parent = nullptr);

    BackupCard* card() const { return card_; }

private:
    // The coach marks of the backup, registered as "data" and, with what the file
    // holds and how restoring works, "data:detail" while the page exists.
    static QCoro::Task<bool> tour(QPointer<BackupPage> page, bool detailed);

    BackupCard* card_ = nullptr;
    ScreenTours::Registration tours_;
};
