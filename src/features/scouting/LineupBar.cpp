/*
 * Shows the lineup of the current set and runs the flows that change it: rotation correction,
 * substitution, lineup editor and change of libero. build() creates the widgets once, and
 * refresh() fills them from the match, on each change the owner announces and when the set or the
 * roster switch changes. The flows open without blocking, and their callbacks look the lineup up
 * again before they edit the match, commit through the owner and emit saveFinished. flowOpen_ is
 * shared by the sheets and the editor, so that only one of them runs at a time.
 */
#include "features/scouting/LineupBar.h"

#include "core/AppIcon.h"
#include "features/scouting/LiberoCoversSheet.h"
#include "features/scouting/LineupBarCourt.h"
#include "features/scouting/LineupBarLiberoPicker.h"
#include "features/scouting/LineupBarStyle.h"
#include "features/scouting/LineupEditor.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/SubstitutionSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/lineup/LiberoChange.h"
#include "logic/lineup/LiberoLine.h"
#include "logic/lineup/LineupEdit.h"
#include "logic/lineup/LineupLabels.h"
#include "logic/lineup/Substitutions.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/ScoutingNotice.h"
#include "logic/scouting/ScoutingTexts.h"
#include "models/Match.h"
#include "widgets/AlertDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One line of text cut with an ellipsis when too long; the whole text stays in
// the tooltip and in the "fullText" property.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // With the width ignored, a long text cannot widen the bar; the label takes what the
        // layout gives and cuts the text to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text)
    {
        full_ = text;
        setProperty("fullText", text);
        // A rich-text tooltip wraps long text where a plain one stays on one line; the escaping
        // keeps characters such as "<" from being read as tags.
        setToolTip(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
        setAccessibleName(text);
        elide();
    }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // The cut starts from the full text each time, not from what is shown, so a label that grows
    // wider gets its lost words back.
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }
    QString full_;
};

// A card that acts as one button: a tap, Enter or Space runs it. Unlike a push
// button it grows with the wrapped text it holds.
class ClickableCard : public QFrame {
public:
    explicit ClickableCard(QWidget* parent)
        : QFrame(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    // May stay empty: clicks then do nothing, and the keys go on to the base class.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press with another button clears the flag, so only a left press followed by a left
        // release counts. Accepting the event keeps it from passing to the parent.
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing outside the card cancels the click, as on an ordinary button.
        const bool inside = rect().contains(event->position().toPoint());
        if (pressed_ && inside && event->button() == Qt::LeftButton && onClick)
            onClick();
        pressed_ = false;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // listed.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            && onClick) {
            onClick();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    bool pressed_ = false;
};

QLabel* iconLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(20, 20);
    return label;
}

QToolButton* barIconButton(const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    // The transparent border reserves the 2 pixels that the focus border fills, so the icon does
    // not shift when focus arrives.
    b->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 8px; padding: 3px; }"
                                    "QToolButton:hover { background: #ECEFF1; }"
                                    "QToolButton:focus { border-color: #1565C0; }"));
    return b;
}

// Below this width the bar keeps its rows readable and leaves the zones to the
// player strip.
constexpr int kCourtMinWidth = 540;

QString shirtOf(const Match& match, qint64 id)
{
    // An id that matches no player gives "?", so a zone or a message still has something to show.
    const Player* p = match.playerById(id);
    return p ? QString::number(p->number) : QStringLiteral("?");
}

} // namespace

LineupBar::LineupBar(OpenMatch& owner, QWidget* parent)
    : QFrame(parent)
    , owner_(owner)
    , match_(owner.match())
{
    // The order matters: refresh() writes into the widgets that build() creates. The bar keeps a
    // reference to the owner, which therefore has to outlive it.
    setObjectName(QStringLiteral("lineupBar"));
    notices_ = new ScoutingNotices(this);
    connect(&owner_, &OpenMatch::changed, this, &LineupBar::refresh);
    build();
    refresh();
}

