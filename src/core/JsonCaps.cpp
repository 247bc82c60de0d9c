/*
 * Reads JSON text under limits on size, depth, value count and list length, stopping at the first
 * limit crossed. The library's parser sends its events to a builder that does the counting and
 * passes accepted ones to a tree type: the library's own, or one that ignores them when only a
 * check is wanted. A refused event returns false to stop the parser and leaves an error text or a
 * cancelled mark, which the reading function turns into an exception. When progress is wanted, the
 * text iterators also record their position for the builder.
 */
#include "core/JsonCaps.h"

#include <iterator>

namespace {

// Hands the text to the parser character by character and leaves where it got, so
// that the builder can tell how far the reading is.
class TrackedText {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedText(const char* at, const char** seen) : at_(at), seen_(seen) {}
    reference operator*() const { return *at_; }
    // Also stores the new position through seen_, which copies of the iterator share, so the
    // builder's view moves whichever copy the parser advances.
    TrackedText& operator++()
    {
        *seen_ = ++at_;
        return *this;
    }
    TrackedText operator++(int)
    {
        TrackedText before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedText& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** seen_;
};

// Takes the parser's events and builds nothing: a check of syntax and caps alone.
class NoTree {
public:
    // Takes the arguments the library's tree builder is given, so that CappedBuilder can hold
    // either; the root is left untouched.
    NoTree(Json&, bool) {}
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_object() { return true; }
    bool end_array() { return true; }
    bool key(Json::string_t&) { return true; }
};

// Builds the tree from the parser's events with the library's own builder, counting
// on the way: the first cap crossed stops the reading before its value is built.
template <typename Tree>
class CappedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // caps, progress and seen are kept by reference or pointer and must outlive the builder.
    CappedBuilder(Json& root, const JsonCaps& caps, const JsonProgress& progress, const char* begin,
                  const char* const* seen, qsizetype size)
        : dom_(root, false), caps_(caps), progress_(progress), begin_(begin), seen_(seen), size_(size)
    {
    }

    // value() runs first, so a refused value never reaches the tree.
    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& text) { return value() && dom_.number_float(v, text); }
    bool string(string_t& v) { return value() && dom_.string(v); }
    bool binary(binary_t& v) { return value() && dom_.binary(v); }

    bool start_object(std::size_t length)
    {
        // Counted before open() raises the depth, so an object that is a list entry counts at the
        // list's own depth.
        if (!value() || !open())
            return false;
        if (depth_ == 1)
            rootIsObject_ = true;
        return dom_.start_object(length);
    }
    bool start_array(std::size_t length)
    {
        if (!value() || !open())
            return false;
        // A capped list starts: the document's own, or one under a top-level key.
        if (depth_ == 1 || (depth_ == 2 && rootIsObject_)) {
            // In {"a": [1]} the list opens at depth 2 with topKey_ "a"; a list that is the whole
            // document opens at depth 1 and looks for the empty key.
            const std::string& key = depth_ == 1 ? std::string() : topKey_;
            for (const JsonListCap& cap : caps_.lists) {
                if (cap.key == key) {
                    list_ = &cap;
                    listDepth_ = depth_;
                    entries_ = 0;
                    break;
                }
            }
        }
        return dom_.start_array(length);
    }
    bool end_object()
    {
        --depth_;
        return dom_.end_object();
    }
    bool end_array()
    {
        // Compared before depth_ drops, so the end of a list nested inside an entry leaves the cap
        // in force.
        if (depth_ == listDepth_) {
            list_ = nullptr;
            listDepth_ = -1;
        }
        --depth_;
        return dom_.end_array();
    }
    bool key(string_t& key)
    {
        // Deeper keys are not kept, so topKey_ still names the top-level field being read.
        if (depth_ == 1)
            topKey_ = key;
        return dom_.key(key);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        error_ = "the file is not valid JSON";
        return false;
    }

    const std::string& error() const { return error_; }
    bool cancelled() const { return cancelled_; }

private:
    bool fail(std::string message)
    {
        error_ = std::move(message);
        return false;
    }

    // Counts one more value where it starts; false stops the reading.
    bool value()
    {
        ++values_;
        // 0 switches this cap off; with 3, the fourth value is refused.
        if (caps_.maxValues > 0 && values_ > caps_.maxValues)
            return fail("the file holds more than " + std::to_string(caps_.maxValues) + " values");
        // Only direct entries count: [1, [2, 3]] has two. The list itself was counted before list_
        // was set.
        if (list_ && depth_ == listDepth_ && ++entries_ > list_->maxEntries)
            return fail("the file holds more than " + std::to_string(list_->maxEntries) + " " + list_->what);
        // Asked once every 65536 values, with the share of bytes read so far.
        if (progress_ && (values_ & 0xFFFF) == 0 && !progress_(double(*seen_ - begin_) / double(size_))) {
            cancelled_ = true;
            return false;
        }
        return true;
    }

    bool open()
    {
        // With maxDepth 2, a third level is refused, even an empty one.
        if (depth_ >= caps_.limits.maxDepth)
            return fail("the file is nested deeper than " + std::to_string(caps_.limits.maxDepth) + " levels");
        ++depth_;
        return true;
    }

    Tree dom_;
    const JsonCaps& caps_;
    const JsonProgress& progress_;
    const char* begin_;
    const char* const* seen_;
    qsizetype size_;
    int depth_ = 0;
    bool rootIsObject_ = false;
    std::string topKey_;
    // Points into caps_.lists while a capped list is open, otherwise null.
    const JsonListCap* list_ = nullptr;
    int listDepth_ = -1;
    qint64 entries_ = 0;
    qint64 values_ = 0;
    std::string error_;
    bool cancelled_ = false;
};

} // namespace

namespace json {

template <typename Tree>
Json readCapped(const QByteArray& utf8, const JsonCaps& caps, const JsonProgress& progress)
{
    if (utf8.size() > caps.limits.maxBytes)
        throw JsonFormatError("the file is larger than " + std::to_string(caps.limits.maxBytes) + " bytes");
    Json value;
    const char* begin = utf8.constData();
    const char* end = begin + utf8.size();
    const char* seen = begin;
    CappedBuilder<Tree> builder(value, caps, progress, begin, &seen, utf8.size());
    // The position is tracked only for a reading that reports its progress.
    const bool read = progress ? Json::sax_parse(TrackedText(begin, &seen), TrackedText(end, &seen), &builder)
                               : Json::sax_parse(begin, end, &builder);
    // Tested before the result, since a cancelled reading also returns false but leaves no error
    // text.
    if (builder.cancelled())
        throw JsonReadCancelled();
    if (!read)
        throw JsonFormatError(builder.error().empty() ? std::string("the file is not valid JSON") : builder.error());
    // The end is reported as 1.0 and may still cancel, which discards the finished tree.
    if (progress && !progress(1.0))
        throw JsonReadCancelled();
    return value;
}

Json parseCapped(const QByteArray& utf8, const JsonCaps& caps, const JsonProgress& progress)
{
    return readCapped<nlohmann::detail::json_sax_dom_parser<Json>>(utf8, caps, progress);
}

// Passes no progress callback, so JsonReadCancelled is never thrown from here.
void checkCapped(const QByteArray& utf8, const JsonCaps& caps)
{
    (void)readCapped<NoTree>(utf8, caps, {});
}

} // namespace json
