// The help page's search as a reader types into it: the page opened the way the
// drawer opens it, in the reader's language, in a window; one key into its search
// field until the page is painted with the result. Each round opens the page
// afresh and types its first key a moment after the page's first paint, as a
// reader who knows what to look for does, so the first key after opening (the one
// that finds the page cold) is a figure of its own. A key counts until the repaint
// that drew its result is done. Next to every key, in the same run and turn about,
// the same key typed into a plain field of the same window until that field is
// painted: what a key costs with nothing behind it. What the page does between
// frames is watched too: the longest the event loop was held while the reader
// looked at the opened page, and while a key's result settled after its paint.
#include "BenchApplication.h"
#include "BenchSupport.h"
#include "PaintTiming.h"

#include "app/MainFlowScreens.h"
#include "features/help/FaqScreen.h"
#include "features/help/FaqTile.h"
#include "l10n/AppLocale.h"
#include "widgets/PageNavigator.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

// One key of what a reader types: a letter, or the backspace that empties the field
// (everything selected first) before the next word.
struct Key {
    QChar letter;  // null: clear
    bool firstOfWord = false;
};

// A word found in many answers of the language, one found only in a JSON sample
// (the samples are the same in every language), one found nowhere.
std::vector<Key> typing(const QString& common)
{
    std::vector<Key> keys;
    for (const QString& word : {common, QStringLiteral("rotationIndex"), QStringLiteral("zqxw")}) {
        for (qsizetype i = 0; i < word.size(); ++i)
            keys.push_back({word[i], i == 0});
        keys.push_back({QChar(), false});
    }
    return keys;
}

void press(QLineEdit* field, const Key& key)
{
    if (key.letter.isNull()) {
        field->selectAll();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &up);
        return;
    }
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(key.letter));
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key.letter));
    QApplication::sendEvent(field, &up);
}

// Opening and closing answers animate for 220 ms; the next key comes once they are
// done, so that each key is timed on its own.
void settle(const FaqScreen& screen)
{
    const QDeadlineTimer deadline(2000);
    auto settled = [&] {
        for (FaqTile* tile : screen.shownTiles())
            if (!tile->isSettled())
                return false;
        return true;
    };
    while (!settled() && !deadline.hasExpired())
        QApplication::processEvents();
    QApplication::processEvents();
}

// The window a key is typed into, timing its own repaints: a key is painted when the
// repaint that drew the page with its result is done, however much more that turn
// of the event loop goes on to do afterwards (the next frame of an opening answer).
class RepaintedWindow : public QWidget {
public:
    // From now on, the first repaint that paints `part` is timed on `clock`.
    void await(const PaintWatch* part, const QElapsedTimer* clock)
    {
        part_ = part;
        clock_ = clock;
        paintedMs_ = -1;
    }
    // When that repaint ended, in milliseconds on the clock; -1 before it did.
    double paintedMs() const { return paintedMs_; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || !part_ || paintedMs_ >= 0)
            return QWidget::event(event);
        const int before = part_->paints();
        const bool handled = QWidget::event(event);
        if (part_->paints() > before)
            paintedMs_ = elapsedMs(*clock_);
        return handled;
    }

private:
    const PaintWatch* part_ = nullptr;
    const QElapsedTimer* clock_ = nullptr;
    double paintedMs_ = -1;
};

// A window as the application shows one: a plain field on top (the baseline), under
// it the page navigator over its root page, where the help page is pushed as the
// drawer pushes it, built by the application's own screen table.
struct HelpWindow {
    std::unique_ptr<RepaintedWindow> window = std::make_unique<RepaintedWindow>();
    QLineEdit* plain = nullptr;
    PageNavigator* navigator = nullptr;
    FaqScreen* screen = nullptr;

    explicit HelpWindow(const QString& language)
    {
        AppLocale::setContextLanguage(window.get(), language);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        plain = new QLineEdit(window.get());
        column->addWidget(plain);
        navigator = new PageNavigator(window.get());
        navigator->setRoot(new QLabel(QStringLiteral("archive")));
        column->addWidget(navigator, 1);
        window->resize(1024, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }

    bool open()
    {
        const auto build = MainFlowScreens::standard().areas.value(QStringLiteral("help"));
        screen = build ? qobject_cast<FaqScreen*>(build(navigator)) : nullptr;
        if (screen)
            navigator->push(screen);
        return screen != nullptr;
    }
};

} // namespace

