/*
 * Shows a boot view while a StartupSequence runs, then replaces it for good with the widget the
 * shell factory makes. The constructor calls start() itself; each attempt arms the slow timer, and
 * running_ marks the one attempt whose finish still counts. A finish leads to completed(), which
 * sets ready_, and from then on start() does nothing. The slow note is switched only through
 * setSlow(), which relies on bootView_ being null once the boot view has been given up.
 */
#include "app/AppBoot.h"

#include "app/StartupSequence.h"
#include "platform/ConsoleLog.h"
#include "widgets/AppColors.h"
#include "widgets/BusySpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

AppBoot::AppBoot(StepsFactory steps, ShellFactory shell, bool darkPlatform, std::chrono::milliseconds slowDelay,
                 QWidget* parent)
    : QWidget(parent),
      steps_(std::move(steps)),
      makeShell_(std::move(shell)),
      slowDelay_(slowDelay),
      slowTimer_(new QTimer(this)),
      stack_(new QStackedLayout(this)),
      bootView_(new QWidget(this))
{
    slowTimer_->setSingleShot(true);
    // The timer fires once for each arming, and start() arms it again for each attempt.
    connect(slowTimer_, &QTimer::timeout, this, [this] {
        if (!ready_)
            setSlow(true);
    });

    // No theme exists yet: the boot view follows the platform's brightness.
    const QColor background = AppColors::color(darkPlatform ? AppColors::darkBackground : AppColors::lightBackground);
    const QColor foreground = AppColors::color(darkPlatform ? AppColors::darkForeground : AppColors::softText);

    bootView_->setObjectName(QStringLiteral("app-boot"));
    bootView_->setLayoutDirection(Qt::LeftToRight);
    // A child widget does not paint its own background by default; without this the Window colour
    // set below would not show.
    bootView_->setAutoFillBackground(true);
    QPalette palette = bootView_->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, foreground);
    bootView_->setPalette(palette);

    auto* column = new QVBoxLayout(bootView_);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch(1);
    spinner_ = new BusySpinner(36, 3, bootView_);
    spinner_->setColor(foreground);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);

    slowNote_ = new QWidget(bootView_);
    slowNote_->setObjectName(QStringLiteral("app-boot-slow"));
    auto* note = new QVBoxLayout(slowNote_);
    note->setContentsMargins(0, 28, 0, 0);
    note->setSpacing(0);
    slowTitle_ = new QLabel(slowNote_);
    slowTitle_->setObjectName(QStringLiteral("app-boot-slow-title"));
    slowTitle_->setAlignment(Qt::AlignCenter);
    slowTitle_->setWordWrap(true);
    QFont titleFont = slowTitle_->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    slowTitle_->setFont(titleFont);
    slowBody_ = new QLabel(slowNote_);
    slowBody_->setObjectName(QStringLiteral("app-boot-slow-body"));
    slowBody_->setAlignment(Qt::AlignCenter);
    slowBody_->setWordWrap(true);

    QFont bodyFont = slowBody_->font();
    bodyFont.setPixelSize(14);
    slowBody_->setFont(bodyFont);
    restart_ = new QPushButton(slowNote_);
    restart_->setObjectName(QStringLiteral("app-boot-restart"));
    restart_->setCursor(Qt::PointingHandCursor);
    QColor border = foreground;
    // HexArgb puts the alpha first: 0.4 of 255 is 102, so the border colour starts with #66.
    border.setAlphaF(0.4);
    restart_->setStyleSheet(QStringLiteral("QPushButton { background: #263238; color: white; border: 1px solid %1;"
                                           " border-radius: 24px; padding: 14px 28px; font-size: 14px; min-height: 20px;"
                                           " font-weight: bold; letter-spacing: 0.6px; }"
                                           "QPushButton:hover { background: #37474F; }")
                                .arg(border.name(QColor::HexArgb)));
    // Wrapped labels get their height for the note's width only without an
    // alignment of their own, so the note is centred by stretches instead.
    note->addWidget(slowTitle_);
    note->addSpacing(8);
    note->addWidget(slowBody_);
    note->addSpacing(20);
    auto* pill = new QHBoxLayout();
    pill->addStretch(1);
    pill->addWidget(restart_);
    pill->addStretch(1);
    note->addLayout(pill);
    slowNote_->setMaximumWidth(460);
    slowNote_->hide();
    auto* centred = new QHBoxLayout();
    centred->addStretch(1);
    // The shares are 1:4:1, so a row of 600 pixels gives the note about 400. From about 690 the
    // 460 cap holds, and the rest goes to the sides.
    centred->addWidget(slowNote_, 4);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
    connect(restart_, &QPushButton::clicked, this, &AppBoot::start);

    stack_->addWidget(bootView_);
    // Runs inside the constructor, so a sequence that finishes at once would emit becameReady
    // before a caller can connect. Callers should look at isReady() as well.
    start();
}

