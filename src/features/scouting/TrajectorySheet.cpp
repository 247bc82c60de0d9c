/*
 * Lets the user draw a trajectory on a court, with a second segment after a net or block touch,
 * and reports it once through resultReady. The sheet's state_ is the single source of truth: chip
 * clicks and pointer events change it, then refresh() derives the chips, hint, confirm button and
 * court from it. Pointer positions are turned into the upright drawing's coordinates before they
 * reach the state. The constructor needs its order: build() creates the widgets, the stored
 * magnifier choice is applied, and only then can refresh() run. Each way out ends in finishWith()
 * or, failing that, the destructor.
 */
#include "features/scouting/TrajectorySheet.h"

#include "core/AppIcon.h"
#include "l10n/AppLocale.h"
#include "l10n/DomainLabels.h"
#include "l10n/LocaleCase.h"
#include "logic/court/CourtPainter.h"
#include "logic/court/TrajectoryCourtLayout.h"
#include "platform/PreferenceStore.h"
#include "widgets/FlowLayout.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor kInk(0x26, 0x32, 0x38);
const QColor kBodyText(0x37, 0x47, 0x4F);
const QColor kMuted(0x78, 0x90, 0x9C);
const QColor kOutline(0xCF, 0xD8, 0xDC);
const QColor kSelectedFill(0xE3, 0xE9, 0xEC);
// Room left above the sheet, so there is always backdrop to tap.
constexpr double kTopGapFraction = 0.06;

// The sheet's court (court, arrows being drawn), in the drawing's own pixels.
struct SheetCourtPicture {
    // The points are fractions of the court and become pixels only in paint(), so one picture
    // serves any drawing size. An unset point is simply not drawn.
    std::optional<QPointF> start;
    std::optional<QPointF> end;
    std::optional<QPointF> secondStart;
    std::optional<QPointF> secondEnd;
    QColor color;

    // Copies what is needed from the state, so the lens can repaint later from its own copy.
    static SheetCourtPicture of(const TrajectorySheetState& state)
    {
        return {state.start(), state.end(), state.secondStart(), state.secondEnd(), state.arrowColor()};
    }

    // Draws the first segment solid and the second dashed. Each end point is looked at only when
    // its start is set, so an end alone draws nothing, and a start alone shows as a dot. The
    // painter's pen, brush and hints are restored for the caller.
    void paint(QPainter& painter, const QSizeF& size) const
    {
        constexpr double kHeadSide = 14;
        paintCourt(painter, size);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        auto pixels = [&size](const QPointF& fraction) {
            return CourtGeometry::toPixels(size, fraction.x(), fraction.y());
        };
        if (start) {
            const QPointF a = pixels(*start);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(a, 6, 6);
            if (end) {
                const QPointF b = pixels(*end);
                QPen line(color, 4);
                line.setCapStyle(Qt::RoundCap);
                painter.setPen(line);
                painter.drawLine(a, b);
                court::paintHead(painter, a, b, color, kHeadSide);
            }
        }
        if (secondStart) {
            const QPointF c = pixels(*secondStart);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(c, 5, 5);
            if (secondEnd) {
                const QPointF d = pixels(*secondEnd);
                court::paintDashed(painter, c, d, color, 3);
                court::paintHead(painter, c, d, color, kHeadSide);
            }
        }
        painter.restore();
    }
};

// The magnifier, painted with its centre at the painter's origin in the drawing's
// own orientation: the court 1.25 times larger around the focus, a cross hair and
// a rim.
void paintLens(QPainter& painter, const SheetCourtPicture& picture, const QSizeF& courtSize, const QPointF& focus)
{
    constexpr double kZoom = 1.25;
    const double radius = TrajectorySheetState::kLensSize / 2;
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.save();
    // The clip is set before scaling, so the circle keeps the lens's own size. The white fill
    // shows where the magnified view reaches past what the court paints.
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), radius, radius);
    painter.setClipPath(circle);
    painter.fillPath(circle, Qt::white);
    // Qt applies the later call first: a point is moved by -focus and then scaled. The focus thus
    // lands on the centre, and a point 20 pixels to its right lands 25 pixels to the right.
    painter.scale(kZoom, kZoom);
    painter.translate(-focus);
    picture.paint(painter, courtSize);
    painter.restore();

    QPen cross(picture.color, 1.5);
    cross.setCapStyle(Qt::RoundCap);
    painter.setPen(cross);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(-12, 0), QPointF(12, 0));
    painter.drawLine(QPointF(0, -12), QPointF(0, 12));
    painter.drawEllipse(QPointF(0, 0), 4, 4);

    painter.setPen(QPen(kInk, 2.5));
    painter.drawEllipse(QPointF(0, 0), radius - 1, radius - 1);
}

