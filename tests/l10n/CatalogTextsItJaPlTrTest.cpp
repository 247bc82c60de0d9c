// Checks the Italian, Japanese, Polish and Turkish catalog data as the build reads it: every text of
// the screen families is written, each template uses exactly its declared arguments, counting
// entries carry the forms their language needs, the guides' example lists split into the number of
// items the screens read, and assembled texts come out as the screens show them.

#include "core/Json.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

const QStringList kLanguages
    = { QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("pl"), QStringLiteral("tr") };

// FAQ, terms, privacy and the changelog are written on their own; the screen families are checked here.
bool isScreenFamily(const QString& family)
{
    // Affects the completeness test only. loadCatalog still reads the faq and info files, and a
    // missing one fails the whole suite.
    return family != QLatin1String("faq") && family != QLatin1String("info");
}

// What the registry says about one key. The family doubles as the name of the JSON file that holds
// the text in each language folder.
struct KeyInfo {
    QString family;
    QStringList args;
    QString plural; // empty when the entry does not count
};

// The loaded registry and texts. An empty loadError means that loading ran to the end; otherwise
// the other members may be only partly filled and must not be relied on.
struct Catalog {
    QStringList keyOrder;
    QHash<QString, KeyInfo> keys;
    QHash<QString, QHash<QString, std::optional<QString>>> texts; // language -> key -> text (nothing = null)
    QString loadError;

    // An unknown language, an unknown key and a null text all give nothing, since QHash::value
    // falls back to a default-constructed value. Callers cannot tell these cases apart and treat
    // each as not written.
    std::optional<QString> text(const QString& lang, const QString& key) const { return texts.value(lang).value(key); }
};

// Gives nothing both for a file that cannot be opened and for content that does not parse;
// loadCatalog reports the two alike as "cannot read" with the path.
std::optional<Json> readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return json::parse(file.readAll());
}

// Reads the registry first, because the families named there decide which text files are opened.
// It stops at the first unreadable file and leaves the reason in loadError for the fixture to
// report.
Catalog loadCatalog()
{
    Catalog catalog;
    const QString dir = qEnvironmentVariable("VK_TEST_SOURCE_DIR") + QStringLiteral("/../src/l10n/catalog");
    const std::optional<Json> registry = readJsonFile(dir + QStringLiteral("/keys.json"));
    if (!registry || !registry->is_array()) {
        catalog.loadError = QStringLiteral("cannot read ") + dir + QStringLiteral("/keys.json");
        return catalog;
    }
    QStringList families;
    for (const Json& entry : *registry) {
        KeyInfo info;
        const QString key = json::requireString(entry, "key");
        info.family = json::requireString(entry, "family");
        for (const Json& arg : json::requireArray(entry, "args"))
            info.args << json::requireString(arg, "name");
        info.plural = json::optString(entry, "plural").value_or(QString());
        // Keeps each family once, in order of first appearance, so each text file is opened once
        // per language.
        if (!families.contains(info.family))
            families << info.family;
        catalog.keyOrder << key;
        // A key listed twice in the registry would keep its last entry here but appear twice in
        // keyOrder, and so be counted twice by the tests that walk keyOrder.
        catalog.keys.insert(key, info);
    }
    for (const QString& lang : kLanguages) {
        for (const QString& family : families) {
            const QString path = QStringLiteral("%1/texts/%2/%3.json").arg(dir, lang, family);
            const std::optional<Json> doc = readJsonFile(path);
            if (!doc || !doc->is_object()) {
                catalog.loadError = QStringLiteral("cannot read ") + path;
                return catalog;
            }
            for (auto it = doc->begin(); it != doc->end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                // Texts are stored per language and not per family, so a key that occurs in two
                // family files of one language would keep the text from the file read last.
                catalog.texts[lang].insert(
                    key, it.value().is_null() ? std::nullopt : std::optional<QString>(json::toQString(it.value())));
            }
        }
    }
    return catalog;
}

// The function-local static loads the files once, on first use, and the tests share the result
// read-only. Loading at first use also means the environment variable is read while a test runs
// and not during static initialisation.
const Catalog& catalog()
{
    static const Catalog loaded = loadCatalog();
    return loaded;
}

// --- Templates -------------------------------------------------------------------------------

// "{name}" inserts an argument; "{count, plural, one {…} few {…} many {…} other {…}}" chooses a form;
// "{{" and "}}" stand for literal braces outside counting blocks.
struct Piece {
    enum class Kind { Text, Argument, Plural };
    Kind kind = Kind::Text;
    QString value; // the literal text, or the argument's name
    // Filled only for counting blocks. The two lists run in parallel: formNames[i] names the form
    // whose content is forms[i], and renderPieces uses an index found in one to read the other.
    QStringList formNames;
    // Each form is a piece list of its own, so a form can hold arguments and even further counting
    // blocks. A std::vector may be declared here although Piece is still incomplete at this point.
    std::vector<std::vector<Piece>> forms;
};
using Pieces = std::vector<Piece>;

