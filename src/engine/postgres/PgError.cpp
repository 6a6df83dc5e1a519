/*
 * Turns failures reported by libpq into EngineErrors whose number the program can act on and whose
 * text a user can read. Refused statements go through statementError: the overload on a connection
 * and result gathers the SQLSTATE, message and place, then hands them to the one on strings, which
 * picks number and sentence. Failed connections have no SQLSTATE to go by here, so openError
 * searches the message text instead. In both cases the original reason stays in parentheses after
 * the sentence. Nothing here throws or keeps state; the caller gets the error as a value.
 */
#include "engine/postgres/PgError.h"

#include "engine/postgres/ServerLocation.h"

#include <QStringList>
#include <libpq-fe.h>

namespace qb {

namespace {

// libpq's message without its "ERROR:"/"FATAL:" prefixes, on one line.
QString plain(const QString& message) {
    // Blank lines are dropped and the rest joined, so a message with one line for each address
    // tried stays complete. For example "FATAL:  too many connections" and a newline give "too
    // many connections". A prefix is cut only at the start of a line; one further along stays in
    // the text.
    QStringList lines;
    for (QString line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        for (const char* prefix : {"ERROR:", "FATAL:"})
            if (line.startsWith(QLatin1String(prefix)))
                line = line.mid(int(qstrlen(prefix))).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QStringLiteral("; "));
}

// Gives an empty string both for a missing result and for a field the server did not send, so
// callers need to test only isEmpty().
QString field(pg_result* result, int code) {
    const char* v = result ? PQresultErrorField(result, code) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

// Class 08 is matched by its first two characters, so 08006 and 08003 both count. The 57P codes
// are listed singly because the rest of class 57 is not a lost connection: 57014, a cancelled
// statement, is reported by statementError as a lock.
bool connectionLostState(const QString& sqlstate) {
    return sqlstate.startsWith(QLatin1String("08")) || sqlstate == QLatin1String("57P01") ||
           sqlstate == QLatin1String("57P02") || sqlstate == QLatin1String("57P03");
}

EngineError statementError(const QString& sqlstate, const QString& serverMessage,
                           const QString& role, const QString& where) {
    int number = err::General;
    QString cause = QStringLiteral("The database server refused the statement");
    // The first two characters are the SQLSTATE's class, used below as a fallback. The tests run
    // from single codes to whole classes, and that order matters: 42501, 42P01, 42P07, 42710 and
    // 42703 all belong to class 42 and would become syntax errors if the class were tested first.
    // So 42P01 gives TableNotFound, while 42883, not named here, gives SyntaxError. A code that
    // matches nothing keeps General.
    const QString cls = sqlstate.left(2);
    if (sqlstate == QLatin1String("23505")) {
        number = err::DuplicateKey;
        cause = QStringLiteral("A record with that key already exists");
    } else if (sqlstate == QLatin1String("23502")) {
        number = err::NullNotAllowed;
        cause = QStringLiteral("A field that must have a value was left empty");
    } else if (sqlstate == QLatin1String("55P03") || sqlstate == QLatin1String("40P01") ||
               sqlstate == QLatin1String("40001") || sqlstate == QLatin1String("57014")) {
        // Lock timeout, deadlock, serialisation failure and cancelled statement share one number,
        // so a caller that retries on RecordLocked covers them all.
        number = err::RecordLocked;
        cause = QStringLiteral("The data is locked by another user; waiting did not help");
    } else if (sqlstate == QLatin1String("42501") || sqlstate == QLatin1String("25006")) {
        number = err::ReadOnly;
        cause =
            QStringLiteral("The database ") + where + QStringLiteral(" is read-only for ") +
            (role.isEmpty() ? QStringLiteral("this role") : QStringLiteral("the role ") + role) +
            QLatin1Char('.');
        // Returns here because this sentence already ends with a full stop, unlike the others,
        // which share the return at the end. This is also the one branch that uses role and where.
        return EngineError(number, cause + QStringLiteral(" (") + serverMessage + QLatin1Char(')'));
    } else if (sqlstate == QLatin1String("53100")) {
        number = err::DiskFull;
        cause = QStringLiteral("The server's disk is full");
    } else if (sqlstate == QLatin1String("53200")) {
        number = err::OutOfMemory;
        cause = QStringLiteral("The server is out of memory");
    } else if (connectionLostState(sqlstate)) {
        number = err::DiskOrNetwork;
        cause = QStringLiteral("The connection to the database server was lost");
    } else if (sqlstate == QLatin1String("42P01")) {
        number = err::TableNotFound;
        cause = QStringLiteral("The table does not exist");
    } else if (sqlstate == QLatin1String("42P07") || sqlstate == QLatin1String("42710")) {
        number = err::TableExists;
        cause = QStringLiteral("The table or index already exists");
    } else if (sqlstate == QLatin1String("42703")) {
        number = err::ItemNotFound;
        cause = QStringLiteral("No field of that name");
    } else if (sqlstate == QLatin1String("42601") || cls == QLatin1String("42")) {
        number = err::SyntaxError;
        cause = QStringLiteral("The SQL statement is not valid");
    } else if (cls == QLatin1String("22")) {
        number = err::TypeMismatch;
        cause = QStringLiteral("A value does not suit its field or parameter");
    }
    return EngineError(number, cause + QStringLiteral(" (") + serverMessage + QLatin1Char(')'));
}

// The result may be null; the fields are then empty and the message comes from the connection.
// Both are only read, and the caller still owns them.
EngineError statementError(pg_conn* conn, pg_result* result) {
    const QString sqlstate = field(result, PG_DIAG_SQLSTATE);
    QString message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    // The detail often names the value at fault: for a duplicate key the text becomes the
    // constraint's message, a colon, then something like "Key (id)=(5) already exists."
    if (!detail.isEmpty())
        message += QStringLiteral(": ") + detail;
    if (message.isEmpty())
        message = plain(QString::fromUtf8(PQerrorMessage(conn)));
    // Reads "database on server", ready to be set into the middle of a sentence.
    const QString where =
        QString::fromUtf8(PQdb(conn)) + QStringLiteral(" on ") +
        describeServer(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)));
    // A connection that broke has no SQLSTATE of the server's; libpq's own
    // message says why.
    if (PQstatus(conn) == CONNECTION_BAD)
        return statementError(QStringLiteral("08006"), message, {}, where);
    // Reached with the connection still up, so the server's SQLSTATE decides. The test above comes
    // first because an empty SQLSTATE from a broken connection would otherwise end as General.
    return statementError(sqlstate, message, QString::fromUtf8(PQuser(conn)), where);
}

// The parameters other than libpqMessage only fill in the sentences; the choice among them rests
// on the message. timeoutSeconds is the wait to be quoted, not one measured here.
EngineError openError(const QString& libpqMessage, const QString& host, const QString& port,
                      const QString& role, const QString& database, int timeoutSeconds) {
    const QString text = plain(libpqMessage);
    const QString server = describeServer(host, port);
    // Ignores case, and searches the joined text of all lines, so a phrase is found whichever line
    // holds it.
    const auto has = [&](const char* part) {
        return text.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    QString cause;
    // The first match wins. Some tests need two parts: a pg_hba.conf refusal also contains the
    // word database followed by a quote, and only the added "does not exist" keeps it from being
    // reported as a missing database. "No such file or directory" counts as a server not running
    // only when host starts with a slash, which libpq takes as a socket directory. Where the
    // server's description opens the sentence, its first letter is raised. Wording that matches
    // nothing gets the general sentence at the end.
    if (has("could not translate host name"))
        cause = QStringLiteral("The server name ") + host +
                QStringLiteral(" is not known: check the spelling in NetworkPath32.");
    else if (has("timeout expired"))
        cause = QStringLiteral("No answer from ") + server + QStringLiteral(" within ") +
                QString::number(timeoutSeconds) +
                QStringLiteral(" seconds: the server or the network is down or too slow.");
    else if (has("Connection refused") ||
             (has("No such file or directory") && host.startsWith(QLatin1Char('/'))))
        cause = QStringLiteral("No PostgreSQL server is running on ") + serverPlace(host, port) +
                QStringLiteral(": check the port number and that the server is started.");
    else if (has("Network is unreachable") || has("No route to host"))
        cause = QStringLiteral("The network does not reach ") + server + QLatin1Char('.');
    else if (has("password authentication failed"))
        cause = QStringLiteral("The password for the role ") + role +
                QStringLiteral(" was refused by ") + server +
                QStringLiteral(": correct it in ~/.pgpass (or the file PGPASSFILE names).");
    else if (has("no password supplied"))
        cause = server.left(1).toUpper() + server.mid(1) +
                QStringLiteral(" asks for the password of the role ") + role +
                QStringLiteral(" and none is stored: add a line "
                               "host:port:database:role:password to ~/.pgpass (mode 0600).");
    else if (has("database \"") && has("does not exist"))
        cause = QStringLiteral("There is no database ") + database + QStringLiteral(" on ") +
                server + QLatin1Char('.');
    else if (has("role \"") && has("does not exist"))
        cause = server.left(1).toUpper() + server.mid(1) + QStringLiteral(" has no role ") + role +
                QLatin1Char('.');
    else if (has("permission denied for database"))
        cause = QStringLiteral("The role ") + role +
                QStringLiteral(" may not connect to the database ") + database +
                QStringLiteral(" on ") + server + QLatin1Char('.');
    else if (has("not permitted to log in"))
        cause = QStringLiteral("The role ") + role + QStringLiteral(" may not log in to ") +
                server + QLatin1Char('.');
    else if (has("no pg_hba.conf entry"))
        cause = server.left(1).toUpper() + server.mid(1) +
                QStringLiteral(" does not let the role ") + role +
                QStringLiteral(" connect from here (its pg_hba.conf).");
    else if (has("too many connections"))
        cause = server.left(1).toUpper() + server.mid(1) +
                QStringLiteral(" has no connection left for another program.");
    else if (has("starting up") || has("shutting down") || has("recovery mode"))
        cause = server.left(1).toUpper() + server.mid(1) +
                QStringLiteral(" is starting or stopping: try again in a moment.");
    else
        cause = QStringLiteral("Cannot connect to ") + server + QLatin1Char('.');
    // The number is the same for every cause, so callers can tell the causes apart by the
    // description alone.
    return EngineError(err::CannotOpen, cause + QStringLiteral(" (") + text + QLatin1Char(')'));
}

} // namespace qb
