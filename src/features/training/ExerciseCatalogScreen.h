#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/ExerciseCatalogItem.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ExerciseCatalogCard;
class HintCard;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The exercise catalog shared by all teams: searched, filled with the built-in
// sample exercises of the application language or from an exercise file, cleared
// with an undo. Exercises open in the catalog form when the application has one.
// While the active team is a followed copy the catalog is only looked at: nothing
// adds, imports, edits or deletes.
class ExerciseCatalogScreen : public QWidget {
    Q_OBJECT
public:
    static const QString kHintId; // "catalog_photos"

    // The form of one exercise (none for a new one). It calls `done` with the edited
    // exercise when the user saves, and never when the form is left without saving.
    using Form = std::function<void(QWidget* over, const std::optional<ExerciseCatalogItem>& item,
        std::function<void(const ExerciseCatalogItem&)> done)>;

    explicit ExerciseCatalogScreen(QWidget* parent = nullptr, Form form = {});

    // Reads the catalog again and shows it.
    void reload();
    void setQuery(const QString& query);
    void addStarter();
    // Asks for an exercise file and, after showing what it holds, adds the exercises
    // whose names the catalog does not have yet. Ours are never replaced.
    void importFromFile();
    void remove(const QString& itemId);
    void openForm(const std::optional<ExerciseCatalogItem>& item);

    const QList<ExerciseCatalogItem>& items() const { return items_; }
    QList<ExerciseCatalogItem> shown() const;
    QList<ExerciseCatalogCard*> cards() const;
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    HintCard* hintCard() const { return hint_; }
    QPushButton* addButton() const { return fab_; }
    QToolButton* starterAction() const { return starterAction_; }
    QToolButton* importAction() const { return importAction_; }
    QWidget* emptyState() const { return empty_; }
    QPushButton* emptyStarterButton() const { return emptyStarter_; }
    QPushButton* emptyImportButton() const { return emptyImport_; }
    QLabel* noResults() const { return noResults_; }

private:
    void rebuild();
    void rebuildList();
    void refreshReadOnly();
    QWidget* buildEmpty();
    void saveStarter(const QList<ExerciseCatalogItem>& candidates);
    void saveFromForm(const ExerciseCatalogItem& item);
    void plainNotice(const QString& text);
    // True when the write happened; a refusal or failure is said.
    bool reportWrite(WriteResult result);

    void mergeImported(const QList<ExerciseCatalogItem>& previewed);

    Form form_;
    QList<ExerciseCatalogItem> items_;
    QString query_;
    bool readOnly_ = false;

    QToolButton* importAction_ = nullptr;
    QToolButton* starterAction_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* listPage_ = nullptr;
    QWidget* empty_ = nullptr;
    QPushButton* emptyStarter_ = nullptr;
    QPushButton* emptyImport_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    HintCard* hint_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QLabel* noResults_ = nullptr;
    QPushButton* fab_ = nullptr;
};
