#pragma once

#include "core/ClockTimer.h"
#include "features/training/TrainingPages.h"
#include "logic/persistence/WriteResult.h"
#include "logic/tours/ScreenTours.h"
#include "logic/training/SheetSortMode.h"
#include "models/TeamProfile.h"
#include "models/TrainingSheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class HintCard;
class QAbstractAnimation;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SheetCard;
class SheetSectionList;

// The active team's training sheets: team sessions and individual programmes, each
// in its own section, sorted four ways or dragged into a custom order that is
// stored. From here the user creates, opens, starts, duplicates and deletes sheets.
// It registers the tours "sheets" and "sheets:detail" while it exists.
class TrainingSheetsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDragHintDuration { 6000 };
    static const QString kHintId; // "sheets_player_and_catalog"

    explicit TrainingSheetsScreen(QWidget* parent = nullptr, TrainingPages pages = {});
    ~TrainingSheetsScreen() override;

    // Reads the sheets, the team and the sort mode again and shows them.
    void reload();
    void pickSort(SheetSort sort);
    // Moves a sheet within its section (positions as shown) and stores the order.
    void reorder(SheetType type, int from, int to);
    void duplicate(const QString& sheetId);
    void remove(const QString& sheetId);
    void newSheet();
    void startWorkout(const QString& sheetId);
    void openSheet(const QString& sheetId);

    SheetSortMode sortMode() const { return mode_; }
    const QList<TrainingSheet>& sheets() const { return sheets_; }
    QList<TrainingSheet> shownSection(SheetType type) const;
    SheetSectionList* sectionList(SheetType type) const;
    QList<SheetCard*> cards() const;
    bool dragHintShown() const;
    QMenu* buildSortMenu();
    QMenu* buildCardMenu(const QString& sheetId);

    QToolButton* sortButton() const { return sortButton_; }
    QToolButton* catalogButton() const { return catalogButton_; }
    QPushButton* newSheetButton() const { return newSheet_; }

private:
    void load(bool flashHint);
    void rebuild();
    QWidget* buildEmpty();
    QWidget* buildSectionTitle(SheetType type, int count, QWidget* parent);
    SheetCard* buildCard(const TrainingSheet& sheet, QWidget* parent);
    void flashDragHint();
    void setDragHintVisible(bool visible);
    void refreshReadOnly();
    void openEditor(const std::optional<TrainingSheet>& existing, std::optional<SheetType> type,
        const std::optional<QString>& playerId);
    void choosePlayer();
    void openPage(QWidget* page);
    void openCatalog();
    std::optional<QString> playerName(const std::optional<QString>& id) const;
    std::optional<TrainingSheet> sheetById(const QString& id) const;
    // True when the write counts as done; a refusal or failure is said.
    bool reportWrite(WriteResult result);
    static QCoro::Task<bool> tour(QPointer<TrainingSheetsScreen> screen, bool detailed);

    TrainingPages pages_;
    QList<TrainingSheet> sheets_;
    std::optional<TeamProfile> team_;
    SheetSortMode mode_;
    bool readOnly_ = false;
    bool hintWanted_ = false;
    ClockTimer hintTimer_;

    QVBoxLayout* column_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QToolButton* catalogButton_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* dragHint_ = nullptr;
    QPointer<QAbstractAnimation> hintAnimation_;
    HintCard* hintCard_ = nullptr;
    QWidget* sections_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QWidget* empty_ = nullptr;
    QPushButton* newSheet_ = nullptr;
    QPointer<SheetSectionList> sessionList_;
    QPointer<SheetSectionList> individualList_;
    QPointer<QWidget> firstPlay_;
    QPointer<QWidget> firstMenu_;
    ScreenTours::Registration tours_;
};