// Recursive-descent parser for one template. All methods share the cursor m_pos, which moves
// forward and is not reset, so an object is good for a single parse() call.
class TemplateParser {
public:
    explicit TemplateParser(const QString& text)
        : m_text(text)
    {
    }

    // Returns nothing for a malformed template instead of a partial result, so a caller that gets
    // pieces knows the whole text was understood.
    std::optional<Pieces> parse()
    {
        std::optional<Pieces> pieces = parsePieces(false);
        if (!pieces || m_pos != m_text.size())
            return std::nullopt;
        return pieces;
    }

private:
    // Looks ahead without moving the cursor; the caller advances by the token's length after a
    // match.
    bool startsHere(QLatin1String token) const { return QStringView(m_text).mid(m_pos).startsWith(token); }

    // Reads letters, digits and underscores. At any other character it returns an empty string and
    // leaves the cursor in place, which parsePieces treats as a syntax error.
    QString readWord()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // With insideForm false it reads to the end of the text. With insideForm true it stops at the
    // form's closing brace and leaves that brace for the caller to consume; running out of text
    // first is an error.
    std::optional<Pieces> parsePieces(bool insideForm)
    {
        Pieces out;
        QString literal;
        // Turns the literal text collected so far into a piece. It has to run before another piece
        // is appended, or the text would land behind it; empty text adds nothing.
        const auto flush = [&] {
            if (!literal.isEmpty())
                out.push_back(Piece { Piece::Kind::Text, literal, {}, {} });
            literal.clear();
        };
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'{') {
                // Doubled braces are an escape at the top level only. Within a form they must keep
                // their structural meaning: in "other {{n} sets}}" the first pair opens the form
                // and an argument, and the last pair closes the form and the block.
                if (!insideForm && startsHere(QLatin1String("{{"))) {
                    literal += u'{';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                const QString name = readWord();
                // Rejects "{}" and a brace followed by a space or punctuation, so a stray opening
                // brace cannot pass as text.
                if (name.isEmpty())
                    return std::nullopt;
                if (startsHere(QLatin1String("}"))) {
                    ++m_pos;
                    flush();
                    out.push_back(Piece { Piece::Kind::Argument, name, {}, {} });
                    continue;
                }
                if (!startsHere(QLatin1String(", plural, ")))
                    return std::nullopt;
                // Skips the ten characters of ", plural, ", so the cursor stands on the first
                // form's name.
                m_pos += 10;
                Piece block { Piece::Kind::Plural, name, {}, {} };
                // Each round reads one form. For "one {1 set} other {{n} sets}}" the first round
                // takes "one", finds a space after its brace and goes on; the second takes
                // "other", finds the block's closing brace and leaves the loop. Spacing is strict:
                // one space before the opening brace and one between forms.
                for (;;) {
                    const QString form = readWord();
                    if (form.isEmpty() || !startsHere(QLatin1String(" {")))
                        return std::nullopt;
                    m_pos += 2;
                    // The recursive call has its own output and literal, so text collected before
                    // the block stays untouched until the flush after the loop.
                    std::optional<Pieces> inner = parsePieces(true);
                    if (!inner || !startsHere(QLatin1String("}")))
                        return std::nullopt;
                    ++m_pos;
                    block.formNames << form;
                    block.forms.push_back(std::move(*inner));
                    if (startsHere(QLatin1String("}"))) {
                        ++m_pos;
                        break;
                    }
                    if (!startsHere(QLatin1String(" ")))
                        return std::nullopt;
                    ++m_pos;
                }
                flush();
                out.push_back(std::move(block));
                continue;
            }
            if (c == u'}') {
                if (insideForm) {
                    flush();
                    return out;
                }
                // At the top level a single closing brace has nothing to close, so it makes the
                // template invalid; a pair stands for one literal brace.
                if (!startsHere(QLatin1String("}}")))
                    return std::nullopt;
                literal += u'}';
                m_pos += 2;
                continue;
            }
            literal += c;
            ++m_pos;
        }
        // The text ended before the form's closing brace.
        if (insideForm)
            return std::nullopt;
        flush();
        return out;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

// Gathers inserted arguments and counting blocks, going down into the forms. The name a block
// counts by is not added unless a form also inserts it. The blocks are pointers into the given
// pieces, which must stay alive and unchanged while the pointers are used.
void collectArguments(const Pieces& pieces, QSet<QString>& arguments, std::vector<const Piece*>& blocks)
{
    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::Kind::Argument)
            arguments.insert(piece.value);
        if (piece.kind == Piece::Kind::Plural) {
            blocks.push_back(&piece);
            for (const Pieces& form : piece.forms)
                collectArguments(form, arguments, blocks);
        }
    }
}

