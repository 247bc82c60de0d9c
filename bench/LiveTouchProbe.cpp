/*
 * Times a typed touch from key to shown pixels with two processes that talk in lines over stdin
 * and stdout. The parent starts its own binary again as a child, waits until the window is
 * announced, then sends commands and parses the answers. The child shows the live page over a
 * stored match, or a counting label, and handles commands from inside its Qt event loop. One touch
 * runs as prep, shirt number and skill, armed?, rating key, report; a run of touches goes between
 * burst and burst-report. The commands share the match, the first store time and an
 * application-wide event filter holding the timestamps.
 */
#include "LiveTouchProbe.h"

#include "BenchSupport.h"
#include "app/AppLook.h"
#include "app/MainFlowScreens.h"
#include "features/scouting/ScoutingScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/rules/MatchRules.h"
#include "logic/scouting/OpenMatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

Match storedLiveMatch(int actions)
{
    Match match = longMatch(actions);
    // The first three sets are over: the page opens on set 4, the one in play.
    for (MatchSet& set : match.sets) {
        if (set.setNumber <= 3) {
            const SetScore score = derivedSetScore(match, set.setNumber);
            set.ourScore = score.us;
            set.opponentScore = score.them;
        }
    }
    // The id is the only sign of failure the caller gets: runChild gives up with status 3 when it
    // is empty.
    if (DatabaseManager::saveMatch(match) != WriteResult::saved)
        match.id.reset();
    return match;
}

// Expects routines.match to be set and the window to have no layout yet. Returns null when the
// built page holds no ScoutingScreen, so callers must check.
ScoutingScreen* openLivePage(LiveRoutines& routines, QWidget& window)
{
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    routines.owner = std::make_shared<OpenMatch>(routines.match);
    routines.onEdit = [] {};
    routines.onExit = [] {};
    layout->addWidget(MainFlowScreens::standard().live(routines, &window));
    return window.findChild<ScoutingScreen*>();
}

namespace {

// Runs the event loop for `ms`, so that whatever a step set off is painted and shown.
void settle(int ms)
{
    // Uses up the full time even when no events are waiting. Commands call this from within their
    // own slot, so the event loop runs nested there.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Notes when the rating key reaches the application, and when the watched label is
// painted and the window's update that painted it is over. The update is run from
// here so that its end can be seen: it paints every part of the window waiting to be
// drawn and hands the result to the X server.
class TouchClock : public QObject {
public:
    TouchClock(QWidget* window, QWidget* label)
        : window_(window)
        , label_(label)
    {
        // A filter on the application sees an event before its receiver does, so the key is
        // stamped before any widget has worked on it.
        qApp->installEventFilter(this);
    }
    ~TouchClock() override { qApp->removeEventFilter(this); }

    // Needed before each timed touch: the filter disarms itself once a report is complete, and old
    // timestamps would keep new ones from being taken.
    void arm()
    {
        report = {};
        armed_ = true;
    }
    bool done() const { return report.flushedNs > 0; }

    LiveTouchProbe::Report report;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!armed_)
            return false;
        // Qt can deliver one key press to several objects in turn, from the window to the focused
        // widget and its parents; only the first delivery is stamped. Keys with another text, such
        // as the shirt number, do not start the clock.
        if (event->type() == QEvent::KeyPress && report.keyNs == 0
            && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("#")) {
            report.keyNs = monotonicNs();
            return false;
        }
        if (report.keyNs == 0)
            return false;
        if (event->type() == QEvent::Paint && watched == label_ && report.paintedNs == 0) {
            // QWidget::event is protected but QObject::event is public and virtual, so the cast
            // reaches the widget's own handler. Returning true afterwards keeps Qt from delivering
            // the same paint a second time.
            static_cast<QObject*>(watched)->event(event);
            report.paintedNs = monotonicNs();
            return true;
        }
        // The label's paint arrives nested inside this call, through this same filter, so
        // paintedNs tells afterwards whether this update drew the label. If the first update after
        // the key draws something else and the second draws the label, updates ends at 2 and
        // flushedNs is the end of the second.
        if (event->type() == QEvent::UpdateRequest && watched == window_ && report.flushedNs == 0) {
            ++report.updates;
            static_cast<QObject*>(watched)->event(event);
            if (report.paintedNs > 0) {
                report.flushedNs = monotonicNs();
                armed_ = false;
            }
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    QWidget* label_;
    bool armed_ = false;
};

// The baseline's window: one label counting the rating keys, in the score's look.
class CountingWindow : public QWidget {
public:
    CountingWindow()
    {
        setStyleSheet(QStringLiteral("background: #37474F;"));
        auto* column = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("0"), this);
        label->setStyleSheet(QStringLiteral("color: white; font-size: 34px; font-weight: 800;"));
        // One figure that cycles, in a label of a fixed size: no key ever needs a new layout.
        label->setFixedSize(120, 48);
        column->addWidget(label, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
    }
    QLabel* label = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->text() == QStringLiteral("#"))
            label->setText(QString::number(++count_ % 10));
    }

private:
    int count_ = 0;
};

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Stdout is a pipe here and therefore buffered in blocks; without the flush the parent would
    // wait for its answer until the timeout.
    std::fflush(stdout);
}

} // namespace

