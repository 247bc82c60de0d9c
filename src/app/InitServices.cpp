/*
 * Turns the configured service routines into an ordered list of start-up steps; building the list
 * runs none of them. Each step carries a name, the texts for its failure and a run routine that
 * reports its result through a done callback. Routines that finish later are adapted by asyncRun,
 * most synchronous ones by syncStep. The order matters: the database is opened before the
 * migrations and the trash purge.
 */
#include "app/InitServices.h"

#include <exception>

namespace {

// The flag lives in a function-local static and is returned by reference, so the listener step and
// the reset work on the same value for the whole process.
bool& languageListenerInstalled()
{
    static bool installed = false;
    return installed;
}

// Runs a synchronous service inside a step, turning a throw into a failure.
template <typename Fn>
StartupStep syncStep(QString name, QString failurePrefix, Fn body)
{
    StartupStep step;
    step.name = std::move(name);
    step.failurePrefix = std::move(failurePrefix);
    // done is called only with the value body returns. A throw leaves through run to its caller
    // before done is reached, so whoever runs the step has to handle it.
    step.run = [body](StartupStep::Done done) { done(body()); };
    return step;
}

// Adapts a service that answers through a completion: an empty optional becomes success with
// successLines, a filled one a failure with its text. done is captured by value, so the answer may
// come after run has returned.
std::function<void(StartupStep::Done)> asyncRun(const std::function<void(InitServices::Completion)>& service,
                                                QStringList successLines)
{
    return [service, successLines](StartupStep::Done done) {
        service([done, successLines](std::optional<QString> error) {
            done(error ? StepResult::failed(*error) : StepResult::ok(successLines));
        });
    };
}

QString count(int n)
{
    return QString::number(n);
}

} // namespace

void InitServices::resetLanguageListenerMark()
{
    languageListenerInstalled() = false;
}

