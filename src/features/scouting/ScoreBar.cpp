#include "features/scouting/ScoreBar.h"

#include "core/AppIcon.h"
#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/SetNotesSheet.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/lineup/GenericPoints.h"
#include "logic/lineup/ScoreBarSides.h"
#include "logic/lineup/SetClosing.h"
#include "logic/scouting/ScoutingNotice.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/scouting/ScoutingTexts.h"
#include "models/Match.h"
#include "widgets/AlertDialog.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxContentWidth = 560;
constexpr std::chrono::milliseconds kNoManualPointDuration { 3000 };
constexpr std::chrono::milliseconds kPointRemovedDuration { 2000 };

// A round "+" that records a point when tapped and asks to remove one when held
// down (or on a right click, or the context-menu key). A hold never counts as a tap.
class PlusButton : public QPushButton {
public:
    PlusButton(QWidget* parent, std::chrono::milliseconds hold)
        : QPushButton(parent)
        , hold_(hold)
    {
        QObject::connect(&timer_, &ClockTimer::timeout, this, [this] {
            held_ = true;
            setDown(false);
            if (onHold)
                onHold();
        });
    }

    std::function<void()> onHold;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const int fill = isDown() ? 90 : (underMouse() ? 55 : 28);
        p.setBrush(QColor(255, 255, 255, fill));
        p.setPen(QPen(hasFocus() ? QColor(0x90, 0xCA, 0xF9) : QColor(255, 255, 255, 170), 2));
        p.drawEllipse(circle);
        const qreal icon = circle.width() / 2;
        AppIcon::paint(p, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
            AppIconKind::add, Qt::white);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        held_ = false;
        if (event->button() == Qt::LeftButton)
            timer_.start(hold_);
        QPushButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        timer_.stop();
        if (held_) {
            held_ = false;
            setDown(false);
            event->accept();
            return;
        }
        QPushButton::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        if (onHold)
            onHold();
    }

private:
    std::chrono::milliseconds hold_;
    ClockTimer timer_;
    bool held_ = false;
};

// A notice about the score bar's points on blue-grey, without undo.
ScoutingNotice plainNotice(const QString& text, bool bold, std::chrono::milliseconds duration)
{
    ScoutingNotice notice = ScoutingNotice::pointAdded(text);
    notice.kind = ScoutingNotice::Kind::info;
    notice.bold = bold;
    notice.duration = duration;
    notice.offersUndo = false;
    return notice;
}

} // namespace

namespace {

QString styleFor(bool compact)
{
    return QStringLiteral(
               "QFrame#scoreBar { background: #37474F; }"
               "QLabel#scoreCaptionLeft, QLabel#scoreCaptionRight { color: #B0BEC5; font-size: 12px; font-weight: 700;"
               " letter-spacing: 2px; }"
               "QLabel#scoreValueLeft, QLabel#scoreValueRight { color: white; font-size: %1px; font-weight: 800; }"
               "QLabel#scoreDash { color: #90A4AE; font-size: %2px; font-weight: 300; }")
        .arg(compact ? 28 : 34)
        .arg(compact ? 24 : 28);
}

} // namespace

void ScoreBar::setCompact(bool compact)
{
    if (compact_ == compact)
        return;
    compact_ = compact;
    setStyleSheet(styleFor(compact));
    outer_->setContentsMargins(20, compact ? 3 : 8, 20, compact ? 4 : 10);
}

ScoreBar::ScoreBar(OpenMatch& owner, QWidget* parent)
    : QFrame(parent)
    , owner_(owner)
    , match_(owner.match())
{
    setObjectName(QStringLiteral("scoreBar"));
    setStyleSheet(styleFor(false));
    notices_ = new ScoutingNotices(this);
    // Every change of the match is announced here, whichever page made it (an undo, a
    // touch deleted in the action list, a count corrected in the statistics): a set
    // taken back below its end is asked about again when it gets there.
    connect(&owner_, &OpenMatch::changed, this, [this] { questions_->forgetSetsBelowTheirEnd(match_); });
    connect(&owner_, &OpenMatch::changed, this, &ScoreBar::refresh);

    // On a wide window the two halves stay together around the dash.
    auto* outer = new QHBoxLayout(this);
    outer_ = outer;
    outer->setContentsMargins(20, 8, 20, 10);
    outer->addStretch(1);
    auto* content = new QWidget(this);
    content->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(content, 100);
    outer->addStretch(1);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(buildHalf(true), 1);
    auto* dash = new QLabel(QStringLiteral("—"), content);
    dash->setObjectName(QStringLiteral("scoreDash"));
    dash->setAlignment(Qt::AlignCenter);
    row->addWidget(dash, 0, Qt::AlignVCenter);
    row->addWidget(buildHalf(false), 1);
    refresh();
}