QPushButton* makeChip(const QString& key, QWidget* parent)
{
    auto* chip = new QPushButton(parent);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a click does not take the focus.
    chip->setFocusPolicy(Qt::TabFocus);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                       " border-radius: 8px; padding: 6px 12px; }"
                                       "QPushButton:checked { background: %3; color: %4; border-color: %4; }")
                            .arg(kBodyText.name(), kOutline.name(), kSelectedFill.name(), kInk.name()));
    return chip;
}

// A selected chip carries a check mark in front of its label, as filter chips do.
void showSelected(QPushButton* chip, bool selected)
{
    // Both the check and the icon are compared because a click toggles the check before refresh()
    // runs. After a tap on an unselected chip, isChecked() is already true but the icon is still
    // null, so comparing the check alone would return early and leave out the mark. If the state
    // did not take the tap, the chip is unchecked again here.
    if (chip->isChecked() == selected && chip->icon().isNull() != selected)
        return;
    chip->setChecked(selected);
    chip->setIcon(selected ? AppIcon::icon(AppIconKind::check, kInk, 18) : QIcon());
}

QPushButton* makeTextButton(const QString& key, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " border-radius: 18px; padding: 8px 14px; font-weight: bold; }"
                                         "QPushButton:hover { background: rgba(38,50,56,0.08); }")
                              .arg(kInk.name()));
    return button;
}

QString inCapitals(const AppLocalizations& texts, const QString& text)
{
    return LocaleCase::upper(texts.localeName(), text);
}

// Borrows the toolkit's own wording from a button box that is never shown. The ampersand marks a
// keyboard mnemonic, so "&Save" becomes "Save".
QString toolkitSaveLabel()
{
    QDialogButtonBox box(QDialogButtonBox::Save);
    QString label = box.button(QDialogButtonBox::Save)->text();
    label.remove(QLatin1Char('&'));
    return label;
}

QString hintText(const AppLocalizations& texts, TrajectoryHint hint)
{
    switch (hint) {
    case TrajectoryHint::lensStart: return texts.scoutTrajHintLensStart();
    case TrajectoryHint::lensEnd: return texts.scoutTrajHintLensEnd();
    case TrajectoryHint::end: return texts.scoutTrajHintEnd();
    case TrajectoryHint::attackDirection: return texts.scoutTrajHintAttackDir();
    case TrajectoryHint::afterNet: return texts.scoutTrajHintAfterNet();
    case TrajectoryHint::afterBlock: return texts.scoutTrajHintAfterBlock();
    case TrajectoryHint::draw: return texts.scoutTrajHintDraw();
    case TrajectoryHint::redo: return texts.scoutTrajHintRedo();
    }
    // Reached only for a value outside the listed hints; the switch has no default, so a compiler
    // can warn when a new hint is not handled.
    return texts.scoutTrajHintDraw();
}

// The grey grip at the top of the sheet.
} // namespace

// One line of help, cut with an ellipsis when it does not fit.
class TrajectorySheet::HintLabel : public QLabel {
public:
    explicit HintLabel(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("trajectory-hint"));
        setTextFormat(Qt::PlainText);
        // The width is ignored by the layout, so a long hint cannot widen the sheet, and replacing
        // the text while resizing does not change the width again.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, kMuted);
        setPalette(palette);
    }

    void setFullText(const QString& text)
    {
        // The label's own text may be cut, so the whole text is kept here to be cut afresh at each
        // new width.
        full_ = text;
        setToolTip(text);
        updateElided();
    }
    QString fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        updateElided();
    }

private:
    void updateElided() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }

    QString full_;
};

// The magnifier over the court: where the finger aims, 1.25 times larger. Pointer
// events pass through it to the court.
class TrajectorySheet::LensView : public QWidget {
public:
    explicit LensView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("trajectory-lens"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        const int side = int(TrajectorySheetState::kLensSize);
        setFixedSize(side, side);
        hide();
    }

