#pragma once

#include "models/ExerciseCatalogItem.h"

#include <QFrame>
#include <QString>

class AppLocalizations;
class QLabel;
class QToolButton;

// One catalog exercise in the catalog list: its first photo (or a placeholder), the
// name, a summary of at most two lines (category, figures, equipment, primary
// muscles) and, unless the catalog is read-only, a delete button.
class ExerciseCatalogCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kThumbSide = 46;

    ExerciseCatalogCard(const ExerciseCatalogItem& item, bool withDelete, QWidget* parent = nullptr);

    // The summary parts joined with " · ", empty ones left out.
    static QString summary(const AppLocalizations& texts, const ExerciseCatalogItem& item);

    const QString& itemId() const { return id_; }
    const QString& summaryText() const { return summaryText_; }
    bool showsPhoto() const { return showsPhoto_; }
    QToolButton* deleteButton() const { return delete_; }

Q_SIGNALS:
    void clicked();
    void deleteClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString id_;
    QString name_;
    QString summaryText_;
    bool showsPhoto_ = false;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* delete_ = nullptr;
};
