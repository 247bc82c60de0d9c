/*
 * Shows the active team's training sheets as cards, sessions first and individual sheets after
 * them, with a top bar, an empty page and a floating button around them. load() reads sheets, team
 * and sort mode from the services into members, and rebuild() makes a fresh widget tree from those
 * members; sorting, reordering, duplicating, deleting and coming back from the editor all end in
 * one of the two. Cards and menus hold only a sheet's id and look it up in sheets_ again when
 * used. Other pages come from the factories in pages_, and an unset factory takes its control or
 * choice away.
 */
#include "features/training/TrainingSheetsScreen.h"

#include "core/AppIcon.h"
#include "features/training/SheetCard.h"
#include "features/training/SheetSectionList.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/training/TrainingSheetList.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/DeleteWithUndo.h"
#include "widgets/FloatingAddButton.h"
#include "widgets/FocusRing.h"
#include "widgets/HintCard.h"
#include "widgets/MenuEntry.h"
#include "widgets/PageNavigator.h"
#include "widgets/SpotlightTour.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTimer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr QRgb kBackground = 0xFFF5F6FA;
constexpr QRgb kBlue = 0xFF1565C0;
constexpr QRgb kGrey = 0xFF90A4AE;
constexpr QRgb kDanger = 0xFFE53935;
constexpr QRgb kHintStrip = 0xFFE3F2FD;
// The empty page's room under its centred column for the floating button; the list
// keeps its own band clear of it.
constexpr int kBottomRoom = 90;
// Both hint animations start together, so the fade is over 50 ms before the strip has reached its
// final height.
constexpr int kHintFadeMs = 200;
constexpr int kHintSizeMs = 250;

// The order of the entries in the sort menu. buildSortMenu() walks this array, so a sort that is
// left out here cannot be picked.
const SheetSort kSortOrder[] = { SheetSort::custom, SheetSort::date, SheetSort::name, SheetSort::exercises };

// The switch has no default, so a compiler can warn when a new SheetSort has no label. The empty
// string after it only serves a value outside the listed ones.
QString sortLabel(const AppLocalizations& t, SheetSort sort)
{
    switch (sort) {
    case SheetSort::custom: return t.trainSortCustom();
    case SheetSort::date: return t.trainSortDate();
    case SheetSort::name: return t.trainSortName();
    case SheetSort::exercises: return t.trainSortExercises();
    }
    return {};
}

// A player's shirt number on a dark disc, for the player choice.
QIcon numberBadge(int number)
{
    // 52 device pixels at a ratio of 2 make 26 logical ones, and the painter works in logical
    // units. That is why the disc and the number below use a 26 by 26 rectangle and still fill the
    // pixmap.
    QPixmap pixmap(QSize(52, 52));
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AppColors::seed));
    p.drawEllipse(QRectF(0, 0, 26, 26));
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 26, 26), Qt::AlignCenter, QString::number(number));
    return QIcon(pixmap);
}

} // namespace

const QString TrainingSheetsScreen::kHintId = QStringLiteral("sheets_player_and_catalog");