    // Hides QWidget::show() with a version that first takes everything paintEvent() needs. It is
    // called again for each change while the lens is up, hence the explicit update(): showing a
    // visible widget does not repaint it.
    void show(const SheetCourtPicture& picture, const QSizeF& courtSize, const QPointF& focus, bool landscape)
    {
        picture_ = picture;
        courtSize_ = courtSize;
        focus_ = focus;
        landscape_ = landscape;
        QWidget::show();
        raise();
        update();
    }

    QPointF focus() const { return focus_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // paintLens() expects the origin in the centre. In landscape the quarter turn makes the
        // magnified court match the turned drawing below it.
        painter.translate(width() / 2.0, height() / 2.0);
        if (landscape_)
            painter.rotate(90);
        paintLens(painter, picture_, courtSize_, focus_);
    }

private:
    SheetCourtPicture picture_;
    QSizeF courtSize_;
    QPointF focus_;
    bool landscape_ = false;
};

// The court drawing with its margin, fitted into the space the sheet leaves it and
// turned a quarter turn in landscape. It reads the raw pointer events that start
// on the drawing and feeds them, in the drawing's upright pixels, to the state.
class TrajectorySheet::CourtArea : public QWidget {
public:
    // `state` is the sheet's own object, held by reference, so chips and pointer work on the same
    // data. `onChange` is called after pointer input has changed it and leads back to refresh()
    // through the sheet.
    CourtArea(TrajectorySheetState& state, std::function<void()> onChange, QWidget* parent)
        : QWidget(parent), state_(state), onChange_(std::move(onChange))
    {
        setObjectName(QStringLiteral("trajectory-court"));
        setAttribute(Qt::WA_AcceptTouchEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(90, 90);
        lens_ = new LensView(this);
    }

    // Worked out afresh on each call from the current size and window width, so painting and
    // pointer mapping agree after a resize.
    TrajectoryCourtLayout courtLayout() const
    {
        const QWidget* top = window();
        return TrajectoryCourtLayout::fit(QSizeF(size()), top ? top->width() : width());
    }

    void refresh()
    {
        const TrajectoryCourtLayout layout = courtLayout();
        if (state_.lensMode() && state_.lensFocus()) {
            const QSizeF drawing = layout.drawingSize();
            // The lens is placed from the raw focus, but what it magnifies is held to the drawing.
            // On a drawing 200 wide, a focus at x = 230 shows the edge at 200, and one at -12
            // shows 0. The inner max keeps the upper bound from falling below 0, which std::clamp
            // does not allow.
            const QPointF centre = TrajectorySheetState::lensCenter(*state_.lensFocus(), drawing, layout.landscape);
            const QPointF focus(std::clamp(state_.lensFocus()->x(), 0.0, std::max(0.0, drawing.width())),
                                std::clamp(state_.lensFocus()->y(), 0.0, std::max(0.0, drawing.height())));
            const QPointF onScreen = layout.toSpace(centre);
            // move() takes the top left corner, so half the lens is subtracted from its centre,
            // already converted to this widget's coordinates.
            lens_->move(int(std::lround(onScreen.x() - lens_->width() / 2.0)),
                        int(std::lround(onScreen.y() - lens_->height() / 2.0)));
            lens_->show(SheetCourtPicture::of(state_), drawing, focus, layout.landscape);
        } else {
            lens_->hide();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TrajectoryCourtLayout layout = courtLayout();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painting is done in upright drawing coordinates; the transform adds the margin and the
        // quarter turn. Pointer positions go the opposite way in toDrawing().
        painter.setTransform(layout.drawingToSpace());
        SheetCourtPicture::of(state_).paint(painter, layout.drawingSize());
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        refresh();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPointF at = toDrawing(event->position());
        // An ignored press goes on to the parent widget, so the margin around the drawing does not
        // start an arrow.
        if (event->button() != Qt::LeftButton || !onDrawing(at)) {
            event->ignore();
            return;
        }
        // Moves and releases count only after a press that began on the drawing. They may then lie
        // outside it, which is why the state is given the drawing's size with them.
        mouseDown_ = true;
        state_.pointerDown(at);
        onChange_();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!mouseDown_)
            return;
        state_.pointerMove(toDrawing(event->position()), courtLayout().drawingSize());
        onChange_();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !mouseDown_) {
            event->ignore();
            return;
        }
        mouseDown_ = false;
        state_.pointerUp(toDrawing(event->position()), courtLayout().drawingSize());
        onChange_();
    }

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        // Returning true ends Qt's handling here; whether the touch is kept is decided by the
        // accepted flag that handleTouch() sets.
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            handleTouch(static_cast<QTouchEvent*>(event));
            return true;
        case QEvent::TouchCancel:
            // After a cancel no release follows, so ids left in the set would make later touches
            // elsewhere look as if they belonged to the drawing.
            touches_.clear();
            state_.pointerCancel();
            onChange_();
            return true;
        default:
            return QWidget::event(event);
        }
    }

