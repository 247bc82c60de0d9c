#include "models/MatchTextWriter.h"

#include "models/Match.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Everything an action's text is written from, as plain bytes compared with memcmp: a
// double by its bits (0.0 and -0.0 are equal numbers with different texts). Actions
// with keys of a newer version get no key: their values compare equal across number
// types that print differently.
struct ActionKey {
    qint64 day = 0;
    qint64 micros = 0;
    qint64 playerId = 0;
    double trajectories[8] = {};
    qint32 skill = 0;
    qint32 evaluation = 0;
    qint32 setId = 0;
    qint32 videoSeconds = 0;
    qint32 zone = 0;
    qint32 rotationIndex = 0;
    qint32 serveType = 0;
    quint32 present = 0;  // which optional values are set, and the two flags
};

bool keyOf(const VolleyballAction& a, ActionKey& key)
{
    if (!a.extra.empty())
        return false;
    std::memset(&key, 0, sizeof key);
    key.day = a.timestamp.date().toJulianDay();
    key.micros = a.timestamp.microsOfDay();
    key.playerId = a.playerId;
    key.skill = qint32(a.skill);
    key.evaluation = qint32(a.evaluation);
    key.setId = a.setId;
    quint32 present = (a.timestamp.isUtc() ? 1u : 0u) | (a.netTouch ? 2u : 0u) | (a.timestamp.isNull() ? 4u : 0u);
    const auto put = [&present](const auto& value, quint32 bit, qint32& into) {
        if (value) {
            into = qint32(*value);
            present |= bit;
        }
    };
    put(a.videoSeconds, 8u, key.videoSeconds);
    put(a.zone, 16u, key.zone);
    put(a.rotationIndex, 32u, key.rotationIndex);
    put(a.serveType, 64u, key.serveType);
    if (a.trajectory) {
        present |= 128u;
        const double values[] = {a.trajectory->sx, a.trajectory->sy, a.trajectory->ex, a.trajectory->ey};
        std::memcpy(key.trajectories, values, sizeof values);
    }
    if (a.trajectory2) {
        present |= 256u;
        const double values[] = {a.trajectory2->sx, a.trajectory2->sy, a.trajectory2->ex, a.trajectory2->ey};
        std::memcpy(key.trajectories + 4, values, sizeof values);
    }
    key.present = present;
    return true;
}

} // namespace

// The texts of the last write are read from that write's document. Its actions are
// listed in the order the write met them, which the next write mostly follows (a touch
// adds one, an undo takes one away), so an action is looked for where the previous one
// was found before the whole list is searched.
//
// The next document is spliced from the previous one: an action whose text is kept,
// and the comma before it, are copied from where they were, and kept texts that were
// neighbours there go in one copy; so is allActions, whose items are the same texts
// again, as long as they follow each other as before.
struct MatchTextCache::Texts {
    static constexpr size_t kNone = size_t(-1);
    struct Entry {
        const VolleyballAction* action;
        ActionKey key;
        size_t offset;  // in the document
        size_t length;
    };
    // An action's text in a document and the entry of the same write whose text it
    // is or repeats (kNone: an action in no player's list, or one written without a
    // key): an item of allActions, or a text a write encoded.
    struct Placed {
        const VolleyballAction* action;
        size_t offset;
        size_t length;
        size_t entry;
    };
    QByteArray document;
    std::vector<Entry> entries;
    std::vector<Placed> listed;  // the document's allActions
    // This write's, becoming the above at its end.
    std::vector<Entry> next;
    std::vector<Placed> nextListed;
    // For each previous entry: the entry of this write it became, or kNone, and
    // whether its text was kept.
    std::vector<size_t> became;
    std::vector<char> keptText;
    // The texts this write encoded, so that allActions finds them without a search.
    std::vector<Placed> fresh;
    size_t cursor = 0;
    size_t listedCursor = 0;
    size_t reused = 0;
    std::unordered_map<const VolleyballAction*, size_t> index;  // built when the order breaks
    bool indexed = false;
    std::unordered_map<const VolleyballAction*, Placed> nextIndex;  // of this write's texts, when allActions' order broke
    bool nextIndexed = false;
    // Actions not found where the order says, one after the other; from a few on, the
    // whole list is indexed.
    static constexpr int kMissesBeforeIndex = 3;
    int missesInARow = 0;
    // textOf's search in the last write's entries.
    size_t lookupCursor = 0;
    std::unordered_map<const VolleyballAction*, size_t> lookupIndex;
    bool lookupIndexed = false;

