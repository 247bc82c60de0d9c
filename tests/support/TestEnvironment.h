#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ManualClock;
class MemoryPreferenceStore;

// Base fixture: a fresh in-memory preference store, temporary data and config
// folders, a manual clock and the start-up language state (Italian, nothing
// selected), all restored after each case.
class VkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ManualClock& clock() { return *clock_; }
    MemoryPreferenceStore& prefs() { return *prefs_; }
    QString dataDir() const { return dir_->path() + QStringLiteral("/data"); }
    QString configDir() const { return dir_->path() + QStringLiteral("/config"); }
    QString tempPath(const QString& name) const { return dir_->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    ManualClock* clock_ = nullptr;
    MemoryPreferenceStore* prefs_ = nullptr;
};

namespace VkTestState {
// Puts back what a process holds at its start: no match file open, nothing pending, no cloud
// client, the system clock, preferences, folders and language. Every VkTest case ends with it,
// and the test main calls it after each suite, since suites of other fixtures share the process.
void restoreProcessDefaults();
}

// Fixed instant used by VkTest's clock: 2025-11-14 20:31:05.123456 UTC.
constexpr qint64 kTestNowMicros = 1763152265123456LL;