std::unique_ptr<LiveTouchProbe> LiveTouchProbe::start(const QString& display, Mode mode, int actions, QString* error)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<LiveTouchProbe> probe(new LiveTouchProbe);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe->child_.setProcessEnvironment(env);
    // Stdout carries the protocol, so the child's error messages go straight to the parent's own
    // stderr.
    probe->child_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe->child_.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kChildFlag), QString::number(int(mode)), QString::number(actions)});
    const QList<QByteArray> ready
        = probe->child_.waitForStarted(10000) ? probe->ask({}, "ready", 120000).split(' ') : QList<QByteArray>();
    // The word itself counts as a part: "ready 41 24 80 120 48" gives six. A child that did not
    // start or stayed silent gives fewer, and the probe's destructor then ends the process.
    if (ready.size() != 6) {
        if (error)
            *error = QStringLiteral("the window to type into was not shown");
        return nullptr;
    }
    probe->window_ = ready[1].toULongLong();
    probe->changing_ = QRect(ready[2].toInt(), ready[3].toInt(), ready[4].toInt(), ready[5].toInt());
    return probe;
}

LiveTouchProbe::~LiveTouchProbe()
{
    // End of input is the child's signal to quit its event loop; it is killed only if it has not
    // finished ten seconds later.
    child_.closeWriteChannel();
    if (!child_.waitForFinished(10000)) {
        child_.kill();
        child_.waitForFinished(3000);
    }
}

QByteArray LiveTouchProbe::ask(const QByteArray& command, const QByteArray& answer, int timeoutMs)
{
    // An empty command sends nothing and only waits, as for the "ready" line, which the child says
    // unasked.
    if (!command.isEmpty()) {
        child_.write(command + '\n');
        child_.waitForBytesWritten(5000);
    }
    return readLineStartingWith(child_, answer, timeoutMs);
}

// Takes the word "report" and five numbers. A time of 0 means that stage was not reached before
// the child stopped waiting.
std::optional<LiveTouchProbe::Report> LiveTouchProbe::parseReport(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 6 || parts[0] != "report")
        return std::nullopt;
    Report report;
    report.keyNs = parts[1].toLongLong();
    report.savedNs = parts[2].toLongLong();
    report.paintedNs = parts[3].toLongLong();
    report.flushedNs = parts[4].toLongLong();
    report.updates = parts[5].toInt();
    return report;
}

