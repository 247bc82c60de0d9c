/*
 * Shows the sound settings and applies a change as soon as it is made. settings_ holds the current
 * values: a control makes a changed copy of them and passes it to apply, which keeps it in
 * settings_, has refresh redraw the controls, hands it to SoundCues and may play a cue. buildBody
 * creates the controls without their values and ends with refresh, so settings_ must be loaded
 * before the first build. The listen and test buttons go straight to SoundCues and change no
 * setting.
 */
#include "features/settings/SoundSettingsScreen.h"

#include "features/settings/SettingsSwitch.h"
#include "core/AppIcon.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/SoundLabels.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// refresh writes this colour out a second time as rgba(0,137,123,0.08), 0x89 being 137 and 0x7B
// being 123; a new accent has to be changed in both places.
constexpr QRgb kAccent = 0xFF00897B;

QLabel* text(const QString& value, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return label;
}

// The rule names the frame because QLabel is a QFrame too; a plain QFrame rule would box the
// labels in the card.
QFrame* card(const QString& name)
{
    auto* frame = new QFrame();
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 14px; }")
                             .arg(name, QColor::fromRgba(AppColors::outline).name()));
    return frame;
}

QLabel* cardLabel(const QString& value, QWidget* parent)
{
    QLabel* label = text(value, QString(), parent);
    label->setProperty("look", QStringLiteral("groupTitle"));
    return label;
}

QLabel* cardHint(const QString& value, QWidget* parent)
{
    QLabel* label = text(value, QString(), parent);
    label->setProperty("look", QStringLiteral("helpText"));
    return label;
}

