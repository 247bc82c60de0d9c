/*
 * Shows the stored trash as a page of cards and carries out what the user asks of it. load() reads
 * the retention days, the entries and the ids kept on this device into members, rebuild() makes a
 * new page from them, and followReadOnly() then sets the note and the buttons. Restoring,
 * deleting, emptying and changing the days write through TrashService first and call load()
 * afterwards, so the page shows what is stored. The page opens on a spinner, loads on a later turn
 * of the event loop and then starts the installed sync, whose end may load the list again. busy_
 * holds the buttons during a restore, and syncing_ keeps outside change signals from reloading
 * during the page's own runs.
 */
#include "features/data_management/TrashScreen.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "features/data_management/HubBadges.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/cloud/TrashSync.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TrashService.h"
#include "widgets/SessionGate.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/BusySpinner.h"
#include "widgets/FocusRing.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QFontMetrics>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// One sync for the whole process, shared by the screens. It is made on the first call, so it can
// be installed at any point of the start-up. While it is empty it tests as false, which the
// callers take as "nothing to sync with".
TrashScreen::TrashSync& installedSync()
{
    static TrashScreen::TrashSync sync;
    return sync;
}

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kBlueGrey(0x54, 0x6E, 0x7A);
const QColor kAmberInk(0xB2, 0x6A, 0x00);

// The switch has no default label, so a compiler with switch warnings on can point out a new kind
// that is not handled. The team breaks out to the last return, which also catches a value outside
// the enum.
AppIconKind kindIcon(TrashKind kind)
{
    switch (kind) {
    case TrashKind::match:
        return AppIconKind::volleyball;
    case TrashKind::event:
        return AppIconKind::calendar;
    case TrashKind::sheet:
        return AppIconKind::clipboard;
    case TrashKind::catalog:
        return AppIconKind::dumbbell;
    case TrashKind::team:
        break;
    }
    return AppIconKind::people;
}

// Built like kindIcon(): a new kind needs a case in both, or its card shows the team's icon and
// label.
QString kindLabel(const AppLocalizations& t, TrashKind kind)
{
    switch (kind) {
    case TrashKind::match:
        return t.trashKindMatch();
    case TrashKind::event:
        return t.trashKindEvent();
    case TrashKind::sheet:
        return t.trashKindSheet();
    case TrashKind::catalog:
        return t.trashKindCatalog();
    case TrashKind::team:
        break;
    }
    return t.trashKindTeam();
}

// Converts to local time before the day is taken, or an entry deleted late in the evening could
// show the wrong day: 23:30 UTC on the 14th is already the 15th at UTC+1.
QString shortDate(const DateTime& value)
{
    return AppLocale::effectiveLocale().toString(value.toLocal().date(), QLocale::ShortFormat);
}

// The button has no text, so the tooltip doubles as the name a screen reader speaks. The object
// name is the same on each card, so a lookup by name finds one button per entry; the lists filled
// in entryCard() tell them apart.
QPushButton* iconButton(AppIconKind icon, const QColor& color, const QString& tooltip, const QString& name,
    QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    // Removing the border also removes the style's own focus frame, so the sheet draws one for
    // keyboard users. The radius of 20 is half the fixed size of 40, which makes the hover fill a
    // circle.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 20px; background: transparent; }"
                                         "QPushButton:hover { background: #ECEFF1; }"
                                         "QPushButton:focus { border: 2px solid #1565C0; }"
                                         "QPushButton:disabled { background: transparent; }"));
    return button;
}

} // namespace

// Replaces the sync for later runs. A run under way keeps its own copy, and a screen that has
// already opened does not start the new one until a restore or a delete asks for it.
void TrashScreen::setTrashSync(TrashSync sync)
{
    installedSync() = std::move(sync);
}

// With 49.5 hours left, 49 whole hours count and (49 + 23) / 24 gives 3; with 48 hours and 59
// minutes, 48 count and 71 / 24 gives 2.
int TrashScreen::daysLeft(const TrashEntry& entry, int retentionDays, const DateTime& now)
{
    const qint64 micros = entry.expiresAt(retentionDays).toMicrosSinceEpoch() - now.toMicrosSinceEpoch();
    const qint64 hours = micros / 3600000000LL; // toward zero
    // Covers the last hour and an entry already past its expiry, where the difference is zero or
    // negative, so a card still in the list does not show 0 days.
    if (hours <= 0)
        return 1;
    return int((hours + 23) / 24);
}

