#pragma once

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
    BackupCard* card_ = nullptr;
};
