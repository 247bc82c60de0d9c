/*
 * Leads through a training sheet step by step, showing one of four stacked views according to the
 * phase of engine_. Buttons, shortcuts and dialogs call the engine, which holds the step, the
 * remaining time and the pause; it reports back through the hooks set in the constructor, and
 * refresh() then fills and shows the view of the phase. Photos follow through stepStarted() and
 * stepEnded(), and the catalog arrives one turn of the event loop after the start. closing_ is set
 * before anything is taken down, so callbacks that come late return without touching the views.
 * Dialogs pause the session and put the earlier pause state back when dismissed.
 */
#include "features/training/TrainingSessionPlayerScreen.h"

#include "core/AppIcon.h"
#include "features/training/SessionPlayerPhotoArea.h"
#include "features/training/SessionPlayerPhotoViewer.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "l10n/TrainingLabels.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/training/MuscleSelection.h"
#include "models/TrainingFields.h"
#include "platform/UrlLauncher.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppColors.h"
#include "widgets/BottomSheet.h"
#include "widgets/MuscleChips.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kCountdownBackground = AppColors::seed;
constexpr QRgb kRestBackground = 0xFF1565C0;
constexpr QRgb kDoneBackground = 0xFF2E7D32;
constexpr QRgb kBannerBackground = AppColors::warningOrange;
constexpr QRgb kPauseColour = AppColors::warningOrange;
constexpr QRgb kResumeColour = 0xFF2E7D32;
constexpr QRgb kDoneColour = 0xFF1565C0;
constexpr QRgb kActionBlue = 0xFF1565C0;
// Also the minimum height of the big buttons, so the round and the wide controls of one row line
// up.
constexpr int kCircleSide = 54;
constexpr int kDescriptionLines = 3;

// Goes through the palette and not a style sheet, which would be inherited by the children; each
// label and button here carries its own.
void paintBackground(QWidget* widget, QRgb colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(colour));
    widget->setPalette(palette);
}

QLabel* textLabel(QWidget* parent, const QString& name, int pixelSize, bool bold, QRgb colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Exercise names, descriptions and notes are typed by users.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    // The name is written with its alpha, as #AARRGGBB, so translucent colours survive the trip
    // through the style sheet.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name(QColor::HexArgb)));
    return label;
}

// Replaces the button's whole style sheet, so anything added to it elsewhere is lost at the next
// call; refreshExercise() calls this for main_ each time it runs. The hover colour is the
// background with its brightness divided by 1.12, and its alpha is kept.
void recolour(QPushButton* button, QRgb background, QRgb foreground = AppColors::white)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                         " font-weight: bold; font-size: 16px; padding: 0 14px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(QColor::fromRgba(background).name(QColor::HexArgb),
                                  QColor::fromRgba(foreground).name(QColor::HexArgb),
                                  QColor::fromRgba(background).darker(112).name(QColor::HexArgb)));
}

// A full-width flat button with rounded corners and a bold label.
QPushButton* bigButton(QWidget* parent, const QString& name, QRgb background, QRgb foreground = AppColors::white)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumHeight(kCircleSide);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recolour(button, background, foreground);
    return button;
}

// A round icon button of 54 by 54.
QToolButton* circleButton(QWidget* parent, const QString& name, AppIconKind icon, const QString& tooltip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kCircleSide, kCircleSide);
    button->setIcon(AppIcon::icon(icon, QColor::fromRgba(AppColors::seed), 28));
    button->setIconSize(QSize(28, 28));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    // A radius of half the side, 54 / 2 = 27, turns the square button into a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { background: #ECEFF1; border: none; border-radius: %1px; }"
                                         "QToolButton:hover { background: #CFD8DC; }"
                                         "QToolButton:disabled { background: #F5F5F5; }")
                              .arg(kCircleSide / 2));
    return button;
}

// A flat text button in the colour of its view.
QPushButton* textButton(QWidget* parent, const QString& name, QRgb colour)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                                         " font-weight: bold; font-size: 15px; padding: 6px 12px; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(QColor::fromRgba(colour).name(QColor::HexArgb)));
    return button;
}

QToolButton* backArrow(QWidget* parent, const QString& name, const QString& tooltip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(AppIconKind::arrowBack, Qt::white, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The text up to its first blank line, cut to a few lines with an ellipsis.
class ClampedLabel : public QLabel {
public:
    explicit ClampedLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        // Ignoring the width hint lets the layout decide the width. Otherwise a long line would
        // ask for its full length and widen the page, and there would be no limit to cut the text
        // to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // Keeps the whole text apart from the shown one, so that a label that grows wider can bring
    // back words it had cut.
    void setFullText(const QString& text)
    {
        full_ = text;
        clamp();
    }

    QString fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        clamp();
    }

private:
    // Breaks full_ into lines at the current width and joins them with line feeds as the label's
    // text. With a limit of 3, a text of six lines shows its first two as they break and lines
    // three to six as one elided line. Runs again on each resize, since the breaks depend on the
    // width.
    void clamp()
    {
        // Before the first layout the label may have hardly any width; the floor of 40 keeps the
        // lines from being broken at nothing.
        const int width = std::max(40, contentsRect().width());
        QTextLayout layout(full_, font());
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == kDescriptionLines - 1) {
                // The last allowed line takes everything that is left, cut.
                const QString rest = full_.mid(line.textStart()).simplified();
                lines << fontMetrics().elidedText(rest, Qt::ElideRight, width);
                break;
            }
            lines << full_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        const QString shown = lines.join(QLatin1Char('\n'));
        // Setting a text makes the layout measure again, so an unchanged one is left alone.
        if (shown != text())
            setText(shown);
        // The height follows the number of lines: three lines with a spacing of 18 take 3 * 18 + 4
        // = 58, an empty text takes 0. This can cause another resize event, but the same width
        // yields the same lines and height, so it settles.
        setFixedHeight(full_.isEmpty() ? 0 : fontMetrics().lineSpacing() * int(lines.size()) + 4);
    }

    QString full_;
};