// Exactly 1 takes "one" in every language, a negative count "other"; Polish splits the rest into
// "few" and "many", the other three languages use "other".
QString pluralCategory(const QString& lang, qint64 n)
{
    if (n == 1)
        return QStringLiteral("one");
    // Has to come before the Polish rule, because % keeps the sign in C++: -2 % 10 is -2 and would
    // fall through to "many".
    if (n < 0)
        return QStringLiteral("other");
    if (lang == QLatin1String("pl")) {
        const qint64 lastDigit = n % 10;
        const qint64 lastTwo = n % 100;
        // The last digit picks "few" for 2 to 4, except when the last two digits are 12 to 14. So
        // 22 gives "few", while 12, 0, 21 and 1000 give "many".
        if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    return QStringLiteral("other");
}

using Arguments = QHash<QString, QString>;

// One missing argument makes the whole result nothing, so a half-filled sentence cannot slip
// through. Arguments that the template does not use are ignored.
std::optional<QString> renderPieces(const Pieces& pieces, const QString& lang, const Arguments& args)
{
    QString out;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case Piece::Kind::Text:
            out += piece.value;
            break;
        case Piece::Kind::Argument:
            // Tests for presence and not for content, so an argument passed as an empty string is
            // inserted as such. The "Automatica ()" case depends on this.
            if (!args.contains(piece.value))
                return std::nullopt;
            out += args.value(piece.value);
            break;
        case Piece::Kind::Plural: {
            bool ok = false;
            // A count that was not passed reads as an empty string, which does not convert, so it
            // fails here like a count that is not a number.
            const qint64 count = args.value(piece.value).toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            // A text may leave out the exact category and fall back to "other". A Japanese block
            // with only an "other" form uses it for the count 1 as well.
            qsizetype index = piece.formNames.indexOf(pluralCategory(lang, count));
            if (index < 0)
                index = piece.formNames.indexOf(QStringLiteral("other"));
            if (index < 0)
                return std::nullopt;
            // The form gets the full argument set, so it can show the count itself and also
            // arguments unrelated to the counting.
            const std::optional<QString> form = renderPieces(piece.forms[size_t(index)], lang, args);
            if (!form)
                return std::nullopt;
            out += *form;
            break;
        }
        }
    }
    return out;
}

// Gives nothing when the text is not written, when its template is malformed or when an argument
// is missing. Tests that need a cause look at the text and the parser separately.
std::optional<QString> render(const QString& lang, const QString& key, const Arguments& args = {})
{
    const std::optional<QString> text = catalog().text(lang, key);
    if (!text)
        return std::nullopt;
    const std::optional<Pieces> pieces = TemplateParser(*text).parse();
    if (!pieces)
        return std::nullopt;
    return renderPieces(*pieces, lang, args);
}

// For texts without arguments. When rendering fails, the marker names language and key, so the
// failed comparison shows which text was at fault; a text that needs an argument ends up here too.
QString plainText(const QString& lang, const QString& key)
{
    return render(lang, key).value_or(QStringLiteral("<missing %1 %2>").arg(lang, key));
}

// How each language puts the label of a real control inside a sentence of a guide.
QString quotedLabel(const QString& lang, const QString& label)
{
    // Corner brackets for Japanese, low opening and high closing quotes for Polish, and guillemets
    // for Italian and Turkish.
    if (lang == QLatin1String("ja"))
        return QStringLiteral("「") + label + QStringLiteral("」");
    if (lang == QLatin1String("pl"))
        return QStringLiteral("„") + label + QStringLiteral("”");
    return QStringLiteral("«") + label + QStringLiteral("»");
}

class CatalogTextsItJaPlTr : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no test runs against a partly loaded catalog.
    void SetUp() override { ASSERT_TRUE(catalog().loadError.isEmpty()) << catalog().loadError.toStdString(); }
};

// --- Completeness and template shape --------------------------------------------------------------

TEST_F(CatalogTextsItJaPlTr, ScreenFamiliesHaveNoTextLeftToWrite)
{
    for (const QString& lang : kLanguages) {
        // Collects the gaps instead of stopping at the first one, so a single run lists what is
        // still to be written in each language.
        QStringList missing;
        for (const QString& key : catalog().keyOrder) {
            if (!isScreenFamily(catalog().keys.value(key).family))
                continue;
            const std::optional<QString> text = catalog().text(lang, key);
            if (!text || text->trimmed().isEmpty())
                missing << key;
        }
        EXPECT_TRUE(missing.isEmpty()) << lang.toStdString() << ": " << missing.join(u", ").toStdString();
    }
}

