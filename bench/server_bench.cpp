// Times the program on a database on a PostgreSQL server, beside psql doing
// the same raw work on the same data:
//   server_bench [RECORDS] [--uri ADMIN-URI] [--copy] [--cycles N] [--no-clients]
//                [--no-vacuum] [--keep NAME]
// (default 100000 records, 500 turns of each client; --no-clients: the
// single-user figures only; --no-vacuum: timed straight after the load,
// before autovacuum has passed; --keep NAME: the database NAME, loaded only
// when it does not exist yet and kept at the end, for timing one change
// after another without loading a million contacts each time)
// ADMIN-URI (default: QUILLBOX_TEST_PG, which scripts/pg-cluster.sh run
// exports) names a role that may create databases; the benchmark makes one
// of its own there and drops it at the end. The generator writes the
// contacts through the engine straight onto the server (the faster way:
// 3.8 s for 10,000, where writing a file and copying it with
// copyAddressBook takes 1.3 + 5.1 s); --copy does the latter.
//
// It times the record list's build (offscreen), the Find dialog's
// "Matching" search's FindFirst, the first click on a letter tab, one
// claim and save of a record (median and 99th percentile), and then 20
// client programs (quillbox_peer cycles) claiming, editing and saving
// records at once, some adding records too: lost updates (a mark a client
// was told it saved that is not in the record at the end), duplicate record
// numbers, saves per second and the 99th-percentile save time.
#include "core/AppState.h"
#include "data/AddressBookCopy.h"
#include "data/Card.h"
#include "data/RecordList.h"
#include "data/RecordListFormat.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "engine/postgres/PgConnection.h"
#include "engine/postgres/ServerLocation.h"
#include "search/FindMatchingRecords.h"
#include "support/BenchListWindow.h"
#include "support/BenchTools.h"
#include "support/ContactGenerator.h"
#include "ui/main/RecordListPanes.h"
#include "widgets/ProgressStrip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Rounds = 7;
constexpr int Clients = 20;
// Clients that also add a record every AddEvery-th turn.
constexpr int AddingClients = 5;
constexpr int AddEvery = 10;
// Half of the clients' edits go to one of the first HotRecords records.
constexpr int HotRecords = 100;

struct Options {
    int records = 100000;
    QString adminUri;
    bool direct = true;
    bool clients = true;
    bool vacuum = true;
    int cycles = 500; // turns of each client
    QString keep;
};

Options options(int argc, char** argv) {
    Options o;
    o.adminUri = qEnvironmentVariable("QUILLBOX_TEST_PG");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--uri") == 0 && i + 1 < argc)
            o.adminUri = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--copy") == 0)
            o.direct = false;
        else if (std::strcmp(argv[i], "--cycles") == 0 && i + 1 < argc)
            o.cycles = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            o.keep = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--no-vacuum") == 0)
            o.vacuum = false;
        else if (std::strcmp(argv[i], "--no-clients") == 0)
            o.clients = false;
        else if (std::strncmp(argv[i], "--", 2) != 0)
            o.records = std::max(1, std::atoi(argv[i]));
    }
    return o;
}

const QString& psqlProgram() {
    static const QString program = [] {
        QString p = QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (p.isEmpty()) {
            QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            std::sort(versions.begin(), versions.end(),
                      [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
            if (!versions.isEmpty())
                p = QStandardPaths::findExecutable(
                    QStringLiteral("psql"),
                    {QStringLiteral("/usr/lib/postgresql/") + versions.last() + "/bin"});
        }
        if (p.isEmpty()) {
            std::fprintf(stderr, "psql is needed (package postgresql-client)\n");
            std::exit(1);
        }
        return p;
    }();
    return program;
}

// Runs psql on the database at uri with a script, its output thrown away;
// `variables` are set with -v and taken in the script as :'name' (quoted by
// psql). Returns its time in milliseconds, start-up and connection included.
double runPsql(const QString& uri, const QString& script,
               const QList<std::pair<QString, QString>>& variables = {}) {
    static QTemporaryDir scripts;
    const QString file = scripts.path() + QStringLiteral("/script.sql");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script.toUtf8()) < 0) {
        std::fprintf(stderr, "the psql script could not be written\n");
        std::exit(1);
    }
    out.close();
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                     QStringLiteral("ON_ERROR_STOP=1")};
    for (const auto& [name, value] : variables)
        args << QStringLiteral("-v") << name + QLatin1Char('=') + value;
    args << QStringLiteral("-d") << uri << QStringLiteral("-f") << file;
    return runMeasured(psqlProgram(), args, QProcess::nullDevice());
}

