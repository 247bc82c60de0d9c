/*
 * Shows the active team's matches as a column of rows and hands the chosen one to the flow's
 * callbacks. The constructor reads the summaries once and builds one row for each, and a row
 * remembers only its position in that list. A click, or Enter caught by the event filter, leads to
 * openAt, which reads the whole match from the database and passes it on. The first row and the
 * new-match button are also kept as targets for the guided tour, whose coroutine can outlive the
 * screen and so holds it weakly.
 */
#include "app/MatchListScreen.h"

#include "app/ScreenChrome.h"
#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/FocusRing.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The colour is a full ARGB value, so the top byte must be set: 0xFF90A4AE is opaque.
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

    // Rows refer to this list by index and it is not changed afterwards, so a position captured at
    // build time keeps pointing at the same match.
    matches_ = DatabaseManager::getMatchSummariesOfActiveTeam();

    // An empty list has two causes, and the text, the colour and the object name all follow from
    // which one it is.
    if (matches_.empty()) {
        // "No matches" would be false while the file holding them cannot be used.
        const bool unavailable = DatabaseManager::unavailable();
        auto* empty = plainLabel(unavailable ? t.archDatabaseUnavailable() : t.archNoMatchesSaved(), 15, false,
                                 unavailable ? AppColors::seed : 0xFF90A4AE, this);
        empty->setObjectName(unavailable ? QStringLiteral("match-list-unavailable") : QStringLiteral("match-list-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setContentsMargins(24, 0, 24, 0);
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
        for (int i = 0; i < int(matches_.size()); ++i) {
            // The row starts as a child of the screen, and adding it to the layout moves it under
            // the list widget. The child order there is therefore the display order, which the
            // arrow keys rely on.
            QWidget* row = buildRow(i);
            if (!firstRow_)
                firstRow_ = row;
            rows->addWidget(row);
        }
        // The stretch takes the spare height, so a few rows stay packed at the top instead of
        // spreading out.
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
            // The callback may be unset, and calling an empty std::function would throw.
            if (routines_.newMatch)
                routines_.newMatch();
        });
        row->addWidget(button);
        column->addWidget(panel);
        // Stays null for a read-only team, which is how the tour knows to leave out this step.
        newMatchButton_ = button;
    }
    FocusRing::attach(this);

    // The registered lambdas hold a weak pointer, so a tour that starts or resumes after the
    // screen is gone finds null, not a dangling address.
    const QPointer<MatchListScreen> self(this);
    tours_.add(QStringLiteral("archive"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("archive:detail"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("archive:essential"), [self] { return tour(self, true); });
}

// Static, with the weak pointer taken by value: the coroutine keeps its own copy across each wait,
// where a member coroutine would keep a bare this.
QCoro::Task<bool> MatchListScreen::tour(QPointer<MatchListScreen> screen, bool essential)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    // The wait handed control back to the event loop, where the screen may have been destroyed, so
    // the pointer is checked before its members are read.
    if (!screen)
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QList<SpotlightStep> steps;
    auto add = [&steps](QWidget* target, QString title, QString body) {
        // A part this screen does not show (no match yet, a read-only team) has no step.
        if (!target)
            return;
        SpotlightStep step;
        step.target = target;
        step.title = std::move(title);
        step.body = std::move(body);
        steps.append(step);
    };
    // The full tour has up to two steps, card then button. The essential one has at most the
    // button, so for a read-only team its list of steps is empty.
    if (!essential)
        add(screen->firstRow_, t.archTourCardTitle(), t.archTourCardBody());
    add(screen->newMatchButton_, t.archTourNewTitle(), t.archTourNewBody());
    co_return co_await SpotlightTour::show(screen, steps, t.archTourSection());
}

// Builds the row as a button with two labels laid out inside it. The click handler captures the
// index and goes through openAt, so the bounds check and the error message there cover clicks too.
QWidget* MatchListScreen::buildRow(int index)
{
    const MatchSummary& match = matches_[size_t(index)];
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
    auto* title = plainLabel(t.archMatchTitle(match.ourTeamName, match.opponentName), 15, true, AppColors::seed, row);
    title->setObjectName(QStringLiteral("match-row-title"));
    auto* date = plainLabel(ScreenChrome::formatDate(match.date, t.archDatePattern()), 12, false, 0xFF90A4AE, row);
    date->setObjectName(QStringLiteral("match-row-date"));
    // Mouse events over the labels go to the button beneath, so the whole row reacts as one.
    for (QLabel* label : {title, date})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(title);
    text->addWidget(date);
    // A push button works out its size from its own text and icon, both empty here, and not from a
    // layout inside it. Without this minimum the labels would be squeezed.
    row->setMinimumHeight(text->sizeHint().height());
    // Key presses reach only the focused widget, so the row must accept focus for the filter below
    // to see them.
    row->setFocusPolicy(Qt::StrongFocus);
    row->installEventFilter(this);
    connect(row, &QPushButton::clicked, this, [this, index] { openAt(index); });
    return row;
}

// Enter on a row opens its match, as a tap does; Up and Down walk the rows.
bool MatchListScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<QPushButton*>(watched);
    if (row && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // Holding Enter sends repeated presses. They are swallowed, so one long press opens
            // the match once.
            if (!key->isAutoRepeat())
                row->click();
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            const auto rows = findChildren<QPushButton*>(QStringLiteral("match-row"));
            // With three rows, Down on the last gives 3 and Up on the first gives -1. Both fail
            // the range test, so focus stays put, and the key is still consumed.
            const qsizetype at = rows.indexOf(row) + (key->key() == Qt::Key_Down ? 1 : -1);
            if (at >= 0 && at < rows.size())
                rows[at]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MatchListScreen::openAt(int index)
{
    // The missing callback is checked here too, before the database is read for nothing.
    if (index < 0 || index >= int(matches_.size()) || !routines_.open)
        return;
    QString error;
    std::optional<Match> match = DatabaseManager::loadMatch(matches_[size_t(index)].id, &error);
    // A match that cannot be loaded is reported with the database's error text, and the list stays
    // open.
    if (!match) {
        AppFeedback::problem(this, AppLocale::textsOf(this).archLoadError(error));
        return;
    }
    // The loaded match moves into a shared object for the receiver; this screen keeps no reference
    // to it.
    routines_.open(std::make_shared<Match>(std::move(*match)));
}
