#pragma once

#include "engine/EngineError.h"

#include <QString>

struct pg_conn;
struct pg_result;

namespace qb {

// The error of a statement the server refused, by its SQLSTATE, with the
// server's own reason in the description: unique violation 3022, a lock not
// had within the busy wait (lock timeout, lock not available, deadlock,
// serialisation failure, statement timeout) 3260, permission denied and
// read-only transactions 3027 (naming the role and the database), disk full
// 3026, the connection lost (class 08, server shut down) 3043, unknown table
// 3078, existing table 3010, syntax 3075, unknown column 3265, null in a
// required column 3314, bad data 3464, out of memory 7; others 3000.
EngineError statementError(const QString& sqlstate, const QString& serverMessage,
                           const QString& role, const QString& where);
// The same, read from a failed result (or from the connection when there is
// no result).
EngineError statementError(pg_conn* conn, pg_result* result);

// Whether a SQLSTATE says the connection is gone (class 08, the server shut
// the session down).
bool connectionLostState(const QString& sqlstate);

// The error 3051 of a connection that did not open, from libpq's message:
// one clear sentence for an unknown host, no server at the port or socket, no
// answer within the wait, a wrong or missing password, a missing database or
// role, a role that may not connect or log in, the server's access rules,
// with libpq's own first line after it.
EngineError openError(const QString& libpqMessage, const QString& host, const QString& port,
                      const QString& role, const QString& database, int timeoutSeconds);

} // namespace qb