// Builds the lasting frame once; later only the sections inside the list are replaced. load() has
// to come last, because rebuild() works on scroll_, empty_, hintCard_ and newSheet_, and the drag
// hint needs dragHint_.
TrainingSheetsScreen::TrainingSheetsScreen(QWidget* parent, TrainingPages pages)
    : QWidget(parent)
    , pages_(std::move(pages))
{
    setObjectName(QStringLiteral("training-sheets"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    setPalette(palette);
    // The mode the cards are built for. refreshReadOnly() compares against it to see whether a
    // change signal calls for a rebuild.
    readOnly_ = ReadOnlyMode::active();

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* bar = new TopBar(t.trainSheetsTitle(), this);
    bar->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("sheets-back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // Looked up at each click; outside a navigator the button does nothing.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    sortButton_ = bar->addAction(AppIconKind::sort, t.trainSortLabel());
    sortButton_->setObjectName(QStringLiteral("sheets-sort"));
    connect(sortButton_, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildSortMenu();
        // Lines up the right edges of menu and button, just under the button. With a button 40
        // wide and a menu 200 wide, x is -160, so the menu spreads to the left instead of past the
        // bar's end.
        menu->popup(sortButton_->mapToGlobal(QPoint(sortButton_->width() - menu->sizeHint().width(),
            sortButton_->height())));
    });
    // Without a catalog page the bar gets no button and catalogButton_ is never set; tour() tests
    // the pointer before it adds the step.
    if (pages_.catalog) {
        catalogButton_ = bar->addAction(AppIconKind::book, t.trainCatalogTooltip());
        catalogButton_->setObjectName(QStringLiteral("sheets-catalog"));
        connect(catalogButton_, &QToolButton::clicked, this, &TrainingSheetsScreen::openCatalog);
    }
    column_->addWidget(bar);

    stack_ = new QStackedWidget(this);
    column_->addWidget(stack_, 1);

    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(QStringLiteral("sheets-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The last selector reaches the content widget, which sits two levels below the scroll area
    // because of the viewport, so the screen's own background shows behind the cards.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll_);
    listColumn_ = new QVBoxLayout(content);
    listColumn_->setContentsMargins(16, 12, 16, 12);
    listColumn_->setSpacing(8);

    dragHint_ = new QWidget(content);
    dragHint_->setObjectName(QStringLiteral("sheets-drag-hint"));
    dragHint_->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps fill and radius on the strip itself. A bare declaration would also
    // apply to the labels inside it.
    dragHint_->setStyleSheet(QStringLiteral("#sheets-drag-hint { background: %1; border-radius: 10px; }")
            .arg(QColor::fromRgba(kHintStrip).name()));
    auto* hintRow = new QHBoxLayout(dragHint_);
    hintRow->setContentsMargins(12, 10, 12, 10);
    hintRow->setSpacing(10);
    auto* grip = new QLabel(dragHint_);
    grip->setPixmap(AppIcon::pixmap(AppIconKind::dragHandle, QColor::fromRgba(kBlue), 20));
    hintRow->addWidget(grip, 0, Qt::AlignTop);
    auto* hintText = new QLabel(t.trainDragHint(), dragHint_);
    hintText->setObjectName(QStringLiteral("sheets-drag-hint-text"));
    hintText->setTextFormat(Qt::PlainText);
    hintText->setWordWrap(true);
    hintText->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
            .arg(QColor::fromRgba(kBlue).name()));
    hintRow->addWidget(hintText, 1);
    // Zero height and hidden is the resting state: setDragHintVisible() grows the strip from here
    // and brings it back here.
    dragHint_->setMaximumHeight(0);
    dragHint_->hide();
    listColumn_->addWidget(dragHint_);

    hintCard_ = new HintCard(kHintId, AppIconKind::tip, t.trainSheetsHint(), content);
    listColumn_->addWidget(hintCard_);
    // Takes the spare height, so a short list stays at the top. It must remain the last item;
    // rebuild() puts the sections in front of it.
    listColumn_->addStretch(1);
    scroll_->setWidget(content);
    stack_->addWidget(scroll_);

    empty_ = buildEmpty();
    stack_->addWidget(empty_);

    auto* newSheet = new FloatingAddButton(AppIcon::icon(AppIconKind::add, Qt::white, 20), t.trainNewSheet(), this);
    newSheet->setObjectName(QStringLiteral("sheets-new"));
    newSheet->keepClearOf(scroll_);
    newSheet_ = newSheet;
    connect(newSheet_, &QPushButton::clicked, this, &TrainingSheetsScreen::newSheet);

    connect(&hintTimer_, &ClockTimer::timeout, this, [this] {
        // Cleared before the strip is told to go, because the handler at the end of the fade hides
        // it only while hintWanted_ is false.
        hintWanted_ = false;
        setDragHintVisible(false);
    });
    connect(ReadOnlyMode::instance(), &ReadOnlyMode::changed, this, &TrainingSheetsScreen::refreshReadOnly);
    FocusRing::attach(this);

    const QPointer<TrainingSheetsScreen> self(this);
    // The tour gets the QPointer and not a bare this: it waits before its first step, and the
    // screen may be gone when it goes on.
    tours_.add(QStringLiteral("sheets"), [self] { return tour(self, false); });
    tours_.add(QStringLiteral("sheets:detail"), [self] { return tour(self, true); });

    load(true);
}

TrainingSheetsScreen::~TrainingSheetsScreen()
{
    // Keeps a late timeout from reaching the handler during teardown, as that handler works on
    // dragHint_.
    hintTimer_.stop();
}

// Called once from the constructor. The page does not depend on the sheets, so rebuild() only
// switches to it and never builds it again.
QWidget* TrainingSheetsScreen::buildEmpty()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(stack_);
    box->setObjectName(QStringLiteral("sheets-empty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 24, 32, kBottomRoom);
    column->setSpacing(12);
    column->addStretch(1);
    auto* picture = new QLabel(box);
    picture->setFixedSize(88, 88);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background: #E8EAF0; border-radius: 24px;"));
    picture->setPixmap(AppIcon::pixmap(AppIconKind::clipboard, QColor::fromRgba(kGrey), 48));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* title = new QLabel(t.trainEmptyTitle(), box);
    title->setObjectName(QStringLiteral("sheets-empty-title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;")
            .arg(QColor::fromRgba(AppColors::seed).name()));
    column->addWidget(title);
    auto* body = new QLabel(t.trainEmptyBody(), box);
    body->setTextFormat(Qt::PlainText);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(AppColors::helpText).name()));
    column->addWidget(body);
    if (pages_.catalog) {
        auto* open = new QPushButton(
            AppIcon::icon(AppIconKind::book, QColor::fromRgba(AppColors::seed), 20), t.trainOpenCatalog(), box);
        open->setObjectName(QStringLiteral("sheets-empty-catalog"));
        open->setCursor(Qt::PointingHandCursor);
        open->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                           " border-radius: 10px; padding: 10px 16px; font-size: 14px; }"
                                           "QPushButton:hover { background: %3; }")
                .arg(QColor::fromRgba(AppColors::seed).name(), QColor::fromRgba(AppColors::buttonOutline).name(),
                    QColor::fromRgba(AppColors::hoverTint).name()));
        connect(open, &QPushButton::clicked, this, &TrainingSheetsScreen::openCatalog);
        column->addWidget(open, 0, Qt::AlignHCenter);
    }
    // Twice the stretch used above the picture: of 300 spare pixels 100 go over the column and 200
    // under it, so it sits above the middle.
    column->addStretch(2);
    return box;
}

