#pragma once

#include <QString>
#include <QWidget>

class AppLocalizations;
class QPushButton;

// The position filter of the team's statistics: "all" and the five roles as
// coloured chips in a horizontally scrolling row. Pressing a chip selects its role;
// pressing the selected chip keeps it.
class RoleFilterRow : public QWidget {
    Q_OBJECT
public:
    RoleFilterRow(const AppLocalizations& texts, QString selected, QWidget* parent = nullptr);

    QString selected() const { return selected_; }
    void select(const QString& role);
    // The chip of a role word (or of TeamRanking::kAllRoles); nullptr for another word.
    QPushButton* chip(const QString& role) const;

Q_SIGNALS:
    void roleSelected(const QString& role);

private:
    void restyle();

    QString selected_;
    QList<QPair<QString, QPushButton*>> chips_;
};
