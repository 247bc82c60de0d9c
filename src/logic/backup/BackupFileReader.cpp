#include "logic/backup/BackupFileReader.h"

#include "core/JsonCaps.h"
#include "core/JsonSkim.h"
#include "logic/backup/BackupUnreadable.h"

#include <QFile>
#if defined(Q_OS_LINUX)
#include <fcntl.h>
#endif
#include <QThreadPool>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define VK_WALK_AVX2
#include <immintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <bit>
#include <cstdint>
#include <string>

namespace {

// Large enough that a read costs next to nothing per byte, small enough that the
// block is still in the processor's cache when it is walked: the walk then costs
// less than the read itself, where a block of megabytes makes it cost twice as much.
constexpr qsizetype kBlockBytes = 256 * 1024;
// Bytes in memory cost nothing to walk; they are walked in smaller steps so that
// progress is heard as often as from a file.
constexpr qsizetype kMemoryStep = 64 * 1024;

const QString kNotJson = QStringLiteral("the file is not valid JSON");

[[noreturn]] void refuse(const QString& why) { throw BackupUnreadable(why); }

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The quotes, backslashes, opening and closing brackets among 64 bytes, one bit
// per byte in order.
struct Marks {
    uint64_t quotes = 0;
    uint64_t backslashes = 0;
    uint64_t opens = 0;
    uint64_t closes = 0;
};
constexpr qsizetype kSpan = 64;

[[gnu::always_inline]] inline Marks marksOf(const char* p)
{
    Marks m;
#if defined(__SSE2__)
    // '[' and '{' (and ']' and '}') differ in one bit only: folded onto it, one
    // comparison finds both.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    auto bits = [](__m128i equal, int part) {
        return uint64_t(uint16_t(_mm_movemask_epi8(equal))) << (16 * part);
    };
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const __m128i folded = _mm_or_si128(bytes, fold);
        m.quotes |= bits(_mm_cmpeq_epi8(bytes, quote), part);
        m.backslashes |= bits(_mm_cmpeq_epi8(bytes, backslash), part);
        m.opens |= bits(_mm_cmpeq_epi8(folded, open), part);
        m.closes |= bits(_mm_cmpeq_epi8(folded, close), part);
    }
#else
    for (int i = 0; i < kSpan; ++i) {
        const char c = p[i];
        const uint64_t bit = uint64_t(1) << i;
        m.quotes |= c == '"' ? bit : 0;
        m.backslashes |= c == '\\' ? bit : 0;
        m.opens |= c == '{' || c == '[' ? bit : 0;
        m.closes |= c == '}' || c == ']' ? bit : 0;
    }
#endif
    return m;
}

#if defined(VK_WALK_AVX2)
// The same 64 bytes in two steps of 32, on processors that have them.
[[gnu::target("avx2")]] inline Marks marksOfWide(const char* p)
{
    Marks m;
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i fold = _mm256_set1_epi8(0x20);
    const __m256i open = _mm256_set1_epi8('{');
    const __m256i close = _mm256_set1_epi8('}');
    for (int part = 0; part < 2; ++part) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
        const __m256i folded = _mm256_or_si256(bytes, fold);
        const int shift = 32 * part;
        m.quotes |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))) << shift;
        m.backslashes |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, backslash)))) << shift;
        m.opens |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, open)))) << shift;
        m.closes |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, close)))) << shift;
    }
    return m;
}
#endif