// The way back in for the editor and for deleteWithUndo(): everything is read again, and in custom
// order the drag hint flashes once more.
void TrainingSheetsScreen::reload()
{
    load(true);
}

// Sheets, team and mode must all be read before rebuild(), because the cards ask team_ for the
// player's name and mode_ decides their order. flashHint is only a request: cards are dragged in
// custom order alone, so under another sort no hint is started.
void TrainingSheetsScreen::load(bool flashHint)
{
    sheets_ = TrainingSheetService::loadSheetsOfActiveTeam();
    team_ = TeamsService::loadActive();
    mode_ = SheetSortMode::fromStored(TrainingSheetService::loadSortMode());
    rebuild();
    if (flashHint && mode_.sort == SheetSort::custom)
        flashDragHint();
}

// Works out one section from sheets_ and the current mode. sheets_ itself is not re-sorted by
// this, so a change of sort needs no new read from the store.
QList<TrainingSheet> TrainingSheetsScreen::shownSection(SheetType type) const
{
    return TrainingSheetList::section(sheets_, type, mode_);
}

// rebuild() makes no list for a type without sheets, so a caller must be ready for null.
SheetSectionList* TrainingSheetsScreen::sectionList(SheetType type) const
{
    return type == SheetType::session ? sessionList_.data() : individualList_.data();
}

// Searches the whole tree under sections_, since the cards sit inside the section lists. With no
// sheets there is no tree, and the result is empty.
QList<SheetCard*> TrainingSheetsScreen::cards() const
{
    return sections_ ? sections_->findChildren<SheetCard*>() : QList<SheetCard*>();
}

