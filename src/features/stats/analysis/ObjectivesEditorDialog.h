#pragma once

#include "models/MatchObjectives.h"

#include <QDialog>

class AppLocalizations;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The editor of a match's targets: the serve range (min and max), the reception
// and attack minimums, and, for a match with a team, whether the values become the
// team's default. Each field starts with the target in effect rounded to a whole
// number; on confirm a field that is empty or unreadable keeps the value the editor
// opened with. Decimals may use "," or ".".
class ObjectivesEditorDialog : public QDialog {
    Q_OBJECT
public:
    ObjectivesEditorDialog(const MatchObjectives& current, bool offerTeamDefault, const AppLocalizations& texts,
                           QWidget* parent = nullptr);

    // The confirmed values (meaningful once accepted).
    MatchObjectives values() const;
    bool saveAsTeamDefault() const;

    QLineEdit* serveMinField() const { return serveMin_; }
    QLineEdit* serveMaxField() const { return serveMax_; }
    QLineEdit* receptionMinField() const { return receptionMin_; }
    QLineEdit* attackMinField() const { return attackMin_; }
    // Null when the match has no team.
    QCheckBox* teamDefaultBox() const { return teamDefault_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QWidget* addField(const QString& label, double value, QWidget* parent, QLineEdit*& edit);

    MatchObjectives openedWith_;
    QLineEdit* serveMin_ = nullptr;
    QLineEdit* serveMax_ = nullptr;
    QLineEdit* receptionMin_ = nullptr;
    QLineEdit* attackMin_ = nullptr;
    QCheckBox* teamDefault_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