AppBoot::~AppBoot()
{
    slowTimer_->stop();
}

void AppBoot::start()
{
    if (ready_)
        return;
    // Starting a running timer restarts it, so a restarted attempt gets the full delay before the
    // note returns.
    slowTimer_->start(int(slowDelay_.count()));
    if (slow_)
        setSlow(false);
    if (running_) {
        // Abandon the attempt that is still waiting: whatever its current step
        // does later is ignored, and none of its later steps will run.
        running_->disconnect(this);
        // Deleted later, not at once, because a step of the old sequence may still have work under
        // way on it.
        running_->deleteLater();
    }
    // The factory is asked again for each attempt, so a restart gets a new list of steps. An empty
    // factory gives an empty list.
    auto* sequence = new StartupSequence(steps_ ? steps_() : std::vector<StartupStep>{}, this);
    // Set before the sequence starts: the finished handler compares against running_, and a
    // sequence that finishes inside its own start() would otherwise be ignored.
    running_ = sequence;
    connect(sequence, &StartupSequence::finished, this, [this, sequence](bool failed, const QString& error) {
        if (running_ == sequence) {
            sequence->deleteLater();
            completed(failed, error);
        }
    });
    sequence->start();
}

void AppBoot::completed(bool failed, const QString& error)
{
    if (failed)
        ConsoleLog::write(QStringLiteral("Avvio: errore ignorato: ") + error);
    if (ready_)
        return;
    slowTimer_->stop();
    // Set before setSlow emits slowChanged, so a listener already sees isReady() as true and a
    // call to start() from there returns at once. The shell does not exist yet at that moment.
    ready_ = true;
    setSlow(false);
    shell_ = makeShell_ ? makeShell_(this) : new QWidget(this);
    stack_->addWidget(shell_);
    // The shell becomes current before the boot view leaves the stack, so the window goes straight
    // from one to the other.
    stack_->setCurrentWidget(shell_);
    stack_->removeWidget(bootView_);
    bootView_->hide();
    bootView_->deleteLater();
    // The note, its labels and the restart button are children of the boot view and go with it.
    // The null pointer keeps setSlow from touching them afterwards.
    bootView_ = nullptr;
    Q_EMIT becameReady();
}

void AppBoot::setSlow(bool slow)
{
    // Only a real change passes, so callers may repeat setSlow(false) freely and slowChanged is
    // emitted once for each change.
    if (slow == slow_)
        return;
    slow_ = slow;
    if (bootView_) {
        if (slow_)
            retranslate();
        slowNote_->setVisible(slow_);
    }
    Q_EMIT slowChanged(slow_);
}

void AppBoot::retranslate()
{
    // Read when the note appears: a language that loaded meanwhile is used.
    const AppLocalizations& t = AppLocale::texts();
    slowTitle_->setText(t.appBootSlowTitle());
    slowBody_->setText(t.appBootSlowBody());
    restart_->setText(t.appBootRestart());
}
