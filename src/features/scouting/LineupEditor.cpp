/*
 * Lets the user fill the zones of a set's lineup, choose the setter, who serves first and the
 * libero, and gives the result back once. The choices live in draft_: a handler changes the draft
 * and then calls refresh(), which rewrites the widgets from it, so the draft is the one place to
 * change. open() builds the editor, binds the answer and shows it on the PageNavigator or in a
 * window of its own. Saving, cancelling and going back all meet in finish(), which answers first
 * and then closes the page.
 */
#include "features/scouting/LineupEditor.h"

#include "core/AppIcon.h"
#include "features/scouting/LiberoCoversSheet.h"
#include "features/scouting/LineupBarFlow.h"
#include "features/scouting/LineupBarLiberoPicker.h"
#include "features/scouting/LineupBarStyle.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/lineup/LineupLabels.h"
#include "logic/scouting/ScoutingTexts.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/PageNavigator.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kEmptyZone(0xFF, 0xE8, 0xCC);
const QColor kEmptyZoneText(0xC2, 0x6A, 0x12);
const QColor kLiberoTint(0xED, 0xE7, 0xF6);

// One zone of the court: the zone number in a corner (and a ball in zone 1, the
// serving position); empty it is pale with a plus sign, filled it is strong orange
// with the shirt number large and the name under it. The zone waiting for a player
// has a dark border.
class ZoneCell : public QAbstractButton {
public:
    ZoneCell(int zone, QWidget* parent)
        : QAbstractButton(parent)
        , zone_(zone)
    {
        setObjectName(QStringLiteral("zoneCell_%1").arg(zone));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The height is fixed at 86 while the width may grow, so the three columns of the court
        // share the room and paintEvent() can place its texts at fixed heights.
        setMinimumSize(96, 86);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // `player` is empty for an empty zone and for an id that names no match player.
    void setContent(const std::optional<std::pair<int, QString>>& player, bool active)
    {
        player_ = player;
        active_ = active;
        // The cell paints its own content and sets no button text, so this name is what a screen
        // reader gets: "4: 7 " and the name for number 7 in zone 4, or just "4" when empty. The
        // player's name goes in last, so a percent sign in it is not taken for a placeholder.
        setAccessibleName(player ? QStringLiteral("%1: %2 %3").arg(zone_).arg(player->first).arg(player->second)
                                 : QString::number(zone_));
        update();
    }
    bool isActive() const { return active_; }
    QSize sizeHint() const override { return { 120, 86 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is drawn centred on the outline, so the inset of 1.5 px keeps the widest border, 3
        // px, wholly inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool filled = player_.has_value();
        p.setBrush(filled ? LineupBarStyle::accentOrange() : kEmptyZone);
        // The active zone's border wins over the focus ring: a cell that is both shows the dark 3
        // px line, one with only the focus a blue 2 px line, and the rest a transparent one.
        QPen border(active_ ? LineupBarStyle::ink() : (hasFocus() ? QColor(0x15, 0x65, 0xC0) : Qt::transparent),
            active_ ? 3 : 2);
        p.setPen(border);
        p.drawRoundedRect(box, 12, 12);

        const QColor ink = filled ? Qt::white : kEmptyZoneText;
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(box.adjusted(9, 6, -9, -6), Qt::AlignLeft | Qt::AlignTop, QString::number(zone_));
        if (zone_ == 1)
            AppIcon::paint(p, QRectF(box.right() - 22, box.top() + 6, 16, 16), AppIconKind::volleyball, ink);

        // An empty zone ends here; the lines below read player_ and need it to be set.
        if (!filled) {
            AppIcon::paint(
                p, QRectF(box.center().x() - 14, box.center().y() - 14, 28, 28), AppIconKind::add, kEmptyZoneText);
            return;
        }
        f.setPixelSize(28);
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        // Heights are counted from the top of the box: the number takes 10 to 46, and the name
        // follows after a gap of 2 px, from 48 to 66. In a cell 86 px high the box is 83 px, so
        // both fit.
        const QRectF numberBox(box.left(), box.top() + 10, box.width(), 36);
        p.drawText(numberBox, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(player_->first));
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const QRectF nameBox(box.left() + 6, numberBox.bottom() + 2, box.width() - 12, 18);
        // A long name is cut with an ellipsis at the right. In the narrowest cell, 96 px, the box
        // is 93 px wide and leaves 81 px for the name.
        p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter,
            QFontMetrics(f).elidedText(player_->second, Qt::ElideRight, int(nameBox.width())));
    }
    // The border drawn in paintEvent() depends on the focus, so gaining or losing it has to
    // repaint the cell.
    void focusInEvent(QFocusEvent* e) override
    {
        QAbstractButton::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QAbstractButton::focusOutEvent(e);
        update();
    }

private:
    // Fixed for the cell's life; refresh() changes only the player and the active mark.
    int zone_;
    // Shirt number and name, copied so that the cell needs no Player to paint itself.
    std::optional<std::pair<int, QString>> player_;
    bool active_ = false;
};

// An on/off switch: a rounded track with a round knob.
class SwitchButton : public QAbstractButton {
public:
    explicit SwitchButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return { 48, 28 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
        p.setPen(hasFocus() ? QPen(QColor(0x15, 0x65, 0xC0), 2) : Qt::NoPen);
        p.setBrush(isChecked() ? LineupBarStyle::ink() : QColor(0xCF, 0xD8, 0xDC));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // With the fixed size of 48 by 28 the knob is 22 px across. It sits at x = 3 when off and
        // at 48 - 22 - 3 = 23 when on, and stands 1 px above and below the 20 px track.
        const qreal d = height() - 6;
        const qreal x = isChecked() ? width() - d - 3 : 3;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, 3, d, d));
    }
};

