/*
 * Shows a training sheet as rows to tick off and keeps the widgets in step with the ticks held in
 * state_. toggle(), restore() and resetChecks() change state_ first and then call refresh(), which
 * rewrites the counter, the strip, the rows and the completion box from it. rows_, boxes_ and
 * names_ are parallel lists, indexed by the exercise number counted across all blocks. The
 * constructor builds the widgets, runs a first refresh() and leaves restore() to the event loop.
 * The guided player comes from the player_ callback and is pushed on the navigator, after a dialog
 * when there is a place to resume from.
 */
#include "features/training/TrainingChecklistScreen.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "l10n/TrainingLabels.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FocusRing.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb kBackground = 0xFFF5F6FA;
constexpr QRgb kGreen = 0xFF43A047;
constexpr QRgb kTickedRow = 0xFFF1F8E9;
constexpr QRgb kRowBorder = 0xFFCFD8DC;
constexpr QRgb kDoneBox = 0xFFE8F5E9;
constexpr QRgb kDoneInk = 0xFF2E7D32;
constexpr QRgb kOrange = 0xFFE65100;
constexpr QRgb kBlueGrey = 0xFF546E7A;
constexpr QRgb kGrey = 0xFF757575;
constexpr QRgb kBlue = 0xFF1565C0;
constexpr QRgb kNoticeDark = 0xFF263238;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kRed = 0xFFC62828;
constexpr QRgb kChoiceFill = 0xFFF8F9FA;
// Room under the last row, so that the list can scroll clear of the floating player button. A
// button 48 high and 16 above the edge reaches 64 up, which leaves 32 free.
constexpr int kBottomRoom = 96;
constexpr int kButtonInset = 16;

// A square tick box: an empty rounded frame, or green with a white check mark.
class TickBox : public QAbstractButton {
public:
    explicit TickBox(QWidget* parent)
        : QAbstractButton(parent)
    {
        // A checkable button flips its state before it emits clicked(bool), so the handler in
        // buildRow() receives the new value and hands it straight to toggle().
        setCheckable(true);
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(kGreen));
            p.drawRoundedRect(box, 4, 4);
            AppIcon::paint(p, box.adjusted(1, 1, -1, -1), AppIconKind::check, Qt::white);
        } else {
            p.setPen(QPen(QColor::fromRgba(kBlueGrey), 2));
            p.setBrush(Qt::white);
            // A pen is centred on its path, so the 2 wide frame is drawn one further in: the 20 by
            // 20 box becomes an 18 by 18 path whose outer edge is 20 by 20 again. The ticked and
            // the empty box therefore look the same size.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        }
    }
};