std::vector<StartupStep> InitServices::steps() const
{
    std::vector<StartupStep> list;

    // 1. The language. A failed load must not leave the application without its
    // database and migrations, so it is guarded like every other step: the device
    // language stands in and start-up goes on.
    StartupStep language;
    language.name = QStringLiteral("language");
    language.timeout = languageTimeout;
    language.timeoutLine = QStringLiteral("Lingua: tempo scaduto (si usa il dispositivo)");
    language.failurePrefix = QStringLiteral("Lingua: caricamento non riuscito (si usa il dispositivo): ");
    // Without a routine the step stays in the list with an empty run, unlike the later steps,
    // which are left out altogether.
    if (loadLanguage)
        language.run = asyncRun(loadLanguage, {});
    list.push_back(language);

    // 2. The backend client.
    StartupStep backend;
    backend.name = QStringLiteral("backend");
    backend.timeout = backendTimeout;
    backend.failurePrefix = QStringLiteral("Supabase non inizializzato (si prosegue offline): ");
    if (initBackend) {
        backend.run = asyncRun(initBackend, {QStringLiteral("Supabase pronto")});
    } else {
        // With no backend configured the step fails at once, so the reason appears behind the
        // offline prefix.
        backend.run = [](StartupStep::Done done) {
            done(StepResult::failed(QStringLiteral("indirizzo del server non configurato")));
        };
    }
    list.push_back(backend);

    // 3. The match database. "DB Ready" closes the step whatever the outcome:
    // the database logs its own failures and later saves report them.
    if (openDatabase) {
        StartupStep database;
        database.name = QStringLiteral("database");
        // The routine is copied into the step rather than reached through this, because the
        // returned list may outlive the InitServices object. The steps below do the same.
        auto open = openDatabase;
        database.run = [open](StartupStep::Done done) {
            QStringList lines;
            try {
                open();
            } catch (const std::exception& error) {
                // A failed opening only adds a line ahead of "DB Ready"; the result stays ok, so
                // the step itself does not count as failed.
                lines << QStringLiteral("Database: apertura non riuscita: ") + QString::fromUtf8(error.what());
            }
            lines << QStringLiteral("DB Ready");
            done(StepResult::ok(lines));
        };
        list.push_back(database);
    }

    // 4-7. The one-time migrations, each in its own guard.
    if (teamLinkMigration) {
        auto run = teamLinkMigration;
        list.push_back(syncStep(QStringLiteral("teamLinkMigration"),
                                QStringLiteral("Migrazione squadre non riuscita (si prosegue): "), [run] {
                                    const TeamLinkCounts c = run();
                                    // Nothing assigned means no console line. With 3 matches, 0
                                    // events and 2 sheets the sum is 5 and the line reads
                                    // "Multi-squadra: assegnati 3 partite, 0 eventi, 2 schede."
                                    if (c.matches + c.events + c.sheets <= 0)
                                        return StepResult::ok();
                                    return StepResult::ok({QStringLiteral("Multi-squadra: assegnati ") + count(c.matches)
                                                           + QStringLiteral(" partite, ") + count(c.events)
                                                           + QStringLiteral(" eventi, ") + count(c.sheets)
                                                           + QStringLiteral(" schede.")});
                                }));
    }
    struct CountedMigration {
        const char* name;
        // Points at a member of this object, so it is valid only while steps() runs; the loop
        // copies the function before a step captures it.
        const std::function<int()>* run;
        const char* failure;
        const char* before;
        const char* after;
    };
    // The table's order is the order in which these migrations enter the list.
    const CountedMigration counted[] = {
        {"matchSideMigration", &matchSideMigration, "Migrazione lato squadra non riuscita (si prosegue): ",
         "Lato squadra scritto in ", " partite."},
        {"liveAwayScoreMigration", &liveAwayScoreMigration,
         "Correzione punteggi in trasferta non riuscita (si prosegue): ", "Punteggi corretti in ", " set."},
        {"matchUidMigration", &matchUidMigration, "Migrazione identificatori non riuscita (si prosegue): ",
         "Identificatore scritto in ", " partite."},
    };
    for (const CountedMigration& m : counted) {
        // Tests whether the function is empty, not the pointer, which is always set.
        if (!*m.run)
            continue;
        auto run = *m.run;
        const QString before = QString::fromUtf8(m.before);
        const QString after = QString::fromUtf8(m.after);
        list.push_back(syncStep(QString::fromLatin1(m.name), QString::fromUtf8(m.failure), [run, before, after] {
            const int n = run();
            // A count of 12 from matchUidMigration gives "Identificatore scritto in 12 partite.";
            // zero or less succeeds without a line.
            return n > 0 ? StepResult::ok({before + count(n) + after}) : StepResult::ok();
        }));
    }

    // 8. Expired trash entries.
    if (purgeExpiredTrash) {
        auto purge = purgeExpiredTrash;
        list.push_back(syncStep(QStringLiteral("purgeExpiredTrash"),
                                QStringLiteral("Pulizia cestino non riuscita (si prosegue): "), [purge] {
                                    purge();
                                    return StepResult::ok();
                                }));
    }

    // 9. Reminders: asked for and rescheduled while the window already opens.
    if (requestNotificationPermission) {
        StartupStep reminders;
        reminders.name = QStringLiteral("reminders");
        reminders.awaited = false;
        reminders.failurePrefix = QStringLiteral("Promemoria non pianificati (si prosegue): ");
        auto request = requestNotificationPermission;
        auto reschedule = rescheduleReminders;
        reminders.run = [request, reschedule](StartupStep::Done done) {
            // The callback carries no answer, so rescheduling follows whether permission was
            // granted or not. An empty reschedule leaves just the request.
            request([reschedule] {
                if (reschedule)
                    reschedule();
            });
            // Reports success as soon as the request has been made, without waiting for the user's
            // answer.
            done(StepResult::ok());
        };
        list.push_back(reminders);
    }

    // 10. The language listener, once per process: a restarted start-up must not
    // make every language change reschedule twice.
    if (listenToLanguageChanges) {
        auto listen = listenToLanguageChanges;
        list.push_back(syncStep(QStringLiteral("languageListener"),
                                QStringLiteral("Ascolto della lingua non installato (si prosegue): "), [listen] {
                                    if (!languageListenerInstalled()) {
                                        listen();
                                        // Set only after listen() returns: if it throws, the mark
                                        // stays false and a restarted start-up tries again.
                                        languageListenerInstalled() = true;
                                    }
                                    return StepResult::ok();
                                }));
    }
    return list;
}