// Plain text matters here because some of these labels show player names, which must not be read
// as markup.
QLabel* plainLabel(QWidget* parent, const QString& style)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QToolButton* cornerButton(const QString& name, AppIconKind icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcon::icon(icon, Qt::white, 18));
    b->setIconSize(QSize(18, 18));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    // The border is there from the start, only transparent, so the icon does not shift when the
    // focus colours it.
    b->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 14px; padding: 3px; }"
                                    "QToolButton:hover { background: rgba(255,255,255,45); }"
                                    "QToolButton:focus { border-color: white; }"));
    return b;
}

} // namespace

// The roster is copied, so the caller's vector need not outlive the editor. build() has to run
// before refresh(), which writes into the widgets it creates; most of them start without a text
// and get it there.
LineupEditor::LineupEditor(const std::vector<Player>& players, int setNumber, const Lineup* existing, QWidget* parent)
    : QWidget(parent)
    , setNumber_(setNumber)
    , draft_(existing)
{
    setObjectName(QStringLiteral("lineupEditor"));
    // The roster without the actions: the editor needs names, numbers and roles.
    players_.reserve(players.size());
    for (const Player& p : players)
        players_.emplace_back(p.id, p.name, p.number, p.roles);
    build();
    refresh();
}

// Taken away without an answer (the match page closed), the editor's AnswerOnce
// tells only the caller, as for cancel: the page around it may be going away too.
LineupEditor::~LineupEditor() = default;

// With a navigator around the context, the editor becomes a page on it; otherwise it opens as a
// window over the context's window. The context must not be null, since its window is used as the
// fallback. The returned pointer is good only until the editor closes.
LineupEditor* LineupEditor::open(QWidget* context, const Lineup* existing, const std::vector<Player>& players,
    int setNumber, QObject* receiver, Answer onAnswer)
{
    PageNavigator* navigator = PageNavigator::of(context);
    // Built under its final parent, so that it speaks the window's language from the start.
    QWidget* parent = navigator ? static_cast<QWidget*>(navigator) : context->window();
    auto* editor = new LineupEditor(players, setNumber, existing, parent);
    // Bound before the editor is shown, so no answer can come while nobody is listening.
    editor->answer_.bind(receiver, std::move(onAnswer));
    if (navigator) {
        navigator->push(editor);
    } else {
        // A widget with a parent is otherwise embedded in it; the flag makes this one a window,
        // while it still belongs to the parent.
        editor->setWindowFlags(Qt::Window);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        // Blocks the window it was opened from, so the data behind the lineup cannot be edited
        // there meanwhile.
        editor->setWindowModality(Qt::WindowModal);
        editor->resize(context->window()->size());
        editor->show();
    }
    return editor;
}