// Plain text wrapped on at most two lines, the second ending in "…" when the text
// goes on.
class TwoLineText : public QWidget {
public:
    TwoLineText(const QString& text, QWidget* parent)
        : QWidget(parent)
        , text_(text)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The text is painted by hand, so without this name a screen reader would find nothing to
        // read here.
        setAccessibleName(text);
    }

    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up so that the second line keeps its lowest pixels: two lines of 16.3 need 32.6 and
    // get 33. An empty text has no lines and takes no height.
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).size() * lineHeight())); }
    QSize sizeHint() const override { return { 200, heightForWidth(200) }; }
    QSize minimumSizeHint() const override { return { 40, int(std::ceil(lineHeight())) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        qreal y = 0;
        for (const QString& line : lines(width())) {
            p.drawText(QRectF(0, y, width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight();
        }
    }

private:
    qreal lineHeight() const { return QFontMetricsF(font()).height(); }

    // Both the height and the painting come from this function, so they agree on the number of
    // lines. The first line is taken as the layout breaks it; once a second one begins, all the
    // remaining text is put on it and cut to the width. A text that would wrap to five lines gives
    // line one plus lines two to five joined and elided. An empty text or a width of 0 or less
    // gives an empty list.
    QStringList lines(int width) const
    {
        QStringList out;
        if (text_.isEmpty() || width <= 0)
            return out;
        QTextLayout layout(text_, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The break is decided here: textLength() below is meaningful only once the line has a
            // width, and the next createLine() starts where this one ended.
            line.setLineWidth(width);
            if (out.size() == 1) {
                // simplified() folds line breaks and runs of spaces into single spaces, so the
                // rest really is one line. elidedText() leaves it whole when it fits.
                out << QFontMetricsF(font()).elidedText(text_.mid(line.textStart()).simplified(), Qt::ElideRight, width);
                break;
            }
            out << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

    QString text_;
};

// The thin bar along the foot of the top bar: the share done in green on a faint track.
class ProgressStrip : public QWidget {
public:
    explicit ProgressStrip(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(4);
        setObjectName(QStringLiteral("checklist-progress"));
    }
    // Expects a share from 0 to 1, as progress() delivers it; the painting multiplies it by the
    // width without clamping.
    void setShare(qreal share)
    {
        share_ = share;
        update();
    }
    qreal share() const { return share_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // An opaque coat of the seed colour goes first and white at 15 % over it, which gives a
        // track slightly lighter than the seed. The green then covers the left part: with 3 of 12
        // done and a width of 400 it is 100 wide.
        p.fillRect(rect(), AppColors::color(AppColors::seed));
        QColor track(Qt::white);
        track.setAlphaF(0.15);
        p.fillRect(rect(), track);
        p.fillRect(QRectF(0, 0, width() * share_, height()), QColor::fromRgba(kGreen));
    }

private:
    qreal share_ = 0;
};

// A row of the list: a tap anywhere on it runs `tapped`.
class TapRow : public QFrame {
public:
    TapRow(std::function<void()> tapped, QWidget* parent)
        : QFrame(parent)
        , tapped_(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on the release, and only inside the row, so a press can be called off by sliding away.
    // The labels in a row let mouse events through to it, while the tick box takes its own clicks;
    // a click on the box therefore does not toggle twice. The base call follows the callback, so
    // tapped_ must not delete the row on the spot.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped_)
            tapped_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> tapped_;
};

// Plain text is forced because QLabel otherwise guesses the format, and an exercise name that
// looks like markup would be rendered instead of shown as typed.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TrainingChecklistScreen::TrainingChecklistScreen(const TrainingSheet& sheet, PlayerPage player, QWidget* parent)
    : QWidget(parent)
    , state_(sheet)
    , player_(std::move(player))
{
    setObjectName(QStringLiteral("training-checklist"));
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A child widget does not fill its own background by default; without this the Window colour
    // set below would not be painted.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new TopBar(sheet.title.trimmed().isEmpty() ? t.trainChecklist() : sheet.title, this);
    top->titleLabel()->setObjectName(QStringLiteral("screen-title"));
    QToolButton* back = top->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("checklist-back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // The navigator is looked up at the click, because the screen need not be inside one yet
        // while it is being constructed.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    restart_ = top->addAction(AppIconKind::refresh, t.trainRestartTooltip());
    restart_->setObjectName(QStringLiteral("checklist-restart"));
    connect(restart_, &QToolButton::clicked, this, [this] { confirmReset(); });
    counter_ = plainLabel(QString(), top);
    counter_->setObjectName(QStringLiteral("checklist-counter"));
    QFont counterFont = counter_->font();
    counterFont.setPixelSize(15);
    counterFont.setBold(true);
    counter_->setFont(counterFont);
    counter_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    counter_->setAlignment(Qt::AlignCenter);
    // The counter is sized for its longest text, the total on both sides: with 12 exercises that
    // is "12/12". Going from "9/12" to "10/12" then does not shift the rest of the top bar.
    const QString widest = QString::number(state_.count()) + QLatin1Char('/') + QString::number(state_.count());
    counter_->setFixedWidth(int(std::ceil(QFontMetricsF(counterFont).horizontalAdvance(widest))) + 16);
    top->addTrailing(counter_);
    column->addWidget(top);
    auto* strip = new ProgressStrip(this);
    bar_ = strip;
    column->addWidget(strip);

    // With no exercises buildList() is skipped, so the three row lists stay empty and completion_
    // and playerButton_ stay null. The functions that use those two check for it.
    if (state_.count() == 0) {
        auto* none = plainLabel(t.trainChecklistNoExercises(), this);
        none->setObjectName(QStringLiteral("checklist-empty"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(QColor::fromRgba(kGrey).name()));
        column->addWidget(none, 1);
    } else {
        column->addWidget(buildList(), 1);
        if (player_) {
            // The button is a child of the screen but is not added to the column: it floats over
            // the list, and placePlayerButton() gives it its geometry.
            playerButton_ = new QPushButton(AppIcon::icon(AppIconKind::play, Qt::white, 22), t.trainPlayerGuided(), this);
            playerButton_->setObjectName(QStringLiteral("checklist-player"));
            playerButton_->setCursor(Qt::PointingHandCursor);
            playerButton_->setMinimumHeight(48);
            playerButton_->setIconSize(QSize(22, 22));
            playerButton_->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                               " padding: 0 20px; font-size: 15px; font-weight: bold; }"
                               "QPushButton:hover { background: #0D47A1; }")
                    .arg(QColor::fromRgba(kBlue).name()));
            connect(playerButton_, &QPushButton::clicked, this, [this] { openPlayer(); });
        }
    }
    FocusRing::attach(this);
    // Must come after the top bar and the strip are built, since refresh() uses counter_, restart_
    // and bar_ without a null check.
    refresh();

    // The stored ticks come back once the page is up, so the notice finds its window.
    const QPointer<TrainingChecklistScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->restore();
    });
}

QWidget* TrainingChecklistScreen::buildList()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("checklist-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport and the content widget would otherwise paint their own background over the
    // screen's.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 12, 16, kBottomRoom);
    list->setSpacing(8);
    const TrainingSheet& sheet = state_.sheet();
    for (int b = 0; b < sheet.blocks.size(); ++b) {
        const SheetBlock& block = sheet.blocks[b];
        if (block.phase && !block.phase->trimmed().isEmpty())
            list->addWidget(buildPhaseHeading(*block.phase, content));
        // The row's index is the block's start plus the place in the block. With blocks of 3 and 4
        // exercises the starts are 0 and 3, so the second exercise of the second block gets 3 + 1
        // = 4. The rows must be built in this order, because buildRow() appends to the lists.
        for (int i = 0; i < block.exercises.size(); ++i)
            list->addWidget(buildRow(state_.blockStarts()[b] + i, content));
    }
    const AppLocalizations& t = AppLocale::textsOf(this);
    // Built once along with the rows; refresh() shows it when all exercises are done and hides it
    // again when a tick is taken back.
    completion_ = new QFrame(content);
    completion_->setObjectName(QStringLiteral("checklist-complete"));
    completion_->setStyleSheet(QStringLiteral("#checklist-complete { background: %1; border-radius: 12px; }")
            .arg(QColor::fromRgba(kDoneBox).name()));
    auto* done = new QHBoxLayout(completion_);
    done->setContentsMargins(16, 14, 16, 14);
    done->setSpacing(10);
    auto* icon = new QLabel(completion_);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::checkCircle, QColor::fromRgba(kDoneInk), 28));
    done->addWidget(icon);
    auto* doneText = plainLabel(t.trainWorkoutCompleteEmoji(), completion_);
    doneText->setWordWrap(true);
    doneText->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold; background: transparent;")
            .arg(QColor::fromRgba(kDoneInk).name()));
    done->addWidget(doneText, 1);
    list->addSpacing(4);
    list->addWidget(completion_);
    // Takes up the spare height of a short list, so the rows stay at the top instead of spreading
    // out.
    list->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* TrainingChecklistScreen::buildPhaseHeading(const QString& phase, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* heading = new QWidget(parent);
    heading->setObjectName(QStringLiteral("checklist-phase"));
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(2, 10, 0, 2);
    row->setSpacing(8);
    auto* mark = new QFrame(heading);
    mark->setFixedSize(4, 14);
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(kOrange).name()));
    row->addWidget(mark);
    // Upper case depends on the language, as with the Turkish i that becomes İ, so the locale goes
    // along with the translated phase.
    auto* label = plainLabel(LocaleCase::upper(t.localeName(), TrainingLabels::trainingPhase(t, phase)), heading);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kBlueGrey).name()));
    row->addWidget(label, 1);
    return heading;
}