// "A\n\nB" gives "A"; a text without a blank line comes back whole. The later paragraphs are left
// to the sheet that showHowTo() opens.
QString firstParagraph(const QString& text)
{
    const int cut = text.indexOf(QStringLiteral("\n\n"));
    return (cut < 0 ? text : text.left(cut)).trimmed();
}

QString phaseLabel(const AppLocalizations& t, const std::optional<QString>& phase)
{
    return phase && !phase->isEmpty() ? TrainingLabels::trainingPhase(t, *phase) : QString();
}

} // namespace

TrainingSessionPlayerScreen::TrainingSessionPlayerScreen(TrainingSheet sheet, int startExerciseIndex, QWidget* parent)
    : QWidget(parent)
    , sheet_(std::move(sheet))
    , ticks_(this)
    , bannerTimer_(this)
{
    setObjectName(QStringLiteral("sessionPlayer"));
    // The shortcuts work while the focus is within this screen, so the screen itself has to be
    // able to take it.
    setFocusPolicy(Qt::StrongFocus);
    SessionEngine::Hooks hooks;
    hooks.cue = [](SoundCue cue) { SoundCues::play(cue); };
    hooks.changed = [this] { refresh(); };
    hooks.announce = [this](const QString& phase) { showBanner(phase); };
    hooks.stepStarted = [this](int step) { stepStarted(step); };
    hooks.stepEnded = [this] { stepEnded(); };
    // Takes the member and not the parameter, which was moved from in the initialiser list. The
    // hooks capture this and use the views and the banner, which do not exist yet at this point;
    // that is why open() waits until the end of the constructor.
    engine_ = std::make_unique<SessionEngine>(sheet_, startExerciseIndex, ticks_, std::move(hooks));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    column->addWidget(views_);
    countdown_ = buildCountdown();
    exercise_ = buildExercise();
    rest_ = buildRest();
    done_ = buildDone();
    for (QWidget* view : { countdown_, exercise_, rest_, done_ })
        views_->addWidget(view);

    // A child of the screen outside its layout, so it can float over whichever view is current.
    // placeBanner() positions it.
    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("player-banner"));
    // The banner lies over the page for a while; clicks on it go through to what is beneath.
    banner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    banner_->setStyleSheet(QStringLiteral("#player-banner { background: %1; border-radius: 18px; }")
                               .arg(QColor::fromRgba(kBannerBackground).name()));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 7, 18, 7);
    bannerRow->setSpacing(8);
    auto* bannerIcon = new QLabel(banner_);
    bannerIcon->setPixmap(AppIcon::pixmap(AppIconKind::play, Qt::white, 20));
    bannerRow->addWidget(bannerIcon);
    bannerLabel_ = textLabel(banner_, QStringLiteral("player-banner-text"), 16, true, AppColors::white);
    // Kept on one line so that adjustSize() measures the full phase name and the banner grows with
    // it.
    bannerLabel_->setWordWrap(false);
    bannerRow->addWidget(bannerLabel_);
    bannerOpacity_ = new QGraphicsOpacityEffect(banner_);
    banner_->setGraphicsEffect(bannerOpacity_);
    // Animates the effect's property from 0 to 1. The fade is for appearing; hideBanner() takes
    // the banner away at once.
    bannerFade_ = new QPropertyAnimation(bannerOpacity_, "opacity", this);
    bannerFade_->setDuration(kBannerFadeMs);
    bannerFade_->setStartValue(0.0);
    bannerFade_->setEndValue(1.0);
    banner_->hide();
    bannerTimer_.stop();
    connect(&bannerTimer_, &ClockTimer::timeout, this, &TrainingSessionPlayerScreen::hideBanner);

    buildShortcuts();
    // Neither the sound files nor the catalog's photos hold up the start.
    SoundCues::prepare();
    QTimer::singleShot(0, this, &TrainingSessionPlayerScreen::loadCatalog);
    // Last on purpose: from here on the hooks can run, and refresh() needs the four views, the
    // banner and the labels in place.
    engine_->open();
}

TrainingSessionPlayerScreen::~TrainingSessionPlayerScreen()
{
    // Comes first because refresh() and the handler of the viewer's destroyed signal return once
    // it is set. Stopping the engine or destroying a viewer can then no longer lead to work on
    // half-destroyed widgets.
    closing_ = true;
    engine_->stop();
    bannerTimer_.stop();
    if (photoArea_)
        photoArea_->stopTimer();
}

