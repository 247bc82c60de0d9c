// The help page's search as a reader types into it: one key into the search field
// of the real page, in one language, until the list is painted with the result.
// Next to it, in the same run and turn about, the same key typed into a plain field
// on the same window until that field is painted: what a key costs with nothing
// behind it.
#include "BenchApplication.h"
#include "BenchSupport.h"
#include "PaintTiming.h"

#include "features/help/FaqScreen.h"
#include "features/help/FaqTile.h"
#include "l10n/AppLocale.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// One key of what a reader types: a letter, or the backspace that empties the field
// (everything selected first) before the next word.
struct Key {
    QChar letter;  // null: clear
    bool firstOfWord = false;
};

// A word found in many answers, one found only in a JSON sample, one found nowhere.
std::vector<Key> typing()
{
    std::vector<Key> keys;
    for (const QString& word : {QStringLiteral("reception"), QStringLiteral("rotationIndex"), QStringLiteral("zqxw")}) {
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

} // namespace

static void BM_FaqSearchKeyUntilPainted(benchmark::State& state)
{
    (void)benchApplication();
    BenchStorage storage;
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* plain = new QLineEdit(&window);
    plain->setObjectName(QStringLiteral("plainField"));
    column->addWidget(plain);
    auto* screen = new FaqScreen(&window);
    column->addWidget(screen, 1);
    window.resize(1024, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    // The reader looks at the page for a second before typing.
    const QDeadlineTimer reading(1000);
    while (!reading.hasExpired())
        QApplication::processEvents();
    settle(*screen);

    // The frame after a key: the field with its new text, and the list when the key
    // changed what it shows (its layout is done before the frame is painted).
    PaintWatch pagePainted(screen);
    PaintWatch plainPainted(plain);
    const std::vector<Key> keys = typing();
    std::vector<double> all, first, clears, baseline;
    std::size_t next = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const Key& key = keys[next];
        next = (next + 1) % keys.size();

        int before = pagePainted.paints();
        clock.start();
        press(screen->searchField(), key);
        if (!pagePainted.waitPainted(before)) {
            state.SkipWithError("the page was not painted after a key");
            break;
        }
        const double ms = elapsedMs(clock);
        state.SetIterationTime(ms / 1e3);
        all.push_back(ms);
        if (key.letter.isNull())
            clears.push_back(ms);
        else if (key.firstOfWord)
            first.push_back(ms);

        settle(*screen);
        before = plainPainted.paints();
        clock.start();
        press(plain, key);
        if (!plainPainted.waitPainted(before)) {
            state.SkipWithError("the plain field was not painted after a key");
            break;
        }
        baseline.push_back(elapsedMs(clock));
        QApplication::processEvents();
    }
    const double plainMs = medianOf(baseline);
    state.counters["key_ms"] = medianOf(all);
    state.counters["first_key_ms"] = medianOf(first);
    state.counters["clear_ms"] = medianOf(clears);
    state.counters["worst_ms"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    state.counters["plain_key_ms"] = plainMs;
    state.counters["x_plain"] = plainMs > 0 ? medianOf(all) / plainMs : 0;
}
// Three rounds of the whole typing (29 keys each).
BENCHMARK(BM_FaqSearchKeyUntilPainted)
    ->UseManualTime()
    ->Iterations(benchSize(3 * 29, 29))
    ->Unit(benchmark::kMillisecond);