// Must be called once for each index in rising order: the widgets are appended to rows_, boxes_
// and names_, and refreshRow() finds them again by index. The index also goes into the object
// names and is captured by value in the handlers.
QWidget* TrainingChecklistScreen::buildRow(int index, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const SheetExercise& exercise = state_.exercises()[index];
    const QPointer<TrainingChecklistScreen> self(this);
    // A tap on the row has no value of its own, so it asks state_ for the current tick and sends
    // the opposite. The box below sends the value it has just taken. Both end in toggle().
    auto* row = new TapRow(
        [self, index] {
            if (self)
                self->toggle(index, !self->state_.isChecked(index));
        },
        parent);
    row->setObjectName(QStringLiteral("checklist-row-%1").arg(index));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 14, 12);
    line->setSpacing(12);
    auto* box = new TickBox(row);
    box->setObjectName(QStringLiteral("checklist-tick-%1").arg(index));
    box->setAccessibleName(exercise.name);
    connect(box, &QAbstractButton::clicked, this, [this, index](bool checked) { toggle(index, checked); });
    line->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    auto* name = plainLabel(exercise.name, row);
    name->setObjectName(QStringLiteral("checklist-name-%1").arg(index));
    name->setWordWrap(true);
    texts->addWidget(name);
    QStringList details;
    const QString meta = TrainingLabels::exerciseMeta(t, exercise);
    // Blank parts are left out before joining, so no dash stands alone: a meta of "3 x 10", no
    // description and the note "slow" give "3 x 10 — slow". With all three blank, no detail line
    // is made.
    for (const QString& part : { meta, exercise.description.value_or(QString()).trimmed(),
             exercise.note.value_or(QString()).trimmed() })
        if (!part.isEmpty())
            details << part;
    if (!details.isEmpty()) {
        auto* detail = new TwoLineText(details.join(QStringLiteral(" \u2014 ")), row);
        detail->setObjectName(QStringLiteral("checklist-detail-%1").arg(index));
        QFont font = detail->font();
        font.setPixelSize(13);
        detail->setFont(font);
        QPalette palette = detail->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(kBlueGrey));
        detail->setPalette(palette);
        texts->addWidget(detail);
    }
    line->addLayout(texts, 1);
    rows_ << row;
    boxes_ << box;
    names_ << name;
    return row;
}

