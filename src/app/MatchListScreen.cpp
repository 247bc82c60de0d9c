#include "app/MatchListScreen.h"

#include "app/ScreenChrome.h"
#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "widgets/AppColors.h"
#include "widgets/TopBar.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, int pixelSize, bool bold, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // team names come from users, files and shared teams
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(color));
    label->setPalette(palette);
    return label;
}

} // namespace

MatchListScreen::MatchListScreen(ArchiveRoutines routines, QWidget* parent)
    : QWidget(parent), routines_(std::move(routines))
{
    setObjectName(QStringLiteral("match-list"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::color(AppColors::fieldFill));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(t.archTitle(), this);
    bar->setObjectName(QStringLiteral("screen-top-bar"));
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    column->addWidget(bar);

    for (Match& match : DatabaseManager::getMatchesOfActiveTeam())
        matches_.push_back(std::make_shared<Match>(std::move(match)));

    if (matches_.empty()) {
        auto* empty = plainLabel(t.archNoMatchesSaved(), 15, false, 0xFF90A4AE, this);
        empty->setObjectName(QStringLiteral("match-list-empty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        list->setObjectName(QStringLiteral("match-list-rows"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(16, 12, 16, 12);
        rows->setSpacing(8);
        for (const auto& match : matches_)
            rows->addWidget(buildRow(match));
        rows->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    }

    // A followed, read-only team cannot get new matches.
    if (!ReadOnlyMode::active()) {
        auto* panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        QPalette panelPalette = panel->palette();
        panelPalette.setColor(QPalette::Window, Qt::white);
        panel->setPalette(panelPalette);
        auto* row = new QVBoxLayout(panel);
        row->setContentsMargins(16, 10, 16, 12);
        auto* button = new QPushButton(AppIcon::icon(AppIconKind::add, Qt::white, 20), t.archSetupTitleNew(), panel);
        button->setObjectName(QStringLiteral("new-match"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(48);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #E8862B; color: white; border: none;"
                                             " border-radius: 12px; font-size: 15px; font-weight: bold; }"
                                             "QPushButton:hover { background: #D9771C; }"));
        connect(button, &QPushButton::clicked, this, [this] {
            if (routines_.newMatch)
                routines_.newMatch();
        });
        row->addWidget(button);
        column->addWidget(panel);
    }
}

QWidget* MatchListScreen::buildRow(const std::shared_ptr<Match>& match)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* row = new QPushButton(this);
    row->setObjectName(QStringLiteral("match-row"));
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton#match-row { background: white; border: 1px solid #E0E6EA;"
                                      " border-radius: 12px; text-align: left; }"
                                      "QPushButton#match-row:hover { border-color: #263238; }"));
    auto* text = new QVBoxLayout(row);
    text->setContentsMargins(16, 10, 16, 10);
    text->setSpacing(2);
    auto* title = plainLabel(t.archMatchTitle(match->ourTeamName, match->opponentName), 15, true, AppColors::seed, row);
    title->setObjectName(QStringLiteral("match-row-title"));
    auto* date = plainLabel(ScreenChrome::formatDate(match->date, t.archDatePattern()), 12, false, 0xFF90A4AE, row);
    date->setObjectName(QStringLiteral("match-row-date"));
    for (QLabel* label : {title, date})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(title);
    text->addWidget(date);
    row->setMinimumHeight(text->sizeHint().height());
    connect(row, &QPushButton::clicked, this, [this, match] {
        if (routines_.open)
            routines_.open(match);
    });
    return row;
}

void MatchListScreen::openAt(int index)
{
    if (index >= 0 && index < int(matches_.size()) && routines_.open)
        routines_.open(matches_[size_t(index)]);
}