// ---------------------------------------------------------------------------
// Layout

void LineupEditor::build()
{
    // A plain child widget does not fill its background by itself; without this the palette colour
    // set below would not be painted and the page beneath could show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF7, 0xF9, 0xFB));
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("lineupEditorTopBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#lineupEditorTopBar { background: #263238; }"));
    bar->setMinimumHeight(52);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 4, 16, 4);
    back_ = new QToolButton(bar);
    back_->setObjectName(QStringLiteral("lineupEditorBack"));
    back_->setIcon(AppIcon::icon(AppIconKind::arrowBack, Qt::white, 22));
    back_->setIconSize(QSize(22, 22));
    back_->setAutoRaise(true);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setStyleSheet(
        QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 8px; padding: 4px; }"
                       "QToolButton:hover { background: rgba(255,255,255,30); }"
                       "QToolButton:focus { border-color: #90CAF9; }"));
    connect(back_, &QToolButton::clicked, this, &LineupEditor::cancel);
    title_ = plainLabel(bar, QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
    title_->setObjectName(QStringLiteral("lineupEditorTitle"));
    barRow->addWidget(back_);
    barRow->addWidget(title_, 1);
    root->addWidget(bar);

    // Only the middle part scrolls. The top bar and the buttons are added to the root layout
    // outside this area, so back, cancel and confirm stay in reach on a short window.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("lineupEditorContent"));
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    // On a wide window the row is wider than this limit, and the layout then centres the column in
    // it.
    columnWidget->setMaximumWidth(kMaxWidth);
    centring->addWidget(columnWidget, 1);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(16, 14, 16, 20);
    column->setSpacing(10);

    hint_ = plainLabel(columnWidget, QStringLiteral("color: #37474F; font-size: 14px; font-weight: 600;"));
    hint_->setObjectName(QStringLiteral("lineupHint"));
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    // The court: the net on top, the front row, the back row, the own bench below.
    auto* court = new QFrame(columnWidget);
    court->setObjectName(QStringLiteral("lineupCourt"));
    court->setStyleSheet(QStringLiteral("QFrame#lineupCourt { background: white; border: 1px solid #E0E0E0;"
                                        " border-radius: 14px; }"));
    auto* courtColumn = new QVBoxLayout(court);
    courtColumn->setContentsMargins(12, 8, 12, 10);
    courtColumn->setSpacing(8);
    netLabel_ = plainLabel(court,
        QStringLiteral("color: white; background: #263238; border-radius: 4px;"
                       " font-size: 11px; font-weight: 700; letter-spacing: 3px; padding: 2px;"));
    netLabel_->setAlignment(Qt::AlignCenter);
    courtColumn->addWidget(netLabel_);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // Zones as seen from the own bench with the net on top, so the numbers do not run in reading
    // order. The cells are still stored by zone: the top left cell is zone 4 and goes to index 3,
    // the bottom right one is zone 1 and goes to index 0.
    const int layout[2][3] = { { 4, 3, 2 }, { 5, 6, 1 } };
    // Sized beforehand because the loop fills the slots out of order.
    zoneCells_.resize(LineupDraft::kZones);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int zone = layout[row][col];
            auto* cell = new ZoneCell(zone, court);
            connect(cell, &QAbstractButton::clicked, this, [this, zone] { tapZone(zone); });
            grid->addWidget(cell, row, col);
            zoneCells_[size_t(zone - 1)] = cell;
        }
    }
    courtColumn->addLayout(grid);
    benchLabel_ = plainLabel(court,
        QStringLiteral("color: #78909C; font-size: 11px; font-weight: 700;"
                       " letter-spacing: 2px;"));
    benchLabel_->setAlignment(Qt::AlignCenter);
    courtColumn->addWidget(benchLabel_);
    column->addWidget(court);

    // The setter, once the six are complete.
    setterSection_ = new QWidget(columnWidget);
    setterSection_->setObjectName(QStringLiteral("setterSection"));
    auto* setter = new QVBoxLayout(setterSection_);
    setter->setContentsMargins(0, 6, 0, 0);
    setter->setSpacing(6);
    setterTitle_ = LineupBarStyle::groupTitle(QString(), setterSection_);
    setterHelp_ = LineupBarStyle::helpText(QString(), setterSection_);
    setter->addWidget(setterTitle_);
    setter->addWidget(setterHelp_);
    auto* setterHolder = new QWidget(setterSection_);
    setterFlow_ = new LineupBarFlow(setterHolder, 8);
    // One chip per zone, not per player, made in zone order so that zone n is at index n - 1. The
    // chips stay for the editor's life and refresh() only relabels them.
    for (int zone = 1; zone <= LineupDraft::kZones; ++zone) {
        QPushButton* chip = LineupBarStyle::chip(QString(), LineupBarStyle::Chip::choice, setterHolder);
        chip->setObjectName(QStringLiteral("setterChip_%1").arg(zone));
        connect(chip, &QPushButton::clicked, this, [this, zone] {
            const auto id = draft_.zone(zone);
            // Tapping the current setter clears the choice, tapping another one moves it. With
            // player 12 as setter, the chip of 12 sets none and the chip of 15 sets 15. The click
            // has already flipped the chip's own checked state, so the refresh that follows puts
            // all six back in line with the draft.
            draft_.setSetter(id && draft_.setterId() == id ? std::nullopt : id);
            refresh();
        });
        setterFlow_->addWidget(chip);
        setterChips_.push_back(chip);
    }
    setter->addWidget(setterHolder);
    column->addWidget(setterSection_);

    // Who serves first.
    auto* serve = new QFrame(columnWidget);
    serve->setObjectName(QStringLiteral("serveRow"));
    serve->setStyleSheet(QStringLiteral("QFrame#serveRow { background: white; border: 1px solid #E0E0E0;"
                                        " border-radius: 12px; }"));
    auto* serveRow = new QHBoxLayout(serve);
    serveRow->setContentsMargins(12, 8, 12, 8);
    serveRow->setSpacing(10);
    auto* ball = new QLabel(serve);
    ball->setPixmap(AppIcon::pixmap(AppIconKind::volleyball, LineupBarStyle::accentOrange(), 22));
    auto* serveTexts = new QVBoxLayout;
    serveTexts->setSpacing(0);
    serveQuestion_ = plainLabel(serve, QStringLiteral("color: #263238; font-size: 14px; font-weight: 700;"));
    serveAnswer_ = plainLabel(serve, QStringLiteral("color: #607D8B; font-size: 13px;"));
    serveAnswer_->setObjectName(QStringLiteral("serveAnswer"));
    serveTexts->addWidget(serveQuestion_);
    serveTexts->addWidget(serveAnswer_);
    serveSwitch_ = new SwitchButton(serve);
    serveSwitch_->setObjectName(QStringLiteral("serveSwitch"));
    connect(serveSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        // refresh() calls setChecked(), which also emits toggled. By then the draft holds the same
        // value, so the comparison stops the handler from calling refresh() again.
        if (on != draft_.weServe()) {
            draft_.setWeServe(on);
            refresh();
        }
    });
    serveRow->addWidget(ball);
    serveRow->addLayout(serveTexts, 1);
    serveRow->addWidget(serveSwitch_);
    column->addWidget(serve);

    // The libero.
    liberoTitle_ = LineupBarStyle::groupTitle(QString(), columnWidget);
    liberoHelp_ = LineupBarStyle::helpText(QString(), columnWidget);
    column->addSpacing(4);
    column->addWidget(liberoTitle_);
    column->addWidget(liberoHelp_);
    auto* add = new QPushButton(columnWidget);
    add->setObjectName(QStringLiteral("addLiberoCell"));
    add->setCursor(Qt::PointingHandCursor);
    add->setMinimumHeight(64);
    add->setStyleSheet(QStringLiteral(
        "QPushButton#addLiberoCell { background: #EDE7F6; border: 1.5px solid #7E57C2; border-radius: 12px; }"
        "QPushButton#addLiberoCell:hover { background: #E1D7F2; }"
        "QPushButton#addLiberoCell:focus { border: 2px solid #1565C0; }"));
    auto* addRow = new QHBoxLayout(add);
    addRow->setContentsMargins(14, 8, 14, 8);
    auto* plus = new QLabel(add);
    plus->setPixmap(AppIcon::pixmap(AppIconKind::add, LineupBarStyle::liberoPurple(), 22));
    addLiberoText_ = plainLabel(add, QStringLiteral("color: #4527A0; font-size: 14px; font-weight: 700;"));
    // The labels lie on top of the button; letting the mouse pass through them keeps the whole
    // cell one target for clicks and hover.
    for (QLabel* l : { plus, addLiberoText_ })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    addRow->addStretch(1);
    addRow->addWidget(plus);
    addRow->addWidget(addLiberoText_);
    addRow->addStretch(1);
    // The lambda drops the bool that clicked carries, so it cannot end up as the index: no index
    // means that no libero is replaced.
    connect(add, &QPushButton::clicked, this, [this] { pickLibero(); });
    addLibero_ = add;
    column->addWidget(addLibero_);

    auto* cell = new QPushButton(columnWidget);
    cell->setObjectName(QStringLiteral("liberoCell"));
    cell->setCursor(Qt::PointingHandCursor);
    cell->setMinimumHeight(84);
    cell->setStyleSheet(
        QStringLiteral("QPushButton#liberoCell { background: #7E57C2; border: 2px solid #7E57C2; border-radius: 12px; }"
                       "QPushButton#liberoCell:hover { background: #7048B6; }"
                       "QPushButton#liberoCell:focus { border-color: #1565C0; }"));
    auto* cellGrid = new QGridLayout(cell);
    cellGrid->setContentsMargins(12, 6, 6, 6);
    cellGrid->setHorizontalSpacing(8);
    cellGrid->setVerticalSpacing(0);
    liberoCorner_ = plainLabel(cell,
        QStringLiteral("color: #D1C4E9; font-size: 11px; font-weight: 800;"
                       " letter-spacing: 2px;"));
    liberoName_ = plainLabel(cell, QStringLiteral("color: white; font-size: 18px; font-weight: 800;"));
    liberoName_->setObjectName(QStringLiteral("liberoName"));
    liberoCovers_ = plainLabel(cell, QStringLiteral("color: #EDE7F6; font-size: 13px; font-weight: 600;"));
    liberoCovers_->setObjectName(QStringLiteral("liberoCovers"));
    for (QLabel* l : { liberoCorner_, liberoName_, liberoCovers_ })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Unlike the labels, the two corner buttons keep their mouse events, so a click on them
    // removes or changes the libero without also opening the covers.
    liberoRemove_ = cornerButton(QStringLiteral("liberoRemoveButton"), AppIconKind::close, cell);
    liberoSwap_ = cornerButton(QStringLiteral("liberoSwapButton"), AppIconKind::swapHorizontal, cell);
    cellGrid->addWidget(liberoCorner_, 0, 0);
    cellGrid->addWidget(liberoRemove_, 0, 1, Qt::AlignRight | Qt::AlignTop);
    cellGrid->addWidget(liberoName_, 1, 0);
    cellGrid->addWidget(liberoCovers_, 2, 0);
    cellGrid->addWidget(liberoSwap_, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    cellGrid->setColumnStretch(0, 1);
    // The cell stands for the first libero of the draft, hence index 0 here and for the swap
    // button.
    connect(cell, &QPushButton::clicked, this, [this] { editCovers(0); });
    connect(liberoRemove_, &QToolButton::clicked, this, &LineupEditor::removeLibero);
    connect(liberoSwap_, &QToolButton::clicked, this, [this] { pickLibero(0); });
    liberoCell_ = cell;
    column->addWidget(liberoCell_);
    liberoTapHint_ = plainLabel(columnWidget, QStringLiteral("color: #E65100; font-size: 13px; font-weight: 600;"));
    liberoTapHint_->setObjectName(QStringLiteral("liberoTapHint"));
    liberoTapHint_->setWordWrap(true);
    column->addWidget(liberoTapHint_);

    // The roster.
    rosterTitle_ = LineupBarStyle::groupTitle(QString(), columnWidget);
    column->addSpacing(4);
    column->addWidget(rosterTitle_);
    // The holder outlives its chips: refresh() empties the flow and fills it again with new ones.
    rosterHolder_ = new QWidget(columnWidget);
    rosterFlow_ = new LineupBarFlow(rosterHolder_, 8);
    column->addWidget(rosterHolder_);
    allOnCourt_ = plainLabel(columnWidget, QStringLiteral("color: #78909C; font-size: 13px;"));
    allOnCourt_->setObjectName(QStringLiteral("allOnCourt"));
    column->addWidget(allOnCourt_);
    column->addStretch(1);
    // The content was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // Fixed at the bottom.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("lineupEditorBottom"));
    bottom->setStyleSheet(QStringLiteral("QFrame#lineupEditorBottom { background: white;"
                                         " border-top: 1px solid #E0E0E0; }"));
    auto* bottomCentring = new QHBoxLayout(bottom);
    bottomCentring->setContentsMargins(16, 10, 16, 12);
    auto* buttons = new QWidget(bottom);
    // The 32 is the column's left and right margin, 16 each, so the buttons line up with the
    // content above when the window is wider than the limit.
    buttons->setMaximumWidth(kMaxWidth - 32);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(12);
    cancel_ = LineupBarStyle::outlinedButton(QString(), buttons);
    cancel_->setObjectName(QStringLiteral("lineupCancel"));
    confirm_ = LineupBarStyle::filledButton(QString(), LineupBarStyle::Accent::orange, buttons);
    confirm_->setObjectName(QStringLiteral("lineupConfirm"));
    buttonRow->addWidget(cancel_, 1);
    buttonRow->addWidget(confirm_, 2);
    bottomCentring->addWidget(buttons);
    connect(cancel_, &QPushButton::clicked, this, &LineupEditor::cancel);
    connect(confirm_, &QPushButton::clicked, this, &LineupEditor::save);
    root->addWidget(bottom);
}