// Exit statuses: 2 for too few arguments, 3 when the match could not be stored, 4 when the page or
// its score label did not come up on set 4, otherwise that of the event loop.
int LiveTouchProbe::runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    AppLook::apply(app);
    AppLocale::adopt(QStringLiteral("en"));
    if (argc < 4)
        return 2;
    const Mode mode = Mode(std::atoi(argv[2]));
    BenchStorage storage;

    std::unique_ptr<QWidget> window;
    QWidget* changing = nullptr;
    LiveRoutines routines;
    ScoutingScreen* screen = nullptr;
    if (mode == Mode::livePage) {
        routines.match = std::make_shared<Match>(storedLiveMatch(std::atoi(argv[3])));
        if (!routines.match->id) {
            std::fprintf(stderr, "the match could not be stored\n");
            return 3;
        }
        window = std::make_unique<QWidget>();
        screen = openLivePage(routines, *window);
        changing = screen ? screen->findChild<QWidget*>(QStringLiteral("scoreValueLeft")) : nullptr;
    } else {
        auto counting = std::make_unique<CountingWindow>();
        changing = counting->label;
        window = std::move(counting);
    }
    // Side by side where the screen has the room, so that neither window has to
    // be exposed again before its round; on a smaller screen the label goes to its
    // bottom right corner, over the page's foot and away from its score. Never past
    // the screen's edge: pixels off the screen are never shown.
    if (mode == Mode::livePage) {
        window->setGeometry(0, 0, 1024, 700);
    } else {
        const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
        const QSize size(320, 120);
        // With a 1920 pixel wide screen 1040 + 320 fits and the window goes to 1040, 0. At 1280 x
        // 720 it does not, and the corner becomes 1279 + 1 - 320 = 960 and 719 + 1 - 120 = 600;
        // QRect's right and bottom are the last pixel inside, hence the + 1.
        const bool besides = screenArea.width() >= 1040 + size.width();
        window->setGeometry(besides ? 1040 : std::max(0, screenArea.right() + 1 - size.width()),
                            besides ? 0 : std::max(0, screenArea.bottom() + 1 - size.height()), size.width(),
                            size.height());
    }
    window->show();
    window->activateWindow();
    settle(400);
    if (!changing || (screen && screen->currentSet() != 4)) {
        std::fprintf(stderr, "the page did not open on the set in play\n");
        return 4;
    }
    // The score's whole row: a wider figure ("10" after "9") must change inside it.
    const QRect label(changing->mapToGlobal(QPoint(0, 0)), changing->size());
    say(QStringLiteral("ready %1 %2 %3 %4 %5")
            .arg(window->winId())
            .arg(label.x())
            .arg(label.y())
            .arg(label.width())
            .arg(label.height())
            .toLatin1());

    TouchClock clock(window.get(), changing);
    qint64 savedNs = 0;
    ChangeSignal::setHook([&] {
        // Only the first change after "armed?" counts; later ones of the same touch leave the time
        // alone.
        if (savedNs == 0)
            savedNs = monotonicNs();
    });
    int touches = 0;
    LoopHeartbeat heartbeat;
    size_t burstFrom = 0;
    size_t burstTouches = 0;
    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero bytes means the parent closed its end. The notifier is switched off first, as a
        // closed pipe stays readable and would fire again and again.
        if (got <= 0) {
            commands.setEnabled(false);
            QApplication::quit();
            return;
        }
        // A read may end in the middle of a line; the rest waits here for the next one.
        pending.append(buffer, got);
        while (pending.contains('\n')) {
            const QByteArray command = pending.left(pending.indexOf('\n'));
            // Taken out before it is handled: handling turns the event loop, and this slot may run
            // again within it.
            pending.remove(0, command.size() + 1);
            if (command == "prep") {
                // Takes back the touch of the previous round, so that each round starts from a
                // match of the same length. Before the first report there is nothing to take back.
                if (screen && touches > 0) {
                    routines.match->removeAction(routines.match->allActions.back());
                    routines.owner->commit();
                }
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    for (QAbstractButton* notYet : modal->findChildren<QAbstractButton*>(QStringLiteral("setDoneNo")))
                        notYet->click();
                }
                window->activateWindow();
                settle(150);
                say("prepped");
            } else if (command == "armed?") {
                // Lets the shirt number and skill typed before this command take effect. The times
                // are cleared only after that, so their work stays out of the report.
                settle(100);
                const bool armed = !screen || screen->selectedSkill() == Skill::attack;
                savedNs = 0;
                clock.arm();
                say(armed ? "armed 1" : "armed 0");
            } else if (command.startsWith("burst ")) {
                if (screen) {
                    // The set in play is past its end: its question is asked at the first
                    // touch, and would take the keys typed after it. Asked and answered
                    // "not yet" here, by one touch taken back, as a scout going on with
                    // the set has.
                    const size_t before = routines.match->allActions.size();
                    typeKey(screen, QStringLiteral("3"));
                    typeKey(screen, QStringLiteral("a"));
                    typeKey(screen, QStringLiteral("+"));
                    processEventsUntil([&] { return routines.match->allActions.size() > before && !screen->recording(); }, 10);
                    settle(50);
                    if (QWidget* modal = QApplication::activeModalWidget()) {
                        for (QAbstractButton* notYet : modal->findChildren<QAbstractButton*>(QStringLiteral("setDoneNo")))
                            notYet->click();
                    }
                    while (routines.match->allActions.size() > before)
                        routines.match->removeAction(routines.match->allActions.back());
                    routines.owner->commit();
                    window->activateWindow();
                    settle(100);
                }
                // Counted after the trial touch is gone: with 400 actions here and 425 later, 25
                // touches were recorded.
                burstFrom = screen ? routines.match->allActions.size() : 0;
                burstTouches = size_t(command.mid(6).toInt());
                // Started last, so that the preparation above is not taken for a stall.
                heartbeat.start();
                say("burst-armed");
            } else if (command == "burst-report") {
                const QDeadlineTimer deadline(20000);
                const auto recorded = [&] { return screen ? routines.match->allActions.size() - burstFrom : 0; };
                while (screen && (recorded() < burstTouches || screen->recording()) && !deadline.hasExpired())
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                // Whatever the last touch set off is painted and handed to the server.
                settle(100);
                // Stopped before the touches are taken back, which would otherwise count towards
                // the longest stall. The count is read before that too, since it follows the
                // match's current size.
                heartbeat.stop();
                const size_t got = recorded();
                if (screen) {
                    while (routines.match->allActions.size() > burstFrom)
                        routines.match->removeAction(routines.match->allActions.back());
                    routines.owner->commit();
                }
                say(QStringLiteral("burst-report %1 %2 %3")
                        .arg(heartbeat.longestNs())
                        .arg(got)
                        .arg(heartbeat.longestCpuNs())
                        .toLatin1());
            } else if (command == "report") {
                const QDeadlineTimer deadline(10000);
                // The page must have flushed its paint, signalled the store and finished
                // recording, in whichever order these come; the label only has to flush. After ten
                // seconds the report goes out with what there is.
                while (!(clock.done() && (!screen || (savedNs > 0 && !screen->recording()))) && !deadline.hasExpired())
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                ++touches;
                const LiveTouchProbe::Report& r = clock.report;
                say(QStringLiteral("report %1 %2 %3 %4 %5")
                        .arg(r.keyNs)
                        .arg(screen ? savedNs : r.keyNs)
                        .arg(r.paintedNs)
                        .arg(r.flushedNs)
                        .arg(r.updates)
                        .toLatin1());
            }
        }
    });
    const int status = QApplication::exec();
    // The hook refers to a local variable and must be gone before this function returns.
    ChangeSignal::setHook(nullptr);
    // The routines were declared after the window and would be destroyed before it; closing it
    // here lets the page go while they still exist.
    window.reset();
    return status;
}
