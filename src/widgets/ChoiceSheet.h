#pragma once

#include "widgets/BottomSheet.h"

#include <QIcon>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

// A bottom sheet of choices (the statistics exports, a match's share and video
// choices): a heading, an optional line below it and a list of entries (icon,
// title, subtitle), thin dividers between them. It
// answers once when it closes: the index of the chosen entry, or nothing when it
// was dismissed.
class ChoiceSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString subtitle;
        QIcon icon;
        QString objectName;
    };
    using Answer = std::function<void(std::optional<int> chosen)>;

    ChoiceSheet(const QString& heading, const QString& line, const std::vector<Entry>& entries, Answer answer,
        QWidget* parent);
    ~ChoiceSheet() override;

    QAbstractButton* entry(int index) const { return entries_.at(size_t(index)); }
    int entryCount() const { return int(entries_.size()); }
    // Chooses an entry as a tap would.
    void choose(int index);

protected:
    void done(int result) override;

private:
    std::vector<QAbstractButton*> entries_;
    Answer answer_;
    std::optional<int> chosen_;
};