// A switch with its title and subtitle.
QWidget* switchRow(SettingsSwitch* toggle, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(text(title, QStringLiteral("color: %1; font-size: 15px; font-weight: 700;")
                                     .arg(QColor::fromRgba(AppColors::seed).name()), row));
    texts->addWidget(text(subtitle, QStringLiteral("color: %1; font-size: 12px;")
                                        .arg(QColor::fromRgba(AppColors::muted).name()), row));
    layout->addLayout(texts, 1);
    // The switch was made by the caller without a parent; the row takes it over here and then owns
    // it.
    toggle->setParent(row);
    toggle->setAccessibleName(title);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

SoundSettingsScreen::SoundSettingsScreen(QWidget* parent) : SettingsPage(parent)
{
    setObjectName(QStringLiteral("soundSettings"));
    SoundCues::prepare();
    settings_ = SoundCues::settings();
    rebuild();
}

QString SoundSettingsScreen::title(const AppLocalizations& t) const { return t.trainSoundTitle(); }

// Rounds instead of cutting off: 0.29 * 100 comes out just below 29 as a double, and a plain cast
// would show 28%.
QString SoundSettingsScreen::percent(double volume)
{
    return QString::number(int(std::lround(volume * 100))) + u'%';
}

QString SoundSettingsScreen::volumeText() const { return percent_ ? percent_->text() : QString(); }

// rows_ holds the start sounds before the end sounds, so a key in both lists would give the start
// row. An unknown key gives null.
QAbstractButton* SoundSettingsScreen::soundRow(const QString& key) const
{
    for (const SoundRow& row : rows_) {
        if (row.key == key)
            return row.row;
    }
    return nullptr;
}

QToolButton* SoundSettingsScreen::listenButton(const QString& key) const
{
    for (const SoundRow& row : rows_) {
        if (row.key == key)
            return row.listen;
    }
    return nullptr;
}

// The indexes follow the order of the tests array in buildBody; the two have to be changed
// together. A cue without a test button gives null.
QAbstractButton* SoundSettingsScreen::testButton(SoundCue cue) const
{
    switch (cue) {
    case SoundCue::tickSoft: return tests_[0];
    case SoundCue::tickStrong: return tests_[1];
    case SoundCue::rest: return tests_[2];
    default: return nullptr;
    }
}

void SoundSettingsScreen::buildBody(QVBoxLayout* column, const AppLocalizations& t)
{
    // The old entries point to widgets of the column being replaced. soundCard appends the new
    // ones, and without the clearing refresh would go on touching rows that are about to be
    // deleted.
    rows_.clear();
    const QColor accent = QColor::fromRgba(kAccent);

    // 1. The two switches.
    QFrame* switches = card(QStringLiteral("soundSwitches"));
    auto* switchColumn = new QVBoxLayout(switches);
    switchColumn->setContentsMargins(16, 10, 14, 10);
    switchColumn->setSpacing(6);
    enabled_ = new SettingsSwitch(accent);
    enabled_->setObjectName(QStringLiteral("soundEnabled"));
    switchColumn->addWidget(switchRow(enabled_, t.trainSoundEnabled(), t.trainSoundEnabledSub(), switches));
    auto* divider = new QFrame(switches);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QColor::fromRgba(AppColors::outline).name()));
    switchColumn->addWidget(divider);
    vibration_ = new SettingsSwitch(accent);
    vibration_->setObjectName(QStringLiteral("soundVibration"));
    switchColumn->addWidget(switchRow(vibration_, t.trainSoundVibration(), t.trainSoundVibrationSub(), switches));
    // clicked comes from the user and not from setChecked, so refresh can set the switch without
    // starting another apply. Turning the sounds on plays the start cue as a sample; turning them
    // off asks for no cue.
    connect(enabled_, &SettingsSwitch::clicked, this, [this](bool on) {
        SoundSettingsChanges change;
        change.enabled = on;
        apply(settings_.copyWith(change), on ? std::optional(SoundCue::start) : std::nullopt);
    });
    connect(vibration_, &SettingsSwitch::clicked, this, [this](bool on) {
        SoundSettingsChanges change;
        change.vibration = on;
        apply(settings_.copyWith(change), std::nullopt);
    });
    column->addWidget(switches);
    column->addSpacing(14);

    // 2. The volume.
    QFrame* volume = card(QStringLiteral("soundVolume"));
    auto* volumeColumn = new QVBoxLayout(volume);
    volumeColumn->setContentsMargins(16, 14, 16, 14);
    volumeColumn->setSpacing(6);
    volumeColumn->addWidget(cardLabel(t.trainSoundVolume(), volume));
    // Only where the cues fall back to the system's sounds is the slider without effect.
    if (!SoundCues::playsFiles())
        volumeColumn->addWidget(cardHint(t.trainSoundVolumeHintSystem(), volume));
    auto* sliderRow = new QHBoxLayout();
    sliderRow->setSpacing(8);
    auto* low = new QLabel(volume);
    low->setPixmap(AppIcon::pixmap(AppIconKind::volumeDown, AppColors::color(AppColors::muted), 20, devicePixelRatioF()));
    auto* high = new QLabel(volume);
    high->setPixmap(AppIcon::pixmap(AppIconKind::volumeUp, AppColors::color(AppColors::muted), 20, devicePixelRatioF()));
    volume_ = new QSlider(Qt::Horizontal, volume);
    volume_->setObjectName(QStringLiteral("soundVolumeSlider"));
    // Ten steps of 10 percent: step 7 stands for a volume of 0.7 and is shown as 70%. The page
    // step of 1 replaces Qt's default of 10, which would jump across the whole range.
    volume_->setRange(0, 10);
    volume_->setPageStep(1);
    volume_->setAccessibleName(t.trainSoundVolume());
    percent_ = text(QString(), QStringLiteral("color: %1; font-size: 14px; font-weight: 700;")
                                   .arg(QColor::fromRgba(AppColors::seed).name()), volume);
    percent_->setObjectName(QStringLiteral("soundVolumePercent"));
    percent_->setWordWrap(false);
    percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(low);
    sliderRow->addWidget(volume_, 1);
    sliderRow->addWidget(high);
    sliderRow->addWidget(percent_);
    volumeColumn->addLayout(sliderRow);
    // While dragging the value is only shown; the end of the drag applies it. A step
    // made with the keyboard is a whole change of its own.
    connect(volume_, &QSlider::valueChanged, this, [this](int step) {
        percent_->setText(percent(step / 10.0));
        // A drag from 3 to 8 passes through here as the value changes and stops at this return; an
        // arrow key from 3 to 4 goes on and applies 0.4.
        if (volume_->isSliderDown())
            return;
        SoundSettingsChanges change;
        change.volume = step / 10.0;
        const bool audible = settings_.enabled;
        apply(settings_.copyWith(change), audible ? std::optional(SoundCue::tickStrong) : std::nullopt);
    });
    // Applies the whole drag once, with the value it ended on. Letting go of the handle without
    // having moved it comes here as well, so the same volume is applied again.
    connect(volume_, &QSlider::sliderReleased, this, [this] {
        SoundSettingsChanges change;
        change.volume = volume_->value() / 10.0;
        const bool audible = settings_.enabled;
        apply(settings_.copyWith(change), audible ? std::optional(SoundCue::tickStrong) : std::nullopt);
    });
    column->addWidget(volume);
    column->addSpacing(14);

    // 3 and 4. The start and end sounds.
    column->addWidget(soundCard(t.trainSoundStartLabel(), t.trainSoundStartHint(), SoundSettings::startSounds(), true, t));
    column->addSpacing(14);
    column->addWidget(soundCard(t.trainSoundDoneLabel(), t.trainSoundDoneHint(), SoundSettings::doneSounds(), false, t));
    column->addSpacing(14);

    // 5. The other cues.
    QFrame* others = card(QStringLiteral("soundOthers"));
    auto* othersColumn = new QVBoxLayout(others);
    othersColumn->setContentsMargins(16, 14, 16, 14);
    othersColumn->setSpacing(6);
    othersColumn->addWidget(cardLabel(t.trainSoundOthersLabel(), others));
    othersColumn->addWidget(cardHint(t.trainSoundOthersHint(), others));
    auto* testRow = new QHBoxLayout();
    testRow->setSpacing(8);
    const std::pair<QString, SoundCue> tests[3] = {{t.trainSoundTestCountdown(), SoundCue::tickSoft},
                                                    {t.trainSoundTestLastSeconds(), SoundCue::tickStrong},
                                                    {t.trainSoundTestRest(), SoundCue::rest}};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(tests[i].first, others);
        button->setProperty("look", QStringLiteral("outlined"));
        button->setMinimumHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        const SoundCue cue = tests[i].second;
        // Leaves settings_ alone; the cue is captured by value since the table ends with this
        // method.
        connect(button, &QPushButton::clicked, this, [cue] { SoundCues::play(cue); });
        testRow->addWidget(button);
        tests_[i] = button;
    }
    testRow->addStretch(1);
    othersColumn->addLayout(testRow);
    column->addWidget(others);

    refresh();
}

