#pragma once

#include "logic/cloud/ActivityLogService.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

class ClockTimer;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// The administrators' activity log, opened from the account page: the newest actions
// first, narrowed by period or by a range of days, by a search over e-mail and team
// name and by kind, and copied as CSV. Its texts are the same Italian words in every
// language, like the log's own action codes.
class ActivityLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{500};
    static constexpr int kPickerDays = 550;

    using DayRange = QPair<QDate, QDate>; // first and last day, both included

    explicit ActivityLogScreen(QWidget* parent = nullptr);
    ~ActivityLogScreen() override;

    // Loads the list again with the current period, range and search.
    void reload();
    void setKindFilter(const QString& kind);
    void setPeriod(std::optional<int> days);
    void setCustomRange(const DayRange& range);
    // Puts the shown rows on the clipboard as CSV and says how many.
    void copyCsv();
    // Expands that shown card (collapsing any other), or collapses it when expanded.
    void toggleCard(int index);

    const QList<ActivityEntry>& entries() const { return entries_; }
    QList<ActivityEntry> shownEntries() const;
    bool loading() const { return loading_; }
    QString errorText() const { return error_; }
    QString kindFilter() const { return kind_; }
    std::optional<int> periodDays() const { return period_; }
    std::optional<DayRange> customRange() const { return range_; }
    int expandedIndex() const { return expanded_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* copyButton() const { return copy_; }
    QToolButton* refreshButton() const { return refresh_; }
    QPushButton* kindChip(const QString& kind) const;
    // The chip of a period in days, or of "everything" for none.
    QPushButton* periodChip(std::optional<int> days) const;
    QPushButton* rangeChip() const { return rangeChip_; }
    QLabel* summaryLabel() const { return summary_; }
    QString stateText() const; // the list area's text: the error or the empty message
    QList<QWidget*> cards() const;

    // The read's bounds: a custom range from its first day 00:00 to the day after its
    // last; else `period` days before today 00:00 (0: today), or none.
    static QPair<std::optional<DateTime>, std::optional<DateTime>> bounds(const QDate& today, std::optional<int> period,
                                                                          const std::optional<DayRange>& range);
    // A card's time: hours and minutes for today, else "dd/MM HH:mm".
    static QString cardTime(const DateTime& at, const QDate& today);
    static QString expandedText(const ActivityEntry& entry);
    static QString summaryText(const QList<ActivityEntry>& shown);
    static QString rangeLabel(const std::optional<DayRange>& range);

Q_SIGNALS:
    void loaded();

private:
    void buildChips(QVBoxLayout* column);
    void pickRange();
    void showList();
    void syncChips();
    QWidget* makeCard(const ActivityEntry& entry, int index);

    QList<ActivityEntry> entries_;
    bool loading_ = true;
    QString error_;
    QString kind_ = QStringLiteral("tutti");
    std::optional<int> period_;
    std::optional<DayRange> range_;
    int expanded_ = -1;
    int generation_ = 0;

    QToolButton* copy_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLineEdit* search_ = nullptr;
    ClockTimer* searchTimer_ = nullptr;
    QList<QPair<QString, QPushButton*>> kindChips_;
    QList<QPair<std::optional<int>, QPushButton*>> periodChips_;
    QPushButton* rangeChip_ = nullptr;
    QLabel* summary_ = nullptr;
    QStackedLayout* area_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QList<QWidget*> cards_;
};
