#include "logic/backup/BackupFileReader.h"

#include "core/JsonCaps.h"
#include "logic/backup/BackupUnreadable.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>
#include <numeric>
#include <string>

namespace {

// Large enough that a read costs next to nothing per byte, small beside a batch.
constexpr qsizetype kBlockBytes = 4 * 1024 * 1024;
// Bytes in memory cost nothing to walk; they are walked in smaller steps so that
// progress is heard as often as from a file.
constexpr qsizetype kMemoryStep = 64 * 1024;

const QString kNotJson = QStringLiteral("the file is not valid JSON");

[[noreturn]] void refuse(const QString& why) { throw BackupUnreadable(why); }

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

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
        } else {
            file_.setFileName(source.path);
            if (!file_.open(QIODevice::ReadOnly))
                refuse(QStringLiteral("the file cannot be opened: ") + file_.errorString());
            total_ = file_.size();
        }
        at_ = block_.constData();
        end_ = at_ + block_.size();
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
            while (at_ < end_ && isSpace(*at_))
                ++at_;
            if (at_ < end_ || !refill())
                return;
        }
    }
    double done() const
    {
        const qint64 offset = inMemory_ ? qint64(at_ - block_.constData()) : before_ + (at_ - block_.constData());
        return total_ > 0 ? std::min(1.0, double(offset) / double(total_)) : 1.0;
    }

    // Appends one value (container, string or scalar) to `out`: the bytes from its
    // first to its last, refusing it when it grows past `cap` or nests past `maxDepth`.
    void value(QByteArray& out, qsizetype cap, int maxDepth, const QString& tooLarge, const QString& tooDeep)
    {
        skipSpace();
        const int first = peek();
        if (first < 0 || first == ']' || first == '}' || first == ',' || first == ':')
            refuse(kNotJson);
        const bool scalar = first != '{' && first != '[' && first != '"';
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        for (;;) {
            const char* from = at_;
            const char* p = at_;
            bool finished = false;
            if (scalar) {
                while (p < end_ && !isSpace(*p) && *p != ',' && *p != ']' && *p != '}' && *p != ':')
                    ++p;
                finished = p < end_;
            } else {
                while (p < end_) {
                    const char c = *p++;
                    if (inString) {
                        if (escaped)
                            escaped = false;
                        else if (c == '\\')
                            escaped = true;
                        else if (c == '"') {
                            inString = false;
                            if (depth == 0) {
                                finished = true;
                                break;
                            }
                        }
                    } else if (c == '"') {
                        inString = true;
                    } else if (c == '{' || c == '[') {
                        if (++depth > maxDepth)
                            refuse(tooDeep);
                    } else if (c == '}' || c == ']') {
                        if (--depth == 0) {
                            finished = true;
                            break;
                        }
                    }
                }
            }
            if (out.size() + (p - from) > cap)
                refuse(tooLarge);
            out.append(from, p - from);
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
        before_ += block_.size();
        block_.resize(kBlockBytes);
        const qint64 read = file_.read(block_.data(), kBlockBytes);
        if (read < 0)
            refuse(QStringLiteral("the file cannot be read: ") + file_.errorString());
        block_.resize(read);
        at_ = block_.constData();
        end_ = at_ + block_.size();
        return read > 0;
    }

    const std::function<bool(double)>& progress_;
    QFile file_;
    QByteArray block_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    qint64 before_ = 0;
    qint64 total_ = 0;
    bool inMemory_ = false;
};

} // namespace

void BackupFileReader::inParallel(size_t count, const std::function<void(size_t)>& work)
{
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    QtConcurrent::blockingMap(order, [&work](size_t i) { work(i); });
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
            QByteArray entry;
            in.value(entry, limits.maxMatchBytes, limits.maxDepth - depth, matchTooLarge, tooDeep);
            if (++outline.matchEntries > limits.maxMatches)
                refuse(QStringLiteral("the file holds more than %1 matches").arg(limits.maxMatches));
            held += entry.size();
            batch.push_back(std::move(entry));
            if (held >= batchBytes)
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
        in.skipSpace();
        if (in.peek() == '}') {
            in.take();
        } else {
            for (;;) {
                in.skipSpace();
                if (in.peek() != '"')
                    refuse(kNotJson);
                QByteArray key;
                in.value(key, limits.maxOtherBytes, 0, tooLarge, tooDeep);
                in.skipSpace();
                if (in.take() != ':')
                    refuse(kNotJson);
                in.skipSpace();
                bool isMatches = false;
                try {
                    isMatches = Json::parse(key.constBegin(), key.constEnd()) == "matches";
                } catch (const std::exception&) {
                    refuse(kNotJson);
                }
                if (isMatches && in.peek() == '[') {
                    // The tree kept the last of two such keys; two lists are no file the application writes.
                    if (outline.listed)
                        refuse(QStringLiteral("the file holds two lists of matches"));
                    streamList(2);
                } else {
                    QByteArray value;
                    in.value(value, limits.maxOtherBytes, limits.maxDepth - 1, tooLarge, tooDeep);
                    if (rest.size() + key.size() + value.size() + 2 > limits.maxOtherBytes)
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
        // A bare scalar, or nothing: read as the document it is, which the preview refuses.
        in.value(outline.rest, limits.maxOtherBytes, limits.maxDepth, tooLarge, tooDeep);
    }
    in.skipSpace();
    if (in.peek() >= 0)
        refuse(kNotJson);
    return outline;
}
