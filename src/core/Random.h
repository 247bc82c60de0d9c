#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <memory>

// Random numbers. The default source is the operating system's secure generator;
// tests may install a seeded one to get repeatable values.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(unsigned char* out, qsizetype count) = 0;
};

class Random {
public:
    static QByteArray secureBytes(qsizetype count);
    // Uniform integer in [0, bound).
    static quint32 below(quint32 bound);
    static void setSource(std::unique_ptr<RandomSource> source);  // nullptr restores the system source
};

class SeededRandomSource : public RandomSource {
public:
    explicit SeededRandomSource(quint64 seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    void fill(unsigned char* out, qsizetype count) override;

private:
    quint64 state_;
};
