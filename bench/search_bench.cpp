// Times the "Anywhere" search over every field of a database of generated
// contacts, beside the sqlite3 command-line shell scanning the same fields
// with LIKE '%...%', and what its index costs: its size in the file, one
// save with and without it, and the generated rows written into an empty
// database with and without it (the raw work of an import):
//   search_bench [RECORDS]   (default 100000)
#include "data/AnywhereSearch.h"
#include "data/Contact.h"
#include "data/RecordsTable.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "engine/WriteTransaction.h"
#include "engine/sqlite/FullTextIndex.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Rounds = 7;
constexpr int Saves = 50;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The shell's scan of the same 27 fields.
QString likeScan(const QString& text) {
    QStringList tests;
    for (const Contact::Field f : Contact::allFields())
        tests << Contact::column(f) + QStringLiteral(" LIKE '%") + text + QStringLiteral("%'");
    return QStringLiteral("SELECT Record_Number FROM Records WHERE ") +
           tests.join(QStringLiteral(" OR "));
}

qint64 indexBytes(Database& db) {
    Statement st(db, QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE substr(name, 1, 14) = "
                                    "'Records_Search'"));
    return st.step() ? st.int64(0) : -1;
}

// The median time of one save (the Surname of a record written and the
// claim ended, in its own transaction) over Saves saves.
double saveMs(Database& db, const QString& surname) {
    RecordsTable records(db);
    const QStringList columns = {Contact::column(Contact::Surname)};
    int number = 1;
    return medianMs(Saves, [&] {
        WriteTransaction transaction(db);
        records.updateAndRelease(number++, columns, {surname}, QString());
        transaction.commit();
    });
}

// Writes n generated contacts into a new database at path, with or without
// the index, and returns the time of the writing alone.
double generateMs(const QString& path, int n, bool withIndex) {
    QFile::remove(path);
    auto db = Database::create(path);
    createAddressSchema(*db, {});
    if (!withIndex)
        fulltext::drop(*db, QStringLiteral("Records"));
    QElapsedTimer t;
    t.start();
    generateContacts(*db, n);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "search_bench", [&](const QString& file, const QString& folder, int n) {
            auto db = Database::open(file);
            if (!hasAnywhereIndex(*db)) {
                std::fprintf(stderr, "the generated file has no search index\n");
                return 1;
            }
            const QString text = QStringLiteral("ark");
            const AnywhereQuery query = anywhereQuery(text);
            qint64 found = 0;
            {
                AnywhereResult all = searchAnywhere(*db, query);
                while (!all.matches->atEnd())
                    found += all.matches->fetch(1000).size();
            }
            std::printf("search text \"%s\": %lld matching records\n\n", qPrintable(text),
                        qlonglong(found));

            printTimingHeading("operation (7 runs)", "sqlite3 LIKE scan");
            const Timing first = timeRuns(Rounds, [&] {
                AnywhereResult result = searchAnywhere(*db, query);
                result.matches->fetch(100);
            });
            const Timing shellFirst = timesOf(Rounds, [&] {
                return runShell(file, likeScan(text) + QStringLiteral(" LIMIT 100"));
            });
            report("first 100 results", first, shellFirst);
            const Timing all = timeRuns(Rounds, [&] {
                AnywhereResult result = searchAnywhere(*db, query);
                while (!result.matches->atEnd())
                    result.matches->fetch(1000);
            });
            const Timing shellAll = timesOf(Rounds, [&] { return runShell(file, likeScan(text)); });
            report("every result", all, shellAll);
            const Timing shellStart =
                timesOf(Rounds, [&] { return runShell(file, QStringLiteral("SELECT 1")); });
            std::printf("(the shell's start-up alone: %.2f ms median, in its times above)\n\n",
                        shellStart.median);

            const qint64 fileBytes = QFileInfo(file).size();
            const qint64 index = indexBytes(*db);
            std::printf("file %.1f MiB, of which the index %.1f MiB (%.0f bytes a record)\n",
                        double(fileBytes) / 1048576.0, double(index) / 1048576.0,
                        double(index) / n);

            // One save, with and without the index (a copy without it), each
            // once the file's pages are on the disk: a save's syncs would
            // otherwise wait for the pages the generation left to be written.
            ::sync();
            const double savePlain = saveMs(*db, QStringLiteral("Saved"));
            const double saveAccents = saveMs(*db, QStringLiteral("Müller-Łódź"));
            db.reset();
            const QString copy = folder + QStringLiteral("/WITHOUT.MDB");
            QFile::copy(file, copy);
            ::sync();
            auto without = Database::open(copy);
            fulltext::drop(*without, QStringLiteral("Records"));
            const double saveWithout = saveMs(*without, QStringLiteral("Saved"));
            std::printf("one save (median of %d, each its own transaction): %.3f ms with the "
                        "index (%.3f ms with accents), %.3f ms without\n",
                        Saves, savePlain, saveAccents, saveWithout);

            // The index built for the file that lacks it, as an open alone does.
            QElapsedTimer t;
            t.start();
            buildAnywhereIndex(*without);
            std::printf("the index built for %d existing records: %.0f ms\n", n, msSince(t));
            without.reset();

            // The rows written into an empty database, with and without it.
            const QString fresh = folder + QStringLiteral("/FRESH.MDB");
            const double withIndex = generateMs(fresh, n, true);
            const double withoutIndex = generateMs(fresh, n, false);
            std::printf(
                "%d generated rows written (batches of 10,000, each indexed at its end): %.0f ms "
                "with the index, "
                "%.0f ms without (+%.0f%%)\n",
                n, withIndex, withoutIndex, 100.0 * (withIndex / withoutIndex - 1.0));
            reportMemory("peak memory (ours / shell's own, MiB)");
            return 0;
        });
}