// An index outside 0 to count() - 1 is ignored, so callers of this public method need no check of
// their own.
void TrainingChecklistScreen::toggle(int index, bool value)
{
    if (index < 0 || index >= state_.count())
        return;
    state_.toggle(index, value);
    refresh();
}

void TrainingChecklistScreen::restore()
{
    const std::optional<int> restored = state_.restore();
    // Runs even when nothing was restored; the empty result just means that there is no resumption
    // to announce.
    refresh();
    if (!restored)
        return;
    NoticeHost* host = NoticeHost::of(this);
    if (!host)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    Notice notice;
    notice.text = t.trainChecklistResumed(*restored);
    notice.background = QColor::fromRgba(kNoticeDark);
    notice.actionLabel = t.trainRestartCaps();
    notice.actionColor = QColor::fromRgba(kAmber);
    // The notice belongs to its host and can outlast this screen, so its action holds a guarded
    // pointer instead of this.
    const QPointer<TrainingChecklistScreen> self(this);
    notice.onAction = [self] {
        if (self)
            self->resetChecks();
    };
    host->show(std::move(notice));
}

// Asks with the number of ticks at the moment of opening. The reset happens in the callback of the
// red button alone; Cancel has no callback, so the ticks stay as they are.
AlertDialog* TrainingChecklistScreen::confirmReset()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.trainRestartChecklistTitle(), t.trainRestartChecklistBody(state_.doneCount()), this);
    dialog->setObjectName(QStringLiteral("checklist-reset-dialog"));
    dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, nullptr)
        ->setObjectName(QStringLiteral("checklist-reset-cancel"));
    const QPointer<TrainingChecklistScreen> self(this);
    dialog->addButton(
               t.trainRestartCaps(), AlertDialog::ButtonStyle::text,
               [self] {
                   if (self)
                       self->resetChecks();
               },
               QColor::fromRgba(kRed))
        ->setObjectName(QStringLiteral("checklist-reset-yes"));
    dialog->open();
    return dialog;
}

