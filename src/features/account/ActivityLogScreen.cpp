/*
 * Shows the activity log as a list of cards under a search field, kind chips and period chips. A
 * change of search text, period or date range leads to reload(), which fetches entries from
 * ActivityLogService and hands them to showList(). The kind chips only filter the entries already
 * held, so they need no fetch. Selection, entries, load state and the expanded card live in the
 * screen's fields, and showList() rebuilds the cards from them. Setters therefore change the
 * fields first, then call syncChips() and the redraw. A generation number lets only the newest
 * load deliver its answer.
 */
#include "features/account/ActivityLogScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "l10n/AppLocale.h"
#include "widgets/AppFeedback.h"
#include "widgets/BottomSheet.h"
#include "widgets/BusySpinner.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row ties the kind text of an entry to its chip label, card icon and card colour. The chip
// label is read as UTF-8, the kind and colour as Latin-1.
struct KindLook {
    const char* kind;
    const char* chip;
    AppIconKind icon;
    const char* colour;
};

// The kinds in the order of their chips, with the look of their cards.
constexpr KindLook kKinds[] = {
    {"account", "Account", AppIconKind::person, "#1565C0"},
    {"squadra", "Squadre", AppIconKind::group, "#00897B"},
    {"membri", "Membri", AppIconKind::personAdd, "#6A1B9A"},
    {"consigli", "Proposte", AppIconKind::tip, "#E8862B"},
    {"chat", "Chat", AppIconKind::forum, "#455A64"},
    {"dati", "Dati", AppIconKind::cloud, "#0277BD"},
};

// Finds the look by exact match on the kind. An unknown kind falls back to the last row of kKinds,
// so a row appended to the table also becomes the new fallback.
const KindLook& lookOf(const QString& kind)
{
    for (const KindLook& look : kKinds) {
        if (kind == QLatin1StringView(look.kind))
            return look;
    }
    return kKinds[std::size(kKinds) - 1];
}

// Pads with zeros to at least two digits: 7 gives "07", 12 stays "12", and a longer number is not
// cut.
QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dayMonth(const QDate& day)
{
    return two(day.day()) + u'/' + two(day.month());
}

QString hourMinute(const DateTime& at)
{
    return two(at.hour()) + u':' + two(at.minute());
}

// The current day in local time, not UTC. Shortly after local midnight the two can differ, and the
// period bounds and card times both count from this day.
QDate today()
{
    return Clock::nowUtc().toLocal().date();
}

