/*
 * Serves random bytes and bounded integers from one replaceable source shared by the whole
 * program. Both Random functions draw through source(), so setSource changes them together.
 */
#include "core/Random.h"

#include <QRandomGenerator>

namespace {

class SystemRandomSource : public RandomSource {
public:
    void fill(unsigned char* out, qsizetype count) override
    {
        auto* gen = QRandomGenerator::system();
        for (qsizetype i = 0; i < count; ++i)
            out[i] = static_cast<unsigned char>(gen->bounded(256));
    }
};

std::unique_ptr<RandomSource>& source()
{
    // Built on first use, which avoids depending on the start-up order of other static objects.
    static std::unique_ptr<RandomSource> instance = std::make_unique<SystemRandomSource>();
    return instance;
}

} // namespace

void SeededRandomSource::fill(unsigned char* out, qsizetype count)
{
    // The state must not be zero, or it would stay zero for good; the constructor replaces a zero
    // seed.
    for (qsizetype i = 0; i < count; ++i) {
        // xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        out[i] = static_cast<unsigned char>((state_ * 0x2545F4914F6CDD1Dull) >> 56);
    }
}

QByteArray Random::secureBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    source()->fill(reinterpret_cast<unsigned char*>(bytes.data()), count);
    return bytes;
}

quint32 Random::below(quint32 bound)
{
    if (bound <= 1)
        return 0;
    // Rejection sampling keeps the result uniform.
    const quint64 limit = (quint64(1) << 32) - ((quint64(1) << 32) % bound);
    // For bound 3, limit is 4294967295, so only that one value is drawn again.
    while (true) {
        unsigned char b[4];
        source()->fill(b, 4);
        const quint64 v = quint64(b[0]) | quint64(b[1]) << 8 | quint64(b[2]) << 16 | quint64(b[3]) << 24;
        if (v < limit)
            return static_cast<quint32>(v % bound);
    }
}

void Random::setSource(std::unique_ptr<RandomSource> newSource)
{
    source() = newSource ? std::move(newSource) : std::make_unique<SystemRandomSource>();
}
