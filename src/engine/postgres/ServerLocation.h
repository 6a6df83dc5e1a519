#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qb {

// Whether a NetworkPath32 value names a PostgreSQL server (postgresql://...
// or postgres://...) rather than a folder.
bool isServerLocation(const QString& networkPath);

// A PostgreSQL connection URI taken apart: postgresql://role@host:port/database?k=v.
// Passwords never live here: a location that carries one (user:secret@ or
// password=) is refused, since they belong in libpq's own ~/.pgpass,
// PGPASSFILE or service files; nothing of this class shows or logs one.
class ServerLocation {
public:
    // Throws EngineError 3051 for a text that is no connection URI and for one
    // that carries a password (the message says where passwords go).
    static ServerLocation parse(const QString& uri);

    QString host() const { return value(QStringLiteral("host")); }
    QString port() const { return value(QStringLiteral("port")); }
    QString role() const { return value(QStringLiteral("user")); }
    QString database() const { return value(QStringLiteral("dbname")); }
    // The value of a connection keyword ("" when not given).
    QString value(const QString& keyword) const;

    // The same location with another database, role or keyword value.
    ServerLocation withDatabase(const QString& database) const;
    ServerLocation withRole(const QString& role) const;
    ServerLocation with(const QString& keyword, const QString& value) const;

    // A postgresql:// URI holding every keyword given (never a password).
    QString uri() const;
    // "the database quillbox on the server db.office (port 5432)", for messages.
    QString describe() const;

private:
    QList<QPair<QString, QString>> keywords_; // libpq's keywords, in its order
};

// "the server db.office (port 5432)" or "the server on this machine (socket
// folder /run/x)" for a libpq host and port as a connection resolved them.
QString describeServer(const QString& host, const QString& port);
// The same without "the server": "db.office (port 5432)", "this machine (...)".
QString serverPlace(const QString& host, const QString& port);

} // namespace qb