// Returns null for an id that is not on the roster, which callers have to expect from a lineup
// made earlier. The pointer goes into players_, which is filled only in the constructor, so it
// stays valid as long as the editor.
const Player* LineupEditor::playerById(qint64 id) const
{
    for (const Player& p : players_)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Falls back to a general wording for the libero when the id is not on the roster, so the covers
// sheet still has a name to show.
QString LineupEditor::playerLabel(qint64 id) const
{
    const Player* p = playerById(id);
    return p ? LineupLabels::who(*p) : AppLocale::textsOf(this).scoutTheLibero();
}

// Brings the whole page in line with the draft, without comparing what changed, so a new operation
// needs only to alter the draft and call this. It also reads the texts anew each time. It must not
// change the draft itself, as the switch's handler relies on finding the same value there.
void LineupEditor::refresh()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    title_->setText(t.scoutLineupTitle(setNumber_));
    back_->setToolTip(AlertDialog::standardLabel(QDialogButtonBox::Cancel));
    // Zone 0 stands for no zone waiting, and the hint then says that the lineup is done.
    const int active = draft_.activeZone();
    hint_->setText(active != 0 ? t.scoutLineupTapPlayer(active) : t.scoutLineupDone());
    netLabel_->setText(t.scoutCourtNet());
    benchLabel_->setText(t.scoutCourtBench());

    for (int zone = 1; zone <= LineupDraft::kZones; ++zone) {
        const auto id = draft_.zone(zone);
        const Player* p = id ? playerById(*id) : nullptr;
        auto* cell = static_cast<ZoneCell*>(zoneCells_[size_t(zone - 1)]);
        cell->setContent(p ? std::optional(std::pair { p->number, p->name }) : std::nullopt, zone == active);
    }

    // The setter section, only while the six are complete.
    const bool complete = draft_.complete();
    setterSection_->setVisible(complete);
    setterTitle_->setText(t.scoutSetterSection());
    setterHelp_->setText(t.scoutSetterHelp());
    for (int zone = 1; zone <= LineupDraft::kZones; ++zone) {
        QPushButton* chip = setterChips_[size_t(zone - 1)];
        const auto id = draft_.zone(zone);
        const Player* p = id ? playerById(*id) : nullptr;
        chip->setText(p ? LineupLabels::chip(*p) : QStringLiteral("?  "));
        // The test of id comes first because an empty zone and an unset setter are both empty
        // optionals and would compare equal, checking the chip of every empty zone.
        chip->setChecked(id && draft_.setterId() == id);
    }

    serveQuestion_->setText(t.scoutServeFirstQ());
    serveAnswer_->setText(draft_.weServe() ? t.scoutServeFirstYes() : t.scoutServeFirstNo());
    serveSwitch_->setChecked(draft_.weServe());
    serveSwitch_->setAccessibleName(t.scoutServeFirstQ());

    // The libero: the add cell, or the first libero with its covers.
    liberoTitle_->setText(t.scoutLiberoSection());
    liberoHelp_->setText(t.scoutLiberoHelp());
    const bool hasLibero = !draft_.liberoIds().empty();
    addLibero_->setVisible(!hasLibero);
    addLiberoText_->setText(t.scoutLibero());
    addLibero_->setAccessibleName(t.scoutLibero());
    liberoCell_->setVisible(hasLibero);
    if (hasLibero) {
        // Taking the first id is allowed only because hasLibero was tested. Further liberos in the
        // draft are not shown here.
        const Player* libero = playerById(draft_.liberoIds().front());
        liberoCorner_->setText(ScoutingTexts::capitals(t, t.scoutLibero()));
        liberoName_->setText(libero ? LineupLabels::who(*libero) : QStringLiteral("? "));
        QStringList numbers;
        for (qint64 id : draft_.covers()) {
            const Player* p = playerById(id);
            numbers << (p ? QString::number(p->number) : QString());
        }
        liberoCovers_->setVisible(!draft_.covers().empty());
        liberoCovers_->setText(
            draft_.covers().empty() ? QString() : t.scoutCoversFor(numbers.join(QStringLiteral(", "))));
        liberoRemove_->setToolTip(t.scoutRemoveLibero());
        liberoRemove_->setAccessibleName(t.scoutRemoveLibero());
        liberoSwap_->setToolTip(t.scoutChangeLiberoTitle());
        liberoSwap_->setAccessibleName(t.scoutChangeLiberoTitle());
        liberoCell_->setAccessibleName(liberoName_->text());
    }
    liberoTapHint_->setVisible(hasLibero && draft_.covers().empty());
    liberoTapHint_->setText(t.scoutLiberoTapHint());

    // The roster chips.
    rosterTitle_->setText(t.scoutInRoster());
    // The flow and rosterChips_ are emptied together; otherwise rosterChip() could return a chip
    // that is no longer in the roster.
    rosterFlow_->clearWidgets();
    rosterChips_.clear();
    const std::vector<const Player*> available = draft_.available(players_);
    for (const Player* p : available) {
        QPushButton* chip = LineupBarStyle::chip(LineupLabels::chip(*p), LineupBarStyle::Chip::choice, rosterHolder_);
        // Wears the look of a choice but keeps no checked state: a tap assigns the player, and the
        // list is then built anew.
        chip->setCheckable(false);
        chip->setObjectName(QStringLiteral("rosterChip_%1").arg(p->id));
        const qint64 id = p->id;
        connect(chip, &QPushButton::clicked, this, [this, id] { assign(id); });
        rosterFlow_->addWidget(chip);
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // is the case on each refresh after the first display.
        chip->show();
        rosterChips_.emplace_back(id, chip);
    }
    // Exactly one of the two is shown: the chips, or the line saying that everybody is placed.
    rosterHolder_->setVisible(!available.empty());
    allOnCourt_->setVisible(available.empty());
    allOnCourt_->setText(t.scoutAllOnCourt());

    cancel_->setText(ScoutingTexts::capitals(t, AlertDialog::standardLabel(QDialogButtonBox::Cancel)));
    // An incomplete lineup cannot be confirmed, and the button's own text then says how many
    // players are missing.
    confirm_->setEnabled(complete);
    confirm_->setText(complete ? t.scoutConfirmLineup() : t.scoutMissingN(draft_.emptyZones()));
}

