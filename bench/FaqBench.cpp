// The help page filters on every keystroke, building its entries afresh from the
// catalog and scanning them all. A keystroke has to stay well inside one frame
// (16 ms) even when every language's entries are filtered at once.
#include "BenchApplication.h"
#include "BenchSupport.h"

#include "features/help/FaqContent.h"
#include "features/help/FaqScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"

#include <QLineEdit>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// What a reader types, one keystroke at a time: a word found in many answers, one
// found in few, and one found nowhere (the whole scan, nothing shown).
const QStringList& keystrokes()
{
    static const QStringList typed = [] {
        QStringList list;
        for (const QString& word : {QStringLiteral("ricezione"), QStringLiteral("rotationIndex"), QStringLiteral("zqxw")})
            for (qsizetype n = 1; n <= word.size(); ++n)
                list << word.left(n);
        return list;
    }();
    return typed;
}

int filterEverything(const QString& query)
{
    int shown = 0;
    for (const QString& code : supportedLanguageCodes())
        for (const FaqSection& section : FaqContent::sections(lookupAppLocalizations(code)))
            shown += int(FaqContent::filtered(section, query).size());
    return shown;
}

} // namespace

// One keystroke: the entries of all eight languages built from the catalog and filtered.
static void BM_FaqKeystrokeAllLanguages(benchmark::State& state)
{
    const QStringList& typed = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filterEverything(typed[next]));
        next = (next + 1) % typed.size();
    }
}
BENCHMARK(BM_FaqKeystrokeAllLanguages)->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2.0));

// The baseline: the same keystroke over one language.
static void BM_FaqKeystrokeOneLanguage(benchmark::State& state)
{
    const AppLocalizations& texts = lookupAppLocalizations(QStringLiteral("en"));
    const QStringList& typed = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        int shown = 0;
        for (const FaqSection& section : FaqContent::sections(texts))
            shown += int(FaqContent::filtered(section, typed[next]).size());
        benchmark::DoNotOptimize(shown);
        next = (next + 1) % typed.size();
    }
}
BENCHMARK(BM_FaqKeystrokeOneLanguage)->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(1.0));

// The page itself: a keystroke in its search field, until its list is laid out again.
static void BM_FaqScreenKeystroke(benchmark::State& state)
{
    (void)benchApplication();
    BenchStorage storage;
    QWidget window;
    window.resize(1024, 700);
    auto* screen = new FaqScreen(&window);
    screen->resize(window.size());
    window.show();
    QCoreApplication::processEvents();
    const QStringList& typed = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        screen->searchField()->setText(typed[next]);
        QCoreApplication::processEvents();
        next = (next + 1) % typed.size();
    }
}
BENCHMARK(BM_FaqScreenKeystroke)->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2.0));