    void begin()
    {
        next.clear();
        next.reserve(entries.size() + 16);
        nextListed.clear();
        nextListed.reserve(listed.size() + 16);
        became.assign(entries.size(), kNone);
        keptText.assign(entries.size(), 0);
        fresh.clear();
        cursor = 0;
        listedCursor = 0;
        reused = 0;
        index.clear();
        indexed = false;
        nextIndex.clear();
        nextIndexed = false;
        missesInARow = 0;
    }

    // The previous entry of this action, or kNone.
    size_t find(const VolleyballAction& a)
    {
        size_t at = entries.size();
        if (cursor < entries.size() && entries[cursor].action == &a) {
            at = cursor;
        } else if (cursor + 1 < entries.size() && entries[cursor + 1].action == &a) {
            at = cursor + 1;
        } else if (++missesInARow < kMissesBeforeIndex && !indexed) {
            // Most likely the new touch: the next action is where the cursor stands.
            return kNone;
        } else {
            // The order broke further (a reordering, several actions gone): search.
            if (!indexed) {
                for (size_t i = 0; i < entries.size(); ++i)
                    index.try_emplace(entries[i].action, i);
                indexed = true;
            }
            const auto it = index.find(&a);
            if (it == index.end())
                return kNone;
            at = it->second;
        }
        missesInARow = 0;
        cursor = at + 1;
        return at;
    }

    // Whether the previous entry `at` was written from exactly these values.
    bool same(size_t at, const ActionKey& key) const
    {
        return at != kNone && std::memcmp(&entries[at].key, &key, sizeof key) == 0;
    }

    // This write's text of an action with a key; `previous` its previous entry
    // (kNone: none), `kept` whether that entry's text was copied.
    void wrote(const VolleyballAction& a, const ActionKey& key, size_t offset, size_t length, size_t previous, bool kept)
    {
        if (previous != kNone && became[previous] == kNone) {
            became[previous] = next.size();
            keptText[previous] = kept;
        }
        if (kept)
            ++reused;
        else
            fresh.push_back(Placed{&a, offset, length, next.size()});
        next.push_back(Entry{&a, key, offset, length});
    }

    // A text written without a key (always encoded).
    void wroteUnkeyed(const VolleyballAction& a, size_t offset, size_t length)
    {
        fresh.push_back(Placed{&a, offset, length, kNone});
    }

    // The previous allActions item of this action when it is still where the order
    // says and its text was kept by this write; nothing otherwise.
    const Placed* listedInPlace(const VolleyballAction* a)
    {
        size_t at = listedCursor;
        if (at < listed.size() && listed[at].action != a)
            ++at;  // one taken away before it
        if (at >= listed.size() || listed[at].action != a)
            return nullptr;
        listedCursor = at + 1;
        const Placed& item = listed[at];
        return item.entry != kNone && keptText[item.entry] ? &item : nullptr;
    }

    // Where this write put the text of an action of a player's list, or nothing.
    std::optional<Placed> writtenText(const VolleyballAction* a)
    {
        // Few: the new touches, the corrected actions and those without a key.
        constexpr size_t kScanned = 16;
        if (fresh.size() <= kScanned) {
            for (const Placed& f : fresh)
                if (f.action == a)
                    return f;
        }
        if (!nextIndexed) {
            for (size_t i = 0; i < next.size(); ++i)
                nextIndex.try_emplace(next[i].action, Placed{next[i].action, next[i].offset, next[i].length, i});
            for (const Placed& f : fresh)
                nextIndex.try_emplace(f.action, f);
            nextIndexed = true;
        }
        const auto it = nextIndex.find(a);
        if (it == nextIndex.end())
            return std::nullopt;
        return it->second;
    }

    void listedAs(const VolleyballAction* a, size_t offset, size_t length, size_t entry)
    {
        nextListed.push_back(Placed{a, offset, length, entry});
    }