void TrainingChecklistScreen::resetChecks()
{
    state_.reset();
    refresh();
}

AlertDialog* TrainingChecklistScreen::openPlayer()
{
    if (!player_ || state_.count() == 0)
        return nullptr;
    // An empty result means there is no place to resume from, so the player starts at the first
    // exercise without a question. Otherwise the dialog offers that index and 0.
    const std::optional<int> resume = state_.resumeIndex();
    if (!resume) {
        startPlayer(0);
        return nullptr;
    }
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dialog = new AlertDialog(t.trainWhereToResume(), t.trainTickedOf(state_.doneCount(), state_.count()), this);
    dialog->setObjectName(QStringLiteral("checklist-resume-dialog"));
    // The choices go between the text and the buttons.
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog->layout())) {
        // The last item of the dialog's column is taken to be the button row. With three items, at
        // is 2: the first choice goes in at 2, the second at 3, and the buttons move down to 4.
        const int at = column->count() - 1;
        column->insertWidget(at, buildChoice(dialog, AppIconKind::playCircle, state_.names()[*resume],
                                     t.trainResumeHere(), *resume));
        column->insertWidget(at + 1,
            buildChoice(dialog, AppIconKind::refresh, state_.names().value(0), t.trainFromStart(), 0));
    }
    dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, nullptr)
        ->setObjectName(QStringLiteral("checklist-resume-cancel"));
    dialog->open();
    return dialog;
}

QWidget* TrainingChecklistScreen::buildChoice(
    AlertDialog* dialog, AppIconKind icon, const QString& exercise, const QString& label, int value)
{
    const QPointer<TrainingChecklistScreen> self(this);
    const QPointer<AlertDialog> guard(dialog);
    auto* choice = new TapRow(
        [self, guard, value] {
            if (guard)
                guard->accept();
            // The player opens once the question is gone, as the user sees it.
            QTimer::singleShot(0, [self, value] {
                // The timer was given no context object, so the screen is checked again here; it
                // may have gone between the tap and this turn of the event loop.
                if (self)
                    self->startPlayer(value);
            });
        },
        dialog);
    // The name must be set before the style sheet, which reads it back as its selector. Naming the
    // frame this way keeps the border off the labels inside, which are frames too. Value 0 stands
    // for the choice to start over.
    choice->setObjectName(value == 0 ? QStringLiteral("checklist-choice-start") : QStringLiteral("checklist-choice-resume"));
    choice->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(choice->objectName(), QColor::fromRgba(kChoiceFill).name(), QColor::fromRgba(kRowBorder).name()));
    auto* row = new QHBoxLayout(choice);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* picture = new QLabel(choice);
    picture->setPixmap(AppIcon::pixmap(icon, QColor::fromRgba(kBlue), 26));
    picture->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(picture);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = plainLabel(label, choice);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; background: transparent; border: none;"));
    texts->addWidget(title);
    auto* name = new ElidedLabel(exercise, choice);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent; border: none;")
            .arg(QColor::fromRgba(kGrey).name()));
    texts->addWidget(name);
    row->addLayout(texts, 1);
    return choice;
}