// Builds the frame that stays for the life of the page: the bar, the spinner and the empty scroll
// area. The cards, the chips and the note come with the first load(), so note_ and the button
// lists are empty until then.
TrashScreen::TrashScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trash-screen"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? parent : this);
    // Without this the widget would not paint its Window colour, and the palette set below would
    // have no effect.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF2, 0xF4, 0xF6));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(t.trashTitle(), this);
    bar->setObjectName(QStringLiteral("trash-bar"));
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, kBlueGrey);
    bar->setPalette(barPalette);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = bar->addBack(t.commonBack());
    emptyAll_ = bar->addAction(AppIconKind::sweep, t.trashEmptyAll());
    emptyAll_->setObjectName(QStringLiteral("trash-empty-all"));
    // Hidden until rebuild() knows whether there is something to empty.
    emptyAll_->setVisible(false);
    column->addWidget(bar);
    const QPointer<TrashScreen> self(this);
    connect(back, &QToolButton::clicked, this, [self] {
        // Outside a navigator there is no page to go back to, and the click does nothing.
        if (PageNavigator* navigator = self ? PageNavigator::of(self) : nullptr)
            navigator->pop();
    });
    connect(emptyAll_, &QToolButton::clicked, this, [this] { emptyAll(); });

    stack_ = new QStackedWidget(this);
    auto* pending = new QWidget(stack_);
    auto* pendingColumn = new QVBoxLayout(pending);
    pendingColumn->addWidget(new BusySpinner(40, 3.5, pending), 0, Qt::AlignCenter);
    // The first page added to a stacked widget becomes the current one, so the spinner shows until
    // rebuild() switches to the scroll area.
    stack_->addWidget(pending);
    scroll_ = new QScrollArea(stack_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    stack_->addWidget(scroll_);
    column->addWidget(stack_, 1);
    FocusRing::attach(this);

    // Read-only mode can change while the page is open. Only the note and the buttons depend on
    // it, so the list is not read again.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &TrashScreen::followReadOnly);
    // A run started elsewhere (Sync now, the timed one) may have sent or held entries;
    // the page's own runs load the list once they end.
    connect(TrashKeptHere::instance(), &TrashKeptHere::changed, this, [this] {
        // Before the first load the opening timer below is still going to read the list, so a
        // signal that comes earlier is left to it.
        if (!loading_ && syncing_ == 0)
            load();
    });

    // Opening: the stored list first, then, without waiting, the online trash.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The list is on screen before the network is touched. The coroutine then runs up to its
        // first wait and returns here, and its task is let go because nothing waits for its end.
        self->load();
        if (installedSync())
            self->syncWithServer();
    });
}

// The page can be closed while the sync is waiting, so after the wait `self` is tested before a
// member is touched.
QCoro::Task<> TrashScreen::syncWithServer()
{
    const QPointer<TrashScreen> self(this);
    // The copy lives in the coroutine, so the function and what it captured stay alive for the
    // whole run even when setTrashSync() replaces the installed one meanwhile.
    TrashSync sync = installedSync();
    TrashSyncResult result;
    // A counter rather than a flag, because runs can overlap: a restore during the opening run
    // makes it 2, and the first to end leaves 1, so change signals are still held back.
    ++syncing_;
    try {
        result = co_await sync();
    } catch (const std::exception&) {
        result = {}; // a sync that fails leaves the list as loaded
    }
    // With the page gone its counter is gone too, so there is nothing to count down.
    if (!self)
        co_return;
    // Reached after a failed run as well, since the exception is caught above; otherwise the count
    // would stay up and the page would ignore later change signals.
    --syncing_;
    // A run that never reached the entries (another one going on, no connection) changed
    // nothing here; what a run found of the room online comes through `TrashKeptHere`.
    if (result.reachedEntries())
        self->load();
}

// Deleting or restoring an item makes room online: the entries that did not fit
// are offered again at once, so the page shows whether they went up now.
void TrashScreen::syncAgainIfKeptLocal()
{
    // Reads the ids of the last load(), so callers load first; otherwise an entry just removed
    // could still count as kept here and start a needless run.
    if (installedSync() && !keptLocalIds().isEmpty())
        syncWithServer();
}

QSet<QString> TrashScreen::keptLocalIds() const
{
    return keptLocal_;
}

// The entries are read before the kept ids, which are looked up among them. This replaces the
// page's widgets, so button pointers taken before the call are out of date after it.
void TrashScreen::load()
{
    days_ = TrashService::retentionDays();
    entries_ = TrashService::list();
    keptLocal_ = TrashKeptHere::idsAmong(entries_);
    loading_ = false;
    rebuild();
}