// Throws the section tree away and builds it again from sheets_, mode_, team_ and readOnly_. The
// old tree is deleted on the spot, so a signal sent from inside it must not lead here directly; it
// needs a queued connection, as moved has.
void TrainingSheetsScreen::rebuild()
{
    // Read before the old sections go, because the scroll range shrinks without them and the
    // position would be lost.
    const int scrolled = scroll_->verticalScrollBar()->value();
    delete sections_;
    sections_ = nullptr;
    // buildCard() fills these two only while they are null, so they must be cleared for the new
    // tree's first card to be picked up.
    firstPlay_ = nullptr;
    firstMenu_ = nullptr;

    // Set before the return for an empty list, so the button is there on the empty page too.
    // tour() reads the same hidden state to decide on its step.
    newSheet_->setVisible(!readOnly_ && bool(pages_.editor));
    if (sheets_.isEmpty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(scroll_);

    QWidget* content = scroll_->widget();
    sections_ = new QWidget(content);
    sections_->setObjectName(QStringLiteral("sheets-sections"));
    auto* column = new QVBoxLayout(sections_);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    const bool custom = mode_.sort == SheetSort::custom;
    const QString handleTip = AppLocale::textsOf(this).trainSortCustom();
    bool first = true;
    for (SheetType type : { SheetType::session, SheetType::individual }) {
        const QList<TrainingSheet> shown = shownSection(type);
        // An empty section gets no title. With individual sheets only, first is still true when
        // their turn comes, so no gap opens above them.
        if (shown.isEmpty())
            continue;
        if (!first)
            column->addSpacing(16);
        first = false;
        column->addWidget(buildSectionTitle(type, int(shown.size()), sections_));
        auto* list = new SheetSectionList(custom, handleTip, sections_);
        list->setObjectName(type == SheetType::session ? QStringLiteral("sheets-sessions")
                                                       : QStringLiteral("sheets-individual"));
        for (const TrainingSheet& sheet : shown)
            list->addCard(sheet.id, buildCard(sheet, list));
        // Queued: the move rebuilds the list whose grip reported it.
        connect(list, &SheetSectionList::moved, this,
            [this, type](int from, int to) { reorder(type, from, to); }, Qt::QueuedConnection);
        column->addWidget(list);
        (type == SheetType::session ? sessionList_ : individualList_) = list;
    }
    // The layout holds the drag hint at 0, the hint card at 1 and the stretch at 2, so the
    // sections go in at 2 and push the stretch to 3.
    listColumn_->insertWidget(listColumn_->indexOf(hintCard_) + 1, sections_);
    // A new widget counts as hidden until it is shown, and a layout leaves hidden widgets out of
    // its size. Shown later, the sections would be missing from the size taken in the next step.
    sections_->show();
    scroll_->widget()->adjustSize();
    // The scroll bar clamps to its range, so this has to follow the resize. If the list has become
    // shorter, the view ends at the new bottom.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Makes the row over a section: a coloured bar, an icon, the upper-case name and the number of
// sheets. It is built again with each rebuild(), so the count needs no updating of its own.
QWidget* TrainingSheetsScreen::buildSectionTitle(SheetType type, int count, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QColor color = SheetCard::typeColor(type);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sheets-section-title"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto* bar = new QWidget(row);
    bar->setFixedSize(4, 18);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
    line->addWidget(bar);
    auto* icon = new QLabel(row);
    icon->setPixmap(AppIcon::pixmap(
        type == SheetType::individual ? AppIconKind::person : AppIconKind::group, color, 18));
    line->addWidget(icon);
    auto* title = new QLabel(
        LocaleCase::upper(t, type == SheetType::individual ? t.trainSectionIndividual() : t.trainSectionSessions()), row);
    title->setObjectName(QStringLiteral("sheets-section-name"));
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setPixelSize(12);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::softText).name()));
    line->addWidget(title);
    auto* pill = new QLabel(QString::number(count), row);
    pill->setObjectName(QStringLiteral("sheets-section-count"));
    QColor tint = color;
    tint.setAlphaF(0.12f);
    // QColor::name() gives #rrggbb and drops the alpha, so the tint is written out as rgba() with
    // two decimals, here 0.12. The text takes the same colour at full strength.
    pill->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); color: %5; border-radius: 9px;"
                                       " padding: 1px 8px; font-size: 12px; font-weight: bold;")
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue())
            .arg(QString::number(tint.alphaF(), 'f', 2), color.name()));
    line->addWidget(pill);
    line->addStretch(1);
    return row;
}

SheetCard* TrainingSheetsScreen::buildCard(const TrainingSheet& sheet, QWidget* parent)
{
    // One play button serves both pages; startWorkout() asks which of them to open. It is dropped
    // only when neither exists.
    const bool withPlay = pages_.player || pages_.checklist;
    auto* card = new SheetCard(sheet, playerName(sheet.playerId), !readOnly_, withPlay, parent);
    // The handlers keep the id and not the sheet. Each looks it up when it runs, and an id that
    // has left sheets_ by then simply does nothing.
    const QString id = sheet.id;
    // Only the first card carries the tour's marks.
    if (!firstPlay_ && card->playButton())
        firstPlay_ = card->playButton();
    if (!firstMenu_ && card->menuButton())
        firstMenu_ = card->menuButton();
    connect(card, &SheetCard::clicked, this, [this, id] { openSheet(id); });
    connect(card, &SheetCard::playClicked, this, [this, id] { startWorkout(id); });
    // The card can be captured as a bare pointer: it is the sender, so the connection ends with
    // it.
    connect(card, &SheetCard::menuRequested, this, [this, id, card] {
        QMenu* menu = buildCardMenu(id);
        const QWidget* anchor = card->menuButton();
        menu->popup(anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height())));
    });
    return card;
}

// Made anew for each opening, so icons and bold type follow mode_ as it is now, and deleted when
// it closes.
QMenu* TrainingSheetsScreen::buildSortMenu()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sheets-sort-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (SheetSort sort : kSortOrder) {
        const bool current = sort == mode_.sort;
        // Only the current sort shows a direction. With name picked and ascending, name has the up
        // arrow, custom keeps its grip, and date and exercises keep this icon.
        AppIconKind icon = AppIconKind::remove;
        if (sort == SheetSort::custom)
            icon = AppIconKind::dragHandle;
        else if (current)
            icon = mode_.ascending ? AppIconKind::arrowUpward : AppIconKind::arrowDownward;
        QAction* action
            = menu->addAction(AppIcon::icon(icon, QColor::fromRgba(current ? kBlue : kGrey), 20), sortLabel(t, sort));
        action->setObjectName(QStringLiteral("sheets-sort-") + SheetSortMode::word(sort));
        action->setProperty("icon-kind", int(icon));
        // The current sort is marked by bold type, colour and icon in place of a tick. Choosing it
        // again still reaches pickSort().
        action->setCheckable(false);
        if (current) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        connect(action, &QAction::triggered, this, [this, sort] { pickSort(sort); });
    }
    return menu;
}