private:
    QPointF toDrawing(const QPointF& local) const { return courtLayout().toDrawing(local); }

    // The edges count as inside. An empty drawing takes no point, although (0, 0) would pass the
    // comparisons.
    bool onDrawing(const QPointF& at) const
    {
        const QSizeF drawing = courtLayout().drawingSize();
        return at.x() >= 0 && at.y() >= 0 && at.x() <= drawing.width() && at.y() <= drawing.height() &&
               !drawing.isEmpty();
    }

    // Follows each finger by its id: only one that was pressed on the drawing may move or release
    // there. The state receives positions without ids, in the order Qt lists the points. However
    // many points changed, the sheet is refreshed once, after the loop.
    void handleTouch(QTouchEvent* event)
    {
        const QSizeF drawing = courtLayout().drawingSize();
        bool changed = false;
        for (const QEventPoint& point : event->points()) {
            const QPointF at = toDrawing(point.position());
            switch (point.state()) {
            case QEventPoint::Pressed:
                if (onDrawing(at)) {
                    touches_.insert(point.id());
                    state_.pointerDown(at);
                    changed = true;
                }
                break;
            case QEventPoint::Updated:
                if (touches_.contains(point.id())) {
                    state_.pointerMove(at, drawing);
                    changed = true;
                }
                break;
            case QEventPoint::Released:
                // remove() reports whether the id was present, so the release of a finger that
                // started elsewhere is dropped.
                if (touches_.remove(point.id())) {
                    state_.pointerUp(at, drawing);
                    changed = true;
                }
                break;
            default:
                break;
            }
        }
        // A touch that did not start on the drawing is left to the sheet.
        event->setAccepted(changed || !touches_.isEmpty());
        if (changed)
            onChange_();
    }

    TrajectorySheetState& state_;
    std::function<void()> onChange_;
    LensView* lens_ = nullptr;
    bool mouseDown_ = false;
    QSet<int> touches_;
};

// state_ is set up in the initializer list because build() reads the skill and evaluation from it
// to decide which chips to create.
TrajectorySheet::TrajectorySheet(const QString& label, Skill skill, std::optional<Evaluation> evaluation,
                                 QWidget* parent)
    : BottomSheet(parent), state_(skill, evaluation)
{
    setObjectName(QStringLiteral("trajectory-sheet"));
    setMaxPanelWidth(kMaxWidth);
    setTopGap(kTopGapFraction);
    build(label);
    // A stored "true" turns the magnifier on; an unreadable value leaves it off.
    if (Preferences::store().getBool(kLensPreference).value_or(false))
        state_.setLensMode(true);
    refresh();
    if (!parent)
        resize(420, 860);
}

// A sheet destroyed without having finished, for example along with its parent, still reports an
// empty result, so the receiver is not left waiting. After finishWith() result_ is set and nothing
// more is sent.
TrajectorySheet::~TrajectorySheet()
{
    if (!result_) {
        result_ = TrajectoryResult{};
        Q_EMIT resultReady(*result_);
    }
}

TrajectorySheet* TrajectorySheet::showSheet(QWidget* parent, const QString& label, Skill skill,
                                            std::optional<Evaluation> evaluation, QObject* context,
                                            std::function<void(const TrajectoryResult&)> onResult)
{
    auto* sheet = new TrajectorySheet(label, skill, evaluation, parent);
    // The sheet deletes itself once closed, so the returned pointer must not be used after that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (onResult) {
        // The connection ends with its receiver, so a destroyed `context` gets no call. Without a
        // context the sheet itself is the receiver. Connecting before open() makes sure no result
        // is missed.
        QObject* receiver = context ? context : sheet;
        connect(sheet, &TrajectorySheet::resultReady, receiver,
                [onResult = std::move(onResult)](const TrajectoryResult& result) { onResult(result); });
    }
    sheet->open();
    return sheet;
}