// A checkable button flips its own checked state on a click, so click handlers must end in
// syncChips() to bring the chip back in line with the selected filter.
QPushButton* chip(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("look", QStringLiteral("chip"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A row of chips that scrolls sideways when the window is narrow.
QHBoxLayout* chipRow(QVBoxLayout* column, QWidget* parent)
{
    // The caller gets the inner row layout and adds its own chips and closing stretch. The scroll
    // area is already in the column and owns the host widget.
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("chip-row"));
    // The id selector keeps the transparent background on the host itself, so the chips inside
    // keep their own look.
    host->setStyleSheet(QStringLiteral("#chip-row { background: transparent; }"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(8);
    scroll->setWidget(host);
    scroll->setFixedHeight(48);
    column->addWidget(scroll);
    return row;
}

// The range of days to read, chosen on two calendars between the oldest day offered
// and today. Answers once, with nothing when cancelled.
class RangeSheet : public BottomSheet {
public:
    // Both calendars open on the current range, or on today when none is set. The sheet keeps no
    // link to the screen beyond the answer callback.
    RangeSheet(QWidget* parent, const std::optional<ActivityLogScreen::DayRange>& current,
               std::function<void(std::optional<ActivityLogScreen::DayRange>)> answer)
        : BottomSheet(parent), answer_(std::move(answer))
    {
        setObjectName(QStringLiteral("activity-range-sheet"));
        const AppLocalizations& t = AppLocale::textsOf(parent);
        const QDate last = today();
        const QDate first = last.addDays(-ActivityLogScreen::kPickerDays);
        auto* title = new QLabel(QStringLiteral("Scegli date"), content());
        title->setProperty("look", QStringLiteral("sheetTitle"));
        column()->addWidget(title);
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        // Looping over the addresses of the two fields gives both calendars the same limits and
        // locale. The first one made is the start of the range and is added to the row first.
        for (QCalendarWidget** calendar : {&from_, &to_}) {
            *calendar = new QCalendarWidget(content());
            (*calendar)->setDateRange(first, last);
            (*calendar)->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            (*calendar)->setLocale(AppLocale::effectiveLocale());
            row->addWidget(*calendar);
        }
        from_->setObjectName(QStringLiteral("activity-range-from"));
        to_->setObjectName(QStringLiteral("activity-range-to"));
        from_->setSelectedDate(current ? current->first : last);
        to_->setSelectedDate(current ? current->second : last);
        column()->addLayout(row);
        auto* cancel = new QPushButton(t.commonCancel(), this);
        cancel->setObjectName(QStringLiteral("activity-range-cancel"));
        cancel->setProperty("look", QStringLiteral("text"));
        auto* ok = new QPushButton(t.commonOk(), this);
        ok->setObjectName(QStringLiteral("activity-range-ok"));
        ok->setProperty("look", QStringLiteral("filled"));
        for (QPushButton* button : {cancel, ok}) {
            button->setMinimumHeight(42);
            button->setMinimumWidth(96);
        }
        footer()->addStretch();
        footer()->addWidget(cancel);
        footer()->addWidget(ok);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(ok, &QPushButton::clicked, this, [this] {
            // The two days may be picked in either order: the 20th on the left and the 5th on the
            // right become the 5th to the 20th. Equal days are kept as a range of one day.
            QDate a = from_->selectedDate();
            QDate b = to_->selectedDate();
            if (b < a)
                std::swap(a, b);
            chosen_ = ActivityLogScreen::DayRange{a, b};
            accept();
        });
        // The finished signal follows both accept and reject, so this one place answers for OK,
        // Cancel and other ways of closing the dialog. Only OK fills chosen_ beforehand.
        connect(this, &QDialog::finished, this, [this] {
            if (answer_) {
                // The callback is moved out and the field cleared before the call, so a second
                // finished signal, even one raised during the callback, finds nothing to answer.
                auto answer = std::move(answer_);
                answer_ = nullptr;
                answer(chosen_);
            }
        });
    }

private:
    QCalendarWidget* from_ = nullptr;
    QCalendarWidget* to_ = nullptr;
    // Stays empty unless OK was pressed, which is how a cancelled sheet reports nothing.
    std::optional<ActivityLogScreen::DayRange> chosen_;
    std::function<void(std::optional<ActivityLogScreen::DayRange>)> answer_;
};

// A card reacts to a click anywhere on it, text included.
class CardFrame : public QFrame {
public:
    // The callback is called without a check, so it must not be empty.
    CardFrame(QWidget* parent, std::function<void()> clicked) : QFrame(parent), clicked_(std::move(clicked)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left release inside the card counts, so pressing and then dragging off the card
        // cancels the click. The callback may rebuild the list and discard this very card. The
        // base class call after it still works because showList() uses deleteLater() rather than
        // delete.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            clicked_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> clicked_;
};

} // namespace

// Builds the page from top to bottom, then starts the first load. syncChips(), showList() and
// reload() come last because they use the chips, the summary, the stacked pages and the copy
// button without null checks.
ActivityLogScreen::ActivityLogScreen(QWidget* parent) : QWidget(parent), searchTimer_(new ClockTimer(this))
{
    setObjectName(QStringLiteral("activity-log-screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#activity-log-screen { background: #F8F9FA; }"));
    const AppLocalizations& t = AppLocale::textsOf(parent);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("REGISTRO AZIONI"), this);
    QToolButton* back = bar->addBack(t.commonBack());
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    copy_ = bar->addAction(AppIconKind::copy, QStringLiteral("Copia come CSV"));
    copy_->setObjectName(QStringLiteral("activity-copy"));
    refresh_ = bar->addAction(AppIconKind::refresh, QStringLiteral("Aggiorna"));
    refresh_->setObjectName(QStringLiteral("activity-refresh"));
    bar->balanceSides();
    column->addWidget(bar);
    connect(copy_, &QToolButton::clicked, this, &ActivityLogScreen::copyCsv);
    connect(refresh_, &QToolButton::clicked, this, &ActivityLogScreen::reload);

    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 10, 12, 4);
    search_ = new QLineEdit(searchRow);
    search_->setObjectName(QStringLiteral("activity-search"));
    search_->setPlaceholderText(QStringLiteral("Cerca email o squadra"));
    search_->addAction(AppIcon::icon(AppIconKind::search, QColor(0x60, 0x7D, 0x8B)), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #CFD8DC; border-radius: 12px; background: white;"
                                          " padding: 8px 10px; font-size: 14px; }"));
    searchLayout->addWidget(search_);
    column->addWidget(searchRow);
    // Typing only starts the timer, and its timeout does the reload, so the service is not asked
    // on each keystroke.
    connect(search_, &QLineEdit::textChanged, this, [this] { searchTimer_->start(kSearchDelay); });
    connect(searchTimer_, &ClockTimer::timeout, this, &ActivityLogScreen::reload);

    buildChips(column);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("activity-summary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setContentsMargins(16, 6, 16, 6);
    summary_->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 13px;"));
    column->addWidget(summary_);

    auto* areaHost = new QWidget(this);
    // showList() picks the pages of this stack by number, so the order of the addWidget calls
    // matters: 0 is the spinner, 1 the message text, 2 the scrolling cards.
    area_ = new QStackedLayout(areaHost);
    auto* spinnerHost = new QWidget(areaHost);
    auto* spinnerLayout = new QVBoxLayout(spinnerHost);
    spinner_ = new BusySpinner(36, 3, spinnerHost);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    area_->addWidget(spinnerHost);
    state_ = new QLabel(areaHost);
    state_->setObjectName(QStringLiteral("activity-state"));
    state_->setTextFormat(Qt::PlainText);
    state_->setAlignment(Qt::AlignCenter);
    state_->setWordWrap(true);
    state_->setContentsMargins(24, 24, 24, 24);
    area_->addWidget(state_);
    scroll_ = new QScrollArea(areaHost);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listHost_ = new QWidget(scroll_);
    listHost_->setObjectName(QStringLiteral("activity-list"));
    listHost_->setStyleSheet(QStringLiteral("#activity-list { background: #F8F9FA; }"));
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(12, 4, 12, 16);
    list_->setSpacing(8);
    // The stretch must stay the last item, as it keeps a short list at the top and showList()
    // inserts cards just before it.
    list_->addStretch();
    scroll_->setWidget(listHost_);
    area_->addWidget(scroll_);
    column->addWidget(areaHost, 1);

    syncChips();
    showList();
    reload();
}

ActivityLogScreen::~ActivityLogScreen()
{
    // Drops a search still waiting for its delay, so its timeout cannot start a reload while the
    // screen is being taken down.
    searchTimer_->stop();
}

void ActivityLogScreen::buildChips(QVBoxLayout* column)
{
    QHBoxLayout* kinds = chipRow(column, this);
    // "tutti" is not in kKinds. It is the filter value that shownEntries() treats as no filter, so
    // the two places must use the same text.
    kindChips_.append({QStringLiteral("tutti"), chip(QStringLiteral("Tutte"), QStringLiteral("activity-kind-tutti"), this)});
    for (const KindLook& look : kKinds) {
        const QString kind = QString::fromLatin1(look.kind);
        kindChips_.append({kind, chip(QString::fromUtf8(look.chip), QStringLiteral("activity-kind-") + kind, this)});
    }
    for (const auto& [kind, button] : kindChips_) {
        kinds->addWidget(button);
        // The kind is copied into the handler, since the loop variable is gone by the time of the
        // click.
        connect(button, &QPushButton::clicked, this, [this, kind = kind] { setKindFilter(kind); });
    }
    kinds->addStretch();

    QHBoxLayout* periods = chipRow(column, this);
    // The number is how many days to go back from today's midnight: 0 means today only, and no
    // value means no lower limit. It also forms the object name, such as "activity-period-7" or
    // "activity-period-all".
    const QList<QPair<std::optional<int>, QString>> choices{
        {0, QStringLiteral("Oggi")}, {7, QStringLiteral("7 giorni")}, {30, QStringLiteral("30 giorni")}, {std::nullopt, QStringLiteral("Tutto")}};
    for (const auto& [days, label] : choices) {
        const QString name = QStringLiteral("activity-period-") + (days ? QString::number(*days) : QStringLiteral("all"));
        QPushButton* button = chip(label, name, this);
        periodChips_.append({days, button});
        periods->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, days = days] { setPeriod(days); });
    }
    rangeChip_ = chip(rangeLabel(std::nullopt), QStringLiteral("activity-range"), this);
    rangeChip_->setIcon(AppIcon::icon(AppIconKind::calendar, QColor(0x26, 0x32, 0x38), 18));
    periods->addWidget(rangeChip_);
    connect(rangeChip_, &QPushButton::clicked, this, &ActivityLogScreen::pickRange);
    periods->addStretch();
}