// ---------------------------------------------------------------------------
// Operations

void LineupEditor::tapZone(int zone)
{
    draft_.tapZone(zone);
    refresh();
}

void LineupEditor::assign(qint64 playerId)
{
    // A refused assignment leaves the page as it is, so nothing is redrawn.
    if (draft_.assign(playerId))
        refresh();
}

void LineupEditor::removeLibero()
{
    // Takes the first libero, the one the cell shows.
    draft_.removeFirstLibero();
    refresh();
}

// Without an index the chosen player is placed as a further libero; with one, as from the swap
// button with 0, the libero at that position is replaced. The sheet does not block: this returns
// once it is shown, and the draft changes only in the callback, which then leads straight on to
// the choice of the covers.
void LineupEditor::pickLibero(std::optional<int> replaceIndex)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const std::vector<const Player*> candidates = draft_.liberoCandidates(players_, replaceIndex);
    // An empty sheet would offer nothing to tap, so a short message takes its place.
    if (candidates.empty()) {
        AppFeedback::info(this, t.scoutNoLiberoCandidates());
        return;
    }
    // The answer may come after the editor has gone, so the callback checks this pointer before it
    // touches the draft.
    QPointer<LineupEditor> self(this);
    // The false leaves out the remove chip, so kRemove cannot come back as an answer and every id
    // below is a candidate's.
    LineupBarLiberoPicker::showSheet(this, t.scoutPickLiberoTitle(), QString(), candidates, false, this,
        [self, replaceIndex](const std::optional<qint64>& id) {
            if (!self || !id)
                return;
            const int position = self->draft_.placeLibero(*id, replaceIndex);
            self->refresh();
            // Uses the position reported by the draft, not replaceIndex, which is empty when a
            // libero is added.
            self->editCovers(position);
        });
}

