#pragma once

#include "models/ExerciseCatalogItem.h"
#include "widgets/AnswerOnce.h"
#include "widgets/BottomSheet.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// The catalog search the exercise form opens: a search field over the catalog's
// exercises, each with its category and numbers. It answers the exercise tapped,
// or nothing when left; each opening starts with an empty search.
class ExerciseFormCatalogPicker : public BottomSheet {
    Q_OBJECT
public:
    using Answer = AnswerOnce<ExerciseCatalogItem>::Routine;
    // The picker's room: this share of the window's height.
    static constexpr qreal kHeight = 0.7;

    ExerciseFormCatalogPicker(QList<ExerciseCatalogItem> catalog, QWidget* parent);
    static ExerciseFormCatalogPicker* showPicker(
        QWidget* parent, const QList<ExerciseCatalogItem>& catalog, QObject* context, Answer onAnswer);

    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    QListWidget* results() const { return results_; }
    QLabel* noResults() const { return noResults_; }
    QList<ExerciseCatalogItem> shown() const { return shown_; }

    void setQuery(const QString& query);
    void choose(int row);

public Q_SLOTS:
    void done(int result) override;

private:
    void refresh();

    QList<ExerciseCatalogItem> catalog_;
    QList<ExerciseCatalogItem> shown_;
    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QListWidget* results_ = nullptr;
    QLabel* noResults_ = nullptr;
    AnswerOnce<ExerciseCatalogItem> answer_;
};