TEST_F(CatalogTextsItJaPlTr, CountingEntriesSupplyTheFormsOfTheirLanguage)
{
    // The lists are compared as a whole, so the forms must appear in exactly this order. Polish
    // has to supply "other" even though pluralCategory picks it for negative counts only.
    const QStringList polish
        = { QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many"), QStringLiteral("other") };
    const QStringList oneOther = { QStringLiteral("one"), QStringLiteral("other") };
    int countingKeys = 0;
    for (const QString& key : catalog().keyOrder) {
        const KeyInfo info = catalog().keys.value(key);
        if (info.plural.isEmpty())
            continue;
        ++countingKeys;
        for (const QString& lang : kLanguages) {
            SCOPED_TRACE((lang + u' ' + key).toStdString());
            const std::optional<QString> text = catalog().text(lang, key);
            ASSERT_TRUE(text.has_value());
            const std::optional<Pieces> pieces = TemplateParser(*text).parse();
            ASSERT_TRUE(pieces.has_value());
            QSet<QString> used;
            std::vector<const Piece*> blocks;
            collectArguments(*pieces, used, blocks);
            ASSERT_FALSE(blocks.empty()) << "no counting block";
            for (const Piece* block : blocks) {
                if (lang == QLatin1String("pl"))
                    EXPECT_EQ(block->formNames, polish);
                else if (lang == QLatin1String("ja"))
                    EXPECT_TRUE(
                        block->formNames == oneOther || block->formNames == QStringList { QStringLiteral("other") });
                else
                    EXPECT_EQ(block->formNames, oneOther);
            }
        }
    }
    // Pins how many registry entries declare a plural. It also shows that the loop above did real
    // work: with none marked, the other checks would pass without testing anything.
    EXPECT_EQ(countingKeys, 54);
}

// --- Counting entries at work ---------------------------------------------------------------------

struct CountCase {
    // The count is kept apart from the other arguments, so a row gives it as a number and the test
    // turns it into text under the name in countArg.
    const char* lang;
    const char* key;
    const char* countArg;
    qint64 count;
    Arguments extra;
    const char* expected;
};

TEST_F(CatalogTextsItJaPlTr, CountingEntriesChooseTheFormByTheCount)
{
    // The Polish rows sit on the edges of the rule: 1 is "one", 2, 22 and 24 are "few", and 0, 5,
    // 12, 14 and 1000 are "many". The Japanese checklist rows show why a "one" form can matter:
    // for 1 the sentence has no number, for 2 it starts with it. Some rows read the same for 1 as
    // for more, and that wording is pinned as it stands.
    const std::vector<CountCase> cases = {
        { "pl", "archExportedCount", "matchCount", 1, {}, "Wyeksportowano 1 mecz" },
        { "pl", "archExportedCount", "matchCount", 2, {}, "Wyeksportowano 2 mecze" },
        { "pl", "archExportedCount", "matchCount", 5, {}, "Wyeksportowano 5 meczów" },
        { "pl", "archExportedCount", "matchCount", 12, {}, "Wyeksportowano 12 meczów" },
        { "pl", "archExportedCount", "matchCount", 22, {}, "Wyeksportowano 22 mecze" },
        { "pl", "archExportedCount", "matchCount", 0, {}, "Wyeksportowano 0 meczów" },
        { "pl", "archExportedCount", "matchCount", 1000, {}, "Wyeksportowano 1000 meczów" },
        { "pl", "miscNotifScheduled", "scheduledCount", 2, {}, "2 powiadomienia zaplanowane" },
        { "pl", "miscNotifScheduled", "scheduledCount", 14, {}, "14 powiadomień zaplanowanych" },
        { "pl", "appLanguageConfirmBody", "secondsLeft", 3, {},
            "Jeśli nic nie zrobisz, za 3 sekundy aplikacja wróci do poprzedniego języka." },
        { "pl", "appLanguageConfirmBody", "secondsLeft", 5, {},
            "Jeśli nic nie zrobisz, za 5 sekund aplikacja wróci do poprzedniego języka." },
        { "pl", "archSetupLostActions", "actionCount", 3,
            { { QStringLiteral("playerNames"), QStringLiteral("#4 Anna") } },
            "Uwaga: 3 akcje (#4 Anna) nie zostały ponownie przypisane (numeru nie ma już w składzie)." },
        { "pl", "dataShareMatchesText", "matchCount", 24, {}, "Volley KELM – 24 mecze" },
        { "it", "archExportedCount", "matchCount", 1, {}, "1 partita esportata" },
        { "it", "archExportedCount", "matchCount", 0, {}, "0 partite esportate" },
        { "it", "archSetupLoadedLast", "playerCount", 1, {}, "Caricati 1 giocatori dall'ultimo match!" },
        { "tr", "archExportedCount", "matchCount", 0, {}, "0 maç dışa aktarıldı" },
        { "tr", "archSetupLoadedLast", "playerCount", 1, {}, "Son maçtan 1 oyuncu yüklendi!" },
        { "ja", "trainRestartChecklistBody", "tickCount", 1, {},
            "チェックがクリアされ、ワークアウトは最初からやり直しになります。" },
        { "ja", "trainRestartChecklistBody", "tickCount", 2, {},
            "2件のチェックがクリアされ、ワークアウトは最初からやり直しになります。" },
        { "ja", "miscNotifScheduled", "scheduledCount", 1, {}, "予約済みの通知1件" },
    };
    for (const CountCase& c : cases) {
        Arguments args = c.extra;
        // QString::number adds no digit grouping, which is why the expected text has "1000"
        // without a separator.
        args.insert(QString::fromLatin1(c.countArg), QString::number(c.count));
        const std::optional<QString> text = render(QString::fromLatin1(c.lang), QString::fromLatin1(c.key), args);
        ASSERT_TRUE(text.has_value()) << c.lang << ' ' << c.key;
        EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.lang << ' ' << c.key << ' ' << c.count;
    }
}

// --- Guide example lists ------------------------------------------------------------------------

TEST_F(CatalogTextsItJaPlTr, ExampleListsSplitIntoTheItemsTheScreensRead)
{
    // Number of '|'-separated items per example list. Each language must match it; adding an item
    // to a list means changing the count here and the text in all four languages.
    const std::map<QString, int> itemCounts = {
        { "guideCloud1M", 5 },
        { "guideCloud2M", 4 },
        { "guideCloud3M", 6 },
        { "guideCloud4M", 3 },
        { "guideOnline1M", 3 },
        { "guideOnline2M", 3 },
        { "guideOnline3M", 8 },
        { "guideOnline4M", 4 },
        { "guideChat1M", 3 },
        { "guideChat2M", 3 },
        { "guideChat3M", 5 },
        { "guideChat4M", 4 },
        { "guideNotif1M", 6 },
        { "guideNotif2M", 4 },
        { "guideNotif3M", 4 },
        { "guideNotif4M", 3 },
        { "guideTraj1M", 2 },
        { "guideTraj2M", 2 },
        { "guideTraj3M", 3 },
        { "guideTraj4M", 2 },
        { "guideVideo1M", 3 },
        { "guideVideo2M", 3 },
        { "guideVideo3M", 3 },
        { "guideVideo4M", 4 },
        { "guideTrash1M", 5 },
        { "guideTrash2M", 3 },
        { "guideTrash3M", 4 },
        { "guideTrash4M", 3 },
        { "prSq1M", 4 },
        { "prSq2M", 5 },
        { "prSq3M", 4 },
        { "prPa1M", 12 },
        { "prPa2M", 5 },
        { "prPa3M", 3 },
        { "prCa1M", 6 },
        { "prCa2M", 4 },
        { "prCa3M", 3 },
        { "prSc1M", 4 },
        { "prSc2M", 4 },
        { "prSt1M", 6 },
        { "prSt2M", 4 },
        { "prDa1M", 4 },
        { "prDa2M", 5 },
    };
    for (const QString& lang : kLanguages) {
        for (const auto& [key, count] : itemCounts) {
            // split() keeps empty parts, so "a||b" gives three items and the check below finds the
            // blank one. The marker for a missing text has no '|' and gives one item, which
            // matches none of the counts in the table.
            const QStringList items = plainText(lang, key).split(u'|');
            EXPECT_EQ(items.size(), count) << lang.toStdString() << ' ' << key.toStdString();
            for (const QString& item : items)
                EXPECT_FALSE(item.trimmed().isEmpty()) << lang.toStdString() << ' ' << key.toStdString();
        }
    }
}

TEST_F(CatalogTextsItJaPlTr, SearchExampleKeepsTwoNamesForMaAndNoneForZz)
{
    for (const QString& lang : kLanguages) {
        const QStringList items = plainText(lang, QStringLiteral("prSq2M")).split(u'|');
        ASSERT_EQ(items.size(), 5) << lang.toStdString();
        // Takes items 1 to 3 and leaves out the first and the last. The size assertion above
        // ensures that they exist.
        const QStringList names = items.mid(1, 3);
        // Counts names and not occurrences: a name containing the query twice still adds one. Case
        // is ignored, so "ma" also finds a name starting with "Ma".
        const auto matching = [&](const QString& query) {
            int n = 0;
            for (const QString& name : names)
                n += name.contains(query, Qt::CaseInsensitive) ? 1 : 0;
            return n;
        };
        EXPECT_EQ(matching(QStringLiteral("ma")), 2) << lang.toStdString();
        EXPECT_EQ(matching(QStringLiteral("zz")), 0) << lang.toStdString();
    }
}

TEST_F(CatalogTextsItJaPlTr, GuidesQuoteTheLabelsOfTheRealControls)
{
    // Pairs of a guide text and the label it has to quote.
    const std::vector<std::pair<const char*, const char*>> mentions = {
        { "guideCloud4B", "acctSyncNow" },
        { "guideTraj1B", "archSetupTrajTitle" },
        { "guideTraj2B", "scoutTrajLens" },
        { "guideVideo1B", "archVideoChangeYt" },
        { "guideVideo2B", "archFilterVideo" },
        { "prCa3B", "commonDuplicate" },
        { "prDa1B", "dataExportBackup" },
    };
    for (const QString& lang : kLanguages) {
        for (const auto& [key, labelKey] : mentions) {
            // The label comes from the same language's catalog and is not spelled out here, so
            // renaming a control makes this test fail until the guide text uses the new name.
            const QString label = plainText(lang, QString::fromLatin1(labelKey));
            EXPECT_TRUE(plainText(lang, QString::fromLatin1(key)).contains(quotedLabel(lang, label)))
                << lang.toStdString() << ' ' << key << " should quote " << label.toStdString();
        }
    }
}

// --- Assembled texts ------------------------------------------------------------------------------

struct AssembledCase {
    const char* lang;
    const char* key;
    Arguments args;
    const char* expected;
};

TEST_F(CatalogTextsItJaPlTr, AssembledTextsReadAsTheScreensShowThem)
{
    // Builds the argument set for a row. Names are plain ASCII keys, while values are read as
    // UTF-8 so that a row can pass translated text.
    const auto a = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        Arguments args;
        for (const auto& [name, value] : list)
            args.insert(QString::fromLatin1(name), QString::fromUtf8(value));
        return args;
    };
    // Besides the wording, the rows pin the place of each argument. The filtered roster header
    // shows 3 before 12 in Polish, but 12 before 3 in Japanese and Turkish, so swapped arguments
    // would be noticed. An empty language name leaves the brackets in place.
    const std::vector<AssembledCase> cases = {
        { "it", "archSetupErrMinScore", a({ { "setNumber", "5" }, { "targetScore", "15" } }),
            "Nel Set 5 punteggio minimo non raggiunto (15)!" },
        { "it", "pfSetOur", a({ { "setNumber", "3" } }), "Set 3 · punti nostri" },
        { "it", "appLanguageAutoWith", a({ { "languageName", "" } }), "Automatica ()" },
        { "ja", "teamRosterHeaderFiltered", a({ { "shownPlayers", "3" }, { "totalPlayers", "12" } }),
            "選手リスト(12人中3人)" },
        { "ja", "pfSetOur", a({ { "setNumber", "3" } }), "セット3 · 自チームの得点" },
        { "ja", "scoutMissingN", a({ { "emptyZones", "6" } }), "6人不足" },
        { "pl", "miscTutChapterMeta", a({ { "summary", "Ustawienia" }, { "stepCount", "23" } }),
            "Ustawienia  ·  kroki: 23" },
        { "pl", "pfSetOpp", a({ { "setNumber", "12" } }), "Set 12 · punkty przeciwnika" },
        { "pl", "teamRosterHeaderFiltered", a({ { "shownPlayers", "3" }, { "totalPlayers", "12" } }),
            "KADRA ZAWODNIKÓW (3 z 12)" },
        { "tr", "scoutMissingN", a({ { "emptyZones", "6" } }), "6 EKSİK" },
        { "tr", "teamRosterHeaderFiltered", a({ { "shownPlayers", "3" }, { "totalPlayers", "12" } }),
            "OYUNCU KADROSU (12 içinden 3)" },
        { "tr", "archSetupErrMinScore", a({ { "setNumber", "5" }, { "targetScore", "15" } }),
            "5. sette asgari skora ulaşılmadı (15)!" },
    };
    for (const AssembledCase& c : cases) {
        const std::optional<QString> text = render(QString::fromLatin1(c.lang), QString::fromLatin1(c.key), c.args);
        ASSERT_TRUE(text.has_value()) << c.lang << ' ' << c.key;
        EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.lang << ' ' << c.key;
    }
}

