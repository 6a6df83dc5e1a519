/*
 * Turns a PostgreSQL connection address into a list of keyword and value pairs and back into an
 * address or into words for messages. The text is read by libpq's own parser, and what it yields
 * is filtered so that a password ends the parse with an error. The accessors, the modified copies
 * and the rebuilt address work from that one list. A location is changed by copying it, so one
 * already handed out stays as it was.
 */
#include "engine/postgres/ServerLocation.h"

#include "engine/EngineError.h"

#include <QUrl>
#include <libpq-fe.h>

namespace qb {

namespace {

const QString PasswordAdvice =
    QStringLiteral("Passwords are never kept in Quillbox.ini: remove it from NetworkPath32 and "
                   "put a line host:port:database:role:password in ~/.pgpass (mode 0600), or "
                   "in the file PGPASSFILE names.");

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

bool isServerLocation(const QString& networkPath) {
    const QString t = networkPath.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerLocation ServerLocation::parse(const QString& uri) {
    const QString text = uri.trimmed();
    // libpq's parser also takes the "host=x dbname=y" form, which this test keeps out.
    if (!isServerLocation(text))
        throw EngineError(err::CannotOpen,
                          QStringLiteral("The location is not a postgresql:// address."));
    char* problem = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &problem);
    if (!options) {
        // libpq's reason names the part it could not read; a password typed
        // in the wrong place is never part of it.
        QString why = problem ? QString::fromUtf8(problem).trimmed() : QString();
        PQfreemem(problem);
        throw EngineError(err::CannotOpen, QStringLiteral("The server address is not valid (") +
                                               why + QLatin1Char(')'));
    }
    ServerLocation location;
    // Only noted inside the loop and thrown after PQconninfoFree, as throwing at once would leak
    // libpq's array.
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // libpq lists every keyword it knows, with a null value for those not given; an empty
        // value counts as not given too.
        if (!o->val || !*o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        if (keyword == QLatin1String("password")) {
            password = true;
            continue;
        }
        location.keywords_.append({keyword, QString::fromUtf8(o->val)});
    }
    PQconninfoFree(options);
    if (password)
        throw EngineError(err::CannotOpen,
                          QStringLiteral("The server address in NetworkPath32 holds a password. ") +
                              PasswordAdvice);
    return location;
}

QString ServerLocation::value(const QString& keyword) const {
    for (const auto& [k, v] : keywords_)
        if (k == keyword)
            return v;
    return {};
}

ServerLocation ServerLocation::with(const QString& keyword, const QString& value) const {
    ServerLocation copy = *this;
    // Replacing in place keeps each keyword single, which value() relies on as it returns the
    // first match.
    for (auto& [k, v] : copy.keywords_) {
        if (k == keyword) {
            v = value;
            return copy;
        }
    }
    copy.keywords_.append({keyword, value});
    return copy;
}

ServerLocation ServerLocation::withDatabase(const QString& database) const {
    return with(QStringLiteral("dbname"), database);
}

ServerLocation ServerLocation::withRole(const QString& role) const {
    return with(QStringLiteral("user"), role);
}

QString ServerLocation::uri() const {
    QString text = QStringLiteral("postgresql://");
    if (!role().isEmpty())
        text += encoded(role()) + QLatin1Char('@');
    // Encoding keeps a socket folder whole: /run/x becomes %2Frun%2Fx, whose slashes cannot be
    // taken for the start of the database.
    text += encoded(host());
    if (!port().isEmpty())
        text += QLatin1Char(':') + encoded(port());
    text += QLatin1Char('/') + encoded(database());
    QStringList rest;
    for (const auto& [k, v] : keywords_) {
        // These four already stand before the "?".
        if (k == QLatin1String("user") || k == QLatin1String("host") ||
            k == QLatin1String("port") || k == QLatin1String("dbname"))
            continue;
        rest << encoded(k) + QLatin1Char('=') + encoded(v);
    }
    if (!rest.isEmpty())
        text += QLatin1Char('?') + rest.join(QLatin1Char('&'));
    return text;
}

namespace {

// libpq takes a host starting with "/" as a socket folder and one starting with "@" as an abstract
// socket.
bool onThisMachine(const QString& host) {
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'));
}

} // namespace

// With both arguments empty the result is "this machine (socket folder of libpq, port 5432)".
QString serverPlace(const QString& host, const QString& port) {
    const QString p = port.isEmpty() ? QStringLiteral("5432") : port;
    if (onThisMachine(host))
        return QStringLiteral("this machine (socket folder ") +
               (host.isEmpty() ? QStringLiteral("of libpq") : host) + QStringLiteral(", port ") +
               p + QLatin1Char(')');
    return host + QStringLiteral(" (port ") + p + QLatin1Char(')');
}

QString describeServer(const QString& host, const QString& port) {
    return QStringLiteral("the server ") +
           (onThisMachine(host) ? QStringLiteral("on ") : QString()) + serverPlace(host, port);
}

QString ServerLocation::describe() const {
    // Without a database name libpq connects to the one named like the role.
    const QString db = database().isEmpty() ? QStringLiteral("of the role's name") : database();
    return QStringLiteral("the database ") + db + QStringLiteral(" on ") +
           describeServer(host(), port());
}

} // namespace qb