void LineupBar::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 4, 0, 4);
    root->setSpacing(0);

    // The invitation, while the set has no lineup.
    auto* invite = new ClickableCard(this);
    invite_ = invite;
    invite_->setObjectName(QStringLiteral("lineupInvite"));
    invite_->setStyleSheet(
        QStringLiteral("QFrame#lineupInvite { background: #FDF0E3; border: 1px solid #E8862B; border-radius: 12px; }"
                       "QFrame#lineupInvite:hover { background: #FBE3CB; }"
                       "QFrame#lineupInvite:focus { border: 2px solid #1565C0; }"));
    auto* inviteRow = new QHBoxLayout(invite_);
    inviteRow->setContentsMargins(14, 10, 12, 10);
    inviteRow->setSpacing(12);
    auto* inviteIcon = iconLabel(invite_);
    inviteIcon->setFixedSize(24, 24);
    inviteIcon->setPixmap(AppIcon::pixmap(AppIconKind::court, LineupBarStyle::accentOrange(), 24));
    inviteText_ = new QLabel(invite_);
    inviteText_->setObjectName(QStringLiteral("lineupInviteText"));
    inviteText_->setTextFormat(Qt::PlainText);
    inviteText_->setWordWrap(true);
    inviteText_->setStyleSheet(QStringLiteral("color: #5D3A14; font-size: 14px; font-weight: 600;"));
    auto* chevron = iconLabel(invite_);
    chevron->setPixmap(AppIcon::pixmap(AppIconKind::chevronRight, LineupBarStyle::accentOrange(), 20));
    // The icons and the text let mouse events through, so a press anywhere on the invitation
    // reaches the card itself.
    for (QLabel* l : { inviteIcon, inviteText_, chevron })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    inviteRow->addWidget(inviteIcon, 0, Qt::AlignVCenter);
    inviteRow->addWidget(inviteText_, 1);
    inviteRow->addWidget(chevron, 0, Qt::AlignVCenter);
    invite_->setMinimumHeight(56);
    invite->onClick = [this] { openLineupEditor(); };
    root->addWidget(invite_);

    // The card, while it has one.
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("lineupCard"));
    card_->setStyleSheet(QStringLiteral("QFrame#lineupCard { background: white; border: 1px solid #E0E0E0;"
                                        " border-radius: 12px; }"
                                        "QLabel { color: #263238; font-size: 13px; }"));
    auto* cardRow = new QHBoxLayout(card_);
    cardRow_ = cardRow;
    cardRow->setContentsMargins(12, 8, 12, 8);
    cardRow->setSpacing(14);
    auto* rows = new QVBoxLayout;
    // This layout, the first row and the card's own row are kept as members because setCompact()
    // later moves the libero line between them and changes their spacing.
    rows_ = rows;
    rows->setSpacing(4);
    cardRow->addLayout(rows, 1);

    // Row 1: what the strip shows, the switch, the editor.
    auto* first = new QHBoxLayout;
    firstRow_ = first;
    first->setSpacing(8);
    auto* gridIcon = iconLabel(card_);
    gridIcon->setPixmap(AppIcon::pixmap(AppIconKind::court, LineupBarStyle::muted(), 20));
    sixLabel_ = new QLabel(card_);
    sixLabel_->setObjectName(QStringLiteral("lineupSixLabel"));
    sixLabel_->setTextFormat(Qt::PlainText);
    sixLabel_->setStyleSheet(QStringLiteral("color: #263238; font-size: 13px; font-weight: 700;"));
    rosterToggle_ = new QPushButton(card_);
    rosterToggle_->setObjectName(QStringLiteral("lineupRosterToggle"));
    rosterToggle_->setCursor(Qt::PointingHandCursor);
    rosterToggle_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1565C0; background: transparent; border: 2px solid transparent; border-radius: 6px;"
        " padding: 2px 6px; font-size: 13px; font-weight: 700; }"
        "QPushButton:hover { background: #E3F2FD; }"
        "QPushButton:focus { border-color: #1565C0; }"));
    connect(rosterToggle_, &QPushButton::clicked, this, [this] { setShowFullRoster(!showFullRoster_); });
    editButton_ = barIconButton(QStringLiteral("lineupEdit"), card_);
    editButton_->setIcon(AppIcon::icon(AppIconKind::edit, LineupBarStyle::ink()));
    connect(editButton_, &QToolButton::clicked, this, &LineupBar::openLineupEditor);
    first->addWidget(gridIcon);
    first->addWidget(sixLabel_);
    first->addStretch(1);
    first->addWidget(rosterToggle_);
    first->addWidget(editButton_);
    rows->addLayout(first);

    // Row 2: the serve, substitutions and the rotation correction.
    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    serveIcon_ = iconLabel(card_);
    // serveText_ and liberoText_ must be created as ElidingLabel, since refresh() casts them to it
    // without a check.
    auto* serveText = new ElidingLabel(card_);
    serveText->setObjectName(QStringLiteral("lineupServeText"));
    serveText_ = serveText;
    subButton_ = new QPushButton(card_);
    subButton_->setObjectName(QStringLiteral("lineupSubButton"));
    subButton_->setIcon(AppIcon::icon(AppIconKind::swapHorizontal, LineupBarStyle::ink(), 18));
    subButton_->setIconSize(QSize(18, 18));
    subButton_->setCursor(Qt::PointingHandCursor);
    subButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #263238; background: #ECEFF1; border: 2px solid transparent; border-radius: 16px;"
        " padding: 5px 12px; font-size: 13px; font-weight: 700; }"
        "QPushButton:hover { background: #CFD8DC; }"
        "QPushButton:focus { border-color: #1565C0; }"));
    connect(subButton_, &QPushButton::clicked, this, &LineupBar::openSubstitution);
    rotateBack_ = barIconButton(QStringLiteral("lineupRotateBack"), card_);
    rotateBack_->setIcon(AppIcon::icon(AppIconKind::rotateLeft, LineupBarStyle::ink()));
    connect(rotateBack_, &QToolButton::clicked, this, [this] { rotate(-1); });
    rotateForward_ = barIconButton(QStringLiteral("lineupRotateForward"), card_);
    rotateForward_->setIcon(AppIcon::icon(AppIconKind::rotateRight, LineupBarStyle::ink()));
    connect(rotateForward_, &QToolButton::clicked, this, [this] { rotate(+1); });
    second->addWidget(serveIcon_);
    second->addWidget(serveText_, 1);
    second->addWidget(subButton_);
    second->addWidget(rotateBack_);
    second->addWidget(rotateForward_);
    rows->addLayout(second);

    // Row 3: the libero.
    liberoLine_ = new QPushButton(card_);
    liberoLine_->setObjectName(QStringLiteral("lineupLiberoLine"));
    liberoLine_->setCursor(Qt::PointingHandCursor);
    liberoLine_->setStyleSheet(QStringLiteral(
        "QPushButton#lineupLiberoLine { background: #F7F4FC; border: 2px solid transparent; border-radius: 8px; }"
        "QPushButton#lineupLiberoLine:hover { background: #EDE7F6; }"
        "QPushButton#lineupLiberoLine:focus { border-color: #1565C0; }"));
    auto* third = new QHBoxLayout(liberoLine_);
    third->setContentsMargins(6, 4, 8, 4);
    third->setSpacing(8);
    liberoIcon_ = iconLabel(liberoLine_);
    auto* liberoText = new ElidingLabel(liberoLine_);
    liberoText->setObjectName(QStringLiteral("lineupLiberoText"));
    liberoText_ = liberoText;
    liberoChange_ = new QLabel(liberoLine_);
    liberoChange_->setTextFormat(Qt::PlainText);
    liberoChange_->setStyleSheet(QStringLiteral("color: #7E57C2; font-size: 12px; font-weight: 700;"));
    // The labels lie on top of the button and would catch its clicks; letting the mouse through
    // makes the whole line one target.
    for (QLabel* l : { liberoIcon_, liberoText_, liberoChange_ })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    third->addWidget(liberoIcon_);
    third->addWidget(liberoText_, 1);
    third->addWidget(liberoChange_);
    liberoLine_->setMinimumHeight(30);
    liberoLine_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(liberoLine_, &QPushButton::clicked, this, &LineupBar::changeLibero);
    rows->addWidget(liberoLine_);

    court_ = new LineupBarCourt(card_);
    cardRow->addWidget(court_, 0, Qt::AlignVCenter);
    root->addWidget(card_);
}