// Like the other build functions, creates the widgets without their translated texts. The matching
// refresh function fills those in, so a change of language needs no rebuilding.
QWidget* TrainingSessionPlayerScreen::buildCountdown()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("player-countdown"));
    paintBackground(view, kCountdownBackground);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    getReady_ = textLabel(view, QStringLiteral("player-get-ready"), 22, true, AppColors::darkForeground);
    column->addWidget(getReady_);
    countdownNumber_ = textLabel(view, QStringLiteral("player-countdown-number"), 120, true, AppColors::white);
    column->addWidget(countdownNumber_);
    countdownName_ = textLabel(view, QStringLiteral("player-countdown-name"), 26, true, AppColors::white);
    column->addWidget(countdownName_);
    column->addSpacing(18);
    startNow_ = textButton(view, QStringLiteral("player-start-now"), 0xFF90CAF9);
    connect(startNow_, &QPushButton::clicked, this, [this] { engine_->startNow(); });
    column->addWidget(startNow_, 0, Qt::AlignHCenter);
    cancel_ = textButton(view, QStringLiteral("player-cancel"), AppColors::darkForeground);
    // Leaves at once, without the question that confirmExit() asks.
    connect(cancel_, &QPushButton::clicked, this, &TrainingSessionPlayerScreen::closeScreen);
    column->addWidget(cancel_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* TrainingSessionPlayerScreen::buildExercise()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("player-exercise"));
    paintBackground(view, AppColors::white);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topBar_ = new TopBar(QString(), view);
    exerciseBack_ = topBar_->addBack(QString());
    exerciseBack_->setObjectName(QStringLiteral("player-back"));
    connect(exerciseBack_, &QToolButton::clicked, this, &TrainingSessionPlayerScreen::confirmExit);
    // A lasting place in the top bar for the phase selector, which refreshPhaseSelector() deletes
    // and makes anew as the phase changes.
    phaseBox_ = new QWidget(topBar_);
    phaseRow_ = new QHBoxLayout(phaseBox_);
    phaseRow_->setContentsMargins(0, 0, 6, 0);
    topBar_->addTrailing(phaseBox_);
    column->addWidget(topBar_);

    photoArea_ = new SessionPlayerPhotoArea(view);
    connect(photoArea_, &SessionPlayerPhotoArea::viewerRequested, this, &TrainingSessionPlayerScreen::openViewer);
    // The photo area has the stretch and the body below has none, so the photos take whatever
    // height the texts and controls leave.
    column->addWidget(photoArea_, 1);

    auto* body = new QWidget(view);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(24, 12, 24, 16);
    lines->setSpacing(6);
    name_ = textLabel(body, QStringLiteral("player-name"), 26, true, AppColors::seed);
    lines->addWidget(name_);
    auto* description = new ClampedLabel(body);
    description->setObjectName(QStringLiteral("player-description"));
    description->setStyleSheet(QStringLiteral("color: #546E7A;"));
    // refreshExercise() casts this member back to ClampedLabel, a class local to this file, so
    // nothing else may be assigned to it.
    description_ = description;
    lines->addWidget(description_);
    auto* helpRow = new QHBoxLayout();
    helpRow->setSpacing(4);
    helpRow->addStretch(1);
    howToButton_ = textButton(body, QStringLiteral("player-howto"), kActionBlue);
    howToButton_->setIcon(AppIcon::icon(AppIconKind::helpOutline, QColor::fromRgba(kActionBlue), 18));
    connect(howToButton_, &QPushButton::clicked, this, &TrainingSessionPlayerScreen::showHowTo);
    helpRow->addWidget(howToButton_);
    videoButton_ = textButton(body, QStringLiteral("player-video"), kActionBlue);
    videoButton_->setIcon(AppIcon::icon(AppIconKind::smartDisplay, QColor::fromRgba(kActionBlue), 18));
    connect(videoButton_, &QPushButton::clicked, this, &TrainingSessionPlayerScreen::openVideo);
    helpRow->addWidget(videoButton_);
    helpRow->addStretch(1);
    lines->addLayout(helpRow);
    badge_ = textLabel(body, QStringLiteral("player-badge"), 13, true, kActionBlue);
    badge_->setStyleSheet(QStringLiteral("QLabel { color: #1565C0; background: #E3F2FD; border-radius: 11px; padding: 3px 12px; }"));
    badge_->setWordWrap(false);
    lines->addWidget(badge_, 0, Qt::AlignHCenter);
    figure_ = textLabel(body, QStringLiteral("player-figure"), 64, true, AppColors::seed);
    figure_->setWordWrap(false);
    lines->addWidget(figure_);
    details_ = textLabel(body, QStringLiteral("player-details"), 15, false, AppColors::softText);
    lines->addWidget(details_);
    note_ = textLabel(body, QStringLiteral("player-note"), 14, false, AppColors::helpText);
    QFont italic = note_->font();
    italic.setItalic(true);
    note_->setFont(italic);
    lines->addWidget(note_);
    lines->addSpacing(8);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(12);
    previous_ = circleButton(body, QStringLiteral("player-previous"), AppIconKind::skipPrevious, QString());
    connect(previous_, &QToolButton::clicked, this, [this] { engine_->previous(); });
    controls->addWidget(previous_);
    main_ = bigButton(body, QStringLiteral("player-main"), kPauseColour);
    // One button for two jobs, decided at the click from the current step: a timed step is paused
    // or resumed, an untimed one is finished. refreshExercise() picks the label and the colour by
    // the same test, so the two must stay in agreement.
    connect(main_, &QPushButton::clicked, this, [this] {
        if (engine_->isTimed(engine_->index()))
            engine_->togglePause();
        else
            engine_->finishStep();
    });
    controls->addWidget(main_, 1);
    addTime_ = bigButton(body, QStringLiteral("player-add-time"), 0xFFECEFF1, AppColors::seed);
    addTime_->setText(QStringLiteral("+20s"));
    // Undoes the expanding width that bigButton() sets, so the spare width of the row goes to
    // main_.
    addTime_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addTime_->setFixedHeight(kCircleSide);
    connect(addTime_, &QPushButton::clicked, this, [this] { engine_->addTime(); });
    controls->addWidget(addTime_);
    next_ = circleButton(body, QStringLiteral("player-next"), AppIconKind::skipNext, QString());
    connect(next_, &QToolButton::clicked, this, [this] { engine_->skipExercise(); });
    controls->addWidget(next_);
    lines->addLayout(controls);
    column->addWidget(body);
    return view;
}

