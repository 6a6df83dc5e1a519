// Peer commands on the database engine: a second program holding the database
// open, exclusively, or in a write transaction, and changing rows on request.
#include "data/AnywhereSearch.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "peer/PeerCommands.h"

#include <memory>

using namespace qb;
using namespace qb::peer;

namespace {

QString describe(const EngineError& e) {
    return QStringLiteral("error %1 %2").arg(e.number()).arg(e.description());
}

// Runs one session line (fields separated by tabs) and returns the reply.
QString runLine(Database& db, std::unique_ptr<Recordset>& rs, const QStringList& f) {
    const QString& cmd = f.value(0);
    auto mainSet = [&]() -> Recordset& {
        if (!rs)
            rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY Surname"));
        return *rs;
    };
    auto findNumber = [&](const QString& number) -> Recordset& {
        Recordset& r = mainSet();
        r.Requery();
        r.FindFirst(QStringLiteral("Record_Number = ?"), {number.toInt()});
        if (r.NoMatch())
            throw EngineError(err::NoCurrentRecord, QStringLiteral("no record ") + number);
        return r;
    };
    if (cmd == QLatin1String("count")) {
        Recordset& r = mainSet();
        r.Requery();
        return QString::number(r.RecordCount());
    }
    if (cmd == QLatin1String("surnames")) {
        Recordset& r = mainSet();
        r.Requery();
        QStringList names;
        for (r.MoveFirst(); !r.isEOF(); r.MoveNext())
            names << r.text(QStringLiteral("Surname"));
        return names.join(QLatin1Char(','));
    }
    if (cmd == QLatin1String("add")) {
        Recordset& r = mainSet();
        const bool own = !db.inTransaction();
        if (own)
            db.BeginTrans();
        r.AddNew();
        r.setField(QStringLiteral("Record_Number"), f.value(1).toInt());
        r.setField(QStringLiteral("Surname"), f.value(2));
        r.setField(QStringLiteral("Locked_Flag"), QString());
        r.Update();
        if (own)
            db.CommitTrans();
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("set")) {
        Recordset& r = findNumber(f.value(1));
        const bool own = !db.inTransaction();
        if (own)
            db.BeginTrans();
        r.Edit();
        r.setField(f.value(2), f.value(3));
        r.Update();
        if (own)
            db.CommitTrans();
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("delete")) {
        findNumber(f.value(1)).Delete();
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("exec")) {
        return QString::number(db.Execute(f.value(1)));
    }
    if (cmd == QLatin1String("search")) {
        AnywhereResult result = searchAnywhere(db, anywhereQuery(f.value(1)));
        if (!result.matches)
            return QStringLiteral("no search: ") + result.message();
        QStringList numbers;
        while (!result.matches->atEnd())
            for (const qint64 n : result.matches->fetch(1000))
                numbers << QString::number(n);
        return numbers.join(QLatin1Char(','));
    }
    if (cmd == QLatin1String("begin")) {
        db.BeginTrans();
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("commit")) {
        db.CommitTrans();
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("rollback")) {
        db.Rollback();
        return QStringLiteral("ok");
    }
    return QStringLiteral("error 0 unknown command ") + cmd;
}

} // namespace

// engine-session PATH [shared|exclusive]: opens the database, says "ready" and
// then answers one line per command line until "quit" or the end of input:
//   count | surnames | add NUMBER SURNAME | set NUMBER FIELD VALUE |
//   delete NUMBER | exec SQL | search TEXT | begin | commit | rollback
// (fields separated by tabs; search answers the record numbers the
// "Anywhere" search finds, joined by commas). A failure answers "error
// NUMBER DESCRIPTION".
QB_PEER_COMMAND("engine-session") {
    const Database::Mode mode = args.value(1) == QLatin1String("exclusive")
                                    ? Database::Mode::Exclusive
                                    : Database::Mode::Shared;
    std::unique_ptr<Database> db;
    try {
        db = Database::open(args.value(0), mode);
    } catch (const EngineError& e) {
        say(describe(e));
        return 1;
    }
    std::unique_ptr<Recordset> rs;
    say(QStringLiteral("ready"));
    for (;;) {
        const QString line = waitForLine();
        if (line.isEmpty() || line == QLatin1String("quit"))
            break;
        try {
            say(runLine(*db, rs, line.split(QLatin1Char('\t'))));
        } catch (const EngineError& e) {
            say(describe(e));
        }
    }
    rs.reset();
    return 0;
}
