/*
 * Offers one row per possible backup scope and reports the pick through a callback. rows_ and
 * scopes_ grow together, so a row's index also finds its scope. A click goes through choose(),
 * which stores the scope and accepts; done() then hands it over, or an empty answer when the
 * result is anything but accepted. The two optional levels differ: the outer one says whether a
 * choice was made, the inner one is empty for all teams.
 */
#include "features/data_management/BackupScopeSheet.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "core/AppIcon.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

QPushButton* scopeRow(const QIcon& icon, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    // A push button takes its size from its own text and icon, both unset here, not from a layout
    // inside it, so the room for the two lines has to be given.
    button->setMinimumHeight(56);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                                         "QPushButton:hover, QPushButton:focus { background: #F5F7F8; }"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(16);
    auto* picture = new QLabel(button);
    picture->setPixmap(icon.pixmap(24, 24));
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(title, button);
    name->setTextFormat(Qt::PlainText);  // team names come from users and files
    name->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: 600;"));
    auto* line = new QLabel(subtitle, button);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px;"));
    for (QLabel* label : {name, line})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return button;
}

} // namespace

BackupScopeSheet::BackupScopeSheet(const QList<TeamProfile>& teams, Answer answer, QWidget* parent)
    : BottomSheet(parent), answer_(std::move(answer))
{
    setObjectName(QStringLiteral("backup-scope-sheet"));
    const AppLocalizations& t = AppLocale::textsOf(parent);
    auto* heading = new QLabel(t.dataExportScopeHeader(), content());
    heading->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px; font-weight: 800; letter-spacing: 1px;"));
    column()->addWidget(heading);
    column()->setSpacing(2);

    const QColor ink(0x26, 0x32, 0x38);
    // The index is read before the append, so it equals the row's place in both lists: 0 for all
    // teams, 1 for the first team. The click captures this number, not the team.
    auto add = [this](QPushButton* row, Scope scope) {
        const int index = int(rows_.size());
        connect(row, &QPushButton::clicked, this, [this, index] { choose(index); });
        column()->addWidget(row);
        rows_.append(row);
        scopes_.append(std::move(scope));
    };
    add(scopeRow(AppIcon::icon(AppIconKind::group, ink), t.dataAllTeams(), t.dataAllTeamsSub(int(teams.size())), content()),
        std::nullopt);
    auto* line = new QFrame(content());
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column()->addWidget(line);
    for (const TeamProfile& team : teams) {
        const QString name = team.displayName().trimmed();
        add(scopeRow(AppIcon::icon(AppIconKind::person, ink), name.isEmpty() ? t.dataUnnamedTeam() : name,
                     t.dataOnlyThisTeam(), content()),
            team.id);
    }
    rows_.first()->setObjectName(QStringLiteral("backup-scope-all"));
}

void BackupScopeSheet::choose(int row)
{
    chosen_ = scopes_.value(row);
    accept();
}

void BackupScopeSheet::done(int result)
{
    // The base class handles the result before the callback runs. The callback sits in a local by
    // then, so it outlives the sheet should it delete it.
    BottomSheet::done(result);
    // Exactly once, whatever closed the sheet.
    if (Answer answer = std::exchange(answer_, nullptr))
        answer(result == QDialog::Accepted ? chosen_ : std::nullopt);
}