QWidget* TrainingSessionPlayerScreen::buildRest()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("player-rest"));
    paintBackground(view, kRestBackground);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(8, 8, 8, 24);
    column->setSpacing(10);
    auto* top = new QHBoxLayout();
    restBack_ = backArrow(view, QStringLiteral("player-rest-back"), QString());
    connect(restBack_, &QToolButton::clicked, this, &TrainingSessionPlayerScreen::confirmExit);
    top->addWidget(restBack_);
    top->addStretch(1);
    column->addLayout(top);
    column->addStretch(1);
    restTitle_ = textLabel(view, QStringLiteral("player-rest-title"), 26, true, 0xFFBBDEFB);
    column->addWidget(restTitle_);
    restTime_ = textLabel(view, QStringLiteral("player-rest-time"), 96, true, AppColors::white);
    restTime_->setWordWrap(false);
    column->addWidget(restTime_);
    restNext_ = textLabel(view, QStringLiteral("player-rest-next"), 18, false, AppColors::white);
    column->addWidget(restNext_);
    column->addSpacing(16);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // White with an alpha of 0x33, or 51 of 255, is 20 % opaque, so the blue of the view shows
    // through and the white skip button stands out beside it.
    restAdd_ = bigButton(view, QStringLiteral("player-rest-add"), 0x33FFFFFF);
    restAdd_->setText(QStringLiteral("+20s"));
    connect(restAdd_, &QPushButton::clicked, this, [this] { engine_->addTime(); });
    restPause_ = bigButton(view, QStringLiteral("player-rest-pause"), 0x33FFFFFF);
    connect(restPause_, &QPushButton::clicked, this, [this] { engine_->togglePause(); });
    restSkip_ = bigButton(view, QStringLiteral("player-rest-skip"), AppColors::white, kRestBackground);
    connect(restSkip_, &QPushButton::clicked, this, [this] { engine_->skipRest(); });
    for (QPushButton* b : { restAdd_, restPause_, restSkip_ })
        row->addWidget(b, 1);
    column->addLayout(row);
    repeat_ = textButton(view, QStringLiteral("player-rest-repeat"), AppColors::white);
    repeat_->setIcon(AppIcon::icon(AppIconKind::replay, Qt::white, 18));
    connect(repeat_, &QPushButton::clicked, this, [this] { engine_->repeat(); });
    column->addWidget(repeat_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* TrainingSessionPlayerScreen::buildDone()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("player-done"));
    paintBackground(view, kDoneBackground);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(18);
    column->addStretch(1);
    auto* trophy = new QLabel(view);
    trophy->setPixmap(AppIcon::pixmap(AppIconKind::trophy, QColor(0xFF, 0xD5, 0x4F), 96));
    trophy->setAlignment(Qt::AlignCenter);
    column->addWidget(trophy);
    doneText_ = textLabel(view, QStringLiteral("player-done-text"), 28, true, AppColors::white);
    column->addWidget(doneText_);
    column->addSpacing(12);
    close_ = bigButton(view, QStringLiteral("player-close"), AppColors::white, kDoneBackground);
    connect(close_, &QPushButton::clicked, this, &TrainingSessionPlayerScreen::closeScreen);
    column->addWidget(close_);
    column->addStretch(1);
    return view;
}

// Binds the keys to methods that choose the action from the phase. A matching shortcut is taken
// before the focused button sees the key, so Space pauses even when a button has the focus,
// instead of pressing it.
void TrainingSessionPlayerScreen::buildShortcuts()
{
    auto add = [this](const QKeySequence& keys, void (TrainingSessionPlayerScreen::*action)()) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work while the focus is on this screen or one of its children, so another page
        // or window that holds the focus is not disturbed.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_Space), &TrainingSessionPlayerScreen::keyPause);
    add(QKeySequence(Qt::Key_Right), &TrainingSessionPlayerScreen::keySkip);
    add(QKeySequence(Qt::Key_Left), &TrainingSessionPlayerScreen::keyBack);
    add(QKeySequence(Qt::Key_Return), &TrainingSessionPlayerScreen::keyConfirm);
    // The Enter key of the number pad has a key code of its own and needs a second shortcut.
    add(QKeySequence(Qt::Key_Enter), &TrainingSessionPlayerScreen::keyConfirm);
}

// Goes to the engine in every phase and for untimed steps too, where main_ pauses timed steps
// only.
void TrainingSessionPlayerScreen::keyPause() { engine_->togglePause(); }

// One key moves forward in each phase, by the same call as that view's own button: a countdown
// starts the exercise now, an exercise is skipped whole and a rest is cut short. With no default
// case, a compiler can warn when a new phase is not handled.
void TrainingSessionPlayerScreen::keySkip()
{
    switch (engine_->phase()) {
    case SessionEngine::Phase::countdown: engine_->startNow(); break;
    case SessionEngine::Phase::exercise: engine_->skipExercise(); break;
    case SessionEngine::Phase::rest: engine_->skipRest(); break;
    case SessionEngine::Phase::done: break;
    }
}

void TrainingSessionPlayerScreen::keyBack() { engine_->previous(); }

// Finishes the step whether it is timed or not, unlike main_, which pauses a timed one. During the
// countdown and the rest the key does nothing.
void TrainingSessionPlayerScreen::keyConfirm()
{
    if (engine_->phase() == SessionEngine::Phase::exercise)
        engine_->finishStep();
    else if (engine_->phase() == SessionEngine::Phase::done)
        closeScreen();
}

QWidget* TrainingSessionPlayerScreen::currentView() const { return views_->currentWidget(); }

SessionPlayerPhotoViewer* TrainingSessionPlayerScreen::viewer() const { return viewer_; }

AlertDialog* TrainingSessionPlayerScreen::openDialog() const { return dialog_; }

BottomSheet* TrainingSessionPlayerScreen::howToSheet() const { return howTo_; }

QString TrainingSessionPlayerScreen::bannerText() const
{
    // isHidden() tells whether the banner itself was hidden, not whether it can be seen, so the
    // text is also reported while the screen as a whole is not on display.
    return banner_->isHidden() ? QString() : bannerLabel_->text();
}

