/*
 * Builds two sheets of permission switches, one for a single member and one for the athlete and
 * follower groups, and turns the switches back into TeamPermissions on closing. Both create their
 * rows from Team::permissionKeys() with texts from PermissionTexts::of, and keep the boxes in a
 * map so that they can be read by key later. The footer buttons end in done(), where answerOnce
 * passes the edited values, or nothing, to the callback given at construction. The sheets save
 * nothing themselves; that is left to the callback.
 */
#include "features/teams/PermissionSheets.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/SimpleLabels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString kSwitchStyle = QStringLiteral(
    "QCheckBox::indicator { width: 22px; height: 22px; }");

// One switch with its label and optional second line; a click on the text flips it too.
QCheckBox* switchRow(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& label,
    const QString& second, bool on)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 6, 4, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = wrappedPlainLabel(label, QStringLiteral("color: #263238; font-size: 14px;"), row);
    texts->addWidget(title);
    // Keys without a second text get no empty label, which would otherwise add height to the row.
    if (!second.isEmpty())
        texts->addWidget(wrappedPlainLabel(second, QStringLiteral("color: #607D8B; font-size: 12px;"), row));
    line->addLayout(texts, 1);
    auto* box = new QCheckBox(row);
    box->setObjectName(name);
    // The visible text is in a separate label and the box has none of its own, so the accessible
    // name is what tells a screen reader which switch this is.
    box->setAccessibleName(label);
    box->setStyleSheet(kSwitchStyle);
    box->setChecked(on);
    line->addWidget(box, 0, Qt::AlignVCenter);
    title->setBuddy(box);
    column->addWidget(row);
    return box;
}

QPushButton* footerButton(BottomSheet* sheet, const QString& text, bool filled, const QString& name)
{
    auto* button = new QPushButton(text, sheet);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: #263238; color: white; border: none; border-radius: 10px; padding: 0 18px; font-weight: bold; }")
            : QStringLiteral("QPushButton { background: transparent; color: #263238; border: none; padding: 0 14px; }"));
    sheet->footer()->addWidget(button);
    return button;
}

// Cancel, then save: both close the sheet. Answers the save button.
QPushButton* addCancelAndSave(BottomSheet* sheet, const AppLocalizations& t, const QString& namePrefix)
{
    // The stretch comes first and footerButton appends in call order, so the buttons sit together
    // at the far end, Cancel before Save.
    sheet->footer()->addStretch();
    QObject::connect(footerButton(sheet, t.commonCancel(), false, namePrefix + QStringLiteral("-cancel")), &QPushButton::clicked, sheet,
                     &QDialog::reject);
    QPushButton* save = footerButton(sheet, t.commonSave(), true, namePrefix + QStringLiteral("-save"));
    QObject::connect(save, &QPushButton::clicked, sheet, &QDialog::accept);
    return save;
}

// Answers once, when the sheet closes: what `read` gives when it was saved, nothing otherwise.
template <class Answer, class Read>
void answerOnce(Answer& pending, int result, Read read)
{
    // The callback is taken out of the member before it runs. A second closing, or one started
    // from inside the callback, then finds an empty function and returns.
    Answer answer = std::exchange(pending, nullptr);
    if (!answer)
        return;
    // Any result other than Accepted counts as a dismissal, and `read` is not run for it.
    if (result != QDialog::Accepted) {
        answer(std::nullopt);
        return;
    }
    answer(read());
}

void addHeading(BottomSheet* sheet, const QString& title, const QString& hint)
{
    sheet->column()->addWidget(wrappedPlainLabel(title, QStringLiteral("color: #263238; font-size: 17px; font-weight: bold;"), sheet->content()));
    sheet->column()->addWidget(wrappedPlainLabel(hint, QStringLiteral("color: #607D8B; font-size: 13px; padding-bottom: 6px;"), sheet->content()));
}

// Reads one set of switches out of the map. With the prefix "athlete-" the key "chat" is looked up
// as "athlete-chat" but stored as plain "chat"; the member sheet passes an empty prefix. A key
// without a switch is left out of the result, not stored as false.
TeamPermissions valuesOf(const QMap<QString, QCheckBox*>& switches, const QString& prefix)
{
    TeamPermissions values;
    for (const QString& key : Team::permissionKeys()) {
        if (QCheckBox* box = switches.value(prefix + key))
            values.insert(key, box->isChecked());
    }
    return values;
}

} // namespace

// Finds the texts in the language that applies to `context`. An empty second text means that the
// row has one line only.
PermissionTexts PermissionTexts::of(const QString& key, const QObject* context)
{
    const AppLocalizations& t = AppLocale::textsOf(context);
    if (key == QLatin1String("see_data"))
        return { t.acctPermSeeData(), {} };
    if (key == QLatin1String("see_all_sheets"))
        return { t.acctPermSeeAllSheets(), t.acctPermSeeAllSheetsSub() };
    if (key == QLatin1String("comment"))
        return { t.acctPermComment(), {} };
    if (key == QLatin1String("chat"))
        return { t.acctPermChat(), {} };
    if (key == QLatin1String("propose"))
        return { t.acctPermPropose(), {} };
    if (key == QLatin1String("see_contacts"))
        return { t.acctPermSeeContacts(), t.acctPermSeeContactsSub() };
    if (key == QLatin1String("see_actions"))
        return { t.acctPermSeeActions(), t.acctPermSeeActionsSub() };
    if (key == QLatin1String("see_trajectories"))
        return { t.acctPermSeeTrajectories(), t.acctPermSeeTrajectoriesSub() };
    if (key == QLatin1String("see_attendance"))
        return { t.acctPermSeeAttendance(), t.acctPermSeeAttendanceSub() };
    if (key == QLatin1String("see_video"))
        return { t.acctPermSeeVideo(), t.acctPermSeeVideoSub() };
    // A key with no text of its own is shown by its raw name, so a permission added to
    // Team::permissionKeys() still gets a working row.
    return { key, {} };
}