TEST_F(CatalogTextsItJaPlTr, OtherAccountBodyExplainsTheThreeButtonsByTheirLabels)
{
    // Each opening includes the blank line after it, so the check also proves that the first
    // paragraph ends there.
    const std::map<QString, QString> openings = {
        { QStringLiteral("it"),
            QStringLiteral("Su questo telefono ci sono i dati di Marta, ma sei entrato come m@x.it.\n\n") },
        { QStringLiteral("ja"),
            QStringLiteral("この端末にはMartaのデータがありますが、m@x.itでログインしています。\n\n") },
        { QStringLiteral("pl"), QStringLiteral("Na tym telefonie są dane Marta, ale zalogowano jako m@x.it.\n\n") },
        { QStringLiteral("tr"),
            QStringLiteral("Bu telefonda şu hesaba ait veriler var: Marta. Ancak m@x.it olarak giriş yaptın.\n\n") },
    };
    for (const QString& lang : kLanguages) {
        // A failed rendering becomes an empty string, which cannot start with the expected opening
        // and so fails the next check.
        const QString text = render(lang, QStringLiteral("mainOtherAccountBody"),
            { { QStringLiteral("otherAccountName"), QStringLiteral("Marta") },
                { QStringLiteral("signedInEmail"), QStringLiteral("m@x.it") } })
                                 .value_or(QString());
        EXPECT_TRUE(text.startsWith(openings.at(lang))) << lang.toStdString() << ": " << text.toStdString();
        const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
        // Fatal because paragraphs[2] is read next; the same goes for the bullet count and the
        // loop over the three labels.
        ASSERT_EQ(paragraphs.size(), 3) << lang.toStdString();
        const QStringList bullets = paragraphs[2].split(u'\n');
        ASSERT_EQ(bullets.size(), 3) << lang.toStdString();
        // The order is part of the check: bullet 0 must start with the cloud label, bullet 1 with
        // the adopt label and bullet 2 with the sign-out label, each as the catalog words it for
        // that language.
        const QStringList labels = { plainText(lang, QStringLiteral("mainOtherAccountUseCloud")),
            plainText(lang, QStringLiteral("mainOtherAccountAdopt")),
            plainText(lang, QStringLiteral("mainOtherAccountSignOut")) };
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(bullets[i].startsWith(QStringLiteral("• ") + labels[i])) << lang.toStdString() << ' ' << i;
    }
}