// The entry point for repainting, called by the engine's changed hook and after a change of
// language. Each case fills its view before switching to it, so the view does not appear with the
// texts of an earlier step. The finished phase also takes down a banner whose timer is still
// running.
void TrainingSessionPlayerScreen::refresh()
{
    if (closing_)
        return;
    switch (engine_->phase()) {
    case SessionEngine::Phase::countdown: refreshCountdown(); views_->setCurrentWidget(countdown_); break;
    case SessionEngine::Phase::exercise: refreshExercise(); views_->setCurrentWidget(exercise_); break;
    case SessionEngine::Phase::rest: refreshRest(); views_->setCurrentWidget(rest_); break;
    case SessionEngine::Phase::done:
        refreshDone();
        views_->setCurrentWidget(done_);
        hideBanner();
        break;
    }
    // The banner and the stack are siblings, so the banner is put back in front after the view has
    // changed.
    if (!banner_->isHidden())
        banner_->raise();
}

void TrainingSessionPlayerScreen::refreshCountdown()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    getReady_->setText(t.trainPlayerGetReady());
    countdownNumber_->setText(QString::number(engine_->remaining()));
    countdownName_->setText(engine_->exerciseOf(engine_->index()).name);
    startNow_->setText(t.trainPlayerStartNow());
    cancel_->setText(LocaleCase::upper(t, t.commonCancel()));
}

// A step is one set, not one exercise: an exercise done in three sets comes as three steps with
// setNo 1 to 3 and setCount 3. The title therefore counts exercises and the badge counts sets.
// Fields the exercise lacks hide their widgets, so the body shrinks and the photos gain the room.
void TrainingSessionPlayerScreen::refreshExercise()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    const int index = engine_->index();
    const SessionStep& step = engine_->steps()[index];
    const SheetExercise& ex = engine_->exerciseOf(index);
    const bool timed = engine_->isTimed(index);

    exerciseBack_->setToolTip(t.trainPlayerLeaveTooltip());
    exerciseBack_->setAccessibleName(t.trainPlayerLeaveTooltip());
    // Counted in exercises: the sets of one exercise carry their own badge.
    topBar_->setTitle(t.trainPlayerExerciseOf(engine_->exerciseNumberOf(index), engine_->exerciseCount()));
    refreshPhaseSelector();

    name_->setText(ex.name);
    const QString description = ex.description.value_or(QString());
    static_cast<ClampedLabel*>(description_)->setFullText(firstParagraph(description));
    description_->setVisible(!description.trimmed().isEmpty());
    // The button is offered when the sheet behind it would have something to show besides the
    // name: a description or muscles.
    const bool muscles = !ex.musclesPrimary.isEmpty() || !ex.musclesSecondary.isEmpty();
    howToButton_->setText(t.trainPlayerHowTo());
    howToButton_->setVisible(!description.trimmed().isEmpty() || muscles);
    videoButton_->setText(t.trainVideoOpen());
    videoButton_->setVisible(ex.videoUrl && !ex.videoUrl->trimmed().isEmpty());
    badge_->setText(t.trainPlayerSetBadge(step.setNo, step.setCount));
    badge_->setVisible(step.setCount > 1);

    // The large figure shows what ends the step: the clock for a timed one, else the repetitions,
    // else a general word. An untimed step with 12 repetitions shows ×12. A timed one with 12
    // repetitions shows the clock, and the 12 moves to the details line below.
    if (timed)
        figure_->setText(SessionEngine::clockText(engine_->remaining()));
    else if (ex.reps)
        figure_->setText(QStringLiteral("\u00D7") + QString::number(*ex.reps));
    else
        figure_->setText(t.trainPlayerPerform());

    QStringList parts;
    // The number of sets is listed only when the exercise was not split into steps; otherwise the
    // badge already gives it.
    if (ex.sets && step.setCount == 1)
        parts << t.trainPlayerSetsLabel(*ex.sets);
    if (ex.reps && timed)
        parts << t.trainPlayerRepsLabel(*ex.reps);
    if (const std::optional<QString> load = ex.loadLabel())
        parts << *load;
    if (ex.rpe)
        parts << QStringLiteral("RPE ") + QString::number(*ex.rpe);
    details_->setText(parts.join(QStringLiteral(" \u00B7 ")));
    details_->setVisible(!parts.isEmpty());
    const QString note = ex.note.value_or(QString()).trimmed();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());

    // The first step has none before it. The Left key does not look at this button and calls
    // previous() all the same.
    previous_->setEnabled(index > 0);
    previous_->setToolTip(t.commonBack());
    next_->setToolTip(t.trainPlayerSkip());
    if (timed) {
        main_->setText(engine_->paused() ? t.trainPlayerResume() : t.trainPlayerPause());
        recolour(main_, engine_->paused() ? kResumeColour : kPauseColour);
    } else {
        main_->setText(step.setCount == 1 ? t.trainPlayerDone() : t.trainPlayerSetDone());
        recolour(main_, kDoneColour);
    }
    addTime_->setVisible(timed);
}

