#pragma once

#include "logic/cloud/SharedTeamService.h"
#include "widgets/BottomSheet.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

// The switches of one member: the owner's co-coach switch (when a role change is
// allowed) and, while it is off, one switch per permission key. It answers once:
// the edited values after "Save", nothing after "Cancel" or a dismissal.
class MemberPermissionSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Edited {
        bool coach = false;
        TeamPermissions permissions;
    };
    using Answer = std::function<void(std::optional<Edited>)>;

    MemberPermissionSheet(const QString& memberName, bool roleChangeAllowed, bool coach, const TeamPermissions& start,
        Answer answer, QWidget* parent);

    QCheckBox* coachSwitch() const { return coach_; }
    QCheckBox* permissionSwitch(const QString& key) const { return switches_.value(key); }
    QPushButton* saveButton() const { return save_; }

protected:
    void done(int result) override;

private:
    void showSwitches();

    Answer answer_;
    QCheckBox* coach_ = nullptr;
    QMap<QString, QCheckBox*> switches_;
    QWidget* switchBox_ = nullptr;
    QPushButton* save_ = nullptr;
};

// The owner's default permissions of the two groups, roster members first. It
// answers once: both groups' values after "Save", nothing otherwise.
class GroupPermissionSheet : public BottomSheet {
    Q_OBJECT
public:
    using Groups = QMap<QString, TeamPermissions>;
    using Answer = std::function<void(std::optional<Groups>)>;

    GroupPermissionSheet(const Groups& start, Answer answer, QWidget* parent);

    QCheckBox* permissionSwitch(const QString& group, const QString& key) const;
    QPushButton* saveButton() const { return save_; }

protected:
    void done(int result) override;

private:
    Answer answer_;
    QMap<QString, QCheckBox*> switches_; // "group-key"
    QPushButton* save_ = nullptr;
};

// The label and second line of a permission key in the page's language.
struct PermissionTexts {
    QString label;
    QString second;
    static PermissionTexts of(const QString& key, const QObject* context);
};