    // The entry of the last write's text of `a`, searched from where the previous
    // question was answered; kNone when there is none.
    size_t entryOf(const VolleyballAction* a)
    {
        for (size_t at = lookupCursor; !lookupIndexed && at < entries.size(); ++at) {
            if (entries[at].action == a) {
                lookupCursor = at + 1;
                return at;
            }
        }
        if (!lookupIndexed) {
            lookupIndex.clear();
            for (size_t i = 0; i < entries.size(); ++i)
                lookupIndex.try_emplace(entries[i].action, i);
            lookupIndexed = true;
        }
        const auto it = lookupIndex.find(a);
        return it == lookupIndex.end() ? kNone : it->second;
    }

    void forgetLookups()
    {
        lookupCursor = 0;
        lookupIndex.clear();
        lookupIndexed = false;
    }

    void end(const QByteArray& written)
    {
        forgetLookups();
        document = written;
        entries.swap(next);
        listed.swap(nextListed);
        next.clear();
        nextListed.clear();
        index.clear();
        nextIndex.clear();
    }

    void clear()
    {
        forgetLookups();
        document.clear();
        entries.clear();
        listed.clear();
        next.clear();
        nextListed.clear();
        index.clear();
        nextIndex.clear();
        reused = 0;
    }
};

MatchTextCache::MatchTextCache() : texts_(std::make_unique<Texts>()) {}
MatchTextCache::~MatchTextCache() = default;
size_t MatchTextCache::size() const { return texts_->entries.size(); }
size_t MatchTextCache::reusedByLastWrite() const { return texts_->reused; }
void MatchTextCache::clear() { texts_->clear(); }

std::optional<std::string_view> MatchTextCache::textOf(const VolleyballAction& action) const
{
    Texts& texts = *texts_;
    ActionKey key;
    if (texts.entries.empty() || !keyOf(action, key))
        return std::nullopt;
    const size_t at = texts.entryOf(&action);
    if (at == Texts::kNone || std::memcmp(&texts.entries[at].key, &key, sizeof key) != 0)
        return std::nullopt;
    const Texts::Entry& entry = texts.entries[at];
    return std::string_view(texts.document.constData() + entry.offset, entry.length);
}

namespace {

// Something the direct writer does not take on (a value that toJson refuses, or
// an unknown key that shadows a known one); the tree encoder then decides.
struct NotDirect {};

constexpr std::array<std::string_view, 18> kMatchKeys{
    "id", "uid", "ourTeamName", "opponentName", "date", "players", "sets", "allActions", "genericEvents",
    "videoUrl", "teamId", "myTeamIsHome", "isFriendly", "trackTrajectories", "liveScouting", "lineups",
    "objectives", "eventId"};
constexpr std::array<std::string_view, 12> kActionKeys{
    "skill", "evaluation", "timestamp", "playerId", "setId", "videoSeconds",
    "trajectory", "trajectory2", "netTouch", "serveType", "zone", "rotationIndex"};

template <size_t N>
bool shadowsKnownKey(const Json& extra, const std::array<std::string_view, N>& known)
{
    if (!extra.is_object())
        return false;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        for (std::string_view key : known)
            if (it.key() == key)
                return true;
    return false;
}

// The document's bytes, written straight into the array that is stored: a match
// of thousands of actions is too large to copy once more at the end.
class TextBuffer {
public:
    explicit TextBuffer(size_t expected) : bytes_(qsizetype(expected), Qt::Uninitialized), data_(bytes_.data()) {}

    size_t size() const { return size_ + keptLength_; }