// Shows the current phase in the top bar: as a menu when there are two or more phases to jump to,
// as a plain label with fewer, and not at all when the step has no phase and there is nowhere to
// jump. It runs with each refresh of the exercise view, so it rebuilds only when its key has
// changed.
void TrainingSessionPlayerScreen::refreshPhaseSelector()
{
    const int index = engine_->index();
    const AppLocalizations& t = AppLocale::textsOf(this);
    const std::optional<QString>& phase = engine_->steps()[index].phase;
    const QList<SessionEngine::PhaseJump> jumps = engine_->phaseJumps();
    const QString label = phaseLabel(t, phase);
    // The key is the label and the number of jumps, such as "Warm-up|3". While it stays the same
    // the control is kept, so an open menu is not destroyed by the next refresh.
    const QString key = label + QLatin1Char('|') + QString::number(jumps.size());
    if (phaseSelector_ && phaseSelector_->property("key").toString() == key)
        return;
    // Deleting the widget also takes it out of phaseRow_, so the box holds one selector at most.
    delete phaseSelector_;
    phaseSelector_ = nullptr;
    const bool hasPhase = phase && !phase->isEmpty();
    if (!hasPhase && jumps.isEmpty()) {
        // The box has just lost its content or never had any, so the bar must share out its sides
        // again.
        topBar_->balanceSides();
        return;
    }
    if (jumps.size() < 2) {
        auto* plain = textLabel(phaseBox_, QStringLiteral("player-phase"), 14, true, AppColors::white);
        plain->setWordWrap(false);
        plain->setText(label);
        phaseSelector_ = plain;
    } else {
        auto* button = new QToolButton(phaseBox_);
        button->setObjectName(QStringLiteral("player-phase"));
        // A step without a phase can still belong to a sheet that has several; the button then
        // carries a general word instead of an empty label.
        button->setText(hasPhase ? label : t.trainPlayerPhases());
        button->setIcon(AppIcon::icon(AppIconKind::dropDown, Qt::white, 18));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Puts the arrow after the text; from left to right the icon would come first.
        button->setLayoutDirection(Qt::RightToLeft);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolTip(t.trainPlayerGoToPhase());
        button->setCursor(Qt::PointingHandCursor);
        // The button draws its own arrow icon, so the one the style adds for a menu is suppressed.
        button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; border: none; padding: 4px 6px; }"
                                             "QToolButton::menu-indicator { image: none; width: 0; }"));
        auto* menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("player-phase-menu"));
        menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 18px 0 8px; }"));
        for (const SessionEngine::PhaseJump& jump : jumps) {
            const bool current = hasPhase && jump.phase == *phase;
            QAction* item = menu->addAction(
                AppIcon::icon(current ? AppIconKind::radioOn : AppIconKind::radioUnchecked,
                    current ? QColor::fromRgba(kActionBlue) : QColor::fromRgba(AppColors::muted), 20),
                TrainingLabels::trainingPhase(t, jump.phase));
            QFont font = item->font();
            font.setBold(current);
            item->setFont(font);
            // Copied for the lambda, since jump refers into a list that is gone when this function
            // returns.
            const int target = jump.step;
            connect(item, &QAction::triggered, this, [this, target] { jumpToPhase(target); });
        }
        button->setMenu(menu);
        phaseSelector_ = button;
    }
    // Kept on the widget itself, so the key disappears with it and a new selector cannot be
    // compared with an old one's key.
    phaseSelector_->setProperty("key", key);
    phaseRow_->addWidget(phaseSelector_);
    // Shown and measured anew before the bar sizes its sides: a hidden control, or the
    // box's size from before, would cut the phase's name to the width of a button.
    phaseSelector_->show();
    phaseBox_->updateGeometry();
    topBar_->balanceSides();
}

void TrainingSessionPlayerScreen::refreshRest()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    restBack_->setToolTip(t.trainPlayerLeaveTooltip());
    restBack_->setAccessibleName(t.trainPlayerLeaveTooltip());
    restTitle_->setText(t.trainPlayerRest());
    restTime_->setText(SessionEngine::clockText(engine_->remaining()));
    // During a rest the engine's index still stands on the step just done, so the one to announce
    // is the next. With 6 steps, index 4 announces step 5; index 5 gives 6, which is past the end,
    // and the line is hidden.
    const int following = engine_->index() + 1;
    if (following < engine_->stepCount()) {
        const SessionStep& step = engine_->steps()[following];
        const QString name = engine_->exerciseOf(following).name;
        // A step that is one of several sets is announced with its set number, so the user can
        // tell another set of the same exercise from a new one.
        restNext_->setText(step.setCount == 1 ? t.trainPlayerNext(name) : t.trainPlayerNextSet(name, step.setNo, step.setCount));
        restNext_->show();
    } else {
        restNext_->hide();
    }
    restPause_->setText(engine_->paused() ? t.trainPlayerResume() : t.trainPlayerPause());
    restSkip_->setText(t.trainPlayerSkip());
    repeat_->setText(t.trainPlayerRepeat());
}

void TrainingSessionPlayerScreen::refreshDone()
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    // A sheet without steps gets a text of its own here, since no workout was completed.
    doneText_->setText(engine_->stepCount() == 0 ? t.trainChecklistNoExercises() : t.trainWorkoutComplete());
    close_->setText(LocaleCase::upper(t, t.commonClose()));
}

// May be called while an earlier banner is still up: the text is replaced, and both the fade and
// the timer start over. The size is taken after the text is set, because the centring in
// placeBanner() depends on it.
void TrainingSessionPlayerScreen::showBanner(const QString& phase)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    bannerPhase_ = phase;
    bannerLabel_->setText(LocaleCase::upper(t, TrainingLabels::trainingPhase(t, phase)));
    banner_->adjustSize();
    placeBanner();
    banner_->show();
    banner_->raise();
    bannerFade_->stop();
    // The opacity goes to 0 before the event loop can paint, so the banner does not flash at full
    // strength ahead of its fade.
    bannerOpacity_->setOpacity(0.0);
    bannerFade_->start();
    bannerTimer_.start(kBannerTime);
}

// Serves the timer as well as the finished phase, so it must also cope with a banner that is
// already hidden; then each of these calls changes nothing.
void TrainingSessionPlayerScreen::hideBanner()
{
    bannerTimer_.stop();
    bannerFade_->stop();
    bannerPhase_.clear();
    banner_->hide();
}