QPushButton* ActivityLogScreen::kindChip(const QString& kind) const
{
    // A kind without a chip gives null, so callers have to check the result.
    for (const auto& [k, button] : kindChips_) {
        if (k == kind)
            return button;
    }
    return nullptr;
}

QPushButton* ActivityLogScreen::periodChip(std::optional<int> days) const
{
    // Two empty optionals compare equal, so asking with no value finds the "Tutto" chip. A number
    // of days without a chip gives null.
    for (const auto& [d, button] : periodChips_) {
        if (d == days)
            return button;
    }
    return nullptr;
}

QList<QWidget*> ActivityLogScreen::cards() const
{
    return cards_;
}

QString ActivityLogScreen::stateText() const
{
    // Showing cards clears this text, so after a load it is empty exactly when there are entries
    // on display. The spinner page leaves the earlier text in place.
    return state_->text();
}

void ActivityLogScreen::syncChips()
{
    for (const auto& [kind, button] : kindChips_)
        button->setChecked(kind == kind_);
    // A custom range leaves period_ empty, which would also match "Tutto". The check on range_
    // keeps that chip off, so only the range chip is lit.
    for (const auto& [days, button] : periodChips_)
        button->setChecked(!range_ && days == period_);
    rangeChip_->setChecked(range_.has_value());
    rangeChip_->setText(rangeLabel(range_));
}