void LineupEditor::editCovers(int index)
{
    // The index may come from placeLibero(), so it is checked against the current list; one out of
    // range opens nothing.
    if (index < 0 || index >= int(draft_.liberoIds().size()))
        return;
    std::vector<const Player*> offered;
    // Only players standing in a zone can be covered, and ids missing from the roster are left out
    // because the sheet needs a Player for each.
    for (qint64 id : draft_.filledZoneIds())
        if (const Player* p = playerById(id))
            offered.push_back(p);
    QPointer<LineupEditor> self(this);
    LiberoCoversSheet::showSheet(this, draft_.covers(), playerLabel(draft_.liberoIds()[size_t(index)]), offered, this,
        [self](const std::optional<std::vector<qint64>>& covers) {
            // No value means that the sheet was dismissed and the covers stay. An empty list is an
            // answer too: it clears them, and the hint under the cell appears again.
            if (!self || !covers)
                return;
            self->draft_.setCovers(*covers);
            self->refresh();
        });
}

void LineupEditor::save()
{
    // When the draft yields no lineup, nothing is answered and the page stays open.
    if (const auto lineup = draft_.build(setNumber_))
        finish(lineup);
}

void LineupEditor::cancel()
{
    finish(std::nullopt);
}

bool LineupEditor::handleBack()
{
    // Going back counts as cancelling. finish() already takes the page off the navigator, so true
    // reports the step as dealt with.
    cancel();
    return true;
}