// Each bit the parity of the bits up to it: over the quotes, the bytes from an
// opening quote up to (not with) its closing one.
uint64_t prefixParity(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The bytes a backslash takes (the one after each backslash that is not itself
// taken) among 64, with `carry` whether the span before ended in a taking
// backslash and, on return, whether this one does. A run of backslashes takes the
// byte after it when its length is odd; one subtraction finds the end of every run
// at once, and its carries tell odd from even.
uint64_t escapedBytes(uint64_t backslashes, bool& carry)
{
    constexpr uint64_t oddBits = 0xAAAAAAAAAAAAAAAAULL;
    const uint64_t carried = carry ? 1 : 0;
    if (backslashes == 0) {
        carry = false;
        return carried;
    }
    const uint64_t starts = backslashes & ~carried;
    const uint64_t codes = (((starts << 1) | oddBits) - starts) ^ oddBits;
    carry = ((codes & backslashes) >> 63) != 0;
    return codes ^ (backslashes | carried);
}

// Where the walk through a string or container stands, kept from block to block.
struct Nesting {
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    // One byte; true when it ends the value. A backslash takes the byte after it
    // wherever it stands, as the span-wise walk takes it (outside a text it is no
    // JSON, which the entry's reader refuses).
    bool step(char c, int maxDepth, const QString& tooDeep)
    {
        if (escaped) {
            escaped = false;
            return false;
        }
        if (c == '\\') {
            escaped = true;
            return false;
        }
        if (inString) {
            if (c == '"') {
                inString = false;
                return depth == 0;
            }
            return false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth)
                refuse(tooDeep);
        } else if (c == '}' || c == ']') {
            return --depth == 0;
        }
        return false;
    }

    // Walks [p, end) and answers where it stopped: at `end`, or after the value's
    // last byte (`finished`). Inside a container 64 bytes are taken at once: the
    // escapes and strings are found for all its bytes together, and only the
    // brackets outside the strings are visited.
    const char* walk(const char* p, const char* end, int maxDepth, const QString& tooDeep, bool& finished)
    {
#if defined(VK_WALK_AVX2)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            return walkWide(p, end, maxDepth, tooDeep, finished);
#endif
        return walkWith<marksOf>(p, end, maxDepth, tooDeep, finished);
    }

#if defined(VK_WALK_AVX2)
    [[gnu::target("avx2")]] const char* walkWide(const char* p, const char* end, int maxDepth, const QString& tooDeep,
                                                  bool& finished)
    {
        return walkWith<marksOfWide>(p, end, maxDepth, tooDeep, finished);
    }
#endif

    template <Marks (*marksAt)(const char*)>
    [[gnu::always_inline]] const char* walkWith(const char* p, const char* end, int maxDepth, const QString& tooDeep,
                                                bool& finished)
    {
        while (p < end) {
            if (depth > 0 && end - p >= kSpan) {
                const Marks m = marksAt(p);
                const uint64_t taken = escapedBytes(m.backslashes, escaped);
                const uint64_t inside = prefixParity(m.quotes & ~taken) ^ (inString ? ~uint64_t(0) : 0);
                const uint64_t opens = m.opens & ~inside & ~taken;
                const uint64_t closes = m.closes & ~inside & ~taken;
                inString = (inside >> 63) != 0;
                // Brackets are a few per line of a match: taken one by one, in order.
                for (uint64_t left = opens | closes; left != 0; left &= left - 1) {
                    const int i = std::countr_zero(left);
                    if ((opens >> i) & 1) {
                        if (++depth > maxDepth)
                            refuse(tooDeep);
                    } else if (--depth == 0) {
                        finished = true;
                        return p + i + 1;
                    }
                }
                p += kSpan;
                continue;
            }
            if (step(*p++, maxDepth, tooDeep)) {
                finished = true;
                return p;
            }
        }
        return p;
    }
};

// The bytes of the file (or of memory) block by block.
class Input {
public:
    Input(const BackupMatchSource& source, const std::function<bool(double)>& progress) : progress_(progress)
    {
        if (source.path.isEmpty()) {
            block_ = source.bytes;
            total_ = block_.size();
            inMemory_ = true;
            at_ = block_.constData();
            end_ = at_ + std::min(kMemoryStep, block_.size());
            return;
        }
        file_.setFileName(source.path);
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw BackupUnreadable(QStringLiteral("the file cannot be opened: ") + file_.errorString(), true);
        total_ = file_.size();
#if defined(Q_OS_LINUX)
        // Read once from start to end: the system may read further ahead.
        (void)posix_fadvise(file_.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
        block_.resize(kBlockBytes);
        at_ = end_ = block_.constData();
    }

    // The next byte without taking it; -1 at the end.
    int peek()
    {
        if (at_ == end_ && !refill())
            return -1;
        return static_cast<unsigned char>(*at_);
    }
    int take()
    {
        const int c = peek();
        if (c >= 0)
            ++at_;
        return c;
    }
    void skipSpace()
    {
        for (;;) {
            at_ = JsonSkim::skipSpace(at_, end_);
            if (at_ < end_ || !refill())
                return;
        }
    }
    double done() const
    {
        const qint64 offset = inMemory_ ? qint64(at_ - block_.constData()) : before_ + (at_ - block_.constData());
        return total_ > 0 ? std::min(1.0, double(offset) / double(total_)) : 1.0;
    }

    // Walks one value (container, string or scalar), appending its bytes from the
    // first to the last to `out` when given, and refuses it when it grows past `cap`
    // or nests past `maxDepth`.
    void value(QByteArray* out, qsizetype cap, int maxDepth, const QString& tooLarge, const QString& tooDeep)
    {
        skipSpace();
        const int first = peek();
        if (first < 0 || first == ']' || first == '}' || first == ',' || first == ':')
            refuse(kNotJson);
        const bool scalar = first != '{' && first != '[' && first != '"';
        Nesting nesting;
        qsizetype size = 0;
        for (;;) {
            const char* from = at_;
            const char* p = at_;
            bool finished = false;
            if (scalar) {
                while (p < end_ && !isSpace(*p) && *p != ',' && *p != ']' && *p != '}' && *p != ':')
                    ++p;
                finished = p < end_;
            } else {
                p = nesting.walk(p, end_, maxDepth, tooDeep, finished);
            }
            size += p - from;
            if (size > cap)
                refuse(tooLarge);
            if (out)
                out->append(from, p - from);
            at_ = p;
            if (finished)
                return;
            if (!refill()) {
                if (scalar)
                    return;  // a scalar may end the input
                refuse(kNotJson);  // cut off inside the value
            }
        }
    }

    // Checks one value with `skim` without keeping it, refusing it when it grows
    // past `cap`; answers its size in bytes.
    qsizetype skim(JsonSkim& skim, qsizetype cap, const QString& tooLarge)
    {
        skipSpace();
        const int first = peek();
        if (first < 0 || first == ']' || first == '}' || first == ',' || first == ':')
            refuse(kNotJson);  // no value where one must stand: the structure around it is at fault
        qsizetype size = 0;
        for (;;) {
            const char* p = skim.feed(at_, end_);
            size += p - at_;
            if (size > cap)
                refuse(tooLarge);
            at_ = p;
            if (skim.finished())
                return size;
            if (!refill()) {
                // A number may end the input; anything else is cut off inside the value.
                try {
                    skim.end();
                } catch (const JsonFormatError&) {
                    refuse(kNotJson);
                }
                return size;
            }
        }
    }

private:
    bool refill()
    {
        if (progress_ && !progress_(done()))
            throw JsonReadCancelled();
        if (inMemory_) {
            const char* last = block_.constData() + block_.size();
            end_ = end_ + std::min(kMemoryStep, qsizetype(last - end_));
            return at_ < end_;
        }
        if (ended_)
            return false;
        before_ += end_ - block_.constData();
        const qint64 read = file_.read(block_.data(), kBlockBytes);
        if (read < 0)
            throw BackupUnreadable(QStringLiteral("the file cannot be read: ") + file_.errorString(), true);
        at_ = block_.constData();
        end_ = at_ + read;
        ended_ = read == 0;
        return !ended_;
    }

    const std::function<bool(double)>& progress_;
    QFile file_;
    QByteArray block_;
    bool ended_ = false;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    qint64 before_ = 0;
    qint64 total_ = 0;
    bool inMemory_ = false;
};

} // namespace

void BackupFileReader::inParallel(size_t count, const std::function<void(size_t)>& work)
{
    // The calling thread does its share, and helpers join only where a pool thread is
    // free at once. Nothing is queued to wait for: a caller that is itself a pool
    // thread (a restore's writing stage) would otherwise wait for work queued behind
    // it, and on a machine with two cores nothing would run again.
    struct Shared {
        std::atomic<size_t> next{0};
        std::mutex mutex;
        std::condition_variable ended;
        int helping = 0;
    };
    auto shared = std::make_shared<Shared>();
    const auto drain = [&work, count](Shared& state) {
        for (size_t i = state.next++; i < count; i = state.next++)
            work(i);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    // Besides the caller: one fewer than the pool's threads, and no more than there is work for.
    const size_t threads = size_t(std::max(pool->maxThreadCount(), 1));
    const size_t helpers = count > 1 ? std::min(count, threads) - 1 : 0;
    for (size_t h = 0; h < helpers; ++h) {
        {
            const std::lock_guard lock(shared->mutex);
            ++shared->helping;
        }
        const bool started = pool->tryStart([shared, drain] {
            drain(*shared);
            const std::lock_guard lock(shared->mutex);
            --shared->helping;
            shared->ended.notify_all();
        });
        if (!started) {
            const std::lock_guard lock(shared->mutex);
            --shared->helping;
            break;
        }
    }
    drain(*shared);
    std::unique_lock lock(shared->mutex);
    shared->ended.wait(lock, [&] { return shared->helping == 0; });
}

BackupFileReader::Outline BackupFileReader::read(const BackupMatchSource& source, const Limits& limits,
                                                 qsizetype batchBytes, const BatchSink& sink,
                                                 const std::function<bool(double)>& progress)
{
    Input in(source, progress);
    Outline outline;
    const QString tooDeep = QStringLiteral("the file is nested deeper than %1 levels").arg(limits.maxDepth);
    const QString tooLarge = QStringLiteral("the file is larger than %1 bytes outside its matches").arg(limits.maxOtherBytes);
    const QString matchTooLarge = QStringLiteral("a match in the file is larger than %1 bytes").arg(limits.maxMatchBytes);

    // The entries of a list at `depth`, starting at its '['.
    auto streamList = [&](int depth) {
        outline.listed = true;
        outline.entryDepth = depth;
        in.take();
        in.skipSpace();
        if (in.peek() == ']') {
            in.take();
            return;
        }
        Batch batch;
        qsizetype held = 0;
        auto flush = [&] {
            sink(batch, depth);
            // A batch may take a while to decode and write: a stop is heard after each.
            if (progress && !progress(in.done()))
                throw JsonReadCancelled();
            batch.clear();
            held = 0;
        };
        for (;;) {
            if (sink) {
                QByteArray entry;
                in.value(&entry, limits.maxMatchBytes, limits.maxDepth - depth, matchTooLarge, tooDeep);
                held += entry.size();
                batch.push_back(std::move(entry));
            } else {
                // Nothing is kept, so each entry is checked here as the restore checks it:
                // what it would refuse is refused before anything is written.
                JsonSkim entry(limits.maxDepth - depth, limits.maxMatchValues);
                try {
                    in.skim(entry, limits.maxMatchBytes, matchTooLarge);
                } catch (const JsonFormatError& error) {
                    // Depth is the walk's to tell, counted from the document, as the restore's cutting tells it.
                    if (entry.nestedTooDeep())
                        refuse(tooDeep);
                    refuse(QStringLiteral("match %1: %2").arg(outline.matchEntries + 1).arg(QString::fromUtf8(error.what())));
                }
            }
            if (++outline.matchEntries > limits.maxMatches)
                refuse(QStringLiteral("the file holds more than %1 matches").arg(limits.maxMatches));
            if (sink && held >= batchBytes)
                flush();
            in.skipSpace();
            const int c = in.take();
            if (c == ']')
                break;
            if (c != ',')
                refuse(kNotJson);
        }
        if (!batch.empty())
            flush();
    };

    // nlohmann's reader skips a byte order mark too.
    if (in.peek() == 0xEF) {
        in.take();
        if (in.take() != 0xBB || in.take() != 0xBF)
            refuse(kNotJson);
    }
    in.skipSpace();
    const int first = in.peek();
    if (first == '[') {
        outline.bareList = true;
        streamList(1);
    } else if (first == '{') {
        in.take();
        QByteArray& rest = outline.rest;
        rest.append('{');
        // What the keys left out of `rest` took, counted against its caps all the same.
        qsizetype skipped = 0;
        qint64 skimmedValues = 0;
        in.skipSpace();
        if (in.peek() == '}') {
            in.take();
        } else {
            for (;;) {
                in.skipSpace();
                if (in.peek() != '"')
                    refuse(kNotJson);
                QByteArray key;
                in.value(&key, limits.maxOtherBytes, 0, tooLarge, tooDeep);
                in.skipSpace();
                if (in.take() != ':')
                    refuse(kNotJson);
                in.skipSpace();
                std::string name;
                try {
                    const Json parsed = Json::parse(key.constBegin(), key.constEnd());
                    name = parsed.get<std::string>();
                } catch (const std::exception&) {
                    refuse(kNotJson);
                }
                const bool isMatches = name == "matches";
                const bool kept = limits.keptKeys.empty()
                    || std::find(limits.keptKeys.begin(), limits.keptKeys.end(), name) != limits.keptKeys.end();
                if (isMatches && in.peek() == '[') {
                    // The tree kept the last of two such keys; two lists are no file the application writes.
                    if (outline.listed)
                        refuse(QStringLiteral("the file holds two lists of matches"));
                    streamList(2);
                } else if (!kept) {
                    // A key no reader of the document looks at is checked and left
                    // behind: however it is shaped, it costs one pass and no memory.
                    JsonSkim skim(limits.maxDepth - 1, limits.maxOtherValues, skimmedValues);
                    try {
                        skipped += in.skim(skim, limits.maxOtherBytes - rest.size() - skipped, tooLarge);
                    } catch (const JsonFormatError& error) {
                        refuse(skim.nestedTooDeep() ? tooDeep : QString::fromUtf8(error.what()));
                    }
                    skimmedValues = skim.values();
                    skipped += key.size();
                } else {
                    QByteArray value;
                    in.value(&value, limits.maxOtherBytes, limits.maxDepth - 1, tooLarge, tooDeep);
                    if (rest.size() + skipped + key.size() + value.size() + 2 > limits.maxOtherBytes)
                        refuse(tooLarge);
                    if (rest.size() > 1)
                        rest.append(',');
                    rest.append(key).append(':').append(value);
                }
                in.skipSpace();
                const int c = in.take();
                if (c == '}')
                    break;
                if (c != ',')
                    refuse(kNotJson);
            }
        }
        rest.append('}');
    } else {
        // A backup is an object or a list. Anything else (a lone value, another
        // format, a file of zero bytes) is refused here: read on as a value, a file of
        // gigabytes would be taken in up to the cap before it is found wanting.
        refuse(first < 0 ? kNotJson : QStringLiteral("the file does not start like a backup document"));
    }
    in.skipSpace();
    if (in.peek() >= 0)
        refuse(kNotJson);
    return outline;
}