void TrainingSessionPlayerScreen::placeBanner()
{
    banner_->adjustSize();
    // Centred under the top bar: in a screen 400 wide, a banner of 160 starts at (400 - 160) / 2 =
    // 120.
    banner_->move((width() - banner_->width()) / 2, TopBar::kHeight + 14);
}

void TrainingSessionPlayerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

void TrainingSessionPlayerScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still at work, before the engine or the
    // views exist.
    if (!engine_ || !views_)
        return;
    // The texts follow the language of the window the screen was opened in.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
        // Removed so that refresh() has to build it anew. Its key holds just the label and a
        // count, which can be the same in both languages while the menu and the tooltip differ.
        delete phaseSelector_;
        phaseSelector_ = nullptr;
        refresh();
    }
}

// Gives the photo area the pictures of the new step. Before the catalog has arrived photos_ works
// without it, and loadCatalog() makes up for that afterwards.
void TrainingSessionPlayerScreen::stepStarted(int step)
{
    if (!photoArea_)
        return;
    photoArea_->showPhotos(SessionPhotos::decodeAll(photos_.photosFor(engine_->exerciseOf(step))));
}

// Stops the carousel before closing the viewer, so nothing advances between two steps.
// stepStarted() brings the next pictures.
void TrainingSessionPlayerScreen::stepEnded()
{
    if (photoArea_)
        photoArea_->stopTimer();
    closeViewerIfOpen();
}

void TrainingSessionPlayerScreen::loadCatalog()
{
    if (closing_)
        return;
    photos_.setCatalog(TrainingSheetService::loadCatalog());
    catalogLoaded_ = true;
    // The pictures are renewed only for an exercise on display. In the other phases the next
    // stepStarted() uses the catalog anyway. The step count is tested first because an empty sheet
    // has no exercise to ask for.
    if (engine_->stepCount() > 0 && engine_->phase() == SessionEngine::Phase::exercise)
        photoArea_->reloadPhotos(SessionPhotos::decodeAll(photos_.photosFor(engine_->exerciseOf(engine_->index()))));
}

void TrainingSessionPlayerScreen::openViewer(int photo)
{
    const QList<QImage>& images = photoArea_->images();
    if (images.isEmpty() || viewer_)
        return;
    // Checked before the carousel is told of a viewer; otherwise, with no navigator, it would be
    // held for a viewer that does not open.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    photoArea_->setViewerOpen(true);
    // The wanted photo is brought into range: with 3 images, 7 becomes 2 and -1 becomes 0. This
    // needs at least one image, which the check above ensures, since std::clamp requires its lower
    // bound not to exceed the upper. The viewer is made without a parent and handed to the
    // navigator by push().
    auto* viewer = new SessionPlayerPhotoViewer(images, std::clamp(photo, 0, int(images.size()) - 1));
    viewer_ = viewer;
    connect(viewer, &SessionPlayerPhotoViewer::closeRequested, this, &TrainingSessionPlayerScreen::closeViewerIfOpen);
    // However the viewer goes (its close button, a back request, the end of the step),
    // the carousel takes up its advance again.
    connect(viewer, &QObject::destroyed, this, [this] {
        if (closing_ || !photoArea_)
            return;
        photoArea_->setViewerOpen(false);
        // A viewer closed by the end of its step leaves the carousel held.
        if (engine_->phase() == SessionEngine::Phase::exercise)
            photoArea_->restartTimer();
    });
    navigator->push(viewer);
}

// Called when the step ends, when the viewer asks to close and when the screen closes, so it has
// to accept that there is no viewer. It does not restart the carousel; the destroyed handler in
// openViewer() does so if an exercise is still on.
void TrainingSessionPlayerScreen::closeViewerIfOpen()
{
    if (!viewer_)
        return;
    SessionPlayerPhotoViewer* viewer = viewer_;
    // Cleared before the viewer goes, so a call that comes back here while it is being closed
    // finds nothing left to do.
    viewer_ = nullptr;
    photoArea_->setViewerOpen(false);
    PageNavigator* navigator = PageNavigator::of(this);
    // pop() removes whatever page is on top, so it is used only when that is the viewer. With
    // another page above it, or no navigator, the viewer is deleted directly instead.
    if (navigator && navigator->top() == viewer)
        navigator->pop();
    else
        viewer->deleteLater();
}

void TrainingSessionPlayerScreen::showHowTo()
{
    // At most one sheet is open at a time, and only during an exercise. The session is not paused
    // for it, so a running clock goes on behind the sheet.
    if (engine_->phase() != SessionEngine::Phase::exercise || howTo_)
        return;
    const SheetExercise& ex = engine_->exerciseOf(engine_->index());
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("player-howto-sheet"));
    sheet->setDraggableHeights(0.7, 0.4, 0.95);
    QWidget* content = sheet->content();
    auto* name = textLabel(content, QStringLiteral("player-howto-name"), 24, true, AppColors::seed);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    name->setText(ex.name);
    sheet->column()->addWidget(name);
    MuscleSelection muscles { ex.musclesPrimary, ex.musclesSecondary };
    if (!muscles.isEmpty()) {
        auto* chips = new MuscleChips(muscles, false, content);
        chips->setObjectName(QStringLiteral("player-howto-muscles"));
        sheet->column()->addWidget(chips);
    }
    // Each paragraph gets a label of its own. Extra blank lines leave empty pieces, which are
    // skipped: "A\n\n\n\nB" splits into "A", "" and "B" and yields two labels. A missing
    // description yields none.
    for (const QString& paragraph : ex.description.value_or(QString()).split(QStringLiteral("\n\n"))) {
        const QString text = paragraph.trimmed();
        if (text.isEmpty())
            continue;
        auto* label = textLabel(content, QStringLiteral("player-howto-paragraph"), 15, false, AppColors::bodyText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(text);
        sheet->column()->addSpacing(6);
        sheet->column()->addWidget(label);
    }
    howTo_ = sheet;
    sheet->openSheet();
}