// Makes the new page aside and swaps it in at the end. The lists are cleared first because their
// buttons belong to the page about to go, and followReadOnly() walks them.
void TrashScreen::rebuild()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    chips_.clear();
    restoreButtons_.clear();
    deleteButtons_.clear();

    // Has no owner until setWidget() below hands it to the scroll area.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("trash-content"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 32);
    auto* inner = new QWidget(content);
    // On a wide window the column stops growing at this width, which keeps the lines readable.
    inner->setMaximumWidth(760);
    outer->addWidget(inner, 1);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The old label goes with the old page. Resetting the pointer here also keeps it null when no
    // entry is held back.
    onlineFull_ = nullptr;
    if (const int kept = int(keptLocalIds().size()); kept > 0) {
        auto* banner = new QFrame(inner);
        banner->setObjectName(QStringLiteral("trash-online-full"));
        // The rules name the banner because a QLabel is a QFrame too: a bare QFrame rule would
        // draw the border around the icon and the text as well.
        banner->setStyleSheet(QStringLiteral("QFrame#trash-online-full { background: #FFF8E1; border: 1px solid #FFD54F; border-radius: 12px; }"
                                             "QFrame#trash-online-full QLabel { border: none; background: transparent; }"));
        auto* bannerRow = new QHBoxLayout(banner);
        bannerRow->setContentsMargins(14, 12, 14, 12);
        bannerRow->setSpacing(12);
        auto* mark = new QLabel(banner);
        mark->setPixmap(AppIcon::pixmap(AppIconKind::cloudOff, kAmberInk, 24));
        bannerRow->addWidget(mark, 0, Qt::AlignTop);
        onlineFull_ = new QLabel(t.trashOnlineFull(kept), banner);
        onlineFull_->setObjectName(QStringLiteral("trash-online-full-text"));
        onlineFull_->setWordWrap(true);
        onlineFull_->setStyleSheet(QStringLiteral("color: #5D4037; font-size: 13px;"));
        bannerRow->addWidget(onlineFull_, 1);
        column->addWidget(banner);
    }

    column->addWidget(new HintCard(QStringLiteral("trash_privacy"), AppIconKind::tip, t.trashPrivacyHint(), inner));

    QWidget* retention = HubBadges::card(inner, QStringLiteral("retention-card"));
    auto* retentionColumn = new QVBoxLayout(retention);
    retentionColumn->setContentsMargins(16, 14, 16, 14);
    retentionColumn->setSpacing(8);
    auto* retentionTitle = new QLabel(t.trashRetentionTitle(), retention);
    retentionTitle->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;"));
    retentionColumn->addWidget(retentionTitle);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    // Compared with the stored number of days, so a stored value other than these three leaves the
    // chips unchecked.
    for (const int days : { 7, 15, 30 }) {
        auto* chip = new QPushButton(t.trashDaysN(days), retention);
        chip->setObjectName(QStringLiteral("retention-%1").arg(days));
        chip->setProperty("look", QStringLiteral("chip"));
        chip->setCheckable(true);
        chip->setChecked(days == days_);
        chip->setCursor(Qt::PointingHandCursor);
        // The click toggles the chip by itself before this runs. The rebuild at the end of
        // setDays() then sets the marks from the stored value, which also keeps the current chip
        // checked when it is clicked again.
        connect(chip, &QPushButton::clicked, this, [this, days] { setDays(days); });
        chipRow->addWidget(chip);
        chips_.append(chip);
    }
    chipRow->addStretch(1);
    retentionColumn->addLayout(chipRow);
    auto* retentionNote = new QLabel(t.trashRetentionNote(), retention);
    retentionNote->setWordWrap(true);
    retentionNote->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    retentionColumn->addWidget(retentionNote);
    column->addWidget(retention);

    // Left without text here; followReadOnly() at the end of the rebuild writes it.
    note_ = new QLabel(inner);
    note_->setObjectName(QStringLiteral("trash-note"));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px; padding: 0 4px;"));
    column->addWidget(note_);

    if (entries_.isEmpty()) {
        auto* empty = new QWidget(inner);
        empty->setObjectName(QStringLiteral("trash-empty"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(16, 40, 16, 16);
        emptyColumn->setSpacing(10);
        auto* picture = new QLabel(empty);
        picture->setPixmap(AppIcon::pixmap(AppIconKind::bin, QColor(0xB0, 0xBE, 0xC5), 72));
        picture->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(picture);
        auto* title = new QLabel(t.trashEmptyTitle(), empty);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: #455A64; font-size: 17px; font-weight: 700;"));
        emptyColumn->addWidget(title);
        auto* sub = new QLabel(t.trashEmptySub(days_), empty);
        sub->setObjectName(QStringLiteral("trash-empty-sub"));
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("color: #78909C; font-size: 13px;"));
        emptyColumn->addWidget(sub);
        column->addWidget(empty);
    } else {
        for (const TrashEntry& entry : entries_)
            column->addWidget(entryCard(entry, inner));
    }
    // The content is stretched to the height of the view, and this takes up the spare room so that
    // a short list stays at the top.
    column->addStretch(1);

    // setWidget() deletes the widget it replaces at once, and a rebuild can run inside the click
    // of a chip or button on that very page. Taking the page out first and deleting it later lets
    // the click finish.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
    emptyAll_->setVisible(!entries_.isEmpty());
    stack_->setCurrentWidget(scroll_);
    // Comes last, because it needs the new note and the new buttons, which start out enabled.
    followReadOnly();
}