// Builds the card for the start sounds or the end sounds; `start` decides which setting a click
// changes and which cue it plays. Every row is also entered in rows_, where refresh and the
// lookups by key find it.
QWidget* SoundSettingsScreen::soundCard(const QString& label, const QString& hint, const QStringList& keys, bool start,
                                        const AppLocalizations& t)
{
    QFrame* frame = card(start ? QStringLiteral("soundStart") : QStringLiteral("soundDone"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(cardLabel(label, frame));
    column->addWidget(cardHint(hint, frame));
    column->addSpacing(4);
    for (const QString& key : keys) {
        auto* row = new QPushButton(frame);
        row->setObjectName(QStringLiteral("sound-") + key);
        // A click flips the row's own checked state, so clicking the chosen row would clear it.
        // The refresh inside apply sets the rows from settings_ again, which checks it once more,
        // or clears the row chosen before.
        row->setCheckable(true);
        row->setAutoExclusive(false);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(48);
        row->setAccessibleName(SoundLabels::soundName(t, key));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 4, 6, 4);
        layout->setSpacing(10);
        auto* mark = new QLabel(row);
        mark->setObjectName(QStringLiteral("mark"));
        // The mark and the name pass the mouse on to the row. The listen button keeps its clicks,
        // so listening to a sound does not choose it.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* name = text(SoundLabels::soundName(t, key), QString(), row);
        name->setObjectName(QStringLiteral("name"));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        name->setWordWrap(false);
        auto* listen = new QToolButton(row);
        listen->setObjectName(QStringLiteral("listen-") + key);
        listen->setIcon(AppIcon::icon(AppIconKind::play, QColor::fromRgba(kAccent), 22));
        listen->setIconSize(QSize(22, 22));
        listen->setToolTip(t.trainSoundListen());
        listen->setAccessibleName(t.trainSoundListen());
        listen->setAutoRaise(true);
        listen->setCursor(Qt::PointingHandCursor);
        layout->addWidget(mark);
        layout->addWidget(name, 1);
        layout->addWidget(listen);
        connect(row, &QPushButton::clicked, this, [this, key, start] {
            SoundSettingsChanges change;
            if (start)
                change.startSound = key;
            else
                change.doneSound = key;
            const bool audible = settings_.enabled;
            apply(settings_.copyWith(change),
                  audible ? std::optional(start ? SoundCue::start : SoundCue::done) : std::nullopt);
        });
        // Asks for this row's sound by its key, whichever one is chosen and without a look at
        // settings_.enabled here.
        connect(listen, &QToolButton::clicked, this, [key, start] {
            SoundCues::preview(start ? SoundCues::startAsset(key) : SoundCues::doneAsset(key));
        });
        column->addWidget(row);
        rows_.push_back({key, start, row, listen});
    }
    return frame;
}

// The controls follow at once, before the settings are stored. SoundCues gets the new settings
// before the cue is played, so that the cue can follow the new sound or volume. When storing fails
// the page shows a message, keeps the new values and still plays the cue.
void SoundSettingsScreen::apply(const SoundSettings& next, std::optional<SoundCue> cue)
{
    settings_ = next;
    refresh();
    if (SoundCues::update(next) != WriteResult::saved)
        AppFeedback::problem(this, texts().acctProfileSaveFailedRetry());
    if (cue)
        SoundCues::play(*cue);
}

void SoundSettingsScreen::refresh()
{
    if (!enabled_)
        return;
    enabled_->setChecked(settings_.enabled);
    vibration_->setChecked(settings_.vibration);
    // A stored volume between two steps goes to the nearest: 0.35 gives 3.5 and so step 4, while
    // the label below still reads 35%.
    const int step = int(std::lround(settings_.volume * 10));
    // The handle is left alone while the user holds it. The signals are blocked because
    // valueChanged would call apply: with a stored 0.35, step 4 would overwrite it with 0.4 just
    // by opening the page.
    if (!volume_->isSliderDown() && volume_->value() != step) {
        const QSignalBlocker quiet(volume_);
        volume_->setValue(step);
    }
    // During a drag settings_.volume is still the old value, so the label takes the slider's.
    percent_->setText(percent(volume_->isSliderDown() ? volume_->value() / 10.0 : settings_.volume));
    const QColor accent = QColor::fromRgba(kAccent);
    for (const SoundRow& row : rows_) {
        // A row is compared with the setting of its own card, so a start row and an end row can be
        // chosen at the same time.
        const bool chosen = row.key == (row.start ? settings_.startSound : settings_.doneSound);
        row.row->setChecked(chosen);
        // The selector matches the row but not its labels or the listen button, which is a
        // QToolButton.
        row.row->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background: rgba(0,137,123,0.08); border: 2px solid %1; border-radius: 12px; }")
                         .arg(accent.darker(115).name())
                   : QStringLiteral("QPushButton { background: white; border: 1px solid %1; border-radius: 12px; }"
                                    "QPushButton:hover { background: %2; }")
                         .arg(QColor::fromRgba(AppColors::outline).name(), QColor::fromRgba(AppColors::hoverTint).name()));
        // These child names repeat in every row, so the search starts at the row and not at the
        // page.
        if (auto* mark = row.row->findChild<QLabel*>(QStringLiteral("mark")))
            mark->setPixmap(AppIcon::pixmap(chosen ? AppIconKind::radioOn : AppIconKind::radioUnchecked,
                                            chosen ? accent : AppColors::color(AppColors::muted), 22, devicePixelRatioF()));
        if (auto* name = row.row->findChild<QLabel*>(QStringLiteral("name")))
            name->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: %2; background: transparent;")
                                    .arg(QColor::fromRgba(AppColors::seed).name(), chosen ? QStringLiteral("700")
                                                                                           : QStringLiteral("400")));
    }
}
