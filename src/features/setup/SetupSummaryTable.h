#pragma once

#include "logic/setup/SetupSummary.h"

#include <QFrame>
#include <functional>

class QVBoxLayout;

// The summary card under the set rows: a header line with the shown sets and the
// total, the Home line and the Away line, rebuilt from the rows on every change.
class SetupSummaryTable : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        QString namesHeader; // the heading of the name column
        QString total;
        QString homeName; // already replaced by the word for Home when the field is empty
        QString awayName;
        std::function<QString(int setNumber)> setShort;
    };

    explicit SetupSummaryTable(QWidget* parent = nullptr);

    void setSummary(const SetupSummary& summary, const Texts& texts);
    const SetupSummary& summary() const { return summary_; }

private:
    void clear();

    QVBoxLayout* lines_;
    SetupSummary summary_;
};
