/*
 * Shows a team's roster as a list of large rows and reports the one that was tapped. Each row is a
 * button that carries its id as a property; a click goes to choose(), which stores the id and
 * accepts the sheet, and done() then hands the result to the callback. There is no save step, so
 * the first tap decides.
 */
#include "features/teams/RosterPickerSheet.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The text is plain, so characters such as "<" in a name are shown and not read as markup. Mouse
// events pass through, because a label lying on a row would otherwise swallow the click meant for
// the button below it.
QLabel* plainText(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* groupHeader(const QString& text, QWidget* parent)
{
    auto* label = plainText(text, QStringLiteral("color: #78909C; font-size: 12px; font-weight: bold; padding: 10px 8px 2px 8px;"), parent);
    label->setObjectName(QStringLiteral("pickerGroup"));
    return label;
}

} // namespace

RosterPickerSheet::RosterPickerSheet(const Choices& choices, Answer answer, QWidget* parent)
    : BottomSheet(parent)
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("rosterPicker"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);
    column()->setSpacing(2);
    auto* title = plainText(choices.title, QStringLiteral("color: #263238; font-size: 17px; font-weight: bold; padding-bottom: 6px;"), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    column()->addWidget(title);

    // This row has the empty id and is marked as chosen when currentId holds no value. Picking it
    // answers with an empty string, which the receiver must tell apart from no value at all.
    addRow(QString(), t.acctLinkNone(), QString(), false, !choices.currentId, int(AppIconKind::close))
        ->setObjectName(QStringLiteral("link-none"));
    // The players get a header only when staff follow them, since a single list needs no divider.
    // The staff header is shown whenever there are staff.
    const bool groups = !choices.players.isEmpty() && !choices.staff.isEmpty();
    if (groups)
        column()->addWidget(groupHeader(t.acctPlayersHeader(), this));
    for (const TeamPlayer& player : choices.players) {
        const bool suggested = choices.highlightId == player.id;
        addRow(player.id, playerLabel(player), suggested ? t.acctLinkSuggestedMark() : QString(), suggested,
            choices.currentId == player.id, int(AppIconKind::person))
            ->setObjectName(QStringLiteral("link-player-") + player.id);
    }
    if (!choices.staff.isEmpty()) {
        column()->addWidget(groupHeader(t.acctStaffHeader(), this));
        for (const StaffMember& member : choices.staff) {
            // The prefix keeps a staff member and a player with the same id apart: "12" is the
            // player, "staff:12" the staff member. currentId and highlightId need the prefix too
            // in order to match here.
            const QString id = QStringLiteral("staff:") + member.id;
            const bool suggested = choices.highlightId == id;
            addRow(id, member.fullName(), TeamLabels::staffRoleLabel(t, member.role), suggested,
                choices.currentId == id, int(AppIconKind::badge))
                ->setObjectName(QStringLiteral("link-staff-") + member.id);
        }
    }
}

QString RosterPickerSheet::playerLabel(const TeamPlayer& player)
{
    const QString name = player.fullName();
    // The number is filled in before the name, so a "%1" inside a name is left as it is. A number
    // of 0 gives the name alone.
    return player.number > 0 ? QStringLiteral("#%1 %2").arg(player.number).arg(name) : name;
}

QAbstractButton* RosterPickerSheet::addRow(const QString& id, const QString& title, const QString& subtitle,
    bool suggested, bool chosen, int icon)
{
    auto* row = new QPushButton(content());
    row->setProperty("rosterId", id);
    row->setProperty("chosen", chosen);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(52);
    row->setAccessibleName(title);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; background: %1; text-align: left; }"
                                      "QPushButton:hover { background: #ECEFF1; }")
                           .arg(chosen ? QStringLiteral("#E3F2FD") : QStringLiteral("transparent")));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(12);
    auto* mark = new QLabel(row);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A suggestion replaces the row's usual icon. For staff this is its only mark, as their second
    // line already holds the role.
    const AppIconKind kind = suggested ? AppIconKind::tip : AppIconKind(icon);
    mark->setPixmap(AppIcon::pixmap(kind, suggested ? QColor(AppColors::warningOrange) : QColor(AppColors::blueGrey), 24));
    line->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainText(title, QStringLiteral("color: #263238; font-size: 15px;%1").arg(chosen ? QStringLiteral(" font-weight: bold;") : QString()), row));
    if (!subtitle.isEmpty())
        texts->addWidget(plainText(subtitle, QStringLiteral("color: #607D8B; font-size: 12px;"), row));
    line->addLayout(texts, 1);
    if (chosen) {
        auto* check = new QLabel(row);
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        check->setPixmap(AppIcon::pixmap(AppIconKind::check, QColor(AppColors::focusBlue), 20));
        line->addWidget(check);
    }
    // The id is captured by copy, because the parameter is a reference that may be gone by the
    // time of the click.
    connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
    column()->addWidget(row);
    return row;
}

QAbstractButton* RosterPickerSheet::row(const QString& id) const
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // The validity test matters for the empty id: a button without the property would also
        // read as "" and could be taken for the "No link" row.
        if (button->property("rosterId").isValid() && button->property("rosterId").toString() == id)
            return button;
    }
    return nullptr;
}

void RosterPickerSheet::choose(const QString& id)
{
    // Stored before accept(), which runs done(), where the value is read.
    chosen_ = id;
    accept();
}

void RosterPickerSheet::done(int result)
{
    BottomSheet::done(result);
    // The callback is emptied first, so that it cannot run twice. A dismissal gives no value.
    if (Answer answer = std::exchange(answer_, nullptr))
        answer(result == QDialog::Accepted ? chosen_ : std::nullopt);
}