// The new order is on screen before it is stored, and a write that does not succeed leaves it
// there until the next load().
void TrainingSheetsScreen::pickSort(SheetSort sort)
{
    mode_ = mode_.picked(sort);
    rebuild();
    if (sort == SheetSort::custom) {
        flashDragHint();
    } else {
        // A hint still up from the custom order is ended here instead of waiting for its timer.
        hintTimer_.stop();
        hintWanted_ = false;
        setDragHintVisible(false);
    }
    // The sort mode is the device's choice, kept also for a followed team.
    const WriteResult result = TrainingSheetService::saveSortMode(mode_.storedText());
    // Only a failure is reported. A refused write passes without a message, and the picked sort
    // goes on applying to the open screen.
    if (result == WriteResult::failed)
        reportWrite(result);
}

// A second flash while the first is still up starts the full time again. hintWanted_ has to be set
// before the strip is asked for, because setDragHintVisible() checks it through dragHintShown().
void TrainingSheetsScreen::flashDragHint()
{
    hintTimer_.stop();
    hintWanted_ = true;
    setDragHintVisible(true);
    hintTimer_.start(kDragHintDuration);
}

// hintWanted_ alone is only the wish. A team without sheets in custom order has it set after a
// load, yet there is nothing to drag and the strip stays away.
bool TrainingSheetsScreen::dragHintShown() const
{
    return hintWanted_ && mode_.sort == SheetSort::custom && !sheets_.isEmpty();
}

// Moves the strip towards shown or hidden from whatever state it is in. A true argument is still
// subject to dragHintShown(), while false always closes it.
void TrainingSheetsScreen::setDragHintVisible(bool visible)
{
    const bool show = visible && dragHintShown();
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(dragHint_->graphicsEffect());
    // The effect is made on the first call and then kept; the widget owns it once it is set.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(dragHint_);
        dragHint_->setGraphicsEffect(fade);
    }
    // sizeHint() does not take the widget's own maximum height into account, so this is the full
    // height even while the strip is squeezed to 0.
    const int natural = dragHint_->sizeHint().height();
    // The strip grows and shrinks so the list below slides rather than jumps; a new
    // change takes over from one still running.
    if (hintAnimation_)
        hintAnimation_->stop();
    auto* group = new QParallelAnimationGroup(dragHint_);
    hintAnimation_ = group;
    auto* size = new QPropertyAnimation(dragHint_, "maximumHeight", group);
    size->setDuration(kHintSizeMs);
    size->setEasingCurve(QEasingCurve::OutCubic);
    // With no start value the animation begins at the property's current one: a strip caught at 18
    // px on its way out grows again from 18 and not from 0.
    size->setEndValue(show ? natural : 0);
    auto* opacity = new QPropertyAnimation(fade, "opacity", group);
    opacity->setDuration(kHintFadeMs);
    opacity->setEndValue(show ? 1.0 : 0.0);
    if (show) {
        // Growing needs the widget visible from the start, while on the way out it is hidden only
        // after the animation has run to its end.
        dragHint_->show();
    } else {
        connect(group, &QAbstractAnimation::finished, dragHint_, [this] {
            // Asked at the end and not when the fade began, so a hint that is wanted again by then
            // is not hidden.
            if (!hintWanted_)
                dragHint_->hide();
        });
    }
    // The group deletes itself and both animations once it stops, so hintAnimation_ must be a
    // pointer that turns null along with it.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Read-only mode decides what a card offers and whether the new button shows, and both are fixed
// when they are built, so a real change needs a rebuild. A signal that leaves the mode as it was
// costs nothing.
void TrainingSheetsScreen::refreshReadOnly()
{
    if (readOnly_ == ReadOnlyMode::active())
        return;
    readOnly_ = ReadOnlyMode::active();
    rebuild();
}

// Gives no name when the sheet has no player, when no team is loaded, or when the id is not among
// the team's players. Callers pass that on as it is.
std::optional<QString> TrainingSheetsScreen::playerName(const std::optional<QString>& id) const
{
    if (!id || !team_)
        return std::nullopt;
    for (const TeamPlayer& player : team_->players)
        if (player.id == *id)
            return player.fullName();
    return std::nullopt;
}

// Returns a copy, so the caller's sheet stays valid when a later load() replaces sheets_.
std::optional<TrainingSheet> TrainingSheetsScreen::sheetById(const QString& id) const
{
    for (const TrainingSheet& sheet : sheets_)
        if (sheet.id == id)
            return sheet;
    return std::nullopt;
}

// Tells the caller whether to go on as after a successful save; when it returns false, the user
// has already seen the message.
bool TrainingSheetsScreen::reportWrite(WriteResult result)
{
    // The guided tour runs on demo data that is never written: it goes on as if saved.
    if (result == WriteResult::saved || (result == WriteResult::refused && DemoMode::active()))
        return true;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A refusal gets this far only outside demo mode, so it is put down to read-only data; what
    // remains is a failed save.
    AppFeedback::problem(this, result == WriteResult::refused ? t.dataBlockedReadOnly() : t.statsSaveFailed());
    return false;
}