// Uses days_ and keptLocal_ as load() left them, so it belongs inside a rebuild. The caller places
// the card; its buttons are added to the lists here.
QWidget* TrashScreen::entryCard(const TrashEntry& entry, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QWidget* card = HubBadges::card(parent, QStringLiteral("trash-entry"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);

    auto* tile = new QLabel(card);
    tile->setObjectName(QStringLiteral("trash-kind-tile"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcon::pixmap(kindIcon(entry.kind), kBlueGrey, 24));
    tile->setStyleSheet(QStringLiteral("QLabel#trash-kind-tile { background: #ECEFF1; border-radius: 10px; }"));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // A title of blanks counts as none and gets the "untitled" text.
    const QString title = entry.title.trimmed();
    auto* name = new QLabel(card);
    name->setObjectName(QStringLiteral("trash-entry-name"));
    name->setTextFormat(Qt::PlainText); // titles come from the user's data and other devices
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: #263238; font-size: 15px; font-weight: 700;"));
    const QString shown = title.isEmpty() ? t.trashUntitled() : title;
    // Two lines at most: a long title is cut with an ellipsis.
    const QFontMetrics metrics(name->font());
    name->setText(metrics.elidedText(shown, Qt::ElideRight, 2 * 380));
    name->setToolTip(shown);
    texts->addWidget(name);

    // The parts are joined with dots: a match with a date gives kind, date and deletion details,
    // one without a date gives two parts, and a team gives its counts in place of a date.
    QStringList details { kindLabel(t, entry.kind) };
    if (entry.kind == TrashKind::team)
        details << t.trashTeamContent(entry.matches, entry.events, entry.sheets);
    else if (entry.itemDate)
        details << shortDate(*entry.itemDate);
    // The days left are worked out when the card is made, so they stay as they are until the next
    // load.
    details << t.trashItemMeta(shortDate(entry.deletedAt), daysLeft(entry, days_, Clock::nowUtc()));
    auto* meta = new QLabel(details.join(QStringLiteral(" · ")), card);
    meta->setObjectName(QStringLiteral("trash-entry-details"));
    meta->setWordWrap(true);
    meta->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    texts->addWidget(meta);
    if (keptLocal_.contains(entry.id)) {
        auto* local = new QLabel(t.trashOnlyOnDevice(), card);
        local->setObjectName(QStringLiteral("trash-entry-kept-local"));
        local->setWordWrap(true);
        local->setStyleSheet(QStringLiteral("color: #B26A00; font-size: 12px; font-weight: 600;"));
        texts->addWidget(local);
    }
    row->addLayout(texts, 1);

    QPushButton* restoreButton
        = iconButton(AppIconKind::restoreFromTrash, kGreen, t.trashRestore(), QStringLiteral("trash-restore"), card);
    QPushButton* deleteButton
        = iconButton(AppIconKind::deleteForever, kRed, t.trashDeleteForever(), QStringLiteral("trash-delete"), card);
    // The handlers hold their own copies, because load() replaces entries_ and a reference into
    // the list would not outlive that.
    connect(restoreButton, &QPushButton::clicked, this, [this, entry] { restore(entry); });
    connect(deleteButton, &QPushButton::clicked, this, [this, entry] { deleteForever(entry); });
    row->addWidget(restoreButton, 0, Qt::AlignVCenter);
    row->addWidget(deleteButton, 0, Qt::AlignVCenter);
    // Appended in the order of entries_, so button i in both lists belongs to entry i.
    restoreButtons_.append(restoreButton);
    deleteButtons_.append(deleteButton);
    return card;
}

// Brings the note and the buttons in line with the read-only mode and busy_. It runs after a
// rebuild, when the mode changes and at the start of a restore.
void TrashScreen::followReadOnly()
{
    // The mode can change before the first load, when there is no note yet; the rebuild calls this
    // again.
    if (!note_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool readOnly = ReadOnlyMode::active();
    // Read-only because another device holds the account, the page says so, not that a
    // followed team is active; the restore buttons carry the take-over as their tooltip.
    note_->setText(!readOnly ? t.trashRestoreNote() : SessionGate::takenOver() ? SessionGate::text(this) : t.trashReadOnlyNote());
    // Restoring needs both a writable state and no restore under way. Deleting below depends on
    // busy_ alone, so it stays possible in read-only mode.
    for (QPushButton* button : restoreButtons_)
        SessionGate::hold(button, !readOnly && !busy_);
    for (QPushButton* button : deleteButtons_)
        button->setEnabled(!busy_);
}

// A result other than `saved` counts as a failure. The list is loaded in both cases, so the page
// matches the store before the message appears.
void TrashScreen::restore(const TrashEntry& entry)
{
    if (busy_)
        return;
    busy_ = true;
    followReadOnly();
    const bool restored = TrashService::restore(entry.id) == WriteResult::saved;
    // The epoch moves on when something was really restored; a failed attempt leaves it alone.
    if (restored)
        DataEpoch::bump();
    // Cleared before load(), because the rebuild reads it: were it still set, the new buttons
    // would come up disabled and stay so.
    busy_ = false;
    load();
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (restored)
        AppFeedback::success(this, t.trashRestored());
    else
        AppFeedback::problem(this, t.trashRestoreFailed());
    // Follows load(), which has refreshed the kept ids this call looks at.
    if (restored)
        syncAgainIfKeptLocal();
}

// Returns with the question open; the answer arrives later through `onYes`, so callers must not
// capture references to locals or arguments in it.
AlertDialog* TrashScreen::confirm(const QString& title, const QString& body, const QString& confirmLabel,
    std::function<void()> onYes)
{
    auto* dialog = new AlertDialog(title, body, this);
    dialog->setObjectName(QStringLiteral("trash-confirm"));
    dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text,
        [] {});
    QPushButton* yes = dialog->addButton(LocaleCase::upper(AppLocale::textsOf(this), confirmLabel), AlertDialog::ButtonStyle::text, std::move(onYes), kRed);
    yes->setObjectName(QStringLiteral("trash-confirm-yes"));
    dialog->open();
    return dialog;
}

// Nothing is removed until the user confirms. The question names the entry as its card does, with
// the same text for a blank title.
AlertDialog* TrashScreen::deleteForever(const TrashEntry& entry)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString title = entry.title.trimmed();
    const QPointer<TrashScreen> self(this);
    // Copied because the answer comes after this method has returned, when `entry` may no longer
    // exist.
    const QString id = entry.id;
    return confirm(t.trashDeleteTitle(), t.trashDeleteBody(title.isEmpty() ? t.trashUntitled() : title),
        t.commonDelete(),
        [self, id] {
            if (!self)
                return;
            const WriteResult removed = TrashService::remove(id);
            // Runs after a failed removal too, so the list shows what the store still holds.
            self->load();
            // Looked up again, so the message uses the texts in force at the time of the answer.
            const AppLocalizations& texts = AppLocale::textsOf(self);
            if (removed == WriteResult::saved)
                AppFeedback::info(self, texts.trashDeleted());
            else
                AppFeedback::problem(self, texts.dataOperationFailed());
            if (removed == WriteResult::saved)
                self->syncAgainIfKeptLocal();
        });
}

// The number in the question is that of the last load(). The screen may be gone by the time of the
// answer, hence the guarded pointer.
AlertDialog* TrashScreen::emptyAll()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QPointer<TrashScreen> self(this);
    return confirm(t.trashEmptyAllTitle(), t.trashEmptyAllBody(int(entries_.size())), t.trashEmptyAll(), [self] {
        if (!self)
            return;
        TrashService::empty();
        self->load();
        AppFeedback::info(self, AppLocale::textsOf(self).trashEmptied());
    });
}

// When saving fails, load() still runs: the click has already checked the chip, and the rebuild
// moves the mark back to the stored days. After a success it also refreshes the days left on the
// cards.
void TrashScreen::setDays(int days)
{
    if (TrashService::setRetentionDays(days) != WriteResult::saved)
        AppFeedback::problem(this, AppLocale::textsOf(this).dataOperationFailed());
    load();
}