void TrainingSessionPlayerScreen::openVideo()
{
    if (engine_->phase() != SessionEngine::Phase::exercise)
        return;
    const SheetExercise& ex = engine_->exerciseOf(engine_->index());
    // Sheets come from backups and shared teams too: only a link the forms would
    // accept (a web page, http or https) leaves the application.
    const std::optional<QString> link = TrainingFields::normalizeVideoUrl(ex.videoUrl);
    // A link that does not pass and a launcher that fails end in the same way, with the notice
    // below.
    if (link && UrlLauncher::openWebPage(QUrl(*link)))
        return;
    if (closing_)
        return;
    if (NoticeHost* host = NoticeHost::of(this)) {
        Notice notice;
        notice.text = AppLocale::textsOf(this).trainVideoOpenFailed();
        host->show(notice);
    }
}

// Returns true when the request was dealt with here, by asking. A finished session has nothing to
// lose, so false leaves the closing to the caller.
bool TrainingSessionPlayerScreen::handleBack()
{
    if (engine_->phase() == SessionEngine::Phase::done)
        return false;
    confirmExit();
    return true;
}

// Holds the session while the question is open. Continuing restores the pause state from before,
// finishing early goes on to the engine, and leaving closes the screen.
void TrainingSessionPlayerScreen::confirmExit()
{
    // A second dialog on top of the first would find the engine already paused by the first one
    // and take that for the user's own pause, so staying would not resume the session.
    if (dialog_ || engine_->phase() == SessionEngine::Phase::done)
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool wasPaused = engine_->paused();
    engine_->setPaused(true);
    auto* dialog = new AlertDialog(
        t.trainPlayerLeaveTitle(), t.trainPlayerLeaveBody(engine_->exerciseNumberOf(engine_->index()), engine_->exerciseCount()), this);
    dialog->setObjectName(QStringLiteral("player-exit-dialog"));
    const QPointer<TrainingSessionPlayerScreen> self(this);
    // Restores the earlier state instead of simply resuming: a session the user had paused before
    // going back stays paused. The screen may be gone or closing by the time an answer comes,
    // hence both checks.
    auto stay = [self, wasPaused] {
        if (self && !self->closing_)
            self->engine_->setPaused(wasPaused);
    };
    dialog->addButton(t.trainPlayerContinue(), AlertDialog::ButtonStyle::text, stay);
    dialog->addButton(t.trainPlayerFinish(), AlertDialog::ButtonStyle::text, [self] {
        if (self && !self->closing_)
            self->engine_->finishEarly();
    });
    dialog->addButton(t.trainPlayerExit(), AlertDialog::ButtonStyle::text, [self] {
        if (self)
            self->closeScreen();
    }, QColor::fromRgba(AppColors::danger));
    // Dismissing the dialog without a button counts as staying; otherwise the session would remain
    // paused with no visible reason.
    dialog->setOnDismiss(stay);
    dialog_ = dialog;
    dialog->open();
}

// Asks before moving to another phase, with the engine paused so that the current step cannot run
// out behind the question. A target equal to the current step or outside 0 to stepCount() - 1 is
// ignored, as is a request while another dialog is open.
void TrainingSessionPlayerScreen::jumpToPhase(int step)
{
    if (dialog_ || step == engine_->index() || step < 0 || step >= engine_->stepCount())
        return;
    const AppLocalizations& t = AppLocale::textsOf(this);
    const bool wasPaused = engine_->paused();
    engine_->setPaused(true);
    const QString label = phaseLabel(t, engine_->steps()[step].phase);
    // The dialogs count exercises as the title does; a set is never called an exercise.
    const int number = engine_->exerciseNumberOf(step);
    // The wording depends on the direction, judged by steps: from step 5, a target of 9 is forward
    // and 2 is back. The number in the text counts exercises, so it can be lower than the step's.
    const QString body = step > engine_->index() ? t.trainPlayerJumpForward(label, number, engine_->exerciseCount())
                                                 : t.trainPlayerJumpBack(label, number, engine_->exerciseCount());
    auto* dialog = new AlertDialog(t.trainPlayerJumpTitle(label), body, this);
    dialog->setObjectName(QStringLiteral("player-jump-dialog"));
    const QPointer<TrainingSessionPlayerScreen> self(this);
    auto no = [self, wasPaused] {
        if (self && !self->closing_)
            self->engine_->setPaused(wasPaused);
    };
    dialog->addButton(LocaleCase::upper(t, t.commonCancel()), AlertDialog::ButtonStyle::text, no);
    dialog->addButton(t.trainPlayerGo(), AlertDialog::ButtonStyle::filled, [self, step] {
        if (self && !self->closing_)
            self->engine_->jumpTo(step);
    });
    dialog->setOnDismiss(no);
    dialog_ = dialog;
    dialog->open();
}

// Runs once; a second request while the screen is going returns at once. The timers are stopped
// here and not left to the destructor, because the deletion may come later and a sound or a tick
// could still occur until then.
void TrainingSessionPlayerScreen::closeScreen()
{
    if (closing_)
        return;
    closing_ = true;
    engine_->stop();
    bannerTimer_.stop();
    photoArea_->stopTimer();
    // Must come before the test below: while the viewer is on top, this screen is not, and it
    // would be deleted directly although it still sits in the navigator's stack. closing_ is
    // already set, so the viewer's destroyed handler does not start the carousel again.
    closeViewerIfOpen();
    PageNavigator* navigator = PageNavigator::of(this);
    if (navigator && navigator->top() == this)
        navigator->pop();
    else
        deleteLater();
}