    void reserve(size_t total)
    {
        if (total <= size_t(bytes_.size()))
            return;
        bytes_.resize(qsizetype(std::max(total, size_t(bytes_.size()) * 2)));
        data_ = bytes_.data();
    }
    void append(const char* text, size_t length)
    {
        flushKept();
        reserve(size_ + length);
        std::memcpy(data_ + size_, text, length);
        size_ += length;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Bytes written before, again at the end (they may move when the array grows).
    void appendOwn(size_t offset, size_t length)
    {
        flushKept();
        reserve(size_ + length);
        std::memcpy(data_ + size_, data_ + offset, length);
        size_ += length;
    }
    void push_back(char c)
    {
        flushKept();
        reserve(size_ + 1);
        data_[size_++] = c;
    }
    // Bytes of another document, copied when something else comes: bytes that
    // follow them there go in the same copy.
    void keep(const char* from, size_t offset, size_t length)
    {
        if (keptLength_ > 0 && from == keptFrom_ && offset == keptOffset_ + keptLength_) {
            keptLength_ += length;
            return;
        }
        flushKept();
        keptFrom_ = from;
        keptOffset_ = offset;
        keptLength_ = length;
    }

    QByteArray take()
    {
        flushKept();
        bytes_.resize(qsizetype(size_));
        data_ = nullptr;
        size_ = 0;
        return std::move(bytes_);
    }

private:
    void flushKept()
    {
        if (keptLength_ == 0)
            return;
        reserve(size_ + keptLength_);
        std::memcpy(data_ + size_, keptFrom_ + keptOffset_, keptLength_);
        size_ += keptLength_;
        keptLength_ = 0;
    }

    QByteArray bytes_;
    char* data_;
    size_t size_ = 0;
    const char* keptFrom_ = nullptr;
    size_t keptOffset_ = 0;
    size_t keptLength_ = 0;
};

struct Span {
    size_t offset;
    size_t length;
};

class Writer {
public:
    Writer(TextBuffer& out, MatchTextCache::Texts* cache) : out_(out), cache_(cache) {}

    void raw(std::string_view text) { out_.append(text); }
    void raw(char c) { out_.push_back(c); }

    void integer(qint64 value)
    {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out_.append(buffer, size_t(end - buffer));
    }

    // The library's own shortest round-trip form, so numbers read as before.
    void number(double value)
    {
        if (!std::isfinite(value))
            throw NotDirect{};
        char buffer[64];
        const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, size_t(end - buffer));
    }