// Switches between three rows and two by moving the libero line into the first row. Nothing is
// created or deleted, so the button keeps its text and its connection.
void LineupBar::setCompact(bool compact)
{
    if (compact_ == compact)
        return;
    compact_ = compact;
    // Row 1 holds: the grid icon, the label, the stretch, the switch, the editor; the
    // libero line goes between the label and the stretch, which then gives way to it.
    constexpr int kLiberoPlace = 2;
    constexpr int kStretchPlace = 2;
    if (compact) {
        rows_->removeWidget(liberoLine_);
        firstRow_->insertWidget(kLiberoPlace, liberoLine_, 1);
        // The insertion has pushed the stretch from index 2 to 3. Its factor drops to 0, and the
        // libero line, inserted with factor 1, takes the free width.
        firstRow_->setStretch(kStretchPlace + 1, 0);
    } else {
        // Once the line is taken out the stretch is back at index 2, so the removal has to come
        // before the factor is set. addWidget then puts the line at the bottom again, as the third
        // row.
        firstRow_->removeWidget(liberoLine_);
        firstRow_->setStretch(kStretchPlace, 1);
        rows_->addWidget(liberoLine_);
    }
    cardRow_->setContentsMargins(12, compact ? 5 : 8, 12, compact ? 5 : 8);
    rows_->setSpacing(compact ? 2 : 4);
}