// Turns the selection into a start and end moment, where an empty side means no limit. A custom
// range wins over the period.
QPair<std::optional<DateTime>, std::optional<DateTime>> ActivityLogScreen::bounds(const QDate& today, std::optional<int> period,
                                                                                  const std::optional<DayRange>& range)
{
    // The end is the midnight after the last day, so that the whole last day is covered: 5 to 7
    // March gives 5 March 00:00 to 8 March 00:00.
    if (range)
        return {DateTime::fromDate(range->first), DateTime::fromDate(range->second.addDays(1))};
    if (!period)
        return {std::nullopt, std::nullopt};
    // 24-hour days back from today's midnight, as the period chips promise.
    const DateTime midnight = DateTime::fromDate(today);
    // The cast comes first so the whole product is computed in 64 bits. Seven days are
    // 604,800,000,000 microseconds, far beyond a 32-bit integer. A period of 0 leaves today's
    // midnight unchanged.
    return {midnight.addMicros(-qint64(*period) * 24 * 3600 * 1000000LL), std::nullopt};
}

void ActivityLogScreen::reload()
{
    // This load reads the current search text itself, so a search still waiting on the timer would
    // only repeat it.
    searchTimer_->stop();
    loading_ = true;
    error_.clear();
    // With two loads under way, say 4 and 5, the answer to 4 no longer matches generation_ and is
    // dropped, whichever arrives first.
    const int generation = ++generation_;
    showList();
    const auto [from, to] = bounds(today(), period_, range_);
    // The answer may come after the screen was closed, so the callback holds a guarded pointer,
    // which turns null on deletion, instead of this.
    const QPointer<ActivityLogScreen> self(this);
    ActivityLogService::fetch(from, search_->text(), to, [self, generation](CloudResult<QList<ActivityEntry>> r) {
        // A closed screen, or an answer that a newer load overtook, changes nothing.
        if (!self || generation != self->generation_)
            return;
        self->loading_ = false;
        // The expanded index belongs to the old list and is reset with the new entries. On failure
        // the old entries stay in memory, but the error text takes the place of the cards.
        if (r.ok()) {
            self->entries_ = r.value();
            self->expanded_ = -1;
        } else {
            self->error_ = QStringLiteral("Registro non leggibile: ") + r.error().message;
        }
        self->showList();
        // Sent after the list is redrawn, for failed loads as well as successful ones, but not for
        // an answer that was overtaken.
        Q_EMIT self->loaded();
    });
}

void ActivityLogScreen::setKindFilter(const QString& kind)
{
    kind_ = kind;
    // The expanded card is remembered by its position in the filtered list, so after a change of
    // filter the same number would open a different entry.
    expanded_ = -1;
    syncChips();
    showList();
}

