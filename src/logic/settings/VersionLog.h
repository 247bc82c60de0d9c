#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class AppLocalizations;

// One release of the built-in release notes. Its change lines are text keys, so the
// notes read in whatever language is in use when they are shown.
class VersionLog {
public:
    using ChangeLine = QString (AppLocalizations::*)() const;

    VersionLog(QString version, bool isCurrent, std::vector<ChangeLine> changes)
        : version_(std::move(version)), isCurrent_(isCurrent), changes_(std::move(changes))
    {
    }

    // Dotted numbers ("1.8.8"), without a leading "v".
    const QString& version() const { return version_; }
    // Set on the release this build is, and only there.
    bool isCurrent() const { return isCurrent_; }
    int changeCount() const { return int(changes_.size()); }
    // The change lines in display order, in the catalog's language.
    QStringList changesFor(const AppLocalizations& texts) const;

private:
    QString version_;
    bool isCurrent_;
    std::vector<ChangeLine> changes_;
};