// Runs a statement the server writes from a template with names quoted by
// format() (%I): DDL takes no bound values.
void runQuoted(PgConnection& on, const QString& templ, const QString& name) {
    on.exec(
        on.scalar(QStringLiteral("SELECT format($1::text, $2::text)"), {templ, name}).toString());
}

// A database of the benchmark's own on the server, dropped at the end.
class BenchDatabase {
public:
    BenchDatabase(const QString& adminUri, const QString& keep)
        : admin_(PgConnection::open(adminUri, PgConnection::Use::Plain)),
          name_(!keep.isEmpty()
                    ? keep
                    : QStringLiteral("qbbench_") +
                          QString::number(QRandomGenerator::global()->generate64(), 16)),
          kept_(!keep.isEmpty()) {
        existed_ =
            admin_
                ->scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"),
                         {name_})
                .toInt() > 0;
        if (!existed_)
            runQuoted(*admin_, QStringLiteral("CREATE DATABASE %I"), name_);
        uri_ = ServerLocation::parse(adminUri).withDatabase(name_).uri();
    }
    ~BenchDatabase() {
        if (kept_)
            return;
        try {
            runQuoted(*admin_, QStringLiteral("DROP DATABASE IF EXISTS %I WITH (FORCE)"), name_);
        } catch (const EngineError& e) {
            std::fprintf(stderr, "the database %s could not be dropped: %s\n", qPrintable(name_),
                         qPrintable(e.description()));
        }
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;
    const QString& uri() const { return uri_; }
    bool existed() const { return existed_; }
    // What autovacuum does soon after a bulk load, done at once so the
    // figures do not depend on when it passes: the visibility map set (the
    // sorted keys read from the index alone) and the planner's statistics.
    void vacuum() {
        auto owner = PgConnection::open(uri_, PgConnection::Use::Plain);
        QElapsedTimer t;
        t.start();
        owner->exec(QStringLiteral("VACUUM (ANALYZE)"));
        std::printf("VACUUM (ANALYZE) after the load: %.0f ms\n\n", double(t.nsecsElapsed()) / 1e6);
    }

private:
    std::unique_ptr<PgConnection> admin_;
    QString name_;
    bool kept_;
    bool existed_ = false;
    QString uri_;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = size_t(std::max(0.0, std::ceil(p * double(values.size())) - 1));
    return values[std::min(at, values.size() - 1)];
}

// Puts n generated contacts on the server: generated into a file and copied
// there, or (direct) written through the engine straight onto the server.
void putContacts(const QString& uri, int n, bool direct) {
    QElapsedTimer t;
    t.start();
    if (direct) {
        createContactDatabase(uri, n).reset();
        std::printf("%d generated contacts written straight onto the server in %.0f ms\n\n", n,
                    double(t.nsecsElapsed()) / 1e6);
        return;
    }
    QTemporaryDir dir;
    const QString file = writeContacts("server_bench", dir.path(), n);
    t.restart();
    auto from = Database::open(file);
    auto to = Database::create(uri);
    const AddressBookCopied copied = copyAddressBook(*from, *to);
    std::printf("copied onto the server (copyAddressBook) in %.0f ms: %lld records\n\n",
                double(t.nsecsElapsed()) / 1e6, copied.records);
}