MemberPermissionSheet::MemberPermissionSheet(const QString& memberName, bool roleChangeAllowed, bool coach,
    const TeamPermissions& start, Answer answer, QWidget* parent)
    : BottomSheet(parent)
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("memberPermissions"));
    const QObject* context = parent ? static_cast<const QObject*>(parent) : this;
    const AppLocalizations& t = AppLocale::textsOf(context);
    setTopGap(0.15);
    addHeading(this, t.acctPermTitle(memberName), t.acctPermHint());
    // Without a role change coach_ stays null, and the other methods test for that before they use
    // it.
    if (roleChangeAllowed) {
        coach_ = switchRow(column(), content(), QStringLiteral("perm-coach"), t.acctPermCoach(), t.acctPermCoachSub(), coach);
        // Connected only after switchRow has applied the starting state. An earlier connection
        // would call showSwitches for a starting coach while switchBox_ is still null.
        connect(coach_, &QCheckBox::toggled, this, &MemberPermissionSheet::showSwitches);
    }
    switchBox_ = new QWidget(content());
    auto* switches = new QVBoxLayout(switchBox_);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(0);
    // The switches are created for a coach too, only hidden, so they are ready if the coach switch
    // is turned off. A key missing from `start` begins as off.
    for (const QString& key : Team::permissionKeys()) {
        const PermissionTexts texts = PermissionTexts::of(key, context);
        switches_.insert(key, switchRow(switches, switchBox_, QStringLiteral("perm-") + key, texts.label, texts.second, start.value(key, false)));
    }
    column()->addWidget(switchBox_);
    switchBox_->setVisible(!coach);
    save_ = addCancelAndSave(this, t, QStringLiteral("perm"));
}

void MemberPermissionSheet::showSwitches()
{
    switchBox_->setVisible(!(coach_ && coach_->isChecked()));
}

void MemberPermissionSheet::done(int result)
{
    BottomSheet::done(result);
    answerOnce(answer_, result, [this] {
        Edited edited;
        // Without the coach switch this is false even for a member who is a coach, so the receiver
        // may rely on it only if it allowed the role change.
        edited.coach = coach_ && coach_->isChecked();
        edited.permissions = valuesOf(switches_, QString());
        return edited;
    });
}

GroupPermissionSheet::GroupPermissionSheet(const Groups& start, Answer answer, QWidget* parent)
    : BottomSheet(parent)
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("groupPermissions"));
    const QObject* context = parent ? static_cast<const QObject*>(parent) : this;
    const AppLocalizations& t = AppLocale::textsOf(context);
    setTopGap(0.1);
    addHeading(this, t.acctGroupPermsTitle(), t.acctGroupPermsHint());
    // These names are keys, not captions: done() uses the same two, and the caller's `start` map
    // has to use them as well, or its values are not found and the switches begin as off.
    const QList<QPair<QString, QString>> groups { { QStringLiteral("athlete"), t.acctGroupAthletes() },
        { QStringLiteral("follower"), t.acctGroupFollowers() } };
    for (const auto& [group, caption] : groups) {
        auto* title = wrappedPlainLabel(caption, QStringLiteral("color: #78909C; font-size: 12px; font-weight: bold; padding-top: 10px;"), content());
        title->setObjectName(QStringLiteral("group-caption-") + group);
        column()->addWidget(title);
        for (const QString& key : Team::permissionKeys()) {
            const PermissionTexts texts = PermissionTexts::of(key, context);
            const QString name = QStringLiteral("group-%1-%2").arg(group, key);
            switches_.insert(group + u'-' + key,
                switchRow(column(), content(), name, texts.label, texts.second, start.value(group).value(key, false)));
        }
    }
    save_ = addCancelAndSave(this, t, QStringLiteral("group-perms"));
}

// Joins the two names in the form used by the constructor, and gives nullptr for a pair that has
// no switch.
QCheckBox* GroupPermissionSheet::permissionSwitch(const QString& group, const QString& key) const
{
    return switches_.value(group + u'-' + key);
}

void GroupPermissionSheet::done(int result)
{
    BottomSheet::done(result);
    answerOnce(answer_, result, [this] {
        Groups groups;
        // The group prefix is stripped again here, so each group's values come back under bare
        // permission keys, in the same shape as `start`.
        for (const QString& group : { QStringLiteral("athlete"), QStringLiteral("follower") })
            groups.insert(group, valuesOf(switches_, group + u'-'));
        return groups;
    });
}