TEST_F(CatalogTextsItJaPlTr, UndoTourNamesTheButtonAndTakesTheLiveAddition)
{
    // Spelled out with their quotation marks because this tour text does not follow quotedLabel:
    // Italian and Turkish use straight double quotes here.
    const std::map<QString, QString> buttons = {
        { QStringLiteral("it"), QStringLiteral("\"ANNULLA ULTIMO\"") },
        { QStringLiteral("ja"), QStringLiteral("「直前を取り消し」") },
        { QStringLiteral("pl"), QStringLiteral("„COFNIJ OSTATNIĄ”") },
        { QStringLiteral("tr"), QStringLiteral("\"SONUNCUYU GERİ AL\"") },
    };
    for (const QString& lang : kLanguages) {
        const QString extra = plainText(lang, QStringLiteral("scoutTourUndoExtra"));
        // The same body is rendered twice, once with an empty addition and once with the extra
        // text, so that the two can be compared below.
        const QString plain = render(lang, QStringLiteral("scoutTourUndoBody"),
            { { QStringLiteral("addition"),
                QString() } }).value_or(QString());
        const QString live = render(lang, QStringLiteral("scoutTourUndoBody"),
            { { QStringLiteral("addition"),
                extra } }).value_or(QString());
        EXPECT_TRUE(plain.contains(buttons.at(lang))) << lang.toStdString();
        // Without the addition the body is two paragraphs, so an empty argument must not leave a
        // second blank line behind.
        EXPECT_EQ(plain.count(QStringLiteral("\n\n")), 1) << lang.toStdString();
        // The lengths agree only if the addition went in exactly once; inserted twice, the text
        // would be longer by another extra.size().
        EXPECT_EQ(live.size(), plain.size() + extra.size()) << lang.toStdString();
        // Cutting the addition out again must give back the plain body, which shows that nothing
        // around it changed. The copy is needed because remove() edits the string in place.
        EXPECT_EQ(QString(live).remove(live.indexOf(extra), extra.size()), plain) << lang.toStdString();
        EXPECT_TRUE(plain.contains(QStringLiteral("✏️"))) << lang.toStdString();
    }
}

