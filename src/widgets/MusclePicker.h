#pragma once

#include "logic/training/MuscleSelection.h"

#include <QHash>
#include <QWidget>

class MuscleBody;
class QLabel;
class QPushButton;

// The editor of an exercise's muscles: a tile that starts collapsed, titled with the
// chosen muscles, and that opens onto a row of chips for the primary muscles, one
// for the secondary ones, and the figure, where each tap on a zone goes none,
// primary, secondary, none. Every change is announced with both new lists; the
// picker shows it at once, and an owner may set another selection at any time.
class MusclePicker : public QWidget {
    Q_OBJECT
public:
    explicit MusclePicker(MuscleSelection selection = {}, QWidget* parent = nullptr);

    void setSelection(const MuscleSelection& selection);
    const MuscleSelection& selection() const { return selection_; }

    bool isExpanded() const;
    void setExpanded(bool expanded);

    // The chip of a muscle in the primary or the secondary row.
    QPushButton* chip(const QString& id, bool primaryRow) const;
    MuscleBody* body() const { return body_; }
    QPushButton* header() const { return header_; }
    // The chosen muscles' names as the collapsed tile shows them ("" for none).
    QString subtitle() const { return subtitleText_; }

Q_SIGNALS:
    void changed(const MuscleSelection& selection);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(const MuscleSelection& next);
    void refresh();
    void fitSubtitle();
    QWidget* buildRow(const QString& title, bool primaryRow, QWidget* parent);

    MuscleSelection selection_;
    QPushButton* header_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* arrow_ = nullptr;
    QWidget* content_ = nullptr;
    MuscleBody* body_ = nullptr;
    QHash<QString, QPushButton*> primaryChips_;
    QHash<QString, QPushButton*> secondaryChips_;
    QString subtitleText_;
};