int listAndFind(const QString& uri, int n) {
    PrintingPrompter prompter;
    AppState state(prompter);
    state.UserLockName = QStringLiteral("bench");
    useListSettings(state);
    openSortedContacts(state, uri);
    MemoryCard card;
    RecordOperations ops(state, card);
    ops.ShowCurrentRecord();

    RecordListPanes panes;
    ProgressStrip strip;
    panes.resize(700, 400);
    strip.resize(700, 20);
    panes.show();
    strip.show();
    BenchListWindow window(strip);
    RecordList list(ops, panes, window,
                    RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont()));

    printTimingHeading("operation (3 to 7 runs)", "psql");
    const Timing baseline =
        timesOf(Rounds, [&] { return runPsql(uri, QStringLiteral("SELECT 1")); });

    // The list: every record's shown columns in the list's order.
    const QString listSql = QStringLiteral(
        "SELECT surname, title, first_name, company_name, telephone, record_number FROM records "
        "ORDER BY surname COLLATE qb_nocase, qb_rowid");
    const Timing psqlList = timesOf(5, [&] { return runPsql(uri, listSql); });
    state.listBuildState = 0;
    const Timing rebuild = timeRuns(3, [&] { list.RebuildList(); });
    report("RebuildList (refresh; target <= 2x psql)", rebuild, psqlList);
    if (panes.lineCount() != n) {
        std::fprintf(stderr, "the list has %d lines for %d records\n", panes.lineCount(), n);
        return 1;
    }
    // Where the time goes: the rows read as the build reads them, alone,
    // then with each line made and fitted, no list widget.
    const QStringList shown{QStringLiteral("Record_Number"), QStringLiteral("Surname"),
                            QStringLiteral("Title"),         QStringLiteral("First_Name"),
                            QStringLiteral("Company_Name"),  QStringLiteral("Telephone")};
    const Timing readOnly = timeRuns(3, [&] {
        state.mainRs->readRowsInFileOrder(shown,
                                          [](int, std::span<const QVariant>) { return true; });
    });
    report("  ... the rows alone (read in key order)", readOnly, psqlList);
    const ListTextWidth width = RecordListPanes::textWidthInTwips(RecordListPanes::measuringFont());
    const Timing lines = timeRuns(3, [&] {
        const std::array<ListColumn, 3> columns{
            ListColumn(QStringLiteral("Full_Name"), state.header, shown),
            ListColumn(QStringLiteral("Company_Name"), state.header, shown),
            ListColumn(QStringLiteral("Telephone"), state.header, shown)};
        state.mainRs->readRowsInFileOrder(shown, [&](int, std::span<const QVariant> row) {
            ListRecordLine(row, 0, columns, width);
            return true;
        });
    });
    report("  ... the lines (read, fit), no list widget", lines, psqlList);
    const Timing requery = timeRuns(3, [&] { state.mainRs->Requery(); });
    const Timing psqlKeys = timesOf(5, [&] {
        return runPsql(uri, QStringLiteral("SELECT qb_rowid FROM records ORDER BY surname COLLATE "
                                           "qb_nocase, qb_rowid"));
    });
    report("  ... Requery alone (the keys in order)", requery, psqlKeys);

    // "Matching": a surname of the database, typed in capitals.
    const QString surname =
        state.db->scalar(QStringLiteral("SELECT Surname FROM Records WHERE Record_Number = 1"))
            .toString();
    const FindCriteria criteria = findCriteria(surname.toUpper(), FindMode::Matching);
    // Each round asks the server afresh: a find of another text comes
    // between (the set reuses what it found only for the same criteria).
    const Timing first = timeRuns(
        Rounds, [&] { state.mainRs->FindFirst(criteria.criteria, criteria.params); },
        [&] {
            state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {1});
            state.mainRs->MoveFirst();
        });
    if (state.mainRs->NoMatch()) {
        std::fprintf(stderr, "FindFirst found no %s\n", qPrintable(surname));
        return 1;
    }
    const Timing psqlFirst = timesOf(Rounds, [&] {
        return runPsql(
            uri,
            QStringLiteral("SELECT qb_rowid FROM records WHERE surname = :'name' COLLATE "
                           "qb_nocase OR company_name = :'name' COLLATE qb_nocase "
                           "ORDER BY surname COLLATE qb_nocase, qb_rowid LIMIT 1"),
            {{QStringLiteral("name"), surname.toUpper()}});
    });
    char what[96];
    std::snprintf(what, sizeof what, "FindFirst Matching \"%s\" (target <= 20 ms)",
                  qPrintable(surname.toUpper()));
    report(what, first, psqlFirst);
    const int matches =
        state.db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Surname = ? OR "
                                    "Company_Name = ?"),
                     {surname, surname})
            .toInt();
    std::printf("  (%d matching records)\n", matches);

    // The letter tab, first click on a fresh set.
    auto freshSet = [&] {
        ops.RequeryAndRefind();
        ops.MoveToFirstRecord();
    };
    const Timing jump = timeRuns(
        Rounds, [&] { list.JumpToLetter(QStringLiteral("M")); }, freshSet);
    const Timing psqlJump = timesOf(Rounds, [&] {
        return runPsql(uri, QStringLiteral("SELECT * FROM records WHERE lower(surname) LIKE 'm%' "
                                           "ORDER BY surname COLLATE qb_nocase, qb_rowid LIMIT 1"));
    });
    report("JumpToLetter \"M\", first click on a fresh set", jump, psqlJump);
    if (!card.textOf(QStringLiteral("Surname")).startsWith(QLatin1Char('M'), Qt::CaseInsensitive)) {
        std::fprintf(stderr, "the letter tab showed \"%s\"\n",
                     qPrintable(card.textOf(QStringLiteral("Surname"))));
        return 1;
    }

    // One claim and save: the key typed claims the record, the text changes,
    // the save writes it and ends the claim.
    std::minstd_rand rng(7);
    std::vector<double> cycles;
    const int box = cardIndexOfColumn(QStringLiteral("Comments"));
    // (Fewer on a million records, where each takes a good part of a second.)
    const int saves = n >= 500000 ? 100 : 300;
    for (int i = 0; i < saves; ++i) {
        const int number = 1 + int(rng() % unsigned(n));
        state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {number});
        ops.ShowCurrentRecord();
        QElapsedTimer t;
        t.start();
        const bool refused = ops.claimForKeyPress('x');
        card.setText(box, card.text(box) + QStringLiteral(" bench.%1").arg(i));
        const bool saved = !refused && ops.SaveRecord();
        cycles.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!saved) {
            std::fprintf(stderr, "record %d was not saved\n", number);
            return 1;
        }
    }
    const Timing psqlSave = timesOf(Rounds, [&] {
        return runPsql(
            uri, QStringLiteral("UPDATE records SET locked_flag = 'bench' WHERE record_number = 1 "
                                "AND (locked_flag IS NULL OR locked_flag = '');\n"
                                "UPDATE records SET comments = comments || ' psql', "
                                "locked_flag = NULL WHERE record_number = 1;"));
    });
    std::printf("%-52s %10.2f %10.2f %10.2f %10.2f %7.2f\n",
                n >= 500000 ? "claim + save x100, p99, median (target <= 20 ms)"
                            : "claim + save x300, p99, median (target <= 20 ms)",
                percentile(cycles, 0.99), percentile(cycles, 0.5), psqlSave.min, psqlSave.median,
                percentile(cycles, 0.5) / psqlSave.median);
    reportMemory("peak memory (ours / psql's own, MiB)");
    std::printf("\npsql start-up and connection alone (SELECT 1): %.2f ms min, %.2f median; the "
                "psql times above include it.\n\n",
                baseline.min, baseline.median);
    return prompter.messages == 0 ? 0 : 1;
}

