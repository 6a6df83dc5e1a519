// The CardDAV sync against a Radicale server on 127.0.0.1: the first sync of
// n generated records (every card sent), then syncs with nothing changed,
// which should cost one REPORT and the hashing of the records (the target:
// 10,000 records in 2 s or less), and one with a single record edited.
//   build-rel/bench/carddav_bench 10000
#include "core/AppState.h"
#include "data/RecordsTable.h"
#include "engine/Database.h"
#include "engine/WriteTransaction.h"
#include "support/BenchTools.h"
#include "support/RadicaleServer.h"
#include "sync/CardDavSync.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace qb;
using namespace qb::bench;

// Runs the CardDAV sync repeatedly against one local server and one generated database, and prints
// how long each run took and where the time went. A progress callback and the timing lambda share
// one clock and two time marks, which split each run into three phases. The order of the runs
// matters: the first sync fills the address book, the repeated ones need both sides left as that
// sync put them, and the edit comes last so that it cannot disturb them.
int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "carddav_bench", [&](const QString& file, const QString& folder, int n) {
            if (!RadicaleServer::installed()) {
                std::printf("radicale is not installed (apt-get install radicale)\n");
                return 1;
            }
            RadicaleServer server(folder + QStringLiteral("/radicale"));
            if (!server.start() || !server.makeBook()) {
                std::printf("radicale: %s\n", qPrintable(server.why()));
                return 1;
            }
            PrintingPrompter prompter;
            AppState state(prompter);
            openSortedContacts(state, file);
            CardDavAccount account;
            account.url = server.bookUrl();
            account.user = QString::fromLatin1(RadicaleServer::User);
            account.password = QString::fromLatin1(RadicaleServer::Password);
            // Where the time goes: reading the records, the server's answer,
            // then the comparison of every record's card with the state.
            QElapsedTimer clock;
            // Both marks are milliseconds since the clock's last start. The progress callback sets
            // them and the timing lambda reads them once the sync has returned.
            double askedAt = 0, sendingAt = 0;
            const SyncRun run{*state.db, state.header, QStringLiteral("UK"),
                              QStringLiteral("bench"), [&](const QString& step, int done, int) {
                                  const double at = double(clock.nsecsElapsed()) / 1e6;
                                  // The phases are recognised by the opening word of the step's
                                  // text, so rewording those steps in the sync would leave the
                                  // marks unset. Sending reports progress repeatedly; only the
                                  // report with done at 0 marks its beginning.
                                  if (step.startsWith(QLatin1String("Asking")))
                                      askedAt = at;
                                  else if (step.startsWith(QLatin1String("Sending")) && done == 0)
                                      sendingAt = at;
                              }};

            auto timed = [&](const char* what) {
                // Must come before the sync, because the callback reads this clock while the sync
                // runs.
                clock.start();
                const SyncReport r = RunCardDavSync(run, account);
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                // With marks at 120 and 450 and a total of 2000, this prints 120.0 for reading,
                // 330.0 for the server and 1550.0 for comparing and sending.
                std::printf("%-30s %9.1f ms (records read %.1f, server %.1f, compared and sent "
                            "%.1f), sent %d, received %d%s%s\n",
                            what, ms, askedAt, sendingAt - askedAt, ms - sendingAt, r.sent,
                            r.received, r.error.isEmpty() ? "" : ", error: ", qPrintable(r.error));
                std::fflush(stdout);
                return ms;
            };
            std::printf("%d records\n", n);
            timed("first sync (every card sent)");
            Timing unchanged = timesOf(5, [&] { return timed("sync, nothing changed"); });
            std::printf("nothing changed: min %.1f ms, median %.1f ms (target <= 2000 ms)\n",
                        unchanged.min, unchanged.median);
            {
                // The inner block commits the edit and ends the transaction object's life before
                // the last sync starts.
                WriteTransaction transaction(*state.db);
                RecordsTable table(*state.db);
                const int number = state.db
                                       ->scalar(QStringLiteral("SELECT MIN(Record_Number) "
                                                               "FROM Records"))
                                       .toInt();
                // The claim and the update that releases it give the same user name, "bench".
                table.claim(number, QStringLiteral("bench"));
                table.updateAndRelease(number, {QStringLiteral("Surname")},
                                       {QStringLiteral("Edited")}, QStringLiteral("bench"));
                transaction.commit();
            }
            timed("sync, one record edited");
            return 0;
        });
}
