// Peer commands on a PostgreSQL server: a second program holding a
// database's presence lock, or reserving it for maintenance.
#include "engine/EngineError.h"
#include "engine/postgres/PgConnection.h"
#include "peer/PeerCommands.h"

#include <memory>

using namespace qb;
using namespace qb::peer;

// pg-hold URI shared|exclusive: opens the database, says "held" (or
// "refused NUMBER DESCRIPTION"), then keeps it open until a line arrives.
QB_PEER_COMMAND("pg-hold") {
    const auto use = args.value(1) == QLatin1String("exclusive") ? PgConnection::Use::Exclusive
                                                                 : PgConnection::Use::Shared;
    std::unique_ptr<PgConnection> conn;
    try {
        conn = PgConnection::open(args.value(0), use);
        say(QStringLiteral("held"));
    } catch (const EngineError& e) {
        say(QStringLiteral("refused %1 %2").arg(e.number()).arg(e.description()));
    }
    waitForLine();
    return 0;
}