QWidget* ScoreBar::buildHalf(bool left)
{
    auto* half = new QWidget(this);
    auto* row = new QHBoxLayout(half);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    const Qt::Alignment align = (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    auto* caption = new QLabel(half);
    caption->setObjectName(left ? QStringLiteral("scoreCaptionLeft") : QStringLiteral("scoreCaptionRight"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(align);
    auto* value = new QLabel(half);
    value->setObjectName(left ? QStringLiteral("scoreValueLeft") : QStringLiteral("scoreValueRight"));
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(align);
    texts->addWidget(caption);
    texts->addWidget(value);

    auto* plus = new PlusButton(half, kLongPress);
    plus->setObjectName(left ? QStringLiteral("scorePlusLeft") : QStringLiteral("scorePlusRight"));
    plus->setFixedSize(40, 40);
    plus->setAttribute(Qt::WA_Hover);
    plus->setCursor(Qt::PointingHandCursor);
    plus->setFocusPolicy(Qt::StrongFocus);
    // Which side a half records for follows the match's side, read at the tap.
    connect(plus, &QPushButton::clicked, this, [this, left] { addPoint(left == leftIsUs()); });
    plus->onHold = [this, left] { confirmRemovePoint(left == leftIsUs()); };

    // Both "+" buttons sit next to the central dash.
    if (left) {
        row->addLayout(texts, 1);
        row->addWidget(plus, 0, Qt::AlignVCenter);
        leftCaption_ = caption;
        leftValue_ = value;
        leftPlus_ = plus;
    } else {
        row->addWidget(plus, 0, Qt::AlignVCenter);
        row->addLayout(texts, 1);
        rightCaption_ = caption;
        rightValue_ = value;
        rightPlus_ = plus;
    }
    return half;
}

void ScoreBar::setCurrentSet(int setNumber)
{
    // The bar follows the match's changes by itself; the scouting screen passes the
    // set on every refresh of its own, which needs nothing redrawn when it is the same.
    if (setNumber == currentSet_)
        return;
    currentSet_ = setNumber;
    refresh();
}

void ScoreBar::setNotices(ScoutingNotices* notices)
{
    notices_ = notices ? notices : new ScoutingNotices(this);
}

void ScoreBar::setSetEndQuestions(SetEndQuestions* questions)
{
    questions_ = questions ? questions : &ownQuestions_;
}

bool ScoreBar::leftIsUs() const
{
    return ScoreBarSides::of(match_, SetScore {}).left.forUs;
}

void ScoreBar::refresh()
{
    // Only for a live-scouted match; a bar without a parent is never made a window of its own.
    if (!match_.liveScouting)
        hide();
    else if (isHidden() && parentWidget())
        show();
    const AppLocalizations& t = AppLocale::textsOf(this);
    const ScoreBarSides sides = ScoreBarSides::of(match_, currentSet_);
    for (const bool left : { true, false }) {
        const ScoreHalf& half = left ? sides.left : sides.right;
        captionLabel(left)->setText(ScoutingTexts::sideLabel(t, match_, half.forUs));
        QLabel* value = valueLabel(left);
        const QString figure = QString::number(half.value);
        if (value->text() != figure) {
            value->setText(figure);
            // A touch changes much of the page at once (the lower area, the notice, the
            // focus), and the window's next update paints all of it before the window
            // system gets any of it. The score is what the scout looks for: drawn and
            // handed over now, it is on screen without waiting for the rest, nor for
            // the disk: a touch's save is made right after this, and one that fails is
            // said on the page as soon as its answer comes.
            if (value->isVisible())
                value->repaint();
        }
        QPushButton* plus = plusButton(left);
        const QString tip = half.forUs ? t.scoutPlusTipUs() : t.scoutPlusTipThem();
        plus->setToolTip(tip);
        plus->setAccessibleName(QStringLiteral("+ ") + ScoutingTexts::sideLabel(t, match_, half.forUs));
        plus->setAccessibleDescription(tip);
    }
}

// ---------------------------------------------------------------------------
// Points without an action

void ScoreBar::addPoint(bool forUs)
{
    const int set = currentSet_;
    GenericPoints::add(match_, set, forUs, Clock::now());
    notices_->clear();
    // A point that was not stored stays in memory; the next successful save writes it.
    const bool saved = owner_.commit();
    if (saved) {
        const AppLocalizations& t = AppLocale::textsOf(this);
        const ScoutingNotice notice
            = ScoutingNotice::pointAdded(t.scoutPointAdded(ScoutingTexts::sideLabel(t, match_, forUs), set));
        if (undo_)
            notices_->show(notice, t.scoutUndo(), undo_);
        else
            notices_->show(notice);
    }
    Q_EMIT saveFinished(saved);
    checkSetEnd();
}

void ScoreBar::confirmRemovePoint(bool forUs)
{
    if (dialog_)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString caption = ScoutingTexts::sideLabel(t, match_, forUs);
    auto* dialog = new AlertDialog(t.scoutRemovePointTitle(), t.scoutRemovePointBody(caption), window());
    dialog->setObjectName(QStringLiteral("removePointDialog"));
    QPointer<ScoreBar> self(this);
    dialog->addButton(ScoutingTexts::capitals(t, t.commonNo()), AlertDialog::ButtonStyle::text, {})
        ->setObjectName(QStringLiteral("removePointNo"));
    dialog
        ->addButton(ScoutingTexts::capitals(t, t.scoutRemovePointConfirm()), AlertDialog::ButtonStyle::filled,
            [self, forUs] {
                if (self)
                    self->removePoint(forUs);
            })
        ->setObjectName(QStringLiteral("removePointYes"));
    dialog_ = dialog;
    dialog->open();
}

void ScoreBar::removePoint(bool forUs)
{
    const int set = currentSet_;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const QString caption = ScoutingTexts::sideLabel(t, match_, forUs);
    const auto removed = GenericPoints::removeLast(match_, set, forUs);
    notices_->clear();
    if (!removed) {
        // Points from actions go only with undo.
        notices_->show(plainNotice(t.scoutNoManualPoint(caption, set), false, kNoManualPointDuration));
        return;
    }
    const bool saved = owner_.commit();
    if (saved) {
        questions_->rearm(set);
        notices_->show(plainNotice(t.scoutPointRemoved(caption, set), true, kPointRemovedDuration));
    }
    Q_EMIT saveFinished(saved);
}

// ---------------------------------------------------------------------------
// The end of a set

void ScoreBar::checkSetEnd()
{
    if (questions_->shouldAsk(match_, currentSet_))
        askSetEnd(currentSet_);
}

void ScoreBar::askSetEnd(int setNumber)
{
    if (!match_.liveScouting)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const SetScore score = derivedSetScore(match_, setNumber);
    if (dialog_)
        dialog_->close();
    auto* dialog
        = new AlertDialog(t.scoutSetDoneTitle(), t.scoutSetDoneBody(setNumber, score.us, score.them), window());
    dialog->setObjectName(QStringLiteral("setDoneDialog"));
    // Touches typed ahead of the question wait for its answer: they belong to the
    // set the scout goes on in, the next one when this one is closed.
    ++settling_;
    QPointer<ScoreBar> self(this);
    const auto settled = [self] {
        if (self)
            self->settleSetEnd();
    };
    dialog->setOnDismiss(settled);
    dialog->addButton(t.scoutSetDoneNo(), AlertDialog::ButtonStyle::text, settled)
        ->setObjectName(QStringLiteral("setDoneNo"));
    dialog
        ->addButton(t.scoutSetDoneYes(), AlertDialog::ButtonStyle::filled,
            [self, setNumber] {
                if (!self)
                    return;
                self->closeSet(setNumber, [self, setNumber] {
                    if (!self)
                        return;
                    const SetClosing::After after = SetClosing::afterClosing(self->match_, setNumber);
                    const AppLocalizations& t = AppLocale::textsOf(self);
                    switch (after.next) {
                    case SetClosing::Next::matchOver:
                        self->notices_->info(t.scoutMatchOver(after.wins.ours, after.wins.theirs));
                        break;
                    case SetClosing::Next::nextSet:
                        self->setCurrentSet(setNumber + 1);
                        Q_EMIT self->currentSetRequested(setNumber + 1);
                        break;
                    case SetClosing::Next::stay:
                        break;
                    }
                    self->settleSetEnd();
                });
            })
        ->setObjectName(QStringLiteral("setDoneYes"));
    dialog_ = dialog;
    dialog->open();
}

void ScoreBar::closeSet(int setNumber, std::function<void()> done)
{
    const MatchSet* stored = match_.liveScouting ? SetClosing::storedSet(match_, setNumber) : nullptr;
    if (!stored) {
        if (done)
            done();
        return;
    }
    if (SetClosing::writeDerivedScore(match_, setNumber)) {
        saveAndReport();
    }
    const QString notes = stored->notes.value_or(QString());
    QPointer<ScoreBar> self(this);
    SetNotesSheet::showSheet(this, setNumber, SetClosing::scoreText(match_, setNumber), notes, this,
        [self, setNumber, done](const std::optional<QString>& typed) {
            if (typed && self && SetClosing::setNotes(self->match_, setNumber, *typed)) {
                self->saveAndReport();
            }
            if (done)
                done();
        });
}

void ScoreBar::closeSetOnLeave(int setNumber)
{
    if (!SetClosing::writeDerivedScore(match_, setNumber))
        return;
    saveAndReport();
}

void ScoreBar::settleSetEnd()
{
    if (settling_ > 0 && --settling_ == 0)
        Q_EMIT setEndSettled();
}

bool ScoreBar::saveAndReport()
{
    const bool saved = owner_.commit();
    Q_EMIT saveFinished(saved);
    return saved;
}
