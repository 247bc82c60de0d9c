/*
 * Shows the stored exercise catalog as a searchable list of cards and starts each change to it:
 * adding, editing, deleting, importing and taking over starter exercises. Data runs one way:
 * reload() reads the store into items_, rebuild() picks the list or the empty page, and
 * rebuildList() makes cards from the items that match query_. Changes are written through
 * TrainingSheetService and followed by another reload(), so the page shows what is stored, not
 * what was intended. Dialogs and forms answer later, so their callbacks hold a QPointer and do
 * nothing once the screen is gone. readOnly_ hides the editing controls and also stops the methods
 * behind them.
 */
#include "features/training/ExerciseCatalogScreen.h"

#include "core/AppIcon.h"
#include "features/training/ExerciseCatalogCard.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/training/CatalogImport.h"
#include "logic/training/CatalogSearch.h"
#include "logic/training/StarterExercises.h"
#include "platform/FileDialogs.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/DeleteWithUndo.h"
#include "widgets/FloatingAddButton.h"
#include "widgets/FocusRing.h"
#include "widgets/HintCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kBackground = 0xFFF5F6FA;
constexpr QRgb kGrey = 0xFF90A4AE;
// The empty page's room under its centred column for the floating button; the list
// keeps its own band clear of it.
constexpr int kBottomRoom = 90;

} // namespace

const QString ExerciseCatalogScreen::kHintId = QStringLiteral("catalog_photos");

