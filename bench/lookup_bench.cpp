// Times the lookup service's reply for a three-letter prefix on a database of
// generated contacts beside the sqlite3 command-line shell running the same
// prefix query on the same file, then the round trip through the session bus
// (Execute and Request) and through the quillbox-lookup program:
//   lookup_bench [RECORDS]   (default 100000; run under dbus-run-session
//                             when no session bus is there)
#include "core/AppState.h"
#include "engine/Database.h"
#include "search/DdeLookup.h"
#include "search/LookupBus.h"
#include "search/widgets/LookupService.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace qb;
using namespace qb::bench;

namespace {

// Measures one prefix search through three layers: a direct DdeLookup call, the same lookup
// through the session bus, and the separate quillbox-lookup program, each reported against the
// same shell query. Each layer checks the next: the database's count must open the direct reply,
// and that reply must reappear in the item fetched over the bus. The service runs in this very
// thread, so whatever waits for it has to keep the event loop turning. Rounds is also written out
// as "median of 7" in the table heading; change both together.
constexpr int Rounds = 7;

// One call to the service over a connection of its own, while this thread's
// event loop lets the service answer.
QString callService(QDBusConnection& client, const QString& service, const QString& method,
                    const QString& argument) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, lookupbus::ObjectPath,
                                                    lookupbus::Interface, method);
    m << argument;
    // The call is asynchronous because the service answers from this same thread: a blocking call
    // would hold up the reply it waits for. The limit is 60,000 ms, after which the reply arrives
    // as an error message.
    QDBusPendingCallWatcher watcher(client.asyncCall(m, 60000));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished())
        loop.exec();
    const QDBusMessage reply = watcher.reply();
    // A failed call ends the whole program, so no round with an error in it reaches a median.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(method),
                     qPrintable(reply.errorMessage()));
        std::exit(1);
    }
    // value(0) on an empty argument list gives an invalid QVariant, so a reply without a value
    // becomes an empty string instead of an out-of-range access.
    return reply.arguments().value(0).toString();
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "lookup_bench", [&](const QString& file, const QString&, int) {
            PrintingPrompter prompter;
            AppState state(prompter);
            // The direct lookup and the service are both given this one state, settings included,
            // which is what lets their replies be compared for equality further down.
            state.settingsStore.setInMemory([](Settings& s) {
                s.NameFormat = QStringLiteral("1111");
                s.AddressFormat = QStringLiteral("1110");
                s.Country = QStringLiteral("UK");
            });
            state.db = Database::open(file);

            // The three-letter prefix with the most matches among a few common ones.
            QString prefix;
            // Starting at -1 means the first prefix is taken even when it matches nothing, so
            // prefix is never left empty. The comparison is strict, so a tie keeps the earlier
            // one: counts of 120, 300 and 300 choose "bro", not "wil".
            int matches = -1;
            for (const char* p : {"smi", "bro", "wil", "tay", "mar", "har", "jon"}) {
                // The engine's pattern ends in *, as in "smi*", where the shell's SQL below uses
                // %.
                const QString pattern = QLatin1String(p) + QStringLiteral("*");
                const int count = countSurnameOrCompanyLike(*state.db, pattern);
                if (count > matches) {
                    prefix = QLatin1String(p);
                    matches = count;
                }
            }
            std::printf("prefix \"%s\": %d matching records\n\n", qPrintable(prefix), matches);
            std::printf("%-52s %10s %10s %8s\n", "operation (median of 7, ms)", "quillbox",
                        "sqlite3", "ratio");

            const double baseline =
                timesOf(Rounds, [&] { return runShell(file, QStringLiteral("SELECT 1")); }).median;
            // Still a prefix search, despite its look: arg replaces both %1 marks and leaves the
            // last %, so "smi" gives LIKE 'smi%'.
            const QString shellSql =
                QStringLiteral("SELECT * FROM Records WHERE Surname LIKE '%1%' OR "
                               "Company_Name LIKE '%1%'")
                    .arg(prefix);
            const double shell = timesOf(Rounds, [&] { return runShell(file, shellSql); }).median;

            QString reply;
            // The reply of the last round is kept for the two checks that follow.
            const double lookup = medianMs(Rounds, [&] { reply = DdeLookup(state, prefix); });
            report("DdeLookup (reply text)", lookup, shell);
            // The character 27 after the number is part of the test: without it an expected count
            // of 12 would also accept a reply that starts with 123.
            if (!reply.startsWith(QString::number(matches) + QChar(27))) {
                std::fprintf(stderr, "the reply does not begin with the count %d\n", matches);
                return 1;
            }

            QDBusConnection bus = QDBusConnection::sessionBus();
            // Without a bus both the round trip and the program are skipped, and the run still
            // ends with 0.
            if (!bus.isConnected()) {
                std::printf("\nno session bus: run under dbus-run-session for the round trips\n");
            } else {
                LookupService service(state, nullptr);
                if (!service.registerOnSessionBus(QStringLiteral("lookup_bench"))) {
                    std::fprintf(stderr, "%s\n", qPrintable(service.lastError()));
                    return 1;
                }
                // A second connection is needed because Qt delivers a call to a name owned by the
                // calling connection inside the process, without touching the bus.
                QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                       QStringLiteral("bench"));
                QString item;
                const double roundTrip = medianMs(Rounds, [&] {
                    // Execute hands over the prefix and Request then fetches the result, so the
                    // order matters; callService returns only once its reply is in.
                    callService(client, service.serviceName(), QStringLiteral("Execute"), prefix);
                    item = callService(client, service.serviceName(), QStringLiteral("Request"),
                                       lookupbus::Item);
                });
                report("Execute + Request over the session bus", roundTrip, shell);
                // The goal is printed, not enforced. With a shell median of 40 ms it is 2 x 40 + 5
                // = 85 ms; the bus's share is the round trip's median less the direct lookup's.
                std::printf("  goal: the round trip within 2 x shell + 5 ms = %.2f ms; the bus "
                            "itself took %.2f ms of it\n",
                            2 * shell + 5, roundTrip - lookup);
                // The item carries one tab more than the direct reply.
                if (item != reply + QLatin1Char('\t')) {
                    std::fprintf(stderr, "the item differs from the reply\n");
                    return 1;
                }
                // The program is answered by the service in this thread, so the wait alternates
                // pauses of at most 1 ms with event processing. Its output is discarded, so only
                // its time is looked at.
                const double program = medianMs(Rounds, [&] {
                    QProcess p;
                    p.setStandardOutputFile(QProcess::nullDevice());
                    p.start(
                        QStringLiteral(QUILLBOX_LOOKUP_PATH),
                        {QStringLiteral("--application"), QStringLiteral("lookup_bench"), prefix});
                    while (!p.waitForFinished(1))
                        QCoreApplication::processEvents();
                });
                report("quillbox-lookup program (with its start-up)", program, shell);
                // The name must match the one given to connectToBus; the connection closes once
                // client is gone too.
                QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
            }
            std::printf("\nsqlite3 shell start-up alone (SELECT 1): %.2f ms; the shell times above "
                        "include it.\n",
                        baseline);
            return 0;
        });
}
