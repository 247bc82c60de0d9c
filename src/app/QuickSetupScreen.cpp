/*
 * Edits the two team names and the date of a match and writes the result to the database. Whether
 * the routines carry a match decides between editing and creating, and with it the title, the
 * starting values and the button's text. Each change of a name re-evaluates the save button, and
 * saving relies on that button's state as its validity check. Only a successful write reaches the
 * onSaved callback, with a newly allocated match.
 */
#include "app/QuickSetupScreen.h"

#include "app/ScreenChrome.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"
#include "widgets/AppColors.h"
#include "widgets/AppFieldFrame.h"
#include "widgets/SheetNotice.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QuickSetupScreen::QuickSetupScreen(SetupRoutines routines, QWidget* parent)
    : QWidget(parent), routines_(std::move(routines))
{
    setObjectName(QStringLiteral("quick-setup"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::color(AppColors::fieldFill));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Filled in by the call below, so it can be connected only after that.
    QToolButton* back = nullptr;
    column->addWidget(ScreenChrome::topBar(routines_.match ? t.archSetupTitleEdit() : t.archSetupTitleNew(), this,
                                           &back, t.commonBack()));
    connect(back, &QToolButton::clicked, this, [this] {
        if (routines_.onBack)
            routines_.onBack();
    });

    auto* form = new QWidget(this);
    form->setMaximumWidth(560);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 24, 20, 20);
    fields->setSpacing(14);

    auto* header = new QLabel(t.archSetupTeamsHeader(), form);
    QFont headerFont = header->font();
    headerFont.setPixelSize(12);
    headerFont.setBold(true);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    header->setFont(headerFont);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::WindowText, AppColors::color(AppColors::blueGrey));
    header->setPalette(headerPalette);
    fields->addWidget(header);

    home_ = new QLineEdit(form);
    home_->setObjectName(QStringLiteral("setup-home"));
    away_ = new QLineEdit(form);
    away_->setObjectName(QStringLiteral("setup-away"));
    // When editing, both names come from the match. For a new one only the home name can be
    // filled, from the active team if there is one, so the away field starts empty.
    if (routines_.match) {
        home_->setText(routines_.match->ourTeamName);
        away_->setText(routines_.match->opponentName);
    } else if (const std::optional<TeamProfile> team = TeamsService::loadActive()) {
        home_->setText(team->teamName);
    }
    fields->addWidget(new AppFieldFrame(appFieldDecoration(t.commonHome()), home_, form));
    fields->addWidget(new AppFieldFrame(appFieldDecoration(t.commonAway()), away_, form));

    date_ = new QDateTimeEdit(form);
    date_->setObjectName(QStringLiteral("setup-date"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(t.archDatePattern() + QStringLiteral("  HH:mm"));
    // A match without a date starts from the current time, as a new one does.
    date_->setDateTime(routines_.match && !routines_.match->date.isNull() ? routines_.match->date.toQDateTime()
                                                                          : Clock::now().toQDateTime());
    fields->addWidget(new AppFieldFrame(appFieldDecoration(t.archSetupMatchDate()), date_, form));

    problem_ = new SheetNotice(std::nullopt, NoticeKind::error, form);
    fields->addWidget(problem_);

    save_ = new QPushButton(routines_.match ? t.archSetupSaveContinue() : t.archSetupStartScouting(), form);
    save_->setObjectName(QStringLiteral("setup-save"));
    save_->setCursor(Qt::PointingHandCursor);
    save_->setMinimumHeight(48);
    save_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: none;"
                                        " border-radius: 12px; font-size: 15px; font-weight: bold; }"
                                        "QPushButton:disabled { background: #B0BEC5; }"));
    fields->addSpacing(6);
    fields->addWidget(save_);
    fields->addStretch(1);

    auto* centred = new QHBoxLayout();
    centred->addStretch(1);
    // The form gets four sixths of the width up to its maximum of 560. At 840 it is exactly 560
    // with 140 on either side; at 1200 it stays 560 and the margins grow to 320 each.
    centred->addWidget(form, 4);
    centred->addStretch(1);
    column->addLayout(centred, 1);

    // Connected only now because refreshSaveButton uses the save button, which did not exist when
    // the names were filled in. Those early changes went unnoticed, hence the explicit call below.
    connect(home_, &QLineEdit::textChanged, this, &QuickSetupScreen::refreshSaveButton);
    connect(away_, &QLineEdit::textChanged, this, &QuickSetupScreen::refreshSaveButton);
    connect(save_, &QPushButton::clicked, this, &QuickSetupScreen::save);
    refreshSaveButton();
}

QString QuickSetupScreen::problem() const
{
    return problem_->message();
}

void QuickSetupScreen::refreshSaveButton()
{
    // Names made only of spaces count as empty, matching the trimming done when saving.
    save_->setEnabled(!home_->text().trimmed().isEmpty() && !away_->text().trimmed().isEmpty());
}

void QuickSetupScreen::save()
{
    // This method can also be called directly, without a click, so the button's state is checked
    // here to keep out empty names.
    if (!save_->isEnabled())
        return;
    // Edits change a copy, so a failed save leaves the match in memory as it was.
    Match match = routines_.match ? *routines_.match : Match();
    match.ourTeamName = home_->text().trimmed();
    match.opponentName = away_->text().trimmed();
    match.date = DateTime::fromQDateTime(date_->dateTime());
    // Only a new match is marked as live and given its first, empty set; an edited one keeps its
    // own flag and sets.
    if (!routines_.match) {
        match.liveScouting = true;
        match.sets.push_back(MatchSet{});
    }
    // On failure the fields keep what was typed and onSaved is not called, so the user can try
    // again.
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        problem_->setMessage(AppLocale::textsOf(this).scoutSaveFailed());
        return;
    }
    // Clears the message a failed earlier attempt may have left.
    problem_->setMessage(std::nullopt);
    if (routines_.onSaved)
        routines_.onSaved(std::make_shared<Match>(std::move(match)));
}