// Creates the widgets from top to bottom. Serve type chips exist only for a serve and the block
// chip only for an attack, so blockChip_ stays null otherwise. Check marks, visibility and the
// second segment's label are left to refresh().
void TrajectorySheet::build(const QString& label)
{
    const AppLocalizations& texts = AppLocale::texts();

    QWidget* area = content();
    QVBoxLayout* column = this->column();
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    title_ = new QLabel(area);
    title_->setObjectName(QStringLiteral("trajectory-title"));
    title_->setTextFormat(Qt::PlainText);
    // With an evaluation the title ends in a space and its symbol; without one the suffix is
    // empty.
    const QString suffix =
        state_.evaluation() ? QStringLiteral(" ") + evaluationSymbol(*state_.evaluation()) : QString();
    title_->setText(texts.scoutTrajTitle(label, suffix));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, kInk);
    title_->setPalette(titlePalette);
    // A long title may be squeezed instead of pushing the magnifier chip and skip button out of
    // the row.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title_, 1);

    lensChip_ = makeChip(QStringLiteral("trajectory-lens-toggle"), area);
    lensChip_->setIcon(AppIcon::icon(AppIconKind::search, kInk, 18));
    lensChip_->setText(texts.scoutTrajLens());
    // clicked, unlike toggled, is not sent by setChecked(), so refresh() can set this chip without
    // storing the preference again.
    connect(lensChip_, &QPushButton::clicked, this, [this](bool checked) { setLensMode(checked); });
    header->addWidget(lensChip_);

    skipButton_ = makeTextButton(QStringLiteral("trajectory-skip"), area);
    skipButton_->setText(inCapitals(texts, texts.commonSkip()));
    // Skipping closes the sheet as accepted, with a result made by the state; dismissal goes
    // through reject() with an empty result.
    connect(skipButton_, &QPushButton::clicked, this, [this] { finishWith(state_.skipResult(), true); });
    header->addWidget(skipButton_);
    column->addLayout(header);

    if (state_.skill() == Skill::serve) {
        auto* serveTypes = new FlowLayout(8);
        for (ServeType type : kAllServeTypes) {
            QPushButton* chip =
                makeChip(QStringLiteral("trajectory-serve-type-") + QString::fromLatin1(serveTypeName(type)), area);
            chip->setText(DomainLabels::serveType(texts, type));
            connect(chip, &QPushButton::clicked, this, [this, type] {
                state_.tapServeType(type);
                refresh();
            });
            serveTypes->addWidget(chip);
            serveTypeChips_.emplace_back(type, chip);
        }
        column->addLayout(serveTypes);
    }

    auto* touches = new FlowLayout(8);
    if (state_.skill() == Skill::attack) {
        blockChip_ = makeChip(QStringLiteral("trajectory-touch-block"), area);
        blockChip_->setText(texts.scoutBlockTouch());
        connect(blockChip_, &QPushButton::clicked, this, [this] {
            // The flag names the kind of touch: false for the block, true for the net. refresh()
            // uses the same meaning when it asks which chip is selected.
            state_.tapTouch(false);
            refresh();
        });
        touches->addWidget(blockChip_);
    }
    netChip_ = makeChip(QStringLiteral("trajectory-touch-net"), area);
    netChip_->setText(texts.scoutNetTouch());
    connect(netChip_, &QPushButton::clicked, this, [this] {
        state_.tapTouch(true);
        refresh();
    });
    touches->addWidget(netChip_);

    firstSegmentChip_ = makeChip(QStringLiteral("trajectory-segment-first"), area);
    firstSegmentChip_->setText(state_.skill() == Skill::serve ? DomainLabels::skill(texts, Skill::serve)
                                                              : texts.scoutTrajAttackChip());
    connect(firstSegmentChip_, &QPushButton::clicked, this, [this] {
        state_.selectFirstSegment();
        refresh();
    });
    touches->addWidget(firstSegmentChip_);
    secondSegmentChip_ = makeChip(QStringLiteral("trajectory-segment-second"), area);
    connect(secondSegmentChip_, &QPushButton::clicked, this, [this] {
        state_.selectSecondSegment();
        refresh();
    });
    touches->addWidget(secondSegmentChip_);
    column->addLayout(touches);

    court_ = new CourtArea(state_, [this] { refresh(); }, area);
    // The stretch gives the court the spare height; the other rows keep to their own.
    column->addWidget(court_, 1);

    hint_ = new HintLabel(area);
    column->addWidget(hint_);

    auto* bottom = new QHBoxLayout();
    clearButton_ = makeTextButton(QStringLiteral("trajectory-clear"), area);
    clearButton_->setText(texts.scoutTrajClear());
    connect(clearButton_, &QPushButton::clicked, this, [this] {
        state_.clear();
        refresh();
    });
    bottom->addWidget(clearButton_);
    bottom->addStretch(1);
    confirmButton_ = new QPushButton(area);
    confirmButton_->setObjectName(QStringLiteral("trajectory-confirm"));
    confirmButton_->setCursor(Qt::PointingHandCursor);
    confirmButton_->setText(inCapitals(texts, toolkitSaveLabel()));
    confirmButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                 " border-radius: 18px; padding: 9px 22px; font-weight: bold; }"
                                                 "QPushButton:disabled { background: %2; color: %3; }")
                                      .arg(kInk.name(), kSelectedFill.name(), kMuted.name()));
    connect(confirmButton_, &QPushButton::clicked, this, [this] {
        // Asks the state again at the click, so a result is built only from a drawing that can be
        // confirmed.
        if (state_.canConfirm())
            finishWith(state_.confirmResult(), true);
    });
    bottom->addWidget(confirmButton_);
    column->addLayout(bottom);
}