// Builds the list page and the empty page side by side in a stack, then loads the catalog. An
// empty form function is allowed: the screen then works without its add button, and a click on a
// card opens nothing.
ExerciseCatalogScreen::ExerciseCatalogScreen(QWidget* parent, Form form)
    : QWidget(parent)
    , form_(std::move(form))
{
    setObjectName(QStringLiteral("exercise-catalog"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A child widget paints the Window colour of its palette only when auto-fill is on, so the
    // colour set below needs this.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    setPalette(palette);
    // Read before the pages are filled, because rebuild() and the cards made by rebuildList()
    // depend on it.
    readOnly_ = ReadOnlyMode::active();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(t.trainCatalogTitle(), this);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("catalog-back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // Outside a navigator there is no page to go back to, and the button does nothing.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    importAction_ = bar->addAction(AppIconKind::upload, t.trainCatalogImportBtn());
    importAction_->setObjectName(QStringLiteral("catalog-import"));
    connect(importAction_, &QToolButton::clicked, this, &ExerciseCatalogScreen::importFromFile);
    starterAction_ = bar->addAction(AppIconKind::libraryAdd, t.trainCatalogStarterBtn());
    starterAction_->setObjectName(QStringLiteral("catalog-starter"));
    connect(starterAction_, &QToolButton::clicked, this, &ExerciseCatalogScreen::addStarter);
    column->addWidget(bar);

    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);

    listPage_ = new QWidget(stack_);
    auto* page = new QVBoxLayout(listPage_);
    page->setContentsMargins(16, 12, 16, 0);
    page->setSpacing(0);

    auto* searchBar = new QFrame(listPage_);
    searchBar->setObjectName(QStringLiteral("catalog-search-bar"));
    searchBar->setStyleSheet(QStringLiteral("#catalog-search-bar { background: white; border: 1px solid %1;"
                                            " border-radius: 12px; }")
            .arg(QColor::fromRgba(AppColors::fieldOutline).name()));
    auto* searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(12, 2, 4, 2);
    searchRow->setSpacing(6);
    auto* glass = new QLabel(searchBar);
    glass->setPixmap(AppIcon::pixmap(AppIconKind::search, QColor::fromRgba(AppColors::muted), 20));
    searchRow->addWidget(glass);
    search_ = new QLineEdit(searchBar);
    search_->setObjectName(QStringLiteral("catalog-search"));
    search_->setPlaceholderText(t.trainCatalogSearchHint());
    search_->setAccessibleName(t.trainCatalogSearchHint());
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: %1;"
                                          " font-size: 14px; padding: 8px 2px; }")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    searchRow->addWidget(search_, 1);
    clear_ = new QToolButton(searchBar);
    clear_->setObjectName(QStringLiteral("catalog-search-clear"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setIcon(AppIcon::icon(AppIconKind::close, QColor::fromRgba(AppColors::muted), 18));
    clear_->setToolTip(t.commonClose());
    clear_->hide();
    searchRow->addWidget(clear_);
    // Clearing goes through the field, whose textChanged signal then calls setQuery(). That way
    // the text, query_ and this button's visibility change together.
    connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, this, &ExerciseCatalogScreen::setQuery);
    page->addWidget(searchBar);
    page->addSpacing(10);

    // The 3 is the number of photos named in the hint. It is written out here, so a change to the
    // form's photo limit has to be made here as well.
    hint_ = new HintCard(kHintId, AppIconKind::tip, t.trainCatalogPhotosHint(3), listPage_);
    page->addWidget(hint_);

    scroll_ = new QScrollArea(listPage_);
    scroll_->setObjectName(QStringLiteral("catalog-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Makes the scroll area and its content see-through, so the screen's own background colour
    // shows between the cards.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll_);
    listColumn_ = new QVBoxLayout(content);
    listColumn_->setContentsMargins(0, 0, 0, 12);
    listColumn_->setSpacing(8);
    noResults_ = new QLabel(t.trainCatalogNoResults(), content);
    noResults_->setObjectName(QStringLiteral("catalog-no-results"));
    noResults_->setTextFormat(Qt::PlainText);
    noResults_->setAlignment(Qt::AlignCenter);
    noResults_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; padding: 32px 0;")
            .arg(QColor::fromRgba(kGrey).name()));
    // The label and the stretch stay in this column for good. rebuildList() puts each new list in
    // front of them, and the stretch keeps a short list at the top.
    listColumn_->addWidget(noResults_);
    listColumn_->addStretch(1);
    scroll_->setWidget(content);
    page->addWidget(scroll_, 1);
    stack_->addWidget(listPage_);

    empty_ = buildEmpty();
    stack_->addWidget(empty_);

    auto* fab = new FloatingAddButton(AppIcon::icon(AppIconKind::add, Qt::white, 20), t.trainCatalogFab(), this);
    fab->setObjectName(QStringLiteral("catalog-add"));
    // Ties the button to the scroll area, so the last cards aren't left hidden under it.
    fab->keepClearOf(scroll_);
    fab_ = fab;
    connect(fab_, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });

    // The mode can change while the screen is open, so its controls follow the signal as well as
    // the value read at the start.
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &ExerciseCatalogScreen::refreshReadOnly);
    FocusRing::attach(this);
    // Has to come last: it reaches rebuild(), which uses the bar actions, both pages, the buttons
    // of the empty page and fab_.
    reload();
}

// Returns the page for a catalog without items. It also sets emptyStarter_ and emptyImport_, which
// rebuild() shows or hides, so it must run before the first reload().
QWidget* ExerciseCatalogScreen::buildEmpty()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(stack_);
    box->setObjectName(QStringLiteral("catalog-empty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 24, 32, kBottomRoom);
    column->setSpacing(12);
    // Together with the stretch of 2 at the end, this puts the block somewhat above the middle: of
    // 300 spare pixels, 100 go above it and 200 below.
    column->addStretch(1);
    auto* picture = new QLabel(box);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(AppIcon::pixmap(AppIconKind::dumbbell, QColor::fromRgba(kGrey), 72));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* title = new QLabel(t.trainCatalogEmptyTitle(), box);
    title->setObjectName(QStringLiteral("catalog-empty-title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    column->addWidget(title);
    auto* sub = new QLabel(t.trainCatalogEmptySub(), box);
    sub->setTextFormat(Qt::PlainText);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(AppColors::helpText).name()));
    column->addWidget(sub);
    column->addSpacing(8);
    emptyStarter_ = new QPushButton(
        AppIcon::icon(AppIconKind::libraryAdd, QColor::fromRgba(AppColors::seed), 20), t.trainCatalogStarterBtn(), box);
    emptyStarter_->setObjectName(QStringLiteral("catalog-empty-starter"));
    emptyStarter_->setProperty("look", QStringLiteral("outlined"));
    emptyStarter_->setCursor(Qt::PointingHandCursor);
    connect(emptyStarter_, &QPushButton::clicked, this, &ExerciseCatalogScreen::addStarter);
    column->addWidget(emptyStarter_, 0, Qt::AlignHCenter);
    emptyImport_ = new QPushButton(
        AppIcon::icon(AppIconKind::upload, QColor::fromRgba(AppColors::seed), 20), t.trainCatalogImportBtn(), box);
    emptyImport_->setObjectName(QStringLiteral("catalog-empty-import"));
    emptyImport_->setProperty("look", QStringLiteral("text"));
    emptyImport_->setCursor(Qt::PointingHandCursor);
    connect(emptyImport_, &QPushButton::clicked, this, &ExerciseCatalogScreen::importFromFile);
    column->addWidget(emptyImport_, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// Takes the catalog afresh from the store, sorts it for display and redraws. The search text isn't
// touched, so a filter stays in force across a reload.
void ExerciseCatalogScreen::reload()
{
    QList<ExerciseCatalogItem> items = TrainingSheetService::loadCatalog();
    CatalogSearch::sortForDisplay(items);
    items_ = std::move(items);
    rebuild();
}

// Applies read-only mode and the choice of page to what is already in items_, without reading the
// store. The add button also needs a form to open.
void ExerciseCatalogScreen::rebuild()
{
    const bool editable = !readOnly_;
    starterAction_->setVisible(editable);
    importAction_->setVisible(editable);
    emptyStarter_->setVisible(editable);
    emptyImport_->setVisible(editable);
    fab_->setVisible(editable && bool(form_));
    // The test looks at the whole catalog, not at the search result. A search without matches
    // stays on the list page, where the field can be cleared and noResults_ is shown.
    if (items_.isEmpty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(listPage_);
    rebuildList();
}

QList<ExerciseCatalogItem> ExerciseCatalogScreen::shown() const
{
    return filterCatalog(items_, query_, AppLocale::textsOf(this));
}

QList<ExerciseCatalogCard*> ExerciseCatalogScreen::cards() const
{
    // Before the first list is built there is no list_ to search, and the answer is an empty list.
    return list_ ? list_->findChildren<ExerciseCatalogCard*>() : QList<ExerciseCatalogCard*>();
}

void ExerciseCatalogScreen::rebuildList()
{
    // The position is remembered before the old list goes, as the shorter content would pull the
    // scroll bar towards the top.
    const int scrolled = scroll_->verticalScrollBar()->value();
    delete list_;
    list_ = new QWidget(scroll_->widget());
    list_->setObjectName(QStringLiteral("catalog-list"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QList<ExerciseCatalogItem> visible = shown();
    for (const ExerciseCatalogItem& item : visible) {
        auto* card = new ExerciseCatalogCard(item, !readOnly_, list_);
        // The handlers keep the id and not the item, since items_ is replaced by each reload(). A
        // click looks up the item as it is then, and does nothing if the id is no longer there.
        const QString id = item.id;
        connect(card, &ExerciseCatalogCard::clicked, this, [this, id] {
            for (const ExerciseCatalogItem& it : items_)
                if (it.id == id)
                    return openForm(it);
        });
        connect(card, &ExerciseCatalogCard::deleteClicked, this, [this, id] { remove(id); });
        column->addWidget(card);
    }
    noResults_->setVisible(visible.isEmpty());
    listColumn_->insertWidget(0, list_);
    // A child added to a parent that is already visible starts out hidden. It is shown before
    // adjustSize(), so that its height counts in the content's new size.
    list_->show();
    scroll_->widget()->adjustSize();
    // Restored once the content has its new size, because the scroll bar limits the value to its
    // range. A position of 500 with a new maximum of 200 ends at 200.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Serves both typing and calls from code. For setQuery("squat") on an empty field, setText() calls
// this method again with the same text; that inner call stores the query and rebuilds the list,
// and the outer one then finds query_ equal and returns. The list is thus built once.
void ExerciseCatalogScreen::setQuery(const QString& query)
{
    if (search_->text() != query)
        search_->setText(query); // comes back here through textChanged
    if (query_ == query)
        return;
    query_ = query;
    clear_->setVisible(!query_.isEmpty());
    // With an empty catalog there is no list to filter. The query is kept all the same and takes
    // effect when items arrive.
    if (!items_.isEmpty())
        rebuildList();
}

void ExerciseCatalogScreen::refreshReadOnly()
{
    // A signal that leaves the mode as it was causes no rebuild. On a real change rebuild() is
    // enough: the items stay the same, but the cards are made again with or without their editing
    // controls.
    if (readOnly_ == ReadOnlyMode::active())
        return;
    readOnly_ = ReadOnlyMode::active();
    rebuild();
}

void ExerciseCatalogScreen::plainNotice(const QString& text)
{
    // Without a notice host around the screen the text is dropped, which loses information but no
    // data.
    if (NoticeHost* host = NoticeHost::of(this)) {
        Notice notice;
        notice.text = text;
        host->show(std::move(notice));
    }
}

// Turns a write result into a message for the user. It says nothing on success and returns true,
// so that each caller can add its own success text; on false the problem has already been shown.
bool ExerciseCatalogScreen::reportWrite(WriteResult result)
{
    if (result == WriteResult::saved)
        return true;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A refusal outside a followed team is the tour's demo data, which is never written.
    const bool followed = result == WriteResult::refused && ReadOnlyMode::active();
    AppFeedback::problem(this, followed ? t.dataBlockedReadOnly() : t.statsSaveFailed());
    return false;
}

// Offers the starter exercises that aren't in the catalog yet and writes nothing until the user
// confirms. With nothing to offer it shows a notice and no dialog.
void ExerciseCatalogScreen::addStarter()
{
    if (readOnly_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The exercises come in the language the application speaks, which a screen's
    // own language may differ from while a new choice is being previewed.
    const QList<ExerciseCatalogItem> candidates = starterToAdd(AppLocale::effectiveCode(), items_);
    if (candidates.isEmpty()) {
        plainNotice(t.trainCatalogStarterNone());
        return;
    }
    auto* dialog = new AlertDialog(t.trainCatalogStarterTitle(), t.trainCatalogStarterBody(int(candidates.size())), this);
    dialog->setObjectName(QStringLiteral("catalog-starter-dialog"));
    // The dialog is shown with open(), which returns at once, so no code here is left to delete
    // it; it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel
        = dialog->addButton(LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, {});
    cancel->setObjectName(QStringLiteral("catalog-starter-cancel"));
    const QPointer<ExerciseCatalogScreen> self(this);
    // The handler runs after this method has returned. It therefore holds its own copy of the
    // candidates and checks that the screen still exists.
    QPushButton* confirm = dialog->addButton(t.trainCatalogStarterConfirm(), AlertDialog::ButtonStyle::text,
        [self, candidates] {
            if (self)
                self->saveStarter(candidates);
        });
    confirm->setObjectName(QStringLiteral("catalog-starter-confirm"));
    dialog->open();
}

// Writes the exercises one by one and stops at the first that isn't saved. If the third of ten
// fails, added is 2, those two stay in the catalog and appear after the reload, and the user sees
// the problem instead of the count.
void ExerciseCatalogScreen::saveStarter(const QList<ExerciseCatalogItem>& candidates)
{
    int added = 0;
    WriteResult result = WriteResult::saved;
    for (const ExerciseCatalogItem& item : candidates) {
        result = TrainingSheetService::addOrUpdateCatalogItem(item);
        if (result != WriteResult::saved)
            break;
        ++added;
    }
    reload();
    if (reportWrite(result))
        plainNotice(AppLocale::textsOf(this).trainCatalogStarterDone(added));
}

// Deletes by id. The name is looked up first, as it goes along with the deletion; an id that isn't
// in items_ ends the call.
void ExerciseCatalogScreen::remove(const QString& itemId)
{
    if (readOnly_)
        return;
    QString name;
    bool found = false;
    for (const ExerciseCatalogItem& item : items_) {
        if (item.id == itemId) {
            name = item.name;
            found = true;
        }
    }
    if (!found)
        return;
    const QPointer<ExerciseCatalogScreen> self(this);
    // The deletion is handed over as a function and not run here, with the id copied into it. The
    // last function redraws the list and may be called when the screen no longer exists, hence its
    // check.
    deleteWithUndo(
        this, [itemId] { return TrainingSheetService::deleteCatalogItem(itemId); }, TrashKind::catalog, name,
        [self] {
            if (self)
                self->reload();
        });
}

// Opens the form for a new exercise when item is empty, otherwise for the given one. The form
// stores nothing; its answer comes back through the callback and is written by saveFromForm().
void ExerciseCatalogScreen::openForm(const std::optional<ExerciseCatalogItem>& item)
{
    // A followed team's catalog is only looked at: no form that looks editable.
    if (readOnly_ || !form_)
        return;
    const QPointer<ExerciseCatalogScreen> self(this);
    form_(this, item, [self](const ExerciseCatalogItem& edited) {
        if (self)
            self->saveFromForm(edited);
    });
}

void ExerciseCatalogScreen::saveFromForm(const ExerciseCatalogItem& item)
{
    // The result isn't needed here, as reportWrite() has already told the user of a failure. The
    // reload follows in either case, so after a refused write the list still shows the stored
    // state.
    reportWrite(TrainingSheetService::addOrUpdateCatalogItem(item));
    reload();
}

// Reads a chosen JSON file, compares it with items_ and asks before anything is written. The steps
// after the question are in mergeImported().
void ExerciseCatalogScreen::importFromFile()
{
    if (readOnly_)
        return;
    FileDialogs* dialogs = FileDialogs::instance();
    if (!dialogs)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QPointer<ExerciseCatalogScreen> self(this);
    const std::optional<QString> path
        = dialogs->openFile(this, t.trainCatalogImportBtn(), QStringLiteral("JSON (*.json)"));
    // The screen may have been deleted while the file dialog was open, so self is tested before
    // this is used again. No path means the user cancelled.
    if (!self || !path || path->isEmpty())
        return;
    // Nothing beyond what a usable file can hold is read: a larger file is refused
    // as a whole anyway.
    QByteArray bytes;
    QFile file(*path);
    // When the file can't be opened or is too large, bytes stays empty and goes on to
    // parseBytes(), so there is no separate message here. The extra byte lets a file that grew
    // after the size check be seen as over the limit.
    if (file.open(QIODevice::ReadOnly) && file.size() <= CatalogImport::kMaxBytes)
        bytes = file.read(CatalogImport::kMaxBytes + 1);
    // There are three outcomes: no preview means the file isn't usable, a preview without items
    // means it brings nothing new, and otherwise its counts fill the question below.
    const std::optional<CatalogImportPreview> preview = CatalogImport::parseBytes(bytes, items_);
    if (!preview) {
        AppFeedback::problem(this, t.trainCatalogImportBadFile());
        return;
    }
    if (preview->items.isEmpty()) {
        AppFeedback::info(this, t.trainCatalogImportNone());
        return;
    }
    QString body = t.trainCatalogImportBody(preview->found, int(preview->items.size()), preview->duplicates);
    // The second paragraph appears only when entries were left out: with ignored at 2 the body
    // gets a blank line and that sentence, with 0 it stays as it is.
    if (preview->ignored > 0)
        body += QStringLiteral("\n\n") + t.trainCatalogImportIgnored(preview->ignored);
    auto* dialog = new AlertDialog(t.trainCatalogImportTitle(), body, this);
    dialog->setObjectName(QStringLiteral("catalog-import-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel = dialog->addButton(
        LocaleCase::upperInEffect(AlertDialog::standardLabel(QDialogButtonBox::Cancel)), AlertDialog::ButtonStyle::text, {});
    cancel->setObjectName(QStringLiteral("catalog-import-cancel"));
    // The preview ends with this method, while the dialog stays open after it, so the confirm
    // handler gets its own copy of the items.
    const QList<ExerciseCatalogItem> items = preview->items;
    QPushButton* confirm
        = dialog->addButton(t.trainCatalogImportConfirm(), AlertDialog::ButtonStyle::text, [self, items] {
              if (self)
                  self->mergeImported(items);
          });
    confirm->setObjectName(QStringLiteral("catalog-import-confirm"));
    dialog->open();
}

void ExerciseCatalogScreen::mergeImported(const QList<ExerciseCatalogItem>& previewed)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The catalog may have changed while the question was open (a sync, another
    // window): what it holds now decides, so a merge never replaces one of ours.
    const QList<ExerciseCatalogItem> items = CatalogImport::stillNew(previewed, TrainingSheetService::loadCatalog());
    if (items.isEmpty()) {
        // The catalog now holds what the file would have brought, so the list is refreshed to show
        // it before the user is told that nothing was added.
        reload();
        AppFeedback::info(this, t.trainCatalogImportNone());
        return;
    }
    const TrainingSheetService::MergeOutcome outcome = TrainingSheetService::mergeCatalog(items);
    // Runs whatever the outcome was, so the list matches the store before success or failure is
    // reported.
    reload();
    if (reportWrite(outcome.result))
        AppFeedback::success(this, t.trainCatalogImportDone(int(items.size())));
}