    // Escapes like the library with ensure_ascii off; the text is valid UTF-8
    // because it comes from a QString.
    void string(std::string_view text)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        out_.push_back('"');
        size_t plain = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.append(text.data() + plain, i - plain);
            plain = i + 1;
            switch (c) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case 0x08: out_.append("\\b"); break;
            case 0x09: out_.append("\\t"); break;
            case 0x0A: out_.append("\\n"); break;
            case 0x0C: out_.append("\\f"); break;
            case 0x0D: out_.append("\\r"); break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out_.append(escaped, sizeof escaped);
            }
            }
        }
        out_.append(text.data() + plain, text.size() - plain);
        out_.push_back('"');
    }

    void string(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        string(std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    void key(std::string_view name)
    {
        out_.push_back('"');
        out_.append(name);
        out_.append("\":");
    }

    // A small value through the library's serializer.
    void tree(const Json& value) { out_.append(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

    // The entries of an object tree without its braces, each followed by a comma.
    void entries(const Json& object)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            tree(Json(it.key()));
            raw(':');
            tree(it.value());
            raw(',');
        }
    }

    // The text json::fromDateTime gives, written in place: a match holds thousands.
    void dateTime(const DateTime& value)
    {
        if (value.isNull())
            throw NotDirect{};
        // The touches of a match fall on a day or two: the calendar is asked once a day.
        const QDate date = value.date();
        if (date != lastDate_) {
            date.getDate(&year_, &month_, &day_);
            lastDate_ = date;
        }
        const int year = year_, month = month_, day = day_;
        if (year < 0 || year > 9999) {
            tree(json::fromDateTime(value));
            return;
        }
        char text[30];
        char* at = text;
        const auto put = [&at](qint64 number, int width) {
            for (int i = width - 1; i >= 0; --i) {
                at[i] = char('0' + number % 10);
                number /= 10;
            }
            at += width;
        };
        const qint64 micros = value.microsOfDay();
        *at++ = '"';
        put(year, 4);
        *at++ = '-';
        put(month, 2);
        *at++ = '-';
        put(day, 2);
        *at++ = 'T';
        put(micros / 3600000000LL, 2);
        *at++ = ':';
        put(micros / 60000000LL % 60, 2);
        *at++ = ':';
        put(micros / 1000000LL % 60, 2);
        *at++ = '.';
        put(micros / 1000 % 1000, 3);
        if (micros % 1000 != 0)
            put(micros % 1000, 3);
        if (value.isUtc())
            *at++ = 'Z';
        *at++ = '"';
        out_.append(text, size_t(at - text));
    }

    void trajectory(const Trajectory& t)
    {
        raw("{\"sx\":");
        number(t.sx);
        raw(",\"sy\":");
        number(t.sy);
        raw(",\"ex\":");
        number(t.ex);
        raw(",\"ey\":");
        number(t.ey);
        raw('}');
    }

    // An action's text, after a comma when `comma`, with the kept text when there is
    // one; where the text went and (`entry`) the cache's entry of it.
    Span action(const VolleyballAction& a, bool comma, size_t* entry = nullptr)
    {
        using Texts = MatchTextCache::Texts;
        if (entry)
            *entry = Texts::kNone;
        ActionKey key;
        if (!cache_ || !keyOf(a, key)) {
            if (comma)
                raw(',');
            const size_t start = out_.size();
            encode(a);
            if (cache_)
                cache_->wroteUnkeyed(a, start, out_.size() - start);
            return Span{start, out_.size() - start};
        }
        const size_t previous = cache_->find(a);
        const bool same = cache_->same(previous, key);
        size_t start = 0;
        if (same) {
            const Texts::Entry& kept = cache_->entries[previous];
            keep(kept.offset, kept.length, comma);
            start = out_.size() - kept.length;
        } else {
            if (comma)
                raw(',');
            start = out_.size();
            encode(a);
        }
        if (entry)
            *entry = cache_->next.size();
        cache_->wrote(a, key, start, out_.size() - start, previous, same);
        return Span{start, out_.size() - start};
    }

    // Bytes of the cache's document, with the comma before them when `comma`.
    void keep(size_t offset, size_t length, bool comma)
    {
        const char* previous = cache_->document.constData();
        if (comma && offset > 0 && previous[offset - 1] == ',') {
            out_.keep(previous, offset - 1, length + 1);
            return;
        }
        if (comma)
            raw(',');
        out_.keep(previous, offset, length);
    }

    void encode(const VolleyballAction& a)
    {
        if (shadowsKnownKey(a.extra, kActionKeys) || a.timestamp.isNull())
            throw NotDirect{};
        raw('{');
        if (a.extra.is_object())
            entries(a.extra);
        raw("\"skill\":");
        integer(skillIndex(a.skill));
        raw(",\"evaluation\":");
        integer(evaluationIndex(a.evaluation));
        raw(",\"timestamp\":");
        dateTime(a.timestamp);
        raw(",\"playerId\":");
        integer(a.playerId);
        raw(",\"setId\":");
        integer(a.setId);
        if (a.videoSeconds) {
            raw(",\"videoSeconds\":");
            integer(*a.videoSeconds);
        }
        if (a.trajectory) {
            raw(",\"trajectory\":");
            trajectory(*a.trajectory);
        }
        if (a.trajectory2) {
            raw(",\"trajectory2\":");
            trajectory(*a.trajectory2);
        }
        if (a.netTouch)
            raw(",\"netTouch\":true");
        if (a.serveType) {
            raw(",\"serveType\":");
            string(std::string_view(serveTypeName(*a.serveType)));
        }
        if (a.zone) {
            raw(",\"zone\":");
            integer(*a.zone);
        }
        if (a.rotationIndex) {
            raw(",\"rotationIndex\":");
            integer(*a.rotationIndex);
        }
        raw('}');
    }

    template <class List>
    void treeList(const List& list)
    {
        raw('[');
        bool first = true;
        for (const auto& item : list) {
            if (!first)
                raw(',');
            first = false;
            tree(item.toJson());
        }
        raw(']');
    }

private:
    TextBuffer& out_;
    MatchTextCache::Texts* cache_;
    QDate lastDate_;
    int year_ = 0, month_ = 0, day_ = 0;
};

// Where each action's text was written, by the action's address: an open-addressed
// table in one allocation, as a node per action costs more than the text it finds.
class WrittenSpans {
public:
    explicit WrittenSpans(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        slots_.resize(capacity);
        mask_ = capacity - 1;
    }

    // The first span of an action stays, as a map's try_emplace keeps it.
    void add(const VolleyballAction* action, Span span)
    {
        if (count_ * 2 >= slots_.size())
            grow();
        Slot& slot = find(action);
        if (!slot.action) {
            slot = Slot{action, span};
            ++count_;
        }
    }

    const Span* of(const VolleyballAction* action) const
    {
        const Slot& slot = slots_[indexOf(action)];
        return slot.action ? &slot.span : nullptr;
    }

private:
    struct Slot {
        const VolleyballAction* action = nullptr;
        Span span{0, 0};
    };

    // The action's slot, or the empty one where it would go.
    size_t indexOf(const VolleyballAction* action) const
    {
        size_t i = ((reinterpret_cast<std::uintptr_t>(action) >> 4) * 0x9E3779B97F4A7C15ULL >> 20) & mask_;
        while (slots_[i].action && slots_[i].action != action)
            i = (i + 1) & mask_;
        return i;
    }
    Slot& find(const VolleyballAction* action) { return slots_[indexOf(action)]; }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.action)
                find(slot.action) = slot;
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// allActions from the texts just written in the players' lists.
void copiedAllActions(Writer& w, TextBuffer& out, const Match& m, const WrittenSpans& written)
{
    // Room for every copy up front: the array grows once, not along the way.
    size_t copies = m.allActions.size() + 32;
    for (const auto& action : m.allActions)
        if (const Span* span = written.of(action.get()))
            copies += span->length;
    out.reserve(out.size() + copies);
    w.raw(",\"allActions\":[");
    for (size_t i = 0; i < m.allActions.size(); ++i) {
        if (i > 0)
            w.raw(',');
        const VolleyballAction* action = m.allActions[i].get();
        if (const Span* span = written.of(action))
            out.appendOwn(span->offset, span->length);
        else
            w.action(*action, false);
    }
    w.raw(']');
}

// allActions from the previous document where its items follow each other as before
// and their texts were kept, else from the texts just written.
void splicedAllActions(Writer& w, TextBuffer& out, const Match& m, MatchTextCache::Texts& cache)
{
    using Texts = MatchTextCache::Texts;
    w.raw(",\"allActions\":[");
    for (size_t i = 0; i < m.allActions.size(); ++i) {
        const VolleyballAction* action = m.allActions[i].get();
        const bool comma = i > 0;
        if (const Texts::Placed* item = cache.listedInPlace(action)) {
            w.keep(item->offset, item->length, comma);
            cache.listedAs(action, out.size() - item->length, item->length, cache.became[item->entry]);
        } else if (const std::optional<Texts::Placed> text = cache.writtenText(action)) {
            if (comma)
                w.raw(',');
            out.appendOwn(text->offset, text->length);
            cache.listedAs(action, out.size() - text->length, text->length, text->entry);
        } else {
            size_t entry = Texts::kNone;
            const Span span = w.action(*action, comma, &entry);
            cache.listedAs(action, span.offset, span.length, entry);
        }
    }
    w.raw(']');
}

void writeMatch(const Match& m, TextBuffer& out, MatchTextCache::Texts* cache)
{
    if (shadowsKnownKey(m.extra, kMatchKeys))
        throw NotDirect{};
    Writer w(out, cache);
    w.raw('{');
    if (m.extra.is_object())
        w.entries(m.extra);
    w.raw("\"id\":");
    if (m.id)
        w.integer(*m.id);
    else
        w.raw("null");
    if (m.uid) {
        w.raw(",\"uid\":");
        w.string(*m.uid);
    }
    w.raw(",\"ourTeamName\":");
    w.string(m.ourTeamName);
    w.raw(",\"opponentName\":");
    w.string(m.opponentName);
    w.raw(",\"date\":");
    w.dateTime(m.date);

    // Each readable action is written once, in its player's list; allActions copies it.
    // With a cache, allActions is spliced from the previous document instead.
    std::optional<WrittenSpans> written;
    if (!cache)
        written.emplace(m.allActions.size());
    w.raw(",\"players\":[");
    for (size_t p = 0; p < m.players.size(); ++p) {
        const Player& player = m.players[p];
        if (p > 0)
            w.raw(',');
        w.raw("{\"id\":");
        w.integer(player.id);
        w.raw(",\"name\":");
        w.string(player.name);
        w.raw(",\"number\":");
        w.integer(player.number);
        w.raw(",\"actions\":[");
        bool first = true;
        for (const auto& action : player.actions) {
            const Span span = w.action(*action, !first);
            first = false;
            if (written)
                written->add(action.get(), span);
        }
        for (const auto& raw : player.unreadActions) {
            if (!first)
                w.raw(',');
            first = false;
            w.tree(raw);
        }
        w.raw(']');
        if (!player.roles.isEmpty()) {
            w.raw(",\"roles\":[");
            for (qsizetype r = 0; r < player.roles.size(); ++r) {
                if (r > 0)
                    w.raw(',');
                w.string(player.roles[r]);
            }
            w.raw(']');
        }
        w.raw('}');
    }
    w.raw("],\"sets\":");
    w.treeList(m.sets);

    if (cache)
        splicedAllActions(w, out, m, *cache);
    else
        copiedAllActions(w, out, m, *written);
    if (!m.genericEvents.empty()) {
        w.raw(",\"genericEvents\":");
        w.treeList(m.genericEvents);
    }
    w.raw(",\"videoUrl\":");
    if (m.videoUrl)
        w.string(*m.videoUrl);
    else
        w.raw("null");
    if (m.teamId) {
        w.raw(",\"teamId\":");
        w.string(*m.teamId);
    }
    if (m.myTeamIsHome)
        w.raw(*m.myTeamIsHome ? std::string_view(",\"myTeamIsHome\":true") : std::string_view(",\"myTeamIsHome\":false"));
    if (m.isFriendly)
        w.raw(",\"isFriendly\":true");
    if (m.trackTrajectories)
        w.raw(",\"trackTrajectories\":true");
    if (m.liveScouting)
        w.raw(",\"liveScouting\":true");
    if (!m.lineups.empty()) {
        w.raw(",\"lineups\":");
        w.treeList(m.lineups);
    }
    if (m.objectives) {
        w.raw(",\"objectives\":");
        w.tree(m.objectives->toJson());
    }
    if (m.eventId) {
        w.raw(",\"eventId\":");
        w.string(*m.eventId);
    }
    w.raw('}');
}

// Rare shapes and refused values go through the tree, which also names the place
// of a refusal exactly as before.
QByteArray viaTree(const Match& match) { return json::dump(match.toJson()).toUtf8(); }

} // namespace