// from and to are places within one type's section, not in sheets_, which holds both types. The
// move is shown first, then written, then compared with the store, and finally the focus is put
// back.
void TrainingSheetsScreen::reorder(SheetType type, int from, int to)
{
    // Asks for the mode as it is now and not readOnly_, since the call arrives queued, some time
    // after the drop.
    if (ReadOnlyMode::active()) {
        rebuild(); // the card goes back where it was
        return;
    }
    // Always the custom order, whatever mode_ says by now: it is the only order that can be
    // dragged, so the positions refer to it.
    const QStringList shownIds = TrainingSheetList::idsOf(TrainingSheetList::section(sheets_, type, { SheetSort::custom }));
    const QStringList ids = TrainingSheetList::moved(shownIds, from, to);
    // Dropped where it came from: nothing is written, but the rebuild still puts the card back in
    // its row.
    if (ids == shownIds) {
        rebuild();
        return;
    }
    // Shown at once; stored against what the store holds now, so a sheet that
    // arrived since the list was read is kept.
    sheets_ = TrainingSheetList::reordered(sheets_, type, ids);
    rebuild();
    const QList<TrainingSheet> stored = TrainingSheetService::loadSheetsOfActiveTeam();
    const WriteResult result
        = TrainingSheetService::replaceSheetsOfActiveTeam(TrainingSheetList::reordered(stored, type, ids));
    // The order already on screen was not stored, so the store's own is read again, without
    // flashing the hint.
    if (!reportWrite(result)) {
        load(false);
        return;
    }
    // In demo mode the move was never written, and reading the store here would undo it on screen.
    if (!DemoMode::active()) {
        const QList<TrainingSheet> now = TrainingSheetService::loadSheetsOfActiveTeam();
        // A second rebuild is needed only if the store differs from what is shown, for instance by
        // a sheet that was added meanwhile.
        if (TrainingSheetList::idsOf(now) != TrainingSheetList::idsOf(sheets_) || now != sheets_) {
            sheets_ = now;
            rebuild();
        }
    }
    // The grip of the moved sheet keeps the focus, so Up and Down go on moving it.
    if (SheetSectionList* list = sectionList(type)) {
        // shownIds still has the order before the move, so its entry at from is the moved sheet,
        // and the new list tells where it is now. With A, B, C and from 2 the sheet is C, wherever
        // it landed.
        if (QWidget* handle = list->handleAt(int(list->ids().indexOf(shownIds.value(from)))))
            handle->setFocus(Qt::OtherFocusReason);
    }
}

void TrainingSheetsScreen::duplicate(const QString& sheetId)
{
    const std::optional<TrainingSheet> sheet = sheetById(sheetId);
    if (!sheet)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Uses loadSheets() and not the active team's list, so the ids handed to copyOf() are not
    // limited to the sheets on this screen.
    const QStringList stored = TrainingSheetList::idsOf(TrainingSheetService::loadSheets());
    const TrainingSheet copy
        = TrainingSheetList::copyOf(*sheet, t.trainCopyTitle(sheet->title), QSet<QString>(stored.begin(), stored.end()));
    // Only the success message hangs on the result; the list is read again either way.
    if (reportWrite(TrainingSheetService::addOrUpdateSheet(copy)))
        AppFeedback::success(this, t.trainSheetDuplicated());
    load(true);
}

void TrainingSheetsScreen::remove(const QString& sheetId)
{
    const std::optional<TrainingSheet> sheet = sheetById(sheetId);
    if (!sheet)
        return;
    // The last callback may run after the screen has been closed, so it goes through a QPointer.
    // The delete step needs nothing but the id.
    const QPointer<TrainingSheetsScreen> self(this);
    deleteWithUndo(
        this, [sheetId] { return TrainingSheetService::deleteSheet(sheetId); }, TrashKind::sheet, sheet->title,
        [self] {
            if (self)
                self->reload();
        });
}

// The menu belongs to the screen and not to the card, so a rebuild() while it is open does not
// take it away. Its actions carry the id by value for the same reason.
QMenu* TrainingSheetsScreen::buildCardMenu(const QString& sheetId)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sheet-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* dup = MenuEntry::add(menu, { AppIconKind::copy, t.commonDuplicate(), {}, QColor::fromRgba(AppColors::seed), {} });
    dup->setObjectName(QStringLiteral("sheet-menu-dup"));
    connect(dup, &QAction::triggered, this, [this, sheetId] { duplicate(sheetId); });
    const QColor danger = QColor::fromRgba(kDanger);
    QAction* del = MenuEntry::add(menu, { AppIconKind::bin, t.commonDelete(), {}, danger, danger });
    del->setObjectName(QStringLiteral("sheet-menu-del"));
    connect(del, &QAction::triggered, this, [this, sheetId] { remove(sheetId); });
    return menu;
}