// An empty lineup means cancelled. The answer goes out before the page closes, while the editor is
// still whole; popping or closing may delete it, so nothing after that may use its members.
void LineupEditor::finish(const std::optional<Lineup>& lineup)
{
    // A second click, or going back while the page is closing, ends here, so no other page is
    // popped by mistake.
    if (answer_.answered())
        return;
    answer_.give(lineup, [this, &lineup] { Q_EMIT finished(lineup); });
    // The page closes itself: off the navigator, or its own window closed.
    PageNavigator* navigator = PageNavigator::of(this);
    // Pops only when this page is on top, since pop() would otherwise take away whichever page
    // lies above it.
    if (navigator && navigator->top() == this)
        navigator->pop();
    else if (isWindow())
        close();
}

QAbstractButton* LineupEditor::zoneCell(int zone) const
{
    // The range is tested before the cast: zone 0 would turn into a huge index. Zones outside the
    // court give null.
    return zone >= 1 && zone <= LineupDraft::kZones ? zoneCells_[size_t(zone - 1)] : nullptr;
}

// Finds the chip of a player who can still be placed, or null once the player is no longer
// offered. The pointer holds only until the next refresh(), which makes new chips.
QPushButton* LineupEditor::rosterChip(qint64 playerId) const
{
    for (const auto& [id, chip] : rosterChips_)
        if (id == playerId)
            return chip;
    return nullptr;
}

// These chips, unlike the roster's, stay the same ones throughout, though their section is hidden
// until the lineup is complete.
QPushButton* LineupEditor::setterChip(int zone) const
{
    return zone >= 1 && zone <= LineupDraft::kZones ? setterChips_[size_t(zone - 1)] : nullptr;
}