struct Save {
    int number;
    QString mark;
};

// 20 clients at once; returns 1 when an update was lost or a number given twice.
int concurrentClients(const QString& uri, int n, int turns) {
    const QString peer = QStringLiteral(QUILLBOX_PEER_PATH);
    if (peer.isEmpty()) {
        std::fprintf(stderr, "the clients need the peer program (a build with the tests)\n");
        return 1;
    }
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int c = 0; c < Clients; ++c) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(peer,
                 {QStringLiteral("cycles"), uri,
                  QStringLiteral("c%1").arg(c, 2, 10, QLatin1Char('0')), QString::number(1000 + c),
                  QString::number(turns), QString::number(n), QString::number(HotRecords),
                  QString::number(c < AddingClients ? AddEvery : 0)});
        clients.push_back(std::move(p));
    }
    for (auto& p : clients) {
        while (!p->canReadLine() && p->waitForReadyRead(120000)) {
        }
        if (p->readLine().trimmed() != "ready") {
            std::fprintf(stderr, "a client did not start\n");
            return 1;
        }
    }
    QElapsedTimer wall;
    wall.start();
    // All let go at once: each write is sent before any wait for an end.
    for (auto& p : clients) {
        p->write("\n");
        p->waitForBytesWritten(-1);
    }
    for (auto& p : clients)
        p->waitForFinished(-1);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;

    std::vector<Save> saved;
    std::vector<Save> added;
    std::vector<double> saveMs;
    std::vector<double> cycleMs;
    std::vector<double> showMs;
    std::vector<double> settleMs;
    int refused = 0;
    int unsaved = 0;
    for (auto& p : clients) {
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            std::fprintf(stderr, "a client ended with status %d\n", p->exitCode());
            return 1;
        }
        bool done = false;
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
            if (w[0] == QLatin1String("saved") && w.size() == 7) {
                saved.push_back({w[1].toInt(), w[2]});
                cycleMs.push_back(w[3].toDouble());
                saveMs.push_back(w[4].toDouble());
                showMs.push_back(w[5].toDouble());
                settleMs.push_back(w[6].toDouble());
            } else if (w[0] == QLatin1String("added") && w.size() == 4) {
                added.push_back({w[1].toInt(), w[2]});
                saveMs.push_back(w[3].toDouble());
            } else if (w[0] == QLatin1String("refused")) {
                ++refused;
            } else if (w[0] == QLatin1String("unsaved")) {
                ++unsaved;
            } else if (w[0] == QLatin1String("done")) {
                done = true;
            }
        }
        if (!done) {
            std::fprintf(stderr, "a client did not finish its turns\n");
            return 1;
        }
    }

    // The end state against what each client was told.
    auto db = Database::open(uri);
    QHash<int, QSet<QString>> marksOf;
    auto marks = [&](int number) -> const QSet<QString>& {
        auto it = marksOf.find(number);
        if (it == marksOf.end()) {
            const QStringList words =
                db->scalar(QStringLiteral("SELECT Comments FROM Records WHERE Record_Number = ?"),
                           {number})
                    .toString()
                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            it = marksOf.insert(number, QSet<QString>(words.cbegin(), words.cend()));
        }
        return *it;
    };
    int lost = 0;
    for (const Save& s : saved)
        lost += marks(s.number).contains(s.mark) ? 0 : 1;
    QSet<int> addedNumbers;
    int told = 0;
    for (const Save& s : added) {
        told += addedNumbers.contains(s.number) ? 1 : 0;
        addedNumbers.insert(s.number);
        lost += marks(s.number).contains(s.mark) ? 0 : 1;
    }
    const int duplicates =
        db->scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT Record_Number) FROM Records"))
            .toInt();
    const int rows = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt();
    const int counted = db->scalar(QStringLiteral("SELECT Record_Count FROM Header")).toInt();
    const int claims =
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Locked_Flag <> ''")).toInt();

    const double total = double(saved.size() + added.size());
    std::printf("%d clients x %d turns (%d of them adding every %dth turn), half the edits on "
                "the first %d records:\n",
                Clients, turns, AddingClients, AddEvery, HotRecords);
    std::printf("  saves told succeeded: %zu edits + %zu additions in %.2f s: %.0f saves/s\n",
                saved.size(), added.size(), seconds, total / seconds);
    std::printf("  save time: median %.2f ms, p99 %.2f ms; claim + save: median %.2f ms, p99 "
                "%.2f ms\n",
                percentile(saveMs, 0.5), percentile(saveMs, 0.99), percentile(cycleMs, 0.5),
                percentile(cycleMs, 0.99));
    std::printf("  before each claim, finding and showing the record: median %.2f ms, p99 %.2f "
                "ms; settling after the save: median %.2f ms\n",
                percentile(showMs, 0.5), percentile(showMs, 0.99), percentile(settleMs, 0.5));
    std::printf("  claims refused (held by another client): %d; saves not made: %d\n", refused,
                unsaved);
    std::printf("  lost updates: %d; duplicate record numbers: %d in the table, %d told twice\n",
                lost, duplicates, told);
    std::printf("  records %d (Header Record_Count %d, %d added); claims left held: %d\n", rows,
                counted, int(added.size()), claims);
    return lost == 0 && duplicates == 0 && told == 0 && claims == 0 && rows == n + int(added.size())
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Each figure as soon as it is known, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = options(argc, argv);
    if (o.adminUri.isEmpty()) {
        std::fprintf(stderr, "no server: give --uri ADMIN-URI or run under scripts/pg-cluster.sh "
                             "run (QUILLBOX_TEST_PG)\n");
        return 1;
    }
    psqlProgram();
    std::printf("server_bench: %d contacts, window platform %s\n", o.records,
                qPrintable(app.platformName()));
    try {
        BenchDatabase server(o.adminUri, o.keep);
        int records = o.records;
        if (server.existed()) {
            // (Earlier runs' clients may have added some.)
            records = PgConnection::open(server.uri(), PgConnection::Use::Plain)
                          ->scalar(QStringLiteral("SELECT count(*) FROM records"))
                          .toInt();
            std::printf("the %d contacts of the kept database %s\n\n", records, qPrintable(o.keep));
        } else {
            putContacts(server.uri(), o.records, o.direct);
            if (o.vacuum)
                server.vacuum();
        }
        const int listed = listAndFind(server.uri(), records);
        const int shared =
            listed == 0 && o.clients ? concurrentClients(server.uri(), records, o.cycles) : 0;
        return listed != 0 ? listed : shared;
    } catch (const EngineError& e) {
        std::fprintf(stderr, "engine error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
}