static void BM_FaqSearchKeyUntilPainted(benchmark::State& state, const char* language, const char* word)
{
    (void)benchApplication();
    BenchStorage storage;
    // The reader looks at the opened page this long before typing.
    constexpr int readingMs = 300;
    const std::vector<Key> keys = typing(QString::fromUtf8(word));
    std::vector<double> openMs, all, opening, firsts, clears, baseline, openingBaseline;
    qint64 readingStallNs = 0;
    qint64 settlingStallNs = 0;
    LoopHeartbeat heartbeat;
    std::size_t worstKey = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Every round opens the page afresh: its first key finds it as a reader does.
        HelpWindow help(QString::fromLatin1(language));
        PaintWatch opened(help.navigator);
        clock.start();
        if (!help.open()) {
            state.SkipWithError("the help area has no page");
            break;
        }
        if (!opened.waitPainted(0)) {
            state.SkipWithError("the opened page was not painted");
            break;
        }
        openMs.push_back(elapsedMs(clock));
        PaintWatch pagePainted(help.screen);
        PaintWatch plainPainted(help.plain);
        const QDeadlineTimer reading(readingMs);
        heartbeat.start();
        while (!reading.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(*help.screen);
        heartbeat.stop();
        readingStallNs = std::max(readingStallNs, heartbeat.longestNs());

        double roundMs = 0;
        bool failed = false;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const Key& key = keys[k];
            int before = pagePainted.paints();
            help.window->await(&pagePainted, &clock);
            clock.start();
            press(help.screen->searchField(), key);
            if (!pagePainted.waitPainted(before)) {
                state.SkipWithError("the page was not painted after a key");
                failed = true;
                break;
            }
            const double ms = help.window->paintedMs() >= 0 ? help.window->paintedMs() : elapsedMs(clock);
            roundMs += ms;
            if (all.empty() || ms > *std::max_element(all.begin(), all.end()))
                worstKey = k;
            all.push_back(ms);
            if (k == 0)
                opening.push_back(ms);
            else if (key.letter.isNull())
                clears.push_back(ms);
            else if (key.firstOfWord)
                firsts.push_back(ms);

            heartbeat.start();
            settle(*help.screen);
            heartbeat.stop();
            settlingStallNs = std::max(settlingStallNs, heartbeat.longestNs());
            before = plainPainted.paints();
            help.window->await(&plainPainted, &clock);
            clock.start();
            press(help.plain, key);
            if (!plainPainted.waitPainted(before)) {
                state.SkipWithError("the plain field was not painted after a key");
                failed = true;
                break;
            }
            const double plainMs = help.window->paintedMs() >= 0 ? help.window->paintedMs() : elapsedMs(clock);
            baseline.push_back(plainMs);
            if (k == 0)
                openingBaseline.push_back(plainMs);
            QApplication::processEvents();
        }
        if (failed)
            break;
        state.SetIterationTime(roundMs / 1e3);
    }
    const double keyMs = medianOf(all);
    const double plainMs = medianOf(baseline);
    state.counters["rounds"] = double(opening.size());
    state.counters["open_ms"] = medianOf(openMs);
    state.counters["key_ms"] = keyMs;
    state.counters["opening_key_ms"] = medianOf(opening);
    state.counters["opening_worst_ms"] = opening.empty() ? 0 : *std::max_element(opening.begin(), opening.end());
    state.counters["first_key_ms"] = medianOf(firsts);
    state.counters["clear_ms"] = medianOf(clears);
    state.counters["worst_ms"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    // Which key of the typing (counted from 0) was the worst.
    state.counters["worst_key"] = double(worstKey);
    state.counters["keys"] = double(keys.size());
    state.counters["plain_key_ms"] = plainMs;
    state.counters["x_plain"] = plainMs > 0 ? keyMs / plainMs : 0;
    const double openingPlainMs = medianOf(openingBaseline);
    state.counters["opening_x_plain"] = openingPlainMs > 0 ? medianOf(opening) / openingPlainMs : 0;
    // The longest the event loop was held, while the opened page was read before the
    // first key (the page preparing its answers), and after a key was painted until
    // its result settled (the entries below the screen, the answers' animation).
    state.counters["reading_stall_ms"] = double(readingStallNs) / 1e6;
    state.counters["settling_stall_ms"] = double(settlingStallNs) / 1e6;
}
// Five openings of the page, each followed by the whole typing (about 30 keys), in
// every language of the application. The first word is the language's own for
// "reception", found in a dozen answers ("serve" in Japanese).
static const bool faqSearchRegistered = [] {
    const std::pair<const char*, const char*> languages[] = {
        {"en", "reception"},
        {"de", "annahme"},
        {"fr", "r\u00e9ception"},
        {"es", "recepci\u00f3n"},
        {"it", "ricezione"},
        {"pl", "przyj\u0119cie"},
        {"tr", "kar\u015f\u0131lama"},
        {"ja", "\u30b5\u30fc\u30d6"}};
    for (const auto& [language, word] : languages)
        benchmark::RegisterBenchmark((std::string("BM_FaqSearchKeyUntilPainted/") + language).c_str(),
                                     [language = language, word = word](benchmark::State& state) {
                                         BM_FaqSearchKeyUntilPainted(state, language, word);
                                     })
            ->UseManualTime()
            ->Iterations(benchSize(5, 1))
            ->Unit(benchmark::kMillisecond);
    return true;
}();