void TrainingChecklistScreen::startPlayer(int startIndex)
{
    if (!player_)
        return;
    // The navigator is found before the page is made, so no page is created that would have
    // nowhere to go. The callback may also return null, and then nothing is pushed.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    if (QWidget* page = player_(state_.sheet(), startIndex))
        navigator->push(page);
}

QWidget* TrainingChecklistScreen::row(int index) const
{
    // value() returns null for an index out of range, where operator[] would assert; tickBox()
    // relies on the same.
    return rows_.value(index);
}

QAbstractButton* TrainingChecklistScreen::tickBox(int index) const
{
    return boxes_.value(index);
}

// An empty sheet gives 0 instead of a division by zero. The cast keeps the division from being
// done in integers: 3 of 12 is 0.25, not 0.
qreal TrainingChecklistScreen::progress() const
{
    return state_.count() == 0 ? 0.0 : qreal(state_.doneCount()) / state_.count();
}

void TrainingChecklistScreen::refresh()
{
    const int done = state_.doneCount();
    counter_->setText(QString::number(done) + QLatin1Char('/') + QString::number(state_.count()));
    restart_->setVisible(done > 0);
    // The cast holds because the constructor assigns a ProgressStrip to bar_ and nothing else
    // does. The class is local to this file, so the header can name only a QWidget.
    static_cast<ProgressStrip*>(bar_)->setShare(progress());
    for (int i = 0; i < rows_.size(); ++i)
        refreshRow(i);
    if (completion_)
        completion_->setVisible(state_.allDone());
}

void TrainingChecklistScreen::refreshRow(int index)
{
    const bool ticked = state_.isChecked(index);
    QWidget* row = rows_[index];
    row->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(row->objectName(), ticked ? QColor::fromRgba(kTickedRow).name() : QStringLiteral("white"),
                QColor::fromRgba(kRowBorder).name()));
    QAbstractButton* box = boxes_[index];
    // After a click the box already has the new value; after a tap on the row, a restore or a
    // reset it has not. setChecked() does not emit clicked, so this does not lead back into
    // toggle().
    if (box->isChecked() != ticked)
        box->setChecked(ticked);
    QLabel* name = names_[index];
    QFont font = name->font();
    font.setPixelSize(15);
    font.setBold(true);
    font.setStrikeOut(ticked);
    name->setFont(font);
    name->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
            .arg(ticked ? QColor::fromRgba(kGrey).name() : AppColors::color(AppColors::seed).name()));
}

void TrainingChecklistScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Notices stay above the player button instead of covering it.
    if (playerButton_)
        if (NoticeHost* host = NoticeHost::of(this))
            host->setBottomInset(this, playerButton_->sizeHint().expandedTo(QSize(0, 48)).height() + kButtonInset);
}

void TrainingChecklistScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePlayerButton();
}

// Keeps the button in the lower right corner. In a screen of 400 by 700 a button of 180 by 48 goes
// to x = 400 - 180 - 16 = 204 and y = 700 - 48 - 16 = 636. No layout manages it, so each resize
// has to come through here, and raise() keeps it above the list.
void TrainingChecklistScreen::placePlayerButton()
{
    if (!playerButton_)
        return;
    playerButton_->adjustSize();
    const QSize size = playerButton_->sizeHint().expandedTo(QSize(0, 48));
    playerButton_->setGeometry(
        width() - size.width() - kButtonInset, height() - size.height() - kButtonInset, size.width(), size.height());
    playerButton_->raise();
}