void ActivityLogScreen::setPeriod(std::optional<int> days)
{
    period_ = days;
    // bounds() prefers the range, so a range left in place would make the chosen period have no
    // effect.
    range_.reset();
    syncChips();
    reload();
}

void ActivityLogScreen::setCustomRange(const DayRange& range)
{
    range_ = range;
    // Period and range exclude each other. With the period cleared, the next setPeriod() call
    // starts from a clean choice.
    period_.reset();
    syncChips();
    reload();
}

void ActivityLogScreen::pickRange()
{
    // The chip's look follows the state, not the click.
    syncChips();
    const QPointer<ActivityLogScreen> self(this);
    // A cancelled sheet answers with nothing and leaves the current filter as it was, without a
    // reload. The guarded pointer covers a screen closed before the answer.
    auto* sheet = new RangeSheet(this, range_, [self](std::optional<DayRange> chosen) {
        if (self && chosen)
            self->setCustomRange(*chosen);
    });
    sheet->openSheet();
}

QList<ActivityEntry> ActivityLogScreen::shownEntries() const
{
    // Positions in the list returned here are the card indexes used by showList(), toggleCard()
    // and expanded_, and the order of entries_ is kept.
    if (kind_ == QStringLiteral("tutti"))
        return entries_;
    QList<ActivityEntry> shown;
    for (const ActivityEntry& entry : entries_) {
        if (entry.kind() == kind_)
            shown.append(entry);
    }
    return shown;
}

QString ActivityLogScreen::summaryText(const QList<ActivityEntry>& shown)
{
    // The set counts each address once, and entries without an address add to the actions but not
    // to the people. Three entries, two from one address and one without, give "3 azioni · 1
    // persone".
    QSet<QString> people;
    for (const ActivityEntry& entry : shown) {
        if (entry.actorEmail)
            people.insert(*entry.actorEmail);
    }
    return QString::number(shown.size()) + QStringLiteral(" azioni · ") + QString::number(people.size())
        + QStringLiteral(" persone");
}

QString ActivityLogScreen::rangeLabel(const std::optional<DayRange>& range)
{
    if (!range)
        return QStringLiteral("Scegli date");
    // Gives for example "05/03 – 07/03". The year is left out, so the label alone does not tell
    // ranges of different years apart.
    return dayMonth(range->first) + QStringLiteral(" – ") + dayMonth(range->second);
}

QString ActivityLogScreen::cardTime(const DateTime& at, const QDate& today)
{
    // An entry of today shows just "09:05", an older one "05/03 09:05". The full date with year
    // and seconds appears in expandedText().
    if (at.date() == today)
        return hourMinute(at);
    return dayMonth(at.date()) + u' ' + hourMinute(at);
}

// Builds the text of an opened card, one fact per line. An entry without an actor is shown as
// "sistema", while a missing team or empty details leave out their line altogether.
QString ActivityLogScreen::expandedText(const ActivityEntry& entry)
{
    const DateTime& at = entry.at;
    QString text = QStringLiteral("Quando: ") + two(at.day()) + u'/' + two(at.month()) + u'/' + QString::number(at.year())
        + u' ' + hourMinute(at) + u':' + two(at.second()) + u'\n';
    text += QStringLiteral("Azione: ") + entry.action + u'\n';
    text += QStringLiteral("Chi: ") + entry.actorEmail.value_or(QStringLiteral("sistema")) + u'\n';
    if (entry.teamName)
        text += QStringLiteral("Squadra: ") + *entry.teamName + u'\n';
    const QString details = entry.detailText();
    if (!details.isEmpty())
        text += QStringLiteral("Dettagli: ") + details;
    return text;
}