void LineupBar::setCurrentSet(int setNumber)
{
    // The bar follows the match's changes by itself; the scouting screen passes the
    // set on every refresh of its own, which needs nothing redrawn when it is the same.
    if (setNumber == currentSet_)
        return;
    currentSet_ = setNumber;
    refresh();
}

void LineupBar::setNotices(ScoutingNotices* notices)
{
    // Passing null does not leave the bar without notices: it gets an object of its own, so the
    // flows can use notices_ without a check.
    notices_ = notices ? notices : new ScoutingNotices(this);
}

void LineupBar::setShowFullRoster(bool on)
{
    if (showFullRoster_ == on)
        return;
    showFullRoster_ = on;
    // The bar redraws before it signals, so a listener finds it already in the new mode. Setting
    // the present value does neither, which also stops two connected switches from calling each
    // other endlessly.
    refresh();
    Q_EMIT fullRosterChanged(on);
}

void LineupBar::refresh()
{
    // Only for a live-scouted match; a bar without a parent is never made a window of its own.
    if (!match_.liveScouting)
        hide();
    else if (isHidden() && parentWidget())
        show();
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The whole display is worked out from the match and the current set on each call; only the
    // roster switch is state of the bar itself.
    const CourtSituation court = CourtSituation::of(match_, currentSet_);
    invite_->setVisible(!court.hasLineup());
    card_->setVisible(court.hasLineup());
    inviteText_->setText(t.scoutLineupInvite());
    invite_->setAccessibleName(t.scoutLineupInvite());
    // Without a lineup only the invitation is shown. The card is hidden with its old contents, and
    // the code below may rely on court.lineup being there.
    if (!court.hasLineup())
        return;
    const Lineup& lineup = *court.lineup;

    sixLabel_->setText(showFullRoster_ ? t.scoutFullRoster() : t.scoutLineupSix());
    rosterToggle_->setText(showFullRoster_ ? t.scoutSixOnly() : t.scoutFullRoster());
    editButton_->setToolTip(t.scoutEditLineupTooltip());
    editButton_->setAccessibleName(t.scoutEditLineupTooltip());

    serveIcon_->setPixmap(AppIcon::pixmap(
        AppIconKind::volleyball, court.weServe ? LineupBarStyle::servingGreen() : LineupBarStyle::muted(), 20));
    QString serving = t.scoutReceiving();
    if (court.weServe) {
        // The name falls back in two cases, no server for this rotation or an id without a player;
        // the line then uses the word for the own team instead of a name.
        const auto serverId = lineup.serverAt(court.rotation);
        const Player* server = serverId ? match_.playerById(*serverId) : nullptr;
        serving = t.scoutServingNow(server ? LineupLabels::who(*server) : t.scoutWeWord());
    }
    static_cast<ElidingLabel*>(serveText_)->setFullText(serving);
    const int subs = int(lineup.subs.size());
    // The count appears from the first substitution on: none gives the plain caption, two gives
    // the caption with 2.
    subButton_->setText(subs >= 1 ? t.scoutSubBtnCount(subs) : t.scoutSubBtn());
    rotateBack_->setToolTip(t.scoutRotateBack());
    rotateBack_->setAccessibleName(t.scoutRotateBack());
    rotateForward_->setToolTip(t.scoutRotateForward());
    rotateForward_->setAccessibleName(t.scoutRotateForward());

    // Three cases: no value hides the line, a value without a player shows just the general libero
    // word, and a value with a player names them as on court or on the bench.
    const auto libero = LiberoLine::of(match_, currentSet_);
    liberoLine_->setVisible(libero.has_value());
    if (libero) {
        liberoIcon_->setPixmap(AppIcon::pixmap(
            AppIconKind::shield, libero->onCourt ? LineupBarStyle::servingGreen() : LineupBarStyle::muted(), 20));
        QString text = t.scoutLibero();
        if (libero->libero) {
            const QString who = LineupLabels::who(*libero->libero);
            text = libero->onCourt ? t.scoutLiberoOnCourt(who) : t.scoutLiberoBench(who);
        }
        static_cast<ElidingLabel*>(liberoText_)->setFullText(text);
        // A style sheet is parsed again whenever it is set: only when it changes.
        const QString look = libero->onCourt ? QStringLiteral("color: #2E7D32; font-weight: 700;")
                                             : QStringLiteral("color: #607D8B; font-weight: 600;");
        if (liberoText_->styleSheet() != look)
            liberoText_->setStyleSheet(look);
        liberoChange_->setText(t.scoutChange());
        liberoLine_->setAccessibleName(text);
    }

    std::vector<LineupBarCourt::Zone> zones;
    // Collected once as a set, so that each zone below can be marked if the player standing in it
    // is one of the lineup's liberos.
    const QSet<qint64> liberoIds = [&] {
        QSet<qint64> ids;
        for (const LiberoSlot& slot : lineup.liberos)
            ids.insert(slot.id);
        return ids;
    }();
    for (qint64 id : court.zones())
        zones.push_back({ shirtOf(match_, id), liberoIds.contains(id) });
    court_->setZones(std::move(zones), court.weServe);
    // Width decides whether the court shows. It is checked here as well as on resize, because the
    // constructor's refresh may come before any resize event.
    placeCourt();
}

void LineupBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeCourt();
}

void LineupBar::placeCourt()
{
    // At 540 pixels the court is shown, at 539 it is hidden and the rows get its space.
    court_->setVisible(width() >= kCourtMinWidth);
}

// ---------------------------------------------------------------------------
// Rotation

void LineupBar::rotate(int delta)
{
    // Asks before correcting the rotation by one step. It needs a lineup and a live-scouted match,
    // and does nothing while an earlier question is still held in dialog_.
    if (!match_.lineupOfSet(currentSet_) || !match_.liveScouting || dialog_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    // The buttons pass -1 and +1, so anything below 1 counts as back and picks the matching texts.
    const bool back = delta < 1;
    auto* dialog = new AlertDialog(back ? t.scoutRotateBackTitle() : t.scoutRotateFwdTitle(),
        back ? t.scoutRotateBackBody() : t.scoutRotateFwdBody(), window());
    dialog->setObjectName(QStringLiteral("rotateDialog"));
    dialog
        ->addButton(ScoutingTexts::capitals(t, AlertDialog::standardLabel(QDialogButtonBox::Cancel)),
            AlertDialog::ButtonStyle::text, {})
        ->setObjectName(QStringLiteral("rotateCancel"));
    // The question does not block, so by the time it is answered the bar may be gone or show
    // another set. The guarded pointer covers the first case; the copied set number sends the
    // correction to the set it was asked about.
    QPointer<LineupBar> self(this);
    const int set = currentSet_;
    dialog
        ->addButton(t.scoutRotateConfirm(), AlertDialog::ButtonStyle::filled,
            [self, set, delta] {
                if (!self)
                    return;
                // Looked up anew instead of keeping a pointer from before the question, since the
                // set's lineup may have been replaced or removed in the meantime.
                Lineup* lineup = self->match_.lineupOfSet(set);
                if (!lineup)
                    return;
                // Corrections add up: from 0, two steps forward and one back leave +1.
                lineup->manualRotation += delta;
                self->saveAndReport();
            })
        ->setObjectName(QStringLiteral("rotateConfirm"));
    dialog_ = dialog;
    dialog->open();
}

// ---------------------------------------------------------------------------
// Substitution

void LineupBar::openSubstitution()
{
    // Needs a lineup, a live-scouted match and no other flow open. The choices of who can leave
    // and who can enter are worked out before the sheet opens.
    if (!match_.lineupOfSet(currentSet_) || !match_.liveScouting || flowOpen_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const Substitutions::Choices choices = Substitutions::choicesOf(match_, currentSet_);
    // With nobody on the bench a notice replaces the sheet. This returns before flowOpen_ is set,
    // so the other flows are not blocked.
    if (choices.bench.empty()) {
        notices_->info(t.scoutNoBench());
        return;
    }
    flowOpen_ = true;
    QPointer<LineupBar> self(this);
    const int set = currentSet_;
    SubstitutionSheet::showSheet(this, choices.onCourt, choices.bench, this,
        [self, set](const std::optional<SubstitutionSheet::Choice>& choice) {
            if (!self)
                return;
            // Cleared ahead of every return below, so a cancelled sheet does not keep the next
            // flow from opening.
            self->flowOpen_ = false;
            if (!choice)
                return;
            const Substitutions::Outcome outcome = Substitutions::record(self->match_, set, choice->out, choice->inn);
            // A substitution that was refused changes nothing to save, so the bar is only redrawn,
            // with no commit, no notice and no signal.
            if (!outcome.recorded) {
                self->refresh();
                return;
            }
            const AppLocalizations& t = AppLocale::textsOf(self);
            const QString done
                = t.scoutSubDone(shirtOf(self->match_, outcome.out), shirtOf(self->match_, choice->inn), outcome.count);
            // The confirmation, with both shirt numbers and the count, appears only when the save
            // succeeded; saveFinished goes out either way with the result. This is saveAndReport()
            // with the notice in between.
            const bool saved = self->owner_.commit();
            if (saved)
                self->notices_->info(done);
            Q_EMIT self->saveFinished(saved);
        });
}

// ---------------------------------------------------------------------------
// The lineup editor

void LineupBar::openLineupEditor()
{
    // Unlike the other flows this one does not ask for an existing lineup, because the invitation
    // opens it to enter the first one. The lineup handed to the editor, and later to
    // keepingSetHistory, can therefore be null.
    if (!match_.liveScouting || flowOpen_)
        return;
    flowOpen_ = true;
    QPointer<LineupBar> self(this);
    const int set = currentSet_;
    LineupEditor::open(
        this, match_.lineupOfSet(set), match_.players, set, this, [self, set](const std::optional<Lineup>& edited) {
            if (!self)
                return;
            self->flowOpen_ = false;
            if (!edited)
                return;
            // The set keeps its substitutions and manual correction:
            // editing mid-set corrects the start, not the history.
            LineupEdit::store(self->match_, LineupEdit::keepingSetHistory(self->match_.lineupOfSet(set), *edited));
            // After an edit the strip goes back to the lineup view. The signal is emitted even if
            // the full roster was already off.
            self->showFullRoster_ = false;
            Q_EMIT self->fullRosterChanged(false);
            self->saveAndReport();
        });
}

// ---------------------------------------------------------------------------
// The libero

void LineupBar::changeLibero()
{
    // Runs two sheets one after the other: first which libero, then whom that libero covers. The
    // match is not touched until the second is confirmed, except when the libero is removed, which
    // the first sheet settles alone.
    const Lineup* lineup = match_.lineupOfSet(currentSet_);
    if (!lineup || !match_.liveScouting || flowOpen_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    flowOpen_ = true;
    QPointer<LineupBar> self(this);
    const int set = currentSet_;
    LineupBarLiberoPicker::showSheet(this, t.scoutChangeLiberoTitle(), t.scoutNotASub(),
        LiberoChange::candidates(match_, *lineup), !lineup->liberos.empty(), this,
        [self, set](const std::optional<qint64>& answer) {
            if (!self)
                return;
            Lineup* lineup = self->match_.lineupOfSet(set);
            // A cancelled picker and a lineup that has vanished meanwhile end the flow alike. Each
            // way out of this callback has to clear flowOpen_, or the bar would open no further
            // sheet.
            if (!answer || !lineup) {
                self->flowOpen_ = false;
                return;
            }
            // Removal arrives as a special value in place of a player id, so it has to be sorted
            // out before the answer is used as one.
            if (*answer == LineupBarLiberoPicker::kRemove) {
                self->flowOpen_ = false;
                LiberoChange::remove(*lineup);
                self->saveAndReport();
                return;
            }
            const qint64 liberoId = *answer;
            const AppLocalizations& t = AppLocale::textsOf(self);
            const Player* chosen = self->match_.playerById(liberoId);
            // If the chosen id matches no player, the next sheet's title uses a general wording
            // instead of a name.
            const QString label = chosen ? LineupLabels::who(*chosen) : t.scoutTheLibero();
            // flowOpen_ stays true from the first sheet to the second, so no other flow can slip
            // in between; the inner callback clears it.
            LiberoCoversSheet::showSheet(self, LiberoChange::initialCovers(*lineup), label,
                LiberoChange::coverChoices(self->match_, *lineup), self,
                [self, set, liberoId](const std::optional<std::vector<qint64>>& covers) {
                    if (!self)
                        return;
                    self->flowOpen_ = false;
                    // The second sheet also ran without blocking, so the lineup found by the outer
                    // callback may be out of date and is fetched once more.
                    Lineup* lineup = self->match_.lineupOfSet(set);
                    // Cancelled: the chosen libero is not applied.
                    if (!covers || !lineup)
                        return;
                    // An empty list of covers is still applied here; only a missing one counts as
                    // cancelled.
                    LiberoChange::apply(*lineup, liberoId, *covers);
                    self->saveAndReport();
                });
        });
}

void LineupBar::saveAndReport()
{
    // The result is passed on whether the save succeeded or not, so whoever listens also learns of
    // a failure. The change itself has to be made in the match before this is called.
    Q_EMIT saveFinished(owner_.commit());
}