TEST_F(CatalogTextsItJaPlTr, RatingRulesListOneParagraphPerSymbol)
{
    // Each string lists the symbols in the order their paragraphs must follow. Reception has six,
    // with "!" in third place; serve and attack have five.
    const std::vector<std::pair<const char*, QString>> rules = {
        { "scoutRuleServeBody", QStringLiteral("#+/-=") },
        { "scoutRuleReceptionBody", QStringLiteral("#+!-/=") },
        { "scoutRuleAttackBody", QStringLiteral("#+/-=") },
    };
    for (const QString& lang : kLanguages) {
        for (const auto& [key, symbols] : rules) {
            const QStringList paragraphs = plainText(lang, QString::fromLatin1(key)).split(QStringLiteral("\n\n"));
            // The string length serves as the expected paragraph count. The check is fatal because
            // the loop reads paragraphs[i] for each symbol.
            ASSERT_EQ(paragraphs.size(), symbols.size()) << lang.toStdString() << ' ' << key;
            for (qsizetype i = 0; i < symbols.size(); ++i)
                EXPECT_TRUE(paragraphs[i].startsWith(symbols[i] + QStringLiteral("  →  ")))
                    << lang.toStdString() << ' ' << key << ' ' << paragraphs[i].toStdString();
        }
        // The block rule is handled apart from the table: it has two paragraphs, and only the
        // first is required to open with a symbol.
        const QStringList block = plainText(lang, QStringLiteral("scoutRuleBlockBody")).split(QStringLiteral("\n\n"));
        ASSERT_EQ(block.size(), 2) << lang.toStdString();
        EXPECT_TRUE(block[0].startsWith(QStringLiteral("#  →  "))) << lang.toStdString();
    }
}