// Redraws everything below the chips from the current fields. The checks run in a fixed order:
// loading hides an earlier error, and an error hides the entries kept from the last good load.
void ActivityLogScreen::showList()
{
    const QList<ActivityEntry> shown = shownEntries();
    copy_->setEnabled(!loading_ && error_.isEmpty() && !shown.isEmpty());
    summary_->setText(loading_ ? QStringLiteral("Carico…") : summaryText(shown));
    // Deletion is deferred because this can run inside the mouse handler of one of these cards,
    // through toggleCard(). Deleting it at once would pull the object out from under its own
    // event.
    for (QWidget* card : std::as_const(cards_))
        card->deleteLater();
    cards_.clear();
    if (loading_) {
        area_->setCurrentIndex(0);
        return;
    }
    if (!error_.isEmpty()) {
        state_->setStyleSheet(QStringLiteral("color: #C62828; font-size: 14px;"));
        state_->setText(error_);
        area_->setCurrentIndex(1);
        return;
    }
    if (shown.isEmpty()) {
        state_->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 14px;"));
        state_->setText(QStringLiteral("Nessuna azione trovata."));
        area_->setCurrentIndex(1);
        return;
    }
    state_->clear();
    for (int i = 0; i < shown.size(); ++i) {
        QWidget* card = makeCard(shown[i], i);
        // Inserts before the closing stretch, which keeps the cards in entry order. Old cards
        // awaiting deletion may still be counted here, but the stretch is last either way.
        list_->insertWidget(list_->count() - 1, card);
        cards_.append(card);
    }
    area_->setCurrentIndex(2);
}

void ActivityLogScreen::toggleCard(int index)
{
    // At most one card is open: clicking the open one closes it, and clicking another moves the
    // expansion there.
    expanded_ = expanded_ == index ? -1 : index;
    // showList() replaces all cards, so the scroll position is read before the rebuild and put
    // back after it.
    const int keep = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    showList();
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(keep);
}

QWidget* ActivityLogScreen::makeCard(const ActivityEntry& entry, int index)
{
    const KindLook& look = lookOf(entry.kind());
    const QColor colour(QString::fromLatin1(look.colour));
    // The index captured here is valid only for the list as now shown. That holds because any
    // redraw discards the cards and makes new ones with fresh indexes.
    auto* card = new CardFrame(listHost_, [this, index] { toggleCard(index); });
    card->setObjectName(QStringLiteral("activity-card"));
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("#activity-card { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* badge = new QLabel(card);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    // The badge background is the kind's colour at 12 percent opacity, behind the icon in full
    // colour. For "#1565C0" the rgba parts are 21, 101 and 192 plus that alpha.
    QColor tint = colour;
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 18px;")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue())
                             .arg(tint.alphaF()));
    badge->setPixmap(AppIcon::pixmap(look.icon, colour, 20));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* label = new QLabel(entry.label(), card);
    // Plain text shows the label literally, so characters such as "<" are not taken as markup. The
    // detail label below does the same.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-weight: 700; color: #263238; font-size: 14px;"));
    texts->addWidget(label);
    QString who = entry.actorEmail.value_or(QStringLiteral("sistema"));
    if (entry.teamName)
        who += QStringLiteral(" · ") + *entry.teamName;
    auto* whoLabel = new ElidedLabel(who, card);
    whoLabel->setObjectName(QStringLiteral("activity-card-who"));
    whoLabel->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px;"));
    // The label may shorten a long address and team name, so the tooltip carries the full text.
    whoLabel->setToolTip(who);
    texts->addWidget(whoLabel);
    row->addLayout(texts, 1);
    auto* time = new QLabel(cardTime(entry.at, today()), card);
    time->setObjectName(QStringLiteral("activity-card-time"));
    time->setStyleSheet(QStringLiteral("color: #90A4AE; font-size: 12px;"));
    row->addWidget(time, 0, Qt::AlignTop);
    column->addLayout(row);
    // The detail part exists only in the expanded card, which is why toggling needs a rebuild
    // rather than showing a hidden widget.
    if (index == expanded_) {
        auto* divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
        auto* detail = new QLabel(expandedText(entry), card);
        detail->setObjectName(QStringLiteral("activity-card-detail"));
        detail->setTextFormat(Qt::PlainText);
        detail->setWordWrap(true);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        detail->setStyleSheet(QStringLiteral("color: #37474F; font-size: 12px;"));
        column->addWidget(detail);
    }
    return card;
}

void ActivityLogScreen::copyCsv()
{
    // Copies what the kind filter leaves, not all loaded entries, so the row count in the message
    // matches the list. The empty check also covers calls that do not come from the button, which
    // showList() disables in that case.
    const QList<ActivityEntry> shown = shownEntries();
    if (shown.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(ActivityLogService::toCsv(shown));
    AppFeedback::success(this, QStringLiteral("Copiate ") + QString::number(shown.size()) + QStringLiteral(" righe (CSV)"));
}