// Takes over the page: it goes to the navigator, or is deleted here when there is none, so a
// caller must not touch it afterwards. A factory may return null, which opens nothing.
void TrainingSheetsScreen::openPage(QWidget* page)
{
    if (!page)
        return;
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(page);
    else
        delete page;
}

void TrainingSheetsScreen::openCatalog()
{
    if (pages_.catalog)
        openPage(pages_.catalog());
}

// An id that is no longer in sheets_ is ignored, and in read-only mode without a player page the
// click does nothing.
void TrainingSheetsScreen::openSheet(const QString& sheetId)
{
    const std::optional<TrainingSheet> sheet = sheetById(sheetId);
    if (!sheet)
        return;
    // A followed team's sheet is for training with, not for editing.
    if (ReadOnlyMode::active()) {
        if (pages_.player)
            openPage(pages_.player(*sheet, 0));
        return;
    }
    openEditor(sheet, std::nullopt, std::nullopt);
}

// Serves both cases. With an existing sheet, type and player come from the sheet and the other two
// arguments are ignored; without one they describe the new sheet, and a missing type means a
// session.
void TrainingSheetsScreen::openEditor(
    const std::optional<TrainingSheet>& existing, std::optional<SheetType> type, const std::optional<QString>& playerId)
{
    if (!pages_.editor)
        return;
    const SheetType sheetType = existing ? existing->type : type.value_or(SheetType::session);
    const std::optional<QString> name = playerName(existing ? existing->playerId : playerId);
    const QPointer<TrainingSheetsScreen> self(this);
    // The player id is passed only for a new sheet, since an existing one carries its own; the
    // name is passed in both cases.
    openPage(pages_.editor(existing, sheetType, existing ? std::nullopt : playerId, name, [self] {
        if (self)
            self->reload();
    }));
}

void TrainingSheetsScreen::newSheet()
{
    // The same condition hides the button in rebuild().
    if (readOnly_ || !pages_.editor)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    std::vector<ChoiceSheet::Entry> entries {
        { t.trainSheetTypeSession(), t.trainNewSheetSessionSub(),
            AppIcon::icon(AppIconKind::group, SheetCard::typeColor(SheetType::session), 26),
            QStringLiteral("sheets-new-session") },
        { t.trainSheetTypeIndividual(), t.trainNewSheetIndividualSub(),
            AppIcon::icon(AppIconKind::person, SheetCard::typeColor(SheetType::individual), 26),
            QStringLiteral("sheets-new-individual") },
    };
    const QPointer<TrainingSheetsScreen> self(this);
    auto* sheet = new ChoiceSheet(t.trainNewSheet(), {}, entries,
        [self](std::optional<int> chosen) {
            if (!self || !chosen)
                return;
            // The numbers follow the order of entries above: 0 is the session, 1 the individual
            // sheet, which needs a player first. Changing that order means changing this test.
            if (*chosen == 0)
                self->openEditor(std::nullopt, SheetType::session, std::nullopt);
            else
                self->choosePlayer();
        },
        this);
    sheet->setObjectName(QStringLiteral("sheets-new-choice"));
    sheet->openSheet();
}

// Second step for an individual sheet: the editor opens only once a player is chosen. Without a
// team, or with an empty one, a message takes the place of the choice.
void TrainingSheetsScreen::choosePlayer()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    QList<TeamPlayer> players = team_ ? team_->players : QList<TeamPlayer>();
    if (players.isEmpty()) {
        AppFeedback::info(this, t.trainAddPlayersFirst());
        return;
    }
    // Sorts a copy, so team_ keeps its order. Being stable, it leaves players with the same number
    // as the team lists them: 7a, 3, 7b becomes 3, 7a, 7b.
    std::stable_sort(players.begin(), players.end(),
        [](const TeamPlayer& a, const TeamPlayer& b) { return a.number < b.number; });
    std::vector<ChoiceSheet::Entry> entries;
    QStringList ids;
    for (const TeamPlayer& player : players) {
        // The outer trim removes the joining space when one of the names is empty.
        const QString name = (player.firstName.trimmed() + QLatin1Char(' ') + player.lastName).trimmed();
        entries.push_back({ name, {}, numberBadge(player.number), QStringLiteral("sheets-player-") + player.id });
        // ids runs in step with entries, so the chosen index finds the player. The callback holds
        // its own copy, and a reload while the choice is open cannot shift it.
        ids << player.id;
    }
    const QPointer<TrainingSheetsScreen> self(this);
    auto* sheet = new ChoiceSheet(t.trainChoosePlayer(), {}, entries,
        [self, ids](std::optional<int> chosen) {
            if (!self || !chosen || *chosen < 0 || *chosen >= ids.size())
                return;
            self->openEditor(std::nullopt, SheetType::individual, ids[*chosen]);
        },
        this);
    sheet->setObjectName(QStringLiteral("sheets-player-choice"));
    sheet->openSheet();
}