namespace {

// `direct`: false when the text came from the tree encoder.
QByteArray writeWith(const Match& match, MatchTextCache::Texts* cache, bool& direct)
{
    const size_t expected = 4096 + match.allActions.size() * 320;
    TextBuffer out(cache ? std::max(expected, size_t(cache->document.size()) + 4096) : expected);
    direct = false;
    try {
        writeMatch(match, out, cache);
    } catch (const NotDirect&) {
        return viaTree(match);
    } catch (const JsonFormatError&) {
        return viaTree(match);
    }
    direct = true;
    return out.take();
}

} // namespace

QByteArray MatchTextWriter::write(const Match& match)
{
    bool direct = false;
    return writeWith(match, nullptr, direct);
}

std::string MatchTextWriter::actionText(const VolleyballAction& action)
{
    // Keys this version does not know are rare and written by the tree, which also
    // refuses what it cannot write.
    if (!action.extra.is_object() || !action.extra.empty())
        return action.toJson().dump();
    TextBuffer out(256);
    try {
        Writer(out, nullptr).encode(action);
    } catch (const NotDirect&) {
        return action.toJson().dump();
    }
    return out.take().toStdString();
}

QByteArray MatchTextWriter::write(const Match& match, MatchTextCache& cache)
{
    MatchTextCache::Texts& texts = cache.texts();
    texts.begin();
    bool direct = false;
    try {
        QByteArray text = writeWith(match, &texts, direct);
        if (direct)
            texts.end(text);
        else
            texts.clear();
        return text;
    } catch (...) {
        texts.clear();
        throw;
    }
}