TEST_F(CatalogTextsItJaPlTr, InvitationEndsWithTheSiteAddress)
{
    for (const QString& lang : kLanguages) {
        const QString text = render(lang, QStringLiteral("acctInviteMessage"),
            { { QStringLiteral("teamName"), QStringLiteral("Falcons U19") },
                { QStringLiteral("joinCode"), QStringLiteral("D7I-2ZU") },
                { QStringLiteral("webAddress"), QStringLiteral("https://x.test") } })
                                 .value_or(QString());
        EXPECT_TRUE(text.startsWith(QStringLiteral("🏐 "))) << lang.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Falcons U19"))) << lang.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("D7I-2ZU"))) << lang.toStdString();
        // Two line breaks make three lines. Since the arguments contain no breaks, both come from
        // the template.
        EXPECT_EQ(text.count(u'\n'), 2) << lang.toStdString();
        // The leading line break in the expected ending makes the address stand alone on the last
        // line, with no punctuation after it.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nhttps://x.test"))) << lang.toStdString();
    }
}

TEST_F(CatalogTextsItJaPlTr, DescribedTextsNameWhatTheirScreensShow)
{
    struct Mention {
        const char* lang;
        const char* key;
        QStringList parts;
    };
    // Parts that must occur in a text, here with curly quotes for Italian and Turkish and low
    // opening quotes for Polish. The matching is case-sensitive, so a label in capitals has to
    // appear in capitals. The tracking text has no Japanese row.
    const std::vector<Mention> mentions = {
        { "it", "setupTourTrackingBody", { "“Scouting live”", "“Rileva traiettorie”", "“Amichevole”" } },
        { "pl", "setupTourTrackingBody", { "„Skauting na żywo”", "„Rejestruj trajektorie”", "„Towarzyski”" } },
        { "tr", "setupTourTrackingBody", { "“Canlı scouting”", "“Yörüngeleri kaydet”", "“Hazırlık maçı”" } },
        { "it", "trashPrivacyHint", { "90", "Impostazioni → Informazioni" } },
        { "ja", "trashPrivacyHint", { "90", "設定 → アプリについて" } },
        { "pl", "trashPrivacyHint", { "90", "Ustawienia → O aplikacji" } },
        { "tr", "trashPrivacyHint", { "90", "Ayarlar → Hakkında" } },
        { "it", "miscTutIntro", { "SALTA" } },
        { "ja", "miscTutIntro", { "「スキップ」" } },
        { "pl", "miscTutIntro", { "POMIŃ" } },
        { "tr", "miscTutIntro", { "ATLA" } },
    };
    for (const Mention& m : mentions) {
        const QString text = plainText(QString::fromLatin1(m.lang), QString::fromLatin1(m.key));
        for (const QString& part : m.parts)
            EXPECT_TRUE(text.contains(part)) << m.lang << ' ' << m.key << " lacks " << part.toStdString();
    }
}

} // namespace