// Brings every widget in line with the state and changes no state itself, so it may be called
// after any input. It needs all of build() to have run.
void TrajectorySheet::refresh()
{
    const AppLocalizations& texts = AppLocale::texts();
    // Only the check is set here, because showSelected() would replace this chip's magnifier icon.
    lensChip_->setChecked(state_.lensMode());
    for (const auto& [type, chip] : serveTypeChips_)
        showSelected(chip, state_.serveType() == type);
    if (blockChip_)
        showSelected(blockChip_, state_.touchChipSelected(false));
    showSelected(netChip_, state_.touchChipSelected(true));
    // The segment chips appear only once a touch is marked, as there is no second segment to
    // choose before that.
    firstSegmentChip_->setVisible(state_.touchMarked());
    secondSegmentChip_->setVisible(state_.touchMarked());
    showSelected(firstSegmentChip_, !state_.editingSecond());
    showSelected(secondSegmentChip_, state_.editingSecond());
    secondSegmentChip_->setText(state_.touchIsNet() ? texts.scoutTrajAfterNetChip() : texts.scoutTrajAfterBlockChip());
    hint_->setFullText(hintText(texts, state_.hint()));
    confirmButton_->setEnabled(state_.canConfirm());
    court_->refresh();
}

void TrajectorySheet::setLensMode(bool on)
{
    state_.setLensMode(on);
    refresh();
    // The sheet goes on with the choice even when it cannot be remembered.
    Preferences::store().setBool(kLensPreference, on);
}

// Ends the sheet with its first result; later calls return at once. result_ is set before closing,
// so a reject() arriving during the close finds it set and cannot replace the answer with an empty
// one.
void TrajectorySheet::finishWith(const TrajectoryResult& result, bool accepted)
{
    if (result_)
        return;
    result_ = result;
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
    // Sent after the dialog has closed, so the receiver may open another one. Deletion on close is
    // deferred by Qt to the event loop, which keeps this object valid here.
    Q_EMIT resultReady(result);
}

// Dismissals that QDialog routes here, such as Escape, count as an answer too: an empty result.
void TrajectorySheet::reject()
{
    finishWith(TrajectoryResult{}, false);
}

void TrajectorySheet::keyPressEvent(QKeyEvent* event)
{
    // The Android back key closes the sheet like any other dismissal and is not passed on to the
    // base class.
    if (event->key() == Qt::Key_Back) {
        reject();
        return;
    }
    BottomSheet::keyPressEvent(event);
}

