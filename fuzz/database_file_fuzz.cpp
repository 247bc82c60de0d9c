// The match database file: opened, read whole and by team, written once and read
// again. Whatever the bytes, nothing crashes; a malformed file is never written.
#include "FuzzSupport.h"

#include "logic/persistence/DatabaseManager.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    DatabaseManager::close();
    QDir().mkpath(AppPaths::databasesDir());
    const QString path = DatabaseManager::filePath();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            fuzz::broken("cannot write the database file");
        file.write(fuzz::bytes(data, size));
    }

    DatabaseManager::init();
    const auto all = DatabaseManager::getAllMatches();
    (void)DatabaseManager::getMatchesOfActiveTeam();
    if (!all.empty() && all.front().id)
        (void)DatabaseManager::getMatch(*all.front().id);

    Match match;
    match.ourTeamName = QStringLiteral("A");
    match.opponentName = QStringLiteral("B");
    match.date = DateTime::fromParts(2025, 1, 1);
    match.teamId = QStringLiteral("t1");
    match.myTeamIsHome = true;
    (void)DatabaseManager::saveMatch(match);
    (void)DatabaseManager::getAllMatches();
    DatabaseManager::close();
    return 0;
}