// Offers the ways to train with a sheet. A sheet without exercises gets a message and no choice.
void TrainingSheetsScreen::startWorkout(const QString& sheetId)
{
    const std::optional<TrainingSheet> sheet = sheetById(sheetId);
    if (!sheet)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (TrainingSheetList::exerciseCount(*sheet) == 0) {
        AppFeedback::info(this, t.trainSheetNoExercises());
        return;
    }
    std::vector<ChoiceSheet::Entry> entries;
    // Grows in step with entries, so an index means the same in both. With only the checklist page
    // set, the checklist is at 0.
    std::vector<std::function<QWidget*()>> open;
    if (pages_.player) {
        entries.push_back({ t.trainPlayerGuided(), t.trainPlayerGuidedSubShort(),
            AppIcon::icon(AppIconKind::playCircleFilled, QColor::fromRgba(kBlue), 26),
            QStringLiteral("sheets-start-player") });
        // Holds copies of the factory and the sheet, so a reload while the choice is open changes
        // nothing here. The page itself is not built until this entry is chosen.
        open.push_back([player = pages_.player, s = *sheet] { return player(s, 0); });
    }
    if (pages_.checklist) {
        entries.push_back({ t.trainChecklist(), t.trainChecklistSubShort(),
            AppIcon::icon(AppIconKind::checklist, QColor::fromRgba(SheetCard::kSessionColor), 26),
            QStringLiteral("sheets-start-checklist") });
        open.push_back([checklist = pages_.checklist, s = *sheet] { return checklist(s); });
    }
    if (entries.empty())
        return;
    const QPointer<TrainingSheetsScreen> self(this);
    auto* choice = new ChoiceSheet(t.trainStartTitle(sheet->title), {}, entries,
        [self, open](std::optional<int> chosen) {
            if (!self || !chosen || *chosen < 0 || *chosen >= int(open.size()))
                return;
            self->openPage(open[size_t(*chosen)]());
        },
        this);
    choice->setObjectName(QStringLiteral("sheets-start-choice"));
    choice->openSheet();
}

// Gathers the steps that fit the controls present and hands them to the spotlight tour. The short
// form stops after the sort button; detailed goes on to what cards and sheets offer. The result is
// false when the screen has gone before the first step.
QCoro::Task<bool> TrainingSheetsScreen::tour(QPointer<TrainingSheetsScreen> screen, bool detailed)
{
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(0ms); // the end of the current frame
    // The screen may have been deleted during the wait, so it is tested before anything on it is
    // touched.
    if (!screen)
        co_return false;
    const AppLocalizations& t = AppLocale::textsOf(screen);
    QList<SpotlightStep> steps;
    auto add = [&steps](std::optional<SpotlightTarget> target, QString title, QString body, qreal radius) {
        SpotlightStep step;
        step.target = std::move(target);
        step.title = std::move(title);
        step.body = std::move(body);
        step.padding = 6;
        step.radius = radius;
        steps.append(step);
    };
    // A control this screen does not offer (no catalog yet, a read-only team) has no step.
    if (screen->catalogButton_)
        add(SpotlightTarget(screen->catalogButton_), t.trainTourCatalogTitle(), t.trainTourCatalogBody(), 24);
    // isHidden() reflects what rebuild() set on the button itself, whereas isVisible() would also
    // be false while a parent is not on show.
    if (!screen->newSheet_->isHidden())
        add(SpotlightTarget(screen->newSheet_), t.trainTourNewTitle(), t.trainTourNewBody(), 28);
    add(SpotlightTarget(screen->sortButton_), t.trainTourSortTitle(), t.trainTourSortBody(), 24);
    if (detailed) {
        add(std::nullopt, t.trainTourInsideTitle(), t.trainTourInsideBody(), 12);
        // The first card's controls, as built when the step is measured; without a
        // card the step explains itself in the middle of the screen.
        add(SpotlightTarget(std::function<QWidget*()>([screen]() -> QWidget* {
            return screen ? screen->firstMenu_.data() : nullptr;
        })),
            t.trainTourMenuTitle(), t.trainTourMenuBody(), 24);
        add(SpotlightTarget(std::function<QWidget*()>([screen]() -> QWidget* {
            return screen ? screen->firstPlay_.data() : nullptr;
        })),
            t.trainTourPlayerTitle(), t.trainTourPlayerBody(), 24);
        add(std::nullopt, t.trainTourChecklistTitle(), t.trainTourChecklistBody(), 12);
    }
    co_return co_await SpotlightTour::show(screen, steps, t.trainTourSection());
}
